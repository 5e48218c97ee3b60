// Faults of the machine during the installation, on the emulated machine behind the fault
// platform: a disk that fills up, target files that are read-only or locked, a pack that
// cannot be opened, a copy that is refused, a registry key that cannot be created or a value
// that cannot be set. Each run either stops short on the installing page, where Cancel still
// ends the setup, or completes without the refused step, after the message boxes the steps
// show from the worker; the worker never crashes and no file outside the packs' targets
// changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/StartupUi.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"
#include "unit/common/WizardFixture.h"
#include "wizard/WizardSheet.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;

constexpr char kIni[] =
    "[Software]\nVersion=Faults\n[Exec]\nExecFile=bin\\Prog.exe\n[Shortcut]\nDescript1=Faults\n"
    "Descript2=Faults\nMenuFolder=Faults\n[RegIni]\nCompany=Tarnel\nProductName=Faults\nType=1\n"
    "[Programmer]\nType=1\n[SystemFile]\nNumber=0\n";
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Faults";

class MachineFaultsTest : public WizardTest {
 public:
  // What a case arranges before the install.
  CFaultPlatform& Faults() { return *faults; }
  void PutFile(const std::string& path, const std::string& content) {
    WriteHostFile(path, content);
  }

 protected:
  void SetUp() override {
    WizardTest::SetUp();
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
    ui = std::make_unique<CStartupUi>(*app);
    machine->SetSleepHook([this](uint32_t ms) { Desktop().Sleep(ms); });
  }
  void TearDown() override {
    ui.reset();
    machine->SetSleepHook(nullptr);
    SetOs(machine.get());
    WizardTest::TearDown();
    faults.reset();
  }

  // A fresh state with two packs of three files each in the temporary folder.
  void Prepare() {
    ResetState();
    State().iniPath = "D:\\Setup.ini";
    WriteSetupIni(kIni);
    State().tempDir = Os().Paths().TempPath(260);
    State().installDir = "C:\\Prog";
    State().platformId = win::kVerPlatformWin32Nt;
    State().programmerType = 1;
    Os().Files().CreateDirectory(State().installDir);
    AddPack("a.pak", "bin", {100, 200, 300});
    AddPack("b.pak", "doc", {50, 50, 50});
  }

  int ShownPageId() {
    auto* frame = dynamic_cast<CWizardSheet*>(app->GetMainWnd());
    if (frame == nullptr || frame->GetActivePage() == nullptr) return 0;
    return frame->GetActivePage()->GetPageId();
  }

  // Installs from the ready page and waits a minute of virtual time: the completion page, or
  // the installing page that stopped short, where the user cancels.
  int InstallAndSee(int* shown) {
    user.Then([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(IDB_WIZARD_NEXT)); });
    user.When(
        [this, deadline = uint64_t{0}]() mutable {
          if (deadline == 0) deadline = Desktop().Now() + 60000;
          return ShownPageId() == IDD_FINISH || Desktop().Now() > deadline;
        },
        [this, shown](CHeadlessWindowSystem& d) {
          *shown = ShownPageId();
          if (*shown == IDD_FINISH) {
            d.Click(FrameControl(IDB_WIZARD_NEXT));
            return;
          }
          EXPECT_EQ("shown disabled", Look(FrameControl(IDB_WIZARD_NEXT)));
          d.Click(FrameControl(win::kIdCancel));
        });
    return ui->RunWizard({IDD_READY, IDD_INSTALLING, IDD_FINISH});
  }

  bool UninstallEntry() {
    RegKey key = 0;
    const long result =
        Os().Registry().OpenKey(win::kHkeyLocalMachine, kUninstallKey, win::kKeyRead, &key);
    if (result == win::kErrorSuccess) Os().Registry().CloseKey(key);
    return result == win::kErrorSuccess;
  }

  std::unique_ptr<CFaultPlatform> faults;
  std::unique_ptr<CStartupUi> ui;
};

TEST_F(MachineFaultsTest, EachFaultEndsOnAPageTheUserCanLeave) {
  struct Case {
    const char* what;
    std::function<void(MachineFaultsTest&)> arrange;
    bool completes;                  // the completion page comes
    std::vector<std::string> boxes;  // the texts of the run's message boxes, each answered OK
    const char* keptFile;            // a file of the target that must keep "keep", or null
    bool registers = true;           // a run that completes leaves its uninstall entry
  };
  const Case cases[] = {
      {"no fault", [](MachineFaultsTest&) {}, true, {}, nullptr},
      {"disk full in the middle of a file",
       [](MachineFaultsTest& t) { t.Faults().FailWritePartly(2, 7, true, win::kErrorDiskFull); },
       false, {}, nullptr},
      {"disk full at the first write",
       [](MachineFaultsTest& t) {
         t.Faults().FailCall(FaultKind::Write, 1, true, win::kErrorDiskFull);
       },
       false, {}, nullptr},
      {"disk full at the last pack only",
       [](MachineFaultsTest& t) {
         t.Faults().FailCall(FaultKind::Write, 6, true, win::kErrorDiskFull);
       },
       false, {}, nullptr},
      {"a read-only target file",
       [](MachineFaultsTest& t) {
         t.PutFile("C:\\Prog\\bin\\a.pak1.bin", "keep");
         ASSERT_TRUE(
             Os().Files().SetAttributes("C:\\Prog\\bin\\a.pak1.bin", win::kFileAttributeReadonly));
       },
       false, {}, "C:\\Prog\\bin\\a.pak1.bin"},
      {"a locked target file",
       [](MachineFaultsTest& t) {
         t.PutFile("C:\\Prog\\bin\\a.pak0.bin", "keep");
         // The pack opens first, then its first target.
         t.Faults().FailCall(FaultKind::Open, 2, false, win::kErrorSharingViolation);
       },
       false, {}, "C:\\Prog\\bin\\a.pak0.bin"},
      {"a pack that cannot be opened",
       [](MachineFaultsTest& t) { t.Faults().FailCall(FaultKind::Open, 1, false); }, false, {},
       nullptr},
      {"Setup.ini cannot be copied",
       [](MachineFaultsTest& t) { t.Faults().FailCall(FaultKind::Copy, 1, true); }, true, {},
       nullptr},
      {"no registry key can be created",
       [](MachineFaultsTest& t) { t.Faults().FailCall(FaultKind::RegCreate, 1, true); }, true,
       {"Create Tarnel RegItem error"}, nullptr, false},
      {"no registry value can be set",
       [](MachineFaultsTest& t) { t.Faults().FailCall(FaultKind::RegSet, 1, true); }, true,
       {"Could not create software logo", "Could not set the DisplayName.",
        "Could not set the UnistallString.", "Could not set the UnistallString.",
        "Could not set the UnistallString.", "Could not set the UnistallString."},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeMachine(emulated::MachineFacts());
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
    machine->SetSleepHook([this](uint32_t ms) { Desktop().Sleep(ms); });
    Prepare();
    c.arrange(*this);
    for (size_t i = 0; i < c.boxes.size(); ++i) user.Answer(win::kIdOk);
    if (!c.completes) user.Answer(win::kIdYes);  // "Are you sure you want to exit?"
    const size_t boxesBefore = Desktop().MessageBoxes().size();
    int shown = 0;
    const int result = InstallAndSee(&shown);
    EXPECT_EQ(c.completes ? CWizardSheet::kResultFinished : win::kIdCancel, result);
    EXPECT_EQ(c.completes ? IDD_FINISH : IDD_INSTALLING, shown);
    EXPECT_EQ(nullptr, Desktop().FindDialog(IDD_INSTALLING)) << "the worker outlived the frame";
    if (c.keptFile != nullptr) {
      EXPECT_EQ("keep", ReadHostFile(c.keptFile));
    }
    std::vector<std::string> texts;
    const auto boxes = Desktop().MessageBoxes();
    for (size_t i = boxesBefore; i < boxes.size(); ++i) {
      if (boxes[i].text != "Are you sure you want to exit?") texts.push_back(boxes[i].text);
    }
    EXPECT_EQ(c.boxes, texts);
    // The registration comes last: a run that stopped short registers nothing.
    EXPECT_EQ(c.completes && c.registers, UninstallEntry());
    EXPECT_TRUE(user.Done());
  }
}

}  // namespace
}  // namespace setup::testing
