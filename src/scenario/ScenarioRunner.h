// Plays a scenario against a world, one line at a time. The caller calls Step whenever the
// world may have changed: the headless user when its modal loop is idle, the driver in a
// polling loop. Every decision about what a line means is made here, so that both worlds
// agree.
//
// Waiting. window, message and end wait until they hold, at most waitMs of the world's
// clock. Every other line holds or fails at once in a world whose input is complete when
// Step runs (headless: settleMs 0); a world whose input arrives later gives the line
// settleMs to hold.
//
// The transcript (through the output function) names each line as it is played, each window
// and page as it appears, each message box with its caption, text and answer, and the
// failure with its line number and what was seen instead.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "scenario/Scenario.h"
#include "scenario/ScenarioWorld.h"

namespace setup::scenario {

struct RunnerLimits {
  uint64_t waitMs = 30000;
  uint64_t settleMs = 0;
};

enum class StepResult : uint8_t {
  Acted,    // a line was played or half played; call again
  Waiting,  // the line does not hold yet: let time pass, then call again
  Passed,   // every line held
  Failed,
};

class CScenarioRunner {
 public:
  using Output = std::function<void(const std::string& line)>;

  CScenarioRunner(Scenario scenario, RunnerLimits limits, Output output);

  StepResult Step(IScenarioWorld& world);

  bool IsOver() const { return result == StepResult::Passed || result == StepResult::Failed; }
  bool HasFailed() const { return result == StepResult::Failed; }
  const std::string& Failure() const { return failure; }
  // Every line was played, and the script ends with end (so the setup ended).
  bool ExpectsEnd() const;

 private:
  StepResult Play(IScenarioWorld& world, const Line& step);
  StepResult PlayCheck(IScenarioWorld& world, const Line& step, const ControlView& control);
  StepResult Advance();
  // The line does not hold (yet): wait up to limitMs from its first try, then fail.
  StepResult Hold(IScenarioWorld& world, const Line& step, uint64_t limitMs,
                  const std::string& seen);
  StepResult Fail(const Line* step, const std::string& seen);
  void Observe(IScenarioWorld& world);
  void Print(const std::string& text) const;

  Scenario scenario;
  RunnerLimits limits;
  Output output;
  size_t next = 0;
  StepResult result = StepResult::Acted;
  std::string failure;
  std::optional<uint64_t> waitStart;
  int clicks = 0;             // check: clicks made for the current line
  int checkBeforeClick = -1;  // check: the state the last click started from
  bool announced = false;     // the current line was printed
  std::optional<TopView> shownTop;
};

}  // namespace setup::scenario
