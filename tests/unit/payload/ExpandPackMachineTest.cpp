// Pack expansion on the emulated machine, where the local-time conversion is the system's own:
// daylight saving is decided for each file's date, not for the day of the installation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "payload/ExpandPack.h"
#include "payload/PackFormat.h"
#include "platform/emulated/EmulatedMachine.h"
#include "setup/SetupState.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Discards the display calls and counts the post-install runs, the one output this test checks.
class CNoOutput : public IPackOutput {
 public:
  void SetStepText(const std::string&) override {}
  void SetFileText(const std::string&) override {}
  void SetProgress(int) override {}
  void RunPostInstall() override { ++posts; }
  int posts = 0;
};

// Seconds since 1970 as a file time.
FileTime Utc(int64_t unixSeconds) {
  // File times count 100-nanosecond units from 1601, which lies 11644473600 seconds before 1970;
  // hence the shift and then the factor of ten million.
  return static_cast<FileTime>((unixSeconds + 11644473600) * 10000000);
}

TEST(ExpandPackMachineTest, SummerAndWinterTimesGetTheirOwnOffset) {
  // The process id keeps test processes running at the same time out of each other's folders.
  fs::path folder = fs::temp_directory_path() / ("payload-machine-" + std::to_string(getpid()));
  fs::remove_all(folder);
  emulated::MachineFacts facts;
  // Central European Time: one hour ahead of UTC, two hours from the last Sunday of March to the
  // last Sunday of October.
  facts.timeZone = "CET-1CEST,M3.5.0,M10.5.0/3";
  std::string error;
  auto machine = emulated::CEmulatedMachine::Create(folder.string(), facts, &error);
  ASSERT_TRUE(machine) << error;
  SetOs(machine.get());
  ResetState();

  uint32_t july = 0, january = 0;
  ASSERT_TRUE(pack::EncodeDateTime({2021, 7, 1, 12, 0, 31}, &july));
  ASSERT_TRUE(pack::EncodeDateTime({2021, 1, 1, 12, 0, 7}, &january));
  std::string bytes = "TPAK";
  bytes += pack::CPackWriter::EncodeRecordHead("summer.txt", 1, july) + "s";
  bytes += pack::CPackWriter::EncodeRecordHead("winter.txt", 1, january) + "w";
  std::string packPath = Os().Paths().TempPath(260) + "p.pak";
  {
    // The inner block closes the file before ExpandPack opens it and later deletes it.
    uint32_t openError = 0;
    auto file = Os().Files().Open(packPath, FileAccess::Write, &openError);
    ASSERT_TRUE(file) << openError;
    file->Write(bytes.data(), bytes.size());
  }
  // The post-install runs only when the bytes counted reach this total, so it has to be the exact
  // pack size.
  State().payloadTotal = static_cast<int32_t>(bytes.size());
  ASSERT_TRUE(Os().Files().CreateDirectory("C:\\Prog"));
  CNoOutput out;
  ExpandPack(packPath, "C:\\Prog\\", out);

  FileTimes summer, winter;
  ASSERT_TRUE(Os().Files().GetTimes("C:\\Prog\\summer.txt", &summer));
  ASSERT_TRUE(Os().Files().GetTimes("C:\\Prog\\winter.txt", &winter));
  // Both records say 12 o'clock local time. July loses two hours and January one, whatever the
  // date of the test run.
  EXPECT_EQ(summer.lastWrite, Utc(1625133631)) << "2021-07-01 10:00:31 UTC";
  EXPECT_EQ(winter.lastWrite, Utc(1609498807)) << "2021-01-01 11:00:07 UTC";
  EXPECT_EQ(out.posts, 1);
  EXPECT_FALSE(Os().Files().Exists(packPath));

  // The global pointer is cleared before the machine it points to is destroyed.
  SetOs(nullptr);
  machine.reset();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace setup
