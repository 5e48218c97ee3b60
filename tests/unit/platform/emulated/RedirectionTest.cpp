// The file-system redirection of the 32-bit setup on an emulated 64-bit machine: System32
// paths of the process lead to SysWOW64 unless the calling thread has switched that off; a
// 32-bit machine has one system folder and no switch. The machine's own view (its layout and
// its dump) is never redirected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/WinConstants.h"
#include "unit/platform/emulated/MachineFixture.h"

namespace setup::emulated::test {
namespace {

// Sets only the architecture and leaves every other fact at its default.
MachineFacts Machine(uint16_t architecture) {
  MachineFacts facts;
  facts.architecture = architecture;
  return facts;
}

// Which host folder received the file, "System32", "SysWOW64" or "nowhere".
class RedirectionTest : public MachineTest {
 protected:
  // Looks at the host disk directly, so the redirection under test can't colour the answer. The
  // name is relative to the system folder and uses forward slashes, as in "drivers/a.sys". A file
  // present in both folders gives "both", which no test expects, so a stray second copy fails the
  // comparison.
  std::string LandedIn(const std::string& name) const {
    const bool native = std::filesystem::exists(HostC("Windows/System32/" + name));
    const bool wow64 = std::filesystem::exists(HostC("Windows/SysWOW64/" + name));
    if (native && wow64) return "both";
    if (native) return "System32";
    if (wow64) return "SysWOW64";
    return "nowhere";
  }
  // Gives the emulated type, through which the tests reach the redirection switch. Each test calls
  // Make before using it.
  CEmulatedFileSystem& Files() { return machine->FileSystem(); }
};

TEST_F(RedirectionTest, SystemPathsLandWhereTheMachineAndTheThreadSay) {
  // The path is what the process asks for, and the last field is the host folder that must receive
  // the file. The lowercase system32 row shows that the folder is matched in any case.
  const struct {
    uint16_t architecture;
    bool switchedOff;
    const char* path;
    const char* landed;
  } cases[] = {
      {win::kProcessorArchitectureAmd64, false, "C:\\Windows\\System32\\a.dll", "SysWOW64"},
      {win::kProcessorArchitectureAmd64, false, "c:\\WINDOWS\\system32\\drivers\\a.sys",
       "SysWOW64"},
      {win::kProcessorArchitectureAmd64, true, "C:\\Windows\\System32\\drivers\\a.sys", "System32"},
      {win::kProcessorArchitectureIa64, false, "C:\\Windows\\System32\\a.dll", "SysWOW64"},
      // SysWOW64 itself is reached either way.
      {win::kProcessorArchitectureAmd64, false, "C:\\Windows\\SysWOW64\\a.dll", "SysWOW64"},
      {win::kProcessorArchitectureAmd64, true, "C:\\Windows\\SysWOW64\\a.dll", "SysWOW64"},
      {win::kProcessorArchitectureIntel, false, "C:\\Windows\\System32\\drivers\\a.sys",
       "System32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " on architecture " + std::to_string(c.architecture) +
                 (c.switchedOff ? ", redirection off" : ""));
    // The rows count on a fresh disk here. The second row leaves drivers/a.sys in SysWOW64 and the
    // third wants it in System32 alone, so a leftover would turn its answer into "both".
    Make(Machine(c.architecture));
    bool wasOff = true;
    if (c.switchedOff) {
      ASSERT_TRUE(Files().DisableRedirection(&wasOff));
    }
    ASSERT_TRUE(WriteFile(c.path, "x")) << "error " << Files().LastError();
    // All rows run on one thread and the switch belongs to the thread, so the saved state is put
    // back before the next row.
    if (c.switchedOff) {
      ASSERT_TRUE(Files().RevertRedirection(wasOff));
    }
    // Reduces the process path to the part below the system folder, which is the form LandedIn
    // takes. A new row with another file name needs a change here too.
    const std::string name =
        std::string(c.path).find("drivers") != std::string::npos ? "drivers/a.sys" : "a.dll";
    EXPECT_EQ(LandedIn(name), c.landed);
  }
}

TEST_F(RedirectionTest, EveryFileCallIsRedirectedAndOnlyWholeFolderNamesMatch) {
  Make(Machine(win::kProcessorArchitectureAmd64));
  IFileSystem& files = machine->Files();
  // Both files are placed straight on the host, past the redirection. Each folder then holds a
  // name the other lacks, so finding only32.dll and missing only64.dll under the same System32
  // path shows which folder was searched.
  WriteHost(HostC("Windows/SysWOW64/only32.dll"), "32");
  WriteHost(HostC("Windows/System32/only64.dll"), "64");
  EXPECT_TRUE(files.Exists("C:\\Windows\\System32\\only32.dll"));
  EXPECT_FALSE(files.Exists("C:\\Windows\\System32\\only64.dll"));
  EXPECT_EQ(ReadFile("C:\\Windows\\System32\\only32.dll"), "32");
  // Source and destination are both System32 paths, so both have to be redirected: the source
  // exists only in SysWOW64, and LandedIn checks where the copy went.
  EXPECT_TRUE(files.CopyFile("C:\\Windows\\System32\\only32.dll", "C:\\Windows\\System32\\copy.dll",
                             false));
  EXPECT_EQ(LandedIn("copy.dll"), "SysWOW64");
  EXPECT_TRUE(
      files.MoveFile("C:\\Windows\\System32\\copy.dll", "C:\\Windows\\System32\\moved.dll"));
  EXPECT_EQ(LandedIn("moved.dll"), "SysWOW64");
  EXPECT_TRUE(files.DeleteFile("C:\\Windows\\System32\\moved.dll"));
  EXPECT_EQ(LandedIn("moved.dll"), "nowhere");
  // A folder whose name only begins like the system folder is its own.
  EXPECT_TRUE(files.CreateDirectory("C:\\Windows\\System32x"));
  EXPECT_TRUE(std::filesystem::is_directory(HostC("Windows/System32x")));
}

TEST_F(RedirectionTest, TheSwitchIsPerThreadAndNests) {
  Make(Machine(win::kProcessorArchitectureAmd64));
  CEmulatedFileSystem& files = Files();
  EXPECT_TRUE(files.Redirecting()) << "a 32-bit process starts redirected";
  // Each flag starts as the opposite of what is expected, so the checks below also prove that
  // DisableRedirection wrote it.
  bool outer = true, inner = false;
  ASSERT_TRUE(files.DisableRedirection(&outer));
  EXPECT_FALSE(outer) << "the first switch-off saves 'was on'";
  bool otherThreadRedirected = false;
  // The join comes before the flag is read, so the thread has finished writing it. The flag starts
  // false, so only a real answer from the other thread can pass.
  std::thread([&] { otherThreadRedirected = files.Redirecting(); }).join();
  EXPECT_TRUE(otherThreadRedirected) << "another thread keeps its redirection";

  ASSERT_TRUE(files.DisableRedirection(&inner));
  EXPECT_TRUE(inner) << "a second switch-off saves 'was off'";
  // The saved states must go back in reverse order. Reverting outer first would switch redirection
  // on, and reverting inner after it would switch it off again and leave it so.
  ASSERT_TRUE(files.RevertRedirection(inner));
  EXPECT_FALSE(files.Redirecting()) << "reverting the inner switch leaves it off";
  ASSERT_TRUE(files.RevertRedirection(outer));
  EXPECT_TRUE(files.Redirecting());
}

TEST_F(RedirectionTest, AThirtyTwoBitMachineHasNoSwitch) {
  // Both platform families must refuse the switch, since it is the Intel architecture that rules
  // it out.
  for (const uint32_t platform : {win::kVerPlatformWin32Nt, win::kVerPlatformWin32Windows}) {
    MachineFacts facts = Machine(win::kProcessorArchitectureIntel);
    facts.platformId = platform;
    Make(facts);
    bool wasOff = false;
    EXPECT_FALSE(Files().DisableRedirection(&wasOff));
    EXPECT_EQ(Files().LastError(), win::kErrorInvalidFunction);
    // Redirecting is false although nothing was switched off: it tells whether paths are
    // redirected now, not how the switch stands.
    EXPECT_FALSE(Files().Redirecting());
    EXPECT_FALSE(std::filesystem::exists(HostC("Windows/SysWOW64")))
        << "a 32-bit machine has no SysWOW64";
  }
}

TEST_F(RedirectionTest, TheMachineKeepsBothSystemFoldersAndSeesThemUnredirected) {
  Make(Machine(win::kProcessorArchitectureAmd64));
  EXPECT_TRUE(std::filesystem::is_directory(HostC("Windows/System32/drivers")));
  EXPECT_TRUE(std::filesystem::is_directory(HostC("Windows/SysWOW64/drivers")));
  EXPECT_TRUE(Files().Redirecting()) << "making the layout leaves the thread redirected";
  ResolvedPath entry;
  // The thread is still redirected here, yet the key must keep System32. Resolve gives the
  // machine's own view, unlike the file calls tested above, which would go to SysWOW64 for the
  // same path.
  ASSERT_EQ(Files().Resolve("C:\\Windows\\System32\\drivers", &entry), win::kErrorSuccess);
  EXPECT_EQ(entry.key, "C:\\Windows\\System32\\drivers");
}

}  // namespace
}  // namespace setup::emulated::test
