// Setup.ini as the medium builder sees it: the lines as written, with the values the setup's
// profile reads would find (first section and first key of a name, any case, blanks trimmed,
// one pair of quotes dropped) and the line each came from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mkmedium {

struct IniValue {
  std::string key;
  std::string value;
  int line = 0;
};

struct IniSection {
  std::string name;
  int line = 0;
  std::vector<IniValue> values;
};

class CIniDocument {
 public:
  static CIniDocument Parse(const std::string& text);

  // The value the setup reads, or nothing when the section or key is missing.
  const IniValue* Find(const std::string& section, const std::string& key) const;
  const IniSection* FindSection(const std::string& section) const;
  // As the profile's number read: the leading decimal digits, the default when missing.
  unsigned long Number(const std::string& section, const std::string& key) const;
  const std::vector<IniSection>& Sections() const { return sections; }
  const std::vector<std::string>& Lines() const { return lines; }
  const std::string& LineEnd() const { return lineEnd; }

  static bool SameName(const std::string& a, const std::string& b);

 private:
  std::vector<std::string> lines;
  std::vector<IniSection> sections;
  std::string lineEnd = "\r\n";
};

}  // namespace mkmedium
