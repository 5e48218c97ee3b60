// The registry steps. Not built yet: the sequence calls them and they write nothing.
#include "install/InstallingPage.h"

namespace setup {

void CInstallingPage::WriteUninstallEntry() {}
void CInstallingPage::RegisterProduct() {}

}  // namespace setup
