// Watches the setup's calls of the system functions whose effects leave nothing behind in
// files or the registry, and writes one event line for each, in the form the emulated
// machine records them (docs/emulated-machine.md): the driver attaches to the setup as its
// debugger and puts breakpoints on the functions the setup's import table names.
//
//   ShellExecuteA          runs; recorded with its result
//   SetupCopyOEMInfA       runs; recorded with the destination it reports
//   AdjustTokenPrivileges  runs; recorded as the enabling of the shutdown privilege, with the
//                          last error it leaves
//   ExitWindowsEx          never runs: it is recorded and returns TRUE to the setup, as a
//                          started shutdown does, so that no test restarts the machine that
//                          runs it
//
// Only calls made from the setup's own code are recorded. The setup's exceptions are passed
// on to it unhandled, so its own handlers see them as without a debugger.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/win32/Win32Thread.h"

namespace setup::driver {

class CCallWatcher {
 public:
  CCallWatcher() = default;
  CCallWatcher(const CCallWatcher&) = delete;
  CCallWatcher& operator=(const CCallWatcher&) = delete;
  ~CCallWatcher() { Stop(); }

  // Attaches to the process and sets the breakpoints; false, with the reason in *error, when
  // that failed or did not finish within attachMs. Events are appended to eventsFile as they
  // happen.
  bool Start(DWORD processId, const std::wstring& eventsFile, DWORD attachMs, std::string* error);
  // Removes the breakpoints and detaches, leaving the process running. A watching thread
  // that does not end within a few seconds (one caught in the system's attach) is left
  // behind instead of waited for: the driver is about to end anyway.
  void Stop();

 private:
  // What the watching thread shares with the driver; a thread left behind keeps its share.
  struct Watch {
    Watch(DWORD id, std::wstring file);
    ~Watch();
    const DWORD processId;
    const std::wstring eventsFile;
    std::atomic<bool> stopping{false};
    const HANDLE ready;
    std::string startError;  // written before ready is set
  };
  static void Run(Watch& watch);

  std::shared_ptr<Watch> watch;
  win32::CWin32Thread thread;
};

}  // namespace setup::driver
