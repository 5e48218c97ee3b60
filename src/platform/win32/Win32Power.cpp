#include "platform/win32/Win32Services.h"

namespace setup::win32 {

bool CWin32Power::EnableShutdownPrivilege(uint32_t* lastError) {
  HANDLE token = nullptr;
  // The pseudo handle of the current process needs no closing; the token does.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return false;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // On failure the LUID stays zero and the adjustment below fails and says why.
  LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
  // Returns TRUE even when the token lacks the privilege; only GetLastError, read at once,
  // tells ERROR_SUCCESS from ERROR_NOT_ALL_ASSIGNED.
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(token);
  *lastError = error;
  return true;
}

bool CWin32Power::ExitWindows(uint32_t flags, uint32_t reason) {
  // Starts the shutdown and returns; nonzero when it was started.
  return ExitWindowsEx(flags, reason) != FALSE;
}

}  // namespace setup::win32
