/*
 * Keeps a small Windows file system, profile files and a clock in memory, so that tests touch
 * nothing on the host. Paths are turned into keys by Key, which makes lookups ignore case and
 * slash style; files and folders are held separately under those keys. Open returns a CMemoryFile
 * that shares the content string with the stored entry, so written bytes are visible at once
 * through FileData. Registry, shell and power calls simply fail. Local time is a fixed hour ahead
 * of UTC, which keeps the expected times independent of the host's zone.
 */
#include "unit/payload/FakePlatform.h"

#include <algorithm>
#include <cctype>

#include "platform/WinConstants.h"

namespace setup::test {
namespace {

// The content is shared, so a reader can go on after the file is deleted or reopened for writing.
// The entry pointer is not owned: a file opened for writing must not be used once its entry is
// erased.
class CMemoryFile : public IFile {
 public:
  CMemoryFile(std::shared_ptr<std::string> data, CFakePlatform::Entry* entry, FileTime now)
      : data(std::move(data)), entry(entry), now(now) {}
  size_t Read(void* buffer, size_t size) override {
    // A position at or past the end reads nothing, and the test also keeps the unsigned
    // subtraction from wrapping. With 10 bytes, position 8 and a request for 5, two bytes are
    // returned.
    size_t n = position < data->size() ? std::min(size, data->size() - position) : 0;
    std::copy_n(data->data() + position, n, static_cast<char*>(buffer));
    position += n;
    return n;
  }
  size_t Write(const void* buffer, size_t size) override {
    if (entry == nullptr) {
      error = win::kErrorAccessDenied;
      return 0;
    }
    // Grows the content only when the write passes the end. If a seek left a gap, resize fills it
    // with zero bytes.
    if (data->size() < position + size) data->resize(position + size);
    std::copy_n(static_cast<const char*>(buffer), size, data->begin() + position);
    position += size;
    entry->times.lastWrite = now;
    return size;
  }
  bool Seek(int64_t offset) override {
    position = static_cast<size_t>(offset);
    return true;
  }
  int64_t Size() override { return static_cast<int64_t>(data->size()); }
  bool SetTimes(const FileTimes& times) override {
    if (entry == nullptr) {
      error = win::kErrorAccessDenied;
      return false;
    }
    // Zero means leave that time as it is, so a caller can set the last write time alone.
    if (times.creation != 0) entry->times.creation = times.creation;
    if (times.lastAccess != 0) entry->times.lastAccess = times.lastAccess;
    if (times.lastWrite != 0) entry->times.lastWrite = times.lastWrite;
    now = entry->times.lastWrite;  // later writes keep the time set
    return true;
  }
  uint32_t LastError() const override { return error; }

 private:
  std::shared_ptr<std::string> data;
  CFakePlatform::Entry* entry;  // null when opened for reading
  FileTime now;
  size_t position = 0;
  uint32_t error = 0;
};

// The results are Win32 error codes: 2, not found, for opening and querying, and 5, access denied,
// for creating and setting.
class CNoRegistry : public IRegistry {
 public:
  long OpenKey(RegKey, const std::string&, uint32_t, RegKey*) override { return 2; }
  long CreateKey(RegKey, const std::string&, uint32_t, RegKey*, uint32_t*) override { return 5; }
  long QueryValue(RegKey, const std::string&, uint32_t*, std::string*) override { return 2; }
  long SetValue(RegKey, const std::string&, uint32_t, const std::string&) override { return 5; }
  long SetDefaultValue(RegKey, const std::string&, const std::string&) override { return 5; }
  long CloseKey(RegKey) override { return 0; }
};

// ShellExecute reports failure by values up to 32, so 2 reads as file not found.
class CNoShell : public IShell {
 public:
  intptr_t Execute(const std::string&, const std::string&, const std::string&, const std::string&,
                   int) override {
    return 2;
  }
};

class CNoPower : public IPower {
 public:
  bool EnableShutdownPrivilege(uint32_t*) override { return false; }
  bool ExitWindows(uint32_t, uint32_t) override { return false; }
};

// Days from 1970-01-01 to a Gregorian date. The year is taken to start in March, so that the leap
// day comes last and month lengths follow one formula. For 1970-01-01 the year becomes 1969, era 4
// and year 369 of it; the days add up to 719468, and the result is 0.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  // Division rounds toward zero, so negative years are shifted by 399 to land in the era below.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

CFakePlatform::CFakePlatform()
    : registry(std::make_unique<CNoRegistry>()),
      shell(std::make_unique<CNoShell>()),
      power(std::make_unique<CNoPower>()) {
  // The drive is stored without a backslash, because that is what Parent returns for a path
  // directly under the root.
  AddFolder("C:");
  AddFolder("C:\\Temp");
}

IRegistry& CFakePlatform::Registry() {
  return *registry;
}
IShell& CFakePlatform::Shell() {
  return *shell;
}
IPower& CFakePlatform::Power() {
  return *power;
}

std::string CFakePlatform::Key(const std::string& path) {
  std::string key;
  for (char c : path) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c == '/' ? '\\' : c)));
    if (u == '\\' && !key.empty() && key.back() == '\\') continue;  // as Windows collapses
    key.push_back(u);
  }
  while (key.size() > 2 && key.back() == '\\') key.pop_back();
  return key;
}

// Expects a result of Key. A key without a backslash, such as C:, has an empty parent.
std::string CFakePlatform::Parent(const std::string& key) {
  size_t slash = key.rfind('\\');
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

CFakePlatform::Entry* CFakePlatform::Find(const std::string& path) {
  auto it = files.find(Key(path));
  return it == files.end() ? nullptr : &it->second;
}

void CFakePlatform::AddFolder(const std::string& path) {
  // Adds this folder alone. Folders above it have to be added as well if Exists or CreateDirectory
  // should find them.
  folders.insert(Key(path));
}

void CFakePlatform::AddFile(const std::string& path, const std::string& data) {
  Entry& e = files[Key(path)];
  *e.data = data;
  e.times = {now, now, now};
}

bool CFakePlatform::HasFile(const std::string& path) const {
  return files.count(Key(path)) != 0;
}

// A missing file gives the same empty string as an empty one; HasFile tells them apart.
std::string CFakePlatform::FileData(const std::string& path) const {
  auto it = files.find(Key(path));
  return it == files.end() ? std::string() : *it->second.data;
}

FileTimes CFakePlatform::Times(const std::string& path) const {
  auto it = files.find(Key(path));
  return it == files.end() ? FileTimes{} : it->second.times;
}

uint32_t CFakePlatform::Attributes(const std::string& path) const {
  auto it = files.find(Key(path));
  return it == files.end() ? win::kInvalidFileAttributes : it->second.attributes;
}

std::vector<std::string> CFakePlatform::FilesUnder(const std::string& folder) const {
  // The backslash keeps C:\PROG from matching C:\PROGRAMMER. Files in deeper folders are included,
  // and the names come back in key form, in upper case.
  std::string prefix = Key(folder) + "\\";
  std::vector<std::string> found;
  for (const auto& [key, entry] : files) {
    if (key.rfind(prefix, 0) == 0) found.push_back(key);
  }
  return found;
}

void CFakePlatform::SetIni(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) {
  profile[Key(file) + "|" + Key(section) + "|" + Key(key)] = value;
}

// Reading needs an existing file. Writing is refused for a folder or a read-only file, needs the
// parent folder, and otherwise creates the file or empties the existing one. The refusals set both
// *error and lastError.
std::unique_ptr<IFile> CFakePlatform::Open(const std::string& path, FileAccess access,
                                           uint32_t* error) {
  std::string key = Key(path);
  Entry* e = Find(path);
  if (access == FileAccess::Read) {
    if (e == nullptr) {
      *error = lastError =
          folders.count(Parent(key)) ? win::kErrorFileNotFound : win::kErrorPathNotFound;
      return nullptr;
    }
    // The null entry marks the file as read-only for CMemoryFile, whose Write and SetTimes then
    // report access denied.
    return std::make_unique<CMemoryFile>(e->data, nullptr, now);
  }
  if (folders.count(key) != 0 || (e != nullptr && (e->attributes & 1) != 0)) {
    *error = lastError = win::kErrorAccessDenied;
    return nullptr;
  }
  if (folders.count(Parent(key)) == 0) {
    *error = lastError = win::kErrorPathNotFound;
    return nullptr;
  }
  if (e == nullptr) {
    e = &files[key];
    e->times = {now, now, now};
  }
  // Takes a new string instead of clearing the old one, so a reader already open keeps its
  // content. Attributes and creation time of an existing file stay.
  e->data = std::make_shared<std::string>();
  e->times.lastWrite = now;
  return std::make_unique<CMemoryFile>(e->data, e, now);
}

bool CFakePlatform::DeleteFile(const std::string& path) {
  return files.erase(Key(path)) != 0;
}

bool CFakePlatform::Exists(const std::string& path) {
  return Find(path) != nullptr || folders.count(Key(path)) != 0;
}

uint32_t CFakePlatform::GetAttributes(const std::string& path) {
  if (folders.count(Key(path)) != 0) return win::kFileAttributeDirectory;
  return Attributes(path);
}

bool CFakePlatform::SetAttributes(const std::string& path, uint32_t attributes) {
  Entry* e = Find(path);
  if (e == nullptr) return false;
  e->attributes = attributes;
  return true;
}

bool CFakePlatform::GetTimes(const std::string& path, FileTimes* times) {
  Entry* e = Find(path);
  if (e == nullptr) return false;
  *times = e->times;
  return true;
}

bool CFakePlatform::SetTimes(const std::string& path, const FileTimes& times) {
  Entry* e = Find(path);
  if (e == nullptr) return false;
  if (times.creation != 0) e->times.creation = times.creation;
  if (times.lastAccess != 0) e->times.lastAccess = times.lastAccess;
  if (times.lastWrite != 0) e->times.lastWrite = times.lastWrite;
  return true;
}

bool CFakePlatform::CreateDirectory(const std::string& path) {
  std::string key = Key(path);
  // Creates one level only: it fails when the parent is missing or the folder already exists.
  if (folders.count(Parent(key)) == 0 || folders.count(key) != 0) return false;
  folders.insert(key);
  return true;
}

std::string CFakePlatform::ReadString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue, size_t capacity,
                                      const std::string& file) {
  auto it = profile.find(Key(file) + "|" + Key(section) + "|" + Key(key));
  std::string value = it == profile.end() ? defaultValue : it->second;
  // The capacity counts the terminator, as in the Windows call: 260 returns at most 259
  // characters. The default value is cut in the same way.
  return value.substr(0, capacity == 0 ? 0 : capacity - 1);
}

uint32_t CFakePlatform::ReadInt(const std::string& section, const std::string& key,
                                int32_t defaultValue, const std::string& file) {
  auto it = profile.find(Key(file) + "|" + Key(section) + "|" + Key(key));
  if (it == profile.end()) return static_cast<uint32_t>(defaultValue);
  // Reads the leading digits, so 12abc gives 12. A value that is present but not a number gives 0,
  // not the default.
  return static_cast<uint32_t>(std::strtoul(it->second.c_str(), nullptr, 10));
}

bool CFakePlatform::WriteString(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& file) {
  SetIni(file, section, key, value);
  return true;
}

FileTime CFakePlatform::LocalTime(int year, int month, int day, int hour, int minute, int second) {
  // Carries months outside 1 to 12 into the year. Division rounds toward zero, so months below 1
  // need their own formula: month 0 of 2020 gives (0 - 12) / 12 = -1 and thus 2019, and the next
  // line makes it month 12. Month 13 gives January 2021.
  int64_t y = year + (month - 1 >= 0 ? (month - 1) / 12 : (month - 12) / 12);
  int64_t m = ((month - 1) % 12 + 12) % 12 + 1;
  // Counts from the first of the month, so day 0 is the last day of the month before.
  int64_t days = DaysFromCivil(y, m, 1) + day - 1;
  // Hours, minutes and seconds are simply added, so hour 24 runs into the next day. The 3600 taken
  // off at the end is the fixed zone, one hour ahead of UTC in summer and winter alike.
  int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - 3600;
  return static_cast<FileTime>((seconds + 11644473600) * 10000000);
}

// Succeeds for any fields; a test that needs a failed conversion gets it from CFaultPlatform.
bool CFakePlatform::LocalFieldsToFileTime(const LocalTimeFields& f, FileTime* result) {
  *result = LocalTime(f.year, f.month, f.day, f.hour, f.minute, f.second);
  return true;
}

// The DOS time word counts seconds in steps of two, hence the doubling: a field of 15 means 30
// seconds. The pack's own word stores them whole, so the two are not interchangeable.
bool CFakePlatform::DosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime* result) {
  *result = LocalTime(1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63,
                      (time & 31) * 2);
  return true;
}

}  // namespace setup::test
