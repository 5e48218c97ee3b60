// Kept beside the emulated machine: its settable clock and fixed zone give times in closed form.
// A small in-memory Windows for the payload tests: files and folders with times and
// attributes, a profile keyed by file, section and key, a fixed clock and a fixed time zone
// (local = UTC + 1 hour, no daylight saving). Only what the payload code calls is real.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace setup::test {

class CFakePlatform : public IPlatform, IFileSystem, IPaths, IProfile, ISystem {
 public:
  struct Entry {
    std::shared_ptr<std::string> data = std::make_shared<std::string>();
    FileTimes times;
    uint32_t attributes = 0x20;
  };

  CFakePlatform();

  // Test set-up and inspection.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, const std::string& data);
  bool HasFile(const std::string& path) const;
  std::string FileData(const std::string& path) const;
  FileTimes Times(const std::string& path) const;
  uint32_t Attributes(const std::string& path) const;
  std::vector<std::string> FilesUnder(const std::string& folder) const;
  void SetIni(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value);

  FileTime now = 132000000000000000ull;
  std::vector<uint32_t> sleeps;

  // IPlatform
  IFileSystem& Files() override { return *this; }
  IPaths& Paths() override { return *this; }
  IProfile& Profile() override { return *this; }
  IRegistry& Registry() override;
  ISystem& System() override { return *this; }
  IShell& Shell() override;
  IPower& Power() override;

  // IFileSystem
  std::unique_ptr<IFile> Open(const std::string& path, FileAccess access, uint32_t* error) override;
  bool CopyFile(const std::string&, const std::string&, bool) override { return false; }
  bool MoveFile(const std::string&, const std::string&) override { return false; }
  bool DeleteFile(const std::string& path) override;
  bool Exists(const std::string& path) override;
  uint32_t GetAttributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool GetTimes(const std::string& path, FileTimes* times) override;
  bool SetTimes(const std::string& path, const FileTimes& times) override;
  bool CreateDirectory(const std::string& path) override;
  bool GetDiskFreeSpace(const std::string&, DiskFreeSpace*) override { return false; }
  uint32_t LastError() const override { return lastError; }

  // IPaths
  std::string ModuleFileName(size_t) override { return "C:\\Setup\\Setup.exe"; }
  std::string TempPath(size_t) override { return "C:\\Temp\\"; }
  std::string SystemDirectory() override { return "C:\\WINDOWS\\system32"; }
  std::string WindowsDirectory() override { return "C:\\WINDOWS"; }
  std::string CurrentDirectory() override { return "C:\\"; }
  bool SetCurrentDirectory(const std::string&) override { return false; }

  // IProfile
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue, size_t capacity,
                         const std::string& file) override;
  uint32_t ReadInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& file) override;
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) override;

  // ISystem
  uint16_t ProcessorArchitecture() override { return 0; }
  uint32_t PlatformId() override { return 2; }
  bool SetThreadLocale(uint32_t) override { return true; }
  uint32_t ThreadLocale() override { return 1033; }
  void Sleep(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
  FileTime CurrentTime() override { return now; }
  bool LocalFieldsToFileTime(const LocalTimeFields& fields, FileTime* result) override;
  bool DosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime* result) override;

  // The file time of local calendar fields in the fake's zone, normalising as the system does.
  static FileTime LocalTime(int year, int month, int day, int hour, int minute, int second);

 private:
  static std::string Key(const std::string& path);
  static std::string Parent(const std::string& path);
  Entry* Find(const std::string& path);

  std::map<std::string, Entry> files;
  std::set<std::string> folders;
  std::map<std::string, std::string> profile;
  uint32_t lastError = 0;
  std::unique_ptr<IRegistry> registry;
  std::unique_ptr<IShell> shell;
  std::unique_ptr<IPower> power;
};

}  // namespace setup::test
