// A thread that runs one function, for the Windows programs beside the setup (the wizard
// driver, the tests under Wine). The Windows build's C++ library uses Win32 threads and has
// no std::thread; the setup itself starts its worker through the window system.
#pragma once

#include <process.h>
#include <windows.h>

#include <functional>
#include <utility>

namespace setup::win32 {

class CWin32Thread {
 public:
  CWin32Thread() = default;
  // Starts work at once, through the C runtime's thread start so that its per-thread data
  // is set up and freed. Joinable() tells whether the thread could be started.
  explicit CWin32Thread(std::function<void()> work) {
    auto* start = new std::function<void()>(std::move(work));
    handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Entry, start, 0, nullptr));
    if (handle == nullptr) delete start;
  }
  // A thread nobody joined or detached is waited for, rather than left running on objects
  // that are gone.
  ~CWin32Thread() { Join(); }
  CWin32Thread(CWin32Thread&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
  CWin32Thread& operator=(CWin32Thread&& other) noexcept {
    if (this != &other) {
      Join();
      handle = std::exchange(other.handle, nullptr);
    }
    return *this;
  }

  bool Joinable() const { return handle != nullptr; }
  void Join() { JoinWithin(INFINITE); }
  // Joins a thread that ends within the time; false, and still joinable, when it runs on.
  bool JoinWithin(DWORD milliseconds) {
    if (handle == nullptr) return true;
    if (WaitForSingleObject(handle, milliseconds) != WAIT_OBJECT_0) return false;
    CloseHandle(std::exchange(handle, nullptr));
    return true;
  }
  // Lets the thread run on alone.
  void Detach() {
    if (handle != nullptr) CloseHandle(std::exchange(handle, nullptr));
  }

 private:
  static unsigned __stdcall Entry(void* parameter) {
    auto* work = static_cast<std::function<void()>*>(parameter);
    (*work)();
    delete work;
    return 0;
  }

  HANDLE handle = nullptr;
};

}  // namespace setup::win32
