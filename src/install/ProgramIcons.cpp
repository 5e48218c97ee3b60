// The program icon steps of branded editions. They come with the icon replacement; until then
// the sequence calls them at their places and they change nothing: the programs keep their
// own icons and no temporary icon file is made.
#include "install/InstallingPage.h"

namespace setup {

void CInstallingPage::ApplyProgramIcons() {}

std::string CInstallingPage::ApplyProgramIconsViaTemp() {
  return std::string();
}

void CInstallingPage::SetShortcutIcon(const std::string&, const std::string&, std::string*) {}

void CInstallingPage::DeleteTempIcons() {}

}  // namespace setup
