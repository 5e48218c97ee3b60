// The legacy driver service step. Not built yet: the sequence calls it and it installs nothing.
#include "install/InstallingPage.h"

namespace setup {

void CInstallingPage::InstallLegacyDriverService() {}

}  // namespace setup
