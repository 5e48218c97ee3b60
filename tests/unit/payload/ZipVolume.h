// Payload volumes for the tests: zip archives written with minizip's writer, each entry with
// its own MS-DOS time and attributes. Header-only so that the native and the Windows tests
// share it.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

namespace setup::test {

struct VolumeEntry {
  std::string name;
  std::string data;
  uint16_t dosDate = (41 << 9) | (6 << 5) | 15;   // 2021-06-15
  uint16_t dosTime = (10 << 11) | (20 << 5) | 3;  // 10:20:06, seconds stored halved
  uint32_t externalAttributes = 0x20;             // archive
};

// Writes the archive at path (a host path natively, a Windows path in the Windows build);
// no entries make a valid empty archive. False when minizip refused.
inline bool WriteZipVolume(const std::string& path, const std::vector<VolumeEntry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const VolumeEntry& e : entries) {
    zip_fileinfo info = {};
    info.dosDate = static_cast<uLong>(e.dosDate) << 16 | e.dosTime;
    info.external_fa = e.externalAttributes;
    ok = ok && zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
    ok = ok &&
         zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Text-like bytes that differ by seed, so that a swapped or shifted copy shows.
inline std::string VolumeData(size_t size, char seed) {
  std::string s(size, ' ');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i % 23);
  return s;
}

// The UTC file time of a calendar date and time (100 ns units since 1601).
inline uint64_t UtcFileTime(int year, int month, int day, int hour, int minute, int second) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t daysSince1970 = static_cast<int64_t>(era) * 146097 + doe - 719468;
  const int64_t seconds = (daysSince1970 + 134774) * 86400 + hour * 3600 + minute * 60 + second;
  return static_cast<uint64_t>(seconds) * 10000000u;
}

}  // namespace setup::test
