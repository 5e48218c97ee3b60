#include "platform/win32/Win32DriverSetup.h"

#include "platform/win32/WinApi.h"
// After windows.h, which it needs.
#include <setupapi.h>

namespace setup::win32 {

namespace {

using DisableFn = BOOL(WINAPI*)(PVOID*);
using RevertFn = BOOL(WINAPI*)(PVOID);

// Exported by kernel32 from Windows XP x64 and Server 2003 SP1 on; 32-bit systems that have
// them fail the disabling call. kernel32 is mapped into every process, so no reference to it
// is taken.
template <typename Fn>
Fn Kernel32Function(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

}  // namespace

bool CWin32DriverSetup::CopyOemInf(const std::string& infPath, std::string* destination) {
  char buffer[MAX_PATH] = {};
  // On success the buffer holds the destination path with its zero; on failure it is not
  // relied on, as the call may have written part of it.
  const BOOL copied = SetupCopyOEMInfA(infPath.c_str(), nullptr, SPOST_PATH, 0, buffer,
                                       static_cast<DWORD>(sizeof buffer), nullptr, nullptr);
  buffer[MAX_PATH - 1] = '\0';
  *destination = copied ? std::string(buffer) : std::string();
  return copied != FALSE;
}

bool CWin32DriverSetup::HasDisableRedirection() {
  return Kernel32Function<DisableFn>("Wow64DisableWow64FsRedirection") != nullptr;
}

bool CWin32DriverSetup::HasRevertRedirection() {
  return Kernel32Function<RevertFn>("Wow64RevertWow64FsRedirection") != nullptr;
}

bool CWin32DriverSetup::DisableRedirection(RedirectionState* oldState) {
  const auto disable = Kernel32Function<DisableFn>("Wow64DisableWow64FsRedirection");
  if (disable == nullptr) return false;
  PVOID old = nullptr;
  // Affects the calling thread only; the saved value is what the revert needs.
  if (!disable(&old)) return false;
  *oldState = reinterpret_cast<RedirectionState>(old);
  return true;
}

bool CWin32DriverSetup::RevertRedirection(RedirectionState oldState) {
  const auto revert = Kernel32Function<RevertFn>("Wow64RevertWow64FsRedirection");
  return revert != nullptr && revert(reinterpret_cast<PVOID>(oldState)) != FALSE;
}

}  // namespace setup::win32
