/*
 * Tests a wrapper around the emulated machine that passes calls on, except those planned to fail.
 * A test plans a fault by the kind of call and its position among the calls that follow, makes the
 * calls through the wrapper, and looks at the wrapped machine to see what got through. Both work
 * on the same files and registry, so what one writes the other can see. Plans and counts are kept
 * for each kind separately.
 */
#include <array>
#include <string>

#include "MachineFixture.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"

namespace setup::emulated::test {
namespace {

class FaultPlatformTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The wrapper is built around the machine that the base SetUp makes, so it has to come second.
    faults = std::make_unique<CFaultPlatform>(*machine);
  }
  void TearDown() override { faults.reset(); }

  // Calls through this may be refused by plan; calls through machine go straight to the machine
  // and show its true state.
  std::unique_ptr<CFaultPlatform> faults;
};

TEST_F(FaultPlatformTest, FailsTheNthCallOnceOrForGood) {
  IFileSystem& files = faults->Files();
  // The position is counted from the plan: the first call passes, the second fails, and the third
  // passes because the plan is used up.
  faults->FailCall(FaultKind::CreateDirectory, 2);
  EXPECT_TRUE(files.CreateDirectory("C:\\One"));
  EXPECT_FALSE(files.CreateDirectory("C:\\Two"));
  EXPECT_EQ(files.LastError(), win::kErrorAccessDenied);
  EXPECT_FALSE(machine->Files().Exists("C:\\Two")) << "the failed call did nothing";
  EXPECT_TRUE(files.CreateDirectory("C:\\Three")) << "once only";

  // With the persistent flag, the deletes from the first one on fail until Clear, here with a
  // chosen error code.
  faults->FailCall(FaultKind::Delete, 1, true, win::kErrorSharingViolation);
  ASSERT_TRUE(WriteFile("C:\\x.txt", "x"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(files.DeleteFile("C:\\x.txt"));
    EXPECT_EQ(files.LastError(), win::kErrorSharingViolation);
  }
  faults->Clear(FaultKind::Delete);
  EXPECT_TRUE(files.DeleteFile("C:\\x.txt"));
  // Three refused deletes and the one after Clear make four. Clear ends the plan but keeps the
  // counts.
  EXPECT_EQ(faults->Calls(FaultKind::Delete), 4);
  EXPECT_EQ(faults->Failures(FaultKind::Delete), 3);
  EXPECT_EQ(faults->Failures(FaultKind::CreateDirectory), 1);

  // A call that is passed on reports the wrapped platform's own error.
  EXPECT_FALSE(files.DeleteFile("C:\\gone.txt"));
  EXPECT_EQ(files.LastError(), win::kErrorFileNotFound);
}

TEST_F(FaultPlatformTest, FailsFileObjectCallsWithTheirOwnError) {
  IFileSystem& files = faults->Files();
  uint32_t error = 0;
  faults->FailCall(FaultKind::Open, 1);
  EXPECT_EQ(files.Open("C:\\data.bin", FileAccess::Write, &error), nullptr);
  EXPECT_EQ(error, win::kErrorAccessDenied);
  // A refused open for writing must not leave an empty file behind.
  EXPECT_FALSE(machine->Files().Exists("C:\\data.bin"));

  auto file = files.Open("C:\\data.bin", FileAccess::Write, &error);
  ASSERT_NE(file, nullptr);
  // The plan also reaches a file that is already open. The refused "def" does not move the file
  // position, so "ghi" follows "abc" directly.
  faults->FailCall(FaultKind::Write, 2);
  EXPECT_EQ(file->Write("abc", 3), 3u);
  EXPECT_EQ(file->Write("def", 3), 0u);
  EXPECT_EQ(file->LastError(), win::kErrorDiskFull);
  EXPECT_EQ(file->Write("ghi", 3), 3u);
  file.reset();
  EXPECT_EQ(ReadFile("C:\\data.bin"), "abcghi");

  file = files.Open("C:\\data.bin", FileAccess::Read, &error);
  ASSERT_NE(file, nullptr);
  faults->FailCall(FaultKind::Read, 1);
  char buffer[8];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(file->LastError(), win::kErrorReadFault);
  // The refused read left the position at the start, so the retry delivers all six bytes.
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 6u);
}

TEST_F(FaultPlatformTest, APartialWriteKeepsItsFirstBytesAndFailsWithDiskFull) {
  // Three writes ("abc", "defg", "hi") with the second one planned to fail.
  struct Case {
    const char* what;
    // Bytes the failing write lets through, at most one less than it was given: 10 asked of the
    // four bytes "defg" still gives 3.
    size_t moved;
    // Whether the writes after the partial one fail too; those move nothing.
    bool persistent;
    std::array<size_t, 3> counts;
    // The counted bytes joined together: counts of 3, 2 and 2 keep "abc", "de" and "hi".
    std::string kept;
  };
  const Case cases[] = {
      {"part of one write", 2, false, {3, 2, 2}, "abcdehi"},
      {"a disk that stays full", 2, true, {3, 2, 0}, "abcde"},
      {"a part as large as the buffer is still short", 10, false, {3, 3, 2}, "abcdefhi"},
      {"no part is a plain failed write", 0, false, {3, 0, 2}, "abchi"},
  };
  const char* const writes[] = {"abc", "defg", "hi"};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "C:\\partial" + std::to_string(++n) + ".bin";
    uint32_t error = 0;
    auto file = faults->Files().Open(path, FileAccess::Write, &error);
    ASSERT_NE(file, nullptr) << error;
    faults->FailWritePartly(2, c.moved, c.persistent);
    for (size_t i = 0; i < 3; ++i) {
      const std::string bytes = writes[i];
      EXPECT_EQ(file->Write(bytes.data(), bytes.size()), c.counts[i]) << "write " << i + 1;
      // A short count is the sign of failure, so the last error is looked at only then.
      if (c.counts[i] < bytes.size()) {
        EXPECT_EQ(file->LastError(), win::kErrorDiskFull);
      }
    }
    file.reset();
    EXPECT_EQ(ReadFile(path), c.kept);
    // The cases share one wrapper, so a persistent plan has to end before the next case begins.
    faults->Clear(FaultKind::Write);
  }

  // A plan of the usual kind after a partial one moves nothing; its error can be chosen.
  uint32_t error = 0;
  auto file = faults->Files().Open("C:\\plain.bin", FileAccess::Write, &error);
  ASSERT_NE(file, nullptr) << error;
  faults->FailWritePartly(1, 2, false, win::kErrorWriteFault);
  EXPECT_EQ(file->Write("abc", 3), 2u);
  EXPECT_EQ(file->LastError(), win::kErrorWriteFault);
  faults->FailCall(FaultKind::Write, 1);
  EXPECT_EQ(file->Write("abc", 3), 0u);
  EXPECT_EQ(file->LastError(), win::kErrorDiskFull);
}

TEST_F(FaultPlatformTest, FailsRegistryShellProfileAndRestartCalls) {
  RegKey key = 0;
  faults->FailCall(FaultKind::RegCreate, 1);
  // Registry calls hand back the error as their return value, with 0 for success, so no last error
  // is read here.
  EXPECT_EQ(faults->Registry().CreateKey(win::kHkeyLocalMachine, "Software\\F", win::kKeyAllAccess,
                                         &key, nullptr),
            static_cast<long>(win::kErrorAccessDenied));
  ASSERT_EQ(faults->Registry().CreateKey(win::kHkeyLocalMachine, "Software\\F", win::kKeyAllAccess,
                                         &key, nullptr),
            0);
  // SetValue and SetDefaultValue count as the same kind, so this one persistent plan refuses both.
  faults->FailCall(FaultKind::RegSet, 1, true);
  EXPECT_EQ(faults->Registry().SetValue(key, "v", win::kRegSz, std::string("1", 2)),
            static_cast<long>(win::kErrorAccessDenied));
  EXPECT_EQ(faults->Registry().SetDefaultValue(key, "", "t"),
            static_cast<long>(win::kErrorAccessDenied));
  faults->FailCall(FaultKind::RegOpen, 1);
  // The default code depends on the kind: a refused open looks like a missing key, a refused
  // create or set like denied access.
  EXPECT_EQ(faults->Registry().OpenKey(win::kHkeyLocalMachine, "Software", win::kKeyRead, &key),
            static_cast<long>(win::kErrorFileNotFound));

  faults->FailCall(FaultKind::ShellExecute, 1);
  // The folder exists, so the 2 can only come from the plan.
  EXPECT_EQ(faults->Shell().Execute("open", "C:\\Windows", "", "", 1), 2);
  EXPECT_TRUE(machine->Events().Lines().empty()) << "the failed request never reached the system";

  faults->FailCall(FaultKind::ProfileWrite, 1);
  EXPECT_FALSE(faults->Profile().WriteString("S", "K", "V", "C:\\Windows\\a.ini"));
  // A failed profile write reports its code through the file system's last error.
  EXPECT_EQ(faults->Files().LastError(), win::kErrorAccessDenied);
  EXPECT_FALSE(machine->Files().Exists("C:\\Windows\\a.ini"));

  faults->FailCall(FaultKind::ShutdownPrivilege, 1);
  uint32_t lastError = 0;
  EXPECT_FALSE(faults->Power().EnableShutdownPrivilege(&lastError));
  // The privilege plan is used up by now, and a plan for another kind does not touch that call, so
  // enabling succeeds and only the exit is refused.
  faults->FailCall(FaultKind::ExitWindows, 1);
  EXPECT_TRUE(faults->Power().EnableShutdownPrivilege(&lastError));
  EXPECT_FALSE(faults->Power().ExitWindows(win::kEwxReboot, 0));
}

TEST_F(FaultPlatformTest, FailsLocalTimeConversionsAndPassesTheRestOfTheSystemOn) {
  ISystem& system = faults->System();
  const LocalTimeFields june{2021, 6, 15, 10, 20, 7};
  FileTime expected = 0;
  // The wrapped machine supplies the expected value, so the test does not depend on the time zone.
  ASSERT_TRUE(machine->System().LocalFieldsToFileTime(june, &expected));

  faults->FailCall(FaultKind::LocalTime, 1);
  FileTime result = 7;
  EXPECT_FALSE(system.LocalFieldsToFileTime(june, &result));
  EXPECT_EQ(result, 7u) << "a refused time leaves the result as it was";
  EXPECT_TRUE(system.LocalFieldsToFileTime(june, &result)) << "once only";
  EXPECT_EQ(result, expected);
  EXPECT_EQ(faults->Failures(FaultKind::LocalTime), 1);

  const FileTime before = machine->System().CurrentTime();
  system.Sleep(1000);
  // 1000 ms at 10,000 units of 100 ns each.
  EXPECT_EQ(system.CurrentTime(), before + 1000 * 10000ull) << "the machine's clock moved";
  EXPECT_EQ(system.PlatformId(), machine->System().PlatformId());
  FileTime dos = 0;
  // Packed MS-DOS date and time for 2021-06-15 10:20:20, with the seconds stored halved.
  ASSERT_TRUE(machine->System().DosDateTimeToFileTime(0x52CF, 0x528A, &expected));
  EXPECT_TRUE(system.DosDateTimeToFileTime(0x52CF, 0x528A, &dos));
  EXPECT_EQ(dos, expected);
}

}  // namespace
}  // namespace setup::emulated::test
