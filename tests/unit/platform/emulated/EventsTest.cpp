/*
 * Checks the log of requests that the emulated machine notes without carrying them out, such as
 * opening a program or restarting, and the profile calls that read and write INI files. The tests
 * act through the machine's services and then compare event lines, return values, the last error
 * or host files with the expected ones. The wording of an event is therefore fixed here: a changed
 * field or number format breaks these tests.
 */
#include "MachineFixture.h"
#include "platform/WinConstants.h"

namespace setup::emulated::test {
namespace {

using EventsTest = MachineTest;

TEST_F(EventsTest, RecordsShellRequestsWithoutPerformingThem) {
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Program Files\\App"));
  // As with the Windows function, a result above 32 means success. The existing folder gets 42,
  // the missing program 2.
  EXPECT_GT(machine->Shell().Execute("open", "C:\\Program Files\\App", "", "", 1), 32);
  EXPECT_EQ(machine->Shell().Execute("open", "C:\\Program Files\\App\\Missing.exe", "-x",
                                     "C:\\Program Files\\App\\bin", 1),
            2)
      << "a missing file is the shell's file-not-found";
  machine->RecordEvent("InstallDriver inf=\"C:\\x.inf\"");
  const std::vector<std::string> expected = {
      "ShellExecute verb=\"open\" file=\"C:\\Program Files\\App\" parameters=\"\" "
      "directory=\"\" show=1 result=42",
      "ShellExecute verb=\"open\" file=\"C:\\Program Files\\App\\Missing.exe\" "
      "parameters=\"-x\" directory=\"C:\\Program Files\\App\\bin\" show=1 result=2",
      "InstallDriver inf=\"C:\\x.inf\"",
  };
  EXPECT_EQ(machine->Events().Lines(), expected);
  // The second machine has to load the events from disk, in the same order, before it can report
  // them.
  Reopen();
  EXPECT_EQ(machine->Events().Lines(), expected) << "events.log keeps them";
  EXPECT_EQ(ReadHost(MachineFolder() + "/events.log"),
            expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n");
}

TEST_F(EventsTest, KeepsEveryEventOnOneLine) {
  // A raw quote would end the quoted field and a line feed would split the record, so both are
  // written as hex escapes.
  machine->Shell().Execute("open", "C:\\a\"b\nc", "", "", 1);
  ASSERT_EQ(machine->Events().Lines().size(), 1u);
  EXPECT_EQ(machine->Events().Lines()[0].find('\n'), std::string::npos);
  EXPECT_NE(machine->Events().Lines()[0].find("C:\\a\\x22b\\x0Ac"), std::string::npos)
      << machine->Events().Lines()[0];
}

TEST_F(EventsTest, RestartFollowsTheShutdownPrivilegeFact) {
  // Granted and Denied both return true, because the token opened; only the last error, 0 or 1300,
  // tells them apart.
  const struct {
    ShutdownPrivilege privilege;
    bool tokenOpened;
    uint32_t lastError;
    bool exitStarted;
    std::vector<std::string> events;
  } cases[] = {
      {ShutdownPrivilege::Granted,
       true,
       win::kErrorSuccess,
       true,
       {"EnableShutdownPrivilege token=opened lastError=0",
        "ExitWindows flags=0x00000006 reason=0x00000000 result=started"}},
      {ShutdownPrivilege::Denied,
       true,
       win::kErrorNotAllAssigned,
       false,
       {"EnableShutdownPrivilege token=opened lastError=1300",
        "ExitWindows flags=0x00000006 reason=0x00000000 result=refused"}},
      {ShutdownPrivilege::NoToken,
       false,
       0xDEAD,
       false,
       {"EnableShutdownPrivilege token=failed",
        "ExitWindows flags=0x00000006 reason=0x00000000 result=refused"}},
  };
  for (const auto& c : cases) {
    // A new machine for each case, so that its log holds just the two lines expected.
    MachineFacts facts;
    facts.shutdown = c.privilege;
    Make(facts);
    // A marker value: without a token the call leaves it untouched, which is why that case expects
    // 0xDEAD back.
    uint32_t lastError = 0xDEAD;
    EXPECT_EQ(machine->Power().EnableShutdownPrivilege(&lastError), c.tokenOpened);
    EXPECT_EQ(lastError, c.lastError);
    // Reboot (2) and force (4) combine to the 0x00000006 in the expected events.
    EXPECT_EQ(machine->Power().ExitWindows(win::kEwxReboot | win::kEwxForce, 0), c.exitStarted);
    EXPECT_EQ(machine->Events().Lines(), c.events);
  }
}

TEST_F(EventsTest, ProfileWritesNeedAnExistingFolder) {
  IProfile& profile = machine->Profile();
  EXPECT_FALSE(profile.WriteString("Language", "Number", "2", "C:\\NoSuchDir\\Init_LAN.ini"));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorPathNotFound);
  EXPECT_FALSE(std::filesystem::exists(HostC("NoSuchDir")));
  // Reading from a file that is not there is no failure; the caller's default comes back.
  EXPECT_EQ(profile.ReadString("Language", "Number", "none", 20, "C:\\NoSuchDir\\Init_LAN.ini"),
            "none");

  ASSERT_TRUE(profile.WriteString("Language", "Number", "2", "C:\\Program Files\\Init_LAN.ini"));
  EXPECT_EQ(profile.ReadString("Language", "Number", "", 20, "c:\\program files\\init_lan.INI"),
            "2");
  // The same stored text, read as a number this time.
  EXPECT_EQ(profile.ReadInt("Language", "Number", 0, "C:\\Program Files\\Init_LAN.ini"), 2u);
  EXPECT_NE(ReadHost(HostC("Program Files/Init_LAN.ini")).find("Number=2"), std::string::npos);
  // A bare file name is one in the Windows folder.
  ASSERT_TRUE(profile.WriteString("Setup", "Done", "1", "setuplog.ini"));
  EXPECT_TRUE(std::filesystem::exists(HostC("Windows/setuplog.ini")));
  // A read-only file is not rewritten.
  ASSERT_TRUE(
      machine->Files().SetAttributes("C:\\Windows\\setuplog.ini", win::kFileAttributeReadonly));
  EXPECT_FALSE(profile.WriteString("Setup", "Done", "2", "setuplog.ini"));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorAccessDenied);
}

}  // namespace
}  // namespace setup::emulated::test
