/*
 * Turns the bytes of a resource section into a ResourceTable and back. Reading descends from the
 * root through type, name and language, filling one key on the way down, and fetches each leaf's
 * bytes through the caller's callback. Writing groups the flat table by the same levels, plans
 * every offset, then fills a zeroed buffer of exactly the planned size. Offsets within the tree
 * count from its first byte; only the data entries hold image addresses. The reader checks bounds
 * because its input may be damaged, while the builder relies on the table's order.
 */
#include "platform/emulated/PeResourceTree.h"

#include <vector>

#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr int kLanguageLevel = 2;
// Directories may be shared between entries, which would let a small damaged tree name an
// enormous number of resources; no program holds anywhere near this many entries.
constexpr size_t kMaxEntriesVisited = size_t{1} << 20;
// Resource data is aligned so that every resource starts on a boundary its readers expect.
constexpr size_t kDataAlignment = 8;

// Callers check the bounds first. Without the cast to uint8_t, a signed char such as 0x80 would
// widen to a negative int and overwrite the high byte.
uint16_t Le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

uint32_t Le32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Le16(bytes, at)) | static_cast<uint32_t>(Le16(bytes, at + 2)) << 16;
}

void Put16(std::string* out, size_t at, uint16_t value) {
  (*out)[at] = static_cast<char>(value & 0xFF);
  (*out)[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string* out, size_t at, uint32_t value) {
  Put16(out, at, static_cast<uint16_t>(value & 0xFFFF));
  Put16(out, at + 2, static_cast<uint16_t>(value >> 16));
}

// For an alignment of 8, 13 becomes 16 and 16 stays 16.
size_t AlignUp(size_t value, size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Reads one tree per object: the entry count and the remaining data allowance run on through the
// whole recursion and are not reset. It keeps references and pointers to what it is given, so
// those must outlive it.
class CTreeReader {
 public:
  CTreeReader(std::string_view tree, const RvaReader& readData, uint64_t dataLimit,
              ResourceTable* table, std::string* error)
      : tree(tree), readData(readData), dataLeft(dataLimit), table(table), error(error) {}

  // The key is passed by value, so each level fills its own part without disturbing its caller's.
  // Because the level is checked before each descent, a directory that points back to itself ends
  // in an error, not in endless recursion.
  bool ReadDirectory(uint32_t offset, int level, ResourceKey key) {
    if (!Fits(offset, kDirectoryHeaderSize)) return Fail("a resource directory lies outside");
    // Named and numbered entries are counted separately but lie in one array; each entry's own
    // flag tells its kind. Counts of 2 and 3 mean 5 entries, or 40 bytes.
    const size_t count = size_t{Le16(tree, offset + 12)} + Le16(tree, offset + 14);
    const size_t entries = offset + kDirectoryHeaderSize;
    if (!Fits(entries, count * kDirectoryEntrySize))
      return Fail("a resource directory's entries lie outside");
    // Charged on each visit, not once per distinct directory, and before the entries are followed,
    // so sharing a directory does not evade the limit.
    visited += count;
    if (visited > kMaxEntriesVisited) return Fail("the resource tree has too many entries");

    for (size_t i = 0; i < count; ++i) {
      const size_t at = entries + i * kDirectoryEntrySize;
      ResourceName name;
      if (!ReadName(Le32(tree, at), &name)) return false;
      (level == 0 ? key.type : level == 1 ? key.name : key.language) = name;
      const uint32_t target = Le32(tree, at + 4);
      const bool isDirectory = (target & win::kImageResourceDataIsDirectory) != 0;
      const uint32_t targetOffset = target & ~win::kImageResourceDataIsDirectory;
      // Directories are required at levels 0 and 1 and leaves at level 2, so a key reaching
      // ReadLeaf has all three parts set.
      if (level < kLanguageLevel) {
        if (!isDirectory) return Fail("a resource lies above the language level");
        if (!ReadDirectory(targetOffset, level + 1, key)) return false;
      } else {
        if (isDirectory) return Fail("the resource tree is deeper than three levels");
        if (!ReadLeaf(targetOffset, key)) return false;
      }
    }
    return true;
  }

 private:
  bool Fail(const char* why) {
    *error = std::string("damaged resource tree: ") + why;
    return false;
  }

  bool Fits(uint64_t offset, uint64_t size) const {
    // Written as a subtraction so that no sum can overflow: in a tree of 100 bytes, 16 bytes at
    // offset 90 fail because only 10 remain.
    return offset <= tree.size() && size <= tree.size() - offset;
  }

  bool ReadName(uint32_t field, ResourceName* name) {
    if ((field & win::kImageResourceNameIsString) == 0) {
      if (field > 0xFFFF) return Fail("a resource number is out of range");
      *name = ResourceName::Number(static_cast<uint16_t>(field));
      return true;
    }
    const size_t offset = field & ~win::kImageResourceNameIsString;
    if (!Fits(offset, 2)) return Fail("a resource name lies outside");
    // The length counts UTF-16 units, not bytes, and no terminator follows the text.
    const size_t length = Le16(tree, offset);
    if (!Fits(offset + 2, length * 2)) return Fail("a resource name lies outside");
    std::u16string text(length, u'\0');
    for (size_t i = 0; i < length; ++i)
      text[i] = static_cast<char16_t>(Le16(tree, offset + 2 + i * 2));
    *name = ResourceName::Text(std::move(text));
    return true;
  }

  bool ReadLeaf(uint32_t offset, const ResourceKey& key) {
    if (!Fits(offset, kDataEntrySize)) return Fail("a resource's data entry lies outside");
    const uint32_t rva = Le32(tree, offset);
    const uint32_t size = Le32(tree, offset + 4);
    // Compared before subtracting, since the unsigned allowance would wrap, and charged before the
    // bytes are fetched. With a limit of 1000, a second leaf of 600 bytes fails because 400 are
    // left.
    if (size > dataLeft) return Fail("the resources are larger than the file");
    dataLeft -= size;
    ResourceData data;
    data.codePage = Le32(tree, offset + 8);
    if (!readData(rva, size, &data.bytes)) return Fail("a resource's data lies outside the file");
    // emplace leaves an existing entry alone, so a repeated key is reported and does not silently
    // replace the first.
    if (!table->emplace(key, std::move(data)).second) return Fail("a resource is named twice");
    return true;
  }

  std::string_view tree;
  const RvaReader& readData;
  uint64_t dataLeft;
  ResourceTable* table;
  std::string* error;
  size_t visited = 0;
};

// The tree grouped by its levels, in the directory's order (the table's own).
struct LanguageNode {
  // The nodes borrow pointers into the table, which must stay alive and unchanged while they are
  // used.
  const ResourceName* language;
  const ResourceData* data;
};
struct NameNode {
  const ResourceName* name;
  std::vector<LanguageNode> languages;
};
struct TypeNode {
  const ResourceName* type;
  std::vector<NameNode> names;
};

// One pass that compares each key only with the last group, so equal types, and equal names within
// a type, must be neighbours in the table. A new type starts with no names, so a name repeated
// under it still gets its own node.
std::vector<TypeNode> GroupByLevel(const ResourceTable& table) {
  std::vector<TypeNode> types;
  for (const auto& [key, data] : table) {
    if (types.empty() || *types.back().type != key.type) types.push_back({&key.type, {}});
    std::vector<NameNode>& names = types.back().names;
    if (names.empty() || *names.back().name != key.name) names.push_back({&key.name, {}});
    names.back().languages.push_back({&key.language, &data});
  }
  return types;
}

size_t DirectorySize(size_t entries) {
  return kDirectoryHeaderSize + entries * kDirectoryEntrySize;
}

// Build may run only once per object, because Plan appends to the offset lists.
class CSectionBuilder {
 public:
  CSectionBuilder(const ResourceTable& table, uint32_t sectionRva)
      : types(GroupByLevel(table)), sectionRva(sectionRva) {}

  std::string Build() {
    Plan();
    out.assign(size, '\0');
    // Leaves and data are handed out in the same nested order in which Plan counted them; changing
    // one loop means changing the other.
    size_t nextLeaf = 0;
    size_t nextData = dataAt;
    WriteHeader(0, types);
    for (size_t t = 0; t < types.size(); ++t) {
      WriteEntry(0, t, *types[t].type, kDirectory | typeDirectories[t]);
      WriteHeader(typeDirectories[t], types[t].names);
      for (size_t n = 0; n < types[t].names.size(); ++n) {
        const NameNode& name = types[t].names[n];
        const size_t directory = nameDirectories[t][n];
        WriteEntry(typeDirectories[t], n, *name.name, kDirectory | directory);
        WriteHeader(directory, name.languages);
        for (size_t l = 0; l < name.languages.size(); ++l) {
          const LanguageNode& language = name.languages[l];
          const size_t leaf = leavesAt + nextLeaf++ * kDataEntrySize;
          WriteEntry(directory, l, *language.language, leaf);
          const std::string& bytes = language.data->bytes;
          // The only place where the section's address enters: data at offset 0x120 of a section
          // at 0x5000 is recorded as 0x5120.
          Put32(&out, leaf, static_cast<uint32_t>(sectionRva + nextData));
          Put32(&out, leaf + 4, static_cast<uint32_t>(bytes.size()));
          Put32(&out, leaf + 8, language.data->codePage);
          out.replace(nextData, bytes.size(), bytes);
          // Empty data does not advance the position, so its address is also that of the next
          // resource, or the section's end.
          nextData = AlignUp(nextData + bytes.size(), kDataAlignment);
        }
      }
    }
    for (const auto& [text, at] : strings) {
      Put16(&out, at, static_cast<uint16_t>(text.size()));
      for (size_t i = 0; i < text.size(); ++i) Put16(&out, at + 2 + i * 2, text[i]);
    }
    return out;
  }

 private:
  static constexpr uint32_t kDirectory = win::kImageResourceDataIsDirectory;

  // Directories breadth first, then the leaves' data entries, the names and the data.
  void Plan() {
    // One numbered type, name and language with 5 bytes of data give directories at 0, 24 and 48,
    // the data entry at 72, the data at 88 and a size of 96. An empty table gives a bare 16-byte
    // root.
    size_t at = DirectorySize(types.size());
    size_t leaves = 0;
    for (const TypeNode& type : types) {
      typeDirectories.push_back(at);
      at += DirectorySize(type.names.size());
    }
    // A second pass, because the first name directory's offset is known only once every type
    // directory has been placed.
    for (const TypeNode& type : types) {
      nameDirectories.emplace_back();
      for (const NameNode& name : type.names) {
        nameDirectories.back().push_back(at);
        at += DirectorySize(name.languages.size());
        leaves += name.languages.size();
      }
    }
    leavesAt = at;
    at += leaves * kDataEntrySize;
    for (const TypeNode& type : types) {
      AddString(*type.type, &at);
      for (const NameNode& name : type.names) {
        AddString(*name.name, &at);
        for (const LanguageNode& language : name.languages) AddString(*language.language, &at);
      }
    }
    dataAt = AlignUp(at, kDataAlignment);
    at = dataAt;
    for (const TypeNode& type : types)
      for (const NameNode& name : type.names)
        for (const LanguageNode& language : name.languages)
          at = AlignUp(at + language.data->bytes.size(), kDataAlignment);
    size = at;
  }

  // Numbers are stored in the entry itself and need no string. Equal texts share one copy,
  // whatever level they occur on; a text of 5 units takes 12 bytes.
  void AddString(const ResourceName& name, size_t* at) {
    if (name.isNumber || strings.count(name.text) != 0) return;
    strings[name.text] = *at;
    *at += 2 + name.text.size() * 2;
  }

  template <typename Children>
  void WriteHeader(size_t at, const Children& children) {
    // The counts describe the children's order but do not create it: the format expects the named
    // ones first.
    uint16_t named = 0;
    for (const auto& child : children)
      if (!NameOf(child).isNumber) ++named;
    Put16(&out, at + 12, named);
    Put16(&out, at + 14, static_cast<uint16_t>(children.size() - named));
  }

  // These overloads let the one WriteHeader template serve all three levels.
  static const ResourceName& NameOf(const TypeNode& node) { return *node.type; }
  static const ResourceName& NameOf(const NameNode& node) { return *node.name; }
  static const ResourceName& NameOf(const LanguageNode& node) { return *node.language; }

  void WriteEntry(size_t directory, size_t index, const ResourceName& name, size_t target) {
    const size_t at = directory + kDirectoryHeaderSize + index * kDirectoryEntrySize;
    // Plan must already have placed the text: the map's operator[] would give an unknown one
    // offset 0, which is the root directory.
    Put32(&out, at,
          name.isNumber
              ? name.number
              : win::kImageResourceNameIsString | static_cast<uint32_t>(strings[name.text]));
    Put32(&out, at + 4, static_cast<uint32_t>(target));
  }

  const std::vector<TypeNode> types;
  const uint32_t sectionRva;
  std::vector<size_t> typeDirectories;
  std::vector<std::vector<size_t>> nameDirectories;
  std::map<std::u16string, size_t> strings;
  size_t leavesAt = 0;
  size_t dataAt = 0;
  size_t size = 0;
  std::string out;
};

}  // namespace

bool ReadResourceTree(std::string_view tree, const RvaReader& readData, uint64_t dataLimit,
                      ResourceTable* table, std::string* error) {
  // Filled aside and moved over at the end, so a failure leaves the caller's table as it was.
  ResourceTable read;
  CTreeReader reader(tree, readData, dataLimit, &read, error);
  if (!reader.ReadDirectory(0, 0, ResourceKey())) return false;
  *table = std::move(read);
  return true;
}

// The root directory is the section's first byte, so sectionRva is also the address for the
// resource data directory.
std::string BuildResourceSection(const ResourceTable& table, uint32_t sectionRva) {
  return CSectionBuilder(table, sectionRva).Build();
}

}  // namespace setup::emulated
