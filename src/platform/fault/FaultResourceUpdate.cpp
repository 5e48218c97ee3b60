/*
 * Puts a fault check in front of the resource update calls. Begin wraps the inner update in an
 * object that holds the same fault platform, so calls of a kind are counted together across
 * updates. ShouldFail runs before the inner call, so failed calls count too.
 */
#include "platform/fault/FaultResourceUpdate.h"

namespace setup {

namespace {

class CFaultResourceUpdate final : public IResourceUpdate {
 public:
  CFaultResourceUpdate(std::unique_ptr<IResourceUpdate> inner, CFaultPlatform& faults)
      : inner(std::move(inner)), faults(faults) {}

  bool Update(uint16_t type, uint16_t number, uint16_t language, const std::string& data) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::ResourceUpdate, &code)) return false;
    return inner->Update(type, number, language, data);
  }
  // A failed end discards the changes, so that the program file stays as it was.
  bool End(bool discard) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::ResourceEnd, &code)) {
      // The inner update is ended whatever discard asked for, and its own result is dropped, as
      // the caller gets false anyway.
      inner->End(true);
      return false;
    }
    return inner->End(discard);
  }

 private:
  std::unique_ptr<IResourceUpdate> inner;
  CFaultPlatform& faults;
};

}  // namespace

std::unique_ptr<IResourceUpdate> CFaultResourceUpdates::Begin(const std::string& programPath) {
  uint32_t code = 0;
  if (faults.ShouldFail(FaultKind::ResourceBegin, &code)) return nullptr;
  std::unique_ptr<IResourceUpdate> update = inner.Begin(programPath);
  if (update == nullptr) return nullptr;
  return std::make_unique<CFaultResourceUpdate>(std::move(update), faults);
}

}  // namespace setup
