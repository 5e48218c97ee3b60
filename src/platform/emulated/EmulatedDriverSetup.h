// The driver steps' services on an emulated machine. The INF copy works as the setup
// services do: the INF goes into the machine's INF folder as the lowest free oem<n>.inf, or,
// when a copy with the same content is there already, that copy is reported; a precompiled
// .PNF is neither made nor touched. Each copy is recorded in events.log, as the registration
// a user would look for. The redirection switches are the file system's (a 32-bit process on
// a 64-bit machine); on an NT machine kernel32 has them, elsewhere it does not.
#pragma once

#include <string>

#include "platform/DriverSetup.h"
#include "platform/emulated/EmulatedFileSystem.h"
#include "platform/emulated/EventLog.h"
#include "platform/emulated/MachineFacts.h"

namespace setup::emulated {

class CEmulatedDriverSetup final : public IDriverSetup {
 public:
  CEmulatedDriverSetup(const MachineFacts& facts, CEmulatedFileSystem& files, CEventLog& events)
      : facts(facts), files(files), events(events) {}

  bool CopyOemInf(const std::string& infPath, std::string* destination) override;
  bool HasDisableRedirection() override;
  bool HasRevertRedirection() override;
  bool DisableRedirection(RedirectionState* oldState) override;
  bool RevertRedirection(RedirectionState oldState) override;

 private:
  const MachineFacts& facts;
  CEmulatedFileSystem& files;
  CEventLog& events;
};

}  // namespace setup::emulated
