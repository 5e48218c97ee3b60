// The shell link object of the fault platform: passes every call on, except the link's
// creation, its two interfaces, Save and Load, which fail as the fault plan says.
#pragma once

#include "platform/fault/FaultPlatform.h"
#include "platform/ShellLinks.h"

namespace setup {

class CFaultShellLinks final : public IShellLinks {
 public:
  CFaultShellLinks(IShellLinks& inner, CFaultPlatform& faults) : inner(inner), faults(faults) {}

  HResult Initialize() override { return inner.Initialize(); }
  void Uninitialize() override { inner.Uninitialize(); }
  std::unique_ptr<IShellLinkObject> CreateLink(HResult* result) override;
  bool AnsiToWide(const std::string& text, size_t capacity, std::u16string* wide) override {
    return inner.AnsiToWide(text, capacity, wide);
  }

 private:
  IShellLinks& inner;
  CFaultPlatform& faults;
};

}  // namespace setup
