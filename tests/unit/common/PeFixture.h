// Small program files built in memory for the resource writer's tests: the headers of a PE32
// or PE32+ image, sections at the usual alignments, and optionally a resource section (at any
// place), a checksum, and bytes after the sections that a symbol table pointer names.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/emulated/PeResourceTree.h"

namespace setup::testing {

constexpr uint32_t kPeFileAlignment = 0x200;
constexpr uint32_t kPeSectionAlignment = 0x1000;
constexpr size_t kPeLfanew = 0x40;

struct PeSectionRecipe {
  std::string name;
  std::string bytes;
};

struct PeRecipe {
  bool is64 = false;
  std::vector<PeSectionRecipe> sections = {{".text", std::string(0x300, '\xCC')},
                                           {".data", std::string(0x80, '\x11')}};
  // Where the resource section goes among the sections; -1: none.
  int resourceAt = -1;
  emulated::ResourceTable resources;
  // Room in the file after the resource tree, as a linker may leave.
  uint32_t resourceSlack = 0;
  uint32_t checksum = 0;
  // Bytes after the sections, named by the COFF symbol table pointer when not empty.
  std::string extras;
  uint32_t sizeOfHeaders = 0x400;
};

// Bytes past the eighth of a wider field are zero.
inline void PutLe(std::string* out, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    (*out)[at + i] = static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
  }
}

inline uint64_t GetLe(const std::string& in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
  return value;
}

// Offsets in the files MakePe builds.
struct PeLayout {
  bool is64;
  size_t Coff() const { return kPeLfanew + 4; }
  size_t Optional() const { return Coff() + 20; }
  size_t OptionalSize() const { return is64 ? 240 : 224; }
  size_t Directory(int index) const { return Optional() + (is64 ? 112 : 96) + 8 * index; }
  size_t SectionTable() const { return Optional() + OptionalSize(); }
  size_t Section(size_t index) const { return SectionTable() + 40 * index; }
  size_t SizeOfImage() const { return Optional() + 56; }
  size_t Checksum() const { return Optional() + 64; }
};

inline uint32_t AlignPe(uint64_t value, uint32_t alignment) {
  return static_cast<uint32_t>((value + alignment - 1) / alignment * alignment);
}

inline std::string MakePe(PeRecipe recipe) {
  const PeLayout layout{recipe.is64};
  std::vector<PeSectionRecipe> sections = recipe.sections;
  if (recipe.resourceAt >= 0) sections.insert(sections.begin() + recipe.resourceAt, {".rsrc", ""});
  std::string file(recipe.sizeOfHeaders, '\0');
  file[0] = 'M';
  file[1] = 'Z';
  PutLe(&file, 0x3C, kPeLfanew, 4);
  file.replace(kPeLfanew, 4, std::string("PE\0\0", 4));
  PutLe(&file, layout.Coff(), recipe.is64 ? 0x8664 : 0x14C, 2);
  PutLe(&file, layout.Coff() + 2, sections.size(), 2);
  PutLe(&file, layout.Coff() + 16, layout.OptionalSize(), 2);
  PutLe(&file, layout.Coff() + 18, 0x0102, 2);
  const size_t opt = layout.Optional();
  PutLe(&file, opt, recipe.is64 ? 0x20B : 0x10B, 2);
  PutLe(&file, opt + 16, kPeSectionAlignment, 4);  // entry point in the first section
  PutLe(&file, opt + 32, kPeSectionAlignment, 4);
  PutLe(&file, opt + 36, kPeFileAlignment, 4);
  PutLe(&file, opt + 60, recipe.sizeOfHeaders, 4);
  PutLe(&file, opt + 68, 2, 2);  // a GUI program
  PutLe(&file, opt + (recipe.is64 ? 108 : 92), 16, 4);

  uint32_t rva = kPeSectionAlignment;
  for (size_t i = 0; i < sections.size(); ++i) {
    std::string bytes = sections[i].bytes;
    if (static_cast<int>(i) == recipe.resourceAt) {
      bytes = emulated::BuildResourceSection(recipe.resources, rva);
      PutLe(&file, layout.Directory(2), rva, 4);
      PutLe(&file, layout.Directory(2) + 4, bytes.size(), 4);
    }
    const size_t header = layout.Section(i);
    std::string name = sections[i].name;
    name.resize(8, '\0');
    file.replace(header, 8, name);
    PutLe(&file, header + 8, bytes.size(), 4);
    PutLe(&file, header + 12, rva, 4);
    const uint32_t slack = static_cast<int>(i) == recipe.resourceAt ? recipe.resourceSlack : 0;
    const uint32_t rawSize = AlignPe(bytes.size() + slack, kPeFileAlignment);
    PutLe(&file, header + 16, rawSize, 4);
    PutLe(&file, header + 20, file.size(), 4);
    PutLe(&file, header + 36, 0x40000040, 4);
    file += bytes;
    file.resize(file.size() - bytes.size() + rawSize, '\0');
    rva = AlignPe(rva + bytes.size(), kPeSectionAlignment);
  }
  PutLe(&file, layout.SizeOfImage(), rva, 4);
  if (!recipe.extras.empty()) {
    PutLe(&file, layout.Coff() + 8, file.size(), 4);
    PutLe(&file, layout.Coff() + 12, 1, 4);
    file += recipe.extras;
  }
  PutLe(&file, layout.Checksum(), recipe.checksum, 4);
  return file;
}

inline emulated::ResourceKey NumberedKey(uint16_t type, uint16_t name, uint16_t language) {
  using emulated::ResourceName;
  return {ResourceName::Number(type), ResourceName::Number(name), ResourceName::Number(language)};
}

// A program's usual resources: an icon group 128 of two images, a named type, strings.
inline emulated::ResourceTable SampleResources() {
  using emulated::ResourceName;
  emulated::ResourceTable table;
  table[NumberedKey(3, 1, 1033)] = {std::string(40, 'a'), 0};
  table[NumberedKey(3, 2, 1033)] = {std::string(77, 'b'), 0};
  table[NumberedKey(14, 128, 1033)] = {std::string(34, 'g'), 0};
  table[NumberedKey(6, 7, 1033)] = {std::string(18, 's'), 1252};
  table[NumberedKey(6, 7, 2052)] = {std::string(22, 'z'), 936};
  table[{ResourceName::Text(u"AVI"), ResourceName::Number(142), ResourceName::Number(1033)}] = {
      std::string(301, 'v'), 0};
  table[{ResourceName::Text(u"TEXT"), ResourceName::Text(u"LICENSE"), ResourceName::Number(0)}] = {
      "licence", 0};
  return table;
}

}  // namespace setup::testing
