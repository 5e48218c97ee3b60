/*
 * Answers path queries from the machine's facts; capacities count the terminating zero.
 */
#include "platform/emulated/EmulatedPaths.h"

namespace setup::emulated {

std::string CEmulatedPaths::ModuleFileName(size_t capacity) {
  if (capacity == 0) return std::string();
  // A longer path is cut: capacity 4 leaves 3 characters.
  return facts.setupExe.substr(0, capacity - 1);
}

std::string CEmulatedPaths::TempPath(size_t capacity) {
  std::string path = facts.TempDir();
  if (path.empty() || path.back() != '\\') path += '\\';
  if (path.size() + 1 > capacity) return std::string();
  return path;
}

}  // namespace setup::emulated
