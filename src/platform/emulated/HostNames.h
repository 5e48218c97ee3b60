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
  // Finds name in the host folder dir; on success *actual is the name as the host spells it
  // and *info its status.
  bool Find(const std::string& dir, const std::string& name, std::string* actual,
            struct stat* info);
  // Whether dir holds no entry of that name in any case, by its listing alone (made afresh when
  // the folder changed): a name about to be created costs no lookup of its own.
  bool IsAbsent(const std::string& dir, const std::string& name);
  // The machine itself added or removed an entry of dir: keep the listing current.
  void Added(const std::string& dir, const std::string& name);
  void Removed(const std::string& dir, const std::string& name);

 private:
  struct Listing {
    struct timespec modified = {};
    std::unordered_map<std::string, std::string> names;  // folded name to host name
  };

  bool Refresh(const std::string& dir, Listing* listing);
  void Restamp(const std::string& dir, Listing* listing);

  std::mutex mutex;
  std::unordered_map<std::string, Listing> listings;
};

}  // namespace setup::emulated
