// The file system of an emulated machine: drive letters mounted on host folders, Windows path
// rules on top of them, and Windows attributes and times kept in the machine's file store.
#pragma once

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/Platform.h"
#include "platform/emulated/FileStore.h"
#include "platform/emulated/HostNames.h"
#include "platform/emulated/WindowsPath.h"

namespace setup::emulated {

// A Windows path looked up on the host.
struct ResolvedPath {
  enum Kind { Missing, File, Folder };

  WindowsPath path;        // as the caller spelt it, made full
  std::string key;         // full path in the case the host has (file store key)
  std::string host;        // host path of the entry (existing or to be created)
  std::string hostParent;  // host folder that holds it
  std::string name;        // the last component, as found or as given
  Kind kind = Missing;
  bool parentExists = true;  // every folder above the entry exists
  struct stat info = {};     // of an existing entry
};

class CEmulatedFileSystem : public IFileSystem {
 public:
  struct Drive {
    std::string host;  // empty: no medium in the drive
    uint64_t freeBytes = 0;
  };

  CEmulatedFileSystem(std::map<char, Drive> drives, const std::string& currentDir,
                      FileTime clockStart);

  std::unique_ptr<IFile> Open(const std::string& path, FileAccess access, uint32_t* error) override;
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override;
  bool MoveFile(const std::string& from, const std::string& to) override;
  bool DeleteFile(const std::string& path) override;
  bool Exists(const std::string& path) override;
  uint32_t GetAttributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool GetTimes(const std::string& path, FileTimes* times) override;
  // A zero time is left unchanged, as SetFileTime with a null pointer.
  bool SetTimes(const std::string& path, const FileTimes& times) override;
  bool CreateDirectory(const std::string& path) override;
  bool GetDiskFreeSpace(const std::string& root, DiskFreeSpace* space) override;
  uint32_t LastError() const override;

  // The current folder, per drive as Windows keeps it.
  std::string CurrentDirectory();
  bool SetCurrentDirectory(const std::string& path);

  // Whole-file access for the profile functions: nullopt when the file cannot be read.
  std::optional<std::string> ReadWholeFile(const std::string& path);
  // Creates or replaces the file; fails (with the last error set) when its folder is missing.
  bool WriteWholeFile(const std::string& path, const std::string& content);

  // Looks a path up as the machine itself sees it, without the redirection of a 32-bit
  // process; returns a Win32 error code for paths that cannot be reached at all.
  uint32_t Resolve(const std::string& path, ResolvedPath* result);

  // A 32-bit process on 64-bit Windows: the file calls above send paths in systemDir to
  // wow64Dir, on every thread that has not switched that off. Windows leaves a few folders of
  // System32 unredirected; the setup touches none of them, so none is kept apart here.
  void RedirectSystemFolder(const std::string& systemDir, const std::string& wow64Dir);
  // Wow64DisableWow64FsRedirection and Wow64RevertWow64FsRedirection for the calling thread.
  // Without redirection (a 32-bit system) both fail with kErrorInvalidFunction.
  bool DisableRedirection(bool* wasOff);
  bool RevertRedirection(bool wasOff);
  // Whether the calling thread's paths are redirected now.
  bool Redirecting() const;
  // Attributes and times of a resolved, existing entry.
  FileRecord RecordOf(const ResolvedPath& entry);
  // The host folder of a store key, for entries the store keeps.
  std::optional<std::string> HostOf(const std::string& key) const;

  const std::map<char, Drive>& Drives() const { return drives; }
  CFileStore& Store() { return *store; }
  void SetLastError(uint32_t error);

 private:
  bool Fail(uint32_t error);
  // likelyNew: the path names a file about to be created, most often a new one; its last
  // component is then not looked up, and is Missing whether it exists or not. redirect: the
  // path is the process's, redirected as the calling thread's state says.
  uint32_t ResolveEntry(const std::string& path, bool likelyNew, bool redirect,
                        ResolvedPath* result);
  // The lookup of the process's file calls.
  uint32_t Lookup(const std::string& path, ResolvedPath* result) {
    return ResolveEntry(path, false, true, result);
  }
  void Redirect(WindowsPath* path) const;
  std::unique_ptr<IFile> OpenEntry(const std::string& path, FileAccess access, bool likelyNew,
                                   uint32_t* error);
  // The target of a write that replaces a file: missing (in an existing folder) or a file
  // that may be overwritten.
  uint32_t CheckReplaceable(const ResolvedPath& target);
  bool CopyHostFile(const ResolvedPath& from, const ResolvedPath& to);
  void NoteCreated(const ResolvedPath& entry, const FileRecord& record);

  // Folders found by earlier lookups, by their folded full path: most calls name an entry of
  // a folder just used, so only the last component needs the host. Emptied when a folder
  // moves; folders are never deleted.
  struct KnownFolder {
    std::string key;
    std::string host;
  };
  bool FindKnownFolder(const std::string& folded, KnownFolder* folder);
  void AddKnownFolder(const std::string& folded, const KnownFolder& folder);

  std::map<char, Drive> drives;
  // Tells this file system's per-thread redirection state from another machine's.
  const uint64_t id;
  std::optional<WindowsPath> systemFolder, wow64Folder;
  std::shared_ptr<CFileStore> store;
  CHostNames names;
  std::mutex knownMutex;
  std::unordered_map<std::string, KnownFolder> knownFolders;
  std::mutex currentMutex;
  CurrentFolders current;
};

}  // namespace setup::emulated
