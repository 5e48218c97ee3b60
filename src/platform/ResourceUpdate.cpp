/*
 * Answers for a platform without resource updating: one shared object refuses each Begin with
 * null, and IPlatform hands it out unless a platform overrides ResourceUpdates.
 */
#include "platform/ResourceUpdate.h"

#include "platform/Platform.h"

namespace setup {

namespace {

class CNoResourceUpdates final : public IResourceUpdates {
 public:
  std::unique_ptr<IResourceUpdate> Begin(const std::string&) override { return nullptr; }
};

}  // namespace

IResourceUpdates& NoResourceUpdates() {
  static CNoResourceUpdates updates;
  return updates;
}

IResourceUpdates& IPlatform::ResourceUpdates() {
  return NoResourceUpdates();
}

}  // namespace setup
