// GoogleTest's own notification is built on std::mutex and std::condition_variable, which the
// Windows build's C++ library (Win32 threads) lacks. This one takes its place in every unit
// that includes GoogleTest there (see cmake/Dependencies.cmake). Google Test uses it only to
// start the threads of its own thread tests, so a wait that spins is enough.
#pragma once

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified.store(true, std::memory_order_release); }
  void WaitForNotification() {
    while (!notified.load(std::memory_order_acquire)) {
    }
  }

 private:
  std::atomic<bool> notified{false};
};

}  // namespace testing::internal
