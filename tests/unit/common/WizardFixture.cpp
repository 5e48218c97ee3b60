/*
 * Plays the user and the machine behind the wizard tests. Each time the modal loop is idle it
 * calls Act, which runs at most one queued step; message boxes take their answers from a second
 * queue, and recording pages write the frame's calls to the test's log. SetUp builds machine,
 * desktop and application in that order, and TearDown releases them in reverse after checking that
 * both queues are used up.
 */
#include "unit/common/WizardFixture.h"

#include "EmbeddedResources.h"
#include "framework/WindowSystem.h"
#include "payload/PackFormat.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"

namespace setup::testing {

bool CScriptUser::Act(headless::CHeadlessWindowSystem& desktop) {
  if (steps.empty()) {
    // With no dialog up there is nothing left to do. Otherwise one dialog is ended per call, so
    // nested ones close from the top down.
    WindowHandle top = desktop.TopModalDialog();
    if (top == nullptr) return false;
    ADD_FAILURE() << "the script ended while dialog " << desktop.Find(top)->templateId
                  << " was still up";
    desktop.EndDialog(top, -2);
    return true;
  }
  // The waiting step stays at the front and holds back those behind it.
  if (steps.front().ready && !steps.front().ready()) return false;
  // Taken off the queue before it runs: a step may open another modal loop, which calls Act again
  // and would otherwise find the same step.
  Step step = std::move(steps.front().step);
  steps.pop_front();
  step(desktop);
  return true;
}

std::optional<int> CScriptUser::Answer(headless::CHeadlessWindowSystem&,
                                       const headless::MessageBoxRecord& box) {
  // The failure is recorded and No returned, so the run goes on instead of hanging on the box.
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected message box \"" << box.text << "\"";
    return win::kIdNo;
  }
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

void CRecordingPage::Log(const char* call) {
  // For example "139:init" for page 139.
  log.push_back(std::to_string(GetPageId()) + ":" + call);
}

bool CRecordingPage::OnInitDialog() {
  Log("init");
  // The one override here that also runs the base class; the others only log and give the answer
  // set by the test.
  return CWizardPage::OnInitDialog();
}
bool CRecordingPage::OnPageCreated() {
  Log("created");
  return pageCreatedResult;
}
void CRecordingPage::OnPageDestroy() {
  Log("destroy");
}
bool CRecordingPage::OnKillActive() {
  Log("kill");
  return killActiveResult;
}
void CRecordingPage::OnSetActive() {
  Log("set");
}
bool CRecordingPage::OnQueryCancel() {
  Log("querycancel");
  return queryCancelResult;
}
int CRecordingPage::OnWizardBack() {
  Log("back");
  return backAnswer;
}
int CRecordingPage::OnWizardNext() {
  Log("next");
  return nextAnswer;
}
bool CRecordingPage::OnWizardFinish() {
  Log("finish");
  return wizardFinishResult;
}

void WizardTest::SetUp() {
  MachineTest::SetUp();
  // Set by hand because LocateSetup does not run here, and after MachineTest::SetUp, which resets
  // the state.
  State().iniPath = "D:\\Setup.ini";
  desktop = std::make_unique<headless::CHeadlessWindowSystem>(resources);
  desktop->SetUser(&user);
  SetWindowSystem(desktop.get());
  app = std::make_unique<CTestApp>();
}

void WizardTest::TearDown() {
  // Catches a run that ended too early, which would otherwise leave its remaining checks unplayed
  // and unnoticed.
  EXPECT_TRUE(user.Done()) << "steps or answers were left unused";
  app.reset();
  desktop.reset();
  SetWindowSystem(nullptr);
  MachineTest::TearDown();
}

void WizardTest::WriteSetupIni(const std::string& text) {
  WriteHostFile("D:\\Setup.ini", text);
}

// tempDir must be set and end in a separator, since the name is appended directly; installDir must
// be set without one.
void WizardTest::AddPack(const std::string& name, const std::string& sub,
                         const std::vector<int>& sizes) {
  uint32_t time = 0;
  ASSERT_TRUE(pack::EncodeDateTime({2024, 3, 1, 12, 0, 0}, &time));
  std::string bytes = "TPAK";
  // Sizes {3, 5} and the name "A" give A0.bin with three x's and A1.bin with five, each behind its
  // record head.
  for (size_t i = 0; i < sizes.size(); ++i) {
    bytes += pack::CPackWriter::EncodeRecordHead(name + std::to_string(i) + ".bin",
                                                 static_cast<uint32_t>(sizes[i]), time);
    bytes += std::string(static_cast<size_t>(sizes[i]), 'x');
  }
  WriteHostFile(State().tempDir + name, bytes);
  State().packNames.push_back(name);
  const std::string target = State().installDir + "\\" + sub + "\\";
  Os().Files().CreateDirectory(target);
  // Pushed once per pack, as the name is, so both lists share an index.
  State().packTargets.push_back(target);
  // Counts the whole pack, with the four-byte tag and the record heads, not just the file
  // contents.
  State().payloadTotal += static_cast<int32_t>(bytes.size());
}

WindowHandle WizardTest::FrameControl(int id) {
  return desktop->FindControl(desktop->FindDialog(IDD_SETUP_MAIN), id);
}

std::string WizardTest::Look(WindowHandle window) {
  const headless::HeadlessWindow* w = desktop->Find(window);
  if (w == nullptr) return "missing";
  // Reads the window's own style bits, so a control in a hidden parent can still be "shown
  // enabled".
  return std::string((w->style & win::kWsVisible) != 0 ? "shown" : "hidden") +
         ((w->style & win::kWsDisabled) != 0 ? " disabled" : " enabled");
}

}  // namespace setup::testing
