// Dialogs on the headless back end: templates, data exchange, the user's clicks and keys, the
// close command, nested modal loops.
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

namespace setup::test {
namespace {

using headless::HeadlessWindow;

// Runs real dialog objects against scripted user input and compares the events, control states and
// modal results that come out. Each test queues its steps first and then calls DoModal, whose loop
// plays them, so nothing in a step happens before that call. The shared test dialog binds its
// controls, fills them on start and logs its handlers' calls in events, which the tests compare in
// order. The page and frame dialogs further down cover input to a child dialog.
class CTestDlg : public CDialog {
 public:
  explicit CTestDlg(CWnd* parent = nullptr) : CDialog(kModalDlg, parent) {}

  CButton check;
  CComboBox combo;
  CProgressCtrl progress;
  int bindTo = kCheckBox;  // the id bound to check
  bool okSawBinding = false;
  // Start values that no real reading gives: a check state is not negative, and -1 is what a combo
  // box answers without a selection, so selAtOk starts at -2.
  int checkAtOk = -1;
  int selAtOk = -2;
  std::vector<std::string> events;
  std::function<void()> onCheckClicked;

 protected:
  // With bindTo set to an id missing from the template the first binding fails, which is how a
  // test gets a failed exchange.
  void DoDataExchange(CDataExchange& dx) override {
    DdxControl(dx, bindTo, check);
    DdxControl(dx, kCombo, combo);
    DdxControl(dx, kProgress, progress);
  }
  bool OnInitDialog() override {
    // The base call has to come first: the lines after it already use combo and progress, which
    // must be bound to their windows by then.
    CDialog::OnInitDialog();
    combo.AddString("first");
    combo.AddString("second");
    combo.SetCurSel(0);
    progress.SetRange(0, 500);
    progress.SetPos(20);
    return true;
  }
  void OnOK() override {
    // Everything is recorded before the base call, since that call may end the dialog, and the log
    // entry must also appear when the base refuses to end it.
    okSawBinding = check.GetSafeHwnd() != nullptr;
    checkAtOk = check.GetCheck();
    selAtOk = combo.GetCurSel();
    events.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    events.push_back("cancel");
    CDialog::OnCancel();
  }

 private:
  void OnCheck() {
    // The box has already toggled when its command arrives, so the first click logs "check 1" and
    // not "check 0".
    events.push_back("check " + std::to_string(check.GetCheck()));
    if (onCheckClicked) onCheckClicked();
  }
  void OnSelChange() { events.push_back("select " + std::to_string(combo.GetCurSel())); }
  void OnEditChange() { events.push_back("edit " + GetDlgItemText(kEdit)); }
  void OnRadio2() { events.push_back("radio2"); }
  DECLARE_MESSAGE_TABLE()
};

// kRadio1 and kRadio3 have no entry here, so clicks on them change state without leaving an event.
BEGIN_MESSAGE_TABLE(CTestDlg, CDialog)
MapCommand<&CTestDlg::OnCheck>(kCheckBox),
    MapControl<&CTestDlg::OnSelChange>(win::kCbnSelChange, kCombo),
    MapControl<&CTestDlg::OnEditChange>(win::kEnChange, kEdit),
    MapCommand<&CTestDlg::OnRadio2>(kRadio2),
    END_MESSAGE_TABLE(CTestDlg, CDialog)

        using Desktop = CHeadlessWindowSystem;

TEST_F(HeadlessTest, ControlsComeFromTheTemplateInPixelsOfTheDialogFont) {
  CTestDlg dlg;
  HeadlessWindow seen;
  CRect client, okScreen, dialogScreen;
  user.Then([&](Desktop& d) {
    // State returns a reference into the desktop's live data; the copy in seen outlasts the
    // window.
    seen = State(kModalDlg, win::kIdOk);
    client = d.GetClientRect(d.FindDialog(kModalDlg));
    okScreen = d.GetWindowRect(Control(kModalDlg, win::kIdOk));
    dialogScreen = d.GetWindowRect(d.FindDialog(kModalDlg));
    d.Click(Control(kModalDlg, win::kIdCancel));
    return true;
  });
  EXPECT_EQ(win::kIdCancel, dlg.DoModal());
  // 7 x 16 base units: x * 7 / 4 and y * 2, rounded.
  EXPECT_EQ((CRect{18, 200, 18 + 88, 200 + 28}), seen.rect);
  EXPECT_EQ("OK", seen.text);
  // The template's 200 x 120 units give 200 * 7 / 4 = 350 and 120 * 2 = 240 pixels.
  EXPECT_EQ((CRect{0, 0, 350, 240}), client);
  // The client area lies inside a 3-pixel frame and a 19-pixel caption.
  EXPECT_EQ((CRect{18, 40, 18 + 350 + 6, 40 + 240 + 25}), dialogScreen);
  // Screen position is dialog origin plus frame and caption plus client position: x = 18 + 3 + 18
  // = 39, y = 40 + 22 + 200 = 262, where 22 is the 3-pixel frame and the 19-pixel caption.
  EXPECT_EQ((CRect{18 + 3 + 18, 40 + 22 + 200, 18 + 3 + 18 + 88, 40 + 22 + 228}), okScreen);
}

TEST_F(HeadlessTest, DataExchangeBindsControlsThatOkReads) {
  CTestDlg dlg;
  user.Then([&](Desktop& d) {
    EXPECT_EQ(std::vector<std::string>({"first", "second"}), State(kModalDlg, kCombo).items);
    EXPECT_EQ(20, State(kModalDlg, kProgress).pos);
    EXPECT_EQ(500, State(kModalDlg, kProgress).rangeMax);
    d.SelectComboItem(Control(kModalDlg, kCombo), 1);
    return true;
  });
  user.Then([&](Desktop& d) {
    d.Click(Control(kModalDlg, kCheckBox));
    return true;
  });
  user.Then([&](Desktop& d) {
    d.Click(Control(kModalDlg, win::kIdOk));
    return true;
  });
  EXPECT_EQ(win::kIdOk, dlg.DoModal());
  EXPECT_TRUE(dlg.okSawBinding);
  EXPECT_EQ(win::kBstChecked, dlg.checkAtOk);
  EXPECT_EQ(1, dlg.selAtOk);
  // The SetCurSel(0) in OnInitDialog left no entry: a selection made by the program does not
  // notify, one made by the user does.
  EXPECT_EQ(std::vector<std::string>({"select 1", "check 1", "ok"}), dlg.events);
  // The window is gone and the wrappers let go of it.
  EXPECT_EQ(nullptr, dlg.GetSafeHwnd());
}

TEST_F(HeadlessTest, AFailedBindingKeepsOkFromEndingTheDialog) {
  CTestDlg dlg;
  dlg.bindTo = 4242;  // no such control
  user.Then([&](Desktop& d) {
    d.Click(Control(kModalDlg, win::kIdOk));
    return true;
  });
  // That this step runs at all shows the modal loop went on after OK. The dialog must then be
  // cancelled, or DoModal would not return.
  user.Then([&](Desktop& d) {
    EXPECT_EQ(d.FindDialog(kModalDlg), d.TopModalDialog()) << "OK ended the dialog";
    d.Click(Control(kModalDlg, win::kIdCancel));
    return true;
  });
  EXPECT_EQ(win::kIdCancel, dlg.DoModal());
  // The "ok" entry proves the handler ran; it was the base OnOK that declined to end the dialog.
  EXPECT_EQ(std::vector<std::string>({"ok", "cancel"}), dlg.events);
}

TEST_F(HeadlessTest, MouseMessagesInsideAButtonClickIt) {
  struct Case {
    const char* name;
    int x, y;
    bool clicked;
  };
  // The check box is 80 x 10 units, so 140 x 20 pixels, and the points are relative to its own
  // corner. x = 200 lies beyond its right edge, while (0, 0) still counts as inside.
  const Case cases[] = {
      {"inside", 35, 11, true}, {"right of it", 200, 5, false}, {"corner", 0, 0, true}};
  for (const Case& c : cases) {
    CTestDlg dlg;
    // The step refers to c and dlg of this pass; both live until DoModal below has played it.
    user.Then([&](Desktop& d) {
      const WindowHandle check = Control(kModalDlg, kCheckBox);
      d.SendMessage(check, win::kWmLButtonDown, win::kMkLButton, MakePointParam(c.x, c.y));
      d.SendMessage(check, win::kWmLButtonUp, 0, MakePointParam(c.x, c.y));
      EXPECT_EQ(c.clicked ? win::kBstChecked : win::kBstUnchecked,
                State(kModalDlg, kCheckBox).check)
          << c.name;
      EXPECT_EQ(check, d.GetFocus()) << c.name << ": a pressed button takes the focus";
      d.Click(Control(kModalDlg, win::kIdCancel));
      return true;
    });
    dlg.DoModal();
    // A click logs "check 1" and then "cancel", a miss logs just "cancel".
    EXPECT_EQ(c.clicked ? 2u : 1u, dlg.events.size()) << c.name;
  }
}

TEST_F(HeadlessTest, RadioButtonsOfAGroupAndCheckBoxesToggleOnClicks) {
  CTestDlg dlg;
  std::vector<std::vector<int>> states;
  auto radios = [&] {
    return std::vector<int>{State(kModalDlg, kRadio1).check, State(kModalDlg, kRadio2).check,
                            State(kModalDlg, kRadio3).check, State(kModalDlg, kCheckBox).check};
  };
  // The id is captured by value because the loop variable is gone by the time DoModal plays the
  // steps. The state is read in a step of its own, after the click has been handled.
  for (int id : {kRadio1, kRadio3, kCheckBox, kRadio2, kCheckBox}) {
    user.Then([&, id](Desktop& d) {
      d.Click(Control(kModalDlg, id));
      return true;
    });
    user.Then([&](Desktop&) {
      states.push_back(radios());
      return true;
    });
  }
  user.Then([&](Desktop& d) {
    d.Close(d.FindDialog(kModalDlg));
    return true;
  });
  dlg.DoModal();
  // Columns are the three radio buttons, then the check box. Clicking radio 3 clears radio 1
  // within the group, the first check box click sets the last column, radio 2 leaves it set, and
  // the second check box click clears it.
  const std::vector<std::vector<int>> expected = {
      {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}, {0, 1, 0, 1}, {0, 1, 0, 0}};
  EXPECT_EQ(expected, states);
}

TEST_F(HeadlessTest, InputToADisabledOrHiddenControlIsLost) {
  CTestDlg dlg;
  user.Then([&](Desktop& d) {
    d.EnableWindow(Control(kModalDlg, kCheckBox), false);
    d.ShowWindow(Control(kModalDlg, win::kIdOk), win::kSwHide);
    d.Click(Control(kModalDlg, kCheckBox));
    d.Click(Control(kModalDlg, win::kIdOk));
    // The edit control is neither disabled nor hidden, so its text arrives and serves as the
    // counterpart to the two lost clicks. The whole string makes one change event.
    d.TypeText(Control(kModalDlg, kEdit), "typed");
    return true;
  });
  user.Then([&](Desktop& d) {
    EXPECT_EQ(0, State(kModalDlg, kCheckBox).check);
    d.Click(Control(kModalDlg, win::kIdCancel));
    return true;
  });
  EXPECT_EQ(win::kIdCancel, dlg.DoModal());
  EXPECT_EQ(std::vector<std::string>({"edit typed", "cancel"}), dlg.events);
}

TEST_F(HeadlessTest, EscapeAndTheCloseCommandGiveCancelAndEnterTheDefaultButton) {
  struct Case {
    const char* name;
    std::function<void(Desktop&)> act;
    intptr_t result;
  };
  const Case cases[] = {
      {"escape", [](Desktop& d) { d.PressKey(win::kVkEscape); }, win::kIdCancel},
      {"close", [](Desktop& d) { d.Close(d.TopModalDialog()); }, win::kIdCancel},
      {"enter", [](Desktop& d) { d.PressKey(win::kVkReturn); }, win::kIdOk},
      {"enter on Cancel",
       [this](Desktop& d) {
         // The template marks OK as the default button, yet Enter presses the push button that has
         // the focus, here Cancel.
         d.SetFocus(Control(kModalDlg, win::kIdCancel));
         d.PressKey(win::kVkReturn);
       },
       win::kIdCancel},
  };
  for (const Case& c : cases) {
    CTestDlg dlg;
    user.Then([&](Desktop& d) {
      c.act(d);
      return true;
    });
    EXPECT_EQ(c.result, dlg.DoModal()) << c.name;
  }
}

// A frame with a child page: Esc inside the page goes to the page, the frame's close command
// to the frame.
class CPage : public CDialog {
 public:
  CPage() : CDialog(kPageDlg) {}
  int cancels = 0;

 protected:
  // Without a call to the base class the page counts the cancel and stays open, which the test
  // checks with IsShown.
  void OnCancel() override { ++cancels; }
};

class CFrame : public CDialog {
 public:
  CFrame() : CDialog(kFrameDlg) {}
  CPage page;
  int cancels = 0;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // The frame already has its window when OnInitDialog runs, so it can be the page's parent. The
    // page template is disabled and lacks the visible style, so the page must be enabled and shown
    // before it can take input.
    page.Create(kPageDlg, this);
    page.EnableWindow(true);
    page.ShowWindow(win::kSwShow);
    return true;
  }
  void OnCancel() override {
    ++cancels;
    CDialog::OnCancel();
  }
};

TEST_F(HeadlessTest, EscapeInAPageGoesToThePageAndTheCloseCommandToTheFrame) {
  CFrame frame;
  user.Then([&](Desktop& d) {
    // The click moves the focus into the page, so that the Esc of the next step is addressed to
    // the page and not to the frame.
    d.Click(desktop.FindControl(d.FindDialog(kPageDlg), kPageButton));
    return true;
  });
  user.Then([&](Desktop& d) {
    d.PressKey(win::kVkEscape);
    return true;
  });
  user.Then([&](Desktop& d) {
    EXPECT_EQ(1, frame.page.cancels);
    EXPECT_EQ(0, frame.cancels);
    EXPECT_TRUE(d.IsShown(d.FindDialog(kPageDlg))) << "Esc closed the page";
    d.Close(d.FindDialog(kFrameDlg));
    return true;
  });
  EXPECT_EQ(win::kIdCancel, frame.DoModal());
  EXPECT_EQ(1, frame.cancels);
  // Still 1: closing the frame does not run the page's own cancel handler.
  EXPECT_EQ(1, frame.page.cancels);
}

// Nested modal loops: a dialog run from a handler of another, which is disabled meanwhile.
TEST_F(HeadlessTest, AModalDialogInsideAHandlerRunsItsOwnLoop) {
  CTestDlg outer;
  intptr_t innerResult = 0;
  // The handler blocks in the inner DoModal, so "inner done" is logged only after the inner dialog
  // has ended, and the outer loop waits until then.
  outer.onCheckClicked = [&] {
    CTestDlg inner(&outer);
    innerResult = inner.DoModal();
    outer.events.push_back("inner done");
  };
  WindowHandle outerHandle = nullptr;
  user.Then([&](Desktop& d) {
    // Both dialogs come from the same template id, so a lookup by id could not tell them apart.
    // The outer one is remembered by its handle for the later steps.
    outerHandle = d.TopModalDialog();
    d.Click(Control(kModalDlg, kCheckBox));
    return true;
  });
  user.Then([&](Desktop& d) {
    const WindowHandle inner = d.TopModalDialog();
    EXPECT_NE(outerHandle, inner);
    EXPECT_FALSE(d.IsWindowEnabled(outerHandle)) << "the owner stays usable";
    // A click on the disabled owner is lost.
    d.Click(desktop.FindControl(outerHandle, win::kIdOk));
    d.PressKey(win::kVkReturn);  // ends the inner dialog with its default button
    return true;
  });
  user.Then([&](Desktop& d) {
    EXPECT_EQ(outerHandle, d.TopModalDialog());
    EXPECT_TRUE(d.IsWindowEnabled(outerHandle));
    d.Click(desktop.FindControl(outerHandle, win::kIdOk));
    return true;
  });
  EXPECT_EQ(win::kIdOk, outer.DoModal());
  EXPECT_EQ(win::kIdOk, innerResult);
  // A single "ok" shows that the click on the disabled owner was dropped and not kept for later.
  // The inner dialog logs its own OK in its own events.
  EXPECT_EQ(std::vector<std::string>({"check 1", "inner done", "ok"}), outer.events);
}

TEST_F(HeadlessTest, AMissingTemplateFailsTheModalRun) {
  // The id has no entry in the test resources, so the run fails before any loop starts and no user
  // step is needed.
  CDialog dlg(4711);
  EXPECT_EQ(-1, dlg.DoModal());
}

TEST_F(HeadlessTest, ControlWrappersDriveTheControlState) {
  CTestDlg dlg;
  user.Then([&](Desktop& d) {
    CAnimateCtrl animation(Control(kModalDlg, kAnimation));
    EXPECT_FALSE(animation.Open(999)) << "a missing clip opens";
    EXPECT_TRUE(animation.Open(kClipId));
    EXPECT_TRUE(animation.Play(0, -1, -1));
    // The reference follows the live state, so the calls to Stop and Close further down show
    // through it without another lookup.
    const HeadlessWindow& a = State(kModalDlg, kAnimation);
    EXPECT_EQ(kClipId, a.clipId);
    EXPECT_TRUE(a.playing);
    EXPECT_EQ(-1, a.playTo);
    EXPECT_EQ(-1, a.playRepeat);
    animation.Stop();
    EXPECT_FALSE(a.playing);
    animation.Close();
    EXPECT_EQ(0, a.clipId);

    CProgressCtrl progress(Control(kModalDlg, kProgress));
    progress.SetRange(0, 100);
    // SetPos returns the previous position, the 20 set in OnInitDialog, and clips 250 to the upper
    // end 100.
    EXPECT_EQ(20, progress.SetPos(250));
    EXPECT_EQ(100, progress.GetPos()) << "the position stays in the range";

    CComboBox combo(Control(kModalDlg, kCombo));
    EXPECT_EQ(2, combo.GetCount());
    EXPECT_EQ("second", combo.GetLBText(1));
    EXPECT_EQ("", combo.GetLBText(5));
    // An index past the end fails and also clears the selection, so the item 0 chosen at the start
    // is no longer selected afterwards.
    EXPECT_EQ(win::kCbErr, combo.SetCurSel(7));
    EXPECT_EQ(win::kCbErr, combo.GetCurSel());

    CWnd edit(Control(kModalDlg, kEdit));
    edit.SetWindowText(u"\u4e2d\u6587");
    // Text goes in as UTF-16 and comes back as UTF-8: each of the two characters becomes three
    // bytes.
    EXPECT_EQ("\xe4\xb8\xad\xe6\x96\x87", edit.GetWindowText());
    d.Close(d.TopModalDialog());
    return true;
  });
  dlg.DoModal();
  // The program's own text change reports like the user's typing does.
  EXPECT_EQ("edit \xe4\xb8\xad\xe6\x96\x87", dlg.events.at(0));
}

}  // namespace
}  // namespace setup::test
