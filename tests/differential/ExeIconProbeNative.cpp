// exeicon_probe replace HOSTDIR ICON PROGRAM...: gives each program in HOSTDIR the icon
// HOSTDIR/ICON with ReplaceExeIcon on an emulated machine whose drive E: is HOSTDIR, and prints
// one line per program with the result, as the Windows probe does under Wine.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "icons/ExeIcon.h"
#include "platform/emulated/EmulatedMachine.h"

using namespace setup;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "replace") {
    std::cerr << "usage: exeicon_probe replace HOSTDIR ICON PROGRAM...\n";
    return 2;
  }
  const fs::path machineFolder =
      fs::temp_directory_path() / ("exeicon-probe-" + std::to_string(::getpid()));
  emulated::MachineFacts facts;
  facts.drives['E'] = fs::absolute(argv[2]).string();
  facts.freeBytes['E'] = uint64_t{1} << 30;
  std::string error;
  auto machine = emulated::CEmulatedMachine::Create(machineFolder.string(), facts, &error);
  if (machine == nullptr) {
    std::cerr << error << "\n";
    return 2;
  }
  SetOs(machine.get());
  const std::string icon = std::string("E:\\") + argv[3];
  for (int i = 4; i < argc; ++i) {
    const bool replaced = ReplaceExeIcon(icon, std::string("E:\\") + argv[i]);
    std::cout << argv[i] << ": " << (replaced ? "replaced" : "not replaced") << "\n";
  }
  SetOs(nullptr);
  machine.reset();
  fs::remove_all(machineFolder);
  return 0;
}
