// The medium builder as its author uses it: the built tool run on host folders, its media read
// back by the setup's own unpacking and expansion.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "payload/ExpandPack.h"
#include "payload/IniReference.h"
#include "payload/PackFormat.h"
#include "payload/PayloadVolumes.h"
#include "setup/SetupState.h"
#include "unit/payload/FakePlatform.h"
#include "unit/payload/ToolRun.h"
#include "unit/payload/ZipBuilder.h"

namespace setup {
namespace {

namespace fs = std::filesystem;
using testing::Mkmedium;
using testing::ReadHost;
using testing::RunCommand;
using testing::ToolRun;
using testing::WriteHost;

// Puts the keys of an ini text into the fake's profile (first occurrence wins).
void LoadIni(test::CFakePlatform& os, const std::string& file, const std::string& text) {
  std::istringstream in(text);
  std::string line, section;
  // Section and key are joined, so Number under [Disk1] and Number under [Icon] count as different
  // keys, while a repeated key in one section keeps its first value.
  std::set<std::string> seen;
  while (std::getline(in, line)) {
    // Lines end in CR LF and getline removes only the LF; a CR left behind would become part of
    // the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // For [Exec] the bracket is found at 5, so 4 characters from position 1 give Exec.
      section = line.substr(1, line.find(']') - 1);
    } else if (size_t eq = line.find('='); eq != std::string::npos) {
      // The line is split at its first equals sign, so a value may hold further ones. Lines with
      // neither a section nor an equals sign are passed over.
      std::string key = line.substr(0, eq);
      if (seen.insert(section + "|" + key).second)
        os.SetIni(file, section, key, line.substr(eq + 1));
    }
  }
}

// Gives each test a small source tree, a template Setup.ini and a folder of its own. Build writes
// the medium to root/out, Check judges it there, and EditIni spoils its Setup.ini in between.
class MediumToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("mkmedium-test-" + std::to_string(getpid()));
    fs::remove_all(root);
    WriteHost(root / "src/readme.txt", "read me\r\n");
    // The three files of bin hold 70000 + 3 + 3 bytes, the 70006 that the list test expects as its
    // total.
    WriteHost(root / "src/bin/Prog.exe", std::string(70000, 'p'));
    WriteHost(root / "src/bin/drv.inf", "inf");
    WriteHost(root / "src/bin/drv.sys", "sys");
    WriteHost(root / "src/doc/manual.txt", "manual");
    // The [Disk1] keys are stale on purpose: the build has to replace them with the volumes it
    // makes, and the other sections have to survive. Line numbers in the expected messages count
    // the built file, where the new [Disk1] has eight lines in place of three.
    WriteHost(root / "template/Setup.ini",
              "[Exec]\r\nExecFile=bin\\Prog.exe\r\n[Disk1]\r\nNumber=7\r\nFile1=old\r\n"
              "[Icon]\r\nNumber=1\r\nObjectFile1=Prog.exe\r\nObjectIcon1=brand.ico\r\n"
              "[SystemFile]\r\nNumber=1\r\nFile1=drv.inf\r\nFile2=drv.sys\r\n");
    WriteHost(root / "template/brand.ico", "icon");
    // 2021-06-15 10:20:07 local time.
    std::tm tm = {};
    // tm_year counts from 1900 and tm_mon from 0, so 121 and 5 mean June 2021. With tm_isdst at
    // -1, mktime works out daylight saving itself, and the time reads 10:20:07 in whatever zone
    // the host has.
    tm.tm_year = 121, tm.tm_mon = 5, tm.tm_mday = 15, tm.tm_hour = 10, tm.tm_min = 20;
    tm.tm_sec = 7, tm.tm_isdst = -1;
    auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    fs::last_write_time(root / "src/bin/Prog.exe", std::chrono::file_clock::from_sys(when));
  }
  void TearDown() override { fs::remove_all(root); }

 public:
  // Public, like EditIni and root, because the fault table's lambdas reach the fixture through a
  // MediumToolTest reference, which gives no access to protected members.
  ToolRun Build() {
    return Mkmedium("build " + (root / "src").string() + " " + (root / "out").string() + " --ini " +
                    (root / "template/Setup.ini").string());
  }
  ToolRun Check() { return Mkmedium("check " + (root / "out").string()); }
  // Replaces the first match only. Number= stands in several sections, so callers put the section
  // header into the search text to hit the right one. A failed assertion here leaves EditIni but
  // does not stop its caller.
  void EditIni(const std::string& from, const std::string& to) {
    std::string ini = ReadHost(root / "out/Setup.ini");
    size_t at = ini.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    WriteHost(root / "out/Setup.ini", ini.replace(at, from.size(), to));
  }

  fs::path root;
};

TEST_F(MediumToolTest, ReferenceDocumentIsTheGeneratedOne) {
  // The document must equal the generated text byte for byte, so a change to the reference fails
  // here until the document is made again.
  EXPECT_EQ(ReadHost(fs::path(SETUP_SOURCE_DIR) / "docs/setup-ini-reference.md"),
            BuildIniReference())
      << "regenerate it: mkmedium reference > docs/setup-ini-reference.md";
}

TEST_F(MediumToolTest, BuiltMediumChecksCleanAndInstallsTheTree) {
  ToolRun built = Build();
  ASSERT_EQ(built.status, 0) << built.output;
  ToolRun checked = Check();
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output.find("error:"), std::string::npos) << checked.output;
  EXPECT_EQ(ReadHost(root / "out/brand.ico"), "icon");
  std::string ini = ReadHost(root / "out/Setup.ini");
  EXPECT_NE(ini.find("[Disk1]\r\nNumber=3\r\nFile1=Data1\r\nDir1=\r\nFile2=Data2\r\nDir2=bin\r\n"
                     "File3=Data3\r\nDir3=doc\r\n"),
            std::string::npos)
      << ini;
  // No trace of the template's volume list may stay, or the setup would look for a volume named
  // old.
  EXPECT_EQ(ini.find("File1=old"), std::string::npos);
  EXPECT_NE(ini.find("[SystemFile]\r\nNumber=1\r\n"), std::string::npos);

  // The setup's own way through the medium, on a Windows of the tests.
  test::CFakePlatform os;
  // The setup code now works on a local object, so the pointer has to be taken back before the
  // test ends. ResetState clears what earlier tests left before the paths are filled in.
  SetOs(&os);
  ResetState();
  os.AddFolder("D:");
  State().setupDir = "D:";
  State().iniPath = "D:\\Setup.ini";
  // The profile is keyed by file path, so the keys must be stored under the very iniPath that the
  // setup reads from.
  LoadIni(os, State().iniPath, ini);
  for (const char* v : {"Data1.zip", "Data2.zip", "Data3.zip"}) {
    os.AddFile(std::string("D:\\") + v, ReadHost(root / "out" / v));
  }
  struct : IUnpackProgress {
    void SetProgressPos(int) override {}
    void SetStatusText(const std::string&) override {}
  } progress;
  CPayloadVolumes volumes(State(), progress);
  // Measuring comes before unpacking, and both work on the shared State. The test does not fill
  // packNames or tempDir itself, yet the expansion below reads both.
  volumes.MeasureVolumes();
  volumes.UnpackVolumes();
  os.AddFolder("C:\\Prog");
  os.AddFolder("C:\\Prog\\bin");
  os.AddFolder("C:\\Prog\\doc");
  struct CountPost : IPackOutput {
    void SetStepText(const std::string&) override {}
    void SetFileText(const std::string&) override {}
    void SetProgress(int) override {}
    void RunPostInstall() override { ++posts; }
    int posts = 0;
  } out;
  // One target per volume, in the order of Dir1 to Dir3. Dir1 is empty, so nothing stands between
  // the two backslashes of the first target. The loop uses the pack's index here, so there may be
  // no more packs than targets.
  const char* targets[] = {"C:\\Prog\\\\", "C:\\Prog\\bin\\", "C:\\Prog\\doc\\"};
  for (size_t i = 0; i < State().packNames.size(); ++i) {
    ExpandPack(State().tempDir + State().packNames[i], targets[i], out);
  }
  // Detaches the fake before it is destroyed; the checks below ask the object directly.
  SetOs(nullptr);
  // Three packs are expanded through the same output, yet the step after installation may run only
  // once.
  EXPECT_EQ(out.posts, 1);
  EXPECT_EQ(os.FileData("C:\\Prog\\readme.txt"), "read me\r\n");
  EXPECT_EQ(os.FileData("C:\\Prog\\bin\\Prog.exe"), std::string(70000, 'p'));
  EXPECT_EQ(os.FileData("C:\\Prog\\doc\\manual.txt"), "manual");
  EXPECT_EQ(os.Times("C:\\Prog\\bin\\Prog.exe").lastWrite,
            test::CFakePlatform::LocalTime(2021, 6, 15, 10, 20, 7))
      << "the pack carries the local time with its seconds";
}

// Each kind of fault on an otherwise sound medium, and what the check says about it.
TEST_F(MediumToolTest, CheckFindsEachKindOfFault) {
  // A fault and its message: spoil changes the medium in root/out, expected is a part of one
  // output line, and error picks the prefix and whether the check must fail.
  struct Case {
    const char* what;
    std::function<void(MediumToolTest&)> spoil;
    bool error;
    const char* expected;
  } cases[] = {
      {"value cut",
       [](MediumToolTest& t) {
         t.EditIni("[Icon]", "[RegIni]\r\nProductName=A product name, 30 characters.\r\n[Icon]");
       },
       false, "[RegIni] ProductName (line 12): 30 characters; the product registration reads 19"},
      {"count", [](MediumToolTest& t) { t.EditIni("[Icon]\r\nNumber=1", "[Icon]\r\nNumber=2"); },
       false, "[Icon] Number is 2 but ObjectFile2 is missing"},
      // A count far beyond the keys costs the setup 32 empty members, and the check one line.
      {"huge count",
       [](MediumToolTest& t) { t.EditIni("[Icon]\r\nNumber=1", "[Icon]\r\nNumber=2147483647"); },
       false,
       "[Icon] Number is 2147483647, but the setup stops at member 33, the last of 32 in a row "
       "without keys"},
      {"negative count",
       [](MediumToolTest& t) { t.EditIni("[Icon]\r\nNumber=1", "[Icon]\r\nNumber=-5"); }, false,
       "[Icon] ObjectIcon1 (line 14): not read, [Icon] Number is 0"},
      {"beyond count",
       [](MediumToolTest& t) {
         t.EditIni("ObjectIcon1=brand.ico", "ObjectIcon1=brand.ico\r\nObjectIcon3=x.ico");
       },
       false, "[Icon] ObjectIcon3 (line 15): not read, [Icon] Number is 1"},
      {"missing volume", [](MediumToolTest& t) { fs::remove(t.root / "out/Data2.zip"); }, true,
       "volume 2: Data2.zip is missing"},
      {"missing icon", [](MediumToolTest& t) { fs::remove(t.root / "out/brand.ico"); }, true,
       "[Icon] ObjectIcon1 (line 14): the icon file brand.ico is not on the medium"},
      {"not a pack",
       [](MediumToolTest& t) {
         // The record head promises 100 bytes and only 3 follow, so the pack stops inside the
         // file's data. The zip around it is well formed, which leaves the pack as the one thing
         // wrong.
         std::string pack = "TPAK" + pack::CPackWriter::EncodeRecordHead("a.txt", 100, 0) + "abc";
         WriteHost(t.root / "out/Data3.zip", test::MakeZip({{"Data3.pak", pack}}));
       },
       true, "Data3.zip: its pack Data3.pak ends inside the data of \"a.txt\""},
      {"sizes",
       [](MediumToolTest& t) {
         // The head's 3 bytes are filled by abc, so xy is left over as the 2 bytes the message
         // counts.
         std::string pack =
             "TPAK" + pack::CPackWriter::EncodeRecordHead("a.txt", 3, 0) + "abc" + "xy";
         WriteHost(t.root / "out/Data3.zip", test::MakeZip({{"Data3.pak", pack}}));
       },
       true, "Data3.zip: its pack Data3.pak holds 2 bytes after its last record"},
      {"exec",
       [](MediumToolTest& t) { t.EditIni("ExecFile=bin\\Prog.exe", "ExecFile=bin\\Gone.exe"); },
       true, "[Exec] ExecFile (line 2): bin\\Gone.exe is not in the payload"},
      {"driver", [](MediumToolTest& t) { t.EditIni("File2=drv.sys", "File2=other.sys"); }, true,
       "[SystemFile] File2 (line 18): bin\\other.sys is not in the payload"},
      {"dir parent", [](MediumToolTest& t) { t.EditIni("Dir3=doc", "Dir3=man\\doc"); }, true,
       "[Disk1] Dir3 (line 10): man\\doc lies in man, which no earlier volume creates"},
  };
  ASSERT_EQ(Build().status, 0);
  // The medium is built once and kept aside; each case begins with a fresh copy, so faults do not
  // add up.
  fs::copy(root / "out", root / "good", fs::copy_options::recursive);
  for (const Case& c : cases) {
    fs::remove_all(root / "out");
    fs::copy(root / "good", root / "out", fs::copy_options::recursive);
    c.spoil(*this);
    ToolRun checked = Check();
    SCOPED_TRACE(c.what);
    // The prefix is part of the search, so a finding with the right words but the wrong severity
    // fails the case.
    EXPECT_NE(checked.output.find(std::string(c.error ? "error: " : "warning: ") + c.expected),
              std::string::npos)
        << checked.output;
    EXPECT_EQ(checked.status != 0, c.error) << checked.output;
  }
}

TEST_F(MediumToolTest, TimesOutside1980To2107AreAnErrorNamingTheFile) {
  std::tm tm = {};
  // The year 75 means 1975. Midnight on 2 January lies far enough from the turn of the year that
  // no time zone moves it into 1974.
  tm.tm_year = 75, tm.tm_mon = 0, tm.tm_mday = 2, tm.tm_isdst = -1;
  fs::last_write_time(
      root / "src/doc/manual.txt",
      std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&tm))));
  ToolRun built = Build();
  EXPECT_NE(built.status, 0);
  EXPECT_NE(built.output.find("manual.txt: its time (year 1975) is outside 1980 to 2107"),
            std::string::npos)
      << built.output;
}

TEST_F(MediumToolTest, ListShowsTheRecordsOfAVolumesPack) {
  ASSERT_EQ(Build().status, 0);
  // Data2 is the volume made from bin, the second folder after the tree's root.
  ToolRun listed = Mkmedium("list " + (root / "out/Data2.zip").string());
  EXPECT_EQ(listed.status, 0) << listed.output;
  // The odd second 07 must come through; a DOS time, which counts in steps of two seconds, could
  // not hold it.
  EXPECT_NE(listed.output.find("       70000  2021-06-15 10:20:07  Prog.exe"), std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("3 records, 70006 data bytes"), std::string::npos) << listed.output;
}

}  // namespace
}  // namespace setup
