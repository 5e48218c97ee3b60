// What the preparing dialog's tests share: the program's own templates on the headless
// desktop, an emulated machine with the medium on D:, and a user who plays a list of steps and
// answers message boxes from a list.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/WinApp.h"
#include "framework/headless/CompiledResources.h"
#include "framework/headless/HeadlessWindowSystem.h"
#include "unit/common/MachineFixture.h"
#include "unit/payload/ZipVolume.h"

namespace setup::testing {

// A step returns true when it is done; false lets virtual time pass and asks it again. A
// modal loop that still waits long after the steps are used up fails the test and ends the
// dialog, so that a dialog that never closes cannot hang the run.
class CPrepareUser final : public headless::IHeadlessUser {
 public:
  using Step = std::function<bool(headless::CHeadlessWindowSystem&)>;
  void Then(Step step) { steps.push_back(std::move(step)); }
  void Answer(int button) { answers.push_back(button); }
  bool Done() const { return steps.empty() && answers.empty(); }

  bool Act(headless::CHeadlessWindowSystem& desktop) override;
  std::optional<int> Answer(headless::CHeadlessWindowSystem& desktop,
                            const headless::MessageBoxRecord& box) override;

  // Every box shown, as it was when it came up.
  std::vector<headless::MessageBoxRecord> boxes;
  // Called with each box before it is answered, to look at the windows meanwhile.
  std::function<void(const headless::MessageBoxRecord&)> onBox;

 private:
  std::deque<Step> steps;
  std::deque<int> answers;
  int idle = 0;
};

class CTestApp final : public CWinApp {
 public:
  bool InitInstance() override { return false; }
};

class PrepareTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Setup.ini on the medium lists the volumes; each volume with entries is written to D:,
  // one with none given as std::nullopt stays missing.
  struct Volume {
    std::string name;
    std::optional<std::vector<test::VolumeEntry>> entries;
  };
  void WriteMedium(const std::vector<Volume>& volumes);

  // Runs the dialog modally; its result.
  int RunDialog();

  WindowHandle Dialog() const;
  const headless::HeadlessWindow* Window(int controlId) const;
  std::string Text(int controlId) const;
  // The description of the font a window uses, read back through a drawing.
  LogFont FontOf(WindowHandle window);
  // Host files in tempDir, by name.
  std::vector<std::string> TempFiles() const;
  // Host files anywhere on the machine or the medium with this name.
  std::vector<std::string> FilesNamed(const std::string& name) const;

  headless::CCompiledResources resources;
  CPrepareUser user;
  std::unique_ptr<headless::CHeadlessWindowSystem> desktop;
  std::unique_ptr<CTestApp> app;
  // Called in each of the dialog's pauses after a volume.
  std::function<void()> onSleep;

 public:
  PrepareTest();
};

}  // namespace setup::testing
