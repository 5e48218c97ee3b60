/*
 * Makes zip archives as byte strings by letting minizip write a temporary host file, which is read
 * back and removed. A finished archive can then be given a false size in its directory.
 */
#include "unit/payload/ZipBuilder.h"

#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace setup::test {

std::string MakeZip(const std::vector<ZipEntry>& entries) {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("payload-test-" + std::to_string(getpid()) + ".zip");
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) throw std::runtime_error("cannot create " + path.string());
  for (const ZipEntry& e : entries) {
    zip_fileinfo info = {};
    // The MS-DOS date fills the upper 16 bits and the time the lower 16, as in a zip header's
    // combined field.
    info.dosDate = static_cast<uLong>(e.dosDate) << 16 | e.dosTime;
    info.external_fa = e.externalAttributes;
    zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                        e.stored ? 0 : Z_DEFLATED, e.stored ? 0 : Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(path);
  return bytes.str();
}

void PatchCentralSize(std::string* zip, uint32_t size) {
  size_t at = zip->find("PK\x01\x02");
  if (at == std::string::npos) throw std::runtime_error("no central directory");
  // The uncompressed size lies 24 bytes into a central header, low byte first: 0x01020304 is
  // stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) (*zip)[at + 24 + i] = static_cast<char>(size >> (8 * i));
}

}  // namespace setup::test
