// CWnd: a window addressed by its handle. A plain CWnd (and every control wrapper) owns nothing
// and can be copied; classes derived from it that handle messages (the dialogs) add a message
// table. Every operation goes to the back end chosen at start-up (WindowSystem()); operations
// called on a thread other than the window's are synchronous calls into the window's thread,
// as SendMessage is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/Gdi.h"
#include "framework/MessageTable.h"
#include "framework/WindowTypes.h"

namespace setup {

class CWnd {
 public:
  CWnd() = default;
  explicit CWnd(WindowHandle handle) : handle(handle) {}
  CWnd(const CWnd& other) : handle(other.handle) {}
  CWnd& operator=(const CWnd& other) {
    handle = other.handle;
    return *this;
  }
  virtual ~CWnd() = default;

  WindowHandle GetSafeHwnd() const { return handle; }
  explicit operator bool() const { return handle != nullptr; }
  // Binds the object to a window without taking ownership of it.
  void Attach(WindowHandle window) { handle = window; }
  WindowHandle Detach();

  // Controls and relatives. A missing control gives an empty CWnd, on which every operation
  // fails harmlessly as the system's calls do on a null window.
  CWnd GetDlgItem(int controlId) const;
  int GetDlgCtrlID() const;
  CWnd GetParent() const;
  bool IsWindow() const;
  bool DestroyWindow();

  // Texts. ANSI text is data (paths, Setup.ini values) and goes through the ANSI calls; the
  // wide overloads are for the program's own texts (string resources) so that they read the
  // same on every code page.
  std::string GetWindowText() const;
  bool SetWindowText(std::string_view text);
  bool SetWindowText(std::u16string_view text);
  std::string GetDlgItemText(int controlId) const;
  bool SetDlgItemText(int controlId, std::string_view text);

  // State. EnableWindow returns whether the window was disabled before, as the system does.
  bool EnableWindow(bool enable = true);
  bool IsWindowEnabled() const;
  // kSwHide, kSwShow, kSwShowNormal, ...; returns whether the window was visible before.
  bool ShowWindow(int command);
  bool IsWindowVisible() const;
  bool IsIconic() const;
  uint32_t GetStyle() const;
  uint32_t GetExStyle() const;
  bool ModifyStyle(uint32_t remove, uint32_t add);
  bool ModifyStyleEx(uint32_t remove, uint32_t add);

  // Geometry. Window rectangles are in screen coordinates, client rectangles start at 0, 0.
  CRect GetWindowRect() const;
  CRect GetClientRect() const;
  CPoint ScreenToClient(CPoint point) const;
  CRect ScreenToClient(const CRect& rect) const;
  CPoint ClientToScreen(CPoint point) const;
  // SetWindowPos; insertAfter is ignored with kSwpNoZOrder.
  bool SetWindowPos(WindowHandle insertAfter, int x, int y, int cx, int cy, uint32_t flags);
  // Moves the window (in its parent's client coordinates) keeping its size, its place in the
  // Z-order and the activation.
  bool MoveTo(CPoint topLeft);
  // InvalidateRect of the whole window.
  bool Invalidate(bool erase = true);
  bool UpdateWindow();

  CWnd SetFocus();
  static CWnd GetFocus();

  LResult SendMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0) const;
  bool PostMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0) const;

  // WM_TIMER arrives in the window's thread with the id; returns the id, 0 on failure.
  uintptr_t SetTimer(uintptr_t timerId, uint32_t elapseMs);
  bool KillTimer(uintptr_t timerId);

  // A context for the window's client area (GetDC); destroying it releases it (ReleaseDC).
  std::unique_ptr<CDC> GetDC();
  static void ReleaseDC(std::unique_ptr<CDC>& dc) { dc.reset(); }
  // BeginPaint; destroying the context ends the painting (EndPaint).
  std::unique_ptr<CDC> BeginPaint();

  // The window's system menu: false when the window has none.
  bool HasSystemMenu() const;
  bool AppendSystemMenuSeparator();
  bool AppendSystemMenuItem(uint32_t commandId, std::u16string_view text);
  // WM_SETICON; big is kIconBig or kIconSmall. Returns the previous icon.
  IconHandle SetIcon(IconHandle icon, bool big);

  // What only the framework and its back ends call.

  virtual const MessageTable* GetMessageTable() const { return &messageTable; }

  // The entry point of a message for this object: searches the message table and calls the
  // handler. Empty when no entry took the message: the back end then does its default
  // processing. A CException thrown by the handler is reported in a message box with the stop
  // icon and the message counts as handled (WM_CREATE then fails with -1, WM_PAINT validates
  // the window); the window lives on. Nothing else is caught.
  std::optional<LResult> Dispatch(const Message& message);

 protected:
  // The back end's default processing of the message being dispatched, for handlers that
  // run it before or after their own work (WM_CREATE, WM_DESTROY, WM_CTLCOLOR).
  LResult Default();

  static const MessageTable messageTable;

 private:
  WindowHandle handle = nullptr;
  const Message* currentMessage = nullptr;
};

}  // namespace setup
