// CFile: a file object over the platform's files that raises CFileException when it cannot be
// opened or written; and the file status (times and attributes) of a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Time.h"
#include "platform/Platform.h"

namespace setup {

struct CFileStatus {
  CTime ctime;  // creation
  CTime atime;  // last access
  CTime mtime;  // last write
  int64_t size = 0;
  uint32_t attribute = 0;
  std::string fullName;
};

class CFile {
 public:
  enum OpenFlags : uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareDenyWrite = 0x0020,
    modeCreate = 0x1000,
  };

  CFile() = default;
  // Opens at once; throws CFileException on failure.
  CFile(const std::string& path, uint32_t flags);
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() = default;

  // modeCreate | modeWrite creates or truncates for writing; modeRead opens an existing file
  // shared for reading; modeReadWrite an existing file for update. Throws CFileException with
  // the cause of the system's error code and the path.
  void Open(const std::string& path, uint32_t flags);
  // Bytes read; fewer than asked at the end of the file.
  size_t Read(void* buffer, size_t count);
  // Writes all bytes or throws CFileException (diskFull, ...).
  void Write(const void* buffer, size_t count);
  void SeekToBegin();
  void Seek(int64_t offset);
  int64_t GetLength();
  void Close();
  bool IsOpen() const { return file != nullptr; }
  const std::string& GetFilePath() const { return path; }

  // The times, size and attributes of a path; false when it does not exist.
  static bool GetStatus(const std::string& path, CFileStatus& status);
  // Sets the times (a null time keeps the file's own) and then the attributes when they
  // differ from the file's; throws CFileException when the system refuses either.
  static void SetStatus(const std::string& path, const CFileStatus& status);

 private:
  [[noreturn]] void Throw(uint32_t osError) const;

  std::unique_ptr<IFile> file;
  std::string path;
};

}  // namespace setup
