// A scenario: the user's part of one run of the setup, one action per line. The same file
// drives the headless windows of setup-sim and the real program under the driver; the
// language is described in docs/scenarios.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup::scenario {

enum class Action : uint8_t {
  Window,       // window ID
  Click,        // click ID
  Check,        // check ID on|off
  Select,       // select ID N
  Type,         // type ID "TEXT"
  Message,      // message "TEXT" BUTTON
  ExpectText,   // expect ID "TEXT"
  ExpectState,  // expect ID STATE
  ExpectItems,  // items ID "TEXT"...
  Title,        // title "TEXT"
  Close,        // close
  Key,          // key esc|enter
  SysMenu,      // sysmenu ID
  MenuText,     // menu ID "TEXT"
  Browse,       // browse
  Pick,         // pick "PATH"
  End,          // end
  Launched,     // launched "PATH", after end
};

enum class ControlState : uint8_t { Enabled, Disabled, Visible, Hidden, Checked, Unchecked };
enum class Button : uint8_t { Ok, Cancel, Yes, No };
enum class Key : uint8_t { Esc, Enter };

struct Line {
  int line = 0;
  Action action = Action::End;
  int id = 0;        // template, control or command id
  int number = 0;    // select: the item; check: 1 for on, 0 for off
  std::string text;  // type, message, expect, title, menu, pick, launched
  std::vector<std::string> items;
  ControlState state = ControlState::Enabled;
  Button button = Button::Ok;
  Key key = Key::Esc;
  std::string source;  // the line as written, without its comment
};

struct Scenario {
  std::vector<Line> lines;
};

// Parses a scenario; false on the first error, with "line N: reason" in *error.
bool ParseScenario(std::string_view text, Scenario* scenario, std::string* error);

// Text in the scenario's own quoting, for reports: "a\"b\n".
std::string Quote(std::string_view text);

const char* ButtonName(Button button);
const char* StateName(ControlState state);

}  // namespace setup::scenario
