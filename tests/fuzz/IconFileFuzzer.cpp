// An icon file of any bytes on the emulated machine: read, its images bound, written back and
// read again. With no application object the failures show no message box.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "icons/IconFile.h"
#include "tests/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace setup;
  fuzz::CFuzzMachine& machine = fuzz::CFuzzMachine::Get();
  machine.WriteFile("C:\\Icons\\in.ico", data, size);
  CIconFile icons;
  std::unique_ptr<IconResource> resource = icons.ReadIconFile("C:\\Icons\\in.ico");
  if (!resource) return 0;
  for (uint32_t i = 0; i <= resource->imageCount; ++i) icons.ImageDataOffset(*resource, i);
  icons.WriteIconFile(*resource, "C:\\Icons\\out.ico");
  std::unique_ptr<IconResource> again = icons.ReadIconFile("C:\\Icons\\out.ico");
  if (!again || again->images.size() != resource->imageCount) {
    fprintf(stderr, "an icon file as written does not read back with its %u images\n",
            resource->imageCount);
    abort();
  }
  icons.FreeIconResource(std::move(again));
  icons.FreeIconResource(std::move(resource));
  return 0;
}
