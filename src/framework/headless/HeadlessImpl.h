// Inside the headless back end: the shared state of windows, threads, queues, the clock and
// the drawing objects, and the operations its parts (windows, controls, drawing) share.
// One mutex guards the maps, queues, clock and logs; a window's own fields are changed only on
// its thread, and no lock is held while a window procedure, a handler or the user runs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/headless/HeadlessWindowSystem.h"

namespace setup::headless {

// The system's MulDiv: value * numerator / denominator, rounded with halves away from zero
// (dialog units to pixels, points to pixels).
inline int MulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

inline WindowHandle ToHandle(uintptr_t value) {
  return reinterpret_cast<WindowHandle>(value);
}
inline uintptr_t FromHandle(WindowHandle handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

struct ThreadState;

// A call into another thread (a sent message or any window operation) and its completion.
struct SentCall {
  std::function<void()> work;
  ThreadState* sender = nullptr;
  bool done = false;
};

struct PostedMessage {
  WindowHandle window = nullptr;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  bool input = false;            // user input: lost when the window cannot take it
  std::function<void()> action;  // a user action run on the window's thread
};

enum class ThreadRun : uint8_t {
  Running,
  Waiting,   // in a SendMessage to another thread
  Yielding,  // a worker in Sleep, until the user-interface thread has been idle once
  Finished,
};

struct ThreadState {
  uint32_t number = 0;
  bool worker = false;
  ThreadRun run = ThreadRun::Running;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::deque<PostedMessage> posted;
  WindowHandle focus = nullptr;
  std::vector<WindowHandle> modalStack;
  std::vector<MessageBoxRecord*> boxStack;
  int loopDepth = 0;
  std::thread thread;
};

enum class GdiKind : uint8_t { Font, Brush, Bitmap, StockBrush };

struct GdiRecord {
  GdiKind kind = GdiKind::Brush;
  bool alive = true;
  LogFont font;
  ColorRef color = 0;
  int bitmapId = 0;
  CSize size;
};

enum class DcKind : uint8_t { Window, Paint, Memory };

struct DcRecord {
  DcKind kind = DcKind::Window;
  bool alive = true;
  WindowHandle window = nullptr;  // none for a memory context
  GdiHandle font = nullptr;       // null: the system font
  GdiHandle brush = nullptr;      // null: the white stock brush
  GdiHandle bitmap = nullptr;
  ColorRef textColor = Rgb(0, 0, 0);
  ColorRef bkColor = Rgb(255, 255, 255);
  int bkMode = win::kBkOpaque;
  CRect clip;
};

struct WindowSlot {
  std::unique_ptr<HeadlessWindow> window;
  ThreadState* owner = nullptr;
};

struct CHeadlessWindowSystem::Impl {
  Impl(CHeadlessWindowSystem& self, IResources& resources) : self(self), resources(resources) {}

  CHeadlessWindowSystem& self;
  IResources& resources;
  IHeadlessUser* user = nullptr;

  mutable std::mutex lock;
  std::condition_variable changed;

  std::map<uintptr_t, WindowSlot> windows;
  uintptr_t nextWindow = 0x100;
  std::vector<std::unique_ptr<ThreadState>> threads;
  std::map<std::thread::id, ThreadState*> threadsById;
  uint64_t clock = 0;

  std::map<uintptr_t, GdiRecord> gdi;
  uintptr_t nextGdi = 0x1000;
  GdiHandle faceBrush = nullptr;
  GdiHandle windowBrush = nullptr;
  std::map<uintptr_t, DcRecord> dcs;
  uintptr_t nextDc = 0x100;

  std::deque<MessageBoxRecord> boxes;
  std::vector<DrawRecord> drawLog;

  // The folder dialogs up, by window: what the dialog was asked for and its selection.
  struct FolderChooser {
    FolderDialogRequest request;
    bool hasSelection = false;
    std::optional<std::string> selection;  // none: an item without a file-system path
  };
  std::map<uintptr_t, FolderChooser> folderChoosers;

  // Threads.
  ThreadState& Current();
  ThreadState& CurrentLocked();
  bool AnyWorkerRunningLocked() const;
  // The newest box of a worker that waits for the user's answer, or null.
  MessageBoxRecord* PendingWorkerBoxLocked() const;
  bool AnyLoopLocked() const;
  // Lets every yielding worker go on; false when none was yielding.
  bool ReleaseYieldingLocked();
  void RunCall(const std::shared_ptr<SentCall>& call);
  // Runs the oldest call sent to the thread, with the lock let go meanwhile; false when none
  // is waiting.
  bool RunNextSentLocked(ThreadState& me, std::unique_lock<std::mutex>& guard);
  void WaitForReply(ThreadState& me, const std::shared_ptr<SentCall>& call);

  // Windows.
  HeadlessWindow* Lookup(WindowHandle handle) const;  // live or not; takes the lock
  HeadlessWindow* LookupLocked(WindowHandle handle) const;
  ThreadState* OwnerLocked(WindowHandle handle) const;
  HeadlessWindow* Live(WindowHandle handle) const {
    HeadlessWindow* w = Lookup(handle);
    return w != nullptr && w->alive ? w : nullptr;
  }
  HeadlessWindow& NewWindow(ThreadState& owner, WindowKind kind);

  // Runs f(window) on the window's thread and returns its result; R{} for a dead window.
  template <class R>
  R OnOwner(WindowHandle handle, const std::function<R(HeadlessWindow&)>& f);

  LResult CallProc(WindowHandle handle, uint32_t message, WParam wParam, LParam lParam);
  LResult DefaultImpl(HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam);
  LResult ControlProc(HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam);
  LResult Notify(HeadlessWindow& control, uint32_t code);

  WindowHandle CreateFromTemplate(CDialog& dialog, int templateId, WindowHandle parent, bool modal);
  void CreateControl(HeadlessWindow& dialog, const DialogItemTemplate& item);
  // A control of a system class at rect (pixels, the parent's client coordinates).
  HeadlessWindow& CreateChild(HeadlessWindow& parent, const std::string& className, uint32_t style,
                              uint32_t exStyle, const CRect& rect, int controlId);
  bool DestroyImpl(WindowHandle handle);
  bool EnableImpl(HeadlessWindow& w, bool enable);
  bool ShowImpl(HeadlessWindow& w, int command);
  WindowHandle SetFocusImpl(ThreadState& thread, WindowHandle handle);
  bool IsAncestor(WindowHandle ancestor, WindowHandle window) const;
  bool IsShownLocked(WindowHandle handle) const;
  bool IsReachableLocked(WindowHandle handle) const;
  void MarkPaint(HeadlessWindow& w, bool children);
  CRect Insets(const HeadlessWindow& w) const;
  CPoint ClientOrigin(const HeadlessWindow& w) const;  // screen position of the client area
  WindowHandle InnermostDialog(WindowHandle handle) const;

  // Folder dialogs (HeadlessFolderDialog.cpp).
  FolderChooser* ChooserOf(WindowHandle handle);
  // The folder dialog's own procedure; empty for what the default procedure does.
  std::optional<LResult> FolderChooserProc(HeadlessWindow& w, uint32_t message, WParam wParam,
                                           LParam lParam);
  // The tree's selection becomes item, and the callback hears of a change.
  void SelectFolderItem(HeadlessWindow& w, const std::optional<std::string>& item);

  // Modal loops.
  void RunLoop(ThreadState& me, const std::function<bool()>& finished, MessageBoxRecord* box);
  bool ProcessOne(ThreadState& me);
  void Deliver(ThreadState& me, const PostedMessage& posted);
  void DeliverKey(ThreadState& me, const PostedMessage& posted);
  bool PaintPending(ThreadState& me);
  void PaintTree(WindowHandle handle);
  void PostInput(WindowHandle window, PostedMessage message);

  // Drawing.
  GdiHandle NewGdi(GdiRecord record);
  const GdiRecord* GdiLocked(GdiHandle handle) const;
  std::unique_ptr<CDC> NewDc(DcKind kind, WindowHandle window);
  void Record(DrawRecord record);
};

template <class R>
R CHeadlessWindowSystem::Impl::OnOwner(WindowHandle handle,
                                       const std::function<R(HeadlessWindow&)>& f) {
  ThreadState* owner = nullptr;
  HeadlessWindow* w = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    w = LookupLocked(handle);
    if (w == nullptr || !w->alive) return R{};
    owner = OwnerLocked(handle);
  }
  ThreadState& me = Current();
  if (owner == &me) return f(*w);
  R result{};
  auto call = std::make_shared<SentCall>();
  call->sender = &me;
  call->work = [this, handle, &f, &result] {
    if (HeadlessWindow* target = Live(handle)) result = f(*target);
  };
  {
    std::lock_guard<std::mutex> guard(lock);
    owner->sent.push_back(call);
    me.run = ThreadRun::Waiting;
    changed.notify_all();
  }
  WaitForReply(me, call);
  return result;
}

}  // namespace setup::headless
