// CDC on a real device context, released the way it was obtained.
#pragma once

#include <memory>
#include <string_view>

#include "framework/Gdi.h"
#include "framework/win32/Win32UiApi.h"

namespace setup::win32ui {

class CWin32DC final : public CDC {
 public:
  // GetDC: ReleaseDC on destruction.
  static std::unique_ptr<CDC> ForWindow(HWND window);
  // BeginPaint: EndPaint on destruction.
  static std::unique_ptr<CDC> ForPaint(HWND window);
  // A context a message carried; nothing to release.
  static std::unique_ptr<CDC> Wrap(HDC dc);

  ~CWin32DC() override;

  DcHandle GetSafeHdc() const override { return reinterpret_cast<DcHandle>(dc); }

  GdiHandle SelectFont(GdiHandle font) override;
  GdiHandle SelectBrush(GdiHandle brush) override;
  GdiHandle SelectBitmap(GdiHandle bitmap) override;

  ColorRef SetTextColor(ColorRef color) override;
  ColorRef SetBkColor(ColorRef color) override;
  int SetBkMode(int mode) override;

  bool TextOut(int x, int y, std::string_view text) override;
  CSize GetTextExtent(std::string_view text) override;
  bool Rectangle(int left, int top, int right, int bottom) override;
  bool FillRect(const CRect& rect, GdiHandle brush) override;
  bool BitBlt(int x, int y, int width, int height, CDC& source, int srcX, int srcY,
              uint32_t rop) override;
  bool DrawIcon(int x, int y, IconHandle icon) override;
  // DeleteDC on destruction.
  std::unique_ptr<CDC> CreateCompatibleDC() override;

 private:
  enum class Release { None, Window, Paint, Memory };
  CWin32DC(HDC dc, Release release, HWND window) : dc(dc), release(release), window(window) {}

  HDC dc;
  Release release;
  HWND window;
  PAINTSTRUCT paint{};
};

}  // namespace setup::win32ui
