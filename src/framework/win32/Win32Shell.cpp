// The shell's folder dialog, windows of system classes made inside it, and the subclassing
// that lets an object of ours take the dialog's OK.
#include <optional>
#include <string>

#include "framework/win32/Win32DialogProc.h"
#include "framework/win32/Win32Subclass.h"
#include "framework/win32/Win32WindowSystemImpl.h"
// After windows.h, which the back end's headers bring with its macros removed.
#include <shlobj.h>

namespace setup::win32ui {

namespace {

// Where a subclassed window keeps its record; a property, because the folder dialog's own
// procedure uses the window's user data.
constexpr wchar_t kSubclassProperty[] = L"SetupSubclass";

struct SubclassRecord {
  CWnd* object = nullptr;
  WNDPROC original = nullptr;
};

SubclassRecord* RecordOf(HWND window) {
  return static_cast<SubclassRecord*>(GetPropW(window, kSubclassProperty));
}

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SubclassRecord* record = RecordOf(window);
  if (record == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Kept apart: a handler that destroys the window frees the record.
  const WNDPROC original = record->original;
  if (message == WM_NCDESTROY) {
    CWnd* object = record->object;
    object->Dispatch({message, wParam, lParam});
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropW(window, kSubclassProperty);
    delete record;
    object->Detach();
    return CallWindowProcW(original, window, message, wParam, lParam);
  }
  if (std::optional<LResult> result = record->object->Dispatch({message, wParam, lParam})) {
    return *result;
  }
  return CallWindowProcW(original, window, message, wParam, lParam);
}

// The shell's callback: the path of a newly selected item, then the request's own callback.
int CALLBACK BrowseProc(HWND window, UINT message, LPARAM lParam, LPARAM data) {
  const auto& request = *reinterpret_cast<const FolderDialogRequest*>(data);
  if (request.callback == nullptr) return 0;
  std::optional<std::string> path;
  if (message == BFFM_SELCHANGED && lParam != 0) {
    char buffer[MAX_PATH] = {};
    // FALSE for an item that is no file-system folder (the computer, a printer); the
    // buffer holds at most MAX_PATH characters with the terminating zero.
    if (SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), buffer)) path = buffer;
  }
  return request.callback(FromHwnd(window), message, path, request.context);
}

}  // namespace

bool Subclass(HWND window, CWnd& object) {
  if (!IsWindow(window) || IsOwnDialog(window) || RecordOf(window) != nullptr) return false;
  auto* record = new SubclassRecord{&object, nullptr};
  if (!SetPropW(window, kSubclassProperty, record)) {
    delete record;
    return false;
  }
  object.Attach(FromHwnd(window));
  // Returns the previous procedure, 0 on failure (a window of another process).
  record->original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  if (record->original == nullptr) {
    RemovePropW(window, kSubclassProperty);
    delete record;
    object.Detach();
    return false;
  }
  return true;
}

WNDPROC OriginalProcedure(HWND window) {
  const SubclassRecord* record = RecordOf(window);
  return record != nullptr ? record->original : nullptr;
}

FolderDialogEnd CWin32WindowSystem::BrowseForFolder(const FolderDialogRequest& request) {
  IMalloc* allocator = nullptr;
  // The shell's task allocator, which owns the item list the dialog returns.
  if (FAILED(SHGetMalloc(&allocator)) || allocator == nullptr) return FolderDialogEnd::Unavailable;
  char displayName[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = ToHwnd(request.owner);
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = request.prompt.c_str();
  info.ulFlags = request.flags;
  info.lpfn = &BrowseProc;
  info.lParam = reinterpret_cast<LPARAM>(&request);
  // Runs its own modal loop with the owner disabled; returns the selected item's list, or
  // null for Cancel (and for a dialog that someone else ended).
  PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&info);
  if (item != nullptr) allocator->Free(item);
  allocator->Release();
  return item != nullptr ? FolderDialogEnd::Chosen : FolderDialogEnd::Cancelled;
}

bool CWin32WindowSystem::SubclassWindow(WindowHandle window, CWnd& object) {
  return window != nullptr && Subclass(ToHwnd(window), object);
}

WindowHandle CWin32WindowSystem::CreateChildWindow(WindowHandle parent, std::string_view className,
                                                   uint32_t style, uint32_t exStyle,
                                                   const CRect& rect, int controlId) {
  if (parent == nullptr) return nullptr;
  const std::string name(className);
  // A child's id travels in the menu parameter; null on failure.
  HWND window = CreateWindowExA(exStyle, name.c_str(), "", style, rect.left, rect.top, rect.Width(),
                                rect.Height(), ToHwnd(parent),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                                ProgramModule(), nullptr);
  return FromHwnd(window);
}

}  // namespace setup::win32ui
