/*
 * Checks the start-up logic on an emulated machine, with the dialogs and the wizard replaced by
 * canned results. Tests choose machine facts or write Setup.ini, call single steps of CSetupApp or
 * the whole InitInstance, and read the outcome from State(), the machine's events or the calls the
 * scripted UI recorded. State and platform are global, so tables whose rows could hide each
 * other's leftovers make a new machine per row. LocateSetup, which sets the ini path, is called
 * before ReadRunValues.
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

// Plays the three modal runs with fixed results and records what the start-up asked.
class ScriptedUi final : public IStartupUi {
 public:
  // The defaults carry a run through to the finish; a test changes only the result at which the
  // run should turn off.
  int languageResult = win::kIdOk;
  int prepareResult = win::kIdOk;
  int wizardResult = CWizardSheet::kResultFinished;
  // Compared as a whole list, so a call too many, a missing one or a wrong order fails alike.
  std::vector<std::string> calls;
  std::vector<int> pages;
  std::vector<std::string> messages;

  void InitFramework() override { calls.push_back("init"); }
  int RunLanguageDialog() override {
    calls.push_back("language");
    return languageResult;
  }
  int RunPrepareDialog() override {
    calls.push_back("prepare");
    return prepareResult;
  }
  int RunWizard(const std::vector<int>& pageIds) override {
    calls.push_back("wizard");
    pages = pageIds;
    return wizardResult;
  }
  int MessageBox(const std::string& text, uint32_t style) override {
    messages.push_back(text + " style=" + std::to_string(style));
    return win::kIdOk;
  }
};

class StartupTest : public MachineTest {
 protected:
  // The executable's path is a fact given when the machine is created, so the machine from SetUp
  // is replaced. Its folder and the setup state start afresh.
  void UseSetupAt(const std::string& exe) {
    emulated::MachineFacts facts;
    facts.setupExe = exe;
    MakeMachine(facts);
  }
  ScriptedUi ui;
};

// A plain TEST without a machine: the page list depends on the three arguments alone.
TEST(WizardPageListTest, PagesFollowEditionPlatformAndModel) {
  struct Case {
    bool oem;
    uint32_t platform;
    int32_t type;
    std::vector<int> pages;
  };
  const std::vector<int> head = {135, 136, 137, 139, 140, 141};
  // The OEM edition drops page 136 and keeps the rest in order.
  const std::vector<int> oemHead = {135, 137, 139, 140, 141};
  // The list is taken by value, so head and oemHead stay unchanged for the next row.
  auto with = [](std::vector<int> pages, int last) {
    pages.push_back(last);
    return pages;
  };
  // The last page is 130 only where the platform is 2 and the type is not 0; the other rows end in
  // 146. Platform 2 with type 0 and platform 1 with type 1 each miss one of the two conditions.
  const Case cases[] = {
      {false, 2, 0, with(head, 146)},   {false, 2, 1, with(head, 130)},
      {false, 2, 5, with(head, 130)},   {false, 1, 1, with(head, 146)},
      {false, 0, 3, with(head, 146)},   {true, 2, 0, with(oemHead, 146)},
      {true, 2, 4, with(oemHead, 130)}, {true, 1, 2, with(oemHead, 146)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WizardPageList(c.oem, c.platform, c.type), c.pages)
        << "oem=" << c.oem << " platform=" << c.platform << " type=" << c.type;
  }
}

TEST_F(StartupTest, ArchitectureDecidesIs64BitOs) {
  struct Case {
    uint16_t architecture;
    bool nativeInfo;
    bool expected;
  };
  // Architecture 9 appears twice: without the native system query the same machine counts as not
  // 64-bit.
  const Case cases[] = {{9, true, true},  {6, true, true},   {7, true, true},
                        {0, true, false}, {12, true, false}, {9, false, false}};
  for (const Case& c : cases) {
    emulated::MachineFacts facts;
    facts.architecture = c.architecture;
    facts.nativeSystemInfo = c.nativeInfo;
    // Resets the state too, so a true from the row before cannot stand in for this row's answer.
    MakeMachine(facts);
    CSetupApp app(ui);
    app.DetectPlatform();
    EXPECT_EQ(State().is64BitOs, c.expected)
        << "architecture " << c.architecture << " native info " << c.nativeInfo;
  }
}

TEST_F(StartupTest, PlatformIdComesFromTheVersionQuery) {
  emulated::MachineFacts facts;
  // The default facts describe NT, so a 1 in the state shows that the fact was read.
  facts.platformId = 1;
  MakeMachine(facts);
  CSetupApp(ui).DetectPlatform();
  EXPECT_EQ(State().platformId, 1u);
}

TEST_F(StartupTest, SetupDirIsTheExecutablesFolder) {
  WriteHostFile("D:\\Medium\\Setup.ini", "");
  UseSetupAt("D:\\Medium\\Setup.exe");
  CSetupApp(ui).LocateSetup();
  EXPECT_EQ(State().setupDir, "D:\\Medium");
  EXPECT_EQ(State().iniPath, "D:\\Medium\\Setup.ini");
  EXPECT_EQ(Os().Paths().CurrentDirectory(), "D:\\Medium");
}

TEST_F(StartupTest, SetupAtADriveRootKeepsOnlyTheDrive) {
  UseSetupAt("D:\\Setup.exe");
  // Written after UseSetupAt, since making a machine removes the folder of the previous one.
  WriteHostFile("D:\\Setup.ini", "[RegIni]\nCompany=Root\n");
  CSetupApp app(ui);
  app.LocateSetup();
  app.ReadRunValues();
  // No backslash is kept after the drive, so joining with "\\Setup.ini" gives exactly one
  // separator. The company also shows that the file at that path is really read, and its value
  // lowercased.
  EXPECT_EQ(State().setupDir, "D:");
  EXPECT_EQ(State().iniPath, "D:\\Setup.ini");
  EXPECT_EQ(State().company, "root");
}

TEST_F(StartupTest, RunValuesAndTheirDefaults) {
  struct Case {
    const char* ini;
    bool oem;
    const char* company;
    int32_t type;
  };
  // The default company applies when the file or the key is missing, but an empty value stays
  // empty. Section and key names match in any case. The company is lowercased and cut at 19
  // characters: the 26 letters end at "s". A type that is not a number reads as 0.
  const Case cases[] = {
      {nullptr, false, "tarnel", 0},
      {"", false, "tarnel", 0},
      {"[regini]\ncompany=TARNEL\n", false, "tarnel", 0},
      {"[RegIni]\nCompany=\n", false, "", 0},
      {"[RegIni]\nCompany=AbcdefghijKlmnopqrsTuvwxyz\n", false, "abcdefghijklmnopqrs", 0},
      {"[OEM]\nType=1\n[Programmer]\nType=3\n", true, "tarnel", 3},
      {"[OEM]\nType=0\n[Programmer]\nType=x\n", false, "tarnel", 0},
  };
  for (const Case& c : cases) {
    MakeMachine(emulated::MachineFacts());
    // No file at all is a case of its own, apart from the empty file of the second row.
    if (c.ini != nullptr) WriteHostFile("D:\\Setup.ini", c.ini);
    CSetupApp app(ui);
    app.LocateSetup();
    app.ReadRunValues();
    const std::string ini = c.ini ? c.ini : "(no Setup.ini)";
    EXPECT_EQ(State().oemMode, c.oem) << ini;
    EXPECT_EQ(State().company, c.company) << ini;
    EXPECT_EQ(State().programmerType, c.type) << ini;
  }
}

TEST_F(StartupTest, ThreadLocaleFollowsTheLanguage) {
  // Only index 1 gives 1028; index 7, beyond the usual choices, falls back to 1033. The machine is
  // kept between rows, so index 2 after index 1 also proves that the locale is set back.
  const std::pair<int16_t, uint32_t> cases[] = {{0, 1033}, {1, 1028}, {2, 1033}, {7, 1033}};
  for (const auto& [index, lcid] : cases) {
    State().languageIndex = index;
    CSetupApp(ui).ApplyThreadLocale();
    EXPECT_EQ(Os().System().ThreadLocale(), lcid) << "language index " << index;
  }
}

TEST_F(StartupTest, RunStopsAtEachCancel) {
  struct Case {
    int language, prepare, wizard;
    std::vector<std::string> calls;
    bool finishActions;
  };
  const std::vector<std::string> all = {"init", "language", "prepare", "wizard"};
  // In the first two columns 1 is OK and 2 is Cancel. A wizard result of 1 is not enough for the
  // finish actions: they need kResultFinished, as the last two rows show.
  const Case cases[] = {
      {2, 1, CWizardSheet::kResultFinished, {"init", "language"}, false},
      {1, 2, CWizardSheet::kResultFinished, {"init", "language", "prepare"}, false},
      {1, 1, 2, all, false},
      {1, 1, 1, all, false},
      {1, 1, CWizardSheet::kResultFinished, all, true},
  };
  for (const Case& c : cases) {
    // The events belong to the machine, so a new one keeps the finish actions of one row out of
    // the next.
    MakeMachine(emulated::MachineFacts());
    ScriptedUi scripted;
    scripted.languageResult = c.language;
    scripted.prepareResult = c.prepare;
    scripted.wizardResult = c.wizard;
    // False in every row, finished or not; the calls and events tell the outcomes apart.
    EXPECT_FALSE(CSetupApp(scripted).InitInstance());
    EXPECT_EQ(scripted.calls, c.calls);
    // With the defaults (NT, programmer type 0, no restart) the finish actions end by opening
    // the installation folder: an event exactly when they ran.
    EXPECT_EQ(!Events().empty(), c.finishActions) << "wizard result " << c.wizard;
  }
}

TEST_F(StartupTest, CancelInTheLanguageDialogLeavesTheTemporaryFolderAlone) {
  ui.languageResult = win::kIdCancel;
  const auto temp = Host(machine->Facts().TempDir() + "\\");
  // The {} is the end iterator. Only the number of entries is compared, and counting throws if the
  // folder does not exist.
  const auto before = std::distance(std::filesystem::directory_iterator(temp), {});
  CSetupApp(ui).InitInstance();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp), {}), before);
  EXPECT_TRUE(Events().empty());
}

TEST_F(StartupTest, WizardGetsThePageListOfTheRun) {
  WriteHostFile("D:\\Setup.ini", "[OEM]\nType=1\n[Programmer]\nType=2\n");
  // The page list is recorded before the result is returned, so Cancel keeps the finish actions
  // out without losing it.
  ui.wizardResult = win::kIdCancel;
  CSetupApp(ui).InitInstance();
  // OEM leaves out 136, and type 2 on the default NT platform ends the list with 130.
  EXPECT_EQ(ui.pages, (std::vector<int>{135, 137, 139, 140, 141, 130}));
}

}  // namespace
}  // namespace setup::testing
