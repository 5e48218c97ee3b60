// Windows of the headless back end: creation from templates, destruction, state, geometry,
// focus, messages, timers, inspection and the user's input.
#include <algorithm>

#include "framework/Dialog.h"
#include "framework/TextConversion.h"
#include "framework/headless/HeadlessImpl.h"
#include "platform/WinConstants.h"

namespace setup::headless {

using Impl = CHeadlessWindowSystem::Impl;

namespace {

std::string Narrow(std::u16string_view text) {
  return res::Utf16ToUtf8(text);
}

}  // namespace

CHeadlessWindowSystem::CHeadlessWindowSystem(IResources& resources)
    : impl(std::make_unique<Impl>(*this, resources)) {
  // The faces use kFaceColor and the window background is white; both are entered as stock
  // brushes.
  GdiRecord face;
  face.kind = GdiKind::StockBrush;
  face.color = kFaceColor;
  impl->faceBrush = impl->NewGdi(face);
  GdiRecord white;
  white.kind = GdiKind::StockBrush;
  white.color = Rgb(255, 255, 255);
  impl->windowBrush = impl->NewGdi(white);
}

// Waiting comes before joining: WaitForThread serves calls that workers send to this thread and
// releases those that sleep, while a bare join would leave them blocked.
CHeadlessWindowSystem::~CHeadlessWindowSystem() {
  for (const auto& t : impl->threads) {
    if (t->worker) WaitForThread(t->number);
  }
  for (const auto& t : impl->threads) {
    if (t->thread.joinable()) t->thread.join();
  }
}

// Also finds destroyed windows, because DestroyImpl leaves the record in the map with alive false.
// Callers that need a living window must test that. The caller holds the lock.
HeadlessWindow* Impl::LookupLocked(WindowHandle handle) const {
  auto it = windows.find(FromHandle(handle));
  return it == windows.end() ? nullptr : it->second.window.get();
}

HeadlessWindow* Impl::Lookup(WindowHandle handle) const {
  std::lock_guard<std::mutex> guard(lock);
  return LookupLocked(handle);
}

ThreadState* Impl::OwnerLocked(WindowHandle handle) const {
  auto it = windows.find(FromHandle(handle));
  return it == windows.end() ? nullptr : it->second.owner;
}

// Handle values grow by 4 and are not used again, so an old handle cannot come to mean a new
// window. FindDialog relies on the growing order to find the newest one. The record sits behind
// its own pointer and stays in place as the map grows.
HeadlessWindow& Impl::NewWindow(ThreadState& owner, WindowKind kind) {
  std::lock_guard<std::mutex> guard(lock);
  const uintptr_t value = nextWindow;
  nextWindow += 4;
  WindowSlot& slot = windows[value];
  slot.window = std::make_unique<HeadlessWindow>();
  slot.owner = &owner;
  slot.window->handle = ToHandle(value);
  slot.window->kind = kind;
  return *slot.window;
}

// The attached object sees the message first; an empty result from Dispatch passes it to the
// default handling. A window that is gone answers 0.
LResult Impl::CallProc(WindowHandle handle, uint32_t message, WParam wParam, LParam lParam) {
  HeadlessWindow* w = Live(handle);
  if (w == nullptr) return 0;
  if (w->object != nullptr) {
    if (std::optional<LResult> result = w->object->Dispatch({message, wParam, lParam})) {
      return *result;
    }
    // The object's handler may have destroyed the window, so it is looked up again before the
    // default handling touches it.
    w = Live(handle);
    if (w == nullptr) return 0;
  }
  if (w->kind == WindowKind::Dialog || w->kind == WindowKind::Other) {
    return DefaultImpl(*w, message, wParam, lParam);
  }
  return ControlProc(*w, message, wParam, lParam);
}

// The walk stops at the first top-level window: its parent field holds the owner, and an owner is
// not an ancestor. A window is not its own ancestor either. The caller holds the lock.
bool Impl::IsAncestor(WindowHandle ancestor, WindowHandle window) const {
  for (HeadlessWindow* w = LookupLocked(window); w != nullptr && w->isChild;
       w = LookupLocked(w->parent)) {
    if (w->parent == ancestor) return true;
  }
  return false;
}

// True only if the walk reaches a top-level window through living, visible windows; a broken chain
// counts as hidden. The owner's state does not matter, and a minimised window still counts as
// shown.
bool Impl::IsShownLocked(WindowHandle handle) const {
  HeadlessWindow* w = LookupLocked(handle);
  for (; w != nullptr; w = w->isChild ? LookupLocked(w->parent) : nullptr) {
    if (!w->alive || (w->style & win::kWsVisible) == 0) return false;
    if (!w->isChild) return true;
  }
  return false;
}

// Adds the disabled test to IsShownLocked for the window and its ancestors. This is what makes
// input to a dialog disappear while a modal child dialog or message box keeps it disabled.
bool Impl::IsReachableLocked(WindowHandle handle) const {
  if (!IsShownLocked(handle)) return false;
  for (HeadlessWindow* w = LookupLocked(handle); w != nullptr;
       w = w->isChild ? LookupLocked(w->parent) : nullptr) {
    if ((w->style & win::kWsDisabled) != 0) return false;
    if (!w->isChild) break;
  }
  return true;
}

// The window itself counts, so a dialog gives its own handle, and a control in a nested child
// dialog gives that child and not the outer one. Takes the lock, so the caller must not hold it.
WindowHandle Impl::InnermostDialog(WindowHandle handle) const {
  std::lock_guard<std::mutex> guard(lock);
  for (HeadlessWindow* w = LookupLocked(handle); w != nullptr;
       w = w->isChild ? LookupLocked(w->parent) : nullptr) {
    if (w->kind == WindowKind::Dialog) return w->handle;
    if (!w->isChild) break;
  }
  return nullptr;
}

void Impl::MarkPaint(HeadlessWindow& w, bool children) {
  w.needsPaint = true;
  // A window that clips its children does not draw over them, so their contents stay valid and the
  // walk ends here.
  if (!children || (w.style & win::kWsClipChildren) != 0) return;
  for (WindowHandle child : w.children) {
    if (HeadlessWindow* c = Live(child)) MarkPaint(*c, true);
  }
}

// Gives the margins between window and client area in the four fields of a rectangle; the first
// style that matches decides. The whole caption mask is compared because it contains the border
// bit: a window with just a border would otherwise get a caption. The top margin of 22 is the
// 3-pixel frame plus the 19-pixel caption.
CRect Impl::Insets(const HeadlessWindow& w) const {
  if ((w.style & win::kWsCaption) == win::kWsCaption) return {3, 22, 3, 3};
  if ((w.exStyle & win::kWsExClientEdge) != 0) return {2, 2, 2, 2};
  if ((w.style & win::kWsBorder) != 0) return {1, 1, 1, 1};
  return {};
}

// Adds up the origins through the parents to reach the screen. A captioned dialog at (100, 50) has
// its client origin at (103, 72); a control at (10, 20) in it with a client edge gets (115, 94).
// Takes the lock through Lookup, so it must be called without it.
CPoint Impl::ClientOrigin(const HeadlessWindow& w) const {
  const CRect insets = Insets(w);
  CPoint origin{w.rect.left + insets.left, w.rect.top + insets.top};
  if (w.isChild) {
    if (HeadlessWindow* parent = Lookup(w.parent)) {
      const CPoint p = ClientOrigin(*parent);
      origin.x += p.x;
      origin.y += p.y;
    }
  }
  return origin;
}

// Builds a dialog in the order its object depends on: window, font, controls, object, WM_CREATE,
// WM_INITDIALOG, focus, and showing last. Returns null when the template is missing or the dialog
// was destroyed on the way. A dialog that was only ended still returns its handle, for DoModal to
// read the result.
WindowHandle Impl::CreateFromTemplate(CDialog& dialog, int templateId, WindowHandle parent,
                                      bool modal) {
  std::optional<DialogTemplate> t = resources.FindDialog(templateId);
  if (!t) return nullptr;
  ThreadState& me = Current();
  HeadlessWindow& w = NewWindow(me, WindowKind::Dialog);
  const WindowHandle handle = w.handle;
  w.className = "#32770";
  // The window is shown only after its initialisation, as the dialog manager does.
  w.style = t->style & ~win::kWsVisible;
  w.exStyle = t->exStyle;
  w.isChild = (t->style & win::kWsChild) != 0;
  w.parent = parent;
  w.templateId = templateId;
  w.modal = modal;
  w.text = Narrow(t->caption);
  if ((t->style & win::kDsSetFont) != 0 && t->pointSize == 8) {
    w.baseUnitX = 6;
    w.baseUnitY = 13;
  }
  const CRect insets = Insets(w);
  const int x = MulDiv(t->x, w.baseUnitX, 4);
  const int y = MulDiv(t->y, w.baseUnitY, 8);
  // The template gives the client size, so the frame is added on top. With 8-point units, 200 by
  // 80 becomes 300 by 130 pixels, and with a caption the window measures 306 by 155.
  w.rect = {x, y, x + MulDiv(t->cx, w.baseUnitX, 4) + insets.left + insets.right,
            y + MulDiv(t->cy, w.baseUnitY, 8) + insets.top + insets.bottom};
  if ((t->style & win::kDsSetFont) != 0) {
    LogFont font;
    // Points become pixels at 96 per inch, and the negative sign asks for character height, as in
    // a Windows LOGFONT: 9 points give -12 and 8 points give -11.
    font.height = -MulDiv(t->pointSize, 96, 72);
    font.weight = t->weight;
    font.italic = t->italic;
    font.faceName = Narrow(t->faceName);
    w.font = self.CreateFontIndirect(font);
  }
  if (w.isChild) {
    // Only child dialogs join the parent's list. An owned top-level dialog does not, so destroying
    // its owner does not reach it through that list.
    if (HeadlessWindow* p = Live(parent)) p->children.push_back(handle);
  }
  for (const DialogItemTemplate& item : t->items) CreateControl(w, item);

  // The object arrives once the controls exist, and its WM_CREATE comes just before
  // WM_INITDIALOG, at the moment the Win32 dialog procedure can deliver it.
  w.object = &dialog;
  dialog.Attach(handle);
  // An answer of -1 refuses the creation, as in Windows. The object is attached by now, so it gets
  // WM_DESTROY and WM_NCDESTROY and is detached again.
  if (CallProc(handle, win::kWmCreate, 0, 0) == -1) {
    DestroyImpl(handle);
    return nullptr;
  }
  // The handler of WM_CREATE may have destroyed the dialog while answering something else, so it
  // is looked up again, as it is after WM_INITDIALOG.
  HeadlessWindow* d = Live(handle);
  if (d == nullptr) return nullptr;
  // The first control that takes the keyboard: the candidate for the default focus.
  WindowHandle first = nullptr;
  for (WindowHandle child : d->children) {
    HeadlessWindow* c = Live(child);
    if (c != nullptr && (c->style & win::kWsTabStop) != 0 && (c->style & win::kWsVisible) != 0 &&
        (c->style & win::kWsDisabled) == 0) {
      first = child;
      break;
    }
  }
  const LResult focusDefault =
      CallProc(handle, win::kWmInitDialog, reinterpret_cast<WParam>(first), 0);
  d = Live(handle);
  if (d == nullptr) return nullptr;
  // A nonzero answer to WM_INITDIALOG asks for the default focus. A handler that has set the focus
  // itself answers 0, and its choice stays.
  if (focusDefault != 0 && first != nullptr && Live(first) != nullptr) SetFocusImpl(me, first);
  // A dialog that ended itself during WM_INITDIALOG stays hidden, so it is never shown for a
  // moment.
  if ((t->style & win::kWsVisible) != 0 && !d->ended) {
    d->style |= win::kWsVisible;
    MarkPaint(*d, true);
  }
  return handle;
}

// Destroys the window and its children on the calling thread. WM_DESTROY goes from the parent down
// and WM_NCDESTROY from the children up, so the object can still reach its controls in the first
// and finds them gone in the second. The record stays, with alive false, for those who still hold
// a pointer to it.
bool Impl::DestroyImpl(WindowHandle handle) {
  HeadlessWindow* w = Live(handle);
  if (w == nullptr) return false;
  ThreadState& me = Current();
  {
    std::lock_guard<std::mutex> guard(lock);
    if (me.focus == handle || IsAncestor(handle, me.focus)) me.focus = nullptr;
  }
  CallProc(handle, win::kWmDestroy, 0, 0);
  w = Lookup(handle);
  // A copy, because each child takes itself out of the parent's list while it is destroyed.
  const std::vector<WindowHandle> children = w->children;
  for (WindowHandle child : children) DestroyImpl(child);
  CallProc(handle, win::kWmNcDestroy, 0, 0);
  w = Lookup(handle);
  if (w->object != nullptr) {
    w->object->Detach();
    w->object = nullptr;
  }
  // Only a dialog deletes its font, the one made for it in CreateFromTemplate. The handle in a
  // control is left alone.
  if (w->font != nullptr && w->kind == WindowKind::Dialog) {
    self.DeleteObject(w->font);
    w->font = nullptr;
  }
  if (w->isChild) {
    if (HeadlessWindow* p = Live(w->parent)) {
      auto& list = p->children;
      list.erase(std::remove(list.begin(), list.end(), handle), list.end());
      MarkPaint(*p, false);
    }
  }
  // Modal loops of other threads walk the windows and their timers under the lock, so the final
  // change is made under it. The notice lets waiting threads test their conditions again.
  std::lock_guard<std::mutex> guard(lock);
  w->alive = false;
  w->timers.clear();
  w->style &= ~win::kWsVisible;
  changed.notify_all();
  return true;
}

// Returns whether the window was disabled before, as the Win32 call does. Callers that want to
// know whether it was enabled must ask first.
bool Impl::EnableImpl(HeadlessWindow& w, bool enable) {
  const bool wasDisabled = (w.style & win::kWsDisabled) != 0;
  // Already in the wanted state: enabling an enabled window compares false with false and returns,
  // without WM_ENABLE or a repaint.
  if (wasDisabled == !enable) return wasDisabled;
  const WindowHandle handle = w.handle;
  if (enable) {
    w.style &= ~win::kWsDisabled;
  } else {
    w.style |= win::kWsDisabled;
    ThreadState& me = Current();
    std::lock_guard<std::mutex> guard(lock);
    // A disabled window cannot keep the focus, nor can a control inside it. DoModal and MessageBox
    // therefore save the focus before they disable anything.
    if (me.focus == handle || IsAncestor(handle, me.focus)) me.focus = nullptr;
  }
  MarkPaint(w, true);
  CallProc(handle, win::kWmEnable, enable ? 1 : 0, 0);
  return wasDisabled;
}

// Returns whether the window's own visible bit was set before, whatever its ancestors say. Only
// style bits, focus and paint marks change; no message is sent.
bool Impl::ShowImpl(HeadlessWindow& w, int command) {
  const bool wasVisible = (w.style & win::kWsVisible) != 0;
  switch (command) {
    case win::kSwHide: {
      w.style &= ~win::kWsVisible;
      ThreadState& me = Current();
      {
        std::lock_guard<std::mutex> guard(lock);
        // The focus goes back to the parent of a hidden child.
        if (me.focus == w.handle || IsAncestor(w.handle, me.focus)) {
          me.focus = w.isChild ? w.parent : nullptr;
        }
      }
      if (w.isChild) {
        // The parent has to draw the area that the hidden child covered.
        if (HeadlessWindow* p = Live(w.parent)) MarkPaint(*p, false);
      }
      return wasVisible;
    }
    case win::kSwMinimize:
    case win::kSwShowMinimized:
      // Minimised windows keep the visible bit, so IsShown stays true for them, while SetFocusImpl
      // refuses them.
      w.style |= win::kWsVisible | win::kWsMinimize;
      break;
    case win::kSwShowNormal:
    case win::kSwRestore:
      w.style = (w.style | win::kWsVisible) & ~win::kWsMinimize;
      break;
    default:
      w.style |= win::kWsVisible;
      break;
  }
  MarkPaint(w, true);
  return wasVisible;
}

// Returns the previous focus, and null both when there was none and when the window is refused. A
// hidden window is not refused here; DeliverKey notices that when a key arrives. No focus messages
// are sent.
WindowHandle Impl::SetFocusImpl(ThreadState& thread, WindowHandle handle) {
  std::lock_guard<std::mutex> guard(lock);
  // As the system: a window under a disabled or minimised ancestor takes no focus.
  for (HeadlessWindow* w = LookupLocked(handle); w != nullptr;
       w = w->isChild ? LookupLocked(w->parent) : nullptr) {
    if (!w->alive || (w->style & (win::kWsDisabled | win::kWsMinimize)) != 0) return nullptr;
    if (!w->isChild) break;
  }
  const WindowHandle previous = thread.focus;
  thread.focus = handle;
  return previous;
}

// IWindowSystem: windows.

intptr_t CHeadlessWindowSystem::DoModal(CDialog& dialog, int templateId, WindowHandle owner) {
  ThreadState& me = impl->Current();
  // Read before the owner is disabled, which would clear a focus inside it.
  const WindowHandle focus = GetFocus();
  // An owner that was disabled already is neither disabled nor enabled here, so an outer modal
  // state survives this dialog.
  const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, false);
  const WindowHandle handle = impl->CreateFromTemplate(dialog, templateId, owner, true);
  intptr_t result = -1;
  if (handle != nullptr) {
    HeadlessWindow* w = impl->Lookup(handle);
    if (w->alive && !w->ended) {
      impl->ShowImpl(*w, win::kSwShowNormal);
    }
    {
      std::lock_guard<std::mutex> guard(impl->lock);
      // Pushed after creation, so a dialog opened during WM_INITDIALOG has come and gone on the
      // stack before this one enters, and the pop below removes the right entry.
      me.modalStack.push_back(handle);
    }
    // The condition is tested before the first message, so a dialog ended in WM_INITDIALOG leaves
    // at once. Reading through w after destruction works because DestroyImpl keeps the record.
    impl->RunLoop(
        me, [w] { return !w->alive || w->ended; }, nullptr);
    {
      std::lock_guard<std::mutex> guard(impl->lock);
      me.modalStack.pop_back();
    }
    result = w->ended ? w->result : 0;
  }
  // The owner is enabled before the dialog goes away, the order Windows asks for, so it can take
  // the focus again afterwards.
  if (disableOwner) EnableWindow(owner, true);
  if (handle != nullptr) impl->DestroyImpl(handle);
  if (focus != nullptr && impl->Live(focus) != nullptr) {
    std::lock_guard<std::mutex> guard(impl->lock);
    me.focus = focus;
  }
  return result;
}

WindowHandle CHeadlessWindowSystem::CreateDialogWindow(CDialog& dialog, int templateId,
                                                       WindowHandle parent) {
  return impl->CreateFromTemplate(dialog, templateId, parent, false);
}

// Only marks the dialog as ended, keeps the result and hides it. DoModal sees the mark in its loop
// and destroys the window; a modeless dialog merely disappears from view and stays alive.
bool CHeadlessWindowSystem::EndDialog(WindowHandle dialog, intptr_t result) {
  return impl->OnOwner<bool>(dialog, [this, result](HeadlessWindow& w) {
    if (w.kind != WindowKind::Dialog) return false;
    w.ended = true;
    w.result = result;
    impl->ShowImpl(w, win::kSwHide);
    return true;
  });
}

bool CHeadlessWindowSystem::DestroyWindow(WindowHandle window) {
  {
    std::lock_guard<std::mutex> guard(impl->lock);
    // As the system: a thread destroys only its own windows.
    if (impl->OwnerLocked(window) != &impl->CurrentLocked()) return false;
  }
  return impl->DestroyImpl(window);
}

bool CHeadlessWindowSystem::IsWindow(WindowHandle window) {
  return impl->Live(window) != nullptr;
}

// Searches direct children only, in creation order, so the first of several controls with the same
// id is found. Takes the lock itself and sends no message, so it works from any thread.
WindowHandle CHeadlessWindowSystem::GetDlgItem(WindowHandle dialog, int controlId) {
  std::lock_guard<std::mutex> guard(impl->lock);
  HeadlessWindow* d = impl->LookupLocked(dialog);
  if (d == nullptr || !d->alive) return nullptr;
  for (WindowHandle child : d->children) {
    HeadlessWindow* c = impl->LookupLocked(child);
    if (c != nullptr && c->alive && c->controlId == controlId) return child;
  }
  return nullptr;
}

int CHeadlessWindowSystem::GetDlgCtrlID(WindowHandle window) {
  HeadlessWindow* w = impl->Live(window);
  return w != nullptr && w->isChild ? w->controlId : 0;
}

// For a top-level window this is the owner, since both share one field.
WindowHandle CHeadlessWindowSystem::GetParent(WindowHandle window) {
  HeadlessWindow* w = impl->Live(window);
  return w != nullptr ? w->parent : nullptr;
}

// Asks through messages and does not read the field, so an attached object can give its own
// answer. "Next" reports a length of 4, gets a buffer of 5 for the closing null and is cut back to
// the 4 characters copied.
std::string CHeadlessWindowSystem::GetWindowText(WindowHandle window) {
  return impl->OnOwner<std::string>(window, [this](HeadlessWindow& w) {
    const LResult length = impl->CallProc(w.handle, win::kWmGetTextLength, 0, 0);
    std::string text(static_cast<size_t>(std::max<LResult>(length, 0)) + 1, '\0');
    const LResult copied = impl->CallProc(w.handle, win::kWmGetText, text.size(),
                                          reinterpret_cast<LParam>(text.data()));
    text.resize(static_cast<size_t>(std::max<LResult>(copied, 0)));
    return text;
  });
}

bool CHeadlessWindowSystem::SetWindowText(WindowHandle window, std::string_view ansiText) {
  // The message carries a plain pointer and needs a closing null, which a string view does not
  // promise.
  const std::string text(ansiText);
  return impl->OnOwner<bool>(window, [this, &text](HeadlessWindow& w) {
    return impl->CallProc(w.handle, win::kWmSetText, 0, reinterpret_cast<LParam>(text.c_str())) !=
           0;
  });
}

bool CHeadlessWindowSystem::SetWindowTextWide(WindowHandle window, std::u16string_view text) {
  return SetWindowText(window, Narrow(text));
}

bool CHeadlessWindowSystem::EnableWindow(WindowHandle window, bool enable) {
  return impl->OnOwner<bool>(
      window, [this, enable](HeadlessWindow& w) { return impl->EnableImpl(w, enable); });
}

bool CHeadlessWindowSystem::IsWindowEnabled(WindowHandle window) {
  HeadlessWindow* w = impl->Live(window);
  return w != nullptr && (w->style & win::kWsDisabled) == 0;
}

bool CHeadlessWindowSystem::ShowWindow(WindowHandle window, int command) {
  return impl->OnOwner<bool>(
      window, [this, command](HeadlessWindow& w) { return impl->ShowImpl(w, command); });
}

bool CHeadlessWindowSystem::IsWindowVisible(WindowHandle window) {
  return IsShown(window);
}

bool CHeadlessWindowSystem::IsIconic(WindowHandle window) {
  HeadlessWindow* w = impl->Live(window);
  return w != nullptr && (w->style & win::kWsMinimize) != 0;
}

uint32_t CHeadlessWindowSystem::GetStyle(WindowHandle window, bool extended) {
  HeadlessWindow* w = impl->Live(window);
  if (w == nullptr) return 0;
  return extended ? w->exStyle : w->style;
}

// Replaces the whole style word without a message or repaint. Setting the visible or disabled bit
// this way skips the focus handling in ShowImpl and EnableImpl, and bits left out of the value are
// lost.
bool CHeadlessWindowSystem::SetStyle(WindowHandle window, bool extended, uint32_t style) {
  return impl->OnOwner<bool>(window, [extended, style](HeadlessWindow& w) {
    (extended ? w.exStyle : w.style) = style;
    return true;
  });
}

CRect CHeadlessWindowSystem::GetWindowRect(WindowHandle window) {
  HeadlessWindow* w = impl->Live(window);
  if (w == nullptr) return {};
  CRect r{0, 0, w->rect.Width(), w->rect.Height()};
  CPoint origin{w->rect.left, w->rect.top};
  if (w->isChild) {
    if (HeadlessWindow* p = impl->Live(w->parent)) {
      // Only the parent's client origin is added. ClientOrigin of the window itself would also
      // count its own frame and give the client corner.
      const CPoint po = impl->ClientOrigin(*p);
      origin.x += po.x;
      origin.y += po.y;
    }
  }
  r.Offset(origin.x, origin.y);
  return r;
}

CRect CHeadlessWindowSystem::GetClientRect(WindowHandle window) {
  HeadlessWindow* w = impl->Live(window);
  if (w == nullptr) return {};
  const CRect insets = impl->Insets(*w);
  // A window smaller than its frame gets an empty client area: width 5 with margins of 3 and 3
  // gives 0, not -1.
  return {0, 0, std::max(0, w->rect.Width() - insets.left - insets.right),
          std::max(0, w->rect.Height() - insets.top - insets.bottom)};
}

CPoint CHeadlessWindowSystem::ClientToScreen(WindowHandle window, CPoint point) {
  HeadlessWindow* w = impl->Live(window);
  if (w == nullptr) return point;
  const CPoint origin = impl->ClientOrigin(*w);
  return {point.x + origin.x, point.y + origin.y};
}

CPoint CHeadlessWindowSystem::ScreenToClient(WindowHandle window, CPoint point) {
  HeadlessWindow* w = impl->Live(window);
  if (w == nullptr) return point;
  const CPoint origin = impl->ClientOrigin(*w);
  return {point.x - origin.x, point.y - origin.y};
}

// Moves first and sizes from the new corner: (10, 10, 60, 30) moved to (100, 40) with size 80 by
// 25 becomes (100, 40, 180, 65). A child's position is in its parent's client coordinates. The
// order of windows is not kept, so that argument is ignored.
bool CHeadlessWindowSystem::SetWindowPos(WindowHandle window, WindowHandle, int x, int y, int cx,
                                         int cy, uint32_t flags) {
  return impl->OnOwner<bool>(window, [this, x, y, cx, cy, flags](HeadlessWindow& w) {
    CRect r = w.rect;
    if ((flags & win::kSwpNoMove) == 0) r.Offset(x - r.left, y - r.top);
    if ((flags & win::kSwpNoSize) == 0) {
      r.right = r.left + cx;
      r.bottom = r.top + cy;
    }
    w.rect = r;
    if ((flags & win::kSwpShowWindow) != 0) impl->ShowImpl(w, win::kSwShowNa);
    if ((flags & win::kSwpHideWindow) != 0) impl->ShowImpl(w, win::kSwHide);
    if ((flags & win::kSwpNoRedraw) == 0) impl->MarkPaint(w, true);
    return true;
  });
}

// Painting works by whole windows, so the rectangle and the erase flag have no effect.
bool CHeadlessWindowSystem::InvalidateRect(WindowHandle window, const CRect*, bool) {
  return impl->OnOwner<bool>(window, [this](HeadlessWindow& w) {
    impl->MarkPaint(w, true);
    return true;
  });
}

bool CHeadlessWindowSystem::ValidateRect(WindowHandle window, const CRect*) {
  return impl->OnOwner<bool>(window, [](HeadlessWindow& w) {
    // Clears this window's mark only; its children keep theirs.
    w.needsPaint = false;
    return true;
  });
}

bool CHeadlessWindowSystem::UpdateWindow(WindowHandle window) {
  return impl->OnOwner<bool>(window, [this](HeadlessWindow& w) {
    impl->PaintTree(w.handle);
    return true;
  });
}

WindowHandle CHeadlessWindowSystem::SetFocus(WindowHandle window) {
  // The function runs on the window's own thread, so Current() there is the thread whose focus
  // changes, not the caller's.
  return impl->OnOwner<WindowHandle>(
      window, [this](HeadlessWindow& w) { return impl->SetFocusImpl(impl->Current(), w.handle); });
}

WindowHandle CHeadlessWindowSystem::GetFocus() {
  return impl->Current().focus;
}

LResult CHeadlessWindowSystem::SendMessage(WindowHandle window, uint32_t message, WParam wParam,
                                           LParam lParam) {
  return impl->OnOwner<LResult>(window, [this, message, wParam, lParam](HeadlessWindow& w) {
    return impl->CallProc(w.handle, message, wParam, lParam);
  });
}

// Queues without waiting for the handler. The entry is not marked as input, so Deliver passes it
// even to a hidden or disabled window; only one destroyed in the meantime loses it. Fails at once
// for an unknown or dead window.
bool CHeadlessWindowSystem::PostMessage(WindowHandle window, uint32_t message, WParam wParam,
                                        LParam lParam) {
  std::lock_guard<std::mutex> guard(impl->lock);
  ThreadState* owner = impl->OwnerLocked(window);
  HeadlessWindow* w = impl->LookupLocked(window);
  if (owner == nullptr || w == nullptr || !w->alive) return false;
  owner->posted.push_back({window, message, wParam, lParam, false, {}});
  impl->changed.notify_all();
  return true;
}

// Goes straight to the default handling and skips the attached object. Calling CallProc here would
// send the message back to an object that is just passing it on, without end.
LResult CHeadlessWindowSystem::DefaultProc(WindowHandle window, uint32_t message, WParam wParam,
                                           LParam lParam) {
  return impl->OnOwner<LResult>(window, [this, message, wParam, lParam](HeadlessWindow& w) {
    if (w.kind == WindowKind::Dialog || w.kind == WindowKind::Other) {
      return impl->DefaultImpl(w, message, wParam, lParam);
    }
    return impl->ControlProc(w, message, wParam, lParam);
  });
}

uintptr_t CHeadlessWindowSystem::SetTimer(WindowHandle window, uintptr_t timerId,
                                          uint32_t elapseMs) {
  return impl->OnOwner<uintptr_t>(window, [this, timerId, elapseMs](HeadlessWindow& w) {
    std::lock_guard<std::mutex> guard(impl->lock);
    // An id set again replaces the old timer and starts its period afresh: at clock 1200 with 500
    // ms it is due at 1700. The lock is needed because loops read the timers under it.
    w.timers[timerId] = {elapseMs, impl->clock + elapseMs};
    return timerId == 0 ? uintptr_t{1} : timerId;
  });
}

bool CHeadlessWindowSystem::KillTimer(WindowHandle window, uintptr_t timerId) {
  return impl->OnOwner<bool>(window, [this, timerId](HeadlessWindow& w) {
    std::lock_guard<std::mutex> guard(impl->lock);
    return w.timers.erase(timerId) != 0;
  });
}

bool CHeadlessWindowSystem::HasSystemMenu(WindowHandle window) {
  HeadlessWindow* w = impl->Live(window);
  return w != nullptr && (w->style & win::kWsSysMenu) != 0;
}

bool CHeadlessWindowSystem::AppendSystemMenu(WindowHandle window, uint32_t flags,
                                             uint32_t commandId, std::u16string_view text) {
  const std::string item = Narrow(text);
  return impl->OnOwner<bool>(window, [flags, commandId, &item](HeadlessWindow& w) {
    if ((w.style & win::kWsSysMenu) == 0) return false;
    w.systemMenu.push_back({flags, commandId, item});
    return true;
  });
}

std::u16string CHeadlessWindowSystem::LoadString(int stringId, uint32_t language) {
  // A missing string gives an empty text, which the caller cannot tell from a string that is
  // empty.
  return impl->resources.FindString(stringId, language).value_or(std::u16string());
}

IconHandle CHeadlessWindowSystem::LoadIcon(int iconId) {
  // Icons are shared and never freed, as LoadIcon's are; the handle carries the id.
  if (iconId <= 0 || !impl->resources.HasIcon(iconId)) return nullptr;
  return reinterpret_cast<IconHandle>(static_cast<uintptr_t>(0x10000 + iconId));
}

int CHeadlessWindowSystem::GetSystemMetrics(int index) {
  switch (index) {
    case win::kSmCxIcon:
    case win::kSmCyIcon:
      return 32;
    case win::kSmCxSmIcon:
    case win::kSmCySmIcon:
      return 16;
    default:
      return 0;
  }
}

int CHeadlessWindowSystem::MessageBoxWide(WindowHandle owner, std::u16string_view text,
                                          std::u16string_view caption, uint32_t style) {
  return MessageBox(owner, Narrow(text), Narrow(caption), style);
}

// Inspection.

const HeadlessWindow* CHeadlessWindowSystem::Find(WindowHandle window) const {
  return impl->Lookup(window);
}

WindowHandle CHeadlessWindowSystem::FindDialog(int templateId) const {
  std::lock_guard<std::mutex> guard(impl->lock);
  // Backwards through the map means newest first, because handle values only grow.
  for (auto it = impl->windows.rbegin(); it != impl->windows.rend(); ++it) {
    const HeadlessWindow& w = *it->second.window;
    if (w.alive && w.kind == WindowKind::Dialog && w.templateId == templateId) return w.handle;
  }
  return nullptr;
}

WindowHandle CHeadlessWindowSystem::FindControl(WindowHandle dialog, int controlId) const {
  // The cast is needed only because the interface method is not const; GetDlgItem changes nothing.
  return const_cast<CHeadlessWindowSystem*>(this)->GetDlgItem(dialog, controlId);
}

bool CHeadlessWindowSystem::IsShown(WindowHandle window) const {
  std::lock_guard<std::mutex> guard(impl->lock);
  return impl->IsShownLocked(window);
}

bool CHeadlessWindowSystem::IsReachable(WindowHandle window) const {
  std::lock_guard<std::mutex> guard(impl->lock);
  return impl->IsReachableLocked(window);
}

// Input.

void CHeadlessWindowSystem::Click(WindowHandle window) {
  const CRect client = GetClientRect(window);
  const LParam point = MakePointParam(client.Width() / 2, client.Height() / 2);
  impl->PostInput(window, {nullptr, win::kWmLButtonDown, win::kMkLButton, point, true, {}});
  impl->PostInput(window, {nullptr, win::kWmLButtonUp, 0, point, true, {}});
}

void CHeadlessWindowSystem::PressKey(uint32_t virtualKey) {
  // The target stays open until delivery, so a message queued earlier can still move the focus.
  // The key goes to the calling thread's queue.
  impl->PostInput(nullptr, {nullptr, win::kWmKeyDown, virtualKey, 0, true, {}});
}

void CHeadlessWindowSystem::SystemCommand(WindowHandle window, uint32_t command) {
  impl->PostInput(window, {nullptr, win::kWmSysCommand, command, 0, true, {}});
}

void CHeadlessWindowSystem::SelectComboItem(WindowHandle combo, int index) {
  impl->PostInput(combo,
                  {nullptr, 0, 0, 0, true, [this, combo, index] {
                     // Deliver runs actions without its own reachability test, so it is made here,
                     // when the choice takes effect. The item count is checked at the same moment,
                     // because the list may have changed since the call.
                     if (!IsReachable(combo)) return;
                     HeadlessWindow* w = impl->Live(combo);
                     if (w == nullptr || index < 0 || index >= static_cast<int>(w->items.size()))
                       return;
                     w->curSel = index;
                     impl->MarkPaint(*w, false);
                     // The notice also goes out when the same item is chosen again.
                     impl->Notify(*w, win::kCbnSelChange);
                   }});
}

void CHeadlessWindowSystem::TypeText(WindowHandle edit, const std::string& text) {
  impl->PostInput(edit,
                  {nullptr, 0, 0, 0, true, [this, edit, text] {
                     if (!IsReachable(edit)) return;
                     HeadlessWindow* w = impl->Live(edit);
                     if (w == nullptr || (w->style & win::kEsReadOnly) != 0) return;
                     // Typing moves the focus into the control first, even when the text turns out
                     // to be the same.
                     impl->SetFocusImpl(impl->Current(), edit);
                     std::string typed = text;
                     // The limit counts bytes and 0 means none: with a limit of 3, "abcd" becomes
                     // "abc". The cut comes before the comparison below, so typing beyond a full
                     // field that leaves the same text sends no EN_CHANGE.
                     if (w->limitText > 0 && typed.size() > static_cast<size_t>(w->limitText)) {
                       typed.resize(static_cast<size_t>(w->limitText));
                     }
                     if (typed == w->text) return;
                     w->text = typed;
                     impl->MarkPaint(*w, false);
                     impl->Notify(*w, win::kEnChange);
                   }});
}

}  // namespace setup::headless
