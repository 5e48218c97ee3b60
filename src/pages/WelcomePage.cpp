#include "pages/WelcomePage.h"

#include "pages/DestinationPage.h"
#include "pages/PageLook.h"
#include "resource.h"
#include "setup/SetupState.h"

namespace setup {

// clang-format off
BEGIN_MESSAGE_TABLE(CWelcomePage, CWizardPage)
  MapCtlColor<&CWelcomePage::OnCtlColor>(),
END_MESSAGE_TABLE(CWelcomePage, CWizardPage);
// clang-format on

CWelcomePage::CWelcomePage(CDestinationPage* destination)
    : CWizardPage(IDD_WELCOME), destination(destination) {}

void CWelcomePage::DoDataExchange(CDataExchange& dx) {
  DdxControl(dx, IDC_WELCOME_TITLE, title);
}

bool CWelcomePage::OnInitDialog() {
  CWizardPage::OnInitDialog();
  SetControlFont(title, boldFont);
  return true;
}

// The page base's colours are not consulted: the whole page is white.
GdiHandle CWelcomePage::OnCtlColor(CDC& dc, CWnd&, int ctlType) {
  return WhitePageColor(dc, ctlType, whiteBrush);
}

int CWelcomePage::OnWizardNext() {
  // With the licence page in the list, the licence page does this duty.
  if (!State().oemMode) return kAdjacentPage;
  // The first Next creates the destination page, whose initialisation does the same.
  if (nextPressedOnce && destination != nullptr) destination->UpdateSpaceInfo();
  nextPressedOnce = true;
  return kAdjacentPage;
}

}  // namespace setup
