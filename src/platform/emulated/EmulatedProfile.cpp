/*
 * Each call reads the whole profile file afresh and hands its text to the profile functions, so
 * nothing is cached between calls. A write edits that text in memory and stores the whole file
 * again.
 */
#include "platform/emulated/EmulatedProfile.h"

#include "platform/emulated/ProfileText.h"

namespace setup::emulated {

std::string CEmulatedProfile::PathOf(const std::string& file) const {
  // With C:\WINDOWS as the folder, a.ini becomes C:\WINDOWS\a.ini, while .\a.ini has a separator
  // and passes unchanged.
  if (file.find_first_of("\\/") == std::string::npos) return facts.windowsDir + "\\" + file;
  return file;
}

std::string CEmulatedProfile::ReadString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue, size_t capacity,
                                         const std::string& file) {
  return profile::GetString(files.ReadWholeFile(PathOf(file)), section, key, defaultValue,
                            capacity);
}

uint32_t CEmulatedProfile::ReadInt(const std::string& section, const std::string& key,
                                   int32_t defaultValue, const std::string& file) {
  return profile::GetInt(files.ReadWholeFile(PathOf(file)), section, key, defaultValue);
}

bool CEmulatedProfile::WriteString(const std::string& section, const std::string& key,
                                   const std::string& value, const std::string& file) {
  const std::string path = PathOf(file);
  std::optional<std::string> content = files.ReadWholeFile(path);
  profile::WriteString(&content, section, key, value);
  // Without content after the edit there is nothing to store, and the call fails.
  return content.has_value() && files.WriteWholeFile(path, *content);
}

}  // namespace setup::emulated
