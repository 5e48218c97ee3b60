// The install worker against the end of the wizard: a confirmed Cancel while the worker
// runs ends the wizard, and the frame waits for the worker before any page or window it uses
// goes away; the worker's outputs in that time still find their windows, and its press on
// Next no longer moves the wizard.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "unit/common/WizardFixture.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "wizard/SetupMainDlg.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;

// What the fake worker did; written by the worker, read after the run.
struct WorkerRecord {
  CHeadlessWindowSystem* desktop = nullptr;
  CWizardPage* page = nullptr;
  int steps = 0;
  bool pressNextAtTheEnd = true;
  std::atomic<int> outputs{0};
  std::atomic<int> lostOutputs{0};
  std::atomic<bool> sawStop{false};
  std::atomic<bool> finished{false};
};

// Like the install sequence: a pause, a status text, again; then the hand-over to the frame.
uint32_t FakeWorker(void* argument) {
  WorkerRecord& w = *static_cast<WorkerRecord*>(argument);
  CWizardSheet& sheet = *w.page->GetSheet();
  for (int i = 0; i < w.steps; ++i) {
    w.desktop->Sleep(1000);
    // An output already under way when the frame began to stop.
    if (w.page->SetDlgItemText(IDC_STEP_TEXT, "step " + std::to_string(i))) {
      ++w.outputs;
    } else {
      ++w.lostOutputs;
    }
    if (sheet.IsStopRequested()) {
      w.sawStop = true;
      break;
    }
  }
  if (w.pressNextAtTheEnd) {
    auto* frame = static_cast<CSetupMainDlg*>(&sheet);
    sheet.SetNextText("&Next >");
    sheet.EnableNext(true);
    CWnd next(frame->GetNextButtonWindow());
    next.SendMessage(win::kWmLButtonDown, win::kMkLButton, MakePointParam(35, 11));
    next.SendMessage(win::kWmLButtonUp, win::kMkLButton, MakePointParam(35, 11));
  }
  w.finished = true;
  return 0;
}

// The installing page: starts the worker when its window is made.
class CWorkerPage final : public CRecordingPage {
 public:
  CWorkerPage(std::vector<std::string>& log, WorkerRecord& worker)
      : CRecordingPage(IDD_INSTALLING, log), worker(worker) {}
  bool OnInitDialog() override {
    CRecordingPage::OnInitDialog();
    worker.page = this;
    started = GetSheet() != nullptr && GetSheet()->StartWorker(&FakeWorker, &worker);
    return true;
  }
  void OnPageDestroy() override {
    workerDoneAtDestroy = worker.finished.load();
    CRecordingPage::OnPageDestroy();
  }
  bool started = false;
  bool workerDoneAtDestroy = false;

 private:
  WorkerRecord& worker;
};

class WorkerStopTest : public WizardTest {
 protected:
  void TearDown() override {
    frame.reset();
    pages.clear();
    WizardTest::TearDown();
  }

  int Run() {
    worker.desktop = &Desktop();
    for (int id : {IDD_READY, IDD_INSTALLING, IDD_FINISH}) {
      if (id == IDD_INSTALLING) {
        auto page = std::make_unique<CWorkerPage>(log, worker);
        installing = page.get();
        pages.push_back(std::move(page));
      } else {
        pages.push_back(std::make_unique<CRecordingPage>(id, log));
      }
    }
    frame = std::make_unique<CSetupMainDlg>();
    for (auto& p : pages) frame->AddPage(*p, p->GetPageId());
    app->SetMainWnd(frame.get());
    const int result = static_cast<int>(frame->DoModal());
    app->SetMainWnd(nullptr);
    return result;
  }

  std::string ShownPage() {
    CWizardPage* page = frame->GetActivePage();
    return page != nullptr ? std::to_string(page->GetPageId()) : "none";
  }

  std::vector<std::string> log;
  std::vector<std::unique_ptr<CRecordingPage>> pages;
  std::unique_ptr<CSetupMainDlg> frame;
  CWorkerPage* installing = nullptr;
  WorkerRecord worker;
};

TEST_F(WorkerStopTest, ConfirmedCancelWaitsForTheWorkerBeforeThePagesGo) {
  worker.steps = 50;
  user.Then([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(IDB_WIZARD_NEXT)); });
  // The worker is in its first pause: the user cancels and confirms.
  user.Then([this](CHeadlessWindowSystem& d) {
    EXPECT_EQ("141", ShownPage());
    EXPECT_TRUE(installing->started);
    d.Click(FrameControl(win::kIdCancel));
  });
  user.Answer(win::kIdYes);

  EXPECT_EQ(win::kIdCancel, Run());
  EXPECT_TRUE(worker.finished) << "the modal run returned while the worker still ran";
  EXPECT_TRUE(worker.sawStop);
  EXPECT_LT(worker.outputs.load(), worker.steps) << "the worker was not stopped early";
  EXPECT_EQ(0, worker.lostOutputs.load()) << "an output of the worker found no window";
  EXPECT_TRUE(installing->workerDoneAtDestroy)
      << "the installing page was let go while the worker still ran";
  // The worker's press on Next after the stop did not move the wizard.
  for (const std::string& entry : log) EXPECT_NE("130:init", entry);
}

TEST_F(WorkerStopTest, WorkerThatFinishesHandsOverToTheCompletionPage) {
  worker.steps = 3;
  user.Then([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(IDB_WIZARD_NEXT)); });
  user.When([this] { return worker.finished.load(); },
            [this](CHeadlessWindowSystem&) {
              EXPECT_EQ("130", ShownPage());
              EXPECT_EQ("&Finish", Text(FrameControl(IDB_WIZARD_NEXT)));
              EXPECT_EQ("step 2", Text(Control(installing->GetSafeHwnd(), IDC_STEP_TEXT)));
            });
  user.Then([this](CHeadlessWindowSystem& d) { d.Click(FrameControl(IDB_WIZARD_NEXT)); });

  EXPECT_EQ(CWizardSheet::kResultFinished, Run());
  EXPECT_EQ(3, worker.outputs.load());
  EXPECT_FALSE(worker.sawStop);
}

}  // namespace
}  // namespace setup::testing
