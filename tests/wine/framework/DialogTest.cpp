// Dialogs from the program's templates on real windows: modal runs, message-table dispatch and
// the dialog manager's defaults. The order of the lifecycle messages is in LifecycleTest.
#include <string>
#include <vector>

#include "UiTest.h"
#include "framework/Dialog.h"
#include "resource.h"

namespace setup::test {
namespace {

// The About template, run modally; the message posted at initialisation decides the end.
class CPostedEndDialog : public CDialog {
 public:
  explicit CPostedEndDialog(Message posted) : CDialog(IDD_ABOUT), posted(posted) {}

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // Posted rather than sent, so the message waits in the queue until initialisation is over and
    // the modal loop fetches it. Every row of the test therefore ends a dialog that is already
    // running.
    PostMessage(posted.message, posted.wParam, posted.lParam);
    return true;
  }

 private:
  // The wParam becomes the result of DoModal: the row that posts 77 expects 77 back.
  LResult OnEndWith(WParam value, LParam) {
    EndDialog(static_cast<intptr_t>(value));
    return 0;
  }

  Message posted;
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CPostedEndDialog, CDialog)
  MapMessage<&CPostedEndDialog::OnEndWith>(kWmTest),
END_MESSAGE_TABLE(CPostedEndDialog, CDialog);
// clang-format on

struct ModalCase {
  // Serves both the failure text and the generated test name, so two rows must still differ once
  // everything but letters and digits is dropped.
  const char* name;
  Message posted;
  intptr_t expected;
};

// Each row runs as a test of its own with a new fixture, so no dialog or queued message is shared
// through it.
class ModalRunTest : public UiTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalRunTest, EndsWithTheResultThePostedMessageChose) {
  CPostedEndDialog dialog(GetParam().posted);
  const intptr_t result = dialog.DoModal();
  EXPECT_EQ(result, GetParam().expected) << GetParam().name;
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the object stays bound after the window went";
}

INSTANTIATE_TEST_SUITE_P(
    Posted, ModalRunTest,
    ::testing::Values(
        ModalCase{"OK button", {WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0}, IDOK},
        ModalCase{"Cancel command", {WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0}, IDCANCEL},
        // The window's close command becomes WM_CLOSE and then IDCANCEL.
        ModalCase{"close command", {WM_SYSCOMMAND, SC_CLOSE, 0}, IDCANCEL},
        ModalCase{"WM_CLOSE", {WM_CLOSE, 0, 0}, IDCANCEL},
        ModalCase{"EndDialog from a handler", {kWmTest, 77, 0}, 77}),
    [](const ::testing::TestParamInfo<ModalCase>& info) {
      // GoogleTest does not accept blanks or punctuation in a parameter name, so only letters and
      // digits are kept: "OK button" becomes "OKbutton" and "WM_CLOSE" becomes "WMCLOSE".
      std::string name;
      for (const char* c = info.param.name; *c != '\0'; ++c) {
        // The cast matters because isalnum is undefined for a negative char.
        if (isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

using DialogTest = UiTest;

// Handlers that run the default processing in the middle of their own work.
class CDefaultingProbe : public CDialog {
 public:
  CDefaultingProbe() : CDialog(IDD_ABOUT) {}

  bool OnInitDialog() override {
    ++initCalls;
    // Runs the default processing while WM_INITDIALOG is still being handled. If that came back to
    // this object, initCalls would reach 2.
    Default();
    // Ends the modal run with IDOK; without it DoModal would wait for a user.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    return CDialog::OnInitDialog();
  }

  int initCalls = 0;
  int askCalls = 0;
  // Starts at a value the test does not expect, so the 0 found later must have been stored by
  // OnAsk.
  LResult defaultAnswer = -1;

 private:
  LResult OnAsk(WParam, LParam) {
    ++askCalls;
    defaultAnswer = Default();
    // Differs from the 0 that Default() gives, so the sender's 5 shows that the handler's own
    // result wins over the default one.
    return 5;
  }
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CDefaultingProbe, CDialog)
  MapMessage<&CDefaultingProbe::OnAsk>(kWmTest),
END_MESSAGE_TABLE(CDefaultingProbe, CDialog);
// clang-format on

TEST_F(DialogTest, DefaultProcessingInsideAHandlerDoesNotCallTheObjectAgain) {
  // The modal run covers the default processing inside initialisation; the modeless dialog below
  // covers it inside a mapped message.
  CDefaultingProbe modal;
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_EQ(modal.initCalls, 1);

  CDefaultingProbe dialog;
  ASSERT_TRUE(dialog.Create(IDD_ABOUT, nullptr));
  EXPECT_EQ(dialog.SendMessage(kWmTest), 5);
  EXPECT_EQ(dialog.askCalls, 1);
  EXPECT_EQ(dialog.defaultAnswer, 0) << "the system's answer to a message it does not know";
  dialog.DestroyWindow();
}

// Two levels of message tables: the derived one is searched first, then the base's.
class CBaseProbe : public CDialog {
 public:
  CBaseProbe() : CDialog(IDD_ABOUT) {}

 private:
  LResult OnShared(WParam, LParam) { return 1; }
  // The large offset keeps the result from being mistaken for a plain TRUE: a wParam of 5 must
  // come back as 123456005.
  LResult OnBaseOnly(WParam value, LParam) { return 123456000 + static_cast<LResult>(value); }
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CBaseProbe, CDialog)
  MapMessage<&CBaseProbe::OnShared>(kWmTest),
  MapMessage<&CBaseProbe::OnBaseOnly>(kWmTestOther),
END_MESSAGE_TABLE(CBaseProbe, CDialog);
// clang-format on

class CDerivedProbe : public CBaseProbe {
 public:
  int clicks = 0;
  int otherNotifications = 0;
  int oks = 0;

 private:
  // Not virtual, so the base's function of the same name is not overridden. Whether the answer is
  // 2 or 1 depends on which table is searched first.
  LResult OnShared(WParam, LParam) { return 2; }
  void OnClick() { ++clicks; }
  void OnOtherNotification() { ++otherNotifications; }
  void OnOkPressed() { ++oks; }
  DECLARE_MESSAGE_TABLE()
};

constexpr int kProbeControl = 1001;
// Differs from BN_CLICKED, which is 0, so the MapCommand and MapControl entries for the same
// control can be told apart.
constexpr uint32_t kOtherCode = 7;

// clang-format off
BEGIN_MESSAGE_TABLE(CDerivedProbe, CBaseProbe)
  MapMessage<&CDerivedProbe::OnShared>(kWmTest),
  MapCommand<&CDerivedProbe::OnClick>(kProbeControl),
  MapControl<&CDerivedProbe::OnOtherNotification>(kOtherCode, kProbeControl),
  MapCommand<&CDerivedProbe::OnOkPressed>(IDOK),
END_MESSAGE_TABLE(CDerivedProbe, CBaseProbe);
// clang-format on

TEST_F(DialogTest, MessageTablesAnswerThroughTheRealWindow) {
  CDerivedProbe dialog;
  ASSERT_TRUE(dialog.Create(IDD_ABOUT, nullptr));
  struct Case {
    const char* what;
    uint32_t message;
    WParam wParam;
    LResult expected;
  };
  const Case cases[] = {
      {"derived entry before the base's", kWmTest, 0, 2},
      // A result that only DWLP_MSGRESULT carries back through the dialog manager.
      {"base entry reached through the chain", kWmTestOther, 5, 123456005},
      {"nobody's message gets the default", kWmTestNobody, 0, 0},
  };
  // Sent with the system's SendMessageW to the window handle, so each answer passes through the
  // window procedure and the dialog manager instead of a direct call on the object.
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageW(Hwnd(dialog), c.message, c.wParam, 0), c.expected) << c.what;
  }

  SendMessageW(Hwnd(dialog), WM_COMMAND, MAKEWPARAM(kProbeControl, BN_CLICKED), 0);
  SendMessageW(Hwnd(dialog), WM_COMMAND, MAKEWPARAM(kProbeControl, kOtherCode), 0);
  // Code 99 matches neither entry for this control, so both counters must stay at 1.
  SendMessageW(Hwnd(dialog), WM_COMMAND, MAKEWPARAM(kProbeControl, 99), 0);
  EXPECT_EQ(dialog.clicks, 1) << "BN_CLICKED of the control";
  EXPECT_EQ(dialog.otherNotifications, 1) << "the control's other notification";

  // The derived entry for IDOK hides the base's OnOK, which would end the dialog.
  SendMessageW(Hwnd(dialog), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(dialog.oks, 1);
  EXPECT_TRUE(dialog.IsWindow());
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// Colour handling in its three shapes: declining, the default through Default(), its own.
class CColourProbe : public CDialog {
 public:
  enum class Mode { Decline, Default, Own };
  explicit CColourProbe(Mode mode) : CDialog(IDD_ABOUT), mode(mode) {
    // The brush is a member because the system goes on using the returned handle after the handler
    // ends and does not delete it.
    ownBrush.CreateSolidBrush(Rgb(255, 255, 255));
  }
  int calls = 0;
  CBrush ownBrush;

 private:
  GdiHandle OnCtlColor(CDC& dc, CWnd&, int) {
    ++calls;
    switch (mode) {
      case Mode::Decline:
        // Null means that no brush was chosen; the test then expects the same brush as from a
        // dialog without a colour handler.
        return nullptr;
      case Mode::Default:
        return reinterpret_cast<GdiHandle>(Default());
      case Mode::Own:
        // Set on the device context that came with the message, which is where the test reads the
        // colour back.
        dc.SetTextColor(Rgb(0, 0, 128));
        return ownBrush.GetSafeHandle();
    }
    return nullptr;
  }
  Mode mode;
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CColourProbe, CDialog)
  MapCtlColor<&CColourProbe::OnCtlColor>(),
END_MESSAGE_TABLE(CColourProbe, CDialog);
// clang-format on

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  // FALSE leaves a message to the dialog manager, so the colour answer taken from this dialog is
  // the system's own. TRUE for WM_INITDIALOG lets the system set the initial focus.
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(DialogTest, ColourDefaultIsTheDialogManagersAnswer) {
  // The answer of the dialog manager itself, for a dialog that handles no colour message.
  HWND plain = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), nullptr,
                                  &PlainDialogProc, 0);
  ASSERT_NE(plain, nullptr);
  HDC plainDc = GetDC(plain);
  // Asks about the IDOK control, as the loop below does, so that the answers are comparable.
  const LRESULT system = SendMessageW(plain, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(plainDc),
                                      reinterpret_cast<LPARAM>(GetDlgItem(plain, IDOK)));
  ReleaseDC(plain, plainDc);
  DestroyWindow(plain);
  // With a null reference, the comparison below could pass without any brush being returned.
  ASSERT_NE(system, 0);

  for (CColourProbe::Mode mode :
       {CColourProbe::Mode::Decline, CColourProbe::Mode::Default, CColourProbe::Mode::Own}) {
    CColourProbe dialog(mode);
    ASSERT_TRUE(dialog.Create(IDD_ABOUT, nullptr));
    HDC dc = GetDC(Hwnd(dialog));
    // A colour the probe does not use, so RGB(0, 0, 128) read back afterwards must come from the
    // handler.
    SetTextColor(dc, RGB(1, 2, 3));
    const LRESULT seen = SendMessageW(Hwnd(dialog), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(GetDlgItem(Hwnd(dialog), IDOK)));
    const COLORREF text = GetTextColor(dc);
    ReleaseDC(Hwnd(dialog), dc);
    EXPECT_EQ(dialog.calls, 1) << "the default processing called the handler again";
    if (mode == CColourProbe::Mode::Own) {
      // For the colour messages a dialog procedure returns the brush directly, not through
      // DWLP_MSGRESULT, so the handle itself must arrive here.
      EXPECT_EQ(seen, reinterpret_cast<LRESULT>(dialog.ownBrush.GetSafeHandle()));
      EXPECT_EQ(text, RGB(0, 0, 128));
    } else {
      EXPECT_EQ(seen, system) << "mode " << static_cast<int>(mode);
    }
    // Each pass makes a modeless dialog, so the window is destroyed here while its object still
    // exists.
    dialog.DestroyWindow();
  }
}

}  // namespace
}  // namespace setup::test
