// Worker threads and waiting for them while the waiting thread's windows stay served.
#include <process.h>

#include <mutex>

#include "framework/win32/Win32DialogProc.h"
#include "framework/win32/Win32WindowSystemImpl.h"

namespace setup::win32ui {
namespace {

struct ThreadStart {
  ThreadProc proc;
  void* argument;
};

unsigned __stdcall ThreadEntry(void* parameter) {
  const ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  return start.proc(start.argument);
}

// Handles every message in the calling thread's queue. PeekMessage first calls the window
// procedures for the messages other threads have sent (SendMessage), then returns the
// posted ones. Keys go through the dialog manager of their top-level dialog, as in a
// dialog's own loop.
void HandleQueuedMessages(bool* quit, WPARAM* quitCode) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      *quit = true;
      *quitCode = message.wParam;
      continue;
    }
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && IsOwnDialog(root) && IsDialogMessageW(root, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

CWin32WindowSystem::~CWin32WindowSystem() {
  for (const auto& [id, handle] : threads) CloseHandle(handle);
}

uint32_t CWin32WindowSystem::BeginThread(ThreadProc proc, void* argument) {
  auto* start = new ThreadStart{proc, argument};
  unsigned id = 0;
  // The C runtime's thread start (its per-thread data is set up and freed), normal
  // priority, default stack, running at once. Returns the thread's handle, 0 on failure.
  const uintptr_t handle = _beginthreadex(nullptr, 0, &ThreadEntry, start, 0, &id);
  if (handle == 0) {
    delete start;
    return 0;
  }
  std::lock_guard<CLock> guard(threadsLock);
  threads[id] = reinterpret_cast<HANDLE>(handle);
  return id;
}

bool CWin32WindowSystem::WaitForThread(uint32_t threadId) {
  if (threadId == GetCurrentThreadId()) return false;
  HANDLE thread = nullptr;
  {
    std::lock_guard<CLock> guard(threadsLock);
    auto found = threads.find(threadId);
    if (found == threads.end()) return false;
    thread = found->second;
  }
  bool quit = false;
  WPARAM quitCode = 0;
  bool ended = false;
  for (;;) {
    // Wakes for the thread's end or for a message that arrived since the queue was last
    // looked at; messages sent by other threads count as input here.
    const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (woken != WAIT_OBJECT_0 + 1) break;
    HandleQueuedMessages(&quit, &quitCode);
  }
  // A quit request belongs to whoever runs the outer loop.
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  if (!ended) return false;
  std::lock_guard<CLock> guard(threadsLock);
  auto found = threads.find(threadId);
  if (found != threads.end() && found->second == thread) {
    CloseHandle(thread);
    threads.erase(found);
  }
  return true;
}

}  // namespace setup::win32ui
