/*
 * Sets a control's font and supplies the text colours, background and white brush that pages
 * return from their colour handlers.
 */
#include "pages/PageLook.h"

#include "platform/WinUiConstants.h"

namespace setup {

void SetControlFont(CWnd control, const CFont& font) {
  control.SendMessage(win::kWmSetFont, reinterpret_cast<WParam>(font.GetSafeHandle()), 1);
}

GdiHandle WhitePageColor(CDC& dc, int ctlType, const CBrush& whiteBrush) {
  // Other control types keep the device context's colours and get only the brush.
  if (ctlType == win::kCtlColorStatic) {
    dc.SetTextColor(kPageBlack);
    dc.SetBkColor(kPageWhite);
  }
  return whiteBrush.GetSafeHandle();
}

GdiHandle BlackOnWhiteColor(CDC& dc, const CBrush& whiteBrush) {
  dc.SetTextColor(kPageBlack);
  dc.SetBkColor(kPageWhite);
  dc.SetBkMode(win::kBkTransparent);
  return whiteBrush.GetSafeHandle();
}

}  // namespace setup
