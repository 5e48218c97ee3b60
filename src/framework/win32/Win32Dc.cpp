#include "framework/win32/Win32Dc.h"

namespace setup::win32ui {

std::unique_ptr<CDC> CWin32DC::ForWindow(HWND window) {
  // The client area of the window, in its client coordinates; a window of a class without
  // its own context gets a common one, which must be released.
  HDC dc = ::GetDC(window);
  if (dc == nullptr) return nullptr;
  return std::unique_ptr<CDC>(new CWin32DC(dc, Release::Window, window));
}

std::unique_ptr<CDC> CWin32DC::ForPaint(HWND window) {
  std::unique_ptr<CWin32DC> result(new CWin32DC(nullptr, Release::Paint, window));
  // Validates the update region and clips the context to it; sends WM_ERASEBKGND first
  // when the region was invalidated with erasing.
  result->dc = ::BeginPaint(window, &result->paint);
  if (result->dc == nullptr) return nullptr;
  return result;
}

std::unique_ptr<CDC> CWin32DC::Wrap(HDC dc) {
  return std::unique_ptr<CDC>(new CWin32DC(dc, Release::None, nullptr));
}

CWin32DC::~CWin32DC() {
  switch (release) {
    case Release::Window:
      ReleaseDC(window, dc);
      break;
    case Release::Paint:
      EndPaint(window, &paint);
      break;
    case Release::Memory:
      // Objects still selected are let go with the context and may be deleted afterwards.
      DeleteDC(dc);
      break;
    case Release::None:
      break;
  }
}

// SelectObject returns the object it replaced, null on failure (a null or wrong handle).
GdiHandle CWin32DC::SelectFont(GdiHandle font) {
  return FromGdi(::SelectObject(dc, ToGdi(font)));
}

GdiHandle CWin32DC::SelectBrush(GdiHandle brush) {
  return FromGdi(::SelectObject(dc, ToGdi(brush)));
}

GdiHandle CWin32DC::SelectBitmap(GdiHandle bitmap) {
  // Only into a memory context, and into one context at a time.
  return FromGdi(::SelectObject(dc, ToGdi(bitmap)));
}

ColorRef CWin32DC::SetTextColor(ColorRef color) {
  // Returns the previous colour, CLR_INVALID on failure.
  return ::SetTextColor(dc, color);
}

ColorRef CWin32DC::SetBkColor(ColorRef color) {
  return ::SetBkColor(dc, color);
}

int CWin32DC::SetBkMode(int mode) {
  // Returns the previous mode, 0 on failure.
  return ::SetBkMode(dc, mode);
}

bool CWin32DC::TextOut(int x, int y, std::string_view text) {
  // With the default TA_TOP | TA_LEFT alignment (x, y) is the top-left corner of the text.
  // The count is in bytes of the ANSI text; no terminator is needed.
  return TextOutA(dc, x, y, text.data(), static_cast<int>(text.size())) != FALSE;
}

CSize CWin32DC::GetTextExtent(std::string_view text) {
  SIZE size{};
  // Width and height in logical units of the selected font; untouched on failure.
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  return {size.cx, size.cy};
}

bool CWin32DC::Rectangle(int left, int top, int right, int bottom) {
  // Outline in the current pen, interior in the current brush; the right and bottom edges
  // are excluded with the default pen.
  return ::Rectangle(dc, left, top, right, bottom) != FALSE;
}

bool CWin32DC::FillRect(const CRect& rect, GdiHandle brush) {
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  // Includes the left and top edges, excludes the right and bottom ones.
  return ::FillRect(dc, &r, reinterpret_cast<HBRUSH>(brush)) != 0;
}

bool CWin32DC::BitBlt(int x, int y, int width, int height, CDC& source, int srcX, int srcY,
                      uint32_t rop) {
  return ::BitBlt(dc, x, y, width, height, ToHdc(source.GetSafeHdc()), srcX, srcY, rop) != FALSE;
}

bool CWin32DC::DrawIcon(int x, int y, IconHandle icon) {
  // The icon at its system size (SM_CXICON x SM_CYICON), mask and colours.
  return ::DrawIcon(dc, x, y, ToHicon(icon)) != FALSE;
}

std::unique_ptr<CDC> CWin32DC::CreateCompatibleDC() {
  // A memory context holding a 1 x 1 monochrome bitmap until another is selected.
  HDC memory = ::CreateCompatibleDC(dc);
  if (memory == nullptr) return nullptr;
  return std::unique_ptr<CDC>(new CWin32DC(memory, Release::Memory, nullptr));
}

}  // namespace setup::win32ui
