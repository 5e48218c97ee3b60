// The program file resource reader on any bytes. The resources of a file it reads are written
// back, once as they are and once with one more, and the new file must read back with them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/emulated/PeFile.h"

namespace {

using namespace setup::emulated;

void WriteBack(std::string_view file, const ResourceTable& table) {
  std::string rebuilt, error;
  if (!ReplacePeResources(file, table, &rebuilt, &error)) return;
  ResourceTable again;
  if (!ReadPeResources(rebuilt, &again, &error)) {
    fprintf(stderr, "a rebuilt program file does not read back: %s\n", error.c_str());
    abort();
  }
  if (again != table) {
    fprintf(stderr, "a rebuilt program file reads back other resources\n");
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  ResourceTable table;
  std::string error;
  if (!ReadPeResources(file, &table, &error)) return 0;
  WriteBack(file, table);
  ResourceTable grown = table;
  grown[{ResourceName::Number(3), ResourceName::Number(7), ResourceName::Number(1033)}] =
      ResourceData{std::string(100, 'i'), 0};
  WriteBack(file, grown);
  return 0;
}
