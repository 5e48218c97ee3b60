/*
 * Wraps a window handle in an object whose operations forward to the installed back end, and
 * routes incoming messages to handlers. Dispatch looks a message up in the object's message table,
 * records it in currentMessage and calls the entry's thunk; a handler can then call Default() to
 * pass that same message on to the back end. An empty result from Dispatch means the object did
 * not take the message, which differs from a handler's result of 0. Errors of type CException end
 * in Dispatch, where they are reported and turned into a result.
 */
#include "framework/Wnd.h"

#include "framework/Exceptions.h"
#include "framework/WinApp.h"
#include "framework/WindowSystem.h"

namespace setup {

const MessageTable CWnd::messageTable = {nullptr, {}};

namespace detail {
std::optional<LResult> CallCtlColor(CWnd& w, const Message& m,
                                    GdiHandle (*call)(CWnd&, CDC&, CWnd&, int)) {
  // The wrapper must stay alive until the handler has returned, since the handler draws settings
  // into it by reference.
  std::unique_ptr<CDC> dc = WindowSystem().WrapDC(reinterpret_cast<DcHandle>(m.wParam));
  CWnd control(reinterpret_cast<WindowHandle>(m.lParam));
  // The WM_CTLCOLOR messages are numbered consecutively, so the distance from the message box one
  // is the control type: WM_CTLCOLORSTATIC, six above it, gives 6.
  const int type = static_cast<int>(m.message - win::kWmCtlColorMsgBox);
  GdiHandle brush = call(w, *dc, control, type);
  // No brush counts as not handled, the same answer Dispatch gives for a message without an entry.
  if (brush == nullptr) return std::nullopt;
  return reinterpret_cast<LResult>(brush);
}
}  // namespace detail

// Gives up the handle without destroying the window; afterwards this object refers to no window.
WindowHandle CWnd::Detach() {
  WindowHandle h = handle;
  handle = nullptr;
  return h;
}

CWnd CWnd::GetDlgItem(int controlId) const {
  return CWnd(WindowSystem().GetDlgItem(handle, controlId));
}
int CWnd::GetDlgCtrlID() const {
  return WindowSystem().GetDlgCtrlID(handle);
}
CWnd CWnd::GetParent() const {
  return CWnd(WindowSystem().GetParent(handle));
}
bool CWnd::IsWindow() const {
  return handle != nullptr && WindowSystem().IsWindow(handle);
}
bool CWnd::DestroyWindow() {
  return handle != nullptr && WindowSystem().DestroyWindow(handle);
}

std::string CWnd::GetWindowText() const {
  return WindowSystem().GetWindowText(handle);
}
bool CWnd::SetWindowText(std::string_view text) {
  return WindowSystem().SetWindowText(handle, text);
}
bool CWnd::SetWindowText(std::u16string_view text) {
  return WindowSystem().SetWindowTextWide(handle, text);
}
std::string CWnd::GetDlgItemText(int controlId) const {
  // The control is looked up anew on each call; with no such control the handle is null and the
  // back end returns empty text.
  return GetDlgItem(controlId).GetWindowText();
}
bool CWnd::SetDlgItemText(int controlId, std::string_view text) {
  return GetDlgItem(controlId).SetWindowText(text);
}

bool CWnd::EnableWindow(bool enable) {
  return WindowSystem().EnableWindow(handle, enable);
}
bool CWnd::IsWindowEnabled() const {
  return WindowSystem().IsWindowEnabled(handle);
}
bool CWnd::ShowWindow(int command) {
  return WindowSystem().ShowWindow(handle, command);
}
bool CWnd::IsWindowVisible() const {
  return WindowSystem().IsWindowVisible(handle);
}
bool CWnd::IsIconic() const {
  return WindowSystem().IsIconic(handle);
}
uint32_t CWnd::GetStyle() const {
  return WindowSystem().GetStyle(handle, false);
}
uint32_t CWnd::GetExStyle() const {
  return WindowSystem().GetStyle(handle, true);
}
bool CWnd::ModifyStyle(uint32_t remove, uint32_t add) {
  const uint32_t style = GetStyle();
  // Removal comes before addition, so a bit named in both ends up set: style 6 with remove 2 and
  // add 3 gives 7.
  return WindowSystem().SetStyle(handle, false, (style & ~remove) | add);
}
bool CWnd::ModifyStyleEx(uint32_t remove, uint32_t add) {
  const uint32_t style = GetExStyle();
  return WindowSystem().SetStyle(handle, true, (style & ~remove) | add);
}

CRect CWnd::GetWindowRect() const {
  return WindowSystem().GetWindowRect(handle);
}
CRect CWnd::GetClientRect() const {
  return WindowSystem().GetClientRect(handle);
}
CPoint CWnd::ScreenToClient(CPoint point) const {
  return WindowSystem().ScreenToClient(handle, point);
}
CRect CWnd::ScreenToClient(const CRect& rect) const {
  // Converts the two corners separately. With the client origin at screen (100, 50), the rectangle
  // (110, 60, 150, 90) becomes (10, 10, 50, 40).
  const CPoint a = ScreenToClient(CPoint{rect.left, rect.top});
  const CPoint b = ScreenToClient(CPoint{rect.right, rect.bottom});
  return {a.x, a.y, b.x, b.y};
}
CPoint CWnd::ClientToScreen(CPoint point) const {
  return WindowSystem().ClientToScreen(handle, point);
}
bool CWnd::SetWindowPos(WindowHandle insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
  return WindowSystem().SetWindowPos(handle, insertAfter, x, y, cx, cy, flags);
}
bool CWnd::MoveTo(CPoint topLeft) {
  // The flags make the system ignore the zero size and the null insertAfter, so only the position
  // changes and the window is not activated.
  return SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0,
                      win::kSwpNoSize | win::kSwpNoZOrder | win::kSwpNoActivate);
}
bool CWnd::Invalidate(bool erase) {
  return WindowSystem().InvalidateRect(handle, nullptr, erase);
}
bool CWnd::UpdateWindow() {
  return WindowSystem().UpdateWindow(handle);
}

CWnd CWnd::SetFocus() {
  return CWnd(WindowSystem().SetFocus(handle));
}
CWnd CWnd::GetFocus() {
  return CWnd(WindowSystem().GetFocus());
}

LResult CWnd::SendMessage(uint32_t message, WParam wParam, LParam lParam) const {
  return WindowSystem().SendMessage(handle, message, wParam, lParam);
}
bool CWnd::PostMessage(uint32_t message, WParam wParam, LParam lParam) const {
  return WindowSystem().PostMessage(handle, message, wParam, lParam);
}

uintptr_t CWnd::SetTimer(uintptr_t timerId, uint32_t elapseMs) {
  return WindowSystem().SetTimer(handle, timerId, elapseMs);
}
bool CWnd::KillTimer(uintptr_t timerId) {
  return WindowSystem().KillTimer(handle, timerId);
}

std::unique_ptr<CDC> CWnd::GetDC() {
  return WindowSystem().GetDC(handle);
}
std::unique_ptr<CDC> CWnd::BeginPaint() {
  return WindowSystem().BeginPaint(handle);
}

bool CWnd::HasSystemMenu() const {
  return WindowSystem().HasSystemMenu(handle);
}
bool CWnd::AppendSystemMenuSeparator() {
  return WindowSystem().AppendSystemMenu(handle, win::kMfSeparator, 0, {});
}
bool CWnd::AppendSystemMenuItem(uint32_t commandId, std::u16string_view text) {
  return WindowSystem().AppendSystemMenu(handle, win::kMfString, commandId, text);
}
IconHandle CWnd::SetIcon(IconHandle icon, bool big) {
  // WM_SETICON answers with the icon previously set for that size, which is returned here.
  return reinterpret_cast<IconHandle>(
      SendMessage(win::kWmSetIcon, static_cast<WParam>(big ? win::kIconBig : win::kIconSmall),
                  reinterpret_cast<LParam>(icon)));
}

std::optional<LResult> CWnd::Dispatch(const Message& message) {
  const MessageEntry* entry = GetMessageTable()->Find(message);
  if (entry == nullptr) return std::nullopt;
  // Restores the outer message also when an error other than ours passes through.
  struct Current {
    const Message*& slot;
    const Message* outer;
    // Handlers can nest: if the handler of one message sends another to the same object, the inner
    // Dispatch puts the outer message back on leaving, so a later Default() in the outer handler
    // still forwards its own message.
    ~Current() { slot = outer; }
  } current{currentMessage, currentMessage};
  // Set only after the guard above has saved the old value. The pointer refers to the caller's
  // message and is valid just for the length of this call.
  currentMessage = &message;
  std::optional<LResult> result;
  try {
    result = entry->thunk(*this, message);
  } catch (const CException& error) {
    // The error ends the handler, not the window.
    ReportError(error);
    if (message.message == win::kWmCreate) {
      // For WM_CREATE, -1 makes the creation fail, where 0 would let a half-initialised window
      // live on.
      result = -1;
    } else {
      // An area left invalid would make the system send WM_PAINT again, and a handler that keeps
      // failing would bring up one error box after another.
      if (message.message == win::kWmPaint) WindowSystem().ValidateRect(handle, nullptr);
      // Zero, unlike an empty result, marks the message as handled.
      result = 0;
    }
  }
  return result;
}

LResult CWnd::Default() {
  // Outside a dispatch there is no message to forward. Within one, the recorded parameters are
  // passed on, whatever the handler did with its own copies.
  if (currentMessage == nullptr) return 0;
  return WindowSystem().DefaultProc(handle, currentMessage->message, currentMessage->wParam,
                                    currentMessage->lParam);
}

}  // namespace setup
