// Resource update on an emulated machine: the program file is read whole when the update
// begins, its resource section rebuilt in memory at the end (PeFile.h), and the new file
// written beside the old one and put in its place, so that a failure at any step leaves the
// old program file whole.
#pragma once

#include "platform/Platform.h"
#include "platform/ResourceUpdate.h"

namespace setup::emulated {

class CEmulatedResourceUpdates final : public IResourceUpdates {
 public:
  explicit CEmulatedResourceUpdates(IFileSystem& files) : files(files) {}
  // Null for a missing, read-only or open file, and for one that is not a program file or
  // whose resource tree is damaged.
  std::unique_ptr<IResourceUpdate> Begin(const std::string& programPath) override;

 private:
  IFileSystem& files;
};

}  // namespace setup::emulated
