/*
 * Lets the scenario runner see and operate the setup's windows. Reading methods find the window
 * anew through the shared CSetupWindows and query it with messages that time out, so a hung setup
 * cannot block the driver for good. Input methods either send from a helper thread or post,
 * because the setup may open a modal window while handling them, and then let Settle give it time
 * to react. Screenshots are asked for through files in the shot folder, and the process handle
 * serves to detect the end and to pass memory to the folder dialog.
 */
#include "Win32World.h"

// After windows.h: the folder dialog's messages.
#include <shlobj.h>
#include <tlhelp32.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/win32/Win32Thread.h"

namespace setup::driver {

using scenario::Button;
using scenario::ControlKind;

namespace {

constexpr UINT kSendTimeoutMs = 2000;
// How long a sent input may take before the driver assumes it started a modal loop.
constexpr DWORD kInputMs = 1500;
// How long the runner script may take for a screenshot.
constexpr DWORD kShotMs = 20000;

// Returns -1 when the message fails or times out. List box and combo box errors are negative too,
// so callers treat a value below 0 as no answer.
LRESULT Query(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &result))
    return -1;
  return static_cast<LRESULT>(result);
}

}  // namespace

// Runs work (messages sent to the setup) on a helper thread and waits until it is done, or
// until the input has opened a window (its modal loop runs until a later line closes it), or
// kInputMs have passed.
void CWin32World::SendInput(std::function<void()> work) {
  // Taken before the helper starts, so that a window opened or closed by the input shows up as a
  // difference.
  const HWND top = windows.TopWindow();
  // Shared with the helper, which may still be blocked in its message after this method has
  // returned; the flag lives until both have let go of it.
  auto done = std::make_shared<std::atomic<bool>>(false);
  win32::CWin32Thread([work = std::move(work), done] {
    work();
    done->store(true);
  }).Detach();
  const ULONGLONG start = GetTickCount64();
  while (!done->load() && GetTickCount64() - start < kInputMs) {
    // TopWindow does not count message boxes, so they are checked separately. When one is already
    // showing, as in PressButton, this ends the wait at the first look, and the caller's Settle
    // provides the time to react.
    if (windows.MessageBoxWindow() != nullptr || windows.TopWindow() != top) break;
    Sleep(10);
  }
}

namespace {

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The standard dialog ids, by which ShownMessageBox finds the buttons and PressButton clicks them.
int ButtonId(Button button) {
  switch (button) {
    case Button::Ok:
      return IDOK;
    case Button::Cancel:
      return IDCANCEL;
    case Button::Yes:
      return IDYES;
    case Button::No:
      return IDNO;
  }
  return IDOK;
}

ControlKind KindOf(HWND control) {
  const std::string name = ClassName(control);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  if (lstrcmpiA(name.c_str(), "Button") == 0) {
    // The button kind is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole. Group boxes and owner-drawn buttons end up as Other.
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        return ControlKind::PushButton;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        return ControlKind::CheckBox;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return ControlKind::RadioButton;
      default:
        return ControlKind::Other;
    }
  }
  if (lstrcmpiA(name.c_str(), "Edit") == 0) return ControlKind::Edit;
  if (lstrcmpiA(name.c_str(), "ComboBox") == 0) return ControlKind::ComboBox;
  if (lstrcmpiA(name.c_str(), "Static") == 0) return ControlKind::Static;
  return ControlKind::Other;
}

}  // namespace

bool CWin32World::HasEnded() {
  // A process handle becomes signalled when the process ends; a timeout of 0 only looks and does
  // not wait.
  return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

void CWin32World::Settle(DWORD pauseMs) {
  Sleep(pauseMs);
  // WM_NULL does nothing, but it is answered only once the window's thread takes messages again.
  // This extends the fixed pause for a busy setup, by at most kSendTimeoutMs.
  if (HWND top = windows.TopWindow()) Query(top, WM_NULL);
}

HWND CWin32World::FindControl(int id) const {
  HWND top = windows.TopWindow();
  if (top == nullptr) return nullptr;
  // GetDlgItem searches direct children only, so page and frame are asked in turn. The page goes
  // first: an id used in both means the control on the page.
  if (HWND page = CSetupWindows::ShownPage(top)) {
    if (HWND control = GetDlgItem(page, id)) return control;
  }
  return GetDlgItem(top, id);
}

std::optional<scenario::MessageBoxView> CWin32World::ShownMessageBox() {
  HWND box = windows.MessageBoxWindow();
  if (box == nullptr) return std::nullopt;
  scenario::MessageBoxView view;
  view.caption = WindowText(box);
  view.text = WindowText(GetDlgItem(box, 0xFFFF));
  // Buttons are reported in the order of this list, not in their order on the screen.
  for (Button b : {Button::Ok, Button::Cancel, Button::Yes, Button::No}) {
    HWND button = GetDlgItem(box, ButtonId(b));
    if (button != nullptr && IsWindowVisible(button)) view.buttons.push_back(b);
  }
  return view;
}

std::optional<scenario::TopView> CWin32World::Top() {
  HWND top = windows.TopWindow();
  if (top == nullptr) return std::nullopt;
  scenario::TopView view;
  view.templateId = windows.TemplateOf(top);
  view.folderDialog = CSetupWindows::IsFolderDialog(top);
  view.title = WindowText(top);
  view.hasSystemMenu = (GetWindowLongW(top, GWL_STYLE) & WS_SYSMENU) != 0;
  // A page is a dialog too, so the same template matching works on it. Without a visible page,
  // pageId keeps its initial value.
  if (HWND page = CSetupWindows::ShownPage(top)) view.pageId = windows.TemplateOf(page);
  return view;
}

std::optional<scenario::ControlView> CWin32World::Control(int id) {
  HWND control = FindControl(id);
  if (control == nullptr) return std::nullopt;
  scenario::ControlView view;
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  view.kind = KindOf(control);
  view.enabled = IsWindowEnabled(control) != FALSE;
  view.visible = IsWindowVisible(control) != FALSE;
  view.reachable = view.visible;
  // IsWindowEnabled tells only about the window itself, so every ancestor is asked. The walk stops
  // at the first window without WS_CHILD, for which GetParent would return the owner. Example:
  // while a modal dialog disables the wizard, a button in it still has enabled true but reachable
  // false.
  for (HWND w = control; w != nullptr && view.reachable;
       w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(w) : nullptr) {
    view.reachable = IsWindowEnabled(w) != FALSE;
  }
  view.readOnly = view.kind == ControlKind::Edit && (style & ES_READONLY) != 0;
  if (view.kind == ControlKind::CheckBox || view.kind == ControlKind::RadioButton)
    view.check = static_cast<int>(Query(control, BM_GETCHECK));
  view.text = WindowText(control);
  if (view.kind == ControlKind::ComboBox) {
    // A failed count is -1, so the loop does not run and the list stays empty.
    const LRESULT count = Query(control, CB_GETCOUNT);
    for (LRESULT n = 0; n < count; ++n) {
      const LRESULT length = Query(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(n));
      std::wstring item(static_cast<size_t>(length < 0 ? 0 : length) + 1, L'\0');
      // The system copies the text across processes for this message, so a buffer of the driver's
      // own will do; PickFolder's message gets no such help.
      const LRESULT copied = Query(control, CB_GETLBTEXT, static_cast<WPARAM>(n),
                                   reinterpret_cast<LPARAM>(item.data()));
      item.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
      view.items.push_back(Narrow(item));
    }
  }
  return view;
}

bool CWin32World::CanReadSystemMenu() {
  HWND top = windows.TopWindow();
  // FALSE asks for the menu as it stands; TRUE would reset it to the default and lose the
  // program's own items.
  return top != nullptr && GetSystemMenu(top, FALSE) != nullptr;
}

std::optional<std::string> CWin32World::SystemMenuItem(int command) {
  HWND top = windows.TopWindow();
  HMENU menu = top != nullptr ? GetSystemMenu(top, FALSE) : nullptr;
  if (menu == nullptr) return std::nullopt;
  // Tells a missing item, which gives nullopt, from one with empty text, which gives an empty
  // string.
  if (GetMenuState(menu, static_cast<UINT>(command), MF_BYCOMMAND) == static_cast<UINT>(-1))
    return std::nullopt;
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(command), text, 256, MF_BYCOMMAND);
  return Narrow(text);
}

void CWin32World::Click(int id) {
  HWND control = FindControl(id);
  // BM_CLICK returns only after the setup has handled the click, which may include the whole life
  // of a modal dialog; hence the helper thread.
  SendInput([control] { SendMessageW(control, BM_CLICK, 0, 0); });
  Settle(100);
}

void CWin32World::SelectItem(int id, int index) {
  HWND combo = FindControl(id);
  SendInput([combo, id, index] {
    // CB_SETCURSEL does not notify the parent, so the selection change is reported by hand. The
    // selection comes first, so that the handler already reads the new item.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  });
  Settle(100);
}

void CWin32World::TypeText(int id, const std::string& text) {
  HWND edit = FindControl(id);
  // A single-line edit control reports its new text by itself; a multi-line one does not
  // for WM_SETTEXT, so its parent is told as typing would tell it.
  const bool multiline = (GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) != 0;
  // The helper owns the converted text, since it may still be using it after this method has
  // returned.
  SendInput([edit, id, multiline, wide = Widen(text)] {
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    if (multiline)
      SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(id, EN_CHANGE),
                   reinterpret_cast<LPARAM>(edit));
  });
  Settle(100);
}

void CWin32World::PressButton(Button button) {
  HWND box = windows.MessageBoxWindow();
  HWND control = box != nullptr ? GetDlgItem(box, ButtonId(button)) : nullptr;
  if (control == nullptr) return;
  SendInput([control] { SendMessageW(control, BM_CLICK, 0, 0); });
  Settle(100);
}

void CWin32World::Close() {
  // Takes the same route as the title bar's close button. Posting returns at once, even if the
  // setup answers with a question, and the longer pause leaves time for the message to be taken
  // from the queue.
  PostMessageW(windows.TopWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Settle(300);
}

void CWin32World::SystemCommand(int command) {
  PostMessageW(windows.TopWindow(), WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
  Settle(300);
}

void CWin32World::PressKey(scenario::Key key) {
  HWND top = windows.TopWindow();
  if (top == nullptr) return;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Keys go to the control with the focus in the setup's thread, or to the dialog itself when none
  // is reported.
  HWND target = top;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) && info.hwndFocus != nullptr)
    target = info.hwndFocus;
  const WPARAM vk = key == scenario::Key::Esc ? VK_ESCAPE : VK_RETURN;
  // Posted rather than sent, because a dialog's message loop turns Esc and Enter into button
  // commands only for messages it takes from the queue. The last argument is a repeat count of 1.
  PostMessageW(target, WM_KEYDOWN, vk, 1);
  // Repeat count 1 plus the two top bits, which say that the key was down before and is now being
  // released.
  PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  Settle(300);
}

void CWin32World::PickFolder(const std::string& path) {
  HWND dialog = windows.TopWindow();
  if (dialog == nullptr || !CSetupWindows::IsFolderDialog(dialog)) return;
  // The setup's text is ANSI; the scenario's is UTF-8.
  const std::wstring wide = Widen(path);
  // Two bytes for each UTF-16 unit and one for the terminator: a path of 10 units gets 21 bytes.
  // If the result does not fit, the conversion returns 0 and no folder is picked.
  std::string ansi(wide.size() * 2 + 1, '\0');
  // The length of -1 includes the terminator in the conversion, so it is counted in length and
  // copied to the setup as well.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(),
                                         static_cast<int>(ansi.size()), nullptr, nullptr);
  if (length <= 0) return;
  // The message carries a pointer, which only means something in the setup's own memory.
  void* remote = VirtualAllocEx(process, nullptr, static_cast<SIZE_T>(length),
                                MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return;
  if (!WriteProcessMemory(process, remote, ansi.data(), static_cast<SIZE_T>(length), nullptr)) {
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return;
  }
  // The TRUE sent below says that the pointer is to a path and not to an item id list.
  DWORD_PTR result = 0;
  // A message still waiting in the setup after the timeout would read freed memory: that
  // block is left to the setup's process.
  if (SendMessageTimeoutW(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote),
                          SMTO_NORMAL, 5000, &result) != 0) {
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  Settle(100);
}

void CWin32World::WindowHeld(const scenario::Line& line) {
  if (shotFolder.empty()) return;
  // Let the window finish painting first.
  Settle(500);
  switch (line.action) {
    case scenario::Action::Message:
      RequestShot("message");
      break;
    case scenario::Action::Browse:
      RequestShot("browse");
      break;
    default:
      // Other lines name the shot after their id: a line with id 102 gives "102".
      RequestShot(std::to_string(line.id));
      break;
  }
}

// Asks for a screenshot by creating an empty .req file, then waits for a .png of the same name to
// appear. The third request, named "browse", makes 03-browse.req and waits for 03-browse.png. The
// running number keeps names unique when a window is shown twice.
void CWin32World::RequestShot(const std::string& name) {
  if (shotFolder.empty()) return;
  wchar_t number[16];
  wsprintfW(number, L"%02d", ++shots);
  const std::wstring base = shotFolder + L"\\" + number + L"-" + Widen(name);
  HANDLE file = CreateFileW((base + L".req").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  CloseHandle(file);
  // When no picture comes within kShotMs, the run goes on without it and the scenario does not
  // fail.
  const ULONGLONG start = GetTickCount64();
  while (!Exists(base + L".png") && GetTickCount64() - start < kShotMs) Sleep(50);
}

// Not a plain query: a match is also ended, so asking again for the same path finds it only if
// another instance is running.
bool CWin32World::Launched(const std::string& path) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  PROCESSENTRY32 entry;
  // Process32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more && !found;
       more = Process32Next(snapshot, &entry)) {
    // The right to terminate is requested together with the query right, so a process that does
    // not grant both is passed over.
    HANDLE other = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                               entry.th32ProcessID);
    if (other == nullptr) continue;
    char image[MAX_PATH];
    DWORD size = MAX_PATH;
    // Compares the full path of the image, ignoring case; a bare file name does not match.
    if (QueryFullProcessImageNameA(other, 0, image, &size) && lstrcmpiA(image, path.c_str()) == 0) {
      found = true;
      // The run leaves nothing behind: the program the setup started ends with the script.
      TerminateProcess(other, 0);
      WaitForSingleObject(other, 5000);
    }
    CloseHandle(other);
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace setup::driver
