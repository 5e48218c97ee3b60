// The registry files of a Wine prefix (system.reg, user.reg), read as the prefix's registry
// reports them to a program that uses the ANSI functions: keys with their values, texts in
// the ANSI code page with their terminating zero, numbers as their little-endian bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup::prefixdump {

struct WineRegistryValue {
  std::string name;  // empty: the default value
  uint32_t type = 0;
  std::string data;
};

struct WineRegistryKey {
  std::string path;   // relative to the file's root, components separated by backslashes
  bool link = false;  // a symbolic link to another key, which holds the real values
  std::vector<WineRegistryValue> values;
};

// False, with the line and the reason in *error, when text is no registry file of Wine.
bool ReadWineRegistry(const std::string& text, uint32_t codePage,
                      std::vector<WineRegistryKey>* keys, std::string* error);

}  // namespace setup::prefixdump
