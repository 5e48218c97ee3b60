/*
 * Renders a Wine prefix as text, reading its registry files and folders directly from the host.
 * Run works in a fixed order: ReadRegistry fills keys; ValueOf finds in them where the prefix
 * keeps its user folders; these fill folders, the table from prefix names to output names; only
 * then does AddFolder walk the disk, because Walk and AddFile rename through MapText, which reads
 * that table. Lines are gathered with a sort key and put in order before printing, since the host
 * lists directories in no set order.
 */
#include "PrefixState.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "WineRegistryFile.h"
#include "platform/WinConstants.h"
#include "platform/emulated/EventLog.h"
#include "platform/emulated/MachineDump.h"
#include "platform/emulated/MachineFacts.h"
#include "platform/emulated/Sha256.h"
#include "platform/emulated/ShellLinkFormat.h"
#include "platform/emulated/WindowsPath.h"

namespace setup::prefixdump {

namespace {

using emulated::CEventLog;
using emulated::FoldCase;

// Seconds from 1601 to 1970, in which file times and Unix times begin.
constexpr uint64_t kUnixEpochSeconds = 11644473600ull;
const char kProfile[] = "C:\\Documents and Settings\\User";
const char kAllUsers[] = "C:\\Documents and Settings\\All Users";

// ok tells only whether the file could be opened; when it could not, the text is empty.
std::string ReadFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Matches whole path components: C:\windows\inf is a start of C:\Windows\INF\a.inf but not of
// C:\windows\info, where the next character is neither the end nor a backslash.
bool StartsWithNoCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && FoldCase(text.substr(0, start.size())) == FoldCase(start) &&
         (text.size() == start.size() || text[start.size()] == '\\');
}

// Sorts as the emulated dump does: names without regard to case, component by component.
std::string SortKey(const std::string& path) {
  // With \x01 for the backslash a separator sorts below printable characters, so C:\a\x comes
  // before C:\a b and the contents of a folder directly follow it.
  std::string key = FoldCase(path);
  std::replace(key.begin(), key.end(), '\\', '\x01');
  return key;
}

// The sort key decides the place only; the text is what gets printed.
struct Line {
  std::string sortKey, text;
};

// Run appends to keys, folders and files without clearing them, so one object serves one run.
class CPrefixDump {
 public:
  explicit CPrefixDump(const PrefixDumpOptions& options) : options(options) {}

  bool Run(std::string* out, std::string* error);

 private:
  bool ReadRegistry(const std::string& file, const std::string& root, std::string* error);
  std::string ValueOf(const std::string& key, const std::string& name) const;
  void AddFolder(const std::string& wine, const std::string& canonical, bool recursive);
  std::string HostPath(const std::string& windowsPath) const;
  void Walk(const std::string& host, const std::string& path, bool recursive, int depth);
  void AddFile(const std::string& host, const std::string& path, const struct stat& info);
  std::string MapText(const std::string& text) const;
  std::string MapQuoted(const std::string& line) const;
  std::string MapKey(const std::string& path) const;

  // Held by reference, so the caller's options must outlive this object.
  const PrefixDumpOptions& options;
  struct Key {
    std::string path;  // HKEY_...\...
    std::vector<WineRegistryValue> values;
  };
  // The keys of both registry files, each path starting with the root that ReadRegistry was given,
  // parents included.
  std::vector<Key> keys;
  // Folders of the prefix and their names on the emulated machine, longest first.
  std::vector<std::pair<std::string, std::string>> folders;
  std::vector<Line> files;
  // The first folder of the scope that leads out of the prefix.
  std::string outside;
};

// Appends the keys of one registry file to keys, with root put before their paths. On failure the
// error names the file.
bool CPrefixDump::ReadRegistry(const std::string& file, const std::string& root,
                               std::string* error) {
  bool ok = false;
  const std::string text = ReadFile(options.prefix + "/" + file, &ok);
  if (!ok) {
    *error = "cannot read " + options.prefix + "/" + file;
    return false;
  }
  std::vector<WineRegistryKey> read;
  if (!ReadWineRegistry(text, options.codePage, &read, error)) {
    *error = file + ": " + *error;
    return false;
  }
  // The file leaves out a key that has sub-keys and no values: every key's parents are
  // there as well.
  std::map<std::string, size_t> listed;
  // Returns the index of the path in keys, adding it without values if it is new. The lookup
  // ignores case and the first spelling stays. An index is used because push_back may move the
  // elements.
  const auto add = [this, &listed](const std::string& path) {
    const auto [at, added] = listed.emplace(FoldCase(path), keys.size());
    if (added) keys.push_back({path, {}});
    return at->second;
  };
  for (WineRegistryKey& key : read) {
    // A link is a view of another key, which is listed where it is.
    if (key.link) continue;
    const std::string path = root + "\\" + key.path;
    // The search starts behind the root and its backslash, so the root itself is not added. For
    // HKEY_CURRENT_USER\Software\A\B it adds HKEY_CURRENT_USER\Software and then
    // HKEY_CURRENT_USER\Software\A.
    for (size_t cut = path.find('\\', root.size() + 1); cut != std::string::npos;
         cut = path.find('\\', cut + 1))
      add(path.substr(0, cut));
    const size_t at = add(path);
    // A key first added as the parent of another gets its values here, when its own entry comes.
    keys[at].values = std::move(key.values);
  }
  return true;
}

// The data up to its first NUL, whatever the value's type. A missing key, a missing value and
// empty data all give an empty string, which Run takes to mean that the folder is not there.
std::string CPrefixDump::ValueOf(const std::string& key, const std::string& name) const {
  for (const Key& k : keys) {
    if (!emulated::EqualsNoCase(k.path, key)) continue;
    for (const WineRegistryValue& value : k.values) {
      if (emulated::EqualsNoCase(value.name, name) && !value.data.empty())
        return value.data.substr(0, value.data.find('\0'));
    }
  }
  return {};
}

std::string CPrefixDump::MapText(const std::string& text) const {
  // The first match wins, which is why folders must be sorted longest first:
  // C:\windows\system32\a.dll has to meet the entry for system32 before the one for C:\windows.
  // The rest of the text keeps its spelling.
  for (const auto& [wine, canonical] : folders) {
    if (StartsWithNoCase(text, wine)) return canonical + text.substr(wine.size());
  }
  return text;
}

// Each quoted field of an event line, mapped as a text.
std::string CPrefixDump::MapQuoted(const std::string& line) const {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    if (line[i] != '"') {
      out += line[i++];
      continue;
    }
    const size_t close = line.find('"', i + 1);
    // A quote that is never closed starts no field; the rest of the line is copied unchanged.
    if (close == std::string::npos) return out + line.substr(i);
    out += '"' + MapText(line.substr(i + 1, close - i - 1)) + '"';
    i = close + 1;
  }
  return out;
}

// Key names as Windows spells them.
std::string CPrefixDump::MapKey(const std::string& path) const {
  // Only the leading part is respelled; what follows it stays as the registry file has it. The two
  // starts exclude each other, so at most one replacement applies.
  std::string mapped = path;
  const auto replace = [&mapped](const std::string& from, const std::string& to) {
    if (StartsWithNoCase(mapped, from)) mapped = to + mapped.substr(from.size());
  };
  replace("HKEY_LOCAL_MACHINE\\System", "HKEY_LOCAL_MACHINE\\SYSTEM");
  replace("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node", "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node");
  return mapped;
}

// The host path of a path on C:, each name found without regard to case; names not found
// are kept as written.
std::string CPrefixDump::HostPath(const std::string& windowsPath) const {
  // Expects a path that starts with C:\, which AddFolder checks; those three characters are cut
  // off and drive_c takes their place.
  std::string host = options.prefix + "/drive_c";
  std::string rest = windowsPath.size() > 3 ? windowsPath.substr(3) : std::string();
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string name = rest.substr(0, cut);
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    if (name.empty()) continue;
    std::string found = name;
    // The host's names may differ in case from the registry's, so each level is searched: for
    // C:\windows\inf a folder INF on disk gives drive_c/windows/INF. Where a folder cannot be
    // opened, the remaining names are added as written and AddFolder's stat decides whether the
    // path exists.
    if (DIR* folder = ::opendir(host.c_str())) {
      while (const dirent* entry = ::readdir(folder)) {
        if (emulated::EqualsNoCase(entry->d_name, name)) {
          found = entry->d_name;
          break;
        }
      }
      ::closedir(folder);
    }
    host += "/" + found;
  }
  return host;
}

// Lists the folder wine under the name canonical. A path not on C: or one that is no existing
// folder is passed over silently; a folder that leads out of the prefix is noted in outside, which
// makes Run fail.
void CPrefixDump::AddFolder(const std::string& wine, const std::string& canonical, bool recursive) {
  if (wine.size() < 3 || FoldCase(wine.substr(0, 3)) != "c:\\") return;
  const std::string host = HostPath(wine);
  struct stat info;
  if (::stat(host.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  // Wine links some of the user's folders to the host's home, which no listing should walk.
  char* real = ::realpath(host.c_str(), nullptr);
  char* root = ::realpath(options.prefix.c_str(), nullptr);
  // Both paths are resolved first, so links are seen through. The added slash keeps /home/p2 from
  // counting as inside /home/p. A path that cannot be resolved counts as outside.
  const bool inside = real != nullptr && root != nullptr &&
                      std::string(real).rfind(std::string(root) + "/", 0) == 0;
  if (!inside && outside.empty()) outside = wine + " (" + (real != nullptr ? real : host) + ")";
  std::free(real);
  std::free(root);
  if (!inside) return;
  files.push_back({SortKey(canonical), "dir  " + canonical});
  Walk(host, canonical, recursive, 0);
}

// The attributes Wine reports: archive for every file, read-only without write permission,
// hidden and system from the extended attribute it keeps them in.
std::string WineAttributeLetters(const std::string& host, const struct stat& info) {
  // The extended attribute holds a hexadecimal text. Only its hidden and system bits are taken,
  // since archive and read-only are settled here: 0x3 adds hidden and leaves its read-only bit
  // out.
  uint32_t attributes = win::kFileAttributeArchive;
  if ((info.st_mode & 0222) == 0) attributes |= win::kFileAttributeReadonly;
  char value[32] = {};
  // One byte less than the buffer is offered, so the text stays NUL-terminated for strtoul. A
  // missing attribute gives a negative size and adds nothing.
  const ssize_t size = ::getxattr(host.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
  if (size > 0)
    attributes |= static_cast<uint32_t>(std::strtoul(value, nullptr, 16)) &
                  (win::kFileAttributeHidden | win::kFileAttributeSystem);
  return emulated::AttributeLetters(attributes);
}

// Adds the file's line and, for a .lnk file, a second line with what the shortcut holds.
void CPrefixDump::AddFile(const std::string& host, const std::string& path,
                          const struct stat& info) {
  // File times count 100-nanosecond steps from 1601, ten million to the second: Unix time 0
  // becomes 116444736000000000, and 250 nanoseconds add 2.
  const FileTime time =
      (static_cast<uint64_t>(info.st_mtim.tv_sec) + kUnixEpochSeconds) * 10000000ull +
      static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100;
  const std::string key = SortKey(path);
  files.push_back({key, "file " + path + " size=" + std::to_string(info.st_size) +
                            " time=" + emulated::FormatUtc(time) +
                            " attributes=" + WineAttributeLetters(host, info) +
                            " sha256=" + emulated::HashOfHostFile(host)});
  const std::string folded = FoldCase(path);
  // The length is tested first because size() - 4 would wrap around for a shorter path. Folded
  // text is in lower case, so .LNK matches too.
  if (folded.size() < 4 || folded.compare(folded.size() - 4, 4, ".lnk") != 0) return;
  bool ok = false;
  const std::string bytes = ReadFile(host, &ok);
  emulated::ShellLinkData link;
  std::string error;
  std::string text;
  // A shortcut that cannot be parsed does not stop the dump; the reason becomes part of its line
  // and can be compared like the rest.
  if (!emulated::ReadShellLink(bytes, options.codePage, &link, &error)) {
    text = "link " + path + " unreadable: " + error;
  } else {
    // Target, working directory and icon are paths and go through MapText; arguments and
    // description are shown as stored.
    text = "link " + path + " target=" + CEventLog::Quote(MapText(link.target)) +
           " arguments=" + CEventLog::Quote(link.arguments) +
           " workdir=" + CEventLog::Quote(MapText(link.workingDirectory)) +
           " description=" + CEventLog::Quote(link.description) +
           " icon=" + CEventLog::Quote(MapText(link.iconLocation)) + "," +
           std::to_string(link.iconIndex) + " show=" + std::to_string(link.showCommand);
  }
  // Right after its file's line.
  files.push_back({key + '\x01', text});
}

// Lists what is in host under the Windows name path. A folder that cannot be opened adds nothing.
void CPrefixDump::Walk(const std::string& host, const std::string& path, bool recursive,
                       int depth) {
  DIR* folder = ::opendir(host.c_str());
  if (folder == nullptr) return;
  // The names are collected and the folder closed before going deeper, so the recursion holds no
  // directory open at any level.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(folder);
  for (const std::string& name : names) {
    const std::string childHost = host + "/" + name;
    // A folder of the mapping (C:\Windows\inf) takes its name on the emulated machine.
    const std::string childPath = MapText(path + "\\" + name);
    struct stat info;
    // stat follows links: a link to a file or folder is listed as what it points to, and a
    // dangling one is skipped.
    if (::stat(childHost.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // A subfolder gets its line even when its contents are not wanted. The renamed childPath is
      // handed down, so everything below carries the output name as well.
      files.push_back({SortKey(childPath), "dir  " + childPath});
      // Links may lead in circles; no folder the setup makes is that deep.
      if (recursive && depth < 32) Walk(childHost, childPath, true, depth + 1);
    } else if (S_ISREG(info.st_mode)) {
      AddFile(childHost, childPath, info);
    }
  }
}

// Leaves out untouched when it fails, since the first write to it comes after the last check.
bool CPrefixDump::Run(std::string* out, std::string* error) {
  if (!ReadRegistry("user.reg", "HKEY_CURRENT_USER", error) ||
      !ReadRegistry("system.reg", "HKEY_LOCAL_MACHINE", error))
    return false;

  const std::string user =
      "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
      "Explorer\\Shell Folders";
  const std::string machine =
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
      "Explorer\\Shell Folders";
  const std::string desktop = ValueOf(user, "Desktop");
  const std::string profile = desktop.substr(0, desktop.find_last_of('\\'));
  std::string temp = ValueOf("HKEY_CURRENT_USER\\Environment", "TEMP");
  if (StartsWithNoCase(temp, "%USERPROFILE%")) temp = profile + temp.substr(13);
  const std::string commonDesktop = ValueOf(machine, "Common Desktop");
  // One folder to list: its name in the prefix, its name in the output, and whether everything
  // below it is listed or just its direct contents.
  struct Folder {
    std::string wine, canonical;
    bool recursive;
  };
  const std::string programFiles = "C:\\Program Files";
  const std::vector<Folder> scope = {
      {programFiles, programFiles, true},
      {programFiles + " (x86)", programFiles + " (x86)", true},
      {"C:\\windows", "C:\\Windows", false},
      {"C:\\windows\\system32", "C:\\Windows\\System32", false},
      {"C:\\windows\\system32\\drivers", "C:\\Windows\\System32\\drivers", false},
      {"C:\\windows\\syswow64", "C:\\Windows\\SysWOW64", false},
      {"C:\\windows\\syswow64\\drivers", "C:\\Windows\\SysWOW64\\drivers", false},
      {"C:\\windows\\inf", "C:\\Windows\\INF", false},
      {"C:\\windows\\temp", "C:\\Windows\\Temp", true},
      {desktop, std::string(kProfile) + "\\Desktop", true},
      {ValueOf(user, "Programs"), std::string(kProfile) + "\\Start Menu\\Programs", true},
      {ValueOf(user, "Start Menu"), std::string(kProfile) + "\\Start Menu", false},
      {ValueOf(user, "Personal"), std::string(kProfile) + "\\My Documents", false},
      {temp, std::string(kProfile) + "\\Local Settings\\Temp", true},
      {commonDesktop, std::string(kAllUsers) + "\\Desktop", true},
      {ValueOf(machine, "Common Programs"), std::string(kAllUsers) + "\\Start Menu\\Programs",
       true},
      {ValueOf(machine, "Common Start Menu"), std::string(kAllUsers) + "\\Start Menu", false},
  };
  // The whole table is built before the first folder is walked, because a file in one folder may
  // name another, as a shortcut on the Desktop names a program.
  for (const Folder& folder : scope) {
    if (!folder.wine.empty()) folders.emplace_back(folder.wine, folder.canonical);
  }
  if (!profile.empty()) folders.emplace_back(profile, kProfile);
  if (!commonDesktop.empty())
    folders.emplace_back(commonDesktop.substr(0, commonDesktop.find_last_of('\\')), kAllUsers);
  // The sort is stable: if two entries name the same prefix folder, the one earlier in scope
  // decides its output name.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const Folder& folder : scope) {
    if (!folder.wine.empty()) AddFolder(folder.wine, folder.canonical, folder.recursive);
  }
  // An incomplete listing could pass for a real difference, so a single folder outside the prefix
  // fails the whole dump.
  if (!outside.empty()) {
    *error = "the folder " + outside + " lies outside the prefix";
    return false;
  }
  // A folder of the scope that lies in another (the Programs folder in the Start Menu) is
  // listed once.
  std::stable_sort(files.begin(), files.end(),
                   [](const Line& a, const Line& b) { return a.sortKey < b.sortKey; });
  // unique compares neighbours only and so relies on the sort just done.
  files.erase(std::unique(files.begin(), files.end(),
                          [](const Line& a, const Line& b) { return a.text == b.text; }),
              files.end());
  *out = "[files]\ndrive C:\n";
  for (const Line& line : files) *out += line.text + "\n";

  std::vector<Line> lines;
  const std::vector<std::string> roots = {
      "HKEY_CURRENT_USER\\Software", "HKEY_LOCAL_MACHINE\\Software",
      "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services"};
  for (const Key& key : keys) {
    // Renamed before the filter and the sort key, so both work on the spelling that is printed.
    const std::string path = MapKey(key.path);
    if (std::none_of(roots.begin(), roots.end(),
                     [&path](const std::string& root) { return StartsWithNoCase(path, root); }))
      continue;
    // A backslash becomes \x02 here, while \x01 separates a key from a value name below. A key's
    // values therefore come right after its own line and before its sub-keys.
    std::string sortKey = FoldCase(path);
    std::replace(sortKey.begin(), sortKey.end(), '\\', '\x02');
    lines.push_back({sortKey, "key   " + path});
    for (const WineRegistryValue& value : key.values) {
      std::string data = value.data;
      // The closing NUL is taken off for the mapping and put back after it. With it, data that is
      // exactly C:\windows would not match, since the character behind the folder must be a
      // backslash or the end. Other types and unterminated texts keep their data.
      if ((value.type == win::kRegSz || value.type == win::kRegExpandSz) && !data.empty() &&
          data.back() == '\0')
        data = MapText(data.substr(0, data.size() - 1)) + '\0';
      // The default value has an empty name, so its sort key is a prefix of the others and it
      // comes first. Its bare @ keeps it apart from a value really named @, which is quoted.
      lines.push_back({sortKey + '\x01' + FoldCase(value.name),
                       "value " + path + " " +
                           (value.name.empty() ? "@" : CEventLog::Quote(value.name)) + " " +
                           emulated::RegistryTypeName(value.type) + " " +
                           emulated::FormatRegistryData(value.type, data)});
    }
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.sortKey < b.sortKey; });
  *out += "[registry]\n";
  for (const Line& line : lines) *out += line.text + "\n";

  *out += "[events]\n";
  // Events keep the order of their file, unlike the sorted sections, because DumpChanges matches
  // them by position. A carriage return at the end of a line is dropped, so both line endings give
  // the same text.
  if (!options.eventsFile.empty()) {
    std::ifstream in(options.eventsFile, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) *out += MapQuoted(line) + "\n";
    }
  }
  return true;
}

}  // namespace

// A fresh CPrefixDump for each call, so nothing carries over from one prefix to the next.
bool DumpPrefix(const PrefixDumpOptions& options, std::string* out, std::string* error) {
  CPrefixDump dump(options);
  return dump.Run(out, error);
}

}  // namespace setup::prefixdump
