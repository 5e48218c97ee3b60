// The zip reader of the payload volumes: minizip's unzip interface over zlib, reading the
// archive through the platform's files in blocks of 16384 bytes. Failures are raised as the
// file object and the zip reader raise them: CFileException naming the archive for file
// errors, CZipException for everything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace setup {

struct ZipEntryInfo {
  uint64_t uncompressedSize = 0;
  std::string name;
  uint16_t dosDate = 0;
  uint16_t dosTime = 0;
  uint32_t externalAttributes = 0;
};

class CZipReader {
 public:
  explicit CZipReader(IFileSystem& files);
  ~CZipReader();
  CZipReader(const CZipReader&) = delete;
  CZipReader& operator=(const CZipReader&) = delete;

  // Opens the archive for reading while denying other writers.
  void Open(const std::string& path);
  void GoToFirstEntry();
  ZipEntryInfo GetEntryInfo();
  void OpenEntry();
  // Up to size decompressed bytes; fewer only at the end of the entry, 0 after it.
  size_t Read(void* buffer, size_t size);
  // Closes an open entry (checking its CRC-32 when it was read to its end) and the archive.
  void Close();

  struct Stream;

 private:
  void Check(int result);

  IFileSystem& files;
  std::string path;
  void* archive = nullptr;
  std::unique_ptr<Stream> stream;
  bool entryOpen = false;
};

}  // namespace setup
