// The system services of the driver steps: the setup services' copy of a driver package's INF
// into the system's INF store, and the switches of the file-system redirection that 64-bit
// Windows applies to a 32-bit process (its System32 paths lead to SysWOW64 unless the thread
// has switched that off). The switches are looked up at run time, as older systems lack them.
#pragma once

#include <cstdint>
#include <string>

namespace setup {

// What Wow64DisableWow64FsRedirection saves for the matching revert; opaque to the caller.
using RedirectionState = uintptr_t;

class IDriverSetup {
 public:
  virtual ~IDriverSetup() = default;
  // SetupCopyOEMInfA(infPath, no media location, SPOST_PATH, copy style 0, a 260-character
  // buffer, no size, no name component): the INF goes into the system's INF folder under a
  // name the system chooses, and *destination receives that path. False on failure, with
  // *destination empty.
  virtual bool CopyOemInf(const std::string& infPath, std::string* destination) = 0;
  // Whether kernel32 exports Wow64DisableWow64FsRedirection, Wow64RevertWow64FsRedirection.
  virtual bool HasDisableRedirection() = 0;
  virtual bool HasRevertRedirection() = 0;
  // Switches redirection off for the calling thread; false on failure (on a 32-bit system,
  // say). Only a successful call may be reverted, with the state it saved.
  virtual bool DisableRedirection(RedirectionState* oldState) = 0;
  virtual bool RevertRedirection(RedirectionState oldState) = 0;
};

// For a platform without these services: the copy fails and the switches are missing.
IDriverSetup& NoDriverSetup();

}  // namespace setup
