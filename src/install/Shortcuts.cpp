// The shortcut steps. Not built yet: the sequence calls them and they make no shortcut.
#include "install/InstallingPage.h"

namespace setup {

void CInstallingPage::CreateProgramShortcuts(const std::string&) {}
void CInstallingPage::CreateSecondShortcut(const std::string&) {}
void CInstallingPage::CreateUninstallShortcut() {}

}  // namespace setup
