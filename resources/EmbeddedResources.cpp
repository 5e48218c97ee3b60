#include "EmbeddedResources.h"

// The assembler copies the compiled script in byte for byte; SETUP_RES_PATH comes from the build.
asm(".pushsection .rodata\n"
    ".balign 16\n"
    "setup_embedded_res_begin:\n"
    ".incbin \"" SETUP_RES_PATH
    "\"\n"
    "setup_embedded_res_end:\n"
    ".popsection\n");

extern "C" const char setup_embedded_res_begin[];
extern "C" const char setup_embedded_res_end[];

namespace setup {

std::string_view EmbeddedResources() {
  return {setup_embedded_res_begin,
          static_cast<size_t>(setup_embedded_res_end - setup_embedded_res_begin)};
}

}  // namespace setup
