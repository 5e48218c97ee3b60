// Dialogs, windows, messages, timers and the system menu on the real window manager.
#include "framework/Dialog.h"
#include "framework/win32/Win32DialogProc.h"
#include "framework/win32/Win32WindowSystem.h"
#include "framework/win32/Win32WindowSystemImpl.h"

namespace setup::win32ui {
namespace {

RECT ToRect(const CRect& r) {
  return RECT{r.left, r.top, r.right, r.bottom};
}
CRect FromRect(const RECT& r) {
  return CRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

std::unique_ptr<IWindowSystem> CreateWindowSystem() {
  return std::make_unique<CWin32WindowSystem>();
}

std::wstring ToWide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

void CWin32WindowSystem::InitControls() {
  // Registers the progress bar and animation classes that the templates name; with the
  // manifest's version 6 of the common controls these are the themed ones.
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
  InitCommonControlsEx(&controls);
}

intptr_t CWin32WindowSystem::DoModal(CDialog& dialog, int templateId, WindowHandle owner) {
  DialogCreation creation{&dialog, true};
  CKeyboardRouting routing;
  // Runs the system's modal loop until EndDialog and returns its result; 0 for an invalid
  // owner and -1 for a missing template, before any message reaches the procedure.
  const INT_PTR result =
      DialogBoxParamW(ProgramModule(), MAKEINTRESOURCEW(templateId), ToHwnd(owner), &DialogProc,
                      reinterpret_cast<LPARAM>(&creation));
  if (!creation.bound) return -1;
  return result;
}

WindowHandle CWin32WindowSystem::CreateDialogWindow(CDialog& dialog, int templateId,
                                                    WindowHandle parent) {
  DialogCreation creation{&dialog, false};
  // Returns once WM_INITDIALOG has been handled. A window that went during its initialisation
  // may still be returned, so its life is checked.
  HWND window = CreateDialogParamW(ProgramModule(), MAKEINTRESOURCEW(templateId), ToHwnd(parent),
                                   &DialogProc, reinterpret_cast<LPARAM>(&creation));
  if (window == nullptr || !::IsWindow(window)) return nullptr;
  return FromHwnd(window);
}

bool CWin32WindowSystem::EndDialog(WindowHandle dialog, intptr_t result) {
  // Sets the result and hides the window; a modal loop ends after the current message, a
  // modeless dialog stays hidden. FALSE for a window that is no dialog.
  return ::EndDialog(ToHwnd(dialog), result) != FALSE;
}

bool CWin32WindowSystem::DestroyWindow(WindowHandle window) {
  // Fails for a window of another thread.
  return window != nullptr && ::DestroyWindow(ToHwnd(window)) != FALSE;
}

bool CWin32WindowSystem::IsWindow(WindowHandle window) {
  return window != nullptr && ::IsWindow(ToHwnd(window)) != FALSE;
}

WindowHandle CWin32WindowSystem::GetDlgItem(WindowHandle dialog, int controlId) {
  if (dialog == nullptr) return nullptr;
  return FromHwnd(::GetDlgItem(ToHwnd(dialog), controlId));
}

int CWin32WindowSystem::GetDlgCtrlID(WindowHandle window) {
  // 0 for a top-level window or a null one.
  return window == nullptr ? 0 : ::GetDlgCtrlID(ToHwnd(window));
}

WindowHandle CWin32WindowSystem::GetParent(WindowHandle window) {
  // A child's parent, a popup's owner.
  return window == nullptr ? nullptr : FromHwnd(::GetParent(ToHwnd(window)));
}

std::string CWin32WindowSystem::GetWindowText(WindowHandle window) {
  if (window == nullptr) return {};
  // The length may be larger than the text (double-byte conversions), never smaller; for a
  // window of this process both calls are WM_GETTEXT messages, sent to the window's thread.
  const int length = GetWindowTextLengthA(ToHwnd(window));
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(ToHwnd(window), text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

bool CWin32WindowSystem::SetWindowText(WindowHandle window, std::string_view ansiText) {
  if (window == nullptr) return false;
  const std::string text(ansiText);
  return SetWindowTextA(ToHwnd(window), text.c_str()) != FALSE;
}

bool CWin32WindowSystem::SetWindowTextWide(WindowHandle window, std::u16string_view text) {
  if (window == nullptr) return false;
  const std::wstring wide = ToWide(text);
  return SetWindowTextW(ToHwnd(window), wide.c_str()) != FALSE;
}

bool CWin32WindowSystem::EnableWindow(WindowHandle window, bool enable) {
  // Returns nonzero when the window was disabled before.
  return window != nullptr && ::EnableWindow(ToHwnd(window), enable ? TRUE : FALSE) != FALSE;
}

bool CWin32WindowSystem::IsWindowEnabled(WindowHandle window) {
  return window != nullptr && ::IsWindowEnabled(ToHwnd(window)) != FALSE;
}

bool CWin32WindowSystem::ShowWindow(WindowHandle window, int command) {
  // Returns nonzero when the window was visible before.
  return window != nullptr && ::ShowWindow(ToHwnd(window), command) != FALSE;
}

bool CWin32WindowSystem::IsWindowVisible(WindowHandle window) {
  // Visible with every ancestor.
  return window != nullptr && ::IsWindowVisible(ToHwnd(window)) != FALSE;
}

bool CWin32WindowSystem::IsIconic(WindowHandle window) {
  return window != nullptr && ::IsIconic(ToHwnd(window)) != FALSE;
}

uint32_t CWin32WindowSystem::GetStyle(WindowHandle window, bool extended) {
  if (window == nullptr) return 0;
  return static_cast<uint32_t>(GetWindowLongW(ToHwnd(window), extended ? GWL_EXSTYLE : GWL_STYLE));
}

bool CWin32WindowSystem::SetStyle(WindowHandle window, bool extended, uint32_t style) {
  if (window == nullptr) return false;
  // Returns the previous value, which may be 0; only a cleared last error then tells
  // success from failure.
  SetLastError(ERROR_SUCCESS);
  const LONG previous =
      SetWindowLongW(ToHwnd(window), extended ? GWL_EXSTYLE : GWL_STYLE, static_cast<LONG>(style));
  return previous != 0 || GetLastError() == ERROR_SUCCESS;
}

CRect CWin32WindowSystem::GetWindowRect(WindowHandle window) {
  RECT r{};
  // Screen coordinates; the rectangle is left untouched on failure.
  if (window != nullptr) ::GetWindowRect(ToHwnd(window), &r);
  return FromRect(r);
}

CRect CWin32WindowSystem::GetClientRect(WindowHandle window) {
  RECT r{};
  if (window != nullptr) ::GetClientRect(ToHwnd(window), &r);
  return FromRect(r);
}

CPoint CWin32WindowSystem::ClientToScreen(WindowHandle window, CPoint point) {
  POINT p{point.x, point.y};
  if (window != nullptr) ::ClientToScreen(ToHwnd(window), &p);
  return {p.x, p.y};
}

CPoint CWin32WindowSystem::ScreenToClient(WindowHandle window, CPoint point) {
  POINT p{point.x, point.y};
  if (window != nullptr) ::ScreenToClient(ToHwnd(window), &p);
  return {p.x, p.y};
}

bool CWin32WindowSystem::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y,
                                      int cx, int cy, uint32_t flags) {
  if (window == nullptr) return false;
  // Position in the parent's client coordinates for a child, screen coordinates otherwise.
  return ::SetWindowPos(ToHwnd(window), ToHwnd(insertAfter), x, y, cx, cy, flags) != FALSE;
}

bool CWin32WindowSystem::InvalidateRect(WindowHandle window, const CRect* rect, bool erase) {
  if (window == nullptr) return false;  // a null window would invalidate every window
  RECT r{};
  if (rect != nullptr) r = ToRect(*rect);
  return ::InvalidateRect(ToHwnd(window), rect != nullptr ? &r : nullptr, erase ? TRUE : FALSE) !=
         FALSE;
}

bool CWin32WindowSystem::ValidateRect(WindowHandle window, const CRect* rect) {
  if (window == nullptr) return false;
  RECT r{};
  if (rect != nullptr) r = ToRect(*rect);
  return ::ValidateRect(ToHwnd(window), rect != nullptr ? &r : nullptr) != FALSE;
}

bool CWin32WindowSystem::UpdateWindow(WindowHandle window) {
  // Sends WM_PAINT at once when the update region is not empty.
  return window != nullptr && ::UpdateWindow(ToHwnd(window)) != FALSE;
}

WindowHandle CWin32WindowSystem::SetFocus(WindowHandle window) {
  // The focus of the calling thread's queue; returns the previous focus window. A null
  // window takes the focus away, as the system does.
  return FromHwnd(::SetFocus(ToHwnd(window)));
}

WindowHandle CWin32WindowSystem::GetFocus() {
  return FromHwnd(::GetFocus());
}

LResult CWin32WindowSystem::SendMessage(WindowHandle window, uint32_t message, WParam wParam,
                                        LParam lParam) {
  if (window == nullptr) return 0;
  // The ANSI call: the framework's texts in messages (combo box items, window texts) are
  // ANSI data, which the system converts for the Unicode dialogs. A window of another thread
  // gets the message on its own thread, and this call waits until it has been handled.
  return SendMessageA(ToHwnd(window), message, wParam, lParam);
}

bool CWin32WindowSystem::PostMessage(WindowHandle window, uint32_t message, WParam wParam,
                                     LParam lParam) {
  // A null window would post to the thread's queue, where no window procedure sees it.
  if (window == nullptr) return false;
  return PostMessageA(ToHwnd(window), message, wParam, lParam) != FALSE;
}

LResult CWin32WindowSystem::DefaultProc(WindowHandle window, uint32_t message, WParam wParam,
                                        LParam lParam) {
  if (window == nullptr) return 0;
  return DefaultProcessing(ToHwnd(window), message, wParam, lParam);
}

uintptr_t CWin32WindowSystem::SetTimer(WindowHandle window, uintptr_t timerId, uint32_t elapseMs) {
  // A null window would make a thread timer with an id of the system's choosing.
  if (window == nullptr) return 0;
  // Without a timer procedure WM_TIMER arrives at the window with the id in wParam; setting
  // an existing id again restarts it. Returns the id, 0 on failure.
  return ::SetTimer(ToHwnd(window), timerId, elapseMs, nullptr);
}

bool CWin32WindowSystem::KillTimer(WindowHandle window, uintptr_t timerId) {
  if (window == nullptr) return false;
  // FALSE when the window has no such timer.
  return ::KillTimer(ToHwnd(window), timerId) != FALSE;
}

bool CWin32WindowSystem::HasSystemMenu(WindowHandle window) {
  if (window == nullptr) return false;
  if ((GetWindowLongW(ToHwnd(window), GWL_STYLE) & WS_SYSMENU) == 0) return false;
  // The window's own copy of the system menu, made on first use.
  return GetSystemMenu(ToHwnd(window), FALSE) != nullptr;
}

bool CWin32WindowSystem::AppendSystemMenu(WindowHandle window, uint32_t flags, uint32_t commandId,
                                          std::u16string_view text) {
  if (!HasSystemMenu(window)) return false;
  HMENU menu = GetSystemMenu(ToHwnd(window), FALSE);
  if ((flags & MF_SEPARATOR) != 0) return AppendMenuW(menu, flags, 0, nullptr) != FALSE;
  const std::wstring item = ToWide(text);
  return AppendMenuW(menu, flags, commandId, item.c_str()) != FALSE;
}

int CWin32WindowSystem::MessageBox(WindowHandle owner, std::string_view text,
                                   std::string_view caption, uint32_t style) {
  const std::string t(text);
  const std::string c(caption);
  // Runs its own modal loop, which dispatches the thread's other messages (timers, messages
  // sent by a worker) meanwhile; returns the button pressed, 0 on failure.
  return MessageBoxA(ToHwnd(owner), t.c_str(), c.c_str(), style);
}

int CWin32WindowSystem::MessageBoxWide(WindowHandle owner, std::u16string_view text,
                                       std::u16string_view caption, uint32_t style) {
  const std::wstring t = ToWide(text);
  const std::wstring c = ToWide(caption);
  return MessageBoxW(ToHwnd(owner), t.c_str(), c.c_str(), style);
}

}  // namespace setup::win32ui
