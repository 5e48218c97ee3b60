// The small value types of the window layer: opaque handles, message parameters, points,
// sizes, rectangles and colours. Handles are opaque to portable code; each back end gives them
// its own meaning (the Win32 one casts its real handles, the headless one numbers its objects).
#pragma once

#include <cstdint>

namespace setup {

using WindowHandle = struct WindowObject*;
// Fonts, brushes and bitmaps.
using GdiHandle = struct GdiObject*;
using IconHandle = struct IconObject*;
using DcHandle = struct DcObject*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// A colour as 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | static_cast<ColorRef>(g) << 8 | static_cast<ColorRef>(b) << 16;
}

constexpr uint16_t LoWord(uintptr_t value) {
  return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t HiWord(uintptr_t value) {
  return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}
constexpr uint32_t MakeLong(uint16_t low, uint16_t high) {
  return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
}
// The point of a mouse message's lParam; the coordinates are signed 16-bit values.
constexpr LParam MakePointParam(int x, int y) {
  return static_cast<LParam>(MakeLong(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
}
constexpr int PointParamX(LParam lParam) {
  return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
}
constexpr int PointParamY(LParam lParam) {
  return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
}

struct CPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const CSize&, const CSize&) = default;
};

// Right and bottom are exclusive, as in a RECT.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CPoint TopLeft() const { return {left, top}; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  // The common part of two rectangles; empty (all zero) when they do not meet.
  static CRect Intersect(const CRect& a, const CRect& b) {
    CRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return r.IsEmpty() ? CRect{} : r;
  }
  friend bool operator==(const CRect&, const CRect&) = default;
};

}  // namespace setup
