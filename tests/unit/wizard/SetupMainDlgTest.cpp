// The setup's frame beyond navigation: its title from Setup.ini, the About item of the system
// menu and the About box, the window icons and the minimized window's painting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "unit/common/WizardFixture.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"
#include "wizard/SetupMainDlg.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;

// Runs the whole frame with the welcome page. A test queues its steps with Do and CancelConfirmed
// and then calls Run, which plays them in that order while the dialog is open.
class SetupMainDlgTest : public WizardTest {
 protected:
  void TearDown() override {
    frame.reset();
    page.reset();
    WizardTest::TearDown();
  }

  // Runs the frame with the welcome page; the steps end it.
  int Run() {
    page = std::make_unique<CWizardPage>(IDD_WELCOME);
    frame = std::make_unique<CSetupMainDlg>();
    frame->AddPage(*page, IDD_WELCOME);
    // The application holds a plain pointer to the frame, so it is set for the run and cleared
    // again before the frame can be replaced or destroyed.
    app->SetMainWnd(frame.get());
    const int result = static_cast<int>(frame->DoModal());
    app->SetMainWnd(nullptr);
    return result;
  }
  // Only queues the step. The frame does not exist yet when a test calls this before Run, so steps
  // must reach it through the fixture and not through a pointer taken earlier.
  void Do(std::function<void(CHeadlessWindowSystem&)> step) { user.Then(std::move(step)); }
  // Must be the last thing queued: the Cancel click and the yes to its question are what make
  // DoModal return.
  void CancelConfirmed() {
    Do([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(win::kIdCancel)); });
    user.Answer(win::kIdYes);
  }
  // Usable from within a step, while the frame window exists. What a test needs after Run has to
  // be copied out.
  const headless::HeadlessWindow& Frame() { return *Desktop().Find(frame->GetSafeHwnd()); }

  std::unique_ptr<CWizardPage> page;
  std::unique_ptr<CSetupMainDlg> frame;
};

TEST_F(SetupMainDlgTest, TitleIsTheVersionCutAt99Characters) {
  const std::string ninetyNine(99, 'v');
  struct Case {
    std::string ini;
    std::string title;
  } cases[] = {
      {"", ""},
      {"[Software]\nVersion=Control Software 6.2\n", "Control Software 6.2"},
      {"[Software]\nVersion=" + ninetyNine + "\n", ninetyNine},
      {"[Software]\nVersion=" + ninetyNine + "xyz\n", ninetyNine},
  };
  for (const Case& c : cases) {
    // Written before Run, because the frame is built and shown there.
    WriteSetupIni(c.ini);
    std::string seen;
    Do([&](CHeadlessWindowSystem& d) { seen = d.GetWindowText(frame->GetSafeHwnd()); });
    CancelConfirmed();
    Run();
    EXPECT_EQ(c.title, seen) << c.ini;
  }
}

TEST_F(SetupMainDlgTest, AboutItemInTheLanguageOfTheChoice) {
  struct Case {
    int16_t languageIndex;
    // Only index 1 gives the Chinese text; 2 shows that an index beyond the two languages gets the
    // English one.
    std::string text;
  } cases[] = {{0, "&About Installer..."}, {1, "关于安装程序(&A)..."}, {2, "&About Installer..."}};
  for (const Case& c : cases) {
    State().languageIndex = c.languageIndex;
    std::vector<headless::SystemMenuItem> menu;
    // Copied, because the menu is looked at after Run, when the window is gone.
    Do([&](CHeadlessWindowSystem&) { menu = Frame().systemMenu; });
    CancelConfirmed();
    Run();
    ASSERT_EQ(2u, menu.size()) << c.languageIndex;
    EXPECT_EQ(win::kMfSeparator, menu[0].flags);
    EXPECT_EQ(win::kMfString, menu[1].flags);
    EXPECT_EQ(uint32_t{IDM_ABOUT}, menu[1].commandId);
    EXPECT_EQ(c.text, menu[1].text) << c.languageIndex;
  }
}

TEST_F(SetupMainDlgTest, AboutCommandShowsTheAboutBoxModally) {
  // The system keeps its own flags in the low four bits of the command.
  for (uint32_t command : {uint32_t{IDM_ABOUT}, uint32_t{IDM_ABOUT | 0x3}}) {
    // The command is captured by value: the steps run in Run below, after the loop and its
    // variable are gone.
    Do([this, command](CHeadlessWindowSystem& d) {
      d.SystemCommand(frame->GetSafeHwnd(), command);
    });
    // Played while the About box is open, in the modal loop that the step before has started. OK
    // ends that loop, and the next step finds the frame on top and enabled again.
    Do([this](CHeadlessWindowSystem& d) {
      WindowHandle about = d.TopModalDialog();
      ASSERT_NE(nullptr, about);
      EXPECT_EQ(IDD_ABOUT, d.Find(about)->templateId);
      EXPECT_EQ("About Installer", d.GetWindowText(about));
      EXPECT_FALSE(d.IsWindowEnabled(frame->GetSafeHwnd())) << "the box is not modal";
      d.Click(Control(about, win::kIdOk));
    });
    Do([this](CHeadlessWindowSystem& d) {
      EXPECT_EQ(IDD_SETUP_MAIN, d.Find(d.TopModalDialog())->templateId);
      EXPECT_TRUE(d.IsWindowEnabled(frame->GetSafeHwnd()));
    });
  }
  CancelConfirmed();
  // The steps for both commands have run by now, and the result is that of the Cancel button, so
  // closing the About box with OK did not end the frame.
  EXPECT_EQ(win::kIdCancel, Run());
}

TEST_F(SetupMainDlgTest, IconsAndDragIconAreTheApplicationIcon) {
  Do([this](CHeadlessWindowSystem& d) {
    // Handles are compared, not pictures: loading the same icon id again gives the same handle, so
    // the frame must use this very icon in all three places.
    const IconHandle icon = d.LoadIcon(IDI_APP_ICON);
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(icon, Frame().bigIcon);
    EXPECT_EQ(icon, Frame().smallIcon);
    EXPECT_EQ(reinterpret_cast<LResult>(icon),
              d.SendMessage(frame->GetSafeHwnd(), win::kWmQueryDragIcon, 0, 0));
  });
  CancelConfirmed();
  Run();
}

TEST_F(SetupMainDlgTest, MinimizedFrameDrawsTheIconCentred) {
  Do([this](CHeadlessWindowSystem& d) {
    // Cleared before minimizing, so that the next step finds in the log just what was drawn from
    // the minimizing on.
    d.ClearDrawLog();
    d.SystemCommand(frame->GetSafeHwnd(), win::kScMinimize);
  });
  Do([this](CHeadlessWindowSystem& d) {
    ASSERT_TRUE(d.IsIconic(frame->GetSafeHwnd()));
    std::vector<headless::DrawRecord> icons;
    for (const auto& r : d.DrawLog()) {
      if (r.kind == headless::DrawKind::Icon) icons.push_back(r);
    }
    ASSERT_EQ(1u, icons.size());
    const CRect client = d.GetClientRect(frame->GetSafeHwnd());
    const int cx = d.GetSystemMetrics(win::kSmCxIcon);
    const int cy = d.GetSystemMetrics(win::kSmCyIcon);
    EXPECT_EQ(frame->GetSafeHwnd(), icons[0].window);
    EXPECT_EQ(IDI_APP_ICON, icons[0].iconId);
    // The added 1 rounds half a pixel up: with an icon of 32, a client width of 37 gives (37 - 32
    // + 1) / 2 = 3 where plain division would give 2. An even margin is not changed, as 36 gives 5
    // / 2 = 2.
    EXPECT_EQ((CPoint{(client.Width() - cx + 1) / 2, (client.Height() - cy + 1) / 2}),
              icons[0].rect.TopLeft());
    d.SystemCommand(frame->GetSafeHwnd(), win::kScRestore);
  });
  Do([this](CHeadlessWindowSystem& d) {
    // Restored, the frame paints as a dialog does: no icon.
    d.ClearDrawLog();
    // Forces a full paint in the restored state; without it the log could be empty and the loop
    // below would prove nothing.
    frame->Invalidate();
    frame->UpdateWindow();
    for (const auto& r : d.DrawLog()) EXPECT_NE(headless::DrawKind::Icon, r.kind);
  });
  CancelConfirmed();
  Run();
}

TEST_F(SetupMainDlgTest, FrameIsAControlParentAndGivesTheNextButton) {
  Do([this](CHeadlessWindowSystem& d) {
    // The second argument asks for the extended style. The control parent bit lets the Tab key
    // move into the controls of the page inside the frame.
    EXPECT_NE(0u, d.GetStyle(frame->GetSafeHwnd(), true) & win::kWsExControlParent);
    EXPECT_EQ(FrameControl(IDB_WIZARD_NEXT), frame->GetNextButtonWindow());
    // Needed next to the comparison above, which would also hold if both sides were null.
    EXPECT_NE(nullptr, frame->GetNextButtonWindow());
  });
  CancelConfirmed();
  Run();
}

}  // namespace
}  // namespace setup::testing
