// The scenario's world on the headless windows: the runner is the user of the headless
// desktop. Its actions are the desktop's input calls; what it sees is the desktop's state.
// When the script has failed or is played out, the user closes what is left: every modal
// window ends with Cancel and every message box with its No, Cancel or OK.
#pragma once

#include <optional>

#include "framework/headless/HeadlessWindowSystem.h"
#include "platform/emulated/EventLog.h"
#include "scenario/ScenarioRunner.h"
#include "scenario/ScenarioWorld.h"

namespace setup::sim {

class CHeadlessWorld final : public scenario::IScenarioWorld, public headless::IHeadlessUser {
 public:
  // events: the machine's record of what the setup asked of the shell.
  CHeadlessWorld(headless::CHeadlessWindowSystem& desktop, scenario::CScenarioRunner& runner,
                 const emulated::CEventLog& events)
      : desktop(desktop), runner(runner), events(events) {}

  // The setup's run has returned: plays what the ended setup lets the script still play.
  void SetupEnded();

  // IHeadlessUser.
  bool Act(headless::CHeadlessWindowSystem& desktop) override;
  std::optional<int> Answer(headless::CHeadlessWindowSystem& desktop,
                            const headless::MessageBoxRecord& box) override;

  // IScenarioWorld.
  uint64_t NowMs() override { return desktop.Now(); }
  bool HasEnded() override { return ended; }
  std::optional<scenario::MessageBoxView> ShownMessageBox() override;
  std::optional<scenario::TopView> Top() override;
  std::optional<scenario::ControlView> Control(int id) override;
  std::optional<std::string> SystemMenuItem(int command) override;
  void Click(int id) override;
  void SelectItem(int id, int index) override;
  void TypeText(int id, const std::string& text) override;
  void PressButton(scenario::Button button) override;
  void Close() override;
  void SystemCommand(int command) override;
  void PressKey(scenario::Key key) override;
  void PickFolder(const std::string& path) override;
  bool Launched(const std::string& path) override;

 private:
  WindowHandle TopWindow() const;
  WindowHandle ShownPage(WindowHandle top) const;
  WindowHandle FindControl(int id) const;

  headless::CHeadlessWindowSystem& desktop;
  scenario::CScenarioRunner& runner;
  const emulated::CEventLog& events;
  bool ended = false;
  std::optional<int> answer;  // the button the runner pressed in the shown box
};

}  // namespace setup::sim
