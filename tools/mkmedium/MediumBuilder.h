// mkmedium build: a medium from a folder tree and a Setup.ini template.
#pragma once

#include <filesystem>
#include <ostream>

namespace mkmedium {

// One pack per folder of source (parents first), each the first entry of its own deflate
// volume in out; Setup.ini with the [Disk1] keys written and every other section copied from
// the template; the template's icon files copied beside it. Returns the exit status.
int BuildMedium(const std::filesystem::path& source, const std::filesystem::path& out,
                const std::filesystem::path& iniTemplate, std::ostream& log);

}  // namespace mkmedium
