// Compiled resource scripts (.res files): the list of entries and the loader's lookup. The
// headless windows take their dialog templates, strings, bitmaps and icons from it as the
// system's loader takes them from a module. Loading checks every entry header against the bytes
// given; the resources themselves are read by the parsers of ResourceParsers.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ResourceParsers.h"
#include "framework/ResourceReader.h"

namespace setup::res {

// Predefined resource types (RT_*).
namespace rt {
constexpr uint16_t kCursor = 1;
constexpr uint16_t kBitmap = 2;
constexpr uint16_t kIcon = 3;
constexpr uint16_t kMenu = 4;
constexpr uint16_t kDialog = 5;
constexpr uint16_t kString = 6;
constexpr uint16_t kGroupIcon = 14;
constexpr uint16_t kVersion = 16;
constexpr uint16_t kManifest = 24;
}  // namespace rt

struct ResourceEntry {
  NameOrOrdinal type;
  NameOrOrdinal name;
  uint16_t language = 0;
  uint16_t memoryFlags = 0;
  uint32_t dataVersion = 0;
  uint32_t version = 0;
  uint32_t characteristics = 0;
  std::string_view data;  // points into the bytes given to CResourceFile::Load
};

class CResourceFile {
 public:
  // Reads the entry list of a .res file. The bytes must outlive this object. False when the
  // data is not a complete, well-formed .res file; the object is then empty.
  bool Load(std::string_view bytes);

  const std::vector<ResourceEntry>& Entries() const { return entries; }

  // The resource of that type and name in the given language, or, as the system's loader
  // falls back, in the primary language with the neutral sublanguage, then in the neutral
  // language, then in any language (the first in the file).
  const ResourceEntry* Find(const NameOrOrdinal& type, const NameOrOrdinal& name,
                            uint16_t language) const;
  const ResourceEntry* Find(uint16_t type, uint16_t id, uint16_t language) const {
    return Find(NameOrOrdinal::Ordinal(type), NameOrOrdinal::Ordinal(id), language);
  }

  std::optional<DialogTemplate> LoadDialog(uint16_t id, uint16_t language) const;
  // The string of that id from its table block (id / 16 + 1). False when the block is missing
  // or holds no string for the id; text is then empty.
  bool LoadString(uint16_t id, uint16_t language, std::u16string& text) const;
  std::optional<BitmapImage> LoadBitmap(uint16_t id, uint16_t language) const;
  // A group icon with the data of every image it lists; nothing when an image is missing.
  std::optional<IconGroup> LoadIconGroup(uint16_t id, uint16_t language) const;

 private:
  std::vector<ResourceEntry> entries;
};

}  // namespace setup::res
