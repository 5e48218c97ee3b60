// machine.ini on any text. What it accepts is written out again, and that text must read back
// and be written the same once more. (Not at once: the reader trims the blanks around values,
// and a derived folder such as the setup's may end in one.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/emulated/MachineFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace setup::emulated;
  const std::string text(reinterpret_cast<const char*>(data), size);
  MachineFacts facts;
  std::string error;
  if (!ParseMachineIni(text, &facts, &error)) return 0;
  facts.SystemDir();
  facts.ProfileDir();
  facts.TempDir();
  facts.CurrentDir();
  facts.Wow64();
  FormatUtc(facts.clockStart);

  MachineFacts again;
  if (!ParseMachineIni(FormatMachineIni(facts), &again, &error)) {
    fprintf(stderr, "machine.ini as written does not read back: %s\n%s", error.c_str(),
            FormatMachineIni(facts).c_str());
    abort();
  }
  const std::string written = FormatMachineIni(again);
  if (!ParseMachineIni(written, &again, &error)) {
    fprintf(stderr, "machine.ini as written does not read back: %s\n%s", error.c_str(),
            written.c_str());
    abort();
  }
  if (FormatMachineIni(again) != written) {
    fprintf(stderr, "machine.ini read back differs:\n%s---\n%s", written.c_str(),
            FormatMachineIni(again).c_str());
    abort();
  }
  return 0;
}
