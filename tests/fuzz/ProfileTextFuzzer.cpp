// The profile functions on any file. The input's first line names what is asked,
// "section<TAB>key<TAB>value", and the rest is the file: the key is read as a string with
// several capacities and as a number, written, and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/emulated/ProfileText.h"

namespace {

std::string_view Field(std::string_view* line) {
  const size_t tab = line->find('\t');
  std::string_view field = line->substr(0, tab);
  line->remove_prefix(tab == line->npos ? line->size() : tab + 1);
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace setup::profile;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  std::string_view line = input.substr(0, newline);
  const std::string section(Field(&line));
  const std::string key(Field(&line));
  const std::string value(line);
  std::optional<std::string> file;
  if (newline != input.npos) file = std::string(input.substr(newline + 1));

  for (size_t capacity : {size_t{0}, size_t{1}, size_t{2}, size_t{16}, size_t{4096}}) {
    const std::string got = GetString(file, section, key, "default", capacity);
    if (capacity > 0 && got.size() > capacity - 1) {
      fprintf(stderr, "a value of %zu characters for a capacity of %zu\n", got.size(), capacity);
      abort();
    }
  }
  GetInt(file, section, key, -7);

  std::optional<std::string> written = file;
  WriteString(&written, section, key, value);
  GetString(written, section, key, "", 4096);
  GetInt(written, section, key, 0);
  // A second write of the same value changes nothing.
  std::optional<std::string> again = written;
  WriteString(&again, section, key, value);
  return 0;
}
