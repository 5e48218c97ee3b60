/*
 * Drives two wizard pages through a shared base. When the dialog starts, the base sets the title's
 * font and then calls the derived class's SetDefaultChoice, which checks a control. On Finish the
 * derived class copies that control's state into the shared SetupState.
 */
#include "pages/CompletionPages.h"

#include "pages/PageLook.h"
#include "resource.h"
#include "setup/SetupState.h"

namespace setup {

namespace {
// Looks the control up on each call, so the choice controls need no bound member as the title
// does.
CButton Button(const CWnd& page, int id) {
  return CButton(page.GetDlgItem(id).GetSafeHwnd());
}
}  // namespace

// clang-format off
BEGIN_MESSAGE_TABLE(CCompletionPage, CWizardPage)
  MapCtlColor<&CCompletionPage::OnCtlColor>(),
END_MESSAGE_TABLE(CCompletionPage, CWizardPage);

BEGIN_MESSAGE_TABLE(CFinishPage, CCompletionPage)
  MapCommand<&CFinishPage::OnLaunchClicked>(IDC_LAUNCH_CHECK),
END_MESSAGE_TABLE(CFinishPage, CCompletionPage);
// clang-format on

CCompletionPage::CCompletionPage(int templateId, int titleId)
    : CWizardPage(templateId), titleId(titleId) {}

void CCompletionPage::DoDataExchange(CDataExchange& dx) {
  DdxControl(dx, titleId, title);
}

bool CCompletionPage::OnInitDialog() {
  // Comes first, since the steps below work on the page's controls.
  CWizardPage::OnInitDialog();
  SetControlFont(title, boldFont);
  SetDefaultChoice();
  return true;
}

// The page base's colours are not consulted: the whole page is white.
GdiHandle CCompletionPage::OnCtlColor(CDC& dc, CWnd&, int ctlType) {
  return WhitePageColor(dc, ctlType, whiteBrush);
}

CFinishPage::CFinishPage() : CCompletionPage(IDD_FINISH, IDC_FINISH_TITLE) {}

void CFinishPage::SetDefaultChoice() {
  Button(*this, IDC_LAUNCH_CHECK).SetCheck(win::kBstChecked);
}

void CFinishPage::OnLaunchClicked() {
  StoreLaunchChoice();
}

bool CFinishPage::OnWizardFinish() {
  // Setting the check from code sends no click, so an untouched default is recorded only here.
  StoreLaunchChoice();
  return true;
}

void CFinishPage::StoreLaunchChoice() {
  State().launchProgram = Button(*this, IDC_LAUNCH_CHECK).GetCheck();
}

CRestartPage::CRestartPage() : CCompletionPage(IDD_RESTART, IDC_RESTART_TITLE) {}

void CRestartPage::SetDefaultChoice() {
  Button(*this, IDC_RESTART_NOW_RADIO).SetCheck(win::kBstChecked);
}

bool CRestartPage::OnWizardFinish() {
  // Only this button is read: with it unchecked, restartNow becomes false.
  State().restartNow = Button(*this, IDC_RESTART_NOW_RADIO).GetCheck() == win::kBstChecked;
  return true;
}

}  // namespace setup
