// The resources of a program file (PE32 or PE32+) held in memory: read, and written back by
// rebuilding the resource section. The rest of the file keeps its bytes and its addresses, so
// the program still loads:
//   - a resource section that is the image's last is rebuilt where it is, growing or
//     shrinking, and whatever the file carries after its sections (a symbol table, a
//     certificate) moves with its end;
//   - one that is not the last is rebuilt in place when the new tree fits its room, and is
//     otherwise left unused (cleared) for a new resource section after the last one;
//   - a program without resources, or whose tree shares its section with other data, gets a
//     new resource section after the last one.
// The section table, the image size, the resource data directory, the file pointers that moved
// and the checksum (where one was set) are fixed to match. Every read is bounds-checked: the
// bytes may come from a medium.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/emulated/PeResourceTree.h"

namespace setup::emulated {

// The resources of the program file: none for a program without a resource directory. False,
// with the reason, when the bytes are not a program file, its headers point outside it, or its
// resource tree is damaged.
bool ReadPeResources(std::string_view file, ResourceTable* table, std::string* error);

// The program file with table as its resources. False, with the reason, when the bytes are not
// a program file or a new section would not fit its headers.
bool ReplacePeResources(std::string_view file, const ResourceTable& table, std::string* result,
                        std::string* error);

// The optional header's checksum of the file, whose own field lies at checksumOffset: the
// 16-bit one's-complement style sum of the file with the field taken as zero, plus the length.
uint32_t PeChecksum(std::string_view file, size_t checksumOffset);

}  // namespace setup::emulated
