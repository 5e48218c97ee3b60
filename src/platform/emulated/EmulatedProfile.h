// Profile files of an emulated machine: the file's bytes through the machine's file system,
// the profile semantics from the profile text functions.
#pragma once

#include "platform/Platform.h"
#include "platform/emulated/EmulatedFileSystem.h"
#include "platform/emulated/MachineFacts.h"

namespace setup::emulated {

class CEmulatedProfile : public IProfile {
 public:
  CEmulatedProfile(const MachineFacts& facts, CEmulatedFileSystem& files)
      : facts(facts), files(files) {}

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue, size_t capacity,
                         const std::string& file) override;
  uint32_t ReadInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& file) override;
  // Fails, creating nothing, when the file's folder does not exist.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) override;

 private:
  // A bare file name lies in the Windows folder, as the profile functions look for it there.
  std::string PathOf(const std::string& file) const;

  const MachineFacts& facts;
  CEmulatedFileSystem& files;
};

}  // namespace setup::emulated
