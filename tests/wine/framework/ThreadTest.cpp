// The worker thread and its synchronous calls into the user-interface thread: during a modal
// run, as the install worker makes them, and while the user-interface thread waits for it.
#include <atomic>
#include <string>

#include "UiTest.h"
#include "framework/Dialog.h"
#include "resource.h"

namespace setup::test {
namespace {

// Answers kWmTest on the thread that owns the window and records that it did.
class CAnswerProbe : public CDialog {
 public:
  CAnswerProbe() : CDialog(IDD_ABOUT) {}

  std::atomic<DWORD> handlerThread{0};
  std::atomic<bool> handled{false};

 protected:
  LResult OnAsk(WParam a, LParam b) {
    handlerThread = GetCurrentThreadId();
    handled = true;
    return static_cast<LResult>(a) * b;
  }
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CAnswerProbe, CDialog)
  MapMessage<&CAnswerProbe::OnAsk>(kWmTest),
END_MESSAGE_TABLE(CAnswerProbe, CDialog);
// clang-format on

// What the worker saw of its calls.
struct WorkerRecord {
  LResult answer = 0;
  bool handledWhenSendReturned = false;
};

void AskAndRetitle(CAnswerProbe& dialog, WorkerRecord& record) {
  record.answer = dialog.SendMessage(kWmTest, 6, 7);
  record.handledWhenSendReturned = dialog.handled;
  dialog.SetWindowText(std::string_view("Changed by the worker"));
}

// The install worker's pattern inside the modal loop: calls into the dialog, then a click on
// its OK button made of two sent mouse messages.
class CModalWorkerProbe : public CAnswerProbe {
 public:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    uiThread = GetCurrentThreadId();
    worker = BeginThread(&Work, this);
    if (worker == 0) EndDialog(-2);
    return true;
  }
  void OnOK() override {
    captionAtOk = GetWindowText();
    okThread = GetCurrentThreadId();
    CDialog::OnOK();
  }

  DWORD uiThread = 0;
  DWORD okThread = 0;
  uint32_t worker = 0;
  WorkerRecord record;
  std::string captionAtOk;

 private:
  static uint32_t Work(void* argument) {
    auto& dialog = *static_cast<CModalWorkerProbe*>(argument);
    AskAndRetitle(dialog, dialog.record);
    CWnd ok = dialog.GetDlgItem(IDOK);
    ok.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(35, 11));
    // The dialog ends inside this call; the worker touches nothing of it afterwards.
    ok.SendMessage(WM_LBUTTONUP, MK_LBUTTON, MakePointParam(35, 11));
    return 0;
  }
};

using ThreadTest = UiTest;

TEST_F(ThreadTest, WorkerCallsAreHandledByTheModalLoopAndItsClickEndsTheRun) {
  CModalWorkerProbe dialog;
  const intptr_t result = dialog.DoModal();
  EXPECT_EQ(result, IDOK) << "the worker's click did not reach the OK button";
  EXPECT_EQ(dialog.record.answer, 42);
  EXPECT_TRUE(dialog.record.handledWhenSendReturned) << "SendMessage returned before the handler";
  EXPECT_EQ(dialog.handlerThread.load(), dialog.uiThread);
  EXPECT_EQ(dialog.okThread, dialog.uiThread);
  EXPECT_EQ(dialog.captionAtOk, "Changed by the worker");
  EXPECT_TRUE(WindowSystem().WaitForThread(dialog.worker));
  EXPECT_FALSE(WindowSystem().WaitForThread(dialog.worker)) << "waited for twice";
}

struct ModelessWork {
  CAnswerProbe* dialog;
  WorkerRecord record;
};

uint32_t AskModeless(void* argument) {
  auto& work = *static_cast<ModelessWork*>(argument);
  AskAndRetitle(*work.dialog, work.record);
  return 0;
}

TEST_F(ThreadTest, WaitingForAWorkerServesTheCallsItMakes) {
  CAnswerProbe dialog;
  ASSERT_TRUE(dialog.Create(IDD_ABOUT, nullptr));
  ModelessWork work{&dialog, {}};
  const uint32_t worker = BeginThread(&AskModeless, &work);
  ASSERT_NE(worker, 0u);
  // Without a modal loop: only the wait handles the worker's calls, else both threads wait.
  EXPECT_TRUE(WindowSystem().WaitForThread(worker));
  EXPECT_EQ(work.record.answer, 42);
  EXPECT_EQ(dialog.handlerThread.load(), GetCurrentThreadId());
  EXPECT_EQ(dialog.GetWindowText(), "Changed by the worker");
  dialog.DestroyWindow();
}

TEST_F(ThreadTest, WaitingForAThreadThatIsNoWorkerFails) {
  EXPECT_FALSE(WindowSystem().WaitForThread(0));
  EXPECT_FALSE(WindowSystem().WaitForThread(GetCurrentThreadId()));
}

}  // namespace
}  // namespace setup::test
