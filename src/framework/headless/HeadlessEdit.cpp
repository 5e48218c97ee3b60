// Edit controls of the headless back end: the text, its limit and the read-only state.
#include "framework/headless/HeadlessControlProcs.h"

namespace setup::headless {

LResult EditProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::kWmSetText: {
      const bool bothEmpty =
          w.text.empty() && (lParam == 0 || *reinterpret_cast<const char*>(lParam) == '\0');
      impl.DefaultImpl(w, message, wParam, lParam);
      // A single-line edit control reports the change of its text, as the system's does.
      if ((w.style & win::kEsMultiline) == 0 && !bothEmpty) impl.Notify(w, win::kEnChange);
      return 1;
    }
    case win::kEmSetSel:
      return 0;
    case win::kEmLimitText:
      w.limitText = static_cast<int>(wParam);
      return 0;
    case win::kEmSetReadOnly:
      if (wParam != 0) {
        w.style |= win::kEsReadOnly;
      } else {
        w.style &= ~win::kEsReadOnly;
      }
      return 1;
    default:
      break;
  }
  return impl.DefaultImpl(w, message, wParam, lParam);
}

}  // namespace setup::headless
