// What the wizard tests share: the program's compiled resources, the headless desktop on an
// emulated machine, a user who plays a list of steps and answers message boxes from a list,
// and a page that records the frame's calls and answers as a test tells it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EmbeddedResources.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "framework/headless/CompiledResources.h"
#include "framework/headless/HeadlessWindowSystem.h"
#include "unit/common/MachineFixture.h"
#include "wizard/WizardPage.h"

namespace setup::testing {

// The user: each step runs when the modal loop is idle; message boxes are answered in order.
// A box nobody expected, or a loop still waiting when the steps are used up, fails the test
// and ends the run (No for the box, the end of every modal dialog for the loop).
class CScriptUser final : public headless::IHeadlessUser {
 public:
  using Step = std::function<void(headless::CHeadlessWindowSystem&)>;
  void Then(Step step) { steps.push_back({nullptr, std::move(step)}); }
  // A step that waits (lets time pass) until ready() holds.
  void When(std::function<bool()> ready, Step step) {
    steps.push_back({std::move(ready), std::move(step)});
  }
  void Answer(int button) { answers.push_back(button); }
  bool Done() const { return steps.empty() && answers.empty(); }

  bool Act(headless::CHeadlessWindowSystem& desktop) override;
  std::optional<int> Answer(headless::CHeadlessWindowSystem& desktop,
                            const headless::MessageBoxRecord& box) override;

 private:
  struct Pending {
    std::function<bool()> ready;
    Step step;
  };
  std::deque<Pending> steps;
  std::deque<int> answers;
};

class CTestApp final : public CWinApp {
 public:
  bool InitInstance() override { return false; }
};

// A page that logs each call of the frame as "<id>:<call>" and answers as told.
class CRecordingPage : public CWizardPage {
 public:
  CRecordingPage(int templateId, std::vector<std::string>& log)
      : CWizardPage(templateId), log(log) {}

  bool pageCreatedResult = true;
  bool killActiveResult = true;
  bool queryCancelResult = true;
  bool wizardFinishResult = true;
  int backAnswer = kAdjacentPage;
  int nextAnswer = kAdjacentPage;

  bool OnInitDialog() override;
  bool OnPageCreated() override;
  void OnPageDestroy() override;
  bool OnKillActive() override;
  void OnSetActive() override;
  bool OnQueryCancel() override;
  int OnWizardBack() override;
  int OnWizardNext() override;
  bool OnWizardFinish() override;

 private:
  void Log(const char* call);
  std::vector<std::string>& log;
};

class WizardTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Setup.ini on the medium, as the state's iniPath names it.
  void WriteSetupIni(const std::string& text);
  // A pack in the temporary folder with files of the sizes given (NAME0.bin, ...), to be
  // expanded into the folder sub of installDir, which is made; counted into payloadTotal.
  void AddPack(const std::string& name, const std::string& sub, const std::vector<int>& sizes);

  headless::CHeadlessWindowSystem& Desktop() { return *desktop; }
  WindowHandle Control(WindowHandle dialog, int id) { return desktop->FindControl(dialog, id); }
  // A control of the wizard frame (template 102).
  WindowHandle FrameControl(int id);
  std::string Text(WindowHandle window) { return desktop->GetWindowText(window); }
  // "shown" or "hidden", a blank, then "enabled" or "disabled".
  std::string Look(WindowHandle window);

  headless::CCompiledResources resources{EmbeddedResources()};
  CScriptUser user;
  std::unique_ptr<headless::CHeadlessWindowSystem> desktop;
  std::unique_ptr<CTestApp> app;
};

}  // namespace setup::testing
