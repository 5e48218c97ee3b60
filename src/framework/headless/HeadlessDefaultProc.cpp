// The default window procedure and the dialog manager's defaults of the headless back end:
// what a window does with a message that neither its object nor its control class took.
#include <algorithm>
#include <cstring>

#include "framework/headless/HeadlessControlProcs.h"
#include "platform/WinConstants.h"

namespace setup::headless {

// The capacity includes the terminating zero: "Setup" with a capacity of 4 copies "Set" and
// returns 3. A capacity of 0 must leave first, as subtracting 1 from it would wrap to a huge size.
LResult CopyText(const std::string& text, WParam capacity, LParam buffer) {
  if (capacity == 0 || buffer == 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
  char* out = reinterpret_cast<char*>(buffer);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LResult>(n);
}

// The last stop for a message. A message without a case here returns 0.
LResult Impl::DefaultImpl(HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam) {
  const bool dialog = w.kind == WindowKind::Dialog;
  // The folder dialog's procedure stands before the dialog manager's defaults.
  if (dialog && ChooserOf(w.handle) != nullptr) {
    // An empty result means that the folder dialog did not take the message, and the defaults
    // below go on with it.
    if (std::optional<LResult> result = FolderChooserProc(w, message, wParam, lParam))
      return *result;
  }
  switch (message) {
    case win::kWmSetText:
      w.text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      MarkPaint(w, false);
      return 1;
    case win::kWmGetText:
      return CopyText(w.text, wParam, lParam);
    case win::kWmGetTextLength:
      return static_cast<LResult>(w.text.size());
    case win::kWmSetFont:
      w.font = reinterpret_cast<GdiHandle>(wParam);
      if (lParam != 0) MarkPaint(w, false);
      return 0;
    case win::kWmGetFont:
      return reinterpret_cast<LResult>(w.font);
    case win::kWmSetIcon: {
      // The reference lets one exchange serve both icons; any wParam other than kIconBig selects
      // the small one.
      IconHandle& slot = wParam == static_cast<WParam>(win::kIconBig) ? w.bigIcon : w.smallIcon;
      IconHandle previous = slot;
      slot = reinterpret_cast<IconHandle>(lParam);
      return reinterpret_cast<LResult>(previous);
    }
    case win::kWmClose:
      if (dialog) {
        // The dialog manager turns the close command into the Cancel button.
        self.PostMessage(w.handle, win::kWmCommand, MakeLong(win::kIdCancel, win::kBnClicked),
                         reinterpret_cast<LParam>(self.GetDlgItem(w.handle, win::kIdCancel)));
      } else {
        DestroyImpl(w.handle);
      }
      return 0;
    case win::kWmSysCommand:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF063
      // still counts as the close command 0xF060.
      switch (wParam & 0xFFF0) {
        case win::kScClose:
          // Sends WM_CLOSE through CallProc instead of closing directly, so both ways of closing
          // take the same path.
          CallProc(w.handle, win::kWmClose, 0, 0);
          break;
        case win::kScMinimize:
          ShowImpl(w, win::kSwMinimize);
          break;
        case win::kScRestore:
          ShowImpl(w, win::kSwRestore);
          break;
        default:
          break;
      }
      return 0;
    case win::kWmCtlColorMsgBox:
    case win::kWmCtlColorEdit:
    case win::kWmCtlColorListBox:
    case win::kWmCtlColorBtn:
    case win::kWmCtlColorDlg:
    case win::kWmCtlColorScrollBar:
    case win::kWmCtlColorStatic: {
      // The system's colours: window text on the face colour, edit fields and lists white.
      std::unique_ptr<CDC> dc = self.WrapDC(reinterpret_cast<DcHandle>(wParam));
      const bool field = message == win::kWmCtlColorEdit || message == win::kWmCtlColorListBox;
      // The brush is returned even when no context could be wrapped; only the text colours are
      // then left unset.
      if (dc) {
        dc->SetTextColor(Rgb(0, 0, 0));
        dc->SetBkColor(field ? Rgb(255, 255, 255) : CHeadlessWindowSystem::kFaceColor);
      }
      // The brush fills the background and matches the background colour set above, so text does
      // not stand out in a box of another colour.
      return reinterpret_cast<LResult>(field ? windowBrush : faceBrush);
    }
    case win::kWmPaint:
      // Clears the mark that asks for painting, which counts the window as painted although
      // nothing is drawn.
      w.needsPaint = false;
      return 0;
    case win::kWmEraseBkgnd:
      return 1;
    case win::kDmGetDefId:
      // The id goes in the low word and the flag in the high word, so a result of 0 tells the
      // caller that there is no default button.
      if (dialog && w.defaultId != 0)
        return MakeLong(static_cast<uint16_t>(w.defaultId), win::kDcHasDefId);
      return 0;
    case win::kDmSetDefId:
      if (dialog) {
        w.defaultId = static_cast<int>(wParam);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace setup::headless
