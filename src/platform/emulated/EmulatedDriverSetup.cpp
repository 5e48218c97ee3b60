/*
 * Puts a driver's INF into the emulated machine's INF folder and switches system folder
 * redirection, working through the shared file system object. CopyOemInf reads the source, makes
 * sure its catalogs lie beside it, scans the host folder for used numbers and equal content, and
 * then copies or reports the copy found. A failed call returns false with the last error set in
 * the file system. The redirection methods translate between the file system's flag and the state
 * value a caller carries from DisableRedirection to RevertRedirection.
 */
#include "platform/emulated/EmulatedDriverSetup.h"

#include <dirent.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

// The state tells whether redirection was already off before the disabling call; RevertRedirection
// refuses other values.
constexpr RedirectionState kRedirectionWasOn = 0;
constexpr RedirectionState kRedirectionWasOff = 1;

// The n of a name "oem<n>.inf" in any case; -1 for any other name.
long OemNumber(const std::string& name) {
  const std::string folded = FoldCase(name);
  // The shortest match is eight characters, as in "oem0.inf"; testing the length first keeps
  // size() - 4 from wrapping.
  if (folded.size() < 8 || folded.compare(0, 3, "oem") != 0 ||
      folded.compare(folded.size() - 4, 4, ".inf") != 0)
    return -1;
  const std::string digits = folded.substr(3, folded.size() - 7);
  // Six digits at most keep the number below 1000000, so strtol cannot overflow a long.
  if (digits.empty() || digits.size() > 6 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::strtol(digits.c_str(), nullptr, 10);
}

// The catalog files the INF's [Version] section names (CatalogFile, CatalogFile.NTx86, ...),
// which the copy takes along and so needs beside the INF.
std::vector<std::string> CatalogsOf(const std::string& inf) {
  std::vector<std::string> catalogs;
  bool inVersion = false;
  size_t start = 0;
  while (start < inf.size()) {
    size_t end = inf.find('\n', start);
    if (end == std::string::npos) end = inf.size();
    std::string line = inf.substr(start, end - start);
    start = end + 1;
    const size_t comment = line.find(';');
    if (comment != std::string::npos) line.erase(comment);
    // Quotes are trimmed like blanks: the line CatalogFile = "a.cat" yields the value a.cat.
    const auto trim = [](std::string text) {
      const size_t first = text.find_first_not_of(" \t\r\"");
      const size_t last = text.find_last_not_of(" \t\r\"");
      return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    line = trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      inVersion = FoldCase(line) == "[version]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!inVersion || equals == std::string::npos) continue;
    const std::string key = FoldCase(trim(line.substr(0, equals)));
    const std::string value = trim(line.substr(equals + 1));
    // Comparing just the first 11 characters lets decorated keys such as CatalogFile.NTx86 count
    // too.
    if (key.compare(0, 11, "catalogfile") == 0 && !value.empty()) catalogs.push_back(value);
  }
  return catalogs;
}

}  // namespace

bool CEmulatedDriverSetup::CopyOemInf(const std::string& infPath, std::string* destination) {
  destination->clear();
  const std::optional<std::string> content = files.ReadWholeFile(infPath);
  if (!content) return false;  // the read left the last error
  // A package whose catalog is missing is refused, as the system's copy does.
  const std::string sourceFolder = infPath.substr(0, infPath.find_last_of('\\') + 1);
  // Without a backslash in infPath, npos + 1 wraps to 0 and the folder is empty, so catalogs
  // resolve against the current folder.
  for (const std::string& catalog : CatalogsOf(*content)) {
    ResolvedPath entry;
    if (files.Resolve(sourceFolder + catalog, &entry) != win::kErrorSuccess ||
        entry.kind != ResolvedPath::File) {
      events.Record("SetupCopyOEMInf source=" + CEventLog::Quote(infPath) + " result=catalog " +
                    CEventLog::Quote(catalog) + " missing");
      files.SetLastError(win::kErrorFileNotFound);
      return false;
    }
  }
  const std::string infFolder = facts.windowsDir + "\\INF";
  ResolvedPath folder;
  if (files.Resolve(infFolder, &folder) != win::kErrorSuccess ||
      folder.kind != ResolvedPath::Folder) {
    files.SetLastError(win::kErrorPathNotFound);
    return false;
  }

  // The store's own names, as the host holds them.
  std::set<long> taken;
  std::string same;
  if (DIR* listing = ::opendir(folder.host.c_str())) {
    while (const dirent* entry = ::readdir(listing)) {
      const long n = OemNumber(entry->d_name);
      if (n < 0) continue;
      taken.insert(n);
      const std::string path = infFolder + "\\" + entry->d_name;
      // An unreadable file gives nullopt, which never equals the content. After the first match no
      // more files are read, but the numbers are still collected.
      if (same.empty() && files.ReadWholeFile(path) == content) same = path;
    }
    ::closedir(listing);
  }
  std::string target = same;
  if (target.empty()) {
    // With 0, 1 and 3 taken this stops at 2. The copy then fails rather than overwrite, should the
    // name exist after all.
    long n = 0;
    while (taken.count(n) != 0) ++n;
    target = infFolder + "\\oem" + std::to_string(n) + ".inf";
    if (!files.CopyFile(infPath, target, true)) return false;
  }
  *destination = target;
  events.Record("SetupCopyOEMInf source=" + CEventLog::Quote(infPath) + " destination=" +
                CEventLog::Quote(target) + (same.empty() ? " result=copied" : " result=present"));
  return true;
}

bool CEmulatedDriverSetup::HasDisableRedirection() {
  return facts.platformId == win::kVerPlatformWin32Nt;
}

bool CEmulatedDriverSetup::HasRevertRedirection() {
  return facts.platformId == win::kVerPlatformWin32Nt;
}

bool CEmulatedDriverSetup::DisableRedirection(RedirectionState* oldState) {
  bool wasOff = false;
  // Two disabling calls in a row save "was on", then "was off"; reverting in reverse order leaves
  // redirection off first and restores it last.
  if (!files.DisableRedirection(&wasOff)) return false;
  *oldState = wasOff ? kRedirectionWasOff : kRedirectionWasOn;
  return true;
}

bool CEmulatedDriverSetup::RevertRedirection(RedirectionState oldState) {
  // Only what a disabling call saved can be handed back.
  if (oldState != kRedirectionWasOn && oldState != kRedirectionWasOff) {
    files.SetLastError(win::kErrorInvalidParameter);
    return false;
  }
  return files.RevertRedirection(oldState == kRedirectionWasOff);
}

}  // namespace setup::emulated
