// Keys and clicks as a user (or the install worker) makes them: Esc inside a page goes to
// the page, Esc on the frame's buttons to the frame; button-down and button-up messages make
// a click.
#include "UiTest.h"
#include "framework/Dialog.h"
#include "resource.h"

namespace setup::test {
namespace {

class CFrameProbe;

// A wizard page over the destination template: Esc there is its own Cancel, which keeps it.
class CPageProbe : public CDialog {
 public:
  explicit CPageProbe(CFrameProbe& frame) : CDialog(IDD_DESTINATION), frame(frame) {}
  void OnCancel() override;
  int cancels = 0;

 private:
  CFrameProbe& frame;
};

// The wizard frame's template with one page shown in it, as the wizard shows its pages.
class CFrameProbe : public CDialog {
 public:
  CFrameProbe() : CDialog(IDD_SETUP_MAIN), page(*this) {}

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    if (page.Create(IDD_DESTINATION, this)) {
      page.EnableWindow(true);
      page.ShowWindow(SW_SHOW);
    }
    // The keys are pressed once the frame runs its loop and is shown.
    PostMessage(kWmTest);
    return true;
  }

  // Called by the page: the user moves to the frame's Cancel button and presses Esc again.
  void PressEscOnCancelButton() {
    GetDlgItem(IDCANCEL).SetFocus();
    focusOnFrameButton = CWnd::GetFocus().GetSafeHwnd() == GetDlgItem(IDCANCEL).GetSafeHwnd();
    PressEsc();
  }

  void OnCancel() override {
    pageCancelsBeforeFrameCancel = page.cancels;
    CDialog::OnCancel();
  }

  CPageProbe page;
  bool focusInPage = false;
  bool focusOnFrameButton = false;
  int pageCancelsBeforeFrameCancel = -1;

 private:
  static void PressEsc() {
    // A key goes to the focus window, through the queue.
    CWnd::GetFocus().PostMessage(WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  }
  LResult OnStart(WParam, LParam) {
    CWnd edit = page.GetDlgItem(IDC_FOLDER_EDIT);
    edit.SetFocus();
    focusInPage = edit && CWnd::GetFocus().GetSafeHwnd() == edit.GetSafeHwnd();
    if (!focusInPage) {
      EndDialog(-2);
      return 0;
    }
    PressEsc();
    return 0;
  }
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CFrameProbe, CDialog)
  MapMessage<&CFrameProbe::OnStart>(kWmTest),
END_MESSAGE_TABLE(CFrameProbe, CDialog);
// clang-format on

void CPageProbe::OnCancel() {
  ++cancels;
  frame.PressEscOnCancelButton();
}

using InputTest = UiTest;

TEST_F(InputTest, EscInsideAPageIsThePagesCancelAndOnTheFrameTheFrames) {
  CFrameProbe frame;
  const intptr_t result = frame.DoModal();
  ASSERT_TRUE(frame.focusInPage) << "the page's edit control could not take the focus";
  EXPECT_EQ(frame.page.cancels, 1) << "Esc in the page's edit control";
  EXPECT_TRUE(frame.focusOnFrameButton);
  EXPECT_EQ(frame.pageCancelsBeforeFrameCancel, 1)
      << "the frame's Cancel came before the page had its Esc";
  EXPECT_EQ(result, IDCANCEL);
}

// The About template with its OK button counted instead of closing the dialog.
class CClickProbe : public CDialog {
 public:
  CClickProbe() : CDialog(IDD_ABOUT) {}
  int clicks = 0;

 private:
  void OnOkClicked() { ++clicks; }
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CClickProbe, CDialog)
  MapCommand<&CClickProbe::OnOkClicked>(IDOK),
END_MESSAGE_TABLE(CClickProbe, CDialog);
// clang-format on

TEST_F(InputTest, ButtonDownAndUpSentToAButtonAreAClick) {
  struct Case {
    const char* what;
    CPoint up;
    int clicks;
  };
  // The install worker presses Next with both messages at client point (35, 11).
  const Case cases[] = {
      {"released where it was pressed", {35, 11}, 1},
      {"released outside the button", {35, 500}, 0},
  };
  for (const Case& c : cases) {
    CClickProbe dialog;
    ASSERT_TRUE(dialog.Create(IDD_ABOUT, nullptr));
    dialog.ShowWindow(SW_SHOW);
    CWnd ok = dialog.GetDlgItem(IDOK);
    ASSERT_TRUE(ok.GetClientRect().Contains({35, 11})) << "the OK button is too small";
    ok.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(35, 11));
    ok.SendMessage(WM_LBUTTONUP, MK_LBUTTON, MakePointParam(c.up.x, c.up.y));
    EXPECT_EQ(dialog.clicks, c.clicks) << c.what;
    dialog.DestroyWindow();
  }
}

}  // namespace
}  // namespace setup::test
