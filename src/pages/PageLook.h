// What several pages share in the way they look: the bold title on a static control, and the
// colours of the white pages (welcome and completion), whose every control sits on white.
#pragma once

#include "framework/Gdi.h"
#include "framework/Wnd.h"

namespace setup {

constexpr ColorRef kPageWhite = Rgb(255, 255, 255);
constexpr ColorRef kPageBlack = Rgb(0, 0, 0);

// WM_SETFONT with redraw.
void SetControlFont(CWnd control, const CFont& font);

// The colours of a white page: the white brush for the page and every control, and black text
// on white for the static controls (which include check boxes and radio buttons).
GdiHandle WhitePageColor(CDC& dc, int ctlType, const CBrush& whiteBrush);

// The colours of one text box on a page of the standard colours: black text on white, drawn
// transparently, on the white brush.
GdiHandle BlackOnWhiteColor(CDC& dc, const CBrush& whiteBrush);

}  // namespace setup
