// The pages' choices as the user makes them: the task check boxes and the summary, the
// completion pages' answers, the licence box, the titles and the colours of each page.
#include <gtest/gtest.h>

#include <string>

#include "framework/ResourceFile.h"
#include "framework/WindowSystem.h"
#include "pages/LicensePage.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"
#include "unit/pages/PagesFixture.h"
#include "wizard/WizardPage.h"
#include "wizard/WizardSheet.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;

class PageFlowTest : public PagesTest {
 protected:
  // Next queues one press, so three presses lead from the welcome page over the licence and the
  // destination to the tasks.
  void ToTasks() {
    for (int i = 0; i < 3; ++i) Next();
  }
  // Sets the box rather than toggling it: the present state is read when the step plays, and a
  // click follows only if it differs. The change goes through a real click, so the page's own
  // handler takes part.
  void SetCheck(int id, bool on) {
    user.Then([this, id, on](CHeadlessWindowSystem& d) {
      WindowHandle box = PageControl(id);
      const bool checked = d.SendMessage(box, win::kBmGetCheck, 0, 0) == win::kBstChecked;
      if (checked != on) d.Click(box);
    });
  }
  bool Checked(int id) {
    // Reads at once, unlike SetCheck, so it belongs inside an OnPage callback, where the page
    // exists.
    return Desktop().SendMessage(PageControl(id), win::kBmGetCheck, 0, 0) == win::kBstChecked;
  }
  // Through the installing page: it stands in for the install, which hands over to the
  // completion page as the worker does, by enabling and pressing Next.
  void ToCompletionPage() {
    ToTasks();
    Next();  // ready
    Next();  // "&Install"
    // Next is enabled in a step of its own because the press queued after it needs the button to
    // be enabled by then.
    OnPage(IDD_INSTALLING, [this](WindowHandle) {
      dynamic_cast<CWizardSheet*>(app->GetMainWnd())->EnableNext(true);
    });
    Next();
  }
  // A choice that is off drops its whole section. The desktop section comes last and has no line
  // break after it, so Summary(false, false) ends with the blank line after the destination.
  static std::string Summary(bool startMenu, bool desktop) {
    std::string text = "Destination Folder:\r\n\r\n      C:\\Programmer\r\n\r\n";
    if (startMenu) text += "Start Menu Folder:\r\n\r\n      Programmer Tools\r\n\r\n";
    if (desktop) text += "Create a desktop:\r\n\r\n      Programmer";
    return text;
  }
};

TEST_F(PageFlowTest, TaskChoicesReachTheStateAndTheSummaryForEveryCombination) {
  WriteSetupIni(
      "[Dir]\nDest=C:\\Programmer\n"
      "[Shortcut]\nMenuFolder=Programmer Tools\nDescript2=Programmer\n");
  ToTasks();
  OnPage(IDD_TASKS, [this](WindowHandle) {
    // Both boxes start checked; nothing is stored before Next.
    EXPECT_TRUE(Checked(IDC_START_MENU_CHECK));
    EXPECT_TRUE(Checked(IDC_DESKTOP_CHECK));
    EXPECT_FALSE(State().startMenuIcon || State().desktopIcon);
  });
  // The order is both, start menu only, desktop only, none. The last pass leaves both boxes clear,
  // which the check after the loops relies on.
  for (bool startMenu : {true, false}) {
    for (bool desktop : {true, false}) {
      SetCheck(IDC_START_MENU_CHECK, startMenu);
      SetCheck(IDC_DESKTOP_CHECK, desktop);
      Next();
      // The loop variables are captured by value, because these steps play only in RunWizard, long
      // after the loops have ended.
      OnPage(IDD_READY, [this, startMenu, desktop](WindowHandle page) {
        EXPECT_EQ(startMenu, State().startMenuIcon);
        EXPECT_EQ(desktop, State().desktopIcon);
        EXPECT_EQ(Summary(startMenu, desktop), PageText(IDC_SUMMARY_EDIT))
            << "start menu " << startMenu << ", desktop " << desktop;
        EXPECT_EQ("&Install", Text(FrameControl(IDB_WIZARD_NEXT)));
        (void)page;
      });
      Back();
      // Going back clears both stored choices, even those that the ready page has just seen as
      // true. Only the boxes remember them until the next press of Next.
      OnPage(IDD_TASKS, [](WindowHandle) {
        EXPECT_FALSE(State().startMenuIcon);
        EXPECT_FALSE(State().desktopIcon);
      });
    }
  }
  // Back and Next without touching the boxes restores the same choices and summary.
  Next();
  Back();
  Next();
  // False in the state alone could be the cleared value, so the boxes must also have kept their
  // state for the summary to lack both sections.
  OnPage(IDD_READY, [this](WindowHandle) {
    EXPECT_FALSE(State().startMenuIcon);
    EXPECT_FALSE(State().desktopIcon);
    EXPECT_EQ(Summary(false, false), PageText(IDC_SUMMARY_EDIT));
  });
  CancelWizard();
  // Everything above was only queued; the wizard and the checks run here.
  EXPECT_EQ(win::kIdCancel, RunWizard());
}

TEST_F(PageFlowTest, SummaryValuesAreCutTo39Characters) {
  // Both long values have 43 characters. The 40 digits and XYZ are cut after the digit 8, and the
  // 26 letters followed by a to q are cut after the second m. The boxes are left checked, so both
  // sections appear.
  WriteSetupIni(
      "[Dir]\nDest=C:\\P\n[Shortcut]\nMenuFolder=0123456789012345678901234567890123456789XYZ\n"
      "Descript2=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq\n");
  ToTasks();
  Next();
  OnPage(IDD_READY, [this](WindowHandle) {
    EXPECT_EQ(
        "Destination Folder:\r\n\r\n      C:\\P\r\n\r\n"
        "Start Menu Folder:\r\n\r\n      012345678901234567890123456789012345678\r\n\r\n"
        "Create a desktop:\r\n\r\n      abcdefghijklmnopqrstuvwxyzabcdefghijklm",
        PageText(IDC_SUMMARY_EDIT));
  });
  CancelWizard();
  EXPECT_EQ(win::kIdCancel, RunWizard());
}

TEST_F(PageFlowTest, LaunchPageRecordsEachClickAndFinish) {
  ToCompletionPage();
  OnPage(IDD_FINISH, [this](WindowHandle) {
    EXPECT_TRUE(Checked(IDC_LAUNCH_CHECK));
    // The box starts checked while the state says 0, so the two agree only after a click or
    // Finish.
    EXPECT_EQ(0, State().launchProgram) << "the default exists only in the box";
    EXPECT_EQ("&Finish", Text(FrameControl(IDB_WIZARD_NEXT)));
  });
  SetCheck(IDC_LAUNCH_CHECK, false);
  OnPage(IDD_FINISH, [](WindowHandle) { EXPECT_EQ(0, State().launchProgram); });
  // The decisive step: the state was 0 before and after the first click, and only this one shows
  // that a click is stored at once.
  SetCheck(IDC_LAUNCH_CHECK, true);
  OnPage(IDD_FINISH, [](WindowHandle) { EXPECT_EQ(1, State().launchProgram); });
  // Leaves the box clear, so Finish has to store 0. An untouched box gives 1, as the first row of
  // the next test shows.
  SetCheck(IDC_LAUNCH_CHECK, false);
  Next();
  EXPECT_EQ(CWizardSheet::kResultFinished, RunWizard());
  EXPECT_EQ(0, State().launchProgram);
}

TEST_F(PageFlowTest, CompletionPageAnswersOnFinish) {
  const struct {
    int page;
    bool clickLater;  // restart page: choose "No,I will restart the computer later"
    int32_t launch;
    bool restart;
  } cases[] = {
      {IDD_FINISH, false, 1, false},
      {IDD_RESTART, false, 0, true},
      {IDD_RESTART, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + (c.clickLater ? ", later" : ""));
    // The reset comes first, as it would also wipe the path set below. Without it a row could pass
    // on what the row before had stored.
    ResetState();
    State().iniPath = "D:\\Setup.ini";
    ToCompletionPage();
    // Capturing c by reference works because RunWizard plays the step within the same pass.
    OnPage(c.page, [this, &c](WindowHandle) {
      if (c.page == IDD_RESTART) {
        EXPECT_TRUE(Checked(IDC_RESTART_NOW_RADIO));
        EXPECT_FALSE(Checked(IDC_RESTART_LATER_RADIO));
        if (c.clickLater) Desktop().Click(PageControl(IDC_RESTART_LATER_RADIO));
        // Holds whichever radio button is chosen, including "now", which is checked from the
        // start.
        EXPECT_FALSE(State().restartNow) << "the restart page stores on Finish only";
      }
    });
    // On a completion page this button is Finish, the moment at which the answers below are
    // stored.
    Next();
    // Goes into the page list together with a last argument that picks the completion page: 1 ends
    // with the launch page, 0 with the restart page.
    const uint32_t platform = win::kVerPlatformWin32Nt;
    EXPECT_EQ(CWizardSheet::kResultFinished,
              RunWizard(WizardPageList(false, platform, c.page == IDD_FINISH ? 1 : 0)));
    EXPECT_EQ(c.launch, State().launchProgram);
    EXPECT_EQ(c.restart, State().restartNow);
  }
}

TEST_F(PageFlowTest, EndingFromACompletionPageWithoutFinishKeepsWhatWasStored) {
  // The frame's close on a completion page ends the wizard without the pages' Finish.
  for (int page : {IDD_FINISH, IDD_RESTART}) {
    ResetState();
    State().iniPath = "D:\\Setup.ini";
    ToCompletionPage();
    user.Then([this](CHeadlessWindowSystem& d) { d.Close(d.FindDialog(IDD_SETUP_MAIN)); });
    // Closing here still counts as finished, not cancelled, so the result alone does not tell
    // whether Finish was pressed. The state does: the launch box is checked, yet launchProgram
    // stays 0.
    EXPECT_EQ(
        CWizardSheet::kResultFinished,
        RunWizard(WizardPageList(false, win::kVerPlatformWin32Nt, page == IDD_FINISH ? 1 : 0)));
    EXPECT_EQ(0, State().launchProgram) << page;
    EXPECT_FALSE(State().restartNow) << page;
  }
}

TEST_F(PageFlowTest, LicenceBoxShowsTheAgreementOfTheChosenLanguageOnce) {
  for (int16_t language : {0, 1}) {
    ResetState();
    State().iniPath = "D:\\Setup.ini";
    WriteSetupIni("[Language]\nNumber=2\nDescrip1=English\nDescrip2=Chinese\n");
    // Set after the reset, which would otherwise undo it. The index counts from 0, so 1 means the
    // second language of the ini file and the text for 2052, while 0 gives the one for 1033.
    State().languageIndex = language;
    Next();
    OnPage(IDD_LICENSE, [this, language](WindowHandle) {
      const std::u16string text = AssembleLicenseText(language == 1 ? 2052 : 1033);
      // An empty agreement would match an empty box, so it is ruled out first.
      ASSERT_FALSE(text.empty());
      // The whole text is compared, so an agreement appended twice would fail.
      EXPECT_EQ(res::Utf16ToUtf8(text), Text(PageControl(IDC_LICENSE_EDIT)));
    });
    CancelWizard();
    EXPECT_EQ(win::kIdCancel, RunWizard());
  }
}

TEST_F(PageFlowTest, TitlesInTheBoldFontAndEachPagesColours) {
  constexpr ColorRef kWhite = Rgb(255, 255, 255);
  constexpr ColorRef kBlack = Rgb(0, 0, 0);
  const ColorAnswer blackOnWhite{kBlack, kWhite, 0, kWhite};
  const ColorAnswer blackOnWhiteClear{kBlack, kWhite, win::kBkTransparent, kWhite};
  // A bkMode of 0 means that the mode is not compared. Zeros in the first three members leave only
  // the last one to compare. Black is also 0, but those rows have a background colour that is not,
  // so their colours are still checked.
  const struct {
    int page;
    int control;  // 0: the page itself
    uint32_t message;
    ColorAnswer answer;
  } cases[] = {
      {IDD_WELCOME, 0, win::kWmCtlColorDlg, {0, 0, 0, kWhite}},
      {IDD_WELCOME, IDC_WELCOME_TITLE, win::kWmCtlColorStatic, blackOnWhite},
      {IDD_LICENSE, IDC_LICENSE_EDIT, win::kWmCtlColorStatic, blackOnWhiteClear},
      {IDD_DESTINATION,
       IDC_SPACE_WARNING,
       win::kWmCtlColorStatic,
       {Rgb(255, 0, 0), Rgb(236, 233, 216), win::kBkTransparent, kWhite}},
      {IDD_DESTINATION,
       IDC_FOLDER_EDIT,
       win::kWmCtlColorStatic,
       {kBlack, Rgb(236, 233, 216), win::kBkTransparent, kWhite}},
      {IDD_READY, IDC_SUMMARY_EDIT, win::kWmCtlColorStatic, blackOnWhiteClear},
      {IDD_FINISH, IDC_LAUNCH_CHECK, win::kWmCtlColorStatic, blackOnWhite},
      {IDD_FINISH, 0, win::kWmCtlColorDlg, {0, 0, 0, kWhite}},
  };
  // The pages before the installation, in wizard order. The rows for the finish page wait for the
  // second half, after the installing page.
  const int order[] = {IDD_WELCOME, IDD_LICENSE, IDD_DESTINATION, IDD_TASKS, IDD_READY};
  for (int page : order) {
    OnPage(page, [this, page, &cases](WindowHandle) {
      for (const auto& c : cases) {
        if (c.page != page) continue;
        ColorAnswer seen = ColorsFor(c.control, c.message);
        // Colours the handler leaves alone keep the context's own.
        if (c.answer.textColor == 0 && c.answer.bkColor == 0 && c.answer.bkMode == 0) {
          seen.textColor = seen.bkColor = 0;
          seen.bkMode = 0;
        }
        if (c.answer.bkMode == 0) seen.bkMode = 0;
        EXPECT_EQ(c.answer, seen) << "page " << page << " control " << c.control;
      }
    });
    // No press after the ready page: the one below the loop starts the installation.
    if (page != IDD_READY) Next();
  }
  Next();
  OnPage(IDD_INSTALLING, [this](WindowHandle) {
    dynamic_cast<CWizardSheet*>(app->GetMainWnd())->EnableNext(true);
  });
  Next();
  OnPage(IDD_FINISH, [this, &cases](WindowHandle) {
    for (const auto& c : cases) {
      if (c.page != IDD_FINISH) continue;
      ColorAnswer seen = ColorsFor(c.control, c.message);
      if (c.answer.bkMode == 0) seen.bkMode = 0;
      // Does the same for the page's own row as the three-way test in the loop above.
      if (c.control == 0) seen.textColor = seen.bkColor = 0;
      EXPECT_EQ(c.answer, seen) << "finish page control " << c.control;
    }
    // The title's font, as text drawn in it shows.
    const auto font = reinterpret_cast<GdiHandle>(
        Desktop().SendMessage(PageControl(IDC_FINISH_TITLE), win::kWmGetFont, 0, 0));
    // A font handle cannot be compared with a description, so the title's font is selected into a
    // device context and a letter drawn with it. The last entry of the draw log then names the
    // font, so nothing else may draw in between.
    std::unique_ptr<CDC> dc = Desktop().GetDC(ShownPage());
    dc->SelectFont(font);
    dc->TextOut(0, 0, "x");
    EXPECT_EQ(PageBoldFontDescription(), Desktop().DrawLog().back().font);
  });
  Next();
  EXPECT_EQ(CWizardSheet::kResultFinished, RunWizard());
}

}  // namespace
}  // namespace setup::testing
