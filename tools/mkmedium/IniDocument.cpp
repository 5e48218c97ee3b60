/*
 * Parses ini text in two passes: the first cuts it into lines, kept without their endings so the
 * file can be written out again, the second fills sections and values with 1-based line numbers.
 * Lookups walk these in file order and stop at the first match, so a repeated section or key stays
 * in the list but is not found. The pointers they return lead into the document and last only as
 * long as it does.
 */
#include "IniDocument.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace mkmedium {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

bool CIniDocument::SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

CIniDocument CIniDocument::Parse(const std::string& text) {
  CIniDocument doc;
  // A single CRLF anywhere selects CRLF for the whole document, as does text with no line break;
  // only pure LF text gives LF.
  doc.lineEnd = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos
                    ? "\r\n"
                    : "\n";
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    std::string line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    doc.lines.push_back(line);
    // Text ending in a line break adds no empty last line: "a\n" gives one line.
    start = stop + 1;
  }
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    int number = static_cast<int>(i + 1);
    std::string line = Trim(doc.lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header with no ']' takes the rest of the line as its name.
      doc.sections.push_back(
          {Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)),
           number,
           {}});
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos || doc.sections.empty()) continue;
    std::string value = Trim(line.substr(eq + 1));
    // The size test keeps a lone quote from being taken as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    doc.sections.back().values.push_back({Trim(line.substr(0, eq)), value, number});
  }
  return doc;
}

const IniSection* CIniDocument::FindSection(const std::string& section) const {
  for (const IniSection& s : sections) {
    if (SameName(s.name, section)) return &s;
  }
  return nullptr;
}

const IniValue* CIniDocument::Find(const std::string& section, const std::string& key) const {
  const IniSection* s = FindSection(section);
  if (s == nullptr) return nullptr;
  for (const IniValue& v : s->values) {
    if (SameName(v.key, key)) return &v;
  }
  return nullptr;
}

unsigned long CIniDocument::Number(const std::string& section, const std::string& key) const {
  const IniValue* v = Find(section, key);
  if (v == nullptr) return 0;
  // A signed 32-bit number, as the setup reads it; a negative count is no count.
  errno = 0;
  // "12x" gives 12, "-3" and "x" give 0, and "3000000000" is capped to 2147483647.
  const long long value = std::strtoll(v->value.c_str(), nullptr, 10);
  if (value <= 0) return 0;
  return static_cast<unsigned long>(std::min<long long>(value, INT32_MAX));
}

}  // namespace mkmedium
