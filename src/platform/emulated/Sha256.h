// SHA-256 of a byte stream, for the stable dump of a machine's files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace setup::emulated {

class CSha256 {
 public:
  CSha256();
  void Update(const void* data, size_t size);
  // The digest as 64 lower-case hex digits; the object is spent afterwards.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state;
  std::array<uint8_t, 64> pending;
  size_t pendingSize = 0;
  uint64_t totalBytes = 0;
};

}  // namespace setup::emulated
