// Counts of Setup.ini as a hostile medium writes them: signed, negative, and far beyond the
// keys the file holds. Each ends in the count the file means, within a bounded number of reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/LanguageDlg.h"
#include "app/SetupApp.h"
#include "payload/PayloadVolumes.h"
#include "platform/WinConstants.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"
#include "unit/common/MachineFixture.h"

namespace setup::testing {
namespace {

// The finish asks nothing of the user on a machine outside the NT family without a restart.
class QuietUi final : public IStartupUi {
 public:
  void InitFramework() override {}
  int RunLanguageDialog() override { return win::kIdOk; }
  int RunPrepareDialog() override { return win::kIdOk; }
  int RunWizard(const std::vector<int>&) override { return 0; }
  int MessageBox(const std::string&, uint32_t) override { return win::kIdOk; }
};

class CountsTest : public MachineTest {
 protected:
  // Writes the file and makes it the current Setup.ini. The readers under test are given no path,
  // so this has to come before them; a second call replaces the text.
  void Ini(const std::string& text) {
    WriteHostFile("D:\\Setup.ini", text);
    State().iniPath = "D:\\Setup.ini";
  }
};

// Runs body and fails when it takes longer than a run of the setup may.
template <typename Body>
void WithinSeconds(int seconds, const std::string& what, Body body) {
  // A steady clock, so that a change of the system time during the body cannot distort the
  // measurement.
  const auto start = std::chrono::steady_clock::now();
  body();
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_LT(spent, std::chrono::seconds(seconds)) << what << " took too long";
}

TEST_F(CountsTest, NumbersAreSignedAndCountsNeverNegative) {
  struct Case {
    const char* value;
    int32_t number;
    int32_t count;
  };
  const Case cases[] = {
      {"3", 3, 3},
      {"-5", -5, 0},
      {"2147483647", INT32_MAX, INT32_MAX},
      {"-2147483648", INT32_MIN, 0},
      {"4294967291", -5, 0},  // wraps at 2^32, as the system's call does
      {"0x10", 16, 16},
      {"abc", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    Ini(std::string("[Disk1]\nNumber=") + c.value + "\n");
    // The same text is read in two ways: as a number it keeps its sign, as a count anything below
    // zero becomes 0. So "4294967291", which is 2^32 - 5, gives -5 and 0.
    EXPECT_EQ(ReadIniNumber(ini::Disk1Number), c.number) << c.value;
    EXPECT_EQ(ReadIniCount(ini::Disk1Number), c.count) << c.value;
  }
}

TEST_F(CountsTest, HeldKeysIncludeEmptyValues) {
  // Being held depends on the key alone, not on its value: an empty value and a dash count as much
  // as "x". File4 and Dir1 have no key at all.
  Ini("[Disk1]\nFile1=\nFile2=-\nFile3=x\n");
  EXPECT_TRUE(IniKeyHeld(ini::Disk1File, 1));
  EXPECT_TRUE(IniKeyHeld(ini::Disk1File, 2));
  EXPECT_TRUE(IniKeyHeld(ini::Disk1File, 3));
  EXPECT_FALSE(IniKeyHeld(ini::Disk1File, 4));
  EXPECT_FALSE(IniKeyHeld(ini::Disk1Dir, 1));
}

TEST_F(CountsTest, LoopsEndAfterARunOfAbsentMembers) {
  struct Case {
    const char* what;
    std::string ini;
    int32_t count;
    int32_t visited;
  };
  // Member 3 has only a Dir key. It counts as held because IniMembersToVisit is given both keys
  // and one of them is enough.
  const std::string three = "[Disk1]\nFile1=a\nFile2=b\nDir3=c\n";
  // Between member 1 and the next held one, kMaxAbsentMembers - 2 members are absent, too few to
  // end the loop.
  const std::string gap = "[Disk1]\nFile1=a\nFile" + std::to_string(kMaxAbsentMembers) + "=b\n";
  // Here members 2 to kMaxAbsentMembers + 1 are absent, exactly a full run, so the loop ends one
  // member before the key.
  const std::string far = "[Disk1]\nFile1=a\nFile" + std::to_string(kMaxAbsentMembers + 2) + "=b\n";
  // The expected value is the smaller of the count and the last held member plus a full run. For
  // the first text the last held member is 3, hence 3 + kMaxAbsentMembers. In the gap case it is
  // member kMaxAbsentMembers itself, and a new run starts after it, which gives twice the
  // constant.
  const Case cases[] = {
      {"count within the keys", three, 2, 2},
      {"a member held by its second key", three, 3, 3},
      {"missing members up to the count", three, 10, 10},
      {"count far beyond the keys", three, 100000, 3 + kMaxAbsentMembers},
      {"the largest count", three, INT32_MAX, 3 + kMaxAbsentMembers},
      {"a gap shorter than the run", gap, 100000, 2 * kMaxAbsentMembers},
      {"a key beyond the run", far, INT32_MAX, 1 + kMaxAbsentMembers},
      {"no keys at all", "", INT32_MAX, kMaxAbsentMembers},
      {"zero", three, 0, 0},
      {"negative", three, -5, 0},
  };
  for (const Case& c : cases) {
    Ini(c.ini);
    WithinSeconds(5, c.what, [&] {
      EXPECT_EQ(IniMembersToVisit(c.count, {&ini::Disk1File, &ini::Disk1Dir}), c.visited) << c.what;
    });
  }
}

TEST_F(CountsTest, LanguageListCountOfItsText) {
  struct Case {
    const char* text;
    int32_t count;
  };
  // Leading blanks and a plus sign are accepted and text after the digits is ignored. Values too
  // large stop at INT32_MAX; they do not wrap as ReadIniNumber does, so 2147483648 does not turn
  // negative and end as 0.
  const Case cases[] = {
      {"2", 2},
      {"  7 languages", 7},
      {"+3", 3},
      {"-5", 0},
      {"abc", 0},
      {"", 0},
      {"2147483647", INT32_MAX},
      {"99999999999999999999999", INT32_MAX},
      {"2147483648", INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageCountOfText(c.text), c.count) << c.text;
}

TEST_F(CountsTest, LanguageListFileOfAHugeCountHoldsTheHeldLanguagesAndARun) {
  Ini("[Language]\nNumber=2147483647\nDescrip1=English\nFile1=Default\n");
  State().installDir = "C:\\Prog";
  State().programmerType = 2;
  WriteHostFile("C:\\Prog\\keep.txt", "");
  WithinSeconds(20, "the language list file", [] { WriteLanguageListFile(); });
  const std::string file = ReadHostFile("C:\\Prog\\Init_LAN.ini");
  // Number is copied as the file gives it, although far fewer members are written.
  EXPECT_NE(file.find("Number=2147483647"), std::string::npos);
  EXPECT_NE(file.find("Descrip1=English"), std::string::npos);
  // Only language 1 is held, so the members written are 1 and the run after it. The last is 1 +
  // kMaxAbsentMembers, and nothing numbered 2 + kMaxAbsentMembers may appear.
  const std::string lastName = "DlgDll" + std::to_string(1 + kMaxAbsentMembers) + "=";
  EXPECT_NE(file.find(lastName), std::string::npos) << file;
  const std::string beyond = "Descrip" + std::to_string(2 + kMaxAbsentMembers) + "=";
  EXPECT_EQ(file.find(beyond), std::string::npos);
  EXPECT_NE(file.find("Select=0"), std::string::npos);
}

TEST_F(CountsTest, NegativeLanguageCountWritesNoMembers) {
  Ini("[Language]\nNumber=-5\nDescrip1=English\n");
  State().installDir = "C:\\Prog";
  State().programmerType = 2;
  WriteHostFile("C:\\Prog\\keep.txt", "");
  WriteLanguageListFile();
  // The number keeps its sign in the copy, while the count taken from it is 0, so Descrip1 is left
  // out. Comparing the whole text also catches any extra line.
  EXPECT_EQ(ReadHostFile("C:\\Prog\\Init_LAN.ini"), "[Language]\r\nNumber=-5\r\nSelect=0\r\n");
}

TEST_F(CountsTest, DeletedFilesOfAHugeCountStopAfterARun) {
  // File40 lies beyond the run of absent members after File1 and stays.
  Ini("[DelFile]\nNumber=2147483647\nFile1=a.txt\nFile40=b.txt\n");
  State().installDir = "C:\\Prog";
  WriteHostFile("C:\\Prog\\a.txt", "a");
  WriteHostFile("C:\\Prog\\b.txt", "b");
  // Platform id 1 is the Windows 95 family, which keeps the finish free of questions to the user.
  State().platformId = 1;
  QuietUi ui;
  CSetupApp app(ui);
  WithinSeconds(5, "the deletions", [&] { app.PerformFinishActions(); });
  EXPECT_FALSE(HostExists("C:\\Prog\\a.txt"));
  // File2 to File39 are 38 absent members, so this holds only while kMaxAbsentMembers is at most
  // 38. With a larger constant the loop would reach File40 and delete b.txt.
  EXPECT_TRUE(HostExists("C:\\Prog\\b.txt"));
}

TEST_F(CountsTest, VolumeMembersOfAHugeCount) {
  Ini("[Disk1]\nNumber=2147483647\nFile1=Data1\nDir1=bin\n");
  // File1 and Dir1 belong to the same member, so together they count once, and the run starts at
  // member 2.
  EXPECT_EQ(VolumeMembersToVisit(), 1 + kMaxAbsentMembers);
  Ini("[Disk1]\nNumber=-5\nFile1=Data1\nDir1=bin\n");
  EXPECT_EQ(VolumeMembersToVisit(), 0);
}

}  // namespace
}  // namespace setup::testing
