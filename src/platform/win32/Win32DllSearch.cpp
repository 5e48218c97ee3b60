// Kept apart from the services so that a program needing only this links nothing else.
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WinApi.h"

namespace setup::win32 {

bool RestrictDllSearchPath() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  // Exported from Windows 8 on, and on Windows 7 and Vista with update KB2533623; without it
  // the search order cannot be narrowed for the whole process.
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault == nullptr) return false;
  // From here on LoadLibrary searches only the system folder, not the program's own folder
  // nor the current one.
  return setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

}  // namespace setup::win32
