// The .lnk reader on any bytes, in the Western and the US-ASCII code page. A link it reads is
// written again, and that file must read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/emulated/ShellLinkFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace setup::emulated;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (uint32_t codePage : {1252u, 20127u}) {
    ShellLinkData link;
    std::string error;
    if (!ReadShellLink(bytes, codePage, &link, &error)) continue;
    const std::string written = WriteShellLink(link, codePage);
    ShellLinkData again;
    if (!ReadShellLink(written, codePage, &again, &error)) {
      fprintf(stderr, "a link as written does not read back: %s\n", error.c_str());
      abort();
    }
  }
  return 0;
}
