#include "framework/WindowSystem.h"

#include <cstdlib>

namespace setup {
namespace {
IWindowSystem* current = nullptr;
}

IWindowSystem& WindowSystem() {
  // Every program installs its back end before the first window; reaching here without one
  // is a programming error that must not pass silently.
  if (current == nullptr) std::abort();
  return *current;
}

void SetWindowSystem(IWindowSystem* windowSystem) {
  current = windowSystem;
}

}  // namespace setup
