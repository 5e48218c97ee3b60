// The facts a test chooses for an emulated Windows machine, and their text form in machine.ini.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Platform.h"

namespace setup::emulated {

enum class ShutdownPrivilege {
  Granted,  // the adjustment succeeds with last error 0
  Denied,   // the token opens, the adjustment leaves ERROR_NOT_ALL_ASSIGNED
  NoToken   // the process token cannot be opened
};

struct MachineFacts {
  uint16_t architecture = 9;     // native processor architecture (x64)
  bool nativeSystemInfo = true;  // GetNativeSystemInfo exists; without it x86 is reported
  uint32_t platformId = 2;       // NT family
  uint32_t codePage = 1252;
  uint32_t threadLocale = 1033;  // at process start
  std::string userName = "User";
  // Drive letter to host folder; relative folders are inside the machine folder, an empty
  // folder is a drive without a medium (not ready).
  std::map<char, std::string> drives = {{'C', "drives/C"}, {'D', "medium"}};
  std::map<char, uint64_t> freeBytes = {{'C', 10737418240ull}};
  std::string setupExe = "D:\\Setup.exe";
  std::string windowsDir = "C:\\Windows";
  std::string systemDir;          // empty: System32 (NT) or System (9x) under windowsDir
  std::string profileDir;         // empty: the user's folder under "Documents and Settings" (NT)
  std::string tempDir;            // empty: "Local Settings\Temp" of the profile (NT)
  std::string currentDir;         // empty: the folder of setupExe
  std::string timeZone = "UTC0";  // POSIX TZ
  FileTime clockStart = 133485408000000000ull;  // 2024-01-01 00:00:00 UTC
  ShutdownPrivilege shutdown = ShutdownPrivilege::Granted;

  // The folders with the defaults above filled in.
  std::string SystemDir() const;
  std::string ProfileDir() const;
  std::string TempDir() const;
  std::string CurrentDir() const;
  // The setup is always a 32-bit process: on a 64-bit system of the NT family it runs under
  // WOW64, which gives it its own view of the system folder and of HKEY_LOCAL_MACHINE\Software.
  bool Wow64() const;
};

// machine.ini: "key=value" lines under [Machine], [Drives] and [FreeSpace]; ';' starts a
// comment. Unknown keys are errors so that a misspelt fact never passes unnoticed.
std::string FormatMachineIni(const MachineFacts& facts);
bool ParseMachineIni(const std::string& text, MachineFacts* facts, std::string* error);

// "x86", "x64", "ia64" or a number.
bool ParseArchitecture(const std::string& text, uint16_t* architecture);
// "nt", "9x", "win32s" or a number.
bool ParsePlatformId(const std::string& text, uint32_t* platformId);
bool ParseShutdownPrivilege(const std::string& text, ShutdownPrivilege* shutdown);
// "2024-01-01T00:00:00Z" (fraction of a second allowed) or a file time number.
bool ParseClock(const std::string& text, FileTime* time);
// UTC ISO text of a file time: seconds, with seven fraction digits only when not whole.
std::string FormatUtc(FileTime time);

}  // namespace setup::emulated
