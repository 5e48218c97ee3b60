#include "platform/win32/Win32Services.h"

namespace setup::win32 {

std::string CWin32Profile::ReadString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue, size_t capacity,
                                      const std::string& file) {
  if (capacity == 0) return std::string();
  std::string buffer(capacity, '\0');
  // Returns the characters copied, at most capacity - 1, always followed by a zero; the
  // default stands in for a missing file, section or key.
  const DWORD length =
      GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                               static_cast<DWORD>(capacity), file.c_str());
  buffer.resize(length < capacity ? length : capacity - 1);
  return buffer;
}

uint32_t CWin32Profile::ReadInt(const std::string& section, const std::string& key,
                                int32_t defaultValue, const std::string& file) {
  // The decimal number at the start of the value; the default when the key is missing.
  return GetPrivateProfileIntA(section.c_str(), key.c_str(), defaultValue, file.c_str());
}

bool CWin32Profile::WriteString(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& file) {
  // Creates the file and the section as needed; zero on failure.
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

}  // namespace setup::win32
