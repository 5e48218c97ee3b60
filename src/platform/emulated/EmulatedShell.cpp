/*
 * Stands in for the shell and the restart calls by writing each request and its outcome to the
 * event log. Execute derives its result from whether the file resolves to an existing entry.
 * EnableShutdownPrivilege must have been granted on the same CEmulatedPower object before
 * ExitWindows reports a start.
 */
#include "platform/emulated/EmulatedShell.h"

#include <cstdio>

#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

constexpr intptr_t kShellSuccess = 42;
constexpr intptr_t kShellFileNotFound = 2;

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

}  // namespace

intptr_t CEmulatedShell::Execute(const std::string& verb, const std::string& file,
                                 const std::string& parameters, const std::string& directory,
                                 int show) {
  ResolvedPath entry;
  const bool found =
      files.Resolve(file, &entry) == win::kErrorSuccess && entry.kind != ResolvedPath::Missing;
  // Both outcomes are logged, so a request for a missing file leaves its trace too.
  const intptr_t result = found ? kShellSuccess : kShellFileNotFound;
  events.Record("ShellExecute verb=" + CEventLog::Quote(verb) + " file=" + CEventLog::Quote(file) +
                " parameters=" + CEventLog::Quote(parameters) +
                " directory=" + CEventLog::Quote(directory) + " show=" + std::to_string(show) +
                " result=" + std::to_string(result));
  return result;
}

bool CEmulatedPower::EnableShutdownPrivilege(uint32_t* lastError) {
  // The 9x family has no access tokens: opening one fails whatever the machine's fact says.
  const ShutdownPrivilege shutdown =
      facts.platformId == win::kVerPlatformWin32Nt ? facts.shutdown : ShutdownPrivilege::NoToken;
  switch (shutdown) {
    case ShutdownPrivilege::NoToken:
      // *lastError is not written here; the caller has only the false result to go by.
      events.Record("EnableShutdownPrivilege token=failed");
      return false;
    case ShutdownPrivilege::Denied:
      *lastError = win::kErrorNotAllAssigned;
      // The call still returns true: as with AdjustTokenPrivileges, only the error code tells that
      // the privilege was not assigned.
      break;
    case ShutdownPrivilege::Granted:
      *lastError = win::kErrorSuccess;
      privilegeEnabled = true;
      break;
  }
  events.Record("EnableShutdownPrivilege token=opened lastError=" + std::to_string(*lastError));
  return true;
}

bool CEmulatedPower::ExitWindows(uint32_t flags, uint32_t reason) {
  // Read once, so the logged result and the returned one agree.
  const bool allowed = privilegeEnabled.load();
  events.Record("ExitWindows flags=" + Hex(flags) + " reason=" + Hex(reason) +
                (allowed ? " result=started" : " result=refused"));
  return allowed;
}

}  // namespace setup::emulated
