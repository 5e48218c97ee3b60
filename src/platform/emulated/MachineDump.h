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

}  // namespace setup::emulated
