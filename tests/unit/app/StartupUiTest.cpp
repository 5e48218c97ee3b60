// The start-up on the framework's windows: the language dialog, the preparing step, the wizard
// with its page objects by id, the frame as the main window during its run, and the pages that
// outlive the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "unit/common/WizardFixture.h"
#include "app/SetupApp.h"
#include "app/StartupUi.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"
#include "wizard/WizardSheet.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;

class StartupUiTest : public WizardTest {
 protected:
  void TearDown() override {
    ui.reset();
    WizardTest::TearDown();
  }
  void SetUp() override {
    WizardTest::SetUp();
    ui = std::make_unique<CStartupUi>(*app);
  }
  void Click(int frameControlId) {
    user.Then([this, frameControlId](CHeadlessWindowSystem& d) {
      d.Click(FrameControl(frameControlId));
    });
  }
  int ShownPage() {
    auto* frame = dynamic_cast<CWizardSheet*>(app->GetMainWnd());
    if (frame == nullptr || frame->GetActivePage() == nullptr) return 0;
    return frame->GetActivePage()->GetPageId();
  }

  std::unique_ptr<CStartupUi> ui;
  std::vector<std::string> log;
};

TEST_F(StartupUiTest, PreparingStepGivenReplacesThePreparingDialog) {
  for (int result : {win::kIdOk, win::kIdCancel}) {
    ui->SetPrepareStep([result] { return result; });
    EXPECT_EQ(result, ui->RunPrepareDialog());
  }
}

TEST_F(StartupUiTest, WizardRunsThePagesByIdWithTheFrameAsMainWindow) {
  ui->SetPageFactory(IDD_TASKS,
                     [this](int id) { return std::make_unique<CRecordingPage>(id, log); });
  CWizardPage* destination = ui->KeptPage(IDD_DESTINATION);
  CWizardPage* ready = ui->KeptPage(IDD_READY);
  ASSERT_NE(nullptr, destination);
  ASSERT_NE(nullptr, ready);
  EXPECT_EQ(nullptr, ui->KeptPage(IDD_TASKS));

  user.Then([this](CHeadlessWindowSystem&) {
    ASSERT_NE(nullptr, app->GetMainWnd());
    EXPECT_EQ(Desktop().FindDialog(IDD_SETUP_MAIN), app->GetMainWnd()->GetSafeHwnd());
    EXPECT_EQ(IDD_WELCOME, ShownPage());
  });
  for (int expected : {IDD_LICENSE, IDD_DESTINATION, IDD_TASKS, IDD_READY}) {
    Click(IDB_WIZARD_NEXT);
    user.Then([this, expected](CHeadlessWindowSystem&) { EXPECT_EQ(expected, ShownPage()); });
  }
  user.Then([this, destination](CHeadlessWindowSystem&) {
    // The kept page is the one the frame showed.
    EXPECT_TRUE(destination->IsCreated());
  });
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);

  EXPECT_EQ(win::kIdCancel, ui->RunWizard(WizardPageList(false, win::kVerPlatformWin32Nt, 1)));
  EXPECT_EQ(nullptr, app->GetMainWnd()) << "the ended frame is still the main window";
  // The tasks page came from its factory; the kept pages outlive the run.
  EXPECT_EQ("139:init", log.empty() ? "" : log.front());
  EXPECT_EQ(destination, ui->KeptPage(IDD_DESTINATION));
  EXPECT_EQ(ready, ui->KeptPage(IDD_READY));
  EXPECT_FALSE(destination->IsWindow());
}

TEST_F(StartupUiTest, SetupRunsTheLanguageDialogThenTheWizard) {
  WriteSetupIni(
      "[Language]\nNumber=2\nDescrip1=English\nDescrip2=Chinese\n"
      "[Software]\nVersion=Control Software\n");
  user.Then([this](CHeadlessWindowSystem& d) {
    WindowHandle dialog = d.TopModalDialog();
    ASSERT_EQ(IDD_LANGUAGE, d.Find(dialog)->templateId);
    d.SelectComboItem(d.FindControl(dialog, IDC_LANGUAGE_COMBO), 1);
  });
  user.Then(
      [](CHeadlessWindowSystem& d) { d.Click(d.FindControl(d.TopModalDialog(), win::kIdOk)); });
  user.Then([this](CHeadlessWindowSystem& d) {
    EXPECT_EQ("Control Software", d.GetWindowText(d.TopModalDialog()));
    EXPECT_EQ(IDD_WELCOME, ShownPage());
    // The About item speaks the language chosen.
    EXPECT_EQ("关于安装程序(&A)...", d.Find(d.TopModalDialog())->systemMenu.at(1).text);
  });
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);

  // The payload is not this test's business.
  ui->SetPrepareStep([] { return win::kIdOk; });
  CSetupApp setupApp(*ui);
  EXPECT_FALSE(setupApp.InitInstance());
  EXPECT_EQ(1, State().languageIndex);
}

TEST_F(StartupUiTest, CancelInTheLanguageDialogShowsNoWizard) {
  user.Then(
      [](CHeadlessWindowSystem& d) { d.Click(d.FindControl(d.TopModalDialog(), win::kIdCancel)); });
  // A wizard shown after this would find the user's steps used up and fail the test.
  CSetupApp setupApp(*ui);
  EXPECT_FALSE(setupApp.InitInstance());
  EXPECT_TRUE(Desktop().MessageBoxes().empty());
}

}  // namespace
}  // namespace setup::testing
