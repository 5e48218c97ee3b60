// What the host file system does not keep for an emulated machine: Windows attributes and the
// three file times of each entry (saved in one metadata file per machine), the sharing state of
// open files, and the current time those records are stamped with. Shared between the file
// system and the files it hands out, so an open file may outlive neither.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace setup::emulated {

struct FileRecord {
  uint32_t attributes = 0;  // without the directory bit
  FileTimes times;
};

class CFileStore {
 public:
  explicit CFileStore(FileTime clockStart) : clock(clockStart) {}

  FileTime Now() const { return clock.load(std::memory_order_relaxed); }
  void Advance(FileTime ticks) { clock.fetch_add(ticks, std::memory_order_relaxed); }

  // Records keyed by the full Windows path in the case the entry has on the host.
  std::optional<FileRecord> Find(const std::string& key) const;
  void Put(const std::string& key, const FileRecord& record);
  void Erase(const std::string& key);
  // Renames key and every key below it (a folder's entries).
  void Rename(const std::string& from, const std::string& to);
  // A write through an open file: the last write and access times become now.
  void TouchWrite(const std::string& key);

  // Sharing of open files: readers share reading only; a writer shares nothing.
  bool TryOpen(const std::string& key, bool write);
  void Close(const std::string& key, bool write);
  bool IsOpen(const std::string& key) const;
  bool IsOpenForWrite(const std::string& key) const;
  // Any open file at or below the key.
  bool IsOpenBelow(const std::string& key) const;

  std::map<std::string, FileRecord> Records() const;
  // The metadata file: "attributes creation lastAccess lastWrite path" lines.
  static std::string Format(const std::map<std::string, FileRecord>& records);
  bool Parse(const std::string& text);

 private:
  struct Sharing {
    int readers = 0;
    int writers = 0;
  };

  std::atomic<FileTime> clock;
  mutable std::mutex mutex;
  std::map<std::string, FileRecord> records;
  std::map<std::string, Sharing> open;
};

}  // namespace setup::emulated
