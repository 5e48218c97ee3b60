// Resource update of program files through the system's BeginUpdateResourceA,
// UpdateResourceA and EndUpdateResourceA.
#pragma once

#include "platform/ResourceUpdate.h"

namespace setup::win32 {

class CWin32ResourceUpdates final : public IResourceUpdates {
 public:
  std::unique_ptr<IResourceUpdate> Begin(const std::string& programPath) override;
};

}  // namespace setup::win32
