// The icon of an installed program file: the first image of an icon file written into the
// program as icon image 1 and icon group 1, both language-neutral. The two resources are plain
// data built here; writing them is the platform's resource update.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace setup {

constexpr size_t kIconFileHeaderSize = 6;
constexpr size_t kIconDirEntrySize = 16;
constexpr size_t kIconGroupSize = 20;
// The number of both resources written, and the image number the group names.
constexpr uint16_t kExeIconResourceId = 1;

// The two resources made from an icon file's first image.
struct ExeIconResources {
  std::string group;  // the 20-byte group directory (RT_GROUP_ICON)
  std::string image;  // the image's bytes as the icon file holds them (RT_ICON)
};

// The group directory for one image: reserved 0, type 1, count 1, the first twelve bytes of
// the icon file's directory entry unchanged, then the image number.
std::string BuildIconGroup(const std::array<uint8_t, kIconDirEntrySize>& entry,
                           uint16_t imageNumber = kExeIconResourceId);

// Reads the first image of the icon file at iconPath through the platform's files. False when
// the file cannot be opened or is shorter than its header and first entry, or when the image's
// offset or size lies past the end of the file.
bool ReadExeIconResources(const std::string& iconPath, ExeIconResources* resources);

// Writes the first image of the icon file into the program file as RT_GROUP_ICON 1 and RT_ICON 1
// in language 0, keeping every other resource. True when the image resource was written.
bool ReplaceExeIcon(const std::string& iconPath, const std::string& programPath);

}  // namespace setup
