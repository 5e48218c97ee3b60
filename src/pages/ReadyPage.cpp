/*
 * Builds the summary of the install folder and icon choices and shows it in a text box.
 * BuildSummary reads the shared setup state and the ini names afresh, so it must run again
 * whenever those choices change; OnInitDialog covers only the page's initialisation. Going back
 * clears the two icon flags in that shared state along with the stored text.
 */
#include "pages/ReadyPage.h"

#include "pages/PageLook.h"
#include "platform/WinUiConstants.h"
#include "resource.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"

namespace setup {

namespace {
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kIndent = "      ";
}  // namespace

std::string SummaryText(const std::string& installDir, bool startMenuIcon,
                        const std::string& menuFolder, bool desktopIcon,
                        const std::string& desktopName) {
  std::string text;
  // Appends to text by reference and leaves the value without a line end, so the caller adds the
  // separating blank line.
  const auto part = [&text](const char* heading, const std::string& value) {
    text += heading;
    text += kLineEnd;
    text += kLineEnd;
    text += kIndent;
    text += value;
  };
  part("Destination Folder:", installDir);
  text += kLineEnd;
  text += kLineEnd;
  if (startMenuIcon) {
    part("Start Menu Folder:", menuFolder);
    text += kLineEnd;
    text += kLineEnd;
  }
  if (desktopIcon) part("Create a desktop:", desktopName);
  return text;
}

// clang-format off
BEGIN_MESSAGE_TABLE(CReadyPage, CHeaderPage)
  MapCtlColor<&CReadyPage::OnCtlColor>(),
END_MESSAGE_TABLE(CReadyPage, CHeaderPage);
// clang-format on

CReadyPage::CReadyPage() : CHeaderPage(IDD_READY) {}

bool CReadyPage::OnInitDialog() {
  CHeaderPage::OnInitDialog();
  BuildSummary();
  return true;
}

void CReadyPage::BuildSummary() {
  const SetupState& state = State();
  summaryText =
      SummaryText(state.installDir, state.startMenuIcon, ReadIni(ini::ShortcutMenuFolderSummary),
                  state.desktopIcon, ReadIni(ini::ShortcutDescript2Summary));
  CWnd box = GetDlgItem(IDC_SUMMARY_EDIT);
  box.SetWindowText(summaryText);
  box.SetFocus();
}

GdiHandle CReadyPage::OnCtlColor(CDC& dc, CWnd& control, int ctlType) {
  // The base handler runs first even for the summary box, whose black on white colours are then
  // set last and win.
  const GdiHandle standard = CWizardPage::OnCtlColor(dc, control, ctlType);
  if (control.GetDlgCtrlID() != IDC_SUMMARY_EDIT) return standard;
  return BlackOnWhiteColor(dc, whiteBrush);
}

int CReadyPage::OnWizardBack() {
  State().startMenuIcon = false;
  State().desktopIcon = false;
  summaryText.clear();
  return kAdjacentPage;
}

}  // namespace setup
