/*
 * Plays the lines of a scenario one after another against a world that shows windows and takes
 * input. Each call of Step looks at the world afresh, deals first with a message box or an ended
 * setup, and otherwise hands the current line to Play. A line either advances to the next one, is
 * held until a time limit, or fails the whole run. The time and click counts belong to the current
 * line and are cleared when it is done. Passing and failing are final: later calls return the same
 * result without touching the world.
 */
#include "scenario/ScenarioRunner.h"

#include <algorithm>

namespace setup::scenario {

namespace {

std::string Describe(const MessageBoxView& box) {
  return "message box " + Quote(box.caption) + " " + Quote(box.text);
}

// The folder dialog is tested first because its templateId is 0 and would say nothing in a report.
std::string Describe(const std::optional<TopView>& top) {
  if (!top) return "no window is up";
  if (top->folderDialog) return "folder dialog " + Quote(top->title);
  std::string text = "window " + std::to_string(top->templateId) + " " + Quote(top->title);
  if (top->pageId != 0) text += " page " + std::to_string(top->pageId);
  return text;
}

// enabled is the control's own flag, so a control inside a disabled parent can read "visible,
// enabled" here and still take no input.
std::string DescribeState(const ControlView& c) {
  std::string text = c.visible ? "visible" : "hidden";
  text += c.enabled ? ", enabled" : ", disabled";
  if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton) {
    text += c.check == 1 ? ", checked" : c.check == 0 ? ", unchecked" : ", indeterminate";
  }
  return text;
}

std::string DescribeItems(const std::vector<std::string>& items) {
  if (items.empty()) return "no items";
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ' ';
    text += Quote(item);
  }
  return text;
}

// A three-state box with check 2 is neither checked nor unchecked, so both of those expectations
// are false for it.
bool StateHolds(const ControlView& c, ControlState state) {
  switch (state) {
    case ControlState::Enabled:
      return c.enabled;
    case ControlState::Disabled:
      return !c.enabled;
    case ControlState::Visible:
      return c.visible;
    case ControlState::Hidden:
      return !c.visible;
    case ControlState::Checked:
      return c.check == 1;
    case ControlState::Unchecked:
      return c.check == 0;
  }
  return false;
}

// The commands of the system's own menu items (size, move, close...), which every system
// menu has.
constexpr int kFirstSystemCommand = 0xF000;

}  // namespace

CScenarioRunner::CScenarioRunner(Scenario scenario, RunnerLimits limits, Output output)
    : scenario(std::move(scenario)), limits(limits), output(std::move(output)) {}

// Looks at the script itself and not at the progress of the run, so the answer is the same before,
// during and after it.
bool CScenarioRunner::ExpectsEnd() const {
  return std::any_of(scenario.lines.begin(), scenario.lines.end(),
                     [](const Line& line) { return line.action == Action::End; });
}

// An empty std::function throws when it is called, so a runner without an output stays silent
// instead.
void CScenarioRunner::Print(const std::string& text) const {
  if (output) output(text);
}

// Everything that belongs to one line is cleared here. A waitStart left over would charge the next
// line for time already spent, and clicks left over would make a following check line believe it
// had clicked.
StepResult CScenarioRunner::Advance() {
  ++next;
  waitStart.reset();
  clicks = 0;
  checkBeforeClick = -1;
  announced = false;
  return StepResult::Acted;
}

// step is null when the trouble comes after the last line. Storing the result is what makes the
// failure final, since IsOver reads it.
StepResult CScenarioRunner::Fail(const Line* step, const std::string& seen) {
  failure = step != nullptr
                ? "line " + std::to_string(step->line) + ": " + step->source + ": " + seen
                : "after the last line: " + seen;
  Print("FAILED " + failure);
  result = StepResult::Failed;
  return result;
}

// The clock starts at the first try that does not hold, not when the line is reached. With a limit
// of 30000 and a first try at 5000, the line fails at the first call from 35000 on. With a limit
// of 0 the difference 0 already reaches it, so the first try fails at once.
StepResult CScenarioRunner::Hold(IScenarioWorld& world, const Line& step, uint64_t limitMs,
                                 const std::string& seen) {
  const uint64_t now = world.NowMs();
  if (!waitStart) waitStart = now;
  if (now - *waitStart >= limitMs) return Fail(&step, seen);
  return StepResult::Waiting;
}

// Prints changes only, by comparing with the window seen on the previous call. A new window is
// described together with its page; after that a change of page prints just the page, and a change
// of title prints nothing. When no window is up the memory is cleared, so the same window is named
// again if it returns.
void CScenarioRunner::Observe(IScenarioWorld& world) {
  std::optional<TopView> top = world.Top();
  if (!top) {
    shownTop.reset();
    return;
  }
  const bool sameWindow = shownTop && shownTop->templateId == top->templateId &&
                          shownTop->folderDialog == top->folderDialog;
  if (!sameWindow) {
    Print(Describe(top));
  } else if (shownTop->pageId != top->pageId && top->pageId != 0) {
    Print("page " + std::to_string(top->pageId));
  }
  shownTop = top;
}

StepResult CScenarioRunner::Step(IScenarioWorld& world) {
  if (IsOver()) return result;
  // Asked once, so the whole step works from one answer. After the end the world is no longer
  // asked for windows or message boxes.
  const bool ended = world.HasEnded();
  if (!ended) Observe(world);
  const std::optional<MessageBoxView> box = ended ? std::nullopt : world.ShownMessageBox();

  // A box still up after the last line fails the run instead of letting it pass. A scenario
  // without lines passes here on its first step if no box is up.
  if (next == scenario.lines.size()) {
    if (box) return Fail(nullptr, "a " + Describe(*box) + " that no line expects");
    result = StepResult::Passed;
    return result;
  }
  const Line& step = scenario.lines[next];
  // A waiting line comes through here on every call but is printed once.
  if (!announced) {
    std::string text = "[";
    text += std::to_string(step.line);
    text += "] ";
    text += step.source;
    Print(text);
    announced = true;
  }

  // A box is dealt with before the line is played, so one that appears during another line fails
  // at once instead of letting that line wait. Text and button must match exactly, without
  // waiting.
  if (box) {
    if (step.action != Action::Message)
      return Fail(&step, "a " + Describe(*box) + " appeared, which no line expects");
    if (box->text != step.text) return Fail(&step, "the message box shows " + Quote(box->text));
    if (std::find(box->buttons.begin(), box->buttons.end(), step.button) == box->buttons.end())
      return Fail(&step, std::string("the message box has no button ") + ButtonName(step.button));
    // Reported before the button is pressed, while the box is still up to be captured.
    world.WindowHeld(step);
    world.PressButton(step.button);
    Print("message " + Quote(box->caption) + " " + Quote(box->text) + " -> " +
          ButtonName(step.button));
    return Advance();
  }
  // After the end there are no windows to play against. An end line is met here and not in Play,
  // where it can only wait; launched lines get waitMs, and other lines fail.
  if (ended) {
    if (step.action == Action::Launched) {
      if (world.Launched(step.text)) {
        Print("launched " + Quote(step.text));
        return Advance();
      }
      return Hold(world, step, limits.waitMs, "the setup did not start " + Quote(step.text));
    }
    if (step.action != Action::End) return Fail(&step, "the setup has ended");
    Print("ended");
    return Advance();
  }
  return Play(world, step);
}

// Reached only while the setup runs and no message box is up, which is why a message line can do
// nothing here but wait. Lines about windows return from the first switch; the rest fall through
// to the look-up of their control.
StepResult CScenarioRunner::Play(IScenarioWorld& world, const Line& step) {
  const std::optional<TopView> top = world.Top();
  const std::string id = std::to_string(step.id);

  // Lines about the windows themselves.
  switch (step.action) {
    case Action::Window:
      // Either number will do: with template 100 showing page 101, both window 100 and window 101
      // hold.
      if (top && (top->templateId == step.id || top->pageId == step.id)) {
        world.WindowHeld(step);
        return Advance();
      }
      return Hold(world, step, limits.waitMs, Describe(top));
    case Action::Message:
      return Hold(world, step, limits.waitMs, "no message box appeared; " + Describe(top));
    case Action::End:
    case Action::Launched:  // only after end: the setup is still running
      return Hold(world, step, limits.waitMs, "the setup did not end; " + Describe(top));
    case Action::Title:
      if (top && top->title == step.text) return Advance();
      return Hold(world, step, limits.settleMs,
                  top ? "the title is " + Quote(top->title) : Describe(top));
    case Action::Close:
      if (!top) return Hold(world, step, limits.settleMs, Describe(top));
      world.Close();
      return Advance();
    case Action::Key:
      world.PressKey(step.key);
      return Advance();
    case Action::Browse:
      if (top && top->folderDialog) {
        world.WindowHeld(step);
        return Advance();
      }
      return Hold(world, step, limits.waitMs, "no folder dialog appeared; " + Describe(top));
    case Action::Pick:
      if (!top || !top->folderDialog)
        return Hold(world, step, limits.settleMs, "no folder dialog is up; " + Describe(top));
      world.PickFolder(step.text);
      return Advance();
    case Action::SysMenu:
    case Action::MenuText: {
      if (!top || !top->hasSystemMenu)
        return Hold(world, step, limits.settleMs,
                    top ? "the window has no system menu" : Describe(top));
      // Nothing can be compared in this case, so a menu line advances with just a note in the
      // transcript, and a sysmenu line sends its command without looking for the item.
      if (!world.CanReadSystemMenu()) {
        Print("  (not checked: the system menu of another process cannot be read here)");
        if (step.action == Action::SysMenu) world.SystemCommand(step.id);
        return Advance();
      }
      const std::optional<std::string> item = world.SystemMenuItem(step.id);
      if (step.action == Action::MenuText) {
        if (item && *item == step.text) return Advance();
        return Hold(world, step, limits.settleMs,
                    item ? "the item reads " + Quote(*item) : "the system menu has no item " + id);
      }
      // Commands from 0xF000 on are sent even when the world reports no such item; a smaller one
      // must be found in the menu first.
      if (!item && step.id < kFirstSystemCommand)
        return Hold(world, step, limits.settleMs, "the system menu has no item " + id);
      world.SystemCommand(step.id);
      return Advance();
    }
    default:
      break;
  }

  // Lines about one control.
  const std::optional<ControlView> control = world.Control(step.id);
  if (!control)
    return Hold(world, step, limits.settleMs, "no control " + id + " in " + Describe(top));
  const ControlView& c = *control;
  // Gives nothing when the control can take input. Otherwise it holds the line and gives the
  // result to return, which may be Waiting or Failed; callers therefore test whether there is a
  // value, not which one.
  auto needsInput = [&]() -> std::optional<StepResult> {
    if (c.reachable) return std::nullopt;
    return Hold(world, step, limits.settleMs,
                "control " + id + " takes no input (" + DescribeState(c) + ")");
  };
  switch (step.action) {
    case Action::Click:
      if (auto wait = needsInput()) return *wait;
      world.Click(step.id);
      return Advance();
    case Action::Check:
      return PlayCheck(world, step, c);
    case Action::Select:
      // A wrong kind or a missing item fails at once, as it does for an edit control below; only
      // the lack of input is worth waiting for. Items count from 0, so a list of three takes 0 to
      // 2.
      if (c.kind != ControlKind::ComboBox) return Fail(&step, "control " + id + " is no combo box");
      if (static_cast<size_t>(step.number) >= c.items.size())
        return Fail(&step, "the combo box holds " + DescribeItems(c.items));
      if (auto wait = needsInput()) return *wait;
      world.SelectItem(step.id, step.number);
      return Advance();
    case Action::Type:
      if (c.kind != ControlKind::Edit) return Fail(&step, "control " + id + " is no edit control");
      if (c.readOnly) return Fail(&step, "the edit control is read-only");
      if (auto wait = needsInput()) return *wait;
      world.TypeText(step.id, step.text);
      return Advance();
    case Action::ExpectText:
      if (c.text == step.text) return Advance();
      return Hold(world, step, limits.settleMs, "the control shows " + Quote(c.text));
    case Action::ExpectState:
      if (StateHolds(c, step.state)) return Advance();
      return Hold(world, step, limits.settleMs, "it is " + DescribeState(c));
    case Action::ExpectItems:
      if (c.kind != ControlKind::ComboBox) return Fail(&step, "control " + id + " is no combo box");
      // The lists must agree in length, order and text. A line without texts holds for an empty
      // list.
      if (c.items == step.items) return Advance();
      return Hold(world, step, limits.settleMs, "the list holds " + DescribeItems(c.items));
    // Every action has its case in one of the two switches, so this answers only a value outside
    // the enum.
    default:
      return Fail(&step, "not playable");
  }
}

// A check box or radio button brought to a state by clicks: a check box toggles (a
// three-state one cycles), a radio button turns on; turning a radio button off takes a
// click on another one.
StepResult CScenarioRunner::PlayCheck(IScenarioWorld& world, const Line& step,
                                      const ControlView& c) {
  const std::string id = std::to_string(step.id);
  if (c.kind != ControlKind::CheckBox && c.kind != ControlKind::RadioButton)
    return Fail(&step, "control " + id + " is no check box or radio button");
  const int wanted = step.number;
  // Tested before anything else, so a control already in the wanted state is not clicked, and a
  // radio button that is off satisfies a check line with off.
  if (c.check == wanted) return Advance();
  if (c.kind == ControlKind::RadioButton && wanted == 0)
    return Fail(&step, "a radio button is turned off only by choosing another one");
  // In a world where input arrives late, the old state may still show on the next call. Clicking
  // again then would toggle the box twice and bring it back to where it began.
  if (clicks > 0 && c.check == checkBeforeClick) {
    // The last click has not shown (yet).
    return Hold(world, step, limits.settleMs,
                "it is still " + DescribeState(c) + " after " + std::to_string(clicks) +
                    (clicks == 1 ? " click" : " clicks"));
  }
  // A box that cycles 0, 1, 2 needs two clicks at most. From 1 to 0 the first click gives 2, which
  // differs from both the wanted and the previous state, so a second one follows and gives 0. The
  // limit stops a box that keeps changing without arriving.
  if (clicks >= 3) return Fail(&step, "it is " + DescribeState(c) + " after 3 clicks");
  if (!c.reachable) {
    return Hold(world, step, limits.settleMs,
                "control " + id + " takes no input (" + DescribeState(c) + ")");
  }
  checkBeforeClick = c.check;
  ++clicks;
  // Each click gets the full settleMs, whatever was spent waiting for the control to take input.
  // The line itself stays current: the next call looks at the effect and advances, waits or clicks
  // again.
  waitStart.reset();
  world.Click(step.id);
  return StepResult::Acted;
}

}  // namespace setup::scenario
