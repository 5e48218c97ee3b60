// shelllink_probe write HOSTDIR: makes the link of every case with the emulated machine's link
// object and copies the files into HOSTDIR. shelllink_probe read HOSTDIR: reads every case's
// file there with our reader and prints it (ShellLinkCases.h).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ShellLinkCases.h"
#include "platform/emulated/EmulatedMachine.h"
#include "platform/emulated/ShellLinkFormat.h"

using namespace setup;
using namespace setup::differential;
namespace fs = std::filesystem;

namespace {

int Write(const fs::path& out) {
  const fs::path folder =
      fs::temp_directory_path() / ("shelllink-probe-" + std::to_string(::getpid()));
  std::string error;
  auto machine =
      emulated::CEmulatedMachine::Create(folder.string(), emulated::MachineFacts(), &error);
  if (machine == nullptr) {
    std::cerr << error << "\n";
    return 2;
  }
  IShellLinks& links = machine->ShellLinks();
  links.Initialize();
  machine->Files().CreateDirectory("C:\\links");
  int status = 0;
  size_t i = 0;
  for (const LinkCase& c : LinkCases()) {
    HResult result = 0;
    auto object = links.CreateLink(&result);
    auto edit = object->QueryShellLink(&result);
    auto file = object->QueryPersistFile(&result);
    edit->SetPath(c.target);
    if (!c.workingDirectory.empty()) edit->SetWorkingDirectory(c.workingDirectory);
    if (!c.description.empty()) edit->SetDescription(c.description);
    if (!c.iconLocation.empty()) edit->SetIconLocation(c.iconLocation, c.iconIndex);
    const std::string name = LinkFileName(++i);
    std::u16string wide;
    links.AnsiToWide("C:\\links\\" + name, 260, &wide);
    // The link object has no show command of its own in the setup's seam: the file's field
    // is set the way the shell's SetShowCmd would store it.
    if (Failed(file->Save(wide, false))) status = 1;
    const fs::path host = folder / "drives/C/links" / name;
    if (c.showCommand != 1) {
      std::ifstream in(host, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      std::string data = bytes.str();
      for (int b = 0; b < 4; ++b) data[0x3C + b] = static_cast<char>(c.showCommand >> (8 * b));
      std::ofstream(host, std::ios::binary | std::ios::trunc) << data;
    }
    fs::copy_file(host, out / name, fs::copy_options::overwrite_existing);
  }
  links.Uninitialize();
  machine.reset();
  fs::remove_all(folder);
  return status;
}

int Read(const fs::path& in) {
  size_t i = 0;
  for (const LinkCase& c : LinkCases()) {
    std::ifstream file(in / LinkFileName(++i), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    emulated::ShellLinkData link;
    std::string error;
    if (!emulated::ReadShellLink(bytes.str(), 1252, &link, &error)) {
      std::cout << "case " << c.name << "\n  unreadable: " << error << "\n";
      continue;
    }
    std::cout << FormatLink(c, link.target, link.workingDirectory, link.description,
                            link.iconLocation, link.iconIndex, static_cast<int>(link.showCommand));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "write") return Write(argv[2]);
  if (mode == "read") return Read(argv[2]);
  std::cerr << "usage: shelllink_probe write|read HOSTDIR\n";
  return 2;
}
