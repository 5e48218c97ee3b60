/*
 * Parses path texts into a drive letter and a list of components, and compares names without
 * regard to case, all without touching a file system. MakeFullPath picks the starting folder from
 * the form of the text, then applies the pieces one after another to the component list. Case
 * handling covers only the ASCII letters and does not depend on the locale.
 */
#include "platform/emulated/WindowsPath.h"

#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The backslash is missing here because Split has already removed it, and the slash because it was
// turned into one.
bool IsForbidden(char c) {
  // Where char is signed, bytes from 0x80 on would be negative and count as control characters, so
  // national letters would be refused.
  const auto u = static_cast<unsigned char>(c);
  if (u < 32) return true;
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// Splits on backslashes, dropping empty pieces (runs of backslashes count as one).
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\\', start);
    // The last piece ends with the text; start then becomes size + 1, which ends the loop.
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

char FoldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldCase(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::string WindowsPath::Text() const {
  std::string text{drive, ':'};
  // The root needs its backslash: "C:" alone would mean the current folder of the drive.
  if (components.empty()) return text + "\\";
  for (const std::string& part : components) text += "\\" + part;
  return text;
}

// The letter must be an ASCII letter of either case, as it is turned straight into an index from 0
// to 25.
std::string CurrentFolders::FolderOf(char letter) const {
  const char upper = Upper(letter);
  const std::string& folder = folders[static_cast<size_t>(upper - 'A')];
  if (folder.empty()) return std::string{upper, ':', '\\'};
  return folder;
}

uint32_t MakeFullPath(const std::string& input, const CurrentFolders& current,
                      WindowsPath* result) {
  std::string text = input;
  for (char& c : text) {
    // Done before the checks below, so that "//server/share" is recognised as a network path too.
    if (c == '/') c = '\\';
    if (c == '\0') return win::kErrorInvalidName;
  }
  if (text.empty()) return win::kErrorPathNotFound;
  // Network shares and the "\\?\" and "\\.\" device forms are not part of this machine.
  if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') return win::kErrorBadNetpath;

  // Built apart from *result, which is written only on success.
  WindowsPath path;
  std::string rest;
  if (text.size() >= 2 && IsLetter(text[0]) && text[1] == ':') {
    path.drive = Upper(text[0]);
    rest = text.substr(2);
    if (rest.empty() || rest[0] != '\\') {
      WindowsPath base;
      // Folder entries are full paths with a drive and a backslash, so the nested call takes the
      // absolute form and needs no current folders itself.
      MakeFullPath(current.FolderOf(path.drive), CurrentFolders{}, &base);
      path.components = base.components;
    }
  } else {
    path.drive = Upper(current.drive);
    rest = text;
    if (rest[0] != '\\') {
      WindowsPath base;
      MakeFullPath(current.FolderOf(path.drive), CurrentFolders{}, &base);
      path.components = base.components;
    }
  }

  const std::vector<std::string> parts = Split(rest);
  const bool endsWithSeparator = !rest.empty() && rest.back() == '\\';
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    const bool last = i + 1 == parts.size();
    // These two are kept from the trimming, which would turn them into other names or nothing.
    if (part != "." && part != "..") {
      if (!last || endsWithSeparator) {
        // Only one dot goes here, so "a..\b" keeps "a." as its folder, while a final "b.. " loses
        // everything after the b.
        if (part.back() == '.') part.pop_back();
      } else {
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
      }
    }
    // A last name of nothing but dots and spaces has become empty and adds nothing: "C:\a\..."
    // gives "C:\a".
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // With "C:\x" as current folder, "..\..\y" empties the list at the first "..", passes the
      // second and ends as "C:\y".
      if (!path.components.empty()) path.components.pop_back();
      continue;
    }
    // Names are checked as they come, even when a later ".." would drop them: "a?\..\b" is an
    // invalid name.
    for (char c : part) {
      if (IsForbidden(c)) return win::kErrorInvalidName;
    }
    path.components.push_back(part);
  }
  // A root never counts as having a trailing separator, although its text ends with one.
  path.trailingSeparator = endsWithSeparator && !path.components.empty();
  *result = path;
  return win::kErrorSuccess;
}

}  // namespace setup::emulated
