#include "pages/LicensePage.h"

#include "framework/WindowSystem.h"
#include "pages/DestinationPage.h"
#include "pages/PageLook.h"
#include "platform/WinUiConstants.h"
#include "resource.h"
#include "wizard/SetupMainDlg.h"

namespace setup {

// clang-format off
BEGIN_MESSAGE_TABLE(CLicensePage, CHeaderPage)
  MapCtlColor<&CLicensePage::OnCtlColor>(),
END_MESSAGE_TABLE(CLicensePage, CHeaderPage);
// clang-format on

std::u16string AssembleLicenseText(uint32_t language) {
  std::u16string text;
  for (int id = IDS_LICENSE_FIRST; id <= IDS_LICENSE_LAST; ++id) {
    for (char16_t c : WindowSystem().LoadString(id, language)) {
      if (c == u'\n') text += u'\r';
      text += c;
    }
  }
  return text;
}

CLicensePage::CLicensePage(CDestinationPage* destination)
    : CHeaderPage(IDD_LICENSE), destination(destination) {}

bool CLicensePage::OnInitDialog() {
  CHeaderPage::OnInitDialog();
  // The page's window is made once per run, so the text is assembled once. The strings are
  // the program's own and go through the wide call, so that they read right on any code page.
  GetDlgItem(IDC_LICENSE_EDIT)
      .SetWindowText(std::u16string_view(AssembleLicenseText(UiLanguage())));
  return true;
}

void CLicensePage::OnPageDestroy() {
  header.DeleteFonts();
}

GdiHandle CLicensePage::OnCtlColor(CDC& dc, CWnd& control, int ctlType) {
  const GdiHandle standard = CWizardPage::OnCtlColor(dc, control, ctlType);
  if (control.GetDlgCtrlID() != IDC_LICENSE_EDIT) return standard;
  return BlackOnWhiteColor(dc, whiteBrush);
}

int CLicensePage::OnWizardNext() {
  // The first Next creates the destination page, whose initialisation does the same.
  if (nextPressedOnce && destination != nullptr) destination->UpdateSpaceInfo();
  nextPressedOnce = true;
  return kAdjacentPage;
}

}  // namespace setup
