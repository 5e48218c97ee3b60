// Packs and volumes on the host's file system, for the medium builder's commands.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "payload/PackFormat.h"

namespace mkmedium {

class CStdioSource : public setup::pack::IByteSource {
 public:
  explicit CStdioSource(std::FILE* file) : file(file) {}
  size_t Read(void* buffer, size_t size) override { return std::fread(buffer, 1, size, file); }

 private:
  std::FILE* file;
};

// The first entry of a zip volume, read through minizip with the host's own file functions.
class CVolumeEntry : public setup::pack::IByteSource {
 public:
  CVolumeEntry() = default;
  ~CVolumeEntry();
  CVolumeEntry(const CVolumeEntry&) = delete;
  CVolumeEntry& operator=(const CVolumeEntry&) = delete;

  // Opens the archive and its first entry; false with *problem set on failure.
  bool Open(const std::filesystem::path& path, std::string* problem);
  size_t Read(void* buffer, size_t size) override;
  // Closes the entry; false when the data or its CRC-32 is wrong.
  bool Close();

  std::string name;
  uint64_t size = 0;
  bool readError = false;

 private:
  void* archive = nullptr;
};

// One record as a listing shows it.
struct PackRecordInfo {
  std::string name;
  uint64_t dataSize = 0;
  uint32_t dateTime = 0;
};

// A pack read from start to end.
struct PackScan {
  uint32_t header = 0;
  std::vector<PackRecordInfo> records;
  uint64_t dataBytes = 0;
  uint64_t overheadBytes = 0;
  std::string problem;  // empty for a well-formed pack
};

PackScan ScanPack(setup::pack::IByteSource& source);

// A file in folder, found in any case as Windows would find it.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                const std::string& name);

std::string FormatDateTime(uint32_t word);

}  // namespace mkmedium
