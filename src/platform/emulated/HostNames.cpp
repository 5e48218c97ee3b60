#include "platform/emulated/HostNames.h"

#include <dirent.h>

#include "platform/emulated/WindowsPath.h"

namespace setup::emulated {

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool CHostNames::Refresh(const std::string& dir, Listing* listing) {
  struct stat info;
  if (::stat(dir.c_str(), &info) != 0) return false;
  if (SameTime(info.st_mtim, listing->modified) && !listing->names.empty()) return true;
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return false;
  listing->names.clear();
  listing->modified = info.st_mtim;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Two host names that differ only in case: the smaller one wins, whatever the order.
    auto [it, inserted] = listing->names.emplace(FoldCase(name), name);
    if (!inserted && name < it->second) it->second = name;
  }
  ::closedir(folder);
  return true;
}

void CHostNames::Restamp(const std::string& dir, Listing* listing) {
  struct stat info;
  if (::stat(dir.c_str(), &info) == 0) listing->modified = info.st_mtim;
}

bool CHostNames::Find(const std::string& dir, const std::string& name, std::string* actual,
                      struct stat* info) {
  const std::string exact = dir + "/" + name;
  if (::stat(exact.c_str(), info) == 0) {
    *actual = name;
    return true;
  }
  std::string found;
  {
    std::lock_guard<std::mutex> lock(mutex);
    Listing& listing = listings[dir];
    if (!Refresh(dir, &listing)) {
      listings.erase(dir);
      return false;
    }
    const auto it = listing.names.find(FoldCase(name));
    if (it == listing.names.end()) return false;
    found = it->second;
  }
  if (::stat((dir + "/" + found).c_str(), info) != 0) return false;
  *actual = found;
  return true;
}

bool CHostNames::IsAbsent(const std::string& dir, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex);
  Listing& listing = listings[dir];
  if (!Refresh(dir, &listing)) {
    listings.erase(dir);
    return false;
  }
  return listing.names.count(FoldCase(name)) == 0;
}

void CHostNames::Added(const std::string& dir, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = listings.find(dir);
  if (it == listings.end()) return;
  it->second.names[FoldCase(name)] = name;
  Restamp(dir, &it->second);
}

void CHostNames::Removed(const std::string& dir, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = listings.find(dir);
  if (it == listings.end()) return;
  it->second.names.erase(FoldCase(name));
  Restamp(dir, &it->second);
}

}  // namespace setup::emulated
