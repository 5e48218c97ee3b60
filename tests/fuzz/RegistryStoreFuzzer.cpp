// registry.reg on any text. A registry it loads is saved, and the saved text must load again
// and save to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/emulated/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace setup::emulated;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CRegistryStore store;
  std::string error;
  if (!store.Load(text, &error)) return 0;

  const std::string saved = store.Save();
  // Each key is saved with its whole path, so a deep chain saves the square of its length;
  // such a text is checked once, not loaded again.
  if (saved.size() > 4 * text.size() + 4096) return 0;
  CRegistryStore again;
  if (!again.Load(saved, &error)) {
    fprintf(stderr, "registry.reg as saved does not load: %s\n%s", error.c_str(), saved.c_str());
    abort();
  }
  if (again.Save() != saved) {
    fprintf(stderr, "registry.reg loaded again saves otherwise:\n%s---\n%s", saved.c_str(),
            again.Save().c_str());
    abort();
  }
  return 0;
}
