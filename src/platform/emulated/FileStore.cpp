/*
 * Holds the records by path and the counts of open files in two ordered maps behind one mutex,
 * next to an atomic clock that is read without it. Lookups hand out copies, so no reference into
 * the maps leaves the lock. Keys are compared byte for byte, so a caller must spell a path the
 * same way each time. Format and Parse turn records into text and back.
 */
#include "platform/emulated/FileStore.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace setup::emulated {

namespace {

// True only for a strict descendant: "C:\a\b" is below "C:\a", "C:\ab" is not. A folder that ends
// in a backslash, such as "C:\", already brings the separator. The folder must not be empty.
bool IsBelow(const std::string& key, const std::string& folder) {
  if (key.size() <= folder.size() || key.compare(0, folder.size(), folder) != 0) return false;
  return folder.back() == '\\' || key[folder.size()] == '\\';
}

}  // namespace

std::optional<FileRecord> CFileStore::Find(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = records.find(key);
  if (found == records.end()) return std::nullopt;
  return found->second;
}

void CFileStore::Put(const std::string& key, const FileRecord& record) {
  std::lock_guard<std::mutex> lock(mutex);
  records[key] = record;
}

void CFileStore::Erase(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex);
  records.erase(key);
}

void CFileStore::Rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(mutex);
  // Renamed entries wait here: inserted during the loop, they could land ahead of the iterator and
  // be renamed again, as when "a" becomes "a\b".
  std::map<std::string, FileRecord> moved;
  // Keys below the folder sort after it, possibly behind siblings such as "a b" for "a".
  for (auto it = records.lower_bound(from);
       it != records.end() && it->first.compare(0, from.size(), from) == 0;) {
    if (it->first == from || IsBelow(it->first, from)) {
      moved[to + it->first.substr(from.size())] = it->second;
      it = records.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, record] : moved) records[key] = record;
}

void CFileStore::TouchWrite(const std::string& key) {
  const FileTime now = Now();
  std::lock_guard<std::mutex> lock(mutex);
  auto found = records.find(key);
  if (found == records.end()) return;
  found->second.times.lastWrite = now;
  found->second.times.lastAccess = now;
}

bool CFileStore::TryOpen(const std::string& key, bool write) {
  std::lock_guard<std::mutex> lock(mutex);
  Sharing& sharing = open[key];
  // A writer needs the file free of readers and writers, a reader only free of writers; with two
  // readers, a writer is refused until both have closed.
  const bool allowed = write ? sharing.readers == 0 && sharing.writers == 0 : sharing.writers == 0;
  if (allowed) {
    ++(write ? sharing.writers : sharing.readers);
  } else if (sharing.readers == 0 && sharing.writers == 0) {
    open.erase(key);
  }
  return allowed;
}

void CFileStore::Close(const std::string& key, bool write) {
  std::lock_guard<std::mutex> lock(mutex);
  auto found = open.find(key);
  if (found == open.end()) return;
  --(write ? found->second.writers : found->second.readers);
  // The entry must go when both counts are down, because IsOpen takes the mere presence of a key
  // for an open file.
  if (found->second.readers <= 0 && found->second.writers <= 0) open.erase(found);
}

bool CFileStore::IsOpen(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex);
  return open.count(key) != 0;
}

bool CFileStore::IsOpenForWrite(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = open.find(key);
  return found != open.end() && found->second.writers > 0;
}

bool CFileStore::IsOpenBelow(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex);
  // Starts at the first key not before this one and ends with the shared prefix; a sibling such as
  // "C:\ab" for "C:\a" is passed over.
  for (auto it = open.lower_bound(key);
       it != open.end() && it->first.compare(0, key.size(), key) == 0; ++it) {
    if (it->first == key || IsBelow(it->first, key)) return true;
  }
  return false;
}

std::string CFileStore::Format(const std::map<std::string, FileRecord>& records) {
  std::string text = "# attributes creation lastAccess lastWrite path\n";
  // Holds 8 hex digits, three numbers of up to 20 digits, four spaces and the terminator, 73
  // bytes. The path has no such limit and is added outside the buffer.
  char line[96];
  for (const auto& [key, record] : records) {
    std::snprintf(line, sizeof line, "%08" PRIx32 " %" PRIu64 " %" PRIu64 " %" PRIu64 " ",
                  record.attributes, record.times.creation, record.times.lastAccess,
                  record.times.lastWrite);
    text += line + key + "\n";
  }
  return text;
}

std::map<std::string, FileRecord> CFileStore::Records() const {
  std::lock_guard<std::mutex> lock(mutex);
  return records;
}

bool CFileStore::Parse(const std::string& text) {
  // Filled aside, so that a bad line leaves the current records untouched.
  std::map<std::string, FileRecord> parsed;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    FileRecord record;
    int used = 0;
    // %n stores where the path starts without adding to the count, so a good line yields 4. The
    // path is the rest of the line, spaces included; a line that ends before it is refused.
    if (std::sscanf(line.c_str(), "%" SCNx32 " %" SCNu64 " %" SCNu64 " %" SCNu64 " %n",
                    &record.attributes, &record.times.creation, &record.times.lastAccess,
                    &record.times.lastWrite, &used) != 4 ||
        used <= 0 || static_cast<size_t>(used) >= line.size())
      return false;
    parsed[line.substr(static_cast<size_t>(used))] = record;
  }
  std::lock_guard<std::mutex> lock(mutex);
  records = std::move(parsed);
  return true;
}

}  // namespace setup::emulated
