/*
 * Reads and writes the machine.ini text that describes an emulated machine, and derives the
 * folders that it leaves out. ParseMachineIni works on a copy of the caller's facts, passes values
 * to a parser for their kind where one is needed, and hands the copy back only when the whole text
 * is good. FormatMachineIni writes the same keys. Parsers and writer share the name functions, so
 * a name that is written is also one that is understood. ParseClock and FormatUtc are such a pair
 * for times.
 */
#include "platform/emulated/MachineFacts.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/CivilTime.h"
#include "platform/WinConstants.h"
#include "platform/emulated/WindowsPath.h"

namespace setup::emulated {

namespace {

using namespace civil;

std::string Trim(const std::string& text) {
  // The carriage return is trimmed as well, since getline leaves it at the end of a CRLF line.
  size_t start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return text.substr(start, end - start);
}

bool ParseUnsigned(const std::string& text, uint64_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 takes decimal, hex after 0x and octal after a leading 0, so "010" is 8. strtoull also
  // takes "-1" and wraps it to a huge number, hence the test for the sign.
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || text[0] == '-') return false;
  *value = parsed;
  return true;
}

bool ParseBool(const std::string& text, bool* value) {
  if (text == "1" || EqualsNoCase(text, "yes") || EqualsNoCase(text, "true")) {
    *value = true;
  } else if (text == "0" || EqualsNoCase(text, "no") || EqualsNoCase(text, "false")) {
    *value = false;
  } else {
    return false;
  }
  return true;
}

// Null means that there is no name; FormatMachineIni then writes the number, which
// ParseArchitecture reads back.
const char* ArchitectureName(uint16_t architecture) {
  switch (architecture) {
    case win::kProcessorArchitectureIntel:
      return "x86";
    case win::kProcessorArchitectureAmd64:
      return "x64";
    case win::kProcessorArchitectureIa64:
      return "ia64";
    default:
      return nullptr;
  }
}

// Null as in ArchitectureName, with the number written instead and read by ParsePlatformId.
const char* PlatformName(uint32_t platformId) {
  switch (platformId) {
    case win::kVerPlatformWin32Nt:
      return "nt";
    case win::kVerPlatformWin32Windows:
      return "9x";
    case win::kVerPlatformWin32s:
      return "win32s";
    default:
      return nullptr;
  }
}

const char* ShutdownName(ShutdownPrivilege shutdown) {
  switch (shutdown) {
    case ShutdownPrivilege::Granted:
      return "granted";
    case ShutdownPrivilege::Denied:
      return "denied";
    case ShutdownPrivilege::NoToken:
      return "no-token";
  }
  // Reached only by a value outside the enumeration.
  return "granted";
}

bool ParseDriveLetter(const std::string& text, char* letter) {
  std::string name = text;
  if (name.size() == 2 && name[1] == ':') name.pop_back();
  if (name.size() != 1) return false;
  // Clearing bit 0x20 makes a small letter a capital: 'c' (0x63) becomes 'C' (0x43). Only letters
  // end up between A and Z, so the range test refuses the rest.
  const char c = static_cast<char>(name[0] & ~0x20);
  if (c < 'A' || c > 'Z') return false;
  *letter = c;
  return true;
}

}  // namespace

std::string MachineFacts::SystemDir() const {
  // A folder that was set wins, here and in the three methods below; the fallback is worked out at
  // each call from the other facts.
  if (!systemDir.empty()) return systemDir;
  // With "C:\WINDOWS" this gives "C:\WINDOWS\System32" on the NT platform and "C:\WINDOWS\System"
  // on others.
  return windowsDir + (platformId == win::kVerPlatformWin32Nt ? "\\System32" : "\\System");
}

std::string MachineFacts::ProfileDir() const {
  if (!profileDir.empty()) return profileDir;
  // The 9x family keeps one set of user folders in the Windows folder.
  if (platformId != win::kVerPlatformWin32Nt) return windowsDir;
  return "C:\\Documents and Settings\\" + userName;
}

std::string MachineFacts::TempDir() const {
  if (!tempDir.empty()) return tempDir;
  if (platformId != win::kVerPlatformWin32Nt) return windowsDir + "\\Temp";
  // Built on ProfileDir(), so a profile folder that was set takes the temporary folder with it.
  return ProfileDir() + "\\Local Settings\\Temp";
}

std::string MachineFacts::CurrentDir() const {
  if (!currentDir.empty()) return currentDir;
  const size_t slash = setupExe.rfind('\\');
  // A setup path that does not start like "C:\" names no usable folder, and the root of C is
  // taken.
  if (slash == std::string::npos || slash < 2 || setupExe[1] != ':') return "C:\\";
  // In "C:\setup.exe" the backslash at index 2 must stay, because "C:" alone does not name the
  // root. "C:\a\setup.exe" gives "C:\a" by the line below.
  if (slash == 2) return setupExe.substr(0, 3);
  return setupExe.substr(0, slash);
}

bool MachineFacts::Wow64() const {
  // A 64-bit processor counts only together with the NT platform.
  return platformId == win::kVerPlatformWin32Nt &&
         (architecture == win::kProcessorArchitectureAmd64 ||
          architecture == win::kProcessorArchitectureIa64 ||
          architecture == win::kProcessorArchitectureAlpha64 ||
          architecture == win::kProcessorArchitectureArm64);
}

bool ParseArchitecture(const std::string& text, uint16_t* architecture) {
  // Just the processors for which ArchitectureName has a name, so the comparison never gets a null
  // pointer.
  for (uint16_t known : {win::kProcessorArchitectureIntel, win::kProcessorArchitectureAmd64,
                         win::kProcessorArchitectureIa64}) {
    if (EqualsNoCase(text, ArchitectureName(known))) {
      *architecture = known;
      return true;
    }
  }
  if (EqualsNoCase(text, "amd64")) {
    *architecture = win::kProcessorArchitectureAmd64;
    return true;
  }
  uint64_t number = 0;
  // Other processors are given by number. The range is tested before the cast, which would cut
  // 0x10000 to 0.
  if (!ParseUnsigned(text, &number) || number > 0xFFFF) return false;
  *architecture = static_cast<uint16_t>(number);
  return true;
}

bool ParsePlatformId(const std::string& text, uint32_t* platformId) {
  for (uint32_t known :
       {win::kVerPlatformWin32Nt, win::kVerPlatformWin32Windows, win::kVerPlatformWin32s}) {
    if (EqualsNoCase(text, PlatformName(known))) {
      *platformId = known;
      return true;
    }
  }
  uint64_t number = 0;
  if (!ParseUnsigned(text, &number) || number > 0xFFFFFFFF) return false;
  *platformId = static_cast<uint32_t>(number);
  return true;
}

bool ParseShutdownPrivilege(const std::string& text, ShutdownPrivilege* shutdown) {
  for (ShutdownPrivilege known :
       {ShutdownPrivilege::Granted, ShutdownPrivilege::Denied, ShutdownPrivilege::NoToken}) {
    if (EqualsNoCase(text, ShutdownName(known))) {
      *shutdown = known;
      return true;
    }
  }
  return false;
}

bool ParseClock(const std::string& text, FileTime* time) {
  // The last time the text form can write back: its year has four digits.
  constexpr FileTime kLastWritable =
      static_cast<FileTime>(DaysFromCivil(10000, 1, 1) * 86400 + kEpochSeconds) * kTicksPerSecond -
      1;
  // A plain number is a count of file time ticks. A written date fails this test, because the
  // number ends at its first '-'.
  uint64_t number = 0;
  if (ParseUnsigned(text, &number)) {
    if (number > kLastWritable) return false;
    *time = number;
    return true;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // %n notes where the seconds end without adding to the count of 6; the fraction and the Z are
  // read by hand from there.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &used) != 6)
    return false;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return false;
  std::string rest = text.substr(static_cast<size_t>(used));
  FileTime fraction = 0;
  if (!rest.empty() && rest[0] == '.') {
    size_t i = 1;
    // The first digit counts tenths of a second, 1,000,000 ticks, and each further digit a tenth
    // of the one before: ".25" adds 2,000,000 and 500,000. After seven digits the scale is 0, so
    // more digits are accepted but add nothing.
    FileTime scale = kTicksPerSecond / 10;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
      fraction += static_cast<FileTime>(rest[i] - '0') * scale;
      scale /= 10;
    }
    // A dot must be followed by at least one digit.
    if (i == 1) return false;
    rest = rest.substr(i);
  }
  // Only UTC is taken; a missing Z, an offset or trailing text is refused.
  if (rest != "Z") return false;
  const int64_t seconds =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second + kEpochSeconds;
  // A date before the file time epoch would wrap to a huge value in the unsigned FileTime.
  if (seconds < 0) return false;
  *time = static_cast<FileTime>(seconds) * kTicksPerSecond + fraction;
  return true;
}

std::string FormatUtc(FileTime time) {
  const int64_t seconds = static_cast<int64_t>(time / kTicksPerSecond) - kEpochSeconds;
  // Rounding down, not toward zero, keeps the time of day positive before 1970: second -1 is day
  // -1 with 86399 seconds in it, 23:59:59.
  const int64_t days = FloorDiv(seconds, 86400);
  const int64_t inDay = seconds - days * 86400;
  int64_t year = 0;
  int month = 0, day = 0;
  CivilFromDays(days, &year, &month, &day);
  char text[64];
  std::snprintf(text, sizeof text, "%04" PRId64 "-%02d-%02dT%02d:%02d:%02d", year, month, day,
                static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                static_cast<int>(inDay % 60));
  std::string result = text;
  const FileTime fraction = time % kTicksPerSecond;
  // A whole second is written without a fraction. Otherwise seven digits give the ticks exactly,
  // so ParseClock gets the same time back: 5000000 ticks are ".5000000".
  if (fraction != 0) {
    std::snprintf(text, sizeof text, ".%07" PRIu64, fraction);
    result += text;
  }
  return result + "Z";
}

std::string FormatMachineIni(const MachineFacts& facts) {
  std::ostringstream out;
  out << "; Facts of an emulated Windows machine.\n[Machine]\n";
  const char* architecture = ArchitectureName(facts.architecture);
  out << "Architecture="
      << (architecture != nullptr ? architecture : std::to_string(facts.architecture)) << "\n";
  out << "NativeSystemInfo=" << (facts.nativeSystemInfo ? 1 : 0) << "\n";
  const char* platform = PlatformName(facts.platformId);
  out << "Platform=" << (platform != nullptr ? platform : std::to_string(facts.platformId)) << "\n";
  out << "CodePage=" << facts.codePage << "\n";
  out << "ThreadLocale=" << facts.threadLocale << "\n";
  out << "UserName=" << facts.userName << "\n";
  out << "SetupExe=" << facts.setupExe << "\n";
  out << "WindowsDir=" << facts.windowsDir << "\n";
  // The methods are asked, not the fields, so the text shows the folders in force. Read back, they
  // count as set and no longer follow the platform, the user name or the setup path.
  out << "SystemDir=" << facts.SystemDir() << "\n";
  out << "ProfileDir=" << facts.ProfileDir() << "\n";
  out << "TempDir=" << facts.TempDir() << "\n";
  out << "CurrentDir=" << facts.CurrentDir() << "\n";
  out << "TimeZone=" << facts.timeZone << "\n";
  out << "Clock=" << FormatUtc(facts.clockStart) << "\n";
  out << "ShutdownPrivilege=" << ShutdownName(facts.shutdown) << "\n";
  out << "\n[Drives]\n";
  for (const auto& [letter, folder] : facts.drives) out << letter << "=" << folder << "\n";
  out << "\n[FreeSpace]\n";
  for (const auto& [letter, bytes] : facts.freeBytes) out << letter << "=" << bytes << "\n";
  return out.str();
}

bool ParseMachineIni(const std::string& text, MachineFacts* result, std::string* error) {
  // Keys that the text does not mention keep the caller's values.
  MachineFacts facts = *result;
  // A machine.ini lists its drives and free space completely.
  facts.drives.clear();
  facts.freeBytes.clear();
  std::istringstream in(text);
  std::string line, section;
  int number = 0;
  // Returns false so that a caller can write "return fail(...)". It captures the line number by
  // reference and so names the line being read.
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = "machine.ini line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    // Only a whole line can be a comment; a ';' or '#' further along belongs to the value.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return fail("bad section line");
      section = Trim(line.substr(1, line.size() - 2));
      if (!EqualsNoCase(section, "Machine") && !EqualsNoCase(section, "Drives") &&
          !EqualsNoCase(section, "FreeSpace"))
        return fail("unknown section [" + section + "]");
      continue;
    }
    // The first '=' divides the line, so a value may hold more of them.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return fail("no '=' in \"" + line + "\"");
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    // Set by the value parsers and tested once at the end of the loop. What a bad value has
    // written by then is dropped with the copy.
    bool ok = true;
    if (EqualsNoCase(section, "Drives") || EqualsNoCase(section, "FreeSpace")) {
      char letter = 0;
      if (!ParseDriveLetter(key, &letter)) return fail("bad drive letter \"" + key + "\"");
      if (EqualsNoCase(section, "Drives")) {
        // A later line for the same letter replaces the earlier one.
        facts.drives[letter] = value;
      } else {
        uint64_t bytes = 0;
        ok = ParseUnsigned(value, &bytes);
        facts.freeBytes[letter] = bytes;
      }
    } else if (EqualsNoCase(section, "Machine")) {
      uint64_t n = 0;
      if (EqualsNoCase(key, "Architecture")) {
        ok = ParseArchitecture(value, &facts.architecture);
      } else if (EqualsNoCase(key, "NativeSystemInfo")) {
        ok = ParseBool(value, &facts.nativeSystemInfo);
      } else if (EqualsNoCase(key, "Platform")) {
        ok = ParsePlatformId(value, &facts.platformId);
      } else if (EqualsNoCase(key, "CodePage")) {
        // Tested before the cast, which would turn 0x100000000 into 0.
        ok = ParseUnsigned(value, &n) && n <= 0xFFFFFFFF;
        facts.codePage = static_cast<uint32_t>(n);
      } else if (EqualsNoCase(key, "ThreadLocale")) {
        ok = ParseUnsigned(value, &n) && n <= 0xFFFFFFFF;
        facts.threadLocale = static_cast<uint32_t>(n);
      } else if (EqualsNoCase(key, "UserName")) {
        facts.userName = value;
      } else if (EqualsNoCase(key, "SetupExe")) {
        facts.setupExe = value;
      } else if (EqualsNoCase(key, "WindowsDir")) {
        facts.windowsDir = value;
      } else if (EqualsNoCase(key, "SystemDir")) {
        facts.systemDir = value;
      } else if (EqualsNoCase(key, "ProfileDir")) {
        facts.profileDir = value;
      } else if (EqualsNoCase(key, "TempDir")) {
        facts.tempDir = value;
      } else if (EqualsNoCase(key, "CurrentDir")) {
        facts.currentDir = value;
      } else if (EqualsNoCase(key, "TimeZone")) {
        facts.timeZone = value;
      } else if (EqualsNoCase(key, "Clock")) {
        ok = ParseClock(value, &facts.clockStart);
      } else if (EqualsNoCase(key, "ShutdownPrivilege")) {
        ok = ParseShutdownPrivilege(value, &facts.shutdown);
      } else {
        // An unknown key is an error, so a misspelt one does not silently leave the old value in
        // force.
        return fail("unknown key \"" + key + "\"");
      }
    } else {
      // Reached only before the first section line, since unknown sections have been refused
      // above.
      return fail("key outside a section");
    }
    if (!ok) return fail("bad value \"" + value + "\" for " + key);
  }
  *result = facts;
  return true;
}

}  // namespace setup::emulated
