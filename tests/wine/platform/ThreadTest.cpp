// The thread of the Windows programs beside the setup: a join bounded in time leaves a thread
// that runs on joinable, and a detached one runs to its end on its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "platform/win32/Win32Thread.h"

namespace setup::test {
namespace {

class Win32ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { release = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  void TearDown() override { CloseHandle(release); }

  HANDLE release = nullptr;
};

TEST_F(Win32ThreadTest, BoundedJoinWaitsOnlyAsLongAsItIsGiven) {
  std::atomic<bool> done{false};
  win32::CWin32Thread thread([&] {
    WaitForSingleObject(release, INFINITE);
    done = true;
  });
  ASSERT_TRUE(thread.Joinable());

  EXPECT_FALSE(thread.JoinWithin(50));
  EXPECT_TRUE(thread.Joinable());
  EXPECT_FALSE(done);

  SetEvent(release);
  EXPECT_TRUE(thread.JoinWithin(10000));
  EXPECT_FALSE(thread.Joinable());
  EXPECT_TRUE(done);
  EXPECT_TRUE(thread.JoinWithin(0)) << "nothing left to join";
}

TEST_F(Win32ThreadTest, DetachedThreadRunsOnAlone) {
  HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    win32::CWin32Thread thread([this, finished] {
      WaitForSingleObject(release, INFINITE);
      SetEvent(finished);
    });
    ASSERT_TRUE(thread.Joinable());
    thread.Detach();
    EXPECT_FALSE(thread.Joinable());
  }  // no join at the end of its scope
  SetEvent(release);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(finished, 10000));
  CloseHandle(finished);
}

}  // namespace
}  // namespace setup::test
