// A Windows machine kept in a host folder, as the platform the setup runs on:
//   machine.ini    the facts (MachineFacts)
//   drives/C/...   the file tree of drive C: (other drives may be mounted on any host folder)
//   registry.reg   the registry, in the registry editor's text syntax
//   events.log     requests that leave no file behind, one line each
//   .metadata      Windows attributes and file times of the entries the machine touched
// The registry and the metadata are loaded when the machine is opened and saved by Save() and
// when it is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/emulated/EmulatedDriverSetup.h"
#include "platform/emulated/EmulatedFileSystem.h"
#include "platform/emulated/EmulatedPaths.h"
#include "platform/emulated/EmulatedProfile.h"
#include "platform/emulated/EmulatedRegistry.h"
#include "platform/emulated/EmulatedResourceUpdate.h"
#include "platform/emulated/EmulatedShell.h"
#include "platform/emulated/EmulatedShellLinks.h"
#include "platform/emulated/EmulatedSystem.h"
#include "platform/emulated/EventLog.h"
#include "platform/emulated/MachineFacts.h"
#include "platform/emulated/RegistryStore.h"

namespace setup::emulated {

// The Explorer folders of the machine's user, as the "Shell Folders" keys name them.
struct ShellFolders {
  std::string desktop, startMenu, programs, personal;
  std::string commonDesktop, commonStartMenu, commonPrograms;  // empty on the 9x family
};
ShellFolders ShellFoldersOf(const MachineFacts& facts);
// The system folder of 32-bit programs on a 64-bit machine.
std::string Wow64SystemDir(const MachineFacts& facts);

class CEmulatedMachine : public IPlatform {
 public:
  // Makes a new machine in folder (which must not hold one yet) with the usual Windows,
  // system, INF, drivers and temporary folders, the user's folders and their "Shell Folders"
  // values. Null on failure, with the reason in *error.
  static std::unique_ptr<CEmulatedMachine> Create(const std::string& folder,
                                                  const MachineFacts& facts, std::string* error);
  static std::unique_ptr<CEmulatedMachine> Open(const std::string& folder, std::string* error);

  ~CEmulatedMachine() override;
  CEmulatedMachine(const CEmulatedMachine&) = delete;
  CEmulatedMachine& operator=(const CEmulatedMachine&) = delete;

  bool Save(std::string* error = nullptr);

  IFileSystem& Files() override { return *files; }
  IPaths& Paths() override { return *paths; }
  IProfile& Profile() override { return *profile; }
  IRegistry& Registry() override { return *registry; }
  ISystem& System() override { return *system; }
  IShell& Shell() override { return *shell; }
  IPower& Power() override { return *power; }
  IDriverSetup& DriverSetup() override { return *driverSetup; }
  IShellLinks& ShellLinks() override { return *shellLinks; }
  IResourceUpdates& ResourceUpdates() override { return *resourceUpdates; }

  // Requests of later install steps that leave nothing on disk (a driver registration, say).
  void RecordEvent(const std::string& text) { events->Record(text); }
  void SetSleepHook(std::function<void(uint32_t)> hook) { system->SetSleepHook(std::move(hook)); }

  const MachineFacts& Facts() const { return facts; }
  const std::string& Folder() const { return folder; }
  CEmulatedFileSystem& FileSystem() { return *files; }
  CEmulatedRegistry& RegistryCalls() { return *registry; }
  const CRegistryStore& RegistryData() const { return registryStore; }
  const CEventLog& Events() const { return *events; }

 private:
  CEmulatedMachine(std::string folder, const MachineFacts& facts);
  bool Load(std::string* error);
  bool MakeStandardLayout(std::string* error);

  const std::string folder;
  const MachineFacts facts;
  CRegistryStore registryStore;
  std::unique_ptr<CEmulatedFileSystem> files;
  std::unique_ptr<CEmulatedPaths> paths;
  std::unique_ptr<CEmulatedProfile> profile;
  std::unique_ptr<CEmulatedRegistry> registry;
  std::unique_ptr<CEmulatedSystem> system;
  std::unique_ptr<CEventLog> events;
  std::unique_ptr<CEmulatedShell> shell;
  std::unique_ptr<CEmulatedPower> power;
  std::unique_ptr<CEmulatedDriverSetup> driverSetup;
  std::unique_ptr<CEmulatedShellLinks> shellLinks;
  std::unique_ptr<CEmulatedResourceUpdates> resourceUpdates;
};

}  // namespace setup::emulated
