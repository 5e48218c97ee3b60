// The shell's link object on an emulated machine: link files in the real .lnk format
// (ShellLinkFormat.h) written to and read from the machine's file system. COM is counted per
// thread, so that a link made on a thread that never initialised it fails as it would.
#pragma once

#include "platform/ShellLinks.h"
#include "platform/emulated/EmulatedFileSystem.h"
#include "platform/emulated/MachineFacts.h"

namespace setup::emulated {

class CEmulatedShellLinks final : public IShellLinks {
 public:
  CEmulatedShellLinks(CEmulatedFileSystem& files, const MachineFacts& facts)
      : files(files), facts(facts) {}

  HResult Initialize() override;
  void Uninitialize() override;
  // CO_E_NOTINITIALIZED on a thread without COM.
  std::unique_ptr<IShellLinkObject> CreateLink(HResult* result) override;
  bool AnsiToWide(const std::string& text, size_t capacity, std::u16string* wide) override;

 private:
  CEmulatedFileSystem& files;
  const MachineFacts& facts;
};

// The serial number the machine's drive letter reports (the volume of a link's target).
uint32_t DriveSerialNumber(char drive);

}  // namespace setup::emulated
