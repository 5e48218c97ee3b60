// Zip archives for the tests, made with minizip's writer in a host temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup::test {

struct ZipEntry {
  std::string name;
  std::string data;
  uint16_t dosDate = (41 << 9) | (6 << 5) | 15;   // 2021-06-15
  uint16_t dosTime = (10 << 11) | (20 << 5) | 3;  // 10:20:06
  uint32_t externalAttributes = 0x20;
  bool stored = false;
};

std::string MakeZip(const std::vector<ZipEntry>& entries);

// Sets the uncompressed size of the first central-directory entry, as a damaged or hostile
// archive might claim it.
void PatchCentralSize(std::string* zip, uint32_t size);

}  // namespace setup::test
