/*
 * Writes a machine's files, registry and events as text whose order comes from the names, not from
 * how the host or the registry lists them. DumpMachine leads: it walks each chosen drive through
 * DumpFolder, gathers the registry lines under the registry's mutex, sorts them by a key built for
 * the purpose, and ends with the recorded events. The other functions each turn one file, link,
 * attribute set or registry value into its piece of a line.
 */
#include "platform/emulated/MachineDump.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/WinConstants.h"
#include "platform/emulated/Sha256.h"
#include "platform/emulated/ShellLinkFormat.h"
#include "platform/emulated/WindowsPath.h"

namespace setup::emulated {

namespace {

// A folder that cannot be opened gives an empty list and so appears without entries.
std::vector<std::string> SortedNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(folder);
  // Names that fold alike, such as "README" and "Readme", are ordered by their bytes, so their
  // order is fixed too.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string fa = FoldCase(a), fb = FoldCase(b);
    return fa != fb ? fa < fb : a < b;
  });
  return names;
}

// A link file's fields, on a line of their own after the file's.
std::string LinkLine(const std::string& host, const std::string& path, uint32_t codePage) {
  // The folded copy lets "A.LNK" count as a link as well; other files add no line.
  const std::string name = FoldCase(path);
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".lnk") != 0) return {};
  // Stays empty when the file cannot be opened, which leaves the verdict to ReadShellLink.
  std::string bytes;
  if (const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
      bytes.append(chunk, static_cast<size_t>(got));
    ::close(fd);
  }
  ShellLinkData link;
  std::string error;
  if (!ReadShellLink(bytes, codePage, &link, &error))
    return "link " + path + " unreadable: " + error + "\n";
  return "link " + path + " target=" + CEventLog::Quote(link.target) +
         " arguments=" + CEventLog::Quote(link.arguments) +
         " workdir=" + CEventLog::Quote(link.workingDirectory) +
         " description=" + CEventLog::Quote(link.description) +
         " icon=" + CEventLog::Quote(link.iconLocation) + "," + std::to_string(link.iconIndex) +
         " show=" + std::to_string(link.showCommand) + "\n";
}

// Host path and Windows path go down side by side: the first is listed and read, the second is
// resolved and printed. A folder's own line comes before its contents.
void DumpFolder(CEmulatedFileSystem& files, const std::string& host, const std::string& path,
                uint32_t codePage, std::string* out) {
  for (const std::string& name : SortedNames(host)) {
    const std::string childHost = host + "/" + name;
    const std::string childPath = path + "\\" + name;
    ResolvedPath entry;
    // The machine's own lookup decides what exists. An entry that it does not find under the
    // Windows path is left out, with everything below it.
    if (files.Resolve(childPath, &entry) != win::kErrorSuccess ||
        entry.kind == ResolvedPath::Missing)
      continue;
    const FileRecord record = files.RecordOf(entry);
    if (entry.kind == ResolvedPath::Folder) {
      *out += "dir  " + childPath + "\n";
      DumpFolder(files, childHost, childPath, codePage, out);
    } else {
      *out += "file " + childPath + " size=" + std::to_string(entry.info.st_size) +
              " time=" + FormatUtc(record.times.lastWrite) +
              " attributes=" + AttributeLetters(record.attributes) +
              " sha256=" + HashOfHostFile(childHost) + "\n";
      *out += LinkLine(childHost, childPath, codePage);
    }
  }
}

std::string HexBytes(const std::string& data) {
  std::string hex;
  char byte[4];
  for (char c : data) {
    // Without the cast a negative char such as 0xff would be widened and print as ffffffff. The
    // buffer just fits a space, two digits and the terminator; bytes 01 ff give "hex:01 ff".
    std::snprintf(byte, sizeof byte, "%s%02x", hex.empty() ? "" : " ",
                  static_cast<unsigned char>(c));
    hex += byte;
  }
  return "hex:" + hex;
}

}  // namespace

std::string HashOfHostFile(const std::string& host) {
  CSha256 hash;
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "unreadable";
  // Read in pieces of 64 KiB, so that a large file is not held in memory whole.
  std::vector<char> buffer(1 << 16);
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
    hash.Update(buffer.data(), static_cast<size_t>(got));
  ::close(fd);
  return hash.HexDigest();
}

std::string AttributeLetters(uint32_t attributes) {
  std::string letters;
  if (attributes & win::kFileAttributeReadonly) letters += 'R';
  if (attributes & win::kFileAttributeHidden) letters += 'H';
  if (attributes & win::kFileAttributeSystem) letters += 'S';
  if (attributes & win::kFileAttributeArchive) letters += 'A';
  if (attributes & 0x100) letters += 'T';
  return letters.empty() ? "-" : letters;
}

std::string RegistryTypeName(uint32_t type) {
  switch (type) {
    case win::kRegNone:
      return "REG_NONE";
    case win::kRegSz:
      return "REG_SZ";
    case win::kRegExpandSz:
      return "REG_EXPAND_SZ";
    case win::kRegBinary:
      return "REG_BINARY";
    case win::kRegDword:
      return "REG_DWORD";
    case win::kRegMultiSz:
      return "REG_MULTI_SZ";
    default:
      // A type without a name here keeps its number, so that two such types still differ in a
      // comparison.
      return "REG_TYPE_" + std::to_string(type);
  }
}

// A readable form is used only when the bytes fit it exactly. The rest falls through to hex, so
// oddly stored data shows as it is.
std::string FormatRegistryData(uint32_t type, const std::string& data) {
  const bool terminated = !data.empty() && data.back() == '\0';
  // The only NUL must be the last byte: "a\0" is shown as quoted text, while "a", "a\0\0" and
  // "a\0b\0" are shown in hex.
  if ((type == win::kRegSz || type == win::kRegExpandSz) && terminated &&
      data.find('\0') == data.size() - 1)
    return CEventLog::Quote(data.substr(0, data.size() - 1));
  if (type == win::kRegDword && data.size() == 4) {
    uint32_t number = 0;
    // The low byte is stored first, so the loop runs from the last byte down: 01 02 00 00 becomes
    // 0x00000201 (513).
    for (int i = 3; i >= 0; --i)
      number = number << 8 | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    char text[32];
    std::snprintf(text, sizeof text, "0x%08x (%u)", number, number);
    return text;
  }
  if (type == win::kRegMultiSz && data.size() >= 2 &&
      data.compare(data.size() - 2, 2, "\0\0", 2) == 0) {
    std::string list;
    // The final NUL closes the list and is no entry, so the loop stops one byte early. "a\0b\0\0"
    // has 5 bytes: entries start at 0 and 2, then start is 4 and 4 + 1 < 5 fails. The find cannot
    // miss, since the data ends in NUL.
    for (size_t start = 0; start + 1 < data.size();) {
      const size_t end = data.find('\0', start);
      if (!list.empty()) list += ", ";
      list += CEventLog::Quote(data.substr(start, end - start));
      start = end + 1;
    }
    return "[" + list + "]";
  }
  return HexBytes(data);
}

std::string DumpMachine(CEmulatedMachine& machine, const DumpOptions& options) {
  std::string out = "[files]\n";
  CEmulatedFileSystem& files = machine.FileSystem();
  for (const auto& [letter, drive] : files.Drives()) {
    // A letter may be given as mounted or folded, so "c" also picks the drive mounted as C.
    if (!options.drives.empty() && options.drives.find(letter) == std::string::npos &&
        options.drives.find(FoldCase(letter)) == std::string::npos)
      continue;
    if (drive.host.empty()) continue;
    out += "drive " + std::string{letter, ':'} + "\n";
    // The path starts as "C:" without a backslash, because DumpFolder puts one before each name.
    DumpFolder(files, drive.host, std::string{letter, ':'}, machine.Facts().codePage, &out);
  }

  struct Line {
    std::string sortKey, text;
  };
  std::vector<Line> lines;
  {
    // Held for the walk alone; the lines are copies, so sorting and writing need no lock.
    std::lock_guard<std::mutex> lock(machine.RegistryCalls().Mutex());
    machine.RegistryData().Walk([&](const RegistryKey& key) {
      // The root has no parent and gets no line.
      if (key.parent == nullptr) return;
      const std::string path = key.Path();
      // Keys sort by their names component by component; a key's values come right after it,
      // before its sub-keys.
      std::string sortKey = FoldCase(path);
      // Byte 2 stands for the backslash and byte 1 leads in a value name; both sort before
      // printable characters. Key "a" is thus followed by its values, then "a\sub", then the
      // sibling "a b". With the backslash kept (0x5c), "a b" (space is 0x20) would come between
      // "a" and its sub-keys.
      std::replace(sortKey.begin(), sortKey.end(), '\\', '\x02');
      lines.push_back({sortKey, "key   " + path});
      for (const RegistryValue& value : key.values) {
        // The value with an empty name is shown as a bare @, while one really named @ is quoted.
        lines.push_back({sortKey + '\x01' + FoldCase(value.name),
                         "value " + path + " " +
                             (value.name.empty() ? "@" : CEventLog::Quote(value.name)) + " " +
                             RegistryTypeName(value.type) + " " +
                             FormatRegistryData(value.type, value.data)});
      }
    });
  }
  // Lines with equal sort keys stay in the order of the walk.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.sortKey < b.sortKey; });
  out += "[registry]\n";
  for (const Line& line : lines) out += line.text + "\n";

  out += "[events]\n";
  for (const std::string& event : machine.Events().Lines()) out += event + "\n";
  return out;
}

}  // namespace setup::emulated
