// The resource tree of a program file (type, name, language) as plain data: read from the
// bytes of a resource section, and built into new ones. Reading is bounds-checked throughout,
// since the program files come from a medium.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace setup::emulated {

// The name of a resource at one level of the tree: a number, or a UTF-16 text.
struct ResourceName {
  bool isNumber = true;
  uint16_t number = 0;
  std::u16string text;  // when not a number

  static ResourceName Number(uint16_t number) { return {true, number, {}}; }
  static ResourceName Text(std::u16string text) { return {false, 0, std::move(text)}; }

  // The directory's order: texts before numbers, texts by code unit, numbers ascending.
  std::strong_ordering operator<=>(const ResourceName& other) const {
    if (isNumber != other.isNumber)
      return isNumber ? std::strong_ordering::greater : std::strong_ordering::less;
    if (isNumber) return number <=> other.number;
    return text.compare(other.text) <=> 0;
  }
  bool operator==(const ResourceName& other) const = default;
};

struct ResourceKey {
  ResourceName type, name, language;
  auto operator<=>(const ResourceKey& other) const = default;
  bool operator==(const ResourceKey& other) const = default;
};

struct ResourceData {
  std::string bytes;
  uint32_t codePage = 0;
  bool operator==(const ResourceData& other) const = default;
};

using ResourceTable = std::map<ResourceKey, ResourceData>;

// Gives the size bytes of the file at a relative virtual address, or false when they do not
// lie within the file.
using RvaReader = std::function<bool(uint32_t rva, uint32_t size, std::string* bytes)>;

// Reads the three-level tree whose root is at the start of tree (the resource directory's
// bytes up to the end of its section). A leaf's data is read through readData, whose total may
// not exceed dataLimit bytes. False, with the reason, for a tree that points outside its bytes,
// has another shape than type, name and language, or names one resource twice.
bool ReadResourceTree(std::string_view tree, const RvaReader& readData, uint64_t dataLimit,
                      ResourceTable* table, std::string* error);

// The bytes of a resource section for the table, to be placed at sectionRva.
std::string BuildResourceSection(const ResourceTable& table, uint32_t sectionRva);

}  // namespace setup::emulated
