// Shell requests and the restart procedure of an emulated machine: recorded in the event log,
// never performed.
#pragma once

#include <atomic>

#include "platform/Platform.h"
#include "platform/emulated/EmulatedFileSystem.h"
#include "platform/emulated/EventLog.h"
#include "platform/emulated/MachineFacts.h"

namespace setup::emulated {

class CEmulatedShell : public IShell {
 public:
  CEmulatedShell(CEmulatedFileSystem& files, CEventLog& events) : files(files), events(events) {}

  // Succeeds (42) when the file or folder exists, else reports the shell's file-not-found (2).
  intptr_t Execute(const std::string& verb, const std::string& file, const std::string& parameters,
                   const std::string& directory, int show) override;

 private:
  CEmulatedFileSystem& files;
  CEventLog& events;
};

class CEmulatedPower : public IPower {
 public:
  CEmulatedPower(const MachineFacts& facts, CEventLog& events) : facts(facts), events(events) {}

  bool EnableShutdownPrivilege(uint32_t* lastError) override;
  // Refused unless the shutdown privilege was enabled first, as the system refuses it.
  bool ExitWindows(uint32_t flags, uint32_t reason) override;

 private:
  const MachineFacts& facts;
  CEventLog& events;
  std::atomic<bool> privilegeEnabled = false;
};

}  // namespace setup::emulated
