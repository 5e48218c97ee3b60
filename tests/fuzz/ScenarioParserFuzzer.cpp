// The scenario parser on any text; every line it accepts is quoted back for its report.
#include <cstdint>
#include <string>
#include <string_view>

#include "scenario/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace setup::scenario;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Scenario scenario;
  std::string error;
  if (!ParseScenario(text, &scenario, &error)) return 0;
  for (const Line& line : scenario.lines) {
    Quote(line.text);
    for (const std::string& item : line.items) Quote(item);
    ButtonName(line.button);
    StateName(line.state);
  }
  return 0;
}
