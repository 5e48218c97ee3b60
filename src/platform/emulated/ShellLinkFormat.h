// The shell link (.lnk) file format, as the shell writes and reads it: a 76-byte header with
// the link class, flags that say which parts follow, the target's attributes, times and size,
// the icon index and the show command; the link target's ID list (read and skipped, never
// written); the link information with the volume and the local base path of the target; the
// counted strings (description, relative path, working folder, arguments, icon location), in
// UTF-16; and the extra data blocks (read and skipped; none written). All numbers are
// little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace setup::emulated {

// The fields of a link, texts in the machine's ANSI code page.
struct ShellLinkData {
  std::string target;  // the local base path (and common path suffix); empty: no link information
  std::string description, relativePath, workingDirectory, arguments, iconLocation;
  int32_t iconIndex = 0;
  uint32_t showCommand = 1;  // SW_SHOWNORMAL
  uint16_t hotKey = 0;
  // Of the target when the link was made.
  uint32_t fileAttributes = 0;
  FileTimes times;
  uint32_t fileSize = 0;
  // The target's volume.
  uint32_t driveType = 3;  // DRIVE_FIXED
  uint32_t driveSerialNumber = 0;
  std::string volumeLabel;
  // What a read found beside the fields above.
  bool hasIdList = false;
  bool networkTarget = false;
};

std::string WriteShellLink(const ShellLinkData& link, uint32_t codePage);
// False, with the reason in *error, when bytes is not a link file or a part runs past its
// end. Strings the code page lacks characters for arrive with '?' in their place.
bool ReadShellLink(const std::string& bytes, uint32_t codePage, ShellLinkData* link,
                   std::string* error);

}  // namespace setup::emulated
