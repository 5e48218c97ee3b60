// A platform that passes every call to another one, except the calls a test marks to fail:
// the n-th call of a kind fails once, or from then on for good. A failing call returns what
// its Windows function returns on failure and leaves a fitting last-error value, so that the
// setup's error paths can be reached on any implementation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Platform.h"

namespace setup {

enum class FaultKind {
  Open,                    // null, *error set (access denied)
  Read,                    // 0 bytes, the file's last error (read fault)
  Write,                   // 0 bytes or a planned part, the file's last error (disk full)
  Seek,                    // false (invalid parameter)
  Copy,                    // false (access denied)
  Move,                    // false (access denied)
  Delete,                  // false (access denied)
  Exists,                  // false (file not found)
  GetAttributes,           // kInvalidFileAttributes (file not found)
  SetAttributes,           // false (access denied)
  GetTimes,                // false (access denied)
  SetTimes,                // false (access denied)
  CreateDirectory,         // false (access denied)
  DiskFreeSpace,           // false (not ready)
  SetCurrentDirectory,     // false (file not found)
  ProfileWrite,            // false (access denied)
  RegOpen,                 // file not found
  RegCreate,               // access denied
  RegQuery,                // file not found
  RegSet,                  // access denied (SetValue and SetDefaultValue)
  ShellExecute,            // 2, the shell's file not found
  ShutdownPrivilege,       // false: the token cannot be opened
  ExitWindows,             // false
  LocalTime,               // false: LocalFieldsToFileTime cannot represent the fields
  CopyOemInf,              // false, no destination (file not found)
  FindDisableRedirection,  // the switch-off function is not exported
  FindRevertRedirection,   // the revert function is not exported
  DisableRedirection,      // false (invalid function, as on a 32-bit system)
  RevertRedirection,       // false (invalid function)
  ShellLinkCreate,         // no link object: its class is not registered
  ShellLinkInterface,      // the object has no IShellLinkA (no such interface)
  PersistFileInterface,    // the object has no IPersistFile (no such interface)
  ShellLinkSave,           // E_FAIL, nothing written
  ShellLinkLoad,           // E_FAIL, nothing read
  ResourceBegin,           // no update: the program file cannot be opened
  ResourceUpdate,          // false, the resource not taken
  ResourceEnd,             // false, the program file left as it was
};
constexpr size_t kFaultKindCount = static_cast<size_t>(FaultKind::ResourceEnd) + 1;

class CFaultPlatform : public IPlatform {
 public:
  explicit CFaultPlatform(IPlatform& inner);
  ~CFaultPlatform() override;
  CFaultPlatform(const CFaultPlatform&) = delete;
  CFaultPlatform& operator=(const CFaultPlatform&) = delete;

  // The nth call of kind from now on (1: the next one) fails; with persistent, every call
  // after it fails too. error replaces the kind's usual error code when not 0.
  void FailCall(FaultKind kind, int nth, bool persistent = false, uint32_t error = 0);
  // As FailCall for writes, except that the first failing write still moves up to `moved`
  // bytes, as on a disk that fills up in the middle of a write; it stays a short write.
  void FailWritePartly(int nth, size_t moved, bool persistent = false, uint32_t error = 0);
  void Clear(FaultKind kind);
  // Calls of the kind seen so far, failed ones included.
  int Calls(FaultKind kind) const;
  int Failures(FaultKind kind) const;

  IFileSystem& Files() override;
  IPaths& Paths() override;
  IProfile& Profile() override;
  IRegistry& Registry() override;
  ISystem& System() override;
  IShell& Shell() override;
  IPower& Power() override;
  IDriverSetup& DriverSetup() override;
  IShellLinks& ShellLinks() override;
  IResourceUpdates& ResourceUpdates() override;

  // Counts one call of kind; true when it is to fail, with the error code it fails with and
  // the bytes a failing write still moves.
  bool ShouldFail(FaultKind kind, uint32_t* error, size_t* moved = nullptr);

 private:
  struct Plan {
    int calls = 0;
    int failures = 0;
    int failAt = 0;  // the call number that fails first; 0: none planned
    bool persistent = false;
    uint32_t error = 0;
    size_t moved = 0;  // bytes the first failing write still moves
  };
  struct Services;

  mutable std::mutex mutex;
  std::array<Plan, kFaultKindCount> plans;
  std::unique_ptr<Services> services;
};

}  // namespace setup
