// The Win32 back end's IWindowSystem. Its window, drawing and thread operations live in
// Win32Windows.cpp, Win32Drawing.cpp and Win32Threads.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/WindowSystem.h"
#include "framework/win32/Win32UiApi.h"

namespace setup::win32ui {

class CWin32WindowSystem final : public IWindowSystem {
 public:
  CWin32WindowSystem() = default;
  // Closes the handles of the worker threads nobody waited for; they run on.
  ~CWin32WindowSystem() override;
  CWin32WindowSystem(const CWin32WindowSystem&) = delete;
  CWin32WindowSystem& operator=(const CWin32WindowSystem&) = delete;

  void InitControls() override;

  intptr_t DoModal(CDialog& dialog, int templateId, WindowHandle owner) override;
  WindowHandle CreateDialogWindow(CDialog& dialog, int templateId, WindowHandle parent) override;
  bool EndDialog(WindowHandle dialog, intptr_t result) override;
  bool DestroyWindow(WindowHandle window) override;
  bool IsWindow(WindowHandle window) override;

  WindowHandle GetDlgItem(WindowHandle dialog, int controlId) override;
  int GetDlgCtrlID(WindowHandle window) override;
  WindowHandle GetParent(WindowHandle window) override;

  std::string GetWindowText(WindowHandle window) override;
  bool SetWindowText(WindowHandle window, std::string_view ansiText) override;
  bool SetWindowTextWide(WindowHandle window, std::u16string_view text) override;

  bool EnableWindow(WindowHandle window, bool enable) override;
  bool IsWindowEnabled(WindowHandle window) override;
  bool ShowWindow(WindowHandle window, int command) override;
  bool IsWindowVisible(WindowHandle window) override;
  bool IsIconic(WindowHandle window) override;
  uint32_t GetStyle(WindowHandle window, bool extended) override;
  bool SetStyle(WindowHandle window, bool extended, uint32_t style) override;

  CRect GetWindowRect(WindowHandle window) override;
  CRect GetClientRect(WindowHandle window) override;
  CPoint ClientToScreen(WindowHandle window, CPoint point) override;
  CPoint ScreenToClient(WindowHandle window, CPoint point) override;
  bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                    uint32_t flags) override;
  bool InvalidateRect(WindowHandle window, const CRect* rect, bool erase) override;
  bool ValidateRect(WindowHandle window, const CRect* rect) override;
  bool UpdateWindow(WindowHandle window) override;

  WindowHandle SetFocus(WindowHandle window) override;
  WindowHandle GetFocus() override;

  LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;
  bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;
  LResult DefaultProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;

  uintptr_t SetTimer(WindowHandle window, uintptr_t timerId, uint32_t elapseMs) override;
  bool KillTimer(WindowHandle window, uintptr_t timerId) override;

  std::unique_ptr<CDC> GetDC(WindowHandle window) override;
  std::unique_ptr<CDC> BeginPaint(WindowHandle window) override;
  std::unique_ptr<CDC> WrapDC(DcHandle dc) override;

  bool HasSystemMenu(WindowHandle window) override;
  bool AppendSystemMenu(WindowHandle window, uint32_t flags, uint32_t commandId,
                        std::u16string_view text) override;

  std::u16string LoadString(int stringId, uint32_t language) override;
  IconHandle LoadIcon(int iconId) override;
  GdiHandle LoadBitmap(int bitmapId) override;

  GdiHandle CreateFontIndirect(const LogFont& font) override;
  GdiHandle CreateSolidBrush(ColorRef color) override;
  bool DeleteObject(GdiHandle object) override;
  CSize GetBitmapSize(GdiHandle bitmap) override;
  int GetSystemMetrics(int index) override;

  int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                 uint32_t style) override;
  int MessageBoxWide(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
                     uint32_t style) override;

  uint32_t BeginThread(ThreadProc proc, void* argument) override;
  bool WaitForThread(uint32_t threadId) override;

  // Win32Shell.cpp.
  FolderDialogEnd BrowseForFolder(const FolderDialogRequest& request) override;
  bool SubclassWindow(WindowHandle window, CWnd& object) override;
  WindowHandle CreateChildWindow(WindowHandle parent, std::string_view className, uint32_t style,
                                 uint32_t exStyle, const CRect& rect, int controlId) override;

 private:
  // A critical section rather than std::mutex: the C++ library's mutex would bring its
  // thread library and error classes into Setup.exe for this one lock.
  class CLock {
   public:
    CLock() { InitializeCriticalSection(&section); }
    ~CLock() { DeleteCriticalSection(&section); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;
    void lock() { EnterCriticalSection(&section); }
    void unlock() { LeaveCriticalSection(&section); }

   private:
    CRITICAL_SECTION section;
  };
  CLock threadsLock;
  // The handles of the worker threads, by id, until someone has waited for them. An open
  // handle also keeps the id from being given to another thread.
  std::map<uint32_t, HANDLE> threads;
};

// Text of ours to the wide calls: char16_t and the system's wchar_t are both UTF-16 here.
std::wstring ToWide(std::u16string_view text);

}  // namespace setup::win32ui
