// The one text form in which both profile probes print their results, so that the outputs
// can be compared byte for byte. Every text is quoted with its bytes escaped.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "ProfileCases.h"

namespace setup::differential {

inline std::string Escape(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

inline std::string FormatCase(const ProfileCase& testCase) {
  return std::string("case ") + testCase.name + "\n";
}

inline std::string FormatOp(const ProfileOp& op) {
  std::string out;
  switch (op.kind) {
    case ProfileOp::Kind::Read:
      out = "read " + Escape(op.section) + " " + Escape(op.key) + " " + Escape(op.text) + " " +
            std::to_string(op.number);
      break;
    case ProfileOp::Kind::ReadInt:
      out = "int " + Escape(op.section) + " " + Escape(op.key) + " " + std::to_string(op.number);
      break;
    case ProfileOp::Kind::Write:
      out = "write " + Escape(op.section) + " " + Escape(op.key) + " " + Escape(op.text);
      break;
  }
  return out + " -> ";
}

// count is what the function returned; value what the buffer holds up to its terminator.
inline std::string FormatRead(size_t count, const std::string& value) {
  return std::to_string(count) + " " + Escape(value) + "\n";
}

inline std::string FormatInt(uint32_t value) {
  return std::to_string(value) + "\n";
}

inline std::string FormatWrite(bool ok, const std::optional<std::string>& file) {
  return std::string(ok ? "ok" : "failed") + "\n  file " + (file ? Escape(*file) : "missing") +
         "\n";
}

}  // namespace setup::differential
