// Resource update on the fault platform: passes every call on, except the begin, the updates
// and the end, which fail as the fault plan says.
#pragma once

#include "platform/fault/FaultPlatform.h"
#include "platform/ResourceUpdate.h"

namespace setup {

class CFaultResourceUpdates final : public IResourceUpdates {
 public:
  CFaultResourceUpdates(IResourceUpdates& inner, CFaultPlatform& faults)
      : inner(inner), faults(faults) {}

  std::unique_ptr<IResourceUpdate> Begin(const std::string& programPath) override;

 private:
  IResourceUpdates& inner;
  CFaultPlatform& faults;
};

}  // namespace setup
