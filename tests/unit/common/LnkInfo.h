// The fields of a link file as lnkinfo (liblnk) reads it, a reader that is not ours. Tests
// that use it skip when the program is not installed.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

namespace setup::testing {

inline bool HaveLnkInfo() {
  return std::system("command -v lnkinfo >/dev/null 2>&1") == 0;
}

// "Local path", "Description", "Working directory", "Icon location", "Icon index", ... as
// lnkinfo names them, each with its text (UTF-8); nullopt when lnkinfo rejects the file.
inline std::optional<std::map<std::string, std::string>> LnkInfoFields(const std::string& host) {
  std::string quoted = "'";
  for (char c : host) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  FILE* pipe = popen(("lnkinfo " + quoted + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char chunk[4096];
  for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  if (pclose(pipe) != 0) return std::nullopt;

  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    // "\tName\t\t\t: value"
    const size_t colon = line.find(": ");
    if (line.empty() || line[0] != '\t' || colon == std::string::npos) continue;
    std::string name = line.substr(1, colon - 1);
    while (!name.empty() && name.back() == '\t') name.pop_back();
    fields[name] = line.substr(colon + 2);
  }
  return fields;
}

}  // namespace setup::testing
