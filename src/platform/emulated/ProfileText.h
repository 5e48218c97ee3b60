// The semantics of the Windows profile functions on the bytes of one file, without the file
// system: the emulated platform reads the file, calls these, and writes the result back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace setup::profile {

// content is the whole file, or nullopt when the file does not exist.
// As GetPrivateProfileStringA with a section and a key: the value cut to capacity - 1
// characters, or the default (cut the same way) when the file, section or key is missing.
std::string GetString(const std::optional<std::string>& content, const std::string& section,
                      const std::string& key, const std::string& defaultValue, size_t capacity);

// As GetPrivateProfileIntA.
uint32_t GetInt(const std::optional<std::string>& content, const std::string& section,
                const std::string& key, int32_t defaultValue);

// As WritePrivateProfileStringA with a section, a key and a value: *content is updated (and
// created when it was nullopt).
void WriteString(std::optional<std::string>* content, const std::string& section,
                 const std::string& key, const std::string& value);

}  // namespace setup::profile
