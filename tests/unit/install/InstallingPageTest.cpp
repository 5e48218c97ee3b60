// The installing page in the headless frame: the worker expands the packs, runs the sequence
// with its texts, pauses and milestones, and hands over to the completion page; a confirmed
// Cancel at any moment of the installation ends it without a crash or a late output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SetupApp.h"
#include "app/StartupUi.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"
#include "unit/common/WizardFixture.h"
#include "wizard/WizardSheet.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;

class InstallingPageTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    ui = std::make_unique<CStartupUi>(*app);
    machine->SetSleepHook([this](uint32_t ms) { Desktop().Sleep(ms); });
    State().tempDir = Os().Paths().TempPath(260);
    State().installDir = "C:\\Prog";
    State().platformId = win::kVerPlatformWin32Nt;
    // Type 4 has no driver and no registration step: the sequence alone, its texts, pauses and
    // milestones unchanged.
    State().programmerType = 4;
    Os().Files().CreateDirectory(State().installDir);
    WriteSetupIni("[Software]\nVersion=Test\n");
  }
  void TearDown() override {
    ui.reset();
    machine->SetSleepHook(nullptr);
    WizardTest::TearDown();
  }

  std::string PageText(int id) { return Text(Control(Desktop().FindDialog(IDD_INSTALLING), id)); }
  int Progress() {
    return static_cast<int>(
        Desktop().SendMessage(Control(Desktop().FindDialog(IDD_INSTALLING), IDC_INSTALL_PROGRESS),
                              win::kPbmGetPos, 0, 0));
  }
  int ShownPageId() {
    auto* frame = dynamic_cast<CWizardSheet*>(app->GetMainWnd());
    if (frame == nullptr || frame->GetActivePage() == nullptr) return 0;
    return frame->GetActivePage()->GetPageId();
  }
  // Waits until the step line shows text, then runs the check.
  // A step line that never comes fails the test after a minute of virtual time and cancels.
  void AtStep(const std::string& text, std::function<void()> check) {
    user.When(
        [this, text, deadline = uint64_t{0}]() mutable {
          if (deadline == 0) deadline = Desktop().Now() + 60000;
          return PageText(IDC_STEP_TEXT) == text || Desktop().Now() > deadline;
        },
        [this, text, check](CHeadlessWindowSystem& d) {
          if (PageText(IDC_STEP_TEXT) == text) return check();
          ADD_FAILURE() << "the step line never showed \"" << text << "\"; it shows \""
                        << PageText(IDC_STEP_TEXT) << "\"";
          d.EndDialog(d.FindDialog(IDD_SETUP_MAIN), win::kIdCancel);
        });
  }
  // "&Install" on the ready page, before the steps of the test.
  void Install() {
    user.Then([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(IDB_WIZARD_NEXT)); });
  }
  int Run() { return ui->RunWizard({IDD_READY, IDD_INSTALLING, IDD_FINISH}); }

  std::unique_ptr<CStartupUi> ui;
};

TEST_F(InstallingPageTest, SequenceFromThePacksToTheCompletionPage) {
  AddPack("p1.pak", "bin", {100, 200});
  AddPack("p2.pak", "doc", {300});
  WriteHostFile("C:\\Prog\\Setup.ini", "old");
  const uint64_t start = Desktop().Now();

  Install();
  AtStep("Creating shortcuts...", [this] {
    // Every file is out, Setup.ini copied over the old one, and the bar short of 400.
    EXPECT_TRUE(HostExists("C:\\Prog\\doc\\p2.pak0.bin"));
    EXPECT_EQ("[Software]\nVersion=Test\n", ReadHostFile("C:\\Prog\\Setup.ini"));
    EXPECT_EQ("C:\\Prog\\doc\\p2.pak0.bin", PageText(IDC_FILE_TEXT));
    EXPECT_LT(Progress(), 400);
    EXPECT_GT(Progress(), 300);
  });
  AtStep("Setup drivers...", [this] {
    EXPECT_EQ(420, Progress());
    EXPECT_EQ("", PageText(IDC_FILE_TEXT));
  });
  AtStep("Registering...", [this] { EXPECT_EQ(470, Progress()); });
  user.When([this] { return ShownPageId() == IDD_FINISH; },
            [this, start](CHeadlessWindowSystem&) {
              EXPECT_EQ(500, Progress());
              EXPECT_EQ("&Finish", Text(FrameControl(IDB_WIZARD_NEXT)));
              EXPECT_GE(Desktop().Now() - start, 3000u) << "three pauses of a second";
              EXPECT_FALSE(HostExists(State().tempDir + "p1.pak"));
            });
  user.Then([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(IDB_WIZARD_NEXT)); });
  EXPECT_EQ(CWizardSheet::kResultFinished, Run());
  EXPECT_EQ("xxx", ReadHostFile("C:\\Prog\\doc\\p2.pak0.bin").substr(0, 3));
  EXPECT_FALSE(HostExists(State().tempDir + "p2.pak"));
}

TEST_F(InstallingPageTest, WithoutPacksThePageWaitsWithNextDisabled) {
  Install();
  user.When([this] { return Desktop().Now() > 10000; },
            [this](CHeadlessWindowSystem&) {
              EXPECT_EQ(IDD_INSTALLING, ShownPageId());
              EXPECT_EQ("shown disabled", Look(FrameControl(IDB_WIZARD_NEXT)));
              EXPECT_EQ("Static", PageText(IDC_STEP_TEXT));
              EXPECT_EQ(0, Progress());
            });
  user.Then([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(win::kIdCancel)); });
  user.Answer(win::kIdYes);
  EXPECT_EQ(win::kIdCancel, Run());
}

TEST_F(InstallingPageTest, ConfirmedCancelAtAnyMomentEndsTheInstallCleanly) {
  // The moments: at once, while the worker starts on the packs, and in each pause of the
  // sequence (the last one just before the hand-over).
  const std::vector<std::string> moments = {"", "Creating shortcuts...", "Setup drivers...",
                                            "Registering..."};
  for (const std::string& moment : moments) {
    SCOPED_TRACE(moment);
    ResetState();
    State().iniPath = "D:\\Setup.ini";
    State().tempDir = Os().Paths().TempPath(260);
    State().installDir = "C:\\Prog";
    State().platformId = win::kVerPlatformWin32Nt;
    State().programmerType = 4;
    AddPack("c" + std::to_string(moment.size()) + ".pak", "bin", {10, 10, 10});
    Install();
    if (moment.empty()) {
      user.Then([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(win::kIdCancel)); });
    } else {
      AtStep(moment, [this] { Desktop().Click(FrameControl(win::kIdCancel)); });
    }
    user.Answer(win::kIdYes);
    EXPECT_EQ(win::kIdCancel, Run());
    // The worker is gone with the frame: nothing is left that could still reach a window.
    EXPECT_EQ(nullptr, Desktop().FindDialog(IDD_INSTALLING));
  }
}

}  // namespace
}  // namespace setup::testing
