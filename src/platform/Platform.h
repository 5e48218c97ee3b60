// The services of the operating system that the setup uses, in the setup's own terms. Code above
// the platform line reaches the system only through these interfaces; the Win32 implementation
// calls the real API, the emulated one works on a Windows machine kept in a folder, and tests
// wrap either in a fault injector.
//
// All text is single-byte ANSI text. Functions return what the Windows call they stand for
// returns (a boolean, a count, an error code) so that call sites keep the system's conventions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/DriverSetup.h"
#include "platform/ResourceUpdate.h"
#include "platform/ShellLinks.h"

namespace setup {

// 100-nanosecond intervals since 1601-01-01 UTC, as in a FILETIME.
using FileTime = uint64_t;

struct FileTimes {
  FileTime creation = 0;
  FileTime lastAccess = 0;
  FileTime lastWrite = 0;
};

// Local calendar fields as the system's time conversion takes them; out-of-range fields are
// normalised by the conversion (month 0 is December of the year before).
struct LocalTimeFields {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct DiskFreeSpace {
  uint32_t sectorsPerCluster = 0;
  uint32_t bytesPerSector = 0;
  uint32_t freeClusters = 0;
  uint32_t totalClusters = 0;
};

// An open file. Reads and writes return the number of bytes moved; a short count means the end
// of the file (reads) or an error (writes, with the reason in LastError()).
class IFile {
 public:
  virtual ~IFile() = default;
  virtual size_t Read(void* buffer, size_t size) = 0;
  virtual size_t Write(const void* buffer, size_t size) = 0;
  virtual bool Seek(int64_t offset) = 0;  // from the start
  virtual int64_t Size() = 0;             // -1 when unknown
  // SetFileTime on the open file: zero times are left as they are, and a time set here stays
  // when the file is closed (writes before it no longer count).
  virtual bool SetTimes(const FileTimes& times) = 0;
  virtual uint32_t LastError() const = 0;
};

enum class FileAccess {
  Read,      // existing file, shared for reading, other writers denied
  Write,     // create or truncate, exclusive
  ReadWrite  // existing file, opened for update
};

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  // Opens a file; on failure returns null and stores the Win32 error code in *error.
  virtual std::unique_ptr<IFile> Open(const std::string& path, FileAccess access,
                                      uint32_t* error) = 0;
  virtual bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
  virtual bool MoveFile(const std::string& from, const std::string& to) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // A find-first query for the path (files and folders alike); wildcards are not used here.
  virtual bool Exists(const std::string& path) = 0;
  // kInvalidFileAttributes when the entry does not exist.
  virtual uint32_t GetAttributes(const std::string& path) = 0;
  virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
  virtual bool GetTimes(const std::string& path, FileTimes* times) = 0;
  // A zero time is left unchanged, as a null pointer to SetFileTime leaves it.
  virtual bool SetTimes(const std::string& path, const FileTimes& times) = 0;
  // Creates one level; fails when the parent is missing or the entry exists.
  virtual bool CreateDirectory(const std::string& path) = 0;
  // root is a drive root ("C:\") or a lone backslash for the current drive.
  virtual bool GetDiskFreeSpace(const std::string& root, DiskFreeSpace* space) = 0;
  // Error code of the last failed call on this thread.
  virtual uint32_t LastError() const = 0;
};

class IPaths {
 public:
  virtual ~IPaths() = default;
  // Full path of the running executable, cut to capacity - 1 characters as GetModuleFileNameA.
  virtual std::string ModuleFileName(size_t capacity) = 0;
  // The temporary folder as GetTempPathA reports it (ends with a backslash).
  virtual std::string TempPath(size_t capacity) = 0;
  virtual std::string SystemDirectory() = 0;
  virtual std::string WindowsDirectory() = 0;
  virtual std::string CurrentDirectory() = 0;
  virtual bool SetCurrentDirectory(const std::string& path) = 0;
};

// Profile files with the semantics of GetPrivateProfileStringA, GetPrivateProfileIntA and
// WritePrivateProfileStringA on the named file.
class IProfile {
 public:
  virtual ~IProfile() = default;
  // The value, cut to capacity - 1 characters; the default when the file, section or key is
  // missing (the default is cut the same way).
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue, size_t capacity,
                                 const std::string& file) = 0;
  virtual uint32_t ReadInt(const std::string& section, const std::string& key, int32_t defaultValue,
                           const std::string& file) = 0;
  virtual bool WriteString(const std::string& section, const std::string& key,
                           const std::string& value, const std::string& file) = 0;
};

using RegKey = uintptr_t;

// Registry calls return Win32 error codes (kErrorSuccess on success).
class IRegistry {
 public:
  virtual ~IRegistry() = default;
  virtual long OpenKey(RegKey parent, const std::string& subKey, uint32_t access,
                       RegKey* result) = 0;
  // RegCreateKeyExA: opens or creates; *disposition receives created or opened (may be null).
  virtual long CreateKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey* result,
                         uint32_t* disposition) = 0;
  // Value data as raw bytes (a REG_SZ includes its terminating zero as RegQueryValueExA
  // returns it).
  virtual long QueryValue(RegKey key, const std::string& name, uint32_t* type,
                          std::string* data) = 0;
  virtual long SetValue(RegKey key, const std::string& name, uint32_t type,
                        const std::string& data) = 0;
  // RegSetValueA: the default value of subKey (created when missing) as REG_SZ.
  virtual long SetDefaultValue(RegKey key, const std::string& subKey, const std::string& text) = 0;
  virtual long CloseKey(RegKey key) = 0;
};

class ISystem {
 public:
  virtual ~ISystem() = default;
  // Native architecture: GetNativeSystemInfo when the system exports it, else GetSystemInfo.
  virtual uint16_t ProcessorArchitecture() = 0;
  // dwPlatformId of GetVersionExA.
  virtual uint32_t PlatformId() = 0;
  virtual bool SetThreadLocale(uint32_t lcid) = 0;
  virtual uint32_t ThreadLocale() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  virtual FileTime CurrentTime() = 0;
  // Local calendar fields to UTC file time with daylight saving decided for that date;
  // false when the system cannot represent the time.
  virtual bool LocalFieldsToFileTime(const LocalTimeFields& fields, FileTime* result) = 0;
  // MS-DOS date and time (local) to UTC file time, as DosDateTimeToFileTime followed by
  // LocalFileTimeToFileTime.
  virtual bool DosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime* result) = 0;
};

class IShell {
 public:
  virtual ~IShell() = default;
  // ShellExecuteA; returns the result value (greater than 32 on success).
  virtual intptr_t Execute(const std::string& verb, const std::string& file,
                           const std::string& parameters, const std::string& directory,
                           int show) = 0;
};

// The restart procedure's system calls.
class IPower {
 public:
  virtual ~IPower() = default;
  // Opens the process token for adjusting privileges and querying, enables
  // "SeShutdownPrivilege" in it and closes it. Returns false when the token could not be
  // opened; otherwise true with *lastError holding the last-error value after the adjustment.
  virtual bool EnableShutdownPrivilege(uint32_t* lastError) = 0;
  virtual bool ExitWindows(uint32_t flags, uint32_t reason) = 0;
};

class IPlatform {
 public:
  virtual ~IPlatform() = default;
  virtual IFileSystem& Files() = 0;
  virtual IPaths& Paths() = 0;
  virtual IProfile& Profile() = 0;
  virtual IRegistry& Registry() = 0;
  virtual ISystem& System() = 0;
  virtual IShell& Shell() = 0;
  virtual IPower& Power() = 0;
  // The driver steps' services; a platform without them has NoDriverSetup().
  virtual IDriverSetup& DriverSetup();
  // The shell link object; a platform without one has UnavailableShellLinks().
  virtual IShellLinks& ShellLinks();
  // Resource update of program files; a platform without it has NoResourceUpdates().
  virtual IResourceUpdates& ResourceUpdates();
};

// The platform the setup runs on, chosen at start-up.
IPlatform& Os();
void SetOs(IPlatform* platform);

}  // namespace setup
