// Windows path rules without a file system: how a path the setup passes becomes a full path
// (drive letter, components), the way GetFullPathNameA builds it before any lookup.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace setup::emulated {

struct WindowsPath {
  char drive = 'C';                     // upper case
  std::vector<std::string> components;  // below the root; never ".", ".." or empty
  bool trailingSeparator = false;       // the text ended with a backslash after a name

  bool IsRoot() const { return components.empty(); }
  // "C:\" for the root, else "C:\a\b" (no trailing backslash).
  std::string Text() const;
};

// The current folder of every drive ("C:\Windows"); an empty entry stands for the root.
struct CurrentFolders {
  char drive = 'C';
  std::array<std::string, 26> folders;

  std::string FolderOf(char drive) const;
};

// Makes a full path of text: forward slashes count as backslashes; "X:" alone or "X:name"
// is relative to drive X's current folder, "\name" to the current drive's root and a plain
// name to the current folder; runs of backslashes count as one; "." and ".." are resolved
// (".." stops at the root); one trailing dot of an inner component and every trailing dot
// and space of the last one are dropped. Returns a Win32 error code: kErrorPathNotFound for
// an empty text, kErrorBadNetpath for network and device paths, kErrorInvalidName for
// characters no file name may hold.
uint32_t MakeFullPath(const std::string& text, const CurrentFolders& current, WindowsPath* result);

// ASCII case folding, as the file system compares names of the ANSI character sets we meet.
char FoldCase(char c);
std::string FoldCase(const std::string& text);
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace setup::emulated
