/*
 * Plays short scripts against a fake world with virtual time and checks the verdict, the failure
 * text, the transcript and the input given. A test fills CFakeWorld with windows and controls;
 * Play parses the script and calls the runner's Step until it is over, moving the clock on when
 * the runner waits. onTick lets things appear at a chosen time and onInput gives an input its
 * effect, so both must be set before Play. A world outlives a Play, so a test that plays on it
 * again has to reset whatever must not carry over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "scenario/ScenarioRunner.h"

namespace setup::scenario {
namespace {

// A world of plain values: tests set what is shown, and input runs the effect a test gives.
class CFakeWorld final : public IScenarioWorld {
 public:
  // Virtual milliseconds. Play moves this on by 100 per wait, so no test sleeps and the time at
  // which a line passed or failed can be compared exactly.
  uint64_t now = 0;
  bool ended = false;
  std::optional<MessageBoxView> box;
  std::optional<TopView> top;
  std::map<int, ControlView> controls;
  std::map<int, std::string> menu;
  // Separate from an empty menu: false stands for a menu that cannot be read, where a missing item
  // proves nothing.
  bool menuReadable = true;
  // Log of the input received, in order, as short texts such as "click 2". Tests compare it as a
  // whole, and an empty log shows that the runner touched nothing.
  std::vector<std::string> input;
  // Runs on each input, with its description.
  std::function<void(CFakeWorld&, const std::string&)> onInput;
  // Runs each time virtual time passes.
  std::function<void(CFakeWorld&)> onTick;

  uint64_t NowMs() override { return now; }
  bool HasEnded() override { return ended; }
  std::optional<MessageBoxView> ShownMessageBox() override { return box; }
  std::optional<TopView> Top() override { return top; }
  std::optional<ControlView> Control(int id) override {
    auto it = controls.find(id);
    // An id that is not in the map is a control that does not exist, which is different from one
    // that is there but hidden.
    if (it == controls.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> SystemMenuItem(int command) override {
    auto it = menu.find(command);
    if (it == menu.end()) return std::nullopt;
    return it->second;
  }
  bool CanReadSystemMenu() override { return menuReadable; }
  void Click(int id) override { Input("click " + std::to_string(id)); }
  void SelectItem(int id, int index) override {
    Input("select " + std::to_string(id) + " " + std::to_string(index));
  }
  void TypeText(int id, const std::string& text) override {
    Input("type " + std::to_string(id) + " " + text);
  }
  void PressButton(Button button) override { Input(std::string("answer ") + ButtonName(button)); }
  void Close() override { Input("close"); }
  void SystemCommand(int command) override { Input("syscommand " + std::to_string(command)); }
  void PressKey(Key key) override { Input(key == Key::Esc ? "key esc" : "key enter"); }
  void PickFolder(const std::string& path) override { Input("pick " + path); }
  bool Launched(const std::string& path) override { return launched.count(path) != 0; }
  std::set<std::string> launched;

 private:
  // The input methods above end here. The text is logged before the effect runs, so an effect
  // finds its own input already in the log; without onInput the world stays as it was.
  void Input(const std::string& what) {
    input.push_back(what);
    if (onInput) onInput(*this, what);
  }
};

// Shares its name with the Button type of the message box answers. Button::Yes still finds the
// type, because a name in front of :: is not looked up among functions.
ControlView Button(bool enabled = true, bool visible = true, std::string text = "") {
  ControlView c;
  c.kind = ControlKind::PushButton;
  c.enabled = enabled;
  c.visible = visible;
  // Mirrors the rule that a control takes input when it is both enabled and visible; a disabled or
  // hidden one makes a click line fail.
  c.reachable = enabled && visible;
  c.text = std::move(text);
  return c;
}

// Starts from an enabled, visible button and changes the kind and the check state, so radio
// buttons can be made the same way by passing their kind.
ControlView CheckBox(int check, ControlKind kind = ControlKind::CheckBox) {
  ControlView c = Button();
  c.kind = kind;
  c.check = check;
  return c;
}

// The frame keeps template 102 while the page in it changes, so a script may name either number in
// a window line.
TopView Frame(int pageId) {
  return {102, "Setup Title", pageId, true};
}

struct Outcome {
  StepResult result;
  std::string failure;
  std::vector<std::string> transcript;
};

// Plays the script; time passes 100 ms whenever the runner waits.
Outcome Play(CFakeWorld& world, const std::string& script, RunnerLimits limits = {1000, 0}) {
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ParseScenario(script, &scenario, &error)) << error;
  // Declared before the runner, whose callback holds a reference to it, so that it is still there
  // for as long as the runner can write transcript lines.
  Outcome outcome;
  CScenarioRunner runner(std::move(scenario), limits,
                         [&](const std::string& line) { outcome.transcript.push_back(line); });
  // The step limit stops a runner that would go on for ever; the IsOver check after the loop then
  // reports it instead of hanging the test run.
  for (int n = 0; n < 10000 && !runner.IsOver(); ++n) {
    // Time stands still while steps make progress and moves when the runner waits. The clock goes
    // forward before onTick runs, so from a start at 0 the third wait calls onTick with now at
    // 300.
    if (runner.Step(world) == StepResult::Waiting) {
      world.now += 100;
      if (world.onTick) world.onTick(world);
    }
  }
  // Taken from the runner's final state and not from the last Step, as the loop keeps no step
  // result.
  outcome.result = runner.HasFailed() ? StepResult::Failed : StepResult::Passed;
  outcome.failure = runner.Failure();
  EXPECT_TRUE(runner.IsOver());
  return outcome;
}

// Matches whole transcript lines, not parts of them, so the wording and the quotes must be exact.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ScenarioRunner, WindowWaitsForTheTemplateOfTheTopWindowOrItsPage) {
  CFakeWorld world;
  world.onTick = [](CFakeWorld& w) {
    if (w.now == 300) w.top = TopView{131, "Select Language", 0, true};
    if (w.now == 600) w.top = Frame(135);
  };
  const Outcome outcome = Play(world, "window 131\nwindow 102\nwindow 135");
  EXPECT_EQ(outcome.result, StepResult::Passed) << outcome.failure;
  EXPECT_EQ(world.now, 600u);
  EXPECT_TRUE(Contains(outcome.transcript, "window 131 \"Select Language\""));
  EXPECT_TRUE(Contains(outcome.transcript, "window 102 \"Setup Title\" page 135"));
}

TEST(ScenarioRunner, FailuresNameTheLineAndWhatWasSeen) {
  struct Case {
    const char* script;
    const char* failure;
  };
  // A failure reads "line N:", the source of the line, then what was seen instead. The case that
  // starts with a line break shows that N counts blank lines too.
  const Case cases[] = {
      {"window 136", "line 1: window 136: window 102 \"Setup Title\" page 135"},
      {"\nexpect 12324 \"I A&gree\"",
       "line 2: expect 12324 \"I A&gree\": the control shows \"&Next >\""},
      {"expect 12323 visible", "line 1: expect 12323 visible: it is hidden, disabled"},
      {"click 12323", "line 1: click 12323: control 12323 takes no input (hidden, disabled)"},
      {"click 999", "line 1: click 999: no control 999 in window 102 \"Setup Title\" page 135"},
      {"title \"Other\"", "line 1: title \"Other\": the title is \"Setup Title\""},
      {"message \"Sure?\" yes",
       "line 1: message \"Sure?\" yes: no message box appeared; window 102 "
       "\"Setup Title\" page 135"},
      {"end", "line 1: end: the setup did not end; window 102 \"Setup Title\" page 135"},
      {"select 1001 2", "line 1: select 1001 2: the combo box holds \"English\" \"Chinese\""},
      {"items 1001 \"English\"",
       "line 1: items 1001 \"English\": the list holds \"English\" \"Chinese\""},
      {"type 1009 \"C:\\\\x\"", "line 1: type 1009 \"C:\\\\x\": the edit control is read-only"},
      {"select 12324 0", "line 1: select 12324 0: control 12324 is no combo box"},
      {"check 1028 off",
       "line 1: check 1028 off: a radio button is turned off only by choosing another one"},
      {"menu 16 \"&About\"", "line 1: menu 16 \"&About\": the item reads \"&About Installer...\""},
      {"sysmenu 17", "line 1: sysmenu 17: the system menu has no item 17"},
  };
  for (const Case& c : cases) {
    // A fresh world per case, so no input or clock is left over from the case before.
    CFakeWorld world;
    world.top = Frame(135);
    world.controls[12324] = Button(true, true, "&Next >");
    world.controls[12323] = Button(false, false, "< &Back");
    ControlView combo;
    combo.kind = ControlKind::ComboBox;
    // Two items make 0 and 1 the valid indexes, so "select 1001 2" is one past the end and the
    // failure lists what the box holds.
    combo.items = {"English", "Chinese"};
    combo.enabled = combo.visible = combo.reachable = true;
    world.controls[1001] = combo;
    ControlView edit = Button();
    edit.kind = ControlKind::Edit;
    edit.readOnly = true;
    world.controls[1009] = edit;
    // The radio button is on, so "check 1028 off" would need a change that a click on the button
    // itself cannot bring about.
    world.controls[1028] = CheckBox(1, ControlKind::RadioButton);
    world.menu[16] = "&About Installer...";
    const Outcome outcome = Play(world, c.script);
    EXPECT_EQ(outcome.result, StepResult::Failed) << c.script;
    EXPECT_EQ(outcome.failure, c.failure) << c.script;
    // The failing line must be turned down before it gives input. front() is not reached on an
    // empty log, because gtest evaluates the streamed message when the check fails.
    EXPECT_TRUE(world.input.empty()) << c.script << ": input given: " << world.input.front();
    EXPECT_EQ(outcome.transcript.back(), "FAILED " + outcome.failure);
  }
}

TEST(ScenarioRunner, MessageBoxesAreAnsweredOnlyWhenALineExpectsThem) {
  CFakeWorld world;
  world.top = Frame(136);
  // Control 2 opens the message box through onInput below, and the box stays up until an answer
  // takes it down.
  world.controls[2] = Button();
  const MessageBoxView sure{"Setup", "Are you sure you want to exit?", {Button::Yes, Button::No}};
  world.onInput = [&](CFakeWorld& w, const std::string& what) {
    if (what == "click 2") w.box = sure;
    // rfind with position 0 tests for a prefix, so both answers close the box. Only "answer yes"
    // also ends the setup, which is what lets the script click 2 again after no.
    if (what.rfind("answer ", 0) == 0) w.box.reset();
    if (what == "answer yes") w.ended = true;
  };
  Outcome outcome = Play(world,
                         "click 2\nmessage \"Are you sure you want to exit?\" no\n"
                         "click 2\nmessage \"Are you sure you want to exit?\" yes\nend");
  EXPECT_EQ(outcome.result, StepResult::Passed) << outcome.failure;
  EXPECT_EQ(world.input,
            (std::vector<std::string>{"click 2", "answer no", "click 2", "answer yes"}));
  EXPECT_TRUE(
      Contains(outcome.transcript, "message \"Setup\" \"Are you sure you want to exit?\" -> no"));
  EXPECT_TRUE(Contains(outcome.transcript, "ended"));

  struct Case {
    const char* script;
    const char* failure;
  };
  // Four ways for a box to fail a script: still up after the last line, up while a line of another
  // kind runs, a different text, and a button the box does not have.
  const Case cases[] = {
      {"click 2",
       "after the last line: a message box \"Setup\" \"Are you sure you want to exit?\" "
       "that no line expects"},
      {"click 2\nexpect 2 enabled",
       "line 2: expect 2 enabled: a message box \"Setup\" \"Are you sure you want to exit?\" "
       "appeared, which no line expects"},
      {"click 2\nmessage \"Sure?\" yes",
       "line 2: message \"Sure?\" yes: the message box shows \"Are you sure you want to exit?\""},
      {"click 2\nmessage \"Are you sure you want to exit?\" ok",
       "line 2: message \"Are you sure you want to exit?\" ok: the message box has no button ok"},
  };
  for (const Case& c : cases) {
    // The world and its onInput are used again, so the box and the ended flag of the last script
    // must go first; otherwise the next one would start with a box already up.
    world.box.reset();
    world.ended = false;
    world.input.clear();
    outcome = Play(world, c.script);
    EXPECT_EQ(outcome.result, StepResult::Failed) << c.script;
    EXPECT_EQ(outcome.failure, c.failure) << c.script;
  }
}

TEST(ScenarioRunner, BrowseWaitsForTheFolderDialogAndPickPlaysOnlyThere) {
  CFakeWorld world;
  world.top = Frame(137);
  world.controls[1010] = Button();
  TopView folder{0, "Browse folder", 0, true};
  // This flag makes the runner describe the window as a folder dialog instead of by its template
  // number, which is 0 here.
  folder.folderDialog = true;
  world.onInput = [&](CFakeWorld& w, const std::string& what) {
    if (what == "click 1010") w.top = folder;
  };
  world.onTick = [](CFakeWorld&) {};
  Outcome outcome = Play(world, "click 1010\nbrowse\npick \"C:\\\\Tools\"\nwindow 137");
  EXPECT_EQ(outcome.failure, "line 4: window 137: folder dialog \"Browse folder\"");
  EXPECT_EQ(world.input, (std::vector<std::string>{"click 1010", "pick C:\\Tools"}));
  EXPECT_TRUE(Contains(outcome.transcript, "folder dialog \"Browse folder\""));

  struct Case {
    const char* script;
    const char* failure;
  };
  const Case cases[] = {
      {"browse", "line 1: browse: no folder dialog appeared; window 102 \"Setup Title\" page 137"},
      {"pick \"C:\\\\\"",
       "line 1: pick \"C:\\\\\": no folder dialog is up; window 102 \"Setup Title\" page 137"},
  };
  for (const Case& c : cases) {
    CFakeWorld other;
    other.top = Frame(137);
    outcome = Play(other, c.script);
    EXPECT_EQ(outcome.failure, c.failure) << c.script;
    // A pick without a folder dialog must not reach the world, not even as input that has no
    // effect.
    EXPECT_TRUE(other.input.empty()) << c.script;
  }
}

TEST(ScenarioRunner, TheEndOfTheSetup) {
  CFakeWorld world;
  world.top = Frame(135);
  world.onTick = [](CFakeWorld& w) {
    if (w.now == 500) {
      w.ended = true;
      w.top.reset();
    }
  };
  Outcome outcome = Play(world, "window 135\nend");
  EXPECT_EQ(outcome.result, StepResult::Passed) << outcome.failure;
  EXPECT_EQ(world.now, 500u);

  world.now = 0;
  world.top = Frame(135);
  world.ended = false;
  outcome = Play(world, "window 136");
  EXPECT_EQ(outcome.failure, "line 1: window 136: the setup has ended");

  // After the end: the program the setup started, waited for like the end.
  world.now = 0;
  world.ended = true;
  world.onTick = [](CFakeWorld& w) {
    if (w.now == 300) w.launched.insert("C:/P/bin/P.exe");
  };
  outcome = Play(world, "end\nlaunched \"C:/P/bin/P.exe\"");
  EXPECT_EQ(outcome.result, StepResult::Passed) << outcome.failure;
  EXPECT_EQ(world.now, 300u);
  // The launched set still holds the first program from the script before, so this also shows that
  // the path is compared and not just that something was started.
  outcome = Play(world, "end\nlaunched \"C:/P/bin/Other.exe\"");
  EXPECT_EQ(outcome.failure,
            "line 2: launched \"C:/P/bin/Other.exe\": the setup did not start "
            "\"C:/P/bin/Other.exe\"");
}

TEST(ScenarioRunner, CheckClicksUntilTheStateIsReached) {
  // A check box toggles; a three-state one cycles; one that does not react fails.
  struct Case {
    // Check state before the first click: 0 is off and 1 is on.
    int start;
    int states;  // 2 or 3; 0: the click changes nothing
    const char* script;
    // Clicks expected in the input log. It is 0 when the state is already right, because a
    // needless click would toggle it away.
    size_t clicks;
    const char* failure;
  };
  // The three-state case starts at 1 and wants 0: the first click gives (1 + 1) % 3 = 2, the
  // second (2 + 1) % 3 = 0, so two clicks. With no reaction the runner gives up after one click
  // instead of clicking on.
  const Case cases[] = {
      {0, 2, "check 1026 on", 1, ""},
      {1, 2, "check 1026 off", 1, ""},
      {1, 2, "check 1026 on", 0, ""},
      {1, 3, "check 1026 off", 2, ""},
      {0, 0, "check 1026 on", 1,
       "line 1: check 1026 on: it is still visible, enabled, unchecked after 1 click"},
  };
  for (const Case& c : cases) {
    CFakeWorld world;
    world.top = Frame(139);
    world.controls[1026] = CheckBox(c.start);
    // Copied into a local so that the lambda holds its own value and needs no reference to the
    // case.
    const int states = c.states;
    world.onInput = [states](CFakeWorld& w, const std::string&) {
      if (states != 0) w.controls[1026].check = (w.controls[1026].check + 1) % states;
    };
    const Outcome outcome = Play(world, c.script);
    EXPECT_EQ(world.input.size(), c.clicks) << c.script << " from " << c.start;
    EXPECT_EQ(outcome.failure, c.failure) << c.script << " from " << c.start;
  }
}

TEST(ScenarioRunner, LinesGetTheSettleTimeToHold) {
  // Where input is handled later, an expectation may hold a little after the click.
  CFakeWorld world;
  // The second limit is the settle time, 500 here where Play's default is 0. The text changes at
  // 300, within it, so the expectation passes although it does not hold right after the click.
  world.top = Frame(135);
  world.controls[12324] = Button(true, true, "&Next >");
  world.onTick = [](CFakeWorld& w) {
    if (!w.input.empty() && w.now >= 300) w.controls[12324].text = "I A&gree";
  };
  Outcome outcome = Play(world, "click 12324\nexpect 12324 \"I A&gree\"", {1000, 500});
  EXPECT_EQ(outcome.result, StepResult::Passed) << outcome.failure;

  world.controls[12324].text = "&Next >";
  // The click of the first script is still in the input log, so the old onTick would change the
  // text at 300 again. Without it the expectation cannot come true and fails once the 500 ms are
  // used up.
  world.onTick = nullptr;
  world.now = 0;
  outcome = Play(world, "expect 12324 \"I A&gree\"", {1000, 500});
  EXPECT_EQ(outcome.result, StepResult::Failed);
  EXPECT_EQ(world.now, 500u);
}

TEST(ScenarioRunner, UnreadableSystemMenusAreNotedNotFailed) {
  CFakeWorld world;
  world.top = Frame(135);
  // The menu map is empty as well, so both lines would fail if the runner looked for the item.
  // Instead the check is skipped with a note, and the system command is still sent.
  world.menuReadable = false;
  const Outcome outcome = Play(world, "menu 16 \"&About Installer...\"\nsysmenu 16");
  EXPECT_EQ(outcome.result, StepResult::Passed) << outcome.failure;
  EXPECT_EQ(world.input, std::vector<std::string>{"syscommand 16"});
  EXPECT_TRUE(Contains(outcome.transcript,
                       "  (not checked: the system menu of another process cannot be read here)"));
}

TEST(ScenarioRunner, InputGoesToTheWorld) {
  CFakeWorld world;
  world.top = Frame(137);
  ControlView edit = Button();
  edit.kind = ControlKind::Edit;
  world.controls[1009] = edit;
  ControlView combo = Button();
  combo.kind = ControlKind::ComboBox;
  combo.items = {"a", "b"};
  world.controls[1001] = combo;
  world.controls[12324] = Button();
  // Holds item 16 alone, yet the last line sends 0xF060, logged in decimal as 61536 (61440 + 96),
  // and passes. Command 17 in the failure cases is turned down for not being in the menu, so the
  // runner treats the two differently.
  world.menu[16] = "&About";
  const Outcome outcome =
      Play(world,
           "type 1009 \"C:\\\\Tools\"\nselect 1001 1\nclick 12324\nclose\nkey esc\nkey enter\n"
           "sysmenu 16\nsysmenu 0xF060");
  EXPECT_EQ(outcome.result, StepResult::Passed) << outcome.failure;
  EXPECT_EQ(world.input, (std::vector<std::string>{"type 1009 C:\\Tools", "select 1001 1",
                                                   "click 12324", "close", "key esc", "key enter",
                                                   "syscommand 16", "syscommand 61536"}));
}

}  // namespace
}  // namespace setup::scenario
