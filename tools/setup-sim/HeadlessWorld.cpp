/*
 * Lets a scenario runner play the user of the headless desktop. The desktop calls Act when a user
 * could do something and Answer when a message box is up; both let the runner take a step, and the
 * runner calls back into this class to look at windows and to give input. Controls are looked up
 * afresh by id on each call, on the shown page first and then on its frame. Once the script is
 * over, Act cancels what is left and Answer gives the walk-away reply. SetupEnded plays the
 * remaining steps after the setup has returned.
 */
#include "HeadlessWorld.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "framework/WindowSystem.h"
#include "platform/WinConstants.h"
#include "platform/WinUiConstants.h"

namespace setup::sim {

namespace {
// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values other than EOF.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

using scenario::Button;
using scenario::ControlKind;
using scenario::StepResult;

namespace {

int ButtonId(Button button) {
  switch (button) {
    case Button::Ok:
      return win::kIdOk;
    case Button::Cancel:
      return win::kIdCancel;
    case Button::Yes:
      return win::kIdYes;
    case Button::No:
      return win::kIdNo;
  }
  return win::kIdOk;
}

// The buttons a message box of that style shows, of those a scenario can press.
std::vector<Button> BoxButtons(uint32_t style) {
  // The mask drops the icon and default-button flags, which share the style value with the box
  // type.
  switch (style & win::kMbTypeMask) {
    case win::kMbOk:
      return {Button::Ok};
    case win::kMbOkCancel:
      return {Button::Ok, Button::Cancel};
    case win::kMbYesNoCancel:
      return {Button::Yes, Button::No, Button::Cancel};
    case win::kMbYesNo:
      return {Button::Yes, Button::No};
    case win::kMbRetryCancel:
      return {Button::Cancel};
    default:
      return {};
  }
}

// What a user who walks away answers: No, else Cancel, else OK.
int WalkAwayAnswer(uint32_t style) {
  const std::vector<Button> buttons = BoxButtons(style);
  // The order of this list decides: a box with Yes, No and Cancel is answered No, one with OK and
  // Cancel is answered Cancel.
  for (Button b : {Button::No, Button::Cancel}) {
    for (Button shown : buttons) {
      if (shown == b) return ButtonId(b);
    }
  }
  return win::kIdOk;
}

ControlKind KindOf(const headless::HeadlessWindow& w) {
  switch (w.kind) {
    case headless::WindowKind::Button:
      // The button types are numbers in the low bits of the style, not single flags, so they are
      // compared whole after masking. Automatic and manual variants count as the same kind.
      switch (w.style & win::kBsTypeMask) {
        case win::kBsPushButton:
        case win::kBsDefPushButton:
          return ControlKind::PushButton;
        case win::kBsCheckBox:
        case win::kBsAutoCheckBox:
        case win::kBs3State:
        case win::kBsAuto3State:
          return ControlKind::CheckBox;
        case win::kBsRadioButton:
        case win::kBsAutoRadioButton:
          return ControlKind::RadioButton;
        default:
          return ControlKind::Other;
      }
    case headless::WindowKind::Edit:
      return ControlKind::Edit;
    case headless::WindowKind::ComboBox:
      return ControlKind::ComboBox;
    case headless::WindowKind::Static:
      return ControlKind::Static;
    default:
      return ControlKind::Other;
  }
}

}  // namespace

// Takes one step of the script. Acted gives true and Waiting gives false; with another result, or
// when the script was already over, the top modal dialog is cancelled instead. False then means
// that no dialog is left.
bool CHeadlessWorld::Act(headless::CHeadlessWindowSystem&) {
  if (!runner.IsOver()) {
    const StepResult result = runner.Step(*this);
    if (result == StepResult::Acted) return true;
    if (result == StepResult::Waiting) return false;
  }
  const WindowHandle top = TopWindow();
  if (top == nullptr) return false;
  // One dialog is ended per call, so nested ones close from the top down over several calls.
  desktop.EndDialog(top, win::kIdCancel);
  return true;
}

std::optional<int> CHeadlessWorld::Answer(headless::CHeadlessWindowSystem&,
                                          const headless::MessageBoxRecord& box) {
  // The runner's step sets answer through PressButton. Clearing it first keeps the button pressed
  // in an earlier box from answering this one.
  answer.reset();
  if (!runner.IsOver()) runner.Step(*this);
  if (answer) return answer;
  // Asked again after the step, which may itself have ended the script. An empty result means that
  // the runner is still waiting and has pressed nothing yet.
  if (runner.IsOver()) return WalkAwayAnswer(box.style);
  return std::nullopt;
}

void CHeadlessWorld::SetupEnded() {
  // Set before the steps below, since the runner learns of the end through HasEnded.
  ended = true;
  // A line that waits (launched) lets the machine's time pass until it holds or times out.
  while (!runner.IsOver()) {
    // NowMs reads the desktop's clock, so without this sleep the time would stand still for a
    // waiting line and its limit would not come.
    if (runner.Step(*this) == scenario::StepResult::Waiting) desktop.Sleep(100);
  }
}

WindowHandle CHeadlessWorld::TopWindow() const {
  return desktop.TopModalDialog();
}

// Gives the first child that is a living, shown dialog; hidden pages are passed over. Null when
// the frame has none.
WindowHandle CHeadlessWorld::ShownPage(WindowHandle top) const {
  const headless::HeadlessWindow* frame = desktop.Find(top);
  if (frame == nullptr) return nullptr;
  for (WindowHandle child : frame->children) {
    const headless::HeadlessWindow* w = desktop.Find(child);
    if (w != nullptr && w->alive && w->kind == headless::WindowKind::Dialog &&
        desktop.IsShown(child))
      return child;
  }
  return nullptr;
}

// An id that exists on both the page and the frame means the page's control. Null without a modal
// dialog.
WindowHandle CHeadlessWorld::FindControl(int id) const {
  const WindowHandle top = TopWindow();
  if (top == nullptr) return nullptr;
  if (const WindowHandle page = ShownPage(top)) {
    if (const WindowHandle control = desktop.FindControl(page, id)) return control;
  }
  return desktop.FindControl(top, id);
}

std::optional<scenario::MessageBoxView> CHeadlessWorld::ShownMessageBox() {
  const headless::MessageBoxRecord* box = desktop.ShownMessageBox();
  if (box == nullptr) return std::nullopt;
  return scenario::MessageBoxView{box->caption, box->text, BoxButtons(box->style)};
}

std::optional<scenario::TopView> CHeadlessWorld::Top() {
  const WindowHandle top = TopWindow();
  const headless::HeadlessWindow* w = desktop.Find(top);
  if (w == nullptr) return std::nullopt;
  scenario::TopView view;
  view.templateId = w->templateId;
  view.title = w->text;
  view.hasSystemMenu = (w->style & win::kWsSysMenu) != 0;
  // The id alone could belong to a control of another dialog, so the class name must match as
  // well.
  const headless::HeadlessWindow* tree = desktop.Find(desktop.FindControl(top, kFolderDialogTree));
  view.folderDialog = tree != nullptr && tree->className == "SysTreeView32";
  if (const headless::HeadlessWindow* page = desktop.Find(ShownPage(top)))
    view.pageId = page->templateId;
  return view;
}

std::optional<scenario::ControlView> CHeadlessWorld::Control(int id) {
  const WindowHandle handle = FindControl(id);
  const headless::HeadlessWindow* w = desktop.Find(handle);
  if (w == nullptr || !w->alive) return std::nullopt;
  scenario::ControlView view;
  view.kind = KindOf(*w);
  view.enabled = (w->style & win::kWsDisabled) == 0;
  view.visible = desktop.IsShown(handle);
  view.reachable = desktop.IsReachable(handle);
  // The low style bits mean different things for different window classes, so the read-only bit
  // counts for edit controls alone.
  view.readOnly = (w->style & win::kEsReadOnly) != 0 && view.kind == ControlKind::Edit;
  view.check = w->check;
  view.text = w->text;
  if (view.kind == ControlKind::ComboBox) {
    view.items = w->items;
    // This style is made of two bits, one of which is the plain drop-down style. Testing for
    // nonzero would take an editable combo box for a list.
    if ((w->style & win::kCbsDropDownList) == win::kCbsDropDownList) {
      // A selection outside the items, such as -1 for none, gives an empty text.
      const bool selected = w->curSel >= 0 && w->curSel < static_cast<int>(w->items.size());
      view.text = selected ? w->items[static_cast<size_t>(w->curSel)] : std::string();
    }
  }
  return view;
}

std::optional<std::string> CHeadlessWorld::SystemMenuItem(int command) {
  const headless::HeadlessWindow* w = desktop.Find(TopWindow());
  if (w == nullptr) return std::nullopt;
  for (const headless::SystemMenuItem& item : w->systemMenu) {
    if ((item.flags & win::kMfSeparator) == 0 && static_cast<int>(item.commandId) == command)
      return item.text;
  }
  return std::nullopt;
}

void CHeadlessWorld::Click(int id) {
  desktop.Click(FindControl(id));
}

void CHeadlessWorld::SelectItem(int id, int index) {
  desktop.SelectComboItem(FindControl(id), index);
}

void CHeadlessWorld::TypeText(int id, const std::string& text) {
  desktop.TypeText(FindControl(id), text);
}

// Only notes the button; Answer hands it to the desktop once the runner's step has returned.
void CHeadlessWorld::PressButton(Button button) {
  answer = ButtonId(button);
}

void CHeadlessWorld::Close() {
  desktop.Close(TopWindow());
}

void CHeadlessWorld::SystemCommand(int command) {
  desktop.SystemCommand(TopWindow(), static_cast<uint32_t>(command));
}

void CHeadlessWorld::PickFolder(const std::string& path) {
  desktop.SelectFolder(TopWindow(), path);
}

// The shell's open of the program, as the machine recorded it instead of starting it; it
// counts when the shell answered success (above 32), as a program that is not there does not
// start.
bool CHeadlessWorld::Launched(const std::string& path) {
  // Both sides are lowered, as Windows paths ignore case. The field name in front and the space
  // behind make the quoted path match as a whole field.
  const std::string wanted = "file=" + Lower(emulated::CEventLog::Quote(path)) + " ";
  for (const std::string& line : events.Lines()) {
    if (line.rfind("ShellExecute verb=\"open\" ", 0) != 0) continue;
    if (Lower(line).find(wanted) == std::string::npos) continue;
    // Searched from the end, because a path or parameter earlier in the line could contain the
    // same text. The number starts 8 characters on: result=42 counts as launched, result=2 does
    // not.
    const size_t result = line.rfind(" result=");
    if (result != std::string::npos && std::atoi(line.c_str() + result + 8) > 32) return true;
  }
  return false;
}

void CHeadlessWorld::PressKey(scenario::Key key) {
  desktop.PressKey(key == scenario::Key::Esc ? win::kVkEscape : win::kVkReturn);
}

}  // namespace setup::sim
