/*
 * Checks a medium against what the setup will do with it, without installing anything. Setup.ini
 * is parsed, and one checker goes through its values, volumes, folders, icons and named programs,
 * applying the setup's own capacities, defaults and stopping rules. Opening the volumes also
 * yields the set of files that would be installed, which the later icon and payload checks
 * consult, so the volumes must come first. The result of the signature check is appended to the
 * same list of findings. Printing that list turns it into an exit status.
 */
#include "MediumCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "HostFiles.h"
#include "IniDocument.h"
#include "Signing.h"
#include "payload/PackFormat.h"
#include "payload/PayloadVolumes.h"
#include "setup/SetupIni.h"

namespace mkmedium {
namespace fs = std::filesystem;
using namespace setup;

namespace {

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// An installed file as a key: relative to the installation folder, any case, one backslash
// between parts.
std::string InstalledKey(const std::string& dir, const std::string& name) {
  std::string joined = dir.empty() ? name : dir + "\\" + name;
  std::string key;
  for (char c : Upper(joined)) {
    // Drops a leading backslash and each one that follows another, so "\bin\" with "a.exe" and
    // "bin" with "a.exe" both give BIN\A.EXE. A single trailing backslash stays.
    if (c == '\\' && (key.empty() || key.back() == '\\')) continue;
    key.push_back(c);
  }
  return key;
}

// Collects findings about one medium. It keeps references to the folder path and the parsed ini,
// so both must outlive it.
class CChecker {
 public:
  CChecker(const fs::path& medium, const CIniDocument& ini) : medium(medium), ini(ini) {}

  // CheckVolumes fills installed, which CheckIcons and CheckPayloadFiles look files up in; run
  // before it, they would report files as missing from the payload that are there.
  void Run() {
    CheckLengths();
    CheckFamilies();
    CheckVolumes();
    CheckDirs();
    CheckIcons();
    CheckPayloadFiles();
  }

  std::vector<Finding> findings;

 private:
  void Error(const std::string& text) { findings.push_back({true, text}); }
  void Warn(const std::string& text) { findings.push_back({false, text}); }

  static std::string Where(const IniKey& key, const std::string& name, int line) {
    return std::string("[") + key.section + "] " + name + " (line " + std::to_string(line) + ")";
  }

  // What a reading place gets: the value cut to its capacity, the default when missing.
  std::string Read(const IniRead& read, int n = 0) const {
    const IniValue* v = ini.Find(read.key.section, IniKeyName(read.key, n));
    std::string value = v != nullptr ? v->value : read.defaultText;
    // One character less than the capacity is kept: with a capacity of 64, a value of 70
    // characters comes back as its first 63. Checks that use Read therefore judge the cut value,
    // as the setup would see it.
    return value.substr(0, read.capacity - 1);
  }

  unsigned long Count(const IniKey& key) const {
    return key.numbered ? Visited(key.section, ini.Number(key.section, "Number")) : 0;
  }

  // The members of a section's numbered families that the setup visits for a count: it stops
  // after kMaxAbsentMembers members in a row without any of the family's keys.
  unsigned long Visited(const std::string& section, unsigned long count) const {
    // Counts members in a row that have no key; a member with a key sets it back to 0. If the
    // limit were 3, Number 10 with keys for members 1 and 2 alone would return 5: members 3, 4 and
    // 5 are visited before the setup gives up.
    unsigned long absent = 0;
    for (unsigned long n = 1; n <= count; ++n) {
      // One key of one family is enough to hold a member, so a section with two families goes on
      // as long as either has a key for n.
      bool held = false;
      for (const IniKey* key : AllIniKeys()) {
        if (key->numbered && section == key->section &&
            ini.Find(section, IniKeyName(*key, static_cast<int>(n))) != nullptr) {
          held = true;
        }
      }
      absent = held ? 0 : absent + 1;
      if (absent == static_cast<unsigned long>(kMaxAbsentMembers)) return n;
    }
    return count;
  }

  void CheckLengths() {
    for (const IniRead* read : AllIniReads()) {
      const IniKey& key = read->key;
      unsigned long last = key.numbered ? Count(key) : 0;
      // A key without a number gets one pass with n = 0, since start and end are both 0. A
      // numbered key runs from 1 to its count, and not at all when the count is 0.
      for (unsigned long n = key.numbered ? 1 : 0; n <= last; ++n) {
        std::string name = IniKeyName(key, static_cast<int>(n));
        const IniValue* v = ini.Find(key.section, name);
        if (v == nullptr || v->value.size() <= read->capacity - 1) continue;
        Warn(Where(key, name, v->line) + ": " + std::to_string(v->value.size()) +
             " characters; the " + read->where + " reads " + std::to_string(read->capacity - 1) +
             ": \"" + v->value.substr(0, read->capacity - 1) + "\"");
      }
    }
  }

  // Several families can share a section and with it one Number. Its first family in table order
  // stands for the section, so that a finding about the section is given once.
  static const IniKey* FirstFamilyOf(const std::string& section) {
    for (const IniKey* key : AllIniKeys()) {
      if (key->numbered && section == key->section) return key;
    }
    return nullptr;
  }

  void CheckFamilies() {
    for (const IniKey* key : AllIniKeys()) {
      if (!key->numbered) continue;
      const unsigned long stated = ini.Number(key->section, "Number");
      unsigned long count = Count(*key);
      // The count falls below the stated Number just when Visited stopped early.
      if (count < stated && key == FirstFamilyOf(key->section)) {
        Warn(std::string("[") + key->section + "] Number is " + std::to_string(stated) +
             ", but the setup stops at member " + std::to_string(count) + ", the last of " +
             std::to_string(kMaxAbsentMembers) + " in a row without keys");
      }
      // The run that ends the visit is one finding above, not one per member.
      if (count < stated) count -= static_cast<unsigned long>(kMaxAbsentMembers);
      // After an early stop, count is now the last member that holds a key: with a limit of 3 and
      // a stop at 5, it is 2. Gaps before that are reported one by one. A run of absent members
      // that ends exactly at Number is no early stop, so each of its members is reported too.
      for (unsigned long n = 1; n <= count; ++n) {
        std::string name = IniKeyName(*key, static_cast<int>(n));
        if (ini.Find(key->section, name) == nullptr) {
          Warn(std::string("[") + key->section + "] Number is " + std::to_string(count) + " but " +
               name + " is missing; it reads as empty");
        }
      }
      const IniSection* section = ini.FindSection(key->section);
      if (section == nullptr) continue;
      std::string prefix = Upper(key->name);
      // The opposite direction: keys that are in the file but outside the members read. They are
      // found by the family's name followed by digits, in any case.
      for (const IniValue& v : section->values) {
        std::string upper = Upper(v.key);
        if (upper.size() <= prefix.size() || upper.compare(0, prefix.size(), prefix) != 0) {
          continue;
        }
        std::string digits = upper.substr(prefix.size());
        // Leaves out keys that merely begin with the family's name: for the prefix DIR, the key
        // DirX1 leaves "X1", which is not a number.
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        unsigned long n = std::stoul(digits);
        // A leading zero makes a different key, so Dir01 is reported even when member 1 is in
        // range. Because count was reduced above, keys that come after the run that ended the
        // visit are reported as well.
        if (digits[0] == '0' || n == 0 || n > count) {
          Warn(Where(*key, v.key, v.line) + ": not read, [" + key->section + "] Number is " +
               std::to_string(count));
        }
      }
    }
  }

  // Opens the volumes in member order, records what they install, and then replays the setup's
  // byte count to see whether the installation would end.
  void CheckVolumes() {
    unsigned long count = Visited("Disk1", ini.Number("Disk1", "Number"));
    uint64_t total = 0;
    struct Pack {
      std::vector<PackRecordInfo> records;
      uint64_t size = 0;
    };
    std::vector<Pack> packs;
    std::set<std::string> packNames;
    // Does not decide whether there is an error; it only selects the reason given when the
    // simulated installation does not finish.
    bool complete = true;
    for (unsigned long n = 1; n <= count; ++n) {
      std::string file = Read(ini::Disk1FileVolume, static_cast<int>(n)) + ".zip";
      std::string dir = Read(ini::Disk1DirTarget, static_cast<int>(n));
      auto path = FindNoCase(medium, file);
      if (!path) {
        Error("volume " + std::to_string(n) + ": " + file + " is missing");
        // A volume that cannot be opened adds nothing to the total, the packs or the installed
        // files, so its files can also be reported as missing by later checks.
        complete = false;
        continue;
      }
      CVolumeEntry entry;
      std::string problem;
      if (!entry.Open(*path, &problem)) {
        Error(file + " " + problem);
        complete = false;
        continue;
      }
      if (const char* p = PackNameProblem(entry.name)) {
        Error(file + ": " + p);
        complete = false;
        continue;
      }
      // Names are compared without case. The volume is still scanned after this error, so its own
      // problems and files are not lost.
      if (!packNames.insert(Upper(entry.name)).second) {
        Error(file + ": its pack " + entry.name +
              " has the name of an earlier volume's pack; the earlier one is gone when it is "
              "expanded");
        complete = false;
      }
      // Added before the data is read, so a volume found damaged below still counts in the total
      // while its records do not count as consumed.
      total += entry.size;
      PackScan scan = ScanPack(entry);
      // Whether the data is intact is known once the scan has read it. This verdict is looked at
      // before the scan's own problem, because damaged data would explain that problem.
      bool intact = entry.Close();
      if (!intact) {
        Error(file + ": the data of its first entry is damaged (zip data or CRC-32 error)");
        complete = false;
        continue;
      }
      // No continue here: the records read before the problem are still taken as installed.
      if (!scan.problem.empty()) {
        Error(file + ": its pack " + entry.name + " " + scan.problem);
        complete = false;
      }
      for (const PackRecordInfo& r : scan.records) {
        installed.insert(InstalledKey(dir, r.name));
        CheckPathLength(dir, r.name, file);
      }
      packs.push_back({scan.records, scan.dataBytes + scan.overheadBytes});
      if (scan.dataBytes + scan.overheadBytes != entry.size) complete = false;
    }
    // The limit is 2147483647 bytes; a payload of exactly 2147483648 is already refused.
    if (total > INT32_MAX) Error("the payload comes to 2 GB or more; the setup refuses it");
    if (count == 0) {
      Warn("[Disk1] Number is 0: there is no payload, and the installation never finishes");
      return;
    }
    // The installation goes on when the bytes consumed equal the payload's size, which is
    // tested after each file; simulate that test.
    uint64_t consumed = 0;
    bool finishes = false;
    for (const Pack& p : packs) {
      // Each pack costs 4 bytes, and each record its name length plus 9 plus its data. One pack
      // with "a.txt" of 100 bytes consumes 4 + 5 + 9 + 100 = 118, and finishes when the total is
      // 118.
      consumed += 4;
      for (const PackRecordInfo& r : p.records) {
        consumed += r.name.size() + 1 + 8 + r.dataSize;
        // The test belongs inside the record loop. If the last pack has no record, its 4 bytes are
        // consumed but no test follows, and the installation does not finish although the sums
        // agree.
        if (consumed == total) finishes = true;
      }
    }
    if (!finishes) {
      std::string why = !complete ? "a volume is missing or damaged"
                        : packs.empty() || packs.back().records.empty()
                            ? "the last volume's pack holds no file"
                            : "the packs' records do not add up to their sizes";
      Error("the packs would not add up to the payload size of " + std::to_string(total) +
            " bytes, so the installation would never finish: " + why);
    }
  }

  void CheckPathLength(const std::string& dir, const std::string& name, const std::string& file) {
    std::string dest = Read(ini::DirDestPage);
    std::string path = dest + "\\" + dir + "\\" + name;
    // The length includes both separators: a folder of 20 characters, a dir of 3 and a name of 235
    // make 20 + 1 + 3 + 1 + 235 = 260, the first length that is reported. Without a proposed
    // folder there is nothing to measure.
    if (!dest.empty() && path.size() >= 260) {
      Warn(file + ": " + path + " has " + std::to_string(path.size()) +
           " characters with the proposed folder; the setup writes no path of 260 or more");
    }
  }

  void CheckDirs() {
    unsigned long count = Visited("Disk1", ini.Number("Disk1", "Number"));
    std::set<std::string> created;
    for (unsigned long n = 1; n <= count; ++n) {
      std::string dir = Read(ini::Disk1DirTarget, static_cast<int>(n));
      std::string key = InstalledKey("", dir);
      size_t slash = key.rfind('\\');
      // The parent is what precedes the last backslash, and it must be the folder of an earlier
      // volume. "bin\data" passes after a volume with "bin", but not before it.
      if (slash != std::string::npos && created.count(key.substr(0, slash)) == 0) {
        const IniValue* v = ini.Find("Disk1", "Dir" + std::to_string(n));
        Error(Where(ini::Disk1Dir, "Dir" + std::to_string(n), v ? v->line : 0) + ": " + dir +
              " lies in " + dir.substr(0, slash) +
              ", which no earlier volume creates; only the last level is created");
      }
      // Recorded even after an error, so one missing parent is not reported again for the folders
      // below: after "a\b" fails, "a\b\c" passes.
      created.insert(key);
    }
  }

  // The [Icon] pairs as the icon steps take them: each name must stay inside its folder, the
  // program must be installed in bin and the icon file must be one the setup reads, with
  // bitmap images in the places it uses.
  void CheckIcons() {
    unsigned long count = Visited("Icon", ini.Number("Icon", "Number"));
    unsigned long update = ini.Number("OEM", "Update");
    // The images of a file the setup uses: the program gets the first, a temporary icon three.
    const size_t used = update == 0 ? 1 : 3;
    // The icon names of usable pairs, in upper case, for the shortcut check after the loop.
    std::set<std::string> copies;
    for (unsigned long n = 1; n <= count; ++n) {
      const int i = static_cast<int>(n);
      const std::string fileName = IniKeyName(ini::IconObjectFile, i);
      const std::string iconName = IniKeyName(ini::IconObjectIcon, i);
      const IniValue* fileValue = ini.Find("Icon", fileName);
      const IniValue* iconValue = ini.Find("Icon", iconName);
      const std::string program = Read(ini::IconObjectFileReplace, i);
      const std::string icon = Read(ini::IconObjectIconReplace, i);
      const std::string fileWhere = Where(ini::IconObjectFile, fileName, LineOf(fileValue));
      const std::string iconWhere = Where(ini::IconObjectIcon, iconName, LineOf(iconValue));
      bool usable = true;
      // An empty value of a present key is refused like any other; a missing key is reported
      // with the family's count.
      if (fileValue != nullptr && pack::UnsafeNameReason(program) != nullptr) {
        Warn(fileWhere + ": the setup refuses \"" + program + "\" (" +
             pack::UnsafeNameReason(program) + "); the pair changes no icon");
        usable = false;
      }
      if (iconValue != nullptr && pack::UnsafeNameReason(icon) != nullptr) {
        Warn(iconWhere + ": the setup refuses \"" + icon + "\" (" + pack::UnsafeNameReason(icon) +
             "); the pair changes no icon");
        usable = false;
      }
      // A refused or incomplete pair would change no icon, so its files are not looked for.
      if (!usable || fileValue == nullptr || iconValue == nullptr) continue;
      if (installed.count(InstalledKey("bin", program)) == 0) {
        Warn(fileWhere + ": bin\\" + program + " is not in the payload; its icon is not replaced");
      }
      // Recorded before the file is looked up: a missing icon file is one error here, and the
      // shortcut check does not complain about the same name again.
      copies.insert(Upper(icon));
      auto path = FindNoCase(medium, icon);
      if (!path) {
        Error(iconWhere + ": the icon file " + icon + " is not on the medium");
        continue;
      }
      std::string problem = IconFileProblem(*path, used);
      if (!problem.empty()) Warn(iconWhere + ": " + icon + " " + problem);
    }
    CheckShortcutIcon(count, update, copies);
  }

  static int LineOf(const IniValue* value) { return value != nullptr ? value->line : 0; }

  // Why the setup cannot use the icon file at path, or empty: the header and directory it
  // reads, and the first `used` images, which must lie in the file and be bitmaps (a PNG image
  // is taken as one, and a temporary icon overwrites its bytes 20 to 23).
  static std::string IconFileProblem(const fs::path& path, size_t used) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads two bytes, low byte first. Neither reader checks its bounds, so each use must come
    // after a test of the file's length.
    auto u16 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) |
                                   static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 6 || u16(0) != 0 || u16(2) != 1)
      return "is not an icon file (its header is not reserved 0, type 1)";
    const uint32_t images = u16(4);
    if (images == 0) return "holds no image";
    // The directory takes 16 bytes per image after a header of 6, so a file with 2 images needs at
    // least 38 bytes. This must hold before the entries below are read.
    if (bytes.size() < 6 + 16 * static_cast<uint64_t>(images))
      return "is shorter than its directory of " + std::to_string(images) + " images";
    for (uint32_t k = 0; k < images && k < used; ++k) {
      const size_t entry = 6 + 16 * k;
      // Both values are 32 bits in the file; the 64-bit type keeps their sum from wrapping round
      // and passing the test against the file's length.
      const uint64_t size = u32(entry + 8), offset = u32(entry + 12);
      const std::string which = "image " + std::to_string(k + 1);
      if (offset + size > bytes.size()) return "has " + which + " past its end";
      if (size >= 8 && bytes.compare(offset, 8, "\x89PNG\r\n\x1a\n", 8) == 0)
        return "has " + which + " in PNG form; the setup takes every image as a bitmap";
      // The size test comes first, so the four bytes at offset are read only when they lie in the
      // file. They give the bitmap header's own length, which is at least 40.
      if (size < 40 || u32(offset) < 40) return "has " + which + " without a bitmap header";
    }
    return std::string();
  }

  // What the shortcuts end with: in direct mode [Shortcut] Ico must be in bin (from the
  // payload or as an icon copy); otherwise they name temp1.ico, made by the first pair, and
  // with Update 1 the desktop link is pointed at the medium.
  void CheckShortcutIcon(unsigned long count, unsigned long update,
                         const std::set<std::string>& copies) {
    const IniValue* ico = ini.Find("Shortcut", "Ico");
    if (update == 0) {
      const std::string name = Read(ini::ShortcutIcoShortcut);
      // The name may come from the payload or from an icon copy, and either is enough. An empty
      // name asks for no icon.
      if (name.empty() || installed.count(InstalledKey("bin", name)) != 0 ||
          copies.count(Upper(name)) != 0) {
        return;
      }
      Warn(Where(ini::ShortcutIco, "Ico", LineOf(ico)) + ": bin\\" + name +
           " is neither in the payload nor an [Icon] icon file; the shortcuts get no icon");
      return;
    }
    const IniValue* value = ini.Find("OEM", "Update");
    const std::string where = Where(ini::OemUpdate, "Update", LineOf(value));
    if (count == 0) {
      Warn(where + ": " + std::to_string(update) +
           " with no [Icon] pair; the shortcuts name temp1.ico, which is not made, and get no "
           "icon");
      return;
    }
    // The warning names the icon of the last pair: with three pairs, that of member 3.
    if (update == 1) {
      Warn(where + ": 1 points the desktop shortcut's icon at " +
           Read(ini::IconObjectIconReplace, static_cast<int>(count)) +
           " on the medium, which is gone when the medium is; the start-menu shortcut's "
           "temp1.ico is deleted");
    }
  }

  void NeedInstalled(const IniKey& key, const std::string& dir, const std::string& name) {
    // An empty name means that no program is asked for, so nothing is required.
    if (name.empty() || installed.count(InstalledKey(dir, name)) != 0) return;
    const IniValue* v = ini.Find(key.section, key.name);
    std::string path = dir.empty() ? name : dir + "\\" + name;
    Error(Where(key, key.name, v ? v->line : 0) + ": " + path + " is not in the payload");
  }

  void CheckPayloadFiles() {
    NeedInstalled(ini::ExecFile, "", Read(ini::ExecFileShortcut));
    NeedInstalled(ini::ExecFile2, "", Read(ini::ExecFile2Shortcut));
    NeedInstalled(ini::ClientFile, "", Read(ini::ClientFileRegistration));
    // With 0 no driver file is needed. Any other number requires the first two files, and exactly
    // 3 requires the third as well.
    unsigned long drivers = ini.Number("SystemFile", "Number");
    if (drivers == 0) return;
    std::string peDir = Read(ini::PeDirDriver);
    NeedInstalled(ini::SystemFileFile1, peDir, Read(ini::SystemFileFile1Driver));
    NeedInstalled(ini::SystemFileFile2, peDir, Read(ini::SystemFileFile2Driver));
    if (drivers == 3) NeedInstalled(ini::SystemFileFile3, peDir, Read(ini::SystemFileFile3Driver));
  }

  const fs::path& medium;
  const CIniDocument& ini;
  // Keys made by InstalledKey; lookups must build theirs the same way or they will not match.
  std::set<std::string> installed;
};

}  // namespace

std::vector<Finding> CheckMedium(const fs::path& medium, const fs::path& caFile) {
  auto iniPath = FindNoCase(medium, "Setup.ini");
  // Without Setup.ini nothing else can be judged, so this is the sole finding and the signature is
  // not looked at.
  if (!iniPath) return {{true, (medium / "Setup.ini").string() + " is missing"}};
  std::ifstream in(*iniPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  CIniDocument ini = CIniDocument::Parse(text.str());
  CChecker checker(medium, ini);
  checker.Run();
  CheckSignature(medium, caFile, checker.findings);
  return checker.findings;
}

int ReportFindings(const std::vector<Finding>& findings, std::ostream& out) {
  int errors = 0;
  for (const Finding& f : findings) {
    out << (f.error ? "error: " : "warning: ") << f.text << "\n";
    errors += f.error ? 1 : 0;
  }
  // Five findings with two errors print "2 errors, 3 warnings" and return 1; warnings alone return
  // 0.
  out << errors << " errors, " << findings.size() - errors << " warnings\n";
  return errors > 0 ? 1 : 0;
}

}  // namespace mkmedium
