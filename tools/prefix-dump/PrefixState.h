// The state of a Wine prefix in the form `setup-sim dump` prints an emulated machine's, so
// that one scenario run in both worlds can be compared line by line.
//
// Only what the setup touches is listed: the Program Files folders, the Desktop and Programs
// folders of the user and of all users, the temporary folders (each with everything below
// it); the Windows, system, SysWOW64, drivers and INF folders and the Start Menu folders
// with what is directly in them. The registry is read from the prefix's own files (the
// prefix's wineserver must have saved them: no program of the prefix may run), below
// HKEY_CURRENT_USER\Software, HKEY_LOCAL_MACHINE\Software and
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services. Events come from a file of event
// lines written by whoever watched the run.
//
// The prefix's folders are named as a new NT machine of setup-sim names them: the user's
// folders under C:\Documents and Settings\User, all users' under ...\All Users, the Windows
// folders as C:\Windows, System32, SysWOW64 and INF. The same mapping is applied to every
// text that begins with one of those folders (registry texts, link fields, quoted event
// fields), and the names Wine spells otherwise than Windows (System, Wow6432Node) are
// written as Windows writes them.
#pragma once

#include <cstdint>
#include <string>

namespace setup::prefixdump {

struct PrefixDumpOptions {
  std::string prefix;      // the prefix's folder (holding drive_c and system.reg)
  std::string eventsFile;  // empty: no events
  uint32_t codePage = 1252;
};

bool DumpPrefix(const PrefixDumpOptions& options, std::string* out, std::string* error);

}  // namespace setup::prefixdump
