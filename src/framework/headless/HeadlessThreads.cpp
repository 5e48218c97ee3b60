// Threads, queues and modal loops of the headless back end.
#include <cstdio>
#include <cstdlib>

#include "framework/headless/HeadlessImpl.h"
#include "platform/WinConstants.h"

namespace setup::headless {

namespace {
// How far the clock moves when a loop is idle, the user does nothing and no timer is set.
constexpr uint64_t kIdleStepMs = 100;
}  // namespace

using Impl = CHeadlessWindowSystem::Impl;

// Returns the record of the calling thread and makes one on its first call. The caller holds the
// lock. Numbers are the size of the list after the push, so the first thread becomes 1 and the
// next 2. A thread that arrives here unregistered is not marked as a worker; BeginThread registers
// its own threads before their procedure runs.
ThreadState& Impl::CurrentLocked() {
  auto it = threadsById.find(std::this_thread::get_id());
  if (it != threadsById.end()) return *it->second;
  threads.push_back(std::make_unique<ThreadState>());
  ThreadState* state = threads.back().get();
  state->number = static_cast<uint32_t>(threads.size());
  threadsById[std::this_thread::get_id()] = state;
  return *state;
}

ThreadState& Impl::Current() {
  std::lock_guard<std::mutex> guard(lock);
  return CurrentLocked();
}

bool Impl::AnyWorkerRunningLocked() const {
  for (const auto& t : threads) {
    if (t->worker && t->run == ThreadRun::Running) return true;
  }
  return false;
}

// Only the top of each worker's stack is looked at, so nested boxes are answered from the inside
// out. A box with an answer that its worker has not yet popped is passed over and is not offered
// to the user twice.
MessageBoxRecord* Impl::PendingWorkerBoxLocked() const {
  for (const auto& t : threads) {
    if (t->worker && !t->boxStack.empty() && t->boxStack.back()->answer == 0) {
      return t->boxStack.back();
    }
  }
  return nullptr;
}

// Worker loops do not count: Sleep asks this to learn whether some loop will come round to release
// it.
bool Impl::AnyLoopLocked() const {
  for (const auto& t : threads) {
    if (!t->worker && t->loopDepth > 0) return true;
  }
  return false;
}

bool Impl::ReleaseYieldingLocked() {
  bool released = false;
  for (const auto& t : threads) {
    if (t->run == ThreadRun::Yielding) {
      // Marked running here, not when it wakes, so that the loop waits for its next step.
      t->run = ThreadRun::Running;
      released = true;
    }
  }
  if (released) changed.notify_all();
  return released;
}

// The work runs without the lock because it may take the lock itself. The sender is marked running
// together with done, before it wakes; otherwise a modal loop could see no running worker in
// between and let the user act or time pass.
void Impl::RunCall(const std::shared_ptr<SentCall>& call) {
  call->work();
  std::lock_guard<std::mutex> guard(lock);
  call->done = true;
  if (call->sender != nullptr) call->sender->run = ThreadRun::Running;
  changed.notify_all();
}

// The lock is held on entry and on return but dropped during the call. Whatever the caller read
// before is stale after a true result, which is why the callers go back to test their conditions
// again.
bool Impl::RunNextSentLocked(ThreadState& me, std::unique_lock<std::mutex>& guard) {
  if (me.sent.empty()) return false;
  auto call = me.sent.front();
  me.sent.pop_front();
  guard.unlock();
  RunCall(call);
  guard.lock();
  return true;
}

void Impl::WaitForReply(ThreadState& me, const std::shared_ptr<SentCall>& call) {
  std::unique_lock<std::mutex> guard(lock);
  while (!call->done) {
    // A thread waiting for its reply still handles what others send to it.
    if (RunNextSentLocked(me, guard)) continue;
    changed.wait(guard);
  }
}

// Runs messages until finished() holds. Each idle round tries the next source in a fixed order:
// wait for running workers, let the user answer or act, release sleeping workers, and last move
// the clock. After any progress the round starts again, so time passes only when nothing else can
// happen.
void Impl::RunLoop(ThreadState& me, const std::function<bool()>& finished, MessageBoxRecord* box) {
  {
    std::lock_guard<std::mutex> guard(lock);
    ++me.loopDepth;
  }
  while (!finished()) {
    if (ProcessOne(me)) continue;
    {
      std::unique_lock<std::mutex> guard(lock);
      if (AnyWorkerRunningLocked()) {
        changed.wait(guard);
        continue;
      }
      // The queues may have filled after ProcessOne looked and before the lock was taken again.
      // Without this second look the user would act ahead of a message that is already waiting.
      if (!me.sent.empty() || !me.posted.empty()) continue;
    }
    // The box the user faces: this loop's own, or one that a worker waits on, which the user
    // answers from here as from any box.
    MessageBoxRecord* facing = box;
    if (facing == nullptr && !me.worker) {
      std::lock_guard<std::mutex> guard(lock);
      facing = PendingWorkerBoxLocked();
    }
    if (facing != nullptr) {
      // The lock is not held here, since the user's code calls back into the desktop, whose
      // methods take it. No answer means the box stays up and the round goes on to the clock, so
      // timers still fire under an open box.
      std::optional<int> answer = user != nullptr ? user->Answer(self, *facing) : std::nullopt;
      if (answer) {
        std::lock_guard<std::mutex> guard(lock);
        facing->answer = *answer;
        // The worker of the box runs from here on, not when it wakes, so that this loop waits
        // for its next step instead of letting virtual time pass meanwhile.
        for (const auto& t : threads) {
          if (t->worker && !t->boxStack.empty() && t->boxStack.back() == facing) {
            t->run = ThreadRun::Running;
          }
        }
        changed.notify_all();
        continue;
      }
    } else if (user != nullptr && user->Act(self)) {
      continue;
    }
    std::lock_guard<std::mutex> guard(lock);
    // Sleeping workers go before the clock: they get their next step at the present time, and the
    // loop then waits for them at the top of the next round.
    if (ReleaseYieldingLocked()) continue;
    std::optional<uint64_t> next;
    for (const auto& [value, slot] : windows) {
      if (slot.owner != &me || !slot.window->alive) continue;
      for (const auto& [id, timer] : slot.window->timers) {
        if (!next || timer.dueMs < *next) next = timer.dueMs;
      }
    }
    // With no user and no timer nothing could ever end the loop, so it stops the program with a
    // message instead of spinning.
    if (!next && user == nullptr) {
      std::fprintf(stderr, "headless: a modal loop is idle with nothing to wait for and no user\n");
      std::abort();
    }
    // The clock jumps straight to the earliest timer: at 100 with timers due at 250 and 400 it
    // becomes 250, and the next ProcessOne fires the first. The maximum keeps time from running
    // backwards. With no timer, 100 becomes 200.
    clock = next ? std::max(clock, *next) : clock + kIdleStepMs;
  }
  std::lock_guard<std::mutex> guard(lock);
  --me.loopDepth;
  // Wakes workers in Sleep, whose wait also ends once no user-interface loop is left to release
  // them.
  changed.notify_all();
}

// Handles one piece of work and returns false when there is none. The order is the priority: sent
// calls, posted messages and input, painting, then timers. A timer therefore fires only when the
// queues are empty and nothing needs paint.
bool Impl::ProcessOne(ThreadState& me) {
  {
    std::unique_lock<std::mutex> guard(lock);
    if (RunNextSentLocked(me, guard)) return true;
    if (!me.posted.empty()) {
      PostedMessage posted = std::move(me.posted.front());
      me.posted.pop_front();
      guard.unlock();
      Deliver(me, posted);
      return true;
    }
  }
  if (PaintPending(me)) return true;
  WindowHandle target = nullptr;
  uintptr_t timerId = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    uint64_t best = 0;
    HeadlessWindow::Timer* due = nullptr;
    for (auto& [value, slot] : windows) {
      if (slot.owner != &me || !slot.window->alive) continue;
      for (auto& [id, timer] : slot.window->timers) {
        // The earliest due timer wins; on a tie the strict comparison keeps the first one found.
        if (timer.dueMs <= clock && (due == nullptr || timer.dueMs < best)) {
          due = &timer;
          best = timer.dueMs;
          target = ToHandle(value);
          timerId = id;
        }
      }
    }
    if (due == nullptr) return false;
    // The timer is set anew before its message goes out, because the handler may kill it or
    // destroy the window. The new time counts from the present clock, so missed ticks merge:
    // period 100, due at 100 and clock 350 give one message and a next due time of 450.
    due->dueMs = clock + due->periodMs;
  }
  CallProc(target, win::kWmTimer, timerId, 0);
  return true;
}

// Runs one posted entry on the thread that owns its window. Actions come first and make their own
// checks. Input is tested for reachability now and not when queued, so a click is lost if an
// earlier message has disabled its window.
void Impl::Deliver(ThreadState& me, const PostedMessage& posted) {
  if (posted.action) {
    posted.action();
    return;
  }
  if (posted.input) {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (posted.message != win::kWmKeyDown && !IsReachableLocked(posted.window)) return;
    }
    if (posted.message == win::kWmKeyDown) {
      DeliverKey(me, posted);
      return;
    }
  }
  if (Live(posted.window) == nullptr) return;
  CallProc(posted.window, posted.message, posted.wParam, posted.lParam);
}

// The dialog manager's part of the keyboard: Esc and Enter go to the innermost dialog that
// holds the focus.
void Impl::DeliverKey(ThreadState& me, const PostedMessage& posted) {
  WindowHandle focus;
  {
    std::lock_guard<std::mutex> guard(lock);
    focus = me.focus;
    // A focus that was hidden or disabled since it was set falls back to the innermost modal
    // dialog; without one the key is lost.
    if (focus == nullptr || !IsReachableLocked(focus)) {
      focus = me.modalStack.empty() ? nullptr : me.modalStack.back();
    }
  }
  if (focus == nullptr) return;
  const WindowHandle dialog = InnermostDialog(focus);
  // Only a control is asked which keys it wants. When the dialog itself has the focus the code is
  // 0 and the dialog rules below apply.
  const LResult code = focus == dialog ? 0 : CallProc(focus, win::kWmGetDlgCode, posted.wParam, 0);
  if (dialog == nullptr || (code & win::kDlgcWantAllKeys) != 0) {
    CallProc(focus, win::kWmKeyDown, posted.wParam, posted.lParam);
    return;
  }
  // Builds the same WM_COMMAND as a click on the button: the id in the low word and the
  // notification in the high one. The window is null when the dialog has no such control, so Esc
  // works without a Cancel button.
  const auto command = [&](int id) {
    CallProc(dialog, win::kWmCommand, MakeLong(static_cast<uint16_t>(id), win::kBnClicked),
             reinterpret_cast<LParam>(self.GetDlgItem(dialog, id)));
  };
  switch (posted.wParam) {
    case win::kVkEscape:
      command(win::kIdCancel);
      return;
    case win::kVkReturn: {
      HeadlessWindow* f = Live(focus);
      // A focused push button answers Enter itself, ahead of the dialog's default. Check boxes and
      // other button types have higher type values and go on to the default button.
      if (f != nullptr && f->kind == WindowKind::Button && f != Live(dialog) &&
          (f->style & win::kBsTypeMask) <= win::kBsDefPushButton) {
        command(f->controlId);
        return;
      }
      const LResult defId = CallProc(dialog, win::kDmGetDefId, 0, 0);
      if (HiWord(static_cast<uintptr_t>(defId)) == win::kDcHasDefId) {
        const int id = LoWord(static_cast<uintptr_t>(defId));
        WindowHandle button = self.GetDlgItem(dialog, id);
        // A disabled default button swallows Enter; the key does not fall through to kIdOk. An id
        // without a control still sends its command.
        if (button == nullptr || self.IsWindowEnabled(button)) command(id);
        return;
      }
      command(win::kIdOk);
      return;
    }
    case win::kVkSpace: {
      HeadlessWindow* f = Live(focus);
      if (f != nullptr && f->kind == WindowKind::Button) {
        CallProc(focus, win::kBmClick, 0, 0);
        return;
      }
      break;
    }
    default:
      break;
  }
  CallProc(focus, win::kWmKeyDown, posted.wParam, posted.lParam);
}

// Queues input for the window's own thread. Without a window, as for keys, it goes to the calling
// thread, whose focus DeliverKey reads later. Input to an unknown handle is dropped.
void Impl::PostInput(WindowHandle window, PostedMessage message) {
  std::lock_guard<std::mutex> guard(lock);
  ThreadState* owner = window != nullptr ? OwnerLocked(window) : &CurrentLocked();
  if (owner == nullptr) return;
  message.window = window;
  message.input = true;
  owner->posted.push_back(std::move(message));
  changed.notify_all();
}

// CHeadlessWindowSystem: threads, time and message boxes.

void CHeadlessWindowSystem::SetUser(IHeadlessUser* user) {
  impl->user = user;
}

uint64_t CHeadlessWindowSystem::Now() const {
  std::lock_guard<std::mutex> guard(impl->lock);
  return impl->clock;
}

// The clock moves at once for every caller. A worker then yields until a loop or WaitForThread
// sets it running again; if no user-interface loop is open it does not block.
void CHeadlessWindowSystem::Sleep(uint32_t milliseconds) {
  std::unique_lock<std::mutex> guard(impl->lock);
  impl->clock += milliseconds;
  ThreadState& me = impl->CurrentLocked();
  if (!me.worker) return;
  me.run = ThreadRun::Yielding;
  impl->changed.notify_all();
  impl->changed.wait(guard,
                     [&] { return me.run != ThreadRun::Yielding || !impl->AnyLoopLocked(); });
  me.run = ThreadRun::Running;
}

uint32_t CHeadlessWindowSystem::BeginThread(ThreadProc proc, void* argument) {
  std::lock_guard<std::mutex> guard(impl->lock);
  impl->threads.push_back(std::make_unique<ThreadState>());
  ThreadState* state = impl->threads.back().get();
  state->number = static_cast<uint32_t>(impl->threads.size());
  state->worker = true;
  // Set before the thread starts, so a modal loop already waits for it. The new thread also needs
  // the lock held here, so its procedure cannot begin until the record is complete.
  state->run = ThreadRun::Running;
  state->thread = std::thread([this, state, proc, argument] {
    {
      std::lock_guard<std::mutex> inner(impl->lock);
      impl->threadsById[std::this_thread::get_id()] = state;
    }
    proc(argument);
    std::lock_guard<std::mutex> inner(impl->lock);
    state->run = ThreadRun::Finished;
    impl->changed.notify_all();
  });
  return state->number;
}

// Returns false for an unknown number, a thread that is not a worker, or the caller itself. While
// waiting it serves calls sent to this thread, since the worker may be blocked on one of them.
bool CHeadlessWindowSystem::WaitForThread(uint32_t threadId) {
  std::unique_lock<std::mutex> guard(impl->lock);
  ThreadState& me = impl->CurrentLocked();
  ThreadState* target = nullptr;
  for (const auto& t : impl->threads) {
    if (t->number == threadId && t->worker) target = t.get();
  }
  if (target == nullptr || target == &me) return false;
  while (target->run != ThreadRun::Finished) {
    if (impl->RunNextSentLocked(me, guard)) continue;
    // The caller's own loop may stand still further up the stack while it waits here, so sleeping
    // workers are released from here; otherwise both sides would wait for each other.
    if (!impl->AnyWorkerRunningLocked() && impl->ReleaseYieldingLocked()) continue;
    impl->changed.wait(guard);
  }
  return true;
}

int CHeadlessWindowSystem::MessageBox(WindowHandle owner, std::string_view text,
                                      std::string_view caption, uint32_t style) {
  ThreadState& me = impl->Current();
  MessageBoxRecord* box;
  WindowHandle focus;
  {
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->boxes.push_back({owner, std::string(caption), std::string(text), style, 0});
    // This pointer stays on boxStack for the whole life of the box, so the container must not move
    // its elements when further boxes are added.
    box = &impl->boxes.back();
    me.boxStack.push_back(box);
    focus = me.focus;
  }
  // The box is modal to its owner's top-level window.
  WindowHandle top = owner;
  while (HeadlessWindow* w = impl->Live(top)) {
    if (!w->isChild) break;
    top = w->parent;
  }
  // Remembers whether this call did the disabling. A window that an outer dialog or box has
  // already disabled must stay so when this box closes.
  const bool disabled = top != nullptr && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, false);
  if (me.worker) {
    // A worker has no loop of its own for the user: the user-interface thread's loop shows the
    // box to the user and takes the answer, while the worker waits as in a sent message,
    // handling what is sent to it.
    std::unique_lock<std::mutex> guard(impl->lock);
    // Waiting takes this worker out of AnyWorkerRunningLocked, which lets the user-interface loop
    // go on and find the box through PendingWorkerBoxLocked.
    me.run = ThreadRun::Waiting;
    impl->changed.notify_all();
    while (box->answer == 0) {
      if (impl->RunNextSentLocked(me, guard)) continue;
      impl->changed.wait(guard);
    }
    me.run = ThreadRun::Running;
  } else {
    impl->RunLoop(
        me, [box] { return box->answer != 0; }, box);
  }
  if (disabled) EnableWindow(top, true);
  std::lock_guard<std::mutex> guard(impl->lock);
  me.boxStack.pop_back();
  // Disabling the top window cleared any focus inside it, so the focus saved at the start is put
  // back, provided that its window outlived the box.
  if (focus != nullptr && impl->LookupLocked(focus) != nullptr &&
      impl->LookupLocked(focus)->alive) {
    me.focus = focus;
  }
  return box->answer;
}

std::vector<MessageBoxRecord> CHeadlessWindowSystem::MessageBoxes() const {
  std::lock_guard<std::mutex> guard(impl->lock);
  return {impl->boxes.begin(), impl->boxes.end()};
}

const MessageBoxRecord* CHeadlessWindowSystem::ShownMessageBox() const {
  std::lock_guard<std::mutex> guard(impl->lock);
  ThreadState& me = impl->CurrentLocked();
  if (!me.boxStack.empty()) return me.boxStack.back();
  // The user-interface thread's user sees the box a worker waits on as the one shown.
  return me.worker ? nullptr : impl->PendingWorkerBoxLocked();
}

WindowHandle CHeadlessWindowSystem::TopModalDialog() const {
  std::lock_guard<std::mutex> guard(impl->lock);
  ThreadState& me = impl->CurrentLocked();
  return me.modalStack.empty() ? nullptr : me.modalStack.back();
}

}  // namespace setup::headless
