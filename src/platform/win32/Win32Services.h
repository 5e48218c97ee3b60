// The services of the Win32 platform, one class each; CreatePlatform puts them together.
#pragma once

#include "platform/Platform.h"
#include "platform/win32/WinApi.h"

namespace setup::win32 {

// An open file handle; closed with the object.
class CWin32File final : public IFile {
 public:
  explicit CWin32File(HANDLE handle) : handle(handle) {}
  ~CWin32File() override;
  // A copy would hold the same handle and close it a second time.
  CWin32File(const CWin32File&) = delete;
  CWin32File& operator=(const CWin32File&) = delete;

  size_t Read(void* buffer, size_t size) override;
  size_t Write(const void* buffer, size_t size) override;
  bool Seek(int64_t offset) override;
  int64_t Size() override;
  bool SetTimes(const FileTimes& times) override;
  uint32_t LastError() const override { return lastError; }

 private:
  HANDLE handle;
  uint32_t lastError = 0;
};

class CWin32FileSystem final : public IFileSystem {
 public:
  std::unique_ptr<IFile> Open(const std::string& path, FileAccess access, uint32_t* error) override;
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override;
  bool MoveFile(const std::string& from, const std::string& to) override;
  bool DeleteFile(const std::string& path) override;
  bool Exists(const std::string& path) override;
  uint32_t GetAttributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool GetTimes(const std::string& path, FileTimes* times) override;
  // A zero time leaves that time of the file as it is.
  bool SetTimes(const std::string& path, const FileTimes& times) override;
  bool CreateDirectory(const std::string& path) override;
  bool GetDiskFreeSpace(const std::string& root, DiskFreeSpace* space) override;
  uint32_t LastError() const override;
};

class CWin32Paths final : public IPaths {
 public:
  // A path that does not fit is cut to capacity - 1 characters, not refused as in TempPath.
  std::string ModuleFileName(size_t capacity) override;
  // Empty when the folder does not fit the capacity.
  std::string TempPath(size_t capacity) override;
  // This and the next two need no capacity: they start with MAX_PATH characters and retry once
  // with the size the system reports. Failure gives an empty text.
  std::string SystemDirectory() override;
  std::string WindowsDirectory() override;
  std::string CurrentDirectory() override;
  bool SetCurrentDirectory(const std::string& path) override;
};

class CWin32Profile final : public IProfile {
 public:
  // The capacity counts the terminating zero, so 4 yields at most 3 characters of a longer value.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue, size_t capacity,
                         const std::string& file) override;
  // The result is unsigned: a default of -1 comes back as 4294967295.
  uint32_t ReadInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& file) override;
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) override;
};

// The methods return the system's error code itself, zero meaning success. Keys are plain values,
// so each one opened or created needs its own CloseKey.
class CWin32Registry final : public IRegistry {
 public:
  long OpenKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey* result) override;
  long CreateKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey* result,
                 uint32_t* disposition) override;
  // Either pointer may be null. If the first size query fails, both outputs stay untouched; if the
  // later read fails, data is cleared. Text keeps any terminating zero stored with it.
  long QueryValue(RegKey key, const std::string& name, uint32_t* type, std::string* data) override;
  long SetValue(RegKey key, const std::string& name, uint32_t type,
                const std::string& data) override;
  long SetDefaultValue(RegKey key, const std::string& subKey, const std::string& text) override;
  long CloseKey(RegKey key) override;
};

class CWin32System final : public ISystem {
 public:
  uint16_t ProcessorArchitecture() override;
  uint32_t PlatformId() override;
  bool SetThreadLocale(uint32_t lcid) override;
  uint32_t ThreadLocale() override;
  void Sleep(uint32_t milliseconds) override;
  FileTime CurrentTime() override;
  // Fields out of range carry over: month 13 of 2000 is January 2001. On false the result is not
  // written.
  bool LocalFieldsToFileTime(const LocalTimeFields& fields, FileTime* result) override;
  // Applies the present offset from UTC, whereas LocalFieldsToFileTime applies the one valid on
  // the date, so the two can differ by the daylight saving shift.
  bool DosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime* result) override;
};

class CWin32Shell final : public IShell {
 public:
  intptr_t Execute(const std::string& verb, const std::string& file, const std::string& parameters,
                   const std::string& directory, int show) override;
};

class CWin32Power final : public IPower {
 public:
  // True means only that the token was opened; the privilege is enabled when lastError is also
  // ERROR_SUCCESS. On false lastError is not written.
  bool EnableShutdownPrivilege(uint32_t* lastError) override;
  bool ExitWindows(uint32_t flags, uint32_t reason) override;
};

// Widened before the shift, as the high half is only 32 bits: high 1 and low 2 give 4294967298.
inline FileTime FromFiletime(const FILETIME& time) {
  return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The inverse of FromFiletime; the first cast keeps just the low 32 bits.
inline FILETIME ToFiletime(FileTime time) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(time);
  result.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return result;
}

}  // namespace setup::win32
