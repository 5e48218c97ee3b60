/*
 * Splits the bytes of a .res file into entries and looks them up by type, name and language. Until
 * Load succeeds the list is empty and lookups find nothing. The typed loaders fetch an entry
 * through Find and pass its bytes to a parser; entries are views into the loaded bytes, not
 * copies.
 */
#include "framework/ResourceFile.h"

namespace setup::res {

namespace {

constexpr uint16_t kSublangNeutral = 0x00;

uint16_t PrimaryLanguage(uint16_t language) {
  // The low ten bits hold the primary language: 0x0409 gives 0x0009.
  return language & 0x3FF;
}

}  // namespace

bool CResourceFile::Load(std::string_view bytes) {
  entries.clear();
  // Collected apart from the member, so that a failure halfway leaves the object empty rather than
  // partly filled.
  std::vector<ResourceEntry> found;
  size_t pos = 0;
  bool first = true;
  while (pos < bytes.size()) {
    CResourceReader r(bytes, pos);
    uint32_t dataSize = r.U32();
    uint32_t headerSize = r.U32();
    // The loop keeps pos below the size, so the subtraction cannot wrap; adding headerSize to pos
    // instead could overflow.
    if (!r.ok() || headerSize < 16 || headerSize > bytes.size() - pos) return false;
    // Names and fields lie inside the header; reading them from a view of it alone keeps a
    // lying header size from reaching into the data.
    CResourceReader h(bytes.substr(pos, headerSize), 8);
    ResourceEntry entry;
    entry.type = h.NameOrOrd();
    entry.name = h.NameOrOrd();
    h.AlignDword();
    entry.dataVersion = h.U32();
    entry.memoryFlags = h.U16();
    entry.language = h.U16();
    entry.version = h.U32();
    entry.characteristics = h.U32();
    if (!h.ok()) return false;
    size_t dataStart = pos + headerSize;
    if (dataSize > bytes.size() - dataStart) return false;
    entry.data = bytes.substr(dataStart, dataSize);
    // The file begins with an empty entry of type 0 that marks it as a 32-bit .res file.
    if (first) {
      if (dataSize != 0 || headerSize != 32 || !entry.type.isOrdinal || entry.type.ordinal != 0) {
        return false;
      }
      first = false;
    } else {
      found.push_back(std::move(entry));
    }
    size_t next = dataStart + dataSize;
    // Entries start on four-byte boundaries: an end at 45 moves to 48, and one at 48 stays.
    // Missing padding after the last entry just ends the loop.
    next += (4 - next % 4) % 4;
    pos = next;
  }
  if (first) return false;
  entries = std::move(found);
  return true;
}

// The pointer returned points into the entry list, so another Load invalidates it.
const ResourceEntry* CResourceFile::Find(const NameOrOrdinal& type, const NameOrOrdinal& name,
                                         uint16_t language) const {
  auto search = [&](auto accept) -> const ResourceEntry* {
    for (const ResourceEntry& entry : entries) {
      if (entry.type.Matches(type) && entry.name.Matches(name) && accept(entry.language)) {
        return &entry;
      }
    }
    return nullptr;
  };
  const uint16_t primaryNeutral = PrimaryLanguage(language) | (kSublangNeutral << 10);
  if (auto* e = search([&](uint16_t l) { return l == language; })) return e;
  if (auto* e = search([&](uint16_t l) { return l == primaryNeutral; })) return e;
  if (auto* e = search([](uint16_t l) { return l == 0; })) return e;
  return search([](uint16_t) { return true; });
}

std::optional<DialogTemplate> CResourceFile::LoadDialog(uint16_t id, uint16_t language) const {
  const ResourceEntry* entry = Find(rt::kDialog, id, language);
  if (!entry) return std::nullopt;
  return ParseDialogTemplate(entry->data);
}

bool CResourceFile::LoadString(uint16_t id, uint16_t language, std::u16string& text) const {
  text.clear();
  // Blocks hold sixteen strings and are numbered from 1: id 100 is string 4 of block 7.
  const ResourceEntry* entry = Find(rt::kString, static_cast<uint16_t>(id / 16 + 1), language);
  if (!entry) return false;
  return ParseStringBlock(entry->data, id % 16, text);
}

std::optional<BitmapImage> CResourceFile::LoadBitmap(uint16_t id, uint16_t language) const {
  const ResourceEntry* entry = Find(rt::kBitmap, id, language);
  if (!entry) return std::nullopt;
  return ParseBitmap(entry->data);
}

std::optional<IconGroup> CResourceFile::LoadIconGroup(uint16_t id, uint16_t language) const {
  const ResourceEntry* entry = Find(rt::kGroupIcon, id, language);
  if (!entry) return std::nullopt;
  std::optional<IconGroup> group = ParseIconDirectory(entry->data);
  if (!group) return std::nullopt;
  for (IconImage& image : group->images) {
    // Searches in the language of the group found, not the one requested, so that images follow
    // the group after a fallback.
    const ResourceEntry* data = Find(rt::kIcon, image.id, entry->language);
    if (!data || data->data.size() < image.bytesInRes) return std::nullopt;
    image.data = data->data.substr(0, image.bytesInRes);
  }
  return group;
}

}  // namespace setup::res
