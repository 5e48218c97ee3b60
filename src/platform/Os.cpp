#include <cstdlib>

#include "platform/Platform.h"

namespace setup {
namespace {
IPlatform* current = nullptr;
}

IPlatform& Os() {
  // Every program sets its platform before the setup's code runs; reaching here without one
  // is a programming error that must not pass silently.
  if (current == nullptr) std::abort();
  return *current;
}

void SetOs(IPlatform* platform) {
  current = platform;
}

}  // namespace setup
