// Static controls of the headless back end: texts, frames and icons.
#include "framework/headless/HeadlessControlProcs.h"

namespace setup::headless {

LResult StaticProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::kStmSetIcon: {
      IconHandle previous = w.icon;
      w.icon = reinterpret_cast<IconHandle>(wParam);
      impl.MarkPaint(w, false);
      return reinterpret_cast<LResult>(previous);
    }
    case win::kWmGetDlgCode:
      return win::kDlgcStatic;
    default:
      break;
  }
  return impl.DefaultImpl(w, message, wParam, lParam);
}

}  // namespace setup::headless
