// The shell's link object through COM on the real system.
#pragma once

#include "platform/ShellLinks.h"

namespace setup::win32 {

class CWin32ShellLinks final : public IShellLinks {
 public:
  HResult Initialize() override;
  void Uninitialize() override;
  std::unique_ptr<IShellLinkObject> CreateLink(HResult* result) override;
  bool AnsiToWide(const std::string& text, size_t capacity, std::u16string* wide) override;
};

}  // namespace setup::win32
