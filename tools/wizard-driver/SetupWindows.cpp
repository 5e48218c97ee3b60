/*
 * Identifies the windows of the setup process for the rest of the driver. LoadTemplates turns each
 * numbered dialog resource into a sorted list of control ids, and TemplateOf compares a live
 * window's ids with those lists. The finders filter the process's visible dialogs through
 * TemplateOf and IsFolderDialog, so both LoadTemplates and SetProcess have to run before them. No
 * window is remembered between calls: each search enumerates afresh, so its answer may change as
 * the setup opens and closes dialogs.
 */
#include "SetupWindows.h"

#include <algorithm>

#include "framework/ResourceParsers.h"
#include "framework/WindowSystem.h"

namespace setup::driver {

namespace {

// Applies to each message separately; WindowText sends two, so one read can take about twice this
// long.
constexpr UINT kTextTimeoutMs = 2000;
constexpr int kMessageBoxTextId = 0xFFFF;

// Collects numeric ids only: a template named by a string arrives as a real pointer and is
// skipped. Returning TRUE keeps the enumeration going.
BOOL CALLBACK AddDialogName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR context) {
  if (IS_INTRESOURCE(name)) {
    reinterpret_cast<std::vector<int>*>(context)->push_back(
        static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  }
  return TRUE;
}

struct ProcessWindows {
  DWORD processId;
  std::vector<HWND> windows;
};

// "#32770" is the system's dialog class, which message boxes share, so the callers still have to
// tell the two apart.
BOOL CALLBACK AddProcessWindow(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<ProcessWindows*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == found->processId && IsWindowVisible(window) && ClassName(window) == "#32770")
    found->windows.push_back(window);
  return TRUE;
}

// The control ids of a dialog window's own controls (not of its child dialogs), sorted.
std::vector<int> ControlIds(HWND dialog) {
  std::vector<int> ids;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) == "#32770") continue;
    // Both sides are cut to 16 bits, here and in LoadTemplates, so that an id of -1 becomes 65535
    // in the window as in the template.
    ids.push_back(GetDlgCtrlID(child) & 0xFFFF);
  }
  // TemplateOf's equality test and std::includes both need sorted lists. Repeated ids stay in: a
  // template with two controls of id 65535 needs two in the window.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

std::wstring Widen(const std::string& utf8) {
  // The conversion call rejects a length of 0, so empty text returns early. Otherwise the first
  // call measures and the second fills; the explicit length keeps a terminator out of the count.
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

// A timeout or a hung window gives an empty string, which the caller cannot tell from a window
// without text.
std::string WindowText(HWND window) {
  // Sent, not read with GetWindowText, which does not ask a window of another process.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs,
                           &length))
    return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, kTextTimeoutMs, &copied))
    return {};
  // Cuts off the terminator, and bounds the result by the buffer because the text may have changed
  // between the two messages.
  text.resize(std::min<size_t>(copied, text.size() - 1));
  return Narrow(text);
}

std::string ClassName(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool CSetupWindows::LoadTemplates(const std::wstring& programPath, std::string* error) {
  // Loaded as data only: none of the program's code runs, and the resources can be read before the
  // setup is started.
  HMODULE module = LoadLibraryExW(programPath.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    *error = "cannot read the resources of " + Narrow(programPath);
    return false;
  }
  std::vector<int> ids;
  // Type 5 is RT_DIALOG. The ids are gathered first and the templates looked up afterwards.
  EnumResourceNamesW(module, MAKEINTRESOURCEW(5), &AddDialogName, reinterpret_cast<LONG_PTR>(&ids));
  for (int id : ids) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) continue;
    const auto parsed = res::ParseDialogTemplate(
        std::string_view(static_cast<const char*>(data), SizeofResource(module, found)));
    // A template that cannot be parsed is left out; loading fails only when no template at all
    // remains.
    if (!parsed) continue;
    std::vector<int>& signature = signatures[id];
    for (const res::DialogItem& item : parsed->items) signature.push_back(item.id & 0xFFFF);
    std::sort(signature.begin(), signature.end());
  }
  FreeLibrary(module);
  if (signatures.empty()) {
    *error = Narrow(programPath) + " holds no dialog templates";
    return false;
  }
  return true;
}

bool CSetupWindows::IsFolderDialog(HWND dialog) {
  HWND tree = GetDlgItem(dialog, kFolderDialogTree);
  // The class is checked as well, since another dialog could use the same id for a different
  // control.
  return tree != nullptr && ClassName(tree) == "SysTreeView32";
}

int CSetupWindows::TemplateOf(HWND dialog) const {
  if (IsFolderDialog(dialog)) return 0;
  if (HANDLE property = GetPropW(dialog, L"SetupTemplateId"))
    return static_cast<int>(reinterpret_cast<INT_PTR>(property));
  // The template whose controls the window has exactly; else, for a dialog that made
  // controls of its own, the largest template all of whose controls it has.
  const std::vector<int> ids = ControlIds(dialog);
  int match = 0;
  size_t matchSize = 0;
  bool tie = false;
  for (const auto& [id, signature] : signatures) {
    if (signature == ids) return id;
    if (signature.empty() ||
        !std::includes(ids.begin(), ids.end(), signature.begin(), signature.end()))
      continue;
    // Example: a window with ids 1, 2, 1000, 1001 contains both {1, 2} and {1, 2, 1000}, and the
    // second wins by size. Two different three-id templates that both fit would tie and give 0,
    // unless a larger fit follows and clears the tie. Empty signatures are skipped above, so the
    // first fit never ties with the initial size of 0.
    if (signature.size() == matchSize) tie = true;
    if (signature.size() > matchSize) {
      match = id;
      matchSize = signature.size();
      tie = false;
    }
  }
  return tie ? 0 : match;
}

std::vector<HWND> CSetupWindows::VisibleDialogs() const {
  ProcessWindows found{processId, {}};
  EnumWindows(&AddProcessWindow, reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

std::vector<HWND> CSetupWindows::ProgramDialogs() const {
  std::vector<HWND> dialogs;
  for (HWND window : VisibleDialogs()) {
    // The folder dialog has template 0, so it needs its own test.
    if (TemplateOf(window) != 0 || IsFolderDialog(window)) dialogs.push_back(window);
  }
  return dialogs;
}

HWND CSetupWindows::MessageBoxWindow() const {
  // The template test comes first because the setup's own dialogs may also hold a control with the
  // text id.
  for (HWND window : VisibleDialogs()) {
    if (TemplateOf(window) == 0 && !IsFolderDialog(window) &&
        GetDlgItem(window, kMessageBoxTextId) != nullptr)
      return window;
  }
  return nullptr;
}

HWND CSetupWindows::TopWindow() const {
  const std::vector<HWND> dialogs = ProgramDialogs();
  HWND top = nullptr;
  for (HWND candidate : dialogs) {
    // If a wizard owns a settings dialog, the wizard is passed over and the settings dialog is
    // returned. Message boxes are not in this list, so the dialog beneath one remains the top
    // window.
    const bool owns = std::any_of(dialogs.begin(), dialogs.end(), [candidate](HWND other) {
      return GetWindow(other, GW_OWNER) == candidate;
    });
    if (owns) continue;
    // Of unrelated windows, the one that takes input.
    if (top == nullptr || (IsWindowEnabled(candidate) && !IsWindowEnabled(top))) top = candidate;
  }
  return top;
}

HWND CSetupWindows::ShownPage(HWND top) {
  for (HWND child = GetWindow(top, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // Only direct children are looked at, and hidden pages are passed over; the first visible one
    // is returned.
    if (ClassName(child) == "#32770" && IsWindowVisible(child)) return child;
  }
  return nullptr;
}

}  // namespace setup::driver
