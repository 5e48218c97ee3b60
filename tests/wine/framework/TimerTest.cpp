// Timers of a dialog, and an error thrown in a handler, which the framework reports in a
// message box with the stop icon while the window lives on.
#include <string>
#include <vector>

#include "UiTest.h"
#include "framework/Dialog.h"
#include "framework/Exceptions.h"
#include "framework/WinApp.h"
#include "resource.h"

namespace setup::test {
namespace {

// Timer 7 ticks three times and is killed; timer 8 then ends the run, later, so that a tick
// of the killed timer would have come in between.
class CTimerProbe : public CDialog {
 public:
  CTimerProbe() : CDialog(IDD_ABOUT) {}

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    setAnswer = SetTimer(7, 10);
    return true;
  }

  uintptr_t setAnswer = 0;
  std::vector<uintptr_t> ticks;
  bool killed = false;
  bool killedUnknown = true;

 private:
  void OnTimer(uintptr_t id) {
    ticks.push_back(id);
    if (id == 7 && ticks.size() == 3) {
      killed = KillTimer(7);
      killedUnknown = KillTimer(99);
      SetTimer(8, 100);
    } else if (id == 8) {
      KillTimer(8);
      EndDialog(IDOK);
    } else if (ticks.size() > 10) {
      EndDialog(-2);
    }
  }
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CTimerProbe, CDialog)
  MapTimer<&CTimerProbe::OnTimer>(),
END_MESSAGE_TABLE(CTimerProbe, CDialog);
// clang-format on

using TimerTest = UiTest;

TEST_F(TimerTest, TicksCarryTheirIdUntilTheTimerIsKilled) {
  CTimerProbe dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.setAnswer, 7u);
  const std::vector<uintptr_t> expected = {7, 7, 7, 8};
  EXPECT_EQ(dialog.ticks, expected);
  EXPECT_TRUE(dialog.killed);
  EXPECT_FALSE(dialog.killedUnknown) << "KillTimer of a timer that was never set";
}

TEST_F(TimerTest, TimerOfNoWindowIsRefused) {
  EXPECT_EQ(WindowSystem().SetTimer(nullptr, 1, 10), 0u);
  EXPECT_FALSE(WindowSystem().KillTimer(nullptr, 1));
}

class CTestApp : public CWinApp {
 public:
  bool InitInstance() override { return false; }
};

// What a message box on the screen shows, read through the raw API.
struct SeenBox {
  HWND window = nullptr;
  std::string caption;
  std::string text;
  bool stopIcon = false;
  HWND owner = nullptr;
};

BOOL CALLBACK FindStopIcon(HWND child, LPARAM found) {
  // The stop icon is the system's shared IDI_HAND image.
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
      reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) ==
          LoadIconA(nullptr, IDI_HAND)) {
    *reinterpret_cast<bool*>(found) = true;
  }
  return TRUE;
}

struct BoxSearch {
  HWND except;
  SeenBox box;
};

BOOL CALLBACK FindMessageBox(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<BoxSearch*>(parameter);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (window == search.except || std::wstring(className) != L"#32770" || !IsWindowVisible(window)) {
    return TRUE;
  }
  search.box.window = window;
  char text[512] = {};
  GetWindowTextA(window, text, sizeof(text));
  search.box.caption = text;
  // The message text is the static with id 0xFFFF.
  GetDlgItemTextA(window, 0xFFFF, text, sizeof(text));
  search.box.text = text;
  search.box.owner = GetWindow(window, GW_OWNER);
  EnumChildWindows(window, &FindStopIcon, reinterpret_cast<LPARAM>(&search.box.stopIcon));
  return FALSE;
}

// A dialog whose handler throws; its timer finds the message box, reads it and presses OK,
// and once the box is gone ends the run.
class CThrowingProbe : public CDialog {
 public:
  enum class Where { Create, Command };
  explicit CThrowingProbe(Where where) : CDialog(IDD_ABOUT), where(where) {}

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    PostMessage(WM_COMMAND, MAKEWPARAM(kThrowingCommand, BN_CLICKED));
    return true;
  }

  std::vector<SeenBox> boxes;
  bool aliveAfterBox = false;

 private:
  static constexpr int kThrowingCommand = 1001;

  [[noreturn]] static void Fail() {
    throw CFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "C:\\x\\lost.bin");
  }
  int OnCreate() {
    SetTimer(1, 20);
    if (where == Where::Create) Fail();
    return 0;
  }
  void OnThrowingCommand() { Fail(); }
  void OnTimer(uintptr_t) {
    BoxSearch search{Hwnd(*this), {}};
    EnumThreadWindows(GetCurrentThreadId(), &FindMessageBox, reinterpret_cast<LPARAM>(&search));
    if (search.box.window != nullptr) {
      if (boxes.empty() || boxes.back().window != search.box.window) {
        boxes.push_back(search.box);
        PostMessageW(search.box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
    } else if (!boxes.empty() || ++idleTicks > 100) {
      aliveAfterBox = IsWindow();
      KillTimer(1);
      EndDialog(IDCANCEL);
    }
  }

  Where where;
  int idleTicks = 0;
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CThrowingProbe, CDialog)
  MapCreate<&CThrowingProbe::OnCreate>(),
  MapCommand<&CThrowingProbe::OnThrowingCommand>(kThrowingCommand),
  MapTimer<&CThrowingProbe::OnTimer>(),
END_MESSAGE_TABLE(CThrowingProbe, CDialog);
// clang-format on

const std::string kLostFileMessage =
    CFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "C:\\x\\lost.bin")
        .GetErrorMessage();

TEST_F(TimerTest, ErrorInAHandlerIsShownWithTheStopIconAndTheWindowLivesOn) {
  CTestApp app;
  CThrowingProbe dialog(CThrowingProbe::Where::Command);
  app.SetMainWnd(&dialog);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(dialog.boxes.size(), 1u) << "no message box, or more than one";
  const SeenBox& box = dialog.boxes[0];
  EXPECT_EQ(box.text, kLostFileMessage);
  EXPECT_EQ(box.caption, "framework_tests") << "the application's title";
  EXPECT_TRUE(box.stopIcon);
  EXPECT_NE(box.owner, nullptr) << "owned by the main window";
  EXPECT_TRUE(dialog.aliveAfterBox);
}

TEST_F(TimerTest, ErrorInTheCreationHandlerFailsTheCreationAfterTheReport) {
  CThrowingProbe dialog(CThrowingProbe::Where::Create);
  // Without an application object the box has no owner and no caption.
  EXPECT_EQ(dialog.DoModal(), -1);
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_EQ(dialog.boxes[0].text, kLostFileMessage);
  EXPECT_EQ(dialog.boxes[0].caption, "");
  EXPECT_TRUE(dialog.boxes[0].stopIcon);
}

}  // namespace
}  // namespace setup::test
