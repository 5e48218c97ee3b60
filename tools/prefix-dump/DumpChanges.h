// What a run changed on a machine: the lines of its dump after the run that were not there
// before ("+"), and those of before that are gone ("-"), for files and registry; the events
// the run added. A folder or key whose line is implied by a changed line below it is left
// out, since one world may have had it before the run and the other not (every Windows has
// SYSTEM\CurrentControlSet\Services; a new emulated machine does not). Times within the run
// are written as <run>: the emulated machine's virtual clock and Wine's real one differ.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace setup::prefixdump {

struct ChangeOptions {
  // Last write times from first to last (inclusive) are shown as "<run>"; 0 and 0: none.
  FileTime runFirst = 0, runLast = 0;
};

std::string DumpChanges(const std::string& before, const std::string& after,
                        const ChangeOptions& options);

}  // namespace setup::prefixdump
