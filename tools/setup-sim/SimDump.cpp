/*
 * Opens the machine in the given folder and writes a text of its state to stdout, limited by the
 * drive letters if they are given.
 */
#include <cstdio>

#include "SimCommands.h"
#include "platform/emulated/EmulatedMachine.h"
#include "platform/emulated/MachineDump.h"

namespace setup::sim {

int RunDump(const Arguments& arguments) {
  std::string folder;
  emulated::DumpOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Without a value behind it, --drives ends in the usage branch, as do an unknown option and a
    // second folder.
    if (arguments[i] == "--drives" && i + 1 < arguments.size()) {
      options.drives = arguments[++i];
    } else if (arguments[i].compare(0, 2, "--") != 0 && folder.empty()) {
      folder = arguments[i];
    } else {
      return UsageOf("dump");
    }
  }
  if (folder.empty()) return UsageOf("dump");
  std::string error;
  auto machine = emulated::CEmulatedMachine::Open(folder, &error);
  if (machine == nullptr) {
    std::fprintf(stderr, "setup-sim dump: %s\n", error.c_str());
    return 1;
  }
  const std::string text = emulated::DumpMachine(*machine, options);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace setup::sim
