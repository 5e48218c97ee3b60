// The back end of the framework: every window, drawing, resource, message-box and thread
// operation of CWnd, CDialog, the GDI objects and the application object goes through this
// interface. Setup.exe installs the Win32 back end at start-up, setup-sim and the tests the
// headless one. Handles are the back end's own; a null or stale handle makes an operation fail
// as the system call does (false, 0, empty).
//
// Threads: a window belongs to the thread that created it, and its messages are handled on
// that thread. SendMessage (and every operation here that the system implements by a sent
// message: texts, enabling, showing, control messages) called from another thread waits until
// the window's thread has handled it; the window's thread handles such calls whenever it
// waits for messages, in particular inside a modal loop, a message box, or its own
// SendMessage to another thread.
//
// Messages the back ends must deliver to a dialog object (CWnd::Dispatch), beyond the
// system's usual ones: the object is bound once the controls of the template exist, and its
// first messages are WM_CREATE and then WM_INITDIALOG (the Win32 dialog procedure only gets
// the object with WM_INITDIALOG and synthesises WM_CREATE then, so both back ends send it at
// that moment; -1 from it destroys the window and fails the creation); WM_DESTROY while the
// controls still exist. After WM_NCDESTROY the object is detached from its window.
//
// Keyboard: the modal loop offers a key to the dialog manager of the innermost dialog that
// holds the focus, so Esc inside a child dialog (a wizard page) sends WM_COMMAND IDCANCEL to
// that page, not to its frame; Enter presses the default button of that dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/Gdi.h"
#include "framework/WindowTypes.h"

namespace setup {

class CDialog;
class CWnd;

// A worker thread's routine (AfxBeginThread's); its result is the thread's exit code.
using ThreadProc = uint32_t (*)(void* argument);

// The controls of the shell's folder dialog, the same in both back ends: the folder tree, the
// prompt above it, the status line, and the system's OK and Cancel.
constexpr int kFolderDialogTree = 14145;
constexpr int kFolderDialogPrompt = 14146;
constexpr int kFolderDialogStatus = 14147;

// The folder dialog's callback, on the dialog's thread: kBffmInitialized once the dialog's
// controls exist (before it is shown), kBffmSelChanged for each change of the tree's
// selection, with the selected item's file-system path (none for an item without one).
// Its result is the shell callback's (0).
using FolderDialogCallback = int (*)(WindowHandle dialog, uint32_t message,
                                     const std::optional<std::string>& path, void* context);

struct FolderDialogRequest {
  WindowHandle owner = nullptr;
  std::string prompt;  // shown above the tree
  uint32_t flags = 0;  // kBif...
  FolderDialogCallback callback = nullptr;
  void* context = nullptr;
};

enum class FolderDialogEnd : uint8_t {
  Unavailable,  // the dialog could not be run (no shell memory allocator)
  Cancelled,    // Cancel, Esc or the close box
  Chosen,       // ended with OK and a selected item
};

class IWindowSystem {
 public:
  virtual ~IWindowSystem() = default;

  // Registers the common controls (progress bar, animation) and whatever else the dialogs
  // need before the first one is made.
  virtual void InitControls() = 0;

  // Dialogs. The object is bound (CWnd::Attach) before its first message.
  virtual intptr_t DoModal(CDialog& dialog, int templateId, WindowHandle owner) = 0;
  virtual WindowHandle CreateDialogWindow(CDialog& dialog, int templateId, WindowHandle parent) = 0;
  // Ends the modal run of the dialog with result once the current message is handled; for a
  // modeless dialog it only hides the window, as the system does.
  virtual bool EndDialog(WindowHandle dialog, intptr_t result) = 0;
  virtual bool DestroyWindow(WindowHandle window) = 0;
  virtual bool IsWindow(WindowHandle window) = 0;

  virtual WindowHandle GetDlgItem(WindowHandle dialog, int controlId) = 0;
  virtual int GetDlgCtrlID(WindowHandle window) = 0;
  virtual WindowHandle GetParent(WindowHandle window) = 0;

  virtual std::string GetWindowText(WindowHandle window) = 0;
  virtual bool SetWindowText(WindowHandle window, std::string_view ansiText) = 0;
  virtual bool SetWindowTextWide(WindowHandle window, std::u16string_view text) = 0;

  virtual bool EnableWindow(WindowHandle window, bool enable) = 0;
  virtual bool IsWindowEnabled(WindowHandle window) = 0;
  virtual bool ShowWindow(WindowHandle window, int command) = 0;
  virtual bool IsWindowVisible(WindowHandle window) = 0;
  virtual bool IsIconic(WindowHandle window) = 0;
  // GWL_STYLE or GWL_EXSTYLE (extended true).
  virtual uint32_t GetStyle(WindowHandle window, bool extended) = 0;
  virtual bool SetStyle(WindowHandle window, bool extended, uint32_t style) = 0;

  virtual CRect GetWindowRect(WindowHandle window) = 0;
  virtual CRect GetClientRect(WindowHandle window) = 0;
  virtual CPoint ClientToScreen(WindowHandle window, CPoint point) = 0;
  virtual CPoint ScreenToClient(WindowHandle window, CPoint point) = 0;
  virtual bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx,
                            int cy, uint32_t flags) = 0;
  // rect null: the whole client area.
  virtual bool InvalidateRect(WindowHandle window, const CRect* rect, bool erase) = 0;
  virtual bool ValidateRect(WindowHandle window, const CRect* rect) = 0;
  virtual bool UpdateWindow(WindowHandle window) = 0;

  // Focus of the calling thread.
  virtual WindowHandle SetFocus(WindowHandle window) = 0;
  virtual WindowHandle GetFocus() = 0;

  virtual LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam,
                              LParam lParam) = 0;
  virtual bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) = 0;
  // What the system does with a message the window's object did not take, without calling
  // the object again (for a dialog: the dialog manager's default, for WM_CTLCOLOR the
  // system's colours).
  virtual LResult DefaultProc(WindowHandle window, uint32_t message, WParam wParam,
                              LParam lParam) = 0;

  virtual uintptr_t SetTimer(WindowHandle window, uintptr_t timerId, uint32_t elapseMs) = 0;
  virtual bool KillTimer(WindowHandle window, uintptr_t timerId) = 0;

  // Device contexts; destroying the object releases them.
  virtual std::unique_ptr<CDC> GetDC(WindowHandle window) = 0;
  virtual std::unique_ptr<CDC> BeginPaint(WindowHandle window) = 0;
  // The context a message carried (the wParam of WM_CTLCOLOR, WM_ICONERASEBKGND); released by
  // nobody here.
  virtual std::unique_ptr<CDC> WrapDC(DcHandle dc) = 0;

  virtual bool HasSystemMenu(WindowHandle window) = 0;
  // AppendMenu on the system menu: kMfSeparator, or kMfString with the id and text.
  virtual bool AppendSystemMenu(WindowHandle window, uint32_t flags, uint32_t commandId,
                                std::u16string_view text) = 0;

  // Resources of the program. Strings by explicit language (1033, 2052), because the thread
  // locale does not choose resources on current systems; empty when missing.
  virtual std::u16string LoadString(int stringId, uint32_t language) = 0;
  virtual IconHandle LoadIcon(int iconId) = 0;
  virtual GdiHandle LoadBitmap(int bitmapId) = 0;

  virtual GdiHandle CreateFontIndirect(const LogFont& font) = 0;
  virtual GdiHandle CreateSolidBrush(ColorRef color) = 0;
  virtual bool DeleteObject(GdiHandle object) = 0;
  virtual CSize GetBitmapSize(GdiHandle bitmap) = 0;
  virtual int GetSystemMetrics(int index) = 0;

  // A modal message box owned by owner (null: none); returns the button pressed (kIdOk, ...).
  virtual int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                         uint32_t style) = 0;
  virtual int MessageBoxWide(WindowHandle owner, std::u16string_view text,
                             std::u16string_view caption, uint32_t style) = 0;

  // Starts a worker thread running proc(argument) at once; returns its id, 0 on failure.
  virtual uint32_t BeginThread(ThreadProc proc, void* argument) = 0;
  // Waits until the thread has ended. The calling thread keeps handling the messages sent to
  // its windows meanwhile, so a worker waiting on one of them can finish.
  virtual bool WaitForThread(uint32_t threadId) = 0;

  // The shell's browse-for-folder dialog, modal to its owner (disabled meanwhile); the whole
  // namespace, no root. The dialog's own OK ends it with the selected item; a window that
  // subclasses it may end it itself (EndDialog with kIdOk).
  virtual FolderDialogEnd BrowseForFolder(const FolderDialogRequest& request) = 0;
  // Puts object in front of the window's own procedure: its message table is searched
  // first, and what it does not take goes to the procedure the window had (which Default()
  // reaches too). The object is bound to the window (Attach) and let go after WM_NCDESTROY.
  // For windows the system made (controls, the folder dialog); false for one of our dialogs
  // or a window already subclassed.
  virtual bool SubclassWindow(WindowHandle window, CWnd& object) = 0;
  // CreateWindowEx of a control of a system class ("EDIT", ...) inside parent, at rect in
  // the parent's client coordinates, without text; null on failure.
  virtual WindowHandle CreateChildWindow(WindowHandle parent, std::string_view className,
                                         uint32_t style, uint32_t exStyle, const CRect& rect,
                                         int controlId) = 0;
};

// The back end, chosen at start-up.
IWindowSystem& WindowSystem();
void SetWindowSystem(IWindowSystem* windowSystem);

// AfxBeginThread: a worker thread on proc(argument), normal priority, default stack.
inline uint32_t BeginThread(ThreadProc proc, void* argument) {
  return WindowSystem().BeginThread(proc, argument);
}

inline int GetSystemMetrics(int index) {
  return WindowSystem().GetSystemMetrics(index);
}

}  // namespace setup
