/*
 * Provides a shared IDriverSetup that refuses every request, which IPlatform::DriverSetup returns.
 */
#include "platform/DriverSetup.h"

#include "platform/Platform.h"

namespace setup {

namespace {

class CNoDriverSetup final : public IDriverSetup {
 public:
  bool CopyOemInf(const std::string&, std::string* destination) override {
    // Emptied so that a caller does not take an old path for a result.
    destination->clear();
    return false;
  }
  bool HasDisableRedirection() override { return false; }
  bool HasRevertRedirection() override { return false; }
  bool DisableRedirection(RedirectionState*) override { return false; }
  bool RevertRedirection(RedirectionState) override { return false; }
};

}  // namespace

IDriverSetup& NoDriverSetup() {
  // Holds no state, so all callers can share it.
  static CNoDriverSetup none;
  return none;
}

IDriverSetup& IPlatform::DriverSetup() {
  return NoDriverSetup();
}

}  // namespace setup
