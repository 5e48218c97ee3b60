// The wizard frame as a user walks it: which page is shown, the Next caption, the Back, Next
// and Cancel states, the Cancel confirmation, Finish, and the calls each page receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "unit/common/WizardFixture.h"
#include "app/SetupApp.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "wizard/SetupMainDlg.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;

const std::vector<int> kFullList = {IDD_WELCOME, IDD_LICENSE,    IDD_DESTINATION, IDD_TASKS,
                                    IDD_READY,   IDD_INSTALLING, IDD_FINISH};

class NavigationTest : public WizardTest {
 protected:
  void TearDown() override {
    frame.reset();
    pages.clear();
    WizardTest::TearDown();
  }

  int Run(const std::vector<int>& ids) {
    for (int id : ids) pages.push_back(std::make_unique<CRecordingPage>(id, log));
    frame = std::make_unique<CSetupMainDlg>();
    for (size_t i = 0; i < ids.size(); ++i) frame->AddPage(*pages[i], ids[i]);
    app->SetMainWnd(frame.get());
    const int result = static_cast<int>(frame->DoModal());
    app->SetMainWnd(nullptr);
    return result;
  }

  CRecordingPage& Page(int id) {
    for (auto& p : pages) {
      if (p->GetPageId() == id) return *p;
    }
    ADD_FAILURE() << "no page " << id;
    return *pages.front();
  }

  // What the user sees: the shown page, the Next caption, the three buttons, the mode.
  std::string Seen() {
    std::ostringstream out;
    CWizardPage* active = frame->GetActivePage();
    out << "page " << (active != nullptr ? active->GetPageId() : 0);
    std::vector<int> visible;
    for (auto& p : pages) {
      if (p->IsWindow() && Desktop().IsShown(p->GetSafeHwnd())) visible.push_back(p->GetPageId());
    }
    out << " | visible";
    for (int id : visible) out << " " << id;
    out << " | \"" << Text(FrameControl(IDB_WIZARD_NEXT)) << "\""
        << " | back " << Look(FrameControl(IDB_WIZARD_BACK)) << " | next "
        << Look(FrameControl(IDB_WIZARD_NEXT)) << " | cancel " << Look(FrameControl(win::kIdCancel))
        << (frame->IsFinishMode() ? " | finish" : "");
    return out.str();
  }

  void Click(int frameControlId) {
    user.Then([this, frameControlId](CHeadlessWindowSystem& d) {
      d.Click(FrameControl(frameControlId));
    });
  }
  void Expect(std::string seen) {
    user.Then([this, seen](CHeadlessWindowSystem&) { EXPECT_EQ(seen, Seen()); });
  }
  void Do(std::function<void()> action) {
    user.Then([action](CHeadlessWindowSystem&) { action(); });
  }

  bool Logged(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }

  std::vector<std::string> log;
  std::vector<std::unique_ptr<CRecordingPage>> pages;
  std::unique_ptr<CSetupMainDlg> frame;
};

// The rows of the frame's navigation table, as a user walking forward sees them.
constexpr const char* kWelcome =
    "page 135 | visible 135 | \"&Next >\" | back hidden disabled | next shown enabled | cancel "
    "shown enabled";
constexpr const char* kLicense =
    "page 136 | visible 136 | \"I A&gree\" | back shown enabled | next shown enabled | cancel "
    "shown enabled";
constexpr const char* kDestination =
    "page 137 | visible 137 | \"&Next >\" | back shown enabled | next shown enabled | cancel "
    "shown enabled";
constexpr const char* kTasks =
    "page 139 | visible 139 | \"&Next >\" | back shown enabled | next shown enabled | cancel "
    "shown enabled";
constexpr const char* kReady =
    "page 140 | visible 140 | \"&Install\" | back shown enabled | next shown enabled | cancel "
    "shown enabled";
constexpr const char* kInstalling =
    "page 141 | visible 141 | \"&Install\" | back shown disabled | next shown disabled | cancel "
    "shown enabled";
constexpr const char* kCompletion =
    "page 130 | visible 130 | \"&Finish\" | back hidden disabled | next shown enabled | cancel "
    "hidden enabled | finish";

TEST_F(NavigationTest, ForwardThroughEveryPageThenFinish) {
  Expect(kWelcome);
  for (const char* row : {kLicense, kDestination, kTasks, kReady, kInstalling}) {
    Click(IDB_WIZARD_NEXT);
    Expect(row);
  }
  // Next is disabled on the installing page: a click there is lost.
  Click(IDB_WIZARD_NEXT);
  Expect(kInstalling);
  // The install worker's hand-over, done here on the user-interface thread.
  Do([this] {
    frame->SetNextText("&Next >");
    frame->EnableNext(true);
  });
  Click(IDB_WIZARD_NEXT);
  Expect(kCompletion);
  Do([this] { log.clear(); });
  Click(IDB_WIZARD_NEXT);

  EXPECT_EQ(CWizardSheet::kResultFinished, Run(kFullList));
  // Finish: the shown page lets go, every created page finishes in list order, then the
  // frame's destruction lets every page go and destroys it.
  const std::vector<std::string> expected = {
      "130:kill",   "135:finish",  "136:finish", "137:finish",  "139:finish", "140:finish",
      "141:finish", "130:finish",  "135:kill",   "135:destroy", "136:kill",   "136:destroy",
      "137:kill",   "137:destroy", "139:kill",   "139:destroy", "140:kill",   "140:destroy",
      "141:kill",   "141:destroy", "130:kill",   "130:destroy"};
  EXPECT_EQ(expected, log);
  for (auto& p : pages) {
    EXPECT_FALSE(p->IsCreated()) << p->GetPageId();
    EXPECT_FALSE(p->IsWindow()) << p->GetPageId();
  }
}

TEST_F(NavigationTest, BackRestoresCaptionsAndButtons) {
  Click(IDB_WIZARD_NEXT);
  Click(IDB_WIZARD_NEXT);
  Expect(kDestination);
  // The destination page found too little space.
  Do([this] { frame->EnableNext(false); });
  Click(IDB_WIZARD_BACK);
  Expect(kLicense);
  Click(IDB_WIZARD_BACK);
  Expect(kWelcome);
  Click(IDB_WIZARD_NEXT);
  Expect(kLicense);
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);

  EXPECT_EQ(win::kIdCancel, Run(kFullList));
  // Each window was made once, however often its page was shown.
  for (int id : {IDD_WELCOME, IDD_LICENSE, IDD_DESTINATION}) {
    EXPECT_EQ(1, Count(std::to_string(id) + ":init")) << id;
    EXPECT_EQ(1, Count(std::to_string(id) + ":created")) << id;
  }
  EXPECT_EQ(3, Count("136:set"));
  EXPECT_FALSE(Logged("139:init"));
}

TEST_F(NavigationTest, OemListShowsBackOnTheDestinationPage) {
  Click(IDB_WIZARD_NEXT);
  Expect(kDestination);
  Click(IDB_WIZARD_BACK);
  Expect(kWelcome);
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);
  EXPECT_EQ(win::kIdCancel, Run(WizardPageList(true, win::kVerPlatformWin32Nt, 1)));
}

TEST_F(NavigationTest, OnePageOnlyHasNextDisabled) {
  Expect(
      "page 135 | visible 135 | \"&Next >\" | back hidden disabled | next shown disabled | "
      "cancel shown enabled");
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);
  EXPECT_EQ(win::kIdCancel, Run({IDD_WELCOME}));
}

TEST_F(NavigationTest, PageIsPlacedAtThePlaceholder) {
  Do([this] {
    const CRect placeholder = Desktop().GetWindowRect(FrameControl(IDC_PAGE_PLACEHOLDER));
    const CRect page = Desktop().GetWindowRect(Page(IDD_WELCOME).GetSafeHwnd());
    EXPECT_EQ(placeholder.TopLeft(), page.TopLeft());
  });
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);
  Run(kFullList);
}

TEST_F(NavigationTest, CancelAnsweredNoChangesNothing) {
  Click(IDB_WIZARD_NEXT);
  Click(IDB_WIZARD_NEXT);
  Expect(kDestination);
  Do([this] { log.clear(); });
  Click(win::kIdCancel);
  user.Answer(win::kIdNo);
  Expect(kDestination);
  Do([this] {
    EXPECT_TRUE(log.empty()) << log.front();
    const auto boxes = Desktop().MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Are you sure you want to exit?", boxes[0].text);
    EXPECT_EQ(win::kMbYesNo | win::kMbIconInformation, boxes[0].style);
    EXPECT_EQ(app->GetTitle(), boxes[0].caption);
    EXPECT_EQ(frame->GetSafeHwnd(), boxes[0].owner);
  });
  // Confirmed: every created page is asked, in list order, then the wizard ends.
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);

  EXPECT_EQ(win::kIdCancel, Run(kFullList));
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{"135:querycancel", "136:querycancel", "137:querycancel"}),
            std::vector<std::string>(log.begin(), log.begin() + 3));
}

TEST_F(NavigationTest, PageRefusingCancelKeepsTheWizardRunning) {
  Click(IDB_WIZARD_NEXT);
  Do([this] { Page(IDD_WELCOME).queryCancelResult = false; });
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);
  Expect(kLicense);
  Do([this] {
    // The first page refused: the pages after it were not asked.
    EXPECT_TRUE(Logged("135:querycancel"));
    EXPECT_FALSE(Logged("136:querycancel"));
    Page(IDD_WELCOME).queryCancelResult = true;
  });
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);
  EXPECT_EQ(win::kIdCancel, Run(kFullList));
}

TEST_F(NavigationTest, CancelOnCompletionFinishesWithoutAskingOrFinishingPages) {
  Do([this] {
    // Straight to the completion page.
    Page(IDD_WELCOME).nextAnswer = IDD_FINISH;
  });
  Click(IDB_WIZARD_NEXT);
  Expect(
      "page 130 | visible 130 | \"&Finish\" | back hidden disabled | next shown enabled | cancel "
      "hidden enabled | finish");
  // Cancel is hidden there; the close command still produces it.
  Do([this] { Desktop().Close(frame->GetSafeHwnd()); });

  EXPECT_EQ(CWizardSheet::kResultFinished, Run(kFullList));
  EXPECT_TRUE(Desktop().MessageBoxes().empty());
  for (int id : {IDD_WELCOME, IDD_FINISH}) {
    EXPECT_FALSE(Logged(std::to_string(id) + ":finish")) << id;
    EXPECT_FALSE(Logged(std::to_string(id) + ":querycancel")) << id;
  }
}

TEST_F(NavigationTest, NavigationAnswers) {
  // -1 stays; an id not in the list stays; a listed id is shown.
  Do([this] { Page(IDD_WELCOME).nextAnswer = CWizardPage::kStayOnPage; });
  Click(IDB_WIZARD_NEXT);
  Expect(kWelcome);
  Do([this] { Page(IDD_WELCOME).nextAnswer = 999; });
  Click(IDB_WIZARD_NEXT);
  Expect(kWelcome);
  Do([this] { Page(IDD_WELCOME).nextAnswer = CWizardPage::kAdjacentPage; });
  Click(IDB_WIZARD_NEXT);
  Do([this] { Page(IDD_LICENSE).nextAnswer = IDD_READY; });
  Click(IDB_WIZARD_NEXT);
  Expect(kReady);
  Do([this] { Page(IDD_READY).backAnswer = CWizardPage::kStayOnPage; });
  Click(IDB_WIZARD_BACK);
  Expect(kReady);
  Do([this] { Page(IDD_READY).backAnswer = 999; });
  Click(IDB_WIZARD_BACK);
  Expect(kReady);
  Do([this] { Page(IDD_READY).backAnswer = IDD_WELCOME; });
  Click(IDB_WIZARD_BACK);
  Expect(kWelcome);
  // A page without a row of its own in the frame's table: Back enabled, but not shown again.
  Do([this] { Page(IDD_WELCOME).nextAnswer = IDD_TASKS; });
  Click(IDB_WIZARD_NEXT);
  Expect(
      "page 139 | visible 139 | \"&Next >\" | back hidden enabled | next shown enabled | cancel "
      "shown enabled");
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);

  EXPECT_EQ(win::kIdCancel, Run(kFullList));
  EXPECT_FALSE(Logged("137:init"));
  EXPECT_EQ(4, Count("135:next"));
  EXPECT_EQ(3, Count("140:back"));
}

TEST_F(NavigationTest, PageRefusingToBeShownStaysCreatedAndHidden) {
  Do([this] { Page(IDD_LICENSE).pageCreatedResult = false; });
  Click(IDB_WIZARD_NEXT);
  Expect(kWelcome);
  Do([this] {
    EXPECT_TRUE(Page(IDD_LICENSE).IsCreated());
    EXPECT_TRUE(Page(IDD_LICENSE).IsWindow());
    EXPECT_FALSE(Desktop().IsShown(Page(IDD_LICENSE).GetSafeHwnd()));
  });
  // The window exists now: the second Next shows it without asking again.
  Click(IDB_WIZARD_NEXT);
  Expect(kLicense);
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);

  EXPECT_EQ(win::kIdCancel, Run(kFullList));
  EXPECT_EQ(1, Count("136:created"));
  EXPECT_EQ(1, Count("136:init"));
}

TEST_F(NavigationTest, PageRefusingToBeLeftKeepsItsPlace) {
  Click(IDB_WIZARD_NEXT);
  Do([this] { Page(IDD_LICENSE).killActiveResult = false; });
  Click(IDB_WIZARD_NEXT);
  Click(IDB_WIZARD_BACK);
  Expect(kLicense);
  Do([this] {
    // The destination page was made by the first Next and stays hidden.
    EXPECT_TRUE(Page(IDD_DESTINATION).IsCreated());
    EXPECT_FALSE(Desktop().IsShown(Page(IDD_DESTINATION).GetSafeHwnd()));
  });
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);

  EXPECT_EQ(win::kIdCancel, Run(kFullList));
  // At the frame's destruction the refusing page is not told to go, and its window goes
  // with the frame.
  EXPECT_TRUE(Logged("135:destroy"));
  EXPECT_FALSE(Logged("136:destroy"));
  EXPECT_TRUE(Logged("137:destroy"));
  EXPECT_FALSE(Page(IDD_LICENSE).IsWindow());
}

TEST_F(NavigationTest, FinishRefusedByAPageStays) {
  Do([this] { Page(IDD_WELCOME).nextAnswer = IDD_FINISH; });
  Click(IDB_WIZARD_NEXT);
  Do([this] { Page(IDD_WELCOME).wizardFinishResult = false; });
  Click(IDB_WIZARD_NEXT);
  Expect(kCompletion);
  Do([this] {
    // The welcome page refused: the completion page was not asked.
    EXPECT_TRUE(Logged("135:finish"));
    EXPECT_FALSE(Logged("130:finish"));
    Page(IDD_WELCOME).wizardFinishResult = true;
  });
  Click(IDB_WIZARD_NEXT);
  EXPECT_EQ(CWizardSheet::kResultFinished, Run(kFullList));
}

TEST_F(NavigationTest, EscInsideAPageLeavesItToTheFrame) {
  Do([this] { Desktop().SetFocus(Page(IDD_WELCOME).GetSafeHwnd()); });
  Do([this] { Desktop().PressKey(win::kVkEscape); });
  Expect(kWelcome);
  Do([this] { EXPECT_TRUE(Desktop().MessageBoxes().empty()); });
  // On one of the frame's buttons Esc is the frame's Cancel.
  Do([this] { Desktop().SetFocus(FrameControl(win::kIdCancel)); });
  Do([this] { Desktop().PressKey(win::kVkEscape); });
  user.Answer(win::kIdYes);

  EXPECT_EQ(win::kIdCancel, Run(kFullList));
  EXPECT_EQ(1u, Desktop().MessageBoxes().size());
}

// The page base's own font and brush, reached as a derived page reaches them.
class CPlainPage final : public CWizardPage {
 public:
  using CWizardPage::boldFont;
  using CWizardPage::CWizardPage;
  using CWizardPage::whiteBrush;
};

TEST_F(NavigationTest, PageBaseMakesBoldFontAndWhiteBrushAndGivesDefaultColours) {
  CPlainPage page(IDD_WELCOME);
  CSetupMainDlg sheet;
  sheet.AddPage(page, IDD_WELCOME);
  Do([&] {
    WindowHandle window = page.GetSafeHwnd();
    ASSERT_TRUE(page.boldFont && page.whiteBrush);
    std::unique_ptr<CDC> dc = Desktop().GetDC(window);
    dc->SelectObject(page.boldFont);
    dc->SelectObject(page.whiteBrush);
    dc->TextOut(0, 0, "x");
    dc->Rectangle(0, 0, 10, 10);
    dc.reset();
    const auto draws = Desktop().DrawLog();
    ASSERT_GE(draws.size(), 2u);
    LogFont bold;
    bold.height = -16;
    bold.weight = 700;
    bold.charSet = 1;
    bold.faceName = "MS Sans Serif";
    EXPECT_EQ(bold, draws[draws.size() - 2].font);
    EXPECT_TRUE(draws.back().hasBrush);
    EXPECT_EQ(Rgb(255, 255, 255), draws.back().brushColor);

    // Colours: the framework's answer, for the page background as for a control.
    for (uint32_t message : {win::kWmCtlColorDlg, win::kWmCtlColorStatic}) {
      std::unique_ptr<CDC> paint = Desktop().GetDC(window);
      const auto hdc = reinterpret_cast<WParam>(paint->GetSafeHdc());
      const LResult brush =
          Desktop().SendMessage(window, message, hdc, reinterpret_cast<LParam>(window));
      EXPECT_NE(0, brush);
      EXPECT_EQ(Desktop().DefaultProc(window, message, hdc, reinterpret_cast<LParam>(window)),
                brush);
    }
  });
  Click(win::kIdCancel);
  user.Answer(win::kIdYes);
  app->SetMainWnd(&sheet);
  EXPECT_EQ(win::kIdCancel, sheet.DoModal());
  app->SetMainWnd(nullptr);
}

}  // namespace
}  // namespace setup::testing
