// What a scenario sees of the setup's windows and what it can do to them. The headless
// windows of setup-sim and the real windows under the driver each implement it; the runner
// (ScenarioRunner.h) gives the actions the same meaning in both.
//
// The top-level window is the innermost modal window of the setup other than a message box;
// its shown page is its visible child dialog. Controls are looked up in the shown page first,
// then in the top-level window. The shell's folder dialog counts as a top-level window: a
// dialog with the folder tree (kFolderDialogTree, a "SysTreeView32").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario/Scenario.h"

namespace setup::scenario {

enum class ControlKind : uint8_t {
  PushButton,
  CheckBox,
  RadioButton,
  Edit,
  ComboBox,
  Static,
  Other
};

struct ControlView {
  ControlKind kind = ControlKind::Other;
  bool enabled = false;    // the control itself
  bool visible = false;    // the control and every ancestor
  bool reachable = false;  // visible, and enabled with every ancestor: a user's input arrives
  bool readOnly = false;   // edit controls
  int check = 0;           // check boxes and radio buttons: 0, 1 or 2
  std::string text;        // what it shows (a drop-down list: the selected item)
  std::vector<std::string> items;  // combo boxes
};

struct TopView {
  int templateId = 0;  // 0: not one of the program's templates
  std::string title;
  int pageId = 0;  // the shown page's template, 0 when none
  bool hasSystemMenu = false;
  bool folderDialog = false;  // the folder dialog (templateId 0)
};

struct MessageBoxView {
  std::string caption;
  std::string text;
  std::vector<Button> buttons;
};

class IScenarioWorld {
 public:
  virtual ~IScenarioWorld() = default;

  // Milliseconds of the world's clock (virtual headless, real under the driver).
  virtual uint64_t NowMs() = 0;
  virtual bool HasEnded() = 0;
  virtual std::optional<MessageBoxView> ShownMessageBox() = 0;
  virtual std::optional<TopView> Top() = 0;
  virtual std::optional<ControlView> Control(int id) = 0;
  // The text of the top-level window's system-menu item with that command, if it has one.
  virtual std::optional<std::string> SystemMenuItem(int command) = 0;
  // False where the menus of another process cannot be read (Wine): menu lines are then
  // noted as not checked, and sysmenu sends its command unchecked.
  virtual bool CanReadSystemMenu() { return true; }

  // The user's input. The runner has checked that the control exists and takes input.
  virtual void Click(int id) = 0;
  virtual void SelectItem(int id, int index) = 0;
  virtual void TypeText(int id, const std::string& text) = 0;
  virtual void PressButton(Button button) = 0;  // in the shown message box
  virtual void Close() = 0;
  virtual void SystemCommand(int command) = 0;
  virtual void PressKey(Key key) = 0;
  // The user's choice of the folder tree's item for path in the folder dialog that is the
  // top-level window; a path that names no folder selects nothing.
  virtual void PickFolder(const std::string& path) = 0;

  // Once the setup has ended: whether it started the program at path (the path as the setup
  // named it, compared without regard to case). Under the driver the program is then ended,
  // so that nothing of the run is left running.
  virtual bool Launched(const std::string& path) = 0;

  // A window line held, or a message line found its box (the driver takes its screenshot
  // here).
  virtual void WindowHeld(const Line&) {}
};

}  // namespace setup::scenario
