// The quoting of texts in event lines, which the emulated machine records and the wizard
// driver writes for the real setup's calls: both must write a text the same way for their
// lines to compare.
#pragma once

#include <cstdio>
#include <string>

namespace setup {

// Quoted, with control characters and quotes as \xNN.
inline std::string QuoteEventText(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '"') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", u);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace setup
