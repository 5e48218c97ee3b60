/*
 * Reads packs back and looks up files by name. ScanPack pulls a pack through an IByteSource, which
 * CVolumeEntry implements over the first entry of a zip archive. The order there is Open, the
 * reads, then Close, whose result tells of zip damage that the scan itself sees only as an early
 * end. Problems are worded as phrases, to be put after the name of the file or pack.
 */
#include "HostFiles.h"

#include <unzip.h>

#include <cstdio>

#include "IniDocument.h"

namespace mkmedium {

namespace pack = setup::pack;

// Covers the paths that did not reach Close, including an Open that failed after unzOpen64
// succeeded.
CVolumeEntry::~CVolumeEntry() {
  if (archive != nullptr) {
    unzCloseCurrentFile(archive);
    unzClose(archive);
  }
}

bool CVolumeEntry::Open(const std::filesystem::path& path, std::string* problem) {
  archive = unzOpen64(path.string().c_str());
  if (archive == nullptr) {
    *problem = "is not a zip archive";
    return false;
  }
  if (unzGoToFirstFile(archive) != UNZ_OK) {
    *problem = "holds no entry";
    return false;
  }
  unz_file_info64 info = {};
  char buffer[1024] = {};
  if (unzGetCurrentFileInfo64(archive, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    *problem = "has an unreadable first entry";
    return false;
  }
  // size_filename is the full length even when the name was cut to fit, so it is capped at 1023 to
  // stay inside the buffer.
  name = std::string(buffer, std::min<size_t>(info.size_filename, sizeof buffer - 1));
  size = info.uncompressed_size;
  if (unzOpenCurrentFile(archive) != UNZ_OK) {
    *problem = "has a first entry that cannot be opened (method or encryption)";
    return false;
  }
  return true;
}

size_t CVolumeEntry::Read(void* buffer, size_t count) {
  int n = unzReadCurrentFile(archive, buffer, static_cast<unsigned>(count));
  // A zip error is returned as 0, just like the end of the data; readError keeps the two apart
  // until Close.
  if (n < 0) {
    readError = true;
    return 0;
  }
  return static_cast<size_t>(n);
}

bool CVolumeEntry::Close() {
  // minizip compares the CRC-32 here, and only if the entry was read to its end.
  int result = unzCloseCurrentFile(archive);
  unzClose(archive);
  archive = nullptr;
  return result == UNZ_OK && !readError;
}

PackScan ScanPack(pack::IByteSource& source) {
  PackScan scan;
  pack::CPackReader reader(source);
  size_t consumed = 0;
  if (!reader.ReadHeader(&scan.header, &consumed)) {
    scan.overheadBytes = consumed;
    scan.problem = "ends inside its 4-byte header";
    return scan;
  }
  scan.overheadBytes = pack::kHeaderSize;
  pack::RecordHead head;
  for (;;) {
    pack::RecordStatus status = reader.ReadRecordHead(&head);
    // Counted before the status is looked at, so the bytes of a broken or trailing name also show
    // up in the total.
    scan.overheadBytes += head.nameBytes;
    switch (status) {
      case pack::RecordStatus::end:
        if (head.nameBytes != 0) {
          scan.problem = "holds " + std::to_string(head.nameBytes) + " bytes after its last record";
        }
        return scan;
      case pack::RecordStatus::truncated:
        scan.problem = "ends inside the size words of \"" + head.name + "\"";
        return scan;
      case pack::RecordStatus::nameTooLong:
        scan.problem =
            "has a name of 80 bytes or more after record " + std::to_string(scan.records.size());
        return scan;
      case pack::RecordStatus::badSize:
        scan.problem = "has a negative data size for \"" + head.name + "\"";
        return scan;
      case pack::RecordStatus::record:
        break;
    }
    if (const char* reason = pack::UnsafeNameReason(head.name)) {
      scan.problem = "has a record \"" + head.name + "\" that the setup refuses: " + reason;
      return scan;
    }
    uint64_t got = reader.SkipData(static_cast<uint64_t>(head.dataSize));
    // A short record is described but not added, so records and dataBytes cover whole records
    // only.
    if (got < static_cast<uint64_t>(head.dataSize)) {
      scan.problem = "ends inside the data of \"" + head.name + "\" (" + std::to_string(got) +
                     " of " + std::to_string(head.dataSize) + " bytes)";
      return scan;
    }
    scan.overheadBytes += pack::kWordsSize;
    scan.dataBytes += got;
    scan.records.push_back({head.name, got, head.dateTime});
  }
}

std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                const std::string& name) {
  std::error_code ec;
  // The exact spelling wins; the folder is walked only when that fails, and one that cannot be
  // opened just yields no match.
  if (std::filesystem::is_regular_file(folder / name, ec)) return folder / name;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && CIniDocument::SameName(entry.path().filename().string(), name)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

std::string FormatDateTime(uint32_t word) {
  setup::LocalTimeFields f = pack::DecodeDateTime(word);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour,
                f.minute, f.second);
  return text;
}

}  // namespace mkmedium
