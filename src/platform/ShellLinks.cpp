/*
 * Supplies IPlatform's default shell link service, one shared object without state: COM starts,
 * but making a link fails as class not registered.
 */
#include "platform/ShellLinks.h"

#include "platform/Platform.h"
#include "platform/WinConstants.h"

namespace setup {

namespace {

class CUnavailableShellLinks final : public IShellLinks {
 public:
  HResult Initialize() override { return win::kSOk; }
  void Uninitialize() override {}
  std::unique_ptr<IShellLinkObject> CreateLink(HResult* result) override {
    *result = win::kRegdbEClassNotReg;
    return nullptr;
  }
  bool AnsiToWide(const std::string& text, size_t capacity, std::u16string* wide) override {
    // The + 1 counts the terminator: 259 characters fit a capacity of 260, 260 do not.
    if (text.size() + 1 > capacity) return false;
    wide->assign(text.begin(), text.end());
    return true;
  }
};

}  // namespace

IShellLinks& UnavailableShellLinks() {
  static CUnavailableShellLinks links;
  return links;
}

IShellLinks& IPlatform::ShellLinks() {
  return UnavailableShellLinks();
}

}  // namespace setup
