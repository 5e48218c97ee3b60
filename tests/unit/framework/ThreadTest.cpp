// A worker thread's synchronous calls into the user-interface thread.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessFixture.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

namespace setup::test {
namespace {

constexpr uint32_t kWmProbe = win::kWmUser + 50;

// Starts a worker in its initialisation that changes the dialog the way the install worker
// changes the wizard: texts, progress, and finally a click on a button by mouse messages.
class CWorkerDlg : public CDialog {
 public:
  CWorkerDlg() : CDialog(kModalDlg) {}

  std::thread::id uiThread;
  std::thread::id probeThread;
  std::atomic<bool> probeHandled{false};
  bool workerSawProbeHandled = false;
  std::string workerReadText;
  bool workerSawDialogEnded = false;
  uint32_t workerId = 0;
  std::vector<std::string> events;
  int sleepsBetween = 0;
  // A box the worker shows before its click, and the answer it got.
  bool askFirst = false;
  int workerAnswer = 0;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    uiThread = std::this_thread::get_id();
    workerId = BeginThread(&CWorkerDlg::Work, this);
    return true;
  }
  void OnOK() override {
    events.push_back("ok on " +
                     std::string(std::this_thread::get_id() == uiThread ? "ui" : "other"));
    CDialog::OnOK();
  }

 private:
  static uint32_t Work(void* argument) {
    auto* dlg = static_cast<CWorkerDlg*>(argument);
    dlg->SendMessage(kWmProbe);
    dlg->workerSawProbeHandled = dlg->probeHandled;
    dlg->SetDlgItemText(kStatic, "Extracting files...");
    dlg->workerReadText = dlg->GetDlgItemText(kStatic);
    CProgressCtrl(dlg->GetDlgItem(kProgress).GetSafeHwnd()).SetPos(42);
    for (int i = 0; i < dlg->sleepsBetween; ++i) Os().System().Sleep(1000);
    if (dlg->askFirst) {
      dlg->workerAnswer =
          WindowSystem().MessageBox(dlg->GetSafeHwnd(), "Go on?", "Setup", win::kMbYesNo);
    }
    CWnd ok = dlg->GetDlgItem(win::kIdOk);
    ok.SendMessage(win::kWmLButtonDown, win::kMkLButton, MakePointParam(35, 11));
    ok.SendMessage(win::kWmLButtonUp, win::kMkLButton, MakePointParam(35, 11));
    // The click ran to its end, the dialog's end included, before the call returned.
    dlg->workerSawDialogEnded = dlg->events.size() == 1;
    return 0;
  }
  LResult OnProbe(WParam, LParam) {
    probeThread = std::this_thread::get_id();
    probeHandled = true;
    return 0;
  }
  DECLARE_MESSAGE_TABLE()
};

BEGIN_MESSAGE_TABLE(CWorkerDlg, CDialog)
MapMessage<&CWorkerDlg::OnProbe>(kWmProbe),
    END_MESSAGE_TABLE(CWorkerDlg, CDialog)

        TEST_F(HeadlessTest, AWorkersSendMessageWaitsUntilTheWindowsThreadHandledIt) {
  CWorkerDlg dlg;
  EXPECT_EQ(win::kIdOk, dlg.DoModal());
  ASSERT_TRUE(desktop.WaitForThread(dlg.workerId));
  EXPECT_EQ(dlg.uiThread, dlg.probeThread) << "the message ran on the worker's thread";
  EXPECT_TRUE(dlg.workerSawProbeHandled);
  EXPECT_EQ("Extracting files...", dlg.workerReadText);
  EXPECT_EQ(std::vector<std::string>{"ok on ui"}, dlg.events);
  EXPECT_TRUE(dlg.workerSawDialogEnded);
}

TEST_F(HeadlessTest, TheUserActsOnlyDuringAWorkersPauses) {
  CWorkerDlg dlg;
  dlg.sleepsBetween = 2;
  std::vector<int> progressSeen;
  std::vector<uint64_t> timesSeen;
  // A user who only watches: asked at each of the worker's pauses, when its step before the
  // pause is complete.
  user.Then([&](CHeadlessWindowSystem& d) {
    progressSeen.push_back(State(kModalDlg, kProgress).pos);
    timesSeen.push_back(d.Now());
    return false;
  });
  // After the second pause the worker clicks OK itself; the user is never asked again.
  EXPECT_EQ(win::kIdOk, dlg.DoModal());
  desktop.WaitForThread(dlg.workerId);
  EXPECT_EQ(std::vector<int>({42, 42}), progressSeen);
  EXPECT_EQ(std::vector<uint64_t>({1000, 2000}), timesSeen);
}

TEST_F(HeadlessTest, AWorkersMessageBoxIsAnsweredByTheUserWhileTheWorkerWaits) {
  CWorkerDlg dlg;
  dlg.askFirst = true;
  // The user-interface thread's user is asked; before the fix both threads waited for ever.
  user.AnswerNext(win::kIdYes);
  EXPECT_EQ(win::kIdOk, dlg.DoModal());
  ASSERT_TRUE(desktop.WaitForThread(dlg.workerId));
  EXPECT_EQ(win::kIdYes, dlg.workerAnswer);
  ASSERT_EQ(1u, user.seen.size());
  EXPECT_EQ("Go on?", user.seen[0].text);
  EXPECT_EQ(std::vector<std::string>{"ok on ui"}, dlg.events) << "the worker's click came after";
}

}  // namespace
}  // namespace setup::test
