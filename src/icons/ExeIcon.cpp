#include "icons/ExeIcon.h"

#include "platform/Platform.h"
#include "platform/WinConstants.h"

namespace setup {

namespace {

uint32_t ReadLe32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void AppendLe16(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8));
}

// Offsets in a directory entry of an icon file.
constexpr size_t kEntryBytesInResource = 8;
constexpr size_t kEntryImageOffset = 12;

}  // namespace

std::string BuildIconGroup(const std::array<uint8_t, kIconDirEntrySize>& entry,
                           uint16_t imageNumber) {
  std::string group;
  group.reserve(kIconGroupSize);
  AppendLe16(&group, 0);  // reserved
  AppendLe16(&group, 1);  // type: icon
  AppendLe16(&group, 1);  // one entry follows
  // Width, height, colour count, reserved, planes, bit count and bytes in resource are the
  // same in both directories; only the image's file offset becomes its resource number.
  group.append(reinterpret_cast<const char*>(entry.data()), kEntryImageOffset);
  AppendLe16(&group, imageNumber);
  return group;
}

bool ReadExeIconResources(const std::string& iconPath, ExeIconResources* resources) {
  uint32_t error = 0;
  std::unique_ptr<IFile> file = Os().Files().Open(iconPath, FileAccess::Read, &error);
  if (file == nullptr) return false;
  // The header's fields are not used: only the first image is taken, whatever the count says.
  std::array<uint8_t, kIconFileHeaderSize> header = {};
  std::array<uint8_t, kIconDirEntrySize> entry = {};
  if (file->Read(header.data(), header.size()) != header.size()) return false;
  if (file->Read(entry.data(), entry.size()) != entry.size()) return false;

  const uint32_t size = ReadLe32(entry.data() + kEntryBytesInResource);
  const uint32_t offset = ReadLe32(entry.data() + kEntryImageOffset);
  // The file comes from a medium: its size bounds the allocation, so a damaged entry cannot
  // ask for more memory than the file holds.
  const int64_t fileSize = file->Size();
  if (fileSize < 0 || offset > static_cast<uint64_t>(fileSize) ||
      size > static_cast<uint64_t>(fileSize) - offset)
    return false;
  std::string image(size, '\0');
  if (!file->Seek(offset)) return false;
  if (size != 0 && file->Read(image.data(), size) != size) return false;

  resources->group = BuildIconGroup(entry);
  resources->image = std::move(image);
  return true;
}

bool ReplaceExeIcon(const std::string& iconPath, const std::string& programPath) {
  ExeIconResources resources;
  if (!ReadExeIconResources(iconPath, &resources)) return false;

  // A begin that fails makes both writes fail, as writes through a null update handle do.
  std::unique_ptr<IResourceUpdate> update = Os().ResourceUpdates().Begin(programPath);
  if (update == nullptr) return false;
  update->Update(win::kRtGroupIcon, kExeIconResourceId, win::kLangNeutral, resources.group);
  const bool written =
      update->Update(win::kRtIcon, kExeIconResourceId, win::kLangNeutral, resources.image);
  update->End(false);
  // The result is that of the image write; the caller ignores it either way.
  return written;
}

}  // namespace setup
