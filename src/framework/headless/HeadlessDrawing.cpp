// Drawing in the headless back end: GDI objects, recording device contexts, and the painting
// of windows (background, WM_PAINT, the colours controls ask their parent for).
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "framework/headless/HeadlessImpl.h"

namespace setup::headless {

using Impl = CHeadlessWindowSystem::Impl;

namespace {

// Turns drawing calls into log entries instead of pixels. A context object holds only an id; its
// state is a record in the shared Impl, so two objects with the same id see the same colours and
// selected objects. A drawing call copies that state into a DrawRecord, adds its own rectangle and
// content, clips it and appends it to the log. Painting starts at PaintPending, which picks a
// top-level window, and PaintTree then walks down from it, sending the colour and paint messages.
// The shared mutex is not recursive: it is held for record access and let go before window
// procedures run.
LogFont SystemFont() {
  LogFont font;
  font.height = 16;
  font.width = 7;
  font.weight = win::kFwBold;
  font.faceName = "System";
  return font;
}

// The size of one character, the same for every character of the font. A zero width is derived
// from the height in the system font's 7:16 proportion, rounded and at least 1: height -11 gives
// (77 + 8) / 16 = 5, so a cell of 5 x 11.
CSize CharCell(const LogFont& font) {
  const int height = font.height == 0 ? 16 : std::abs(font.height);
  const int width = font.width != 0 ? std::abs(font.width) : std::max(1, (height * 7 + 8) / 16);
  return {width, height};
}

class CHeadlessDC final : public CDC {
 public:
  CHeadlessDC(Impl& impl, uintptr_t id, bool owned) : impl(impl), id(id), owned(owned) {}
  ~CHeadlessDC() override {
    // Only the owning object removes the record. A wrapper from WrapDC leaves it to the context it
    // wraps, which may still be in use.
    if (!owned) return;
    std::lock_guard<std::mutex> guard(impl.lock);
    impl.dcs.erase(id);
  }

  DcHandle GetSafeHdc() const override { return reinterpret_cast<DcHandle>(id); }

  GdiHandle SelectFont(GdiHandle font) override { return Select(&DcRecord::font, font); }
  GdiHandle SelectBrush(GdiHandle brush) override { return Select(&DcRecord::brush, brush); }
  GdiHandle SelectBitmap(GdiHandle bitmap) override { return Select(&DcRecord::bitmap, bitmap); }

  ColorRef SetTextColor(ColorRef color) override {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    if (dc == nullptr) return 0;
    return std::exchange(dc->textColor, color);
  }
  ColorRef SetBkColor(ColorRef color) override {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    if (dc == nullptr) return 0;
    return std::exchange(dc->bkColor, color);
  }
  int SetBkMode(int mode) override {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    if (dc == nullptr) return 0;
    return std::exchange(dc->bkMode, mode);
  }

  // The box is one cell per byte of text, on a single line. Two characters at (10, 20) in the 7 x
  // 16 system font give {10, 20, 24, 36}.
  bool TextOut(int x, int y, std::string_view text) override {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    if (dc == nullptr) return false;
    DrawRecord r = Base(*dc, DrawKind::Text);
    r.font = FontOf(*dc);
    const CSize cell = CharCell(r.font);
    r.rect = {x, y, x + cell.cx * static_cast<int>(text.size()), y + cell.cy};
    r.text = std::string(text);
    Finish(r);
    return true;
  }

  CSize GetTextExtent(std::string_view text) override {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    if (dc == nullptr) return {};
    const CSize cell = CharCell(FontOf(*dc));
    return {cell.cx * static_cast<int>(text.size()), cell.cy};
  }

  bool Rectangle(int left, int top, int right, int bottom) override {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    if (dc == nullptr) return false;
    DrawRecord r = Base(*dc, DrawKind::Rectangle);
    r.rect = {left, top, right, bottom};
    // With no brush selected the window brush fills. A selected brush that has since been deleted
    // does not fall back to it: the entry then has no brush.
    const GdiRecord* brush = impl.GdiLocked(dc->brush != nullptr ? dc->brush : impl.windowBrush);
    r.hasBrush = brush != nullptr;
    r.brushColor = brush != nullptr ? brush->color : 0;
    Finish(r);
    return true;
  }

  bool FillRect(const CRect& rect, GdiHandle brush) override {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    // A null or deleted brush is not found, so the call fails and logs nothing, unlike Rectangle.
    const GdiRecord* b = impl.GdiLocked(brush);
    if (dc == nullptr || b == nullptr) return false;
    DrawRecord r = Base(*dc, DrawKind::FillRect);
    r.rect = rect;
    r.hasBrush = true;
    r.brushColor = b->color;
    Finish(r);
    return true;
  }

  // No pixels are copied: the entry names the bitmap selected in the source, or 0 for none, and
  // the source corner as given. The raster operation is ignored. A source that is not a headless
  // context makes the call fail.
  bool BitBlt(int x, int y, int width, int height, CDC& source, int srcX, int srcY,
              uint32_t) override {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    auto* src = dynamic_cast<CHeadlessDC*>(&source);
    DcRecord* s = src != nullptr ? src->Dc() : nullptr;
    if (dc == nullptr || s == nullptr) return false;
    const GdiRecord* bitmap = impl.GdiLocked(s->bitmap);
    DrawRecord r = Base(*dc, DrawKind::BitBlt);
    r.rect = {x, y, x + width, y + height};
    r.bitmapId = bitmap != nullptr ? bitmap->bitmapId : 0;
    r.source = {srcX, srcY};
    Finish(r);
    return true;
  }

  bool DrawIcon(int x, int y, IconHandle icon) override {
    if (icon == nullptr) return false;
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    if (dc == nullptr) return false;
    DrawRecord r = Base(*dc, DrawKind::Icon);
    r.rect = {x, y, x + 32, y + 32};
    r.iconId = static_cast<int>(reinterpret_cast<uintptr_t>(icon) - 0x10000);
    Finish(r);
    return true;
  }

  std::unique_ptr<CDC> CreateCompatibleDC() override { return impl.NewDc(DcKind::Memory, nullptr); }

  // The caller must hold the lock. The record is looked up anew each time because a wrapper can
  // outlive the owner that erases it; null then makes the drawing calls fail.
  DcRecord* Dc() {
    auto it = impl.dcs.find(id);
    return it == impl.dcs.end() ? nullptr : &it->second;
  }

 private:
  // Shared by the three selectors, with slot naming the field to exchange. The handle is stored
  // unchecked; whether it still names a live object is decided when drawing uses it.
  GdiHandle Select(GdiHandle DcRecord::*slot, GdiHandle object) {
    std::lock_guard<std::mutex> guard(impl.lock);
    DcRecord* dc = Dc();
    if (dc == nullptr) return nullptr;
    GdiHandle previous = dc->*slot;
    dc->*slot = object;
    // A memory context has no window to clip to, so its drawing area is the selected bitmap.
    // Without a live bitmap the area is empty.
    if (slot == &DcRecord::bitmap && dc->kind == DcKind::Memory) {
      const GdiRecord* bitmap = impl.GdiLocked(object);
      dc->clip = bitmap != nullptr ? CRect{0, 0, bitmap->size.cx, bitmap->size.cy} : CRect{};
    }
    return previous;
  }

  // A null, deleted or non-font handle gives the system font, so measuring and drawing text always
  // have a font.
  LogFont FontOf(const DcRecord& dc) const {
    const GdiRecord* font = impl.GdiLocked(dc.font);
    return font != nullptr && font->kind == GdiKind::Font ? font->font : SystemFont();
  }

  DrawRecord Base(const DcRecord& dc, DrawKind kind) const {
    DrawRecord r;
    r.kind = kind;
    r.window = dc.window;
    r.clip = dc.clip;
    r.textColor = dc.textColor;
    r.bkColor = dc.bkColor;
    r.bkMode = dc.bkMode;
    return r;
  }

  // Moves the record into the log, so the caller must not use it afterwards. The full rectangle is
  // kept beside the visible part, which tells clipped drawing from drawing that was never asked
  // for.
  void Finish(DrawRecord& r) {
    r.visible = CRect::Intersect(r.rect, r.clip);
    // A memory context draws on its bitmap, which nobody looks at.
    if (r.window != nullptr) impl.drawLog.push_back(std::move(r));
  }

  Impl& impl;
  uintptr_t id;
  bool owned;
};

// The result is an offset that PaintTree adds to kWmCtlColorMsgBox to form the message, or -1 for
// none. Check boxes, radio buttons and group boxes ask as statics do, and so do read-only or
// disabled edit controls.
int CtlColorType(const HeadlessWindow& w) {
  switch (w.kind) {
    case WindowKind::Static:
      return win::kCtlColorStatic;
    case WindowKind::Button:
      return (w.style & win::kBsTypeMask) <= win::kBsDefPushButton ? win::kCtlColorBtn
                                                                   : win::kCtlColorStatic;
    case WindowKind::Edit:
      return (w.style & (win::kEsReadOnly | win::kWsDisabled)) != 0 ? win::kCtlColorStatic
                                                                    : win::kCtlColorEdit;
    case WindowKind::ComboBox:
    case WindowKind::ListBox:
      return win::kCtlColorListBox;
    case WindowKind::Animate:
      return (w.style & win::kAcsTransparent) != 0 ? win::kCtlColorStatic : -1;
    default:
      return -1;  // progress bars ask for no colours
  }
}

}  // namespace

// Handle values only go up and are not reused, so a stale handle cannot come to mean a newer
// object.
GdiHandle Impl::NewGdi(GdiRecord record) {
  std::lock_guard<std::mutex> guard(lock);
  const uintptr_t value = nextGdi;
  nextGdi += 4;
  gdi[value] = std::move(record);
  return reinterpret_cast<GdiHandle>(value);
}

// The caller must hold the lock. Deleted objects stay in the map with alive cleared, and count
// here as not found.
const GdiRecord* Impl::GdiLocked(GdiHandle handle) const {
  auto it = gdi.find(reinterpret_cast<uintptr_t>(handle));
  if (it == gdi.end() || !it->second.alive) return nullptr;
  return &it->second;
}

std::unique_ptr<CDC> Impl::NewDc(DcKind kind, WindowHandle window) {
  CRect clip;
  // Asked before the lock is taken, since a window query that locks the same mutex would deadlock
  // below. Without a window the clip stays empty until a bitmap is selected.
  if (window != nullptr) clip = self.GetClientRect(window);
  std::lock_guard<std::mutex> guard(lock);
  const uintptr_t value = nextDc;
  nextDc += 4;
  DcRecord& dc = dcs[value];
  dc.kind = kind;
  dc.window = window;
  dc.clip = clip;
  return std::make_unique<CHeadlessDC>(*this, value, true);
}

// Paints a window before its children. A window that is not shown ends the walk with its flag
// still set, so it is painted once it shows.
void Impl::PaintTree(WindowHandle handle) {
  HeadlessWindow* w = Live(handle);
  if (w == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!IsShownLocked(handle)) return;
  }
  if (w->needsPaint) {
    // Cleared before any procedure runs, so a repaint requested by a handler is kept for a later
    // pass.
    w->needsPaint = false;
    if (w->kind == WindowKind::Dialog) {
      // The dialog manager's background: the dialog's own WM_CTLCOLORDLG brush.
      std::unique_ptr<CDC> dc = NewDc(DcKind::Window, handle);
      const LResult brush =
          CallProc(handle, win::kWmCtlColorDlg, reinterpret_cast<WParam>(dc->GetSafeHdc()),
                   reinterpret_cast<LParam>(handle));
      // A zero answer means no background is recorded.
      if (brush != 0) dc->FillRect(self.GetClientRect(handle), reinterpret_cast<GdiHandle>(brush));
      dc.reset();
      CallProc(handle, win::kWmPaint, 0, 0);
    } else if (const int type = CtlColorType(*w); type >= 0 && w->isChild) {
      // The parent sets colours through the handle it receives, and they are read back from the
      // record below. This object is declared before the guard so that it is destroyed after it:
      // its destructor takes the same lock.
      std::unique_ptr<CDC> dc = NewDc(DcKind::Window, handle);
      const LResult brush =
          CallProc(w->parent, win::kWmCtlColorMsgBox + static_cast<uint32_t>(type),
                   reinterpret_cast<WParam>(dc->GetSafeHdc()), reinterpret_cast<LParam>(handle));
      // The parent's handler may have destroyed the control, so the pointer is fetched again
      // before it is written through.
      w = Live(handle);
      if (w == nullptr) return;
      std::lock_guard<std::mutex> guard(lock);
      const DcRecord* record = static_cast<CHeadlessDC*>(dc.get())->Dc();
      const GdiRecord* b = GdiLocked(reinterpret_cast<GdiHandle>(brush));
      w->colors = {true,           record->textColor, record->bkColor,
                   record->bkMode, b != nullptr,      b != nullptr ? b->color : 0};
    }
  }
  w = Live(handle);
  if (w == nullptr) return;
  // A copy, because painting a child runs handlers that may change the list. A child destroyed
  // meanwhile is dropped by the Live check.
  const std::vector<WindowHandle> children = w->children;
  for (WindowHandle child : children) PaintTree(child);
}

namespace {
// The caller must hold the lock. A hidden window hides its whole subtree, so flags set below it do
// not count as work.
bool SubtreeNeedsPaint(const Impl& impl, const HeadlessWindow& w) {
  if (!w.alive || (w.style & win::kWsVisible) == 0) return false;
  if (w.needsPaint) return true;
  for (WindowHandle child : w.children) {
    const HeadlessWindow* c = impl.LookupLocked(child);
    if (c != nullptr && SubtreeNeedsPaint(impl, *c)) return true;
  }
  return false;
}
}  // namespace

// Paints at most one top-level window a call, the lowest handle first, and returns whether it
// found one, so the caller repeats it until false. Only the calling thread's windows qualify. The
// handle is carried out of the locked block because PaintTree locks for itself and runs
// procedures.
bool Impl::PaintPending(ThreadState& me) {
  WindowHandle top = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [value, slot] : windows) {
      const HeadlessWindow& w = *slot.window;
      if (slot.owner == &me && !w.isChild && SubtreeNeedsPaint(*this, w)) {
        top = w.handle;
        break;
      }
    }
  }
  if (top == nullptr) return false;
  PaintTree(top);
  return true;
}

// IWindowSystem: drawing.

std::unique_ptr<CDC> CHeadlessWindowSystem::GetDC(WindowHandle window) {
  // NewDc does not check its window, so a dead handle is turned away here.
  if (!IsWindow(window)) return nullptr;
  return impl->NewDc(DcKind::Window, window);
}

std::unique_ptr<CDC> CHeadlessWindowSystem::BeginPaint(WindowHandle window) {
  HeadlessWindow* w = impl->Live(window);
  if (w == nullptr) return nullptr;
  // Beginning to paint is what validates the window; destroying the returned context only removes
  // its record.
  w->needsPaint = false;
  return impl->NewDc(DcKind::Paint, window);
}

// Gives a handler an object for the handle that came with a colour message. It changes the
// original context's record and does not keep that context alive: once the owner is gone, its
// calls fail.
std::unique_ptr<CDC> CHeadlessWindowSystem::WrapDC(DcHandle dc) {
  std::lock_guard<std::mutex> guard(impl->lock);
  const uintptr_t value = reinterpret_cast<uintptr_t>(dc);
  if (impl->dcs.find(value) == impl->dcs.end()) return nullptr;
  return std::make_unique<CHeadlessDC>(*impl, value, false);
}

// Keeps only the id and size, which is all that clipping and the log need. An unknown id gives
// null and creates no object.
GdiHandle CHeadlessWindowSystem::LoadBitmap(int bitmapId) {
  std::optional<CSize> size = impl->resources.FindBitmap(bitmapId);
  if (!size) return nullptr;
  GdiRecord record;
  record.kind = GdiKind::Bitmap;
  record.bitmapId = bitmapId;
  record.size = *size;
  return impl->NewGdi(record);
}

GdiHandle CHeadlessWindowSystem::CreateFontIndirect(const LogFont& font) {
  GdiRecord record;
  record.kind = GdiKind::Font;
  record.font = font;
  return impl->NewGdi(record);
}

GdiHandle CHeadlessWindowSystem::CreateSolidBrush(ColorRef color) {
  GdiRecord record;
  record.kind = GdiKind::Brush;
  record.color = color;
  return impl->NewGdi(record);
}

bool CHeadlessWindowSystem::DeleteObject(GdiHandle object) {
  std::lock_guard<std::mutex> guard(impl->lock);
  auto it = impl->gdi.find(reinterpret_cast<uintptr_t>(object));
  if (it == impl->gdi.end() || !it->second.alive) return false;
  // Deleting a stock brush succeeds but leaves it usable, as in Windows.
  if (it->second.kind == GdiKind::StockBrush) return true;
  // The entry stays, so a second delete returns false, and a context that still has the object
  // selected finds it dead instead of reaching another one.
  it->second.alive = false;
  return true;
}

CSize CHeadlessWindowSystem::GetBitmapSize(GdiHandle bitmap) {
  std::lock_guard<std::mutex> guard(impl->lock);
  const GdiRecord* record = impl->GdiLocked(bitmap);
  return record != nullptr && record->kind == GdiKind::Bitmap ? record->size : CSize{};
}

std::vector<DrawRecord> CHeadlessWindowSystem::DrawLog() const {
  std::lock_guard<std::mutex> guard(impl->lock);
  return impl->drawLog;
}

void CHeadlessWindowSystem::ClearDrawLog() {
  std::lock_guard<std::mutex> guard(impl->lock);
  impl->drawLog.clear();
}

// Stock brushes are left out, so the count covers only objects that a DeleteObject call can still
// release.
int CHeadlessWindowSystem::LiveGdiObjects() const {
  std::lock_guard<std::mutex> guard(impl->lock);
  return static_cast<int>(std::count_if(impl->gdi.begin(), impl->gdi.end(), [](const auto& entry) {
    return entry.second.alive && entry.second.kind != GdiKind::StockBrush;
  }));
}

// Wrappers share their owner's record and add nothing to the count.
int CHeadlessWindowSystem::LiveDeviceContexts() const {
  std::lock_guard<std::mutex> guard(impl->lock);
  return static_cast<int>(impl->dcs.size());
}

}  // namespace setup::headless
