// The headless back end: windows kept in memory with the behaviour of the system that the
// setup relies on, a message queue per thread, SendMessage that blocks the sender until the
// window's thread has handled it, nested modal loops, timers on a virtual clock, message
// boxes and input played by a pluggable user, and a recording device context.
//
// Geometry. Dialog units become pixels with the dialog font's base units, as the system's
// MapDialogRect does (x * baseX / 4, y * baseY / 8, rounded): "MS Sans Serif" 9 point, and any
// size this table does not know, gives 7 x 16 (what the 9-point font measures under Wine, 1.75
// and 2 pixels per unit), 8 point gives 6 x 13. A window with a caption has a 3-pixel frame and
// a 19-pixel caption around its client area, a client edge 2 pixels, a border 1 pixel;
// top-level dialogs sit at their template position on the screen.
//
// Time. The virtual clock starts at 0 ms. A modal loop that has nothing to do asks the user
// for an action; when the user has none, the loop moves the clock to the next timer of its
// thread (or by 100 ms when none is set) and fires it. Sleep moves the clock at once; a
// worker's Sleep then waits until the user-interface thread has been idle once, so the user
// can act during a worker's pauses. While a worker runs, the user-interface thread waits for
// it instead of asking the user: a worker's step is always complete before the user acts.
//
// Drawing. Device contexts record what is drawn (DrawRecord) in the coordinates of their
// window's client area, with the clip of that area. Text is measured with a simple font
// model: the cell is |height| high (16 for the system font of a fresh context) and every
// character is the font's width wide (height * 7 / 16 when the width is 0).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Resources.h"
#include "framework/WindowSystem.h"
#include "framework/headless/HeadlessWindow.h"

namespace setup::headless {

struct MessageBoxRecord {
  WindowHandle owner = nullptr;
  std::string caption;  // UTF-8 (ANSI text as given)
  std::string text;
  uint32_t style = 0;
  int answer = 0;  // the button pressed, 0 while the box is up
};

enum class DrawKind : uint8_t { Text, Rectangle, FillRect, BitBlt, Icon };

struct DrawRecord {
  DrawKind kind = DrawKind::Text;
  WindowHandle window = nullptr;  // whose client area the context draws on
  CRect rect;                     // what the call covered (text: its measured extent)
  CRect visible;                  // the part inside the clip; empty when none
  CRect clip;                     // the window's client area
  std::string text;
  LogFont font;  // the selected font (text)
  ColorRef textColor = 0;
  ColorRef bkColor = 0;
  int bkMode = 0;
  bool hasBrush = false;
  ColorRef brushColor = 0;  // the selected (Rectangle) or given (FillRect) brush
  int bitmapId = 0;         // BitBlt: the bitmap selected into the source
  CPoint source;            // BitBlt: the source position
  int iconId = 0;
};

class CHeadlessWindowSystem;

// The person at the keyboard, played by the scenario driver or a test. Both calls come on
// the thread whose modal loop is idle.
class IHeadlessUser {
 public:
  virtual ~IHeadlessUser() = default;
  // The user's next action, done through the desktop's input calls; false when the user
  // does nothing for now (virtual time then passes).
  virtual bool Act(CHeadlessWindowSystem& desktop) = 0;
  // The button the user presses in the message box shown (kIdOk, kIdYes, ...), or nothing
  // to let time pass.
  virtual std::optional<int> Answer(CHeadlessWindowSystem& desktop,
                                    const MessageBoxRecord& box) = 0;
};

class CHeadlessWindowSystem final : public IWindowSystem {
 public:
  explicit CHeadlessWindowSystem(IResources& resources);
  ~CHeadlessWindowSystem() override;  // waits for the worker threads

  void SetUser(IHeadlessUser* user);

  // The platform's sleep (the emulated system's sleep hook calls it).
  void Sleep(uint32_t milliseconds);
  uint64_t Now() const;

  // Inspection.
  const HeadlessWindow* Find(WindowHandle window) const;
  // The newest live dialog made from the template.
  WindowHandle FindDialog(int templateId) const;
  WindowHandle FindControl(WindowHandle dialog, int controlId) const;
  // The innermost modal dialog of the calling thread, null when none.
  WindowHandle TopModalDialog() const;
  // The message box shown on the calling thread, null when none; on the user-interface thread
  // also a box that a worker waits on, which its user answers.
  const MessageBoxRecord* ShownMessageBox() const;
  // Visible with every ancestor; enabled with every ancestor.
  bool IsShown(WindowHandle window) const;
  bool IsReachable(WindowHandle window) const;
  std::vector<MessageBoxRecord> MessageBoxes() const;
  std::vector<DrawRecord> DrawLog() const;
  void ClearDrawLog();
  int LiveGdiObjects() const;
  int LiveDeviceContexts() const;

  // Input of the user, queued to the window's thread as the system queues input. A click is
  // WM_LBUTTONDOWN and WM_LBUTTONUP at the centre of the window; input to a window that is
  // hidden or disabled (itself or an ancestor) is lost, as the system sends it nowhere.
  void Click(WindowHandle window);
  // A key pressed in the focus window (with none: the top modal dialog).
  void PressKey(uint32_t virtualKey);
  void SystemCommand(WindowHandle window, uint32_t command);
  // The window's close command (the caption's close button).
  void Close(WindowHandle window) { SystemCommand(window, win::kScClose); }
  // The user's choice of an item in a combo box's list: selection, then CBN_SELCHANGE.
  void SelectComboItem(WindowHandle combo, int index);
  // The user's typing that replaces an edit control's text.
  void TypeText(WindowHandle edit, const std::string& text);
  // The user's choice of a folder in a folder dialog's tree, by its path: a folder of the
  // machine's drives, or a network folder ("\\server\share", which the machine does not
  // check); none stands for an item without a file-system path (the computer). A path that
  // names no folder selects nothing.
  void SelectFolder(WindowHandle folderDialog, std::optional<std::string> path);

  // IWindowSystem.
  void InitControls() override {}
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
  FolderDialogEnd BrowseForFolder(const FolderDialogRequest& request) override;
  bool SubclassWindow(WindowHandle window, CWnd& object) override;
  WindowHandle CreateChildWindow(WindowHandle parent, std::string_view className, uint32_t style,
                                 uint32_t exStyle, const CRect& rect, int controlId) override;

  // The colour of the system's dialog and button faces, which the default WM_CTLCOLOR
  // answers with.
  static constexpr ColorRef kFaceColor = Rgb(212, 208, 200);

 public:
  // The back end's inner state, shared by its source files.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl;
};

}  // namespace setup::headless
