/*
 * Finds names without regard to case by caching one listing per folder, from folded name to host
 * name. Find tries the exact name and then the listing, while CreateFile uses the listing to see
 * that a name is free. A listing counts as current while its time equals the folder's, so changes
 * made through this class restamp it. The public methods hold the mutex whenever they touch the
 * listings or the held descriptor, and the private helpers rely on that.
 */
#include "platform/emulated/HostNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/emulated/WindowsPath.h"

namespace setup::emulated {

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

CHostNames::~CHostNames() {
  if (folderFd >= 0) ::close(folderFd);
}

bool CHostNames::Refresh(const std::string& dir, Listing* listing, struct stat* status) {
  struct stat own;
  struct stat& info = status != nullptr ? *status : own;
  if (::stat(dir.c_str(), &info) != 0) return false;
  // An empty listing is read again even when the times agree; that includes one just made by
  // listings[dir], which has never been read.
  if (SameTime(info.st_mtim, listing->modified) && !listing->names.empty()) return true;
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return false;
  listing->names.clear();
  // The time from before the reading is kept, so a change made during it causes a new reading once
  // the times differ.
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
  // Copied out of the listing, so that the stat below can run without the mutex.
  std::string found;
  {
    std::lock_guard<std::mutex> lock(mutex);
    Listing& listing = listings[dir];
    if (!Refresh(dir, &listing)) {
      // listings[dir] may have just made this entry; one for a folder that cannot be listed is not
      // kept.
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

int CHostNames::FolderHandle(const std::string& dir, const struct stat& info) {
  // Path, device and inode must all match, so a folder replaced under the same path is opened
  // anew.
  if (folderFd >= 0 && folderDir == dir && folderDevice == info.st_dev &&
      folderInode == info.st_ino)
    return folderFd;
  if (folderFd >= 0) ::close(folderFd);
  folderDir.clear();
  // An O_PATH descriptor is enough for openat and fstat and needs no read permission on the
  // folder.
  folderFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return -1;
  // The folder may have been replaced since it was stat'ed; then its path is used.
  struct stat held;
  if (::fstat(folderFd, &held) != 0 || held.st_dev != info.st_dev || held.st_ino != info.st_ino) {
    ::close(folderFd);
    folderFd = -1;
    return -1;
  }
  folderDir = dir;
  folderDevice = held.st_dev;
  folderInode = held.st_ino;
  return folderFd;
}

int CHostNames::CreateFile(const std::string& dir, const std::string& name, int flags,
                           bool* lookUp) {
  *lookUp = false;
  std::lock_guard<std::mutex> lock(mutex);
  Listing& listing = listings[dir];
  struct stat info;
  if (!Refresh(dir, &listing, &info)) {
    listings.erase(dir);
    *lookUp = true;
    return -1;
  }
  std::string folded = FoldCase(name);
  if (listing.names.count(folded) != 0) {
    *lookUp = true;
    return -1;
  }
  const int folder = FolderHandle(dir, info);
  // With O_EXCL the host refuses a name that has appeared since the listing was read, instead of
  // opening that file.
  flags |= O_CREAT | O_EXCL;
  const int fd = folder >= 0 ? ::openat(folder, name.c_str(), flags, 0666)
                             : ::open((dir + "/" + name).c_str(), flags, 0666);
  if (fd < 0) {
    // Made on the host within the time the folder's listing cannot tell apart.
    if (errno == EEXIST) *lookUp = true;
    return -1;
  }
  listing.names.emplace(std::move(folded), name);
  // Making the file changed the folder's time. Taking over the new time keeps the listing current,
  // so the next file made here needs no new reading.
  if (folder >= 0 && ::fstat(folder, &info) == 0) {
    listing.modified = info.st_mtim;
  } else {
    Restamp(dir, &listing);
  }
  return fd;
}

void CHostNames::Added(const std::string& dir, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = listings.find(dir);
  // A folder without a listing needs no update; it is read when first asked for.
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
