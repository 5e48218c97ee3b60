// Case-insensitive lookup of names in host folders, as Windows compares file names. A name in
// the case given is tried first; only a miss lists the folder, and each listing is kept until
// the folder's modification time changes, so that many files created in one folder cost one
// listing, not one per file.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace setup::emulated {

class CHostNames {
 public:
  CHostNames() = default;
  CHostNames(const CHostNames&) = delete;
  CHostNames& operator=(const CHostNames&) = delete;
  ~CHostNames();

  // Finds name in the host folder dir; on success *actual is the name as the host spells it
  // and *info its status.
  bool Find(const std::string& dir, const std::string& name, std::string* actual,
            struct stat* info);
  // Creates the file name in dir (open flags besides O_CREAT | O_EXCL) when the folder's
  // listing, made afresh when the folder changed, holds that name in no case: a new name costs
  // no lookup of its own. Returns the descriptor, which the listing then holds; -1 with
  // *lookUp set when the name exists or the folder cannot be listed (look the name up as
  // usual), -1 with errno otherwise.
  int CreateFile(const std::string& dir, const std::string& name, int flags, bool* lookUp);
  // The machine itself added or removed an entry of dir: keep the listing current.
  void Added(const std::string& dir, const std::string& name);
  void Removed(const std::string& dir, const std::string& name);

 private:
  struct Listing {
    struct timespec modified = {};
    std::unordered_map<std::string, std::string> names;  // folded name to host name
  };

  // info: the folder's status, when the caller has it.
  bool Refresh(const std::string& dir, Listing* listing, struct stat* info = nullptr);
  void Restamp(const std::string& dir, Listing* listing);
  // A descriptor of dir, which is the folder of that status: files are made in it and it is
  // stat'ed without a walk of the whole host path each time.
  int FolderHandle(const std::string& dir, const struct stat& info);

  std::mutex mutex;
  std::unordered_map<std::string, Listing> listings;
  // The folder files were last made in; one is enough for files made folder by folder.
  int folderFd = -1;
  std::string folderDir;
  dev_t folderDevice = 0;
  ino_t folderInode = 0;
};

}  // namespace setup::emulated
