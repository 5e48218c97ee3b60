// Drawing: the logical font description, the font, brush and bitmap objects, and the device
// context interface that each back end implements (real GDI, or a recording one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/WindowTypes.h"
#include "platform/WinUiConstants.h"

namespace setup {

// The fields of a LOGFONT, in its order. A negative height is the character height, a
// positive one the cell height, in logical units (pixels here).
struct LogFont {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = win::kFwNormal;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charSet = win::kDefaultCharset;
  uint8_t outPrecision = win::kOutDefaultPrecis;
  uint8_t clipPrecision = win::kClipDefaultPrecis;
  uint8_t quality = win::kDefaultQuality;
  uint8_t pitchAndFamily = win::kDefaultPitch;
  std::string faceName;  // at most 31 characters are used
  friend bool operator==(const LogFont&, const LogFont&) = default;
};

// Base of the owned GDI objects: deletes its handle when destroyed or deleted.
class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  ~CGdiObject() { DeleteObject(); }

  GdiHandle GetSafeHandle() const { return handle; }
  explicit operator bool() const { return handle != nullptr; }
  // Deletes the object (DeleteObject); true when there was one and it was deleted.
  bool DeleteObject();

 protected:
  // Takes ownership of a new handle, deleting the previous one; false when it is null.
  bool Attach(GdiHandle newHandle);

 private:
  GdiHandle handle = nullptr;
};

class CFont : public CGdiObject {
 public:
  // CreateFontIndirect; false when the system made no font.
  bool CreateFontIndirect(const LogFont& description);
};

class CBrush : public CGdiObject {
 public:
  bool CreateSolidBrush(ColorRef color);
};

class CBitmap : public CGdiObject {
 public:
  // A bitmap resource of the program's own module (LoadBitmap).
  bool LoadBitmap(int resourceId);
  // Width and height in pixels (GetObject into a BITMAP); zero when there is no bitmap.
  CSize GetSize() const;
};

// A device context. Back ends implement it; destroying the object releases the context the
// way it was obtained (ReleaseDC, EndPaint, DeleteDC), and a context that only wraps a handle
// given to a handler (WM_CTLCOLOR) releases nothing. Selecting returns the previous object so
// that the caller can select it back.
class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC() = default;

  virtual DcHandle GetSafeHdc() const = 0;

  virtual GdiHandle SelectFont(GdiHandle font) = 0;
  virtual GdiHandle SelectBrush(GdiHandle brush) = 0;
  virtual GdiHandle SelectBitmap(GdiHandle bitmap) = 0;
  GdiHandle SelectObject(const CFont& font) { return SelectFont(font.GetSafeHandle()); }
  GdiHandle SelectObject(const CBrush& brush) { return SelectBrush(brush.GetSafeHandle()); }
  GdiHandle SelectObject(const CBitmap& bitmap) { return SelectBitmap(bitmap.GetSafeHandle()); }

  virtual ColorRef SetTextColor(ColorRef color) = 0;
  virtual ColorRef SetBkColor(ColorRef color) = 0;
  // kBkTransparent or kBkOpaque; returns the previous mode.
  virtual int SetBkMode(int mode) = 0;

  // ANSI text at (x, y), its top-left corner, in the selected font.
  virtual bool TextOut(int x, int y, std::string_view text) = 0;
  // Extent of the text in the selected font (GetTextExtentPoint32).
  virtual CSize GetTextExtent(std::string_view text) = 0;
  // Interior filled with the selected brush, outline in the current pen (one black pixel in a
  // fresh context); right and bottom are exclusive.
  virtual bool Rectangle(int left, int top, int right, int bottom) = 0;
  virtual bool FillRect(const CRect& rect, GdiHandle brush) = 0;
  // Copies width x height pixels from (srcX, srcY) of the source (a memory context with a
  // bitmap selected) to (x, y).
  virtual bool BitBlt(int x, int y, int width, int height, CDC& source, int srcX, int srcY,
                      uint32_t rop) = 0;
  virtual bool DrawIcon(int x, int y, IconHandle icon) = 0;
  // A memory context compatible with this one (CreateCompatibleDC), deleted with the object.
  virtual std::unique_ptr<CDC> CreateCompatibleDC() = 0;
};

}  // namespace setup
