/*
 * Fits out the generic wizard frame as the setup's main window. One icon handle, loaded in the
 * constructor, serves the title bar, the minimized painting and the drag icon query.
 * Initialisation names the page area, lets the base show the first page, and only then adds the
 * About item, icons and title.
 */
#include "wizard/SetupMainDlg.h"

#include <memory>

#include "framework/WindowSystem.h"
#include "platform/WinConstants.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"

namespace setup {

uint32_t UiLanguage() {
  return State().languageIndex == 1 ? win::kLangChinesePrc : win::kLangEnglishUs;
}

// clang-format off
BEGIN_MESSAGE_TABLE(CSetupMainDlg, CWizardSheet)
  MapSysCommand<&CSetupMainDlg::OnSysCommand>(),
  MapPaint<&CSetupMainDlg::OnPaint>(),
  MapQueryDragIcon<&CSetupMainDlg::OnQueryDragIcon>(),
END_MESSAGE_TABLE(CSetupMainDlg, CWizardSheet);
// clang-format on

CSetupMainDlg::CSetupMainDlg(CWnd* parent)
    : CWizardSheet(IDD_SETUP_MAIN, parent), icon(WindowSystem().LoadIcon(IDI_APP_ICON)) {}

WindowHandle CSetupMainDlg::GetNextButtonWindow() const {
  return GetDlgItem(IDB_WIZARD_NEXT).GetSafeHwnd();
}

bool CSetupMainDlg::OnInitDialog() {
  // Must precede the base call, which shows the first page: ShowPage reads placeholderId to
  // position it.
  placeholderId = IDC_PAGE_PLACEHOLDER;
  CWizardSheet::OnInitDialog();

  const std::u16string about = WindowSystem().LoadString(IDS_ABOUT_MENU, UiLanguage());
  if (HasSystemMenu() && !about.empty()) {
    AppendSystemMenuSeparator();
    AppendSystemMenuItem(IDM_ABOUT, about);
  }

  SetIcon(icon, true);
  SetIcon(icon, false);

  SetWindowText(ReadIni(ini::SoftwareVersionTitle));
  return true;
}

void CSetupMainDlg::DoDataExchange(CDataExchange&) {}

bool CSetupMainDlg::OnSysCommand(uint32_t command, LParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off: 0xF093
  // compares as 0xF090.
  if ((command & 0xFFF0) != IDM_ABOUT) return false;
  CAboutDlg about(this);
  about.DoModal();
  return true;
}

void CSetupMainDlg::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  std::unique_ptr<CDC> dc = BeginPaint();
  SendMessage(win::kWmIconEraseBkgnd, reinterpret_cast<WParam>(dc->GetSafeHdc()), 0);
  const CRect client = GetClientRect();
  // The + 1 rounds an odd gap up: client width 37 and icon width 32 give x = 3.
  const int x = (client.Width() - GetSystemMetrics(win::kSmCxIcon) + 1) / 2;
  const int y = (client.Height() - GetSystemMetrics(win::kSmCyIcon) + 1) / 2;
  dc->DrawIcon(x, y, icon);
}

IconHandle CSetupMainDlg::OnQueryDragIcon() {
  return icon;
}

}  // namespace setup
