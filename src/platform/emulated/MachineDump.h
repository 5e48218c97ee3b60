// The state of an emulated machine in a stable, normalised text form, for comparing runs line
// by line: files and folders (sorted without regard to case), registry keys and values
// (likewise), then the events in the order they happened.
#pragma once

#include <string>

#include "platform/emulated/EmulatedMachine.h"

namespace setup::emulated {

struct DumpOptions {
  // Drive letters to list ("CD"); empty lists every mounted drive.
  std::string drives;
};

std::string DumpMachine(CEmulatedMachine& machine, const DumpOptions& options = {});

// One registry value's data as the dump shows it.
std::string FormatRegistryData(uint32_t type, const std::string& data);

// The pieces of a dump line that a dump of another world (a Wine prefix) writes alike: the
// registry type's name, the attribute letters ("RHSAT", "-" for none) and the SHA-256 of a host
// file ("unreadable" when it cannot be read).
std::string RegistryTypeName(uint32_t type);
std::string AttributeLetters(uint32_t attributes);
std::string HashOfHostFile(const std::string& host);

}  // namespace setup::emulated
