/*
 * Drives the measuring and unpacking of the payload from a dialog. OnInitDialog sets up the fonts
 * and the bar, measures, then starts a timer whose first tick unpacks. The dialog is itself the
 * progress sink of volumes, so UnpackVolumes calls back into SetProgressPos and SetStatusText
 * before OnTimer returns.
 */
#include "payload/PrepareDlg.h"

#include "platform/WinUiConstants.h"
#include "resource.h"
#include "setup/SetupState.h"

namespace setup {

namespace {
constexpr uintptr_t kUnpackTimer = 1;
constexpr uint32_t kUnpackDelayMs = 100;
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kBlack = Rgb(0, 0, 0);

LogFont DialogFont(int height, int weight) {
  LogFont font;
  font.height = height;
  font.weight = weight;
  font.charSet = win::kDefaultCharset;
  font.faceName = "MS Sans Serif";
  return font;
}

// WM_SETFONT with redraw.
void SetControlFont(CWnd control, const CFont& font) {
  control.SendMessage(win::kWmSetFont, reinterpret_cast<WParam>(font.GetSafeHandle()), 1);
}
}  // namespace

// clang-format off
BEGIN_MESSAGE_TABLE(CPrepareDlg, CDialog)
  MapCtlColor<&CPrepareDlg::OnCtlColor>(),
  MapTimer<&CPrepareDlg::OnTimer>(),
END_MESSAGE_TABLE(CPrepareDlg, CDialog);
// clang-format on

CPrepareDlg::CPrepareDlg(CWnd* parent) : CDialog(IDD_PREPARE, parent), volumes(State(), *this) {}

// The bar calls in OnInitDialog need progress bound to its control here first.
void CPrepareDlg::DoDataExchange(CDataExchange& dx) {
  DdxControl(dx, IDC_PREPARE_PROGRESS, progress);
}

bool CPrepareDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // In GDI a negative height sets the character height, without the internal leading that a
  // positive one includes.
  titleFont.CreateFontIndirect(DialogFont(-16, win::kFwBold));
  textFont.CreateFontIndirect(DialogFont(-14, win::kFwNormal));
  whiteBrush.CreateSolidBrush(kWhite);
  SetControlFont(GetDlgItem(IDC_PREPARE_TITLE), titleFont);
  SetControlFont(GetDlgItem(IDC_PREPARE_TEXT), textFont);
  SetControlFont(GetDlgItem(IDC_PREPARE_STATUS), textFont);
  progress.SetRange(0, 100);
  progress.SetStep(1);
  progress.SetPos(0);
  // An error here reaches the framework's report before the timer exists: the dialog then
  // only waits for Cancel.
  volumes.MeasureVolumes();
  // Started last, because the tick unpacks from the lists that MeasureVolumes fills.
  SetTimer(kUnpackTimer, kUnpackDelayMs);
  return true;
}

GdiHandle CPrepareDlg::OnCtlColor(CDC& dc, CWnd&, int ctlType) {
  if (ctlType == win::kCtlColorStatic) {
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kWhite);
  }
  // The handle is used after this returns, so the brush has to be a member that lives as long as
  // the dialog.
  return whiteBrush.GetSafeHandle();
}

void CPrepareDlg::OnTimer(uintptr_t) {
  if (!unpackTried) {
    unpackTried = true;
    // A failure ends the tick here, before OnOK, and the framework reports it.
    volumes.UnpackVolumes();
    OnOK();
  }
  Default();
}

void CPrepareDlg::SetProgressPos(int position) {
  progress.SetPos(position);
}

void CPrepareDlg::SetStatusText(const std::string& text) {
  SetDlgItemText(IDC_PREPARE_STATUS, text);
}

}  // namespace setup
