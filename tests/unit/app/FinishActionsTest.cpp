/*
 * Runs the setup's finish step on an emulated machine and judges it by the events recorded, the
 * messages shown and the files left behind. Prepare writes Setup.ini, locates it and sets the
 * installation folder; Finish then uses a second application object, so what carries over between
 * them is the global State(), the machine and the UI object. Tests therefore adjust State() after
 * Prepare and before Finish. The table tests make a new machine for each row, and the last test
 * calls the language list writer directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/common/MachineFixture.h"
#include "app/SetupApp.h"
#include "platform/WinConstants.h"
#include "setup/SetupState.h"
#include "wizard/WizardSheet.h"

namespace setup::testing {
namespace {

// Answers each dialog as if the user had accepted it, so no test waits for input. Message boxes
// are kept as text|style, in the order shown.
class RecordingUi final : public IStartupUi {
 public:
  void InitFramework() override {}
  int RunLanguageDialog() override { return win::kIdOk; }
  int RunPrepareDialog() override { return win::kIdOk; }
  int RunWizard(const std::vector<int>&) override { return CWizardSheet::kResultFinished; }
  int MessageBox(const std::string& text, uint32_t style) override {
    messages.push_back(text + "|" + std::to_string(style));
    return win::kIdOk;
  }
  std::vector<std::string> messages;
};

class FinishTest : public MachineTest {
 protected:
  // A finished run: Setup.ini on the medium, the program installed in C:\Prog.
  void Prepare(const std::string& ini) {
    WriteHostFile("D:\\Setup.ini", ini);
    CSetupApp(ui).LocateSetup();
    State().installDir = "C:\\Prog";
    WriteHostFile("C:\\Prog\\bin\\Prog.exe", "program");
  }
  void Finish() { CSetupApp(ui).PerformFinishActions(); }

  RecordingUi ui;
};

// These are compared as prefixes of an event. The folder is opened with an empty directory, while
// the program starts in the folder it lies in.
constexpr char kOpenFolder[] =
    "ShellExecute verb=\"open\" file=\"C:\\Prog\" parameters=\"\" directory=\"\" show=1";
constexpr char kLaunch[] =
    "ShellExecute verb=\"open\" file=\"C:\\Prog\\bin\\Prog.exe\" parameters=\"\" "
    "directory=\"C:\\Prog\\bin\" show=1";

// A text shorter than the prefix compares unequal, so it needs no length check.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(FinishTest, LaunchOpenOrRestartTable) {
  struct Case {
    uint32_t platform;
    int32_t type;
    int32_t launch;
    bool restart;
    const char* expected;  // the first event, or null for none
  };
  // On platform 2, types 1 and 3 launch the program and type 0 opens the folder, each with launch
  // set; type 2 opens the folder even with launch 0. Types 4 and 5 do nothing, and for type 5 that
  // holds even with a restart asked for. The row {1, 1, 1, true} shows a restart coming before a
  // launch.
  const Case cases[] = {
      {2, 0, 0, true, "EnableShutdownPrivilege"},
      {2, 0, 1, false, kOpenFolder},
      {2, 1, 1, false, kLaunch},
      {2, 3, 1, false, kLaunch},
      {2, 2, 0, false, kOpenFolder},
      {2, 4, 1, false, nullptr},
      {2, 5, 1, true, nullptr},
      {1, 1, 1, true, "EnableShutdownPrivilege"},
      {1, 0, 1, false, nullptr},
      {0, 2, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    MakeMachine(emulated::MachineFacts());
    Prepare("[Exec]\nExecFile=bin\\Prog.exe\n[Language]\nFile1=Default\n");
    State().platformId = c.platform;
    State().programmerType = c.type;
    State().launchProgram = c.launch;
    State().restartNow = c.restart;
    Finish();
    const auto events = Events();
    const std::string where = "platform " + std::to_string(c.platform) + " type " +
                              std::to_string(c.type) + " launch " + std::to_string(c.launch) +
                              " restart " + std::to_string(c.restart);
    if (c.expected == nullptr) {
      EXPECT_TRUE(events.empty()) << where << ": " << (events.empty() ? "" : events[0]);
    } else {
      // ASSERT leaves the test here, so events[0] is not read from an empty list; the remaining
      // rows are then not run either.
      ASSERT_FALSE(events.empty()) << where;
      EXPECT_TRUE(StartsWith(events[0], c.expected)) << where << ": " << events[0];
    }
  }
}

TEST_F(FinishTest, RestartWarnsThenRebootsWhenThePrivilegeIsGranted) {
  struct Case {
    emulated::ShutdownPrivilege privilege;
    bool reboots;
  };
  const Case cases[] = {{emulated::ShutdownPrivilege::Granted, true},
                        {emulated::ShutdownPrivilege::Denied, false},
                        {emulated::ShutdownPrivilege::NoToken, false}};
  for (const Case& c : cases) {
    emulated::MachineFacts facts;
    facts.shutdown = c.privilege;
    MakeMachine(facts);
    // The UI object belongs to the fixture and outlives each row's machine. Without this the
    // second row would find two warnings where one is expected.
    ui.messages.clear();
    Prepare("");
    State().restartNow = true;
    Finish();
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Please close all processes to avoid losing data.|0"});
    const auto events = Events();
    // The reboot is looked for in the last event, since asking for the privilege is recorded ahead
    // of it. The warning above is expected whether or not the privilege is granted.
    const bool rebooted = !events.empty() && StartsWith(events.back(),
                                                        "ExitWindows flags=0x00000006 "
                                                        "reason=0x00000000");
    EXPECT_EQ(rebooted, c.reboots) << (events.empty() ? "no events" : events.back());
  }
}

TEST_F(FinishTest, ListedFilesAreDeleted) {
  // Number promises two entries but only File1 is given, so the second name comes out empty.
  Prepare("[DelFile]\nNumber=2\nFile1=old.txt\n");
  WriteHostFile("C:\\Prog\\old.txt", "x");
  WriteHostFile("C:\\Prog\\keep.txt", "x");
  State().programmerType = 4;  // nothing launched
  Finish();
  EXPECT_FALSE(HostExists("C:\\Prog\\old.txt"));
  // The second entry names installDir with a backslash and nothing: the folder survives.
  EXPECT_TRUE(HostExists("C:\\Prog\\keep.txt"));
  EXPECT_TRUE(HostExists("C:\\Prog\\bin\\Prog.exe"));
}

TEST_F(FinishTest, LanguageLibraryCopyAndItsExceptions) {
  struct Case {
    int32_t type;
    int16_t language;
    const char* file2;
    bool copied;
  };
  // The selection counts from 0 and the File keys from 1, so language 1 means File2: German.dll is
  // copied over Lang.dll. Only types 0 and 1 copy, language 0 does not, and the name Default in
  // either case means there is nothing to copy.
  const Case cases[] = {
      {1, 1, "German", true},   {0, 1, "German", true},  {1, 1, "DEFAULT", false},
      {1, 1, "default", false}, {1, 0, "German", false}, {3, 1, "German", false},
      {2, 1, "German", false},
  };
  for (const Case& c : cases) {
    MakeMachine(emulated::MachineFacts());
    Prepare(std::string("[Language]\nNumber=2\nFile1=Default\nFile2=") + c.file2 +
            "\nDestFile=Lang\n");
    // Both libraries exist in every row with different contents, so a German row that still reads
    // "english" was held back by its type or language, not by a missing source.
    WriteHostFile("C:\\Prog\\bin\\German.dll", "german");
    WriteHostFile("C:\\Prog\\bin\\Lang.dll", "english");
    State().programmerType = c.type;
    State().languageIndex = c.language;
    Finish();
    EXPECT_EQ(ReadHostFile("C:\\Prog\\bin\\Lang.dll"), c.copied ? "german" : "english")
        << "type " << c.type << " language " << c.language << " File2 " << c.file2;
  }
}

TEST_F(FinishTest, LanguageListFileForModelsTwoToFour) {
  const char* ini =
      "[Language]\nNumber=2\nDescrip1=English\nDescrip2=Chinese\nFile1=Default\nFile2=Chs\n"
      "DlgDll1=dlg_en\nDlgDll2=dlg_cn\nMultipro1=mp_en\nMultipro2=mp_cn\nInitDir=bin\n";
  struct Case {
    int32_t type;
    const char* expected;
  };
  // The keys come out grouped by language, not in the order of Setup.ini, and only type 3 carries
  // the Multipro keys. Select is the index counted from 0, so 1 is Chinese.
  const Case cases[] = {
      {3,
       "[Language]\r\nNumber=2\r\nDescrip1=English\r\nFile1=Default\r\nDlgDll1=dlg_en\r\n"
       "Multipro1=mp_en\r\nDescrip2=Chinese\r\nFile2=Chs\r\nDlgDll2=dlg_cn\r\nMultipro2=mp_cn\r\n"
       "Select=1\r\n"},
      {2,
       "[Language]\r\nNumber=2\r\nDescrip1=English\r\nFile1=Default\r\nDlgDll1=dlg_en\r\n"
       "Descrip2=Chinese\r\nFile2=Chs\r\nDlgDll2=dlg_cn\r\nSelect=1\r\n"},
  };
  for (const Case& c : cases) {
    MakeMachine(emulated::MachineFacts());
    Prepare(ini);
    // An earlier list is in place to show that the file is replaced, not merged: neither [Other]
    // nor Old may appear in the result.
    WriteHostFile("C:\\Prog\\bin\\Init_LAN.ini", "[Other]\r\nOld=1\r\n");
    State().programmerType = c.type;
    State().languageIndex = 1;
    State().platformId = 1;  // nothing launched
    Finish();
    EXPECT_EQ(ReadHostFile("C:\\Prog\\bin\\Init_LAN.ini"), c.expected) << "type " << c.type;
  }
}

TEST_F(FinishTest, LanguageListFileWithoutSetupIniOrFolder) {
  // No Setup.ini: an empty Number and the selection; an empty InitDir puts the file into the
  // installation folder itself.
  State().installDir = "C:\\Prog";
  // The file x only serves to make C:\Prog exist, because the list is not written into a missing
  // folder.
  WriteHostFile("C:\\Prog\\x", "");
  State().iniPath = "D:\\Missing\\Setup.ini";
  State().programmerType = 4;
  WriteLanguageListFile();
  EXPECT_EQ(ReadHostFile("C:\\Prog\\Init_LAN.ini"), "[Language]\r\nNumber=\r\nSelect=0\r\n");

  // A folder that does not exist receives nothing.
  Prepare("[Language]\nNumber=1\nInitDir=NoSuchFolder\n");
  WriteLanguageListFile();
  EXPECT_FALSE(HostExists("C:\\Prog\\NoSuchFolder"));
}

}  // namespace
}  // namespace setup::testing
