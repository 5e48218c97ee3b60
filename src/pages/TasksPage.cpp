#include "pages/TasksPage.h"

#include "framework/Controls.h"
#include "pages/ReadyPage.h"
#include "resource.h"
#include "setup/SetupState.h"

namespace setup {

CTasksPage::CTasksPage(CReadyPage* ready) : CHeaderPage(IDD_TASKS), ready(ready) {}

bool CTasksPage::OnInitDialog() {
  CHeaderPage::OnInitDialog();
  CButton(GetDlgItem(IDC_START_MENU_CHECK).GetSafeHwnd()).SetCheck(win::kBstChecked);
  CButton(GetDlgItem(IDC_DESKTOP_CHECK).GetSafeHwnd()).SetCheck(win::kBstChecked);
  return true;
}

int CTasksPage::OnWizardNext() {
  SetupState& state = State();
  state.startMenuIcon =
      CButton(GetDlgItem(IDC_START_MENU_CHECK).GetSafeHwnd()).GetCheck() == win::kBstChecked;
  state.desktopIcon =
      CButton(GetDlgItem(IDC_DESKTOP_CHECK).GetSafeHwnd()).GetCheck() == win::kBstChecked;
  if (nextPressedOnce && ready != nullptr) ready->BuildSummary();
  nextPressedOnce = true;
  return kAdjacentPage;
}

int CTasksPage::OnWizardBack() {
  // The destination page fixes both again on its next Next; without this a second set of
  // targets would follow the first.
  State().packTargets.clear();
  State().installDir.clear();
  return kAdjacentPage;
}

}  // namespace setup
