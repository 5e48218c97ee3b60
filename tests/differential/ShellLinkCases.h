// The shortcuts that our link files and the real shell link object must agree on: each case is
// the fields a link is made with. Compiled into a native probe (the emulated machine's link
// object and reader) and a Windows probe (IShellLinkA and IPersistFile); both print what they
// read in the form of FormatLink, so the outputs compare byte for byte.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace setup::differential {

struct LinkCase {
  const char* name;
  std::string target, workingDirectory, description, iconLocation;
  int iconIndex = 0;
  int showCommand = 1;  // SW_SHOWNORMAL, the link object's default
};

inline const std::vector<LinkCase>& LinkCases() {
  static const std::vector<LinkCase> cases = {
      {"main program", "C:\\Program Files\\Prog\\prog.exe", "C:\\Program Files\\Prog\\bin",
       "Prog programmer", "C:\\Program Files\\Prog\\bin\\prog.ico"},
      {"no icon", "C:\\Program Files\\Prog\\bin\\tools.exe", "C:\\Program Files\\Prog\\bin",
       "Prog tools", ""},
      {"uninstall without PeDir", "C:\\Program Files\\Prog\\\\Uninstall.exe",
       "C:\\Program Files\\Prog\\", "Locate at: C:\\Program Files\\Prog\\\\Uninstall.exe", ""},
      {"target only", "C:\\Prog\\prog.exe", "", "", ""},
      {"long description", "C:\\Prog\\prog.exe", "C:\\Prog", std::string(179, 'd'), ""},
      {"icon index", "C:\\Prog\\prog.exe", "C:\\Prog", "icon 5", "C:\\Prog\\icons.dll", 5},
      {"western characters", "C:\\Programme\\Ger\xe4te\\g.exe", "C:\\Programme",
       "Gr\xf6\xdf"
       "e \x80 5",
       ""},
      // The expected difference of compare-links.sh: Wine's GetShowCmd.
      {"minimised", "C:\\Prog\\prog.exe", "C:\\Prog", "minimised", "", 0, 7},
  };
  return cases;
}

inline std::string Escape(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// What a reader found in the link of a case; the show command on a line of its own.
inline std::string FormatLink(const LinkCase& c, const std::string& target,
                              const std::string& workingDirectory, const std::string& description,
                              const std::string& iconLocation, int iconIndex, int showCommand) {
  return std::string("case ") + c.name + "\n  target " + Escape(target) + "\n  workdir " +
         Escape(workingDirectory) + "\n  description " + Escape(description) + "\n  icon " +
         Escape(iconLocation) + "," + std::to_string(iconIndex) + "\n  show " +
         std::to_string(showCommand) + "\n";
}

// The file of case number i (from 1) in a folder.
inline std::string LinkFileName(size_t i) {
  return "case" + std::to_string(i) + ".lnk";
}

}  // namespace setup::differential
