#include "platform/emulated/PeFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

constexpr size_t kDosLfanewAt = 0x3C;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kDataDirectorySize = 8;
constexpr size_t kDebugEntrySize = 28;
constexpr size_t kDebugEntryRawOffsetAt = 24;
// The loader's own limit.
constexpr size_t kMaxSections = 96;
constexpr char kResourceSectionName[] = ".rsrc";

uint16_t Le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

uint32_t Le32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Le16(bytes, at)) | static_cast<uint32_t>(Le16(bytes, at + 2)) << 16;
}

void Put32(std::string* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t AlignUp(uint64_t value, uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

bool IsPowerOfTwo(uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

struct Section {
  size_t header = 0;  // where its header lies in the file
  uint32_t virtualSize = 0;
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;

  // A zero virtual size means the raw size, as linkers of old wrote it.
  uint64_t VirtualEnd() const {
    return uint64_t{virtualAddress} + (virtualSize != 0 ? virtualSize : rawSize);
  }
  uint64_t RawEnd() const { return rawSize == 0 ? 0 : uint64_t{rawOffset} + rawSize; }
  bool Holds(uint32_t rva) const { return rva >= virtualAddress && rva < VirtualEnd(); }
};

// The headers of a program file, checked to lie within it.
struct Headers {
  size_t coff = 0;
  size_t optional = 0;
  size_t directories = 0;
  uint32_t directoryCount = 0;
  size_t sectionTable = 0;
  uint32_t sectionAlignment = 0;
  uint32_t fileAlignment = 0;
  uint32_t sizeOfHeaders = 0;
  uint32_t sizeOfImage = 0;
  size_t checksumAt = 0;
  std::vector<Section> sections;
  uint64_t dataEnd = 0;  // the end of the sections' bytes in the file; after it come extras

  size_t SizeOfImageAt() const { return optional + 56; }
  size_t DirectoryAt(uint32_t index) const { return directories + index * kDataDirectorySize; }
};

bool Fail(std::string* error, const char* why) {
  *error = why;
  return false;
}

bool Fits(std::string_view file, uint64_t offset, uint64_t size) {
  return offset <= file.size() && size <= file.size() - offset;
}

bool ParseHeaders(std::string_view file, Headers* h, std::string* error) {
  if (!Fits(file, 0, kDosLfanewAt + 4) || Le16(file, 0) != win::kImageDosSignature)
    return Fail(error, "not a program file: no MZ header");
  const uint32_t lfanew = Le32(file, kDosLfanewAt);
  if (!Fits(file, lfanew, 4 + kCoffHeaderSize) || Le32(file, lfanew) != win::kImageNtSignature)
    return Fail(error, "not a program file: no PE header");
  h->coff = lfanew + 4;
  const size_t sectionCount = Le16(file, h->coff + 2);
  const size_t optionalSize = Le16(file, h->coff + 16);
  h->optional = h->coff + kCoffHeaderSize;
  if (sectionCount == 0 || sectionCount > kMaxSections)
    return Fail(error, "damaged program file: bad section count");
  if (!Fits(file, h->optional, optionalSize) || optionalSize < 2)
    return Fail(error, "damaged program file: the optional header lies outside");

  const uint16_t magic = Le16(file, h->optional);
  size_t countAt = 0;
  if (magic == win::kImageNtOptionalHdr32Magic) {
    countAt = 92;
  } else if (magic == win::kImageNtOptionalHdr64Magic) {
    countAt = 108;
  } else {
    return Fail(error, "not a program file: unknown optional header");
  }
  if (optionalSize < countAt + 4) return Fail(error, "damaged program file: short optional header");
  h->directoryCount = Le32(file, h->optional + countAt);
  h->directories = h->optional + countAt + 4;
  // The resource entry must be there to be set; making room for it would move the sections.
  if (h->directoryCount <= win::kImageDirectoryEntryResource ||
      uint64_t{h->directoryCount} * kDataDirectorySize > optionalSize - countAt - 4)
    return Fail(error, "damaged program file: the data directories lie outside");
  h->sectionAlignment = Le32(file, h->optional + 32);
  h->fileAlignment = Le32(file, h->optional + 36);
  h->sizeOfImage = Le32(file, h->SizeOfImageAt());
  h->sizeOfHeaders = Le32(file, h->optional + 60);
  h->checksumAt = h->optional + 64;
  if (!IsPowerOfTwo(h->fileAlignment) || !IsPowerOfTwo(h->sectionAlignment) ||
      h->fileAlignment > 0x10000 || h->sectionAlignment < h->fileAlignment)
    return Fail(error, "damaged program file: bad alignment");

  h->sectionTable = h->optional + optionalSize;
  if (!Fits(file, h->sectionTable, sectionCount * kSectionHeaderSize) ||
      h->sectionTable + sectionCount * kSectionHeaderSize > h->sizeOfHeaders)
    return Fail(error, "damaged program file: the section table lies outside");
  h->dataEnd = std::min<uint64_t>(h->sizeOfHeaders, file.size());
  for (size_t i = 0; i < sectionCount; ++i) {
    Section s;
    s.header = h->sectionTable + i * kSectionHeaderSize;
    s.virtualSize = Le32(file, s.header + 8);
    s.virtualAddress = Le32(file, s.header + 12);
    s.rawSize = Le32(file, s.header + 16);
    s.rawOffset = Le32(file, s.header + 20);
    if (s.rawSize != 0 && !Fits(file, s.rawOffset, s.rawSize))
      return Fail(error, "damaged program file: a section lies outside the file");
    if (s.VirtualEnd() > UINT32_MAX)
      return Fail(error, "damaged program file: a section lies outside the address space");
    // Sections that share addresses make an address name two places: the loader refuses such
    // an image, and a rebuilt tree could land where no reader looks.
    for (const Section& other : h->sections) {
      if (s.virtualAddress < s.VirtualEnd() && other.virtualAddress < other.VirtualEnd() &&
          s.virtualAddress < other.VirtualEnd() && other.virtualAddress < s.VirtualEnd())
        return Fail(error, "damaged program file: two sections share addresses");
    }
    h->dataEnd = std::max(h->dataEnd, s.RawEnd());
    h->sections.push_back(s);
  }
  return true;
}

const Section* SectionHolding(const Headers& h, uint32_t rva) {
  for (const Section& s : h.sections)
    if (s.Holds(rva)) return &s;
  return nullptr;
}

// The file offset of size bytes at rva, when they lie in one section's bytes in the file.
bool MapRva(const Headers& h, uint32_t rva, uint32_t size, size_t* offset) {
  const Section* s = SectionHolding(h, rva);
  if (s == nullptr) return false;
  const uint64_t within = rva - s->virtualAddress;
  if (within > s->rawSize || size > s->rawSize - within) return false;
  *offset = static_cast<size_t>(s->rawOffset + within);
  return true;
}

bool ReadTree(std::string_view file, const Headers& h, ResourceTable* table, std::string* error) {
  table->clear();
  const uint32_t rva = Le32(file, h.DirectoryAt(win::kImageDirectoryEntryResource));
  const uint32_t size = Le32(file, h.DirectoryAt(win::kImageDirectoryEntryResource) + 4);
  if (rva == 0 || size == 0) return true;
  const Section* s = SectionHolding(h, rva);
  const uint64_t within = s == nullptr ? 0 : rva - s->virtualAddress;
  if (s == nullptr || within >= s->rawSize)
    return Fail(error, "damaged resource tree: its directory lies outside the file");
  const std::string_view tree = file.substr(s->rawOffset + within, s->rawSize - within);
  const RvaReader readData = [&](uint32_t dataRva, uint32_t dataSize, std::string* bytes) {
    // Empty data needs no bytes: the writer may place it at the very end of its section.
    if (dataSize == 0) {
      bytes->clear();
      return true;
    }
    size_t offset = 0;
    if (!MapRva(h, dataRva, dataSize, &offset)) return false;
    bytes->assign(file.substr(offset, dataSize));
    return true;
  };
  // A leaf's data is copied for each leaf that names it; the file's size bounds the total.
  return ReadResourceTree(tree, readData, file.size(), table, error);
}

// The section that holds the resources and nothing else: the directory at its start and no
// other data directory (all but the certificate's are addresses) inside it.
bool HoldsOnlyResources(std::string_view file, const Headers& h, const Section& s) {
  if (s.rawSize == 0) return false;
  // Its bytes are rebuilt where they lie: they may share the file with nothing else.
  if (s.rawOffset < h.sizeOfHeaders) return false;
  for (const Section& other : h.sections)
    if (&other != &s && other.rawSize != 0 && other.rawOffset < s.RawEnd() &&
        s.rawOffset < other.RawEnd())
      return false;
  if (Le32(file, h.DirectoryAt(win::kImageDirectoryEntryResource)) != s.virtualAddress)
    return false;
  for (uint32_t i = 0; i < h.directoryCount; ++i) {
    if (i == win::kImageDirectoryEntryResource || i == win::kImageDirectoryEntrySecurity) continue;
    const uint32_t rva = Le32(file, h.DirectoryAt(i));
    if (rva != 0 && s.Holds(rva)) return false;
  }
  return true;
}

// The room before the next section's address, into which a rebuilt section may grow.
uint64_t VirtualRoom(const Headers& h, const Section& s) {
  uint64_t next = UINT32_MAX;
  for (const Section& other : h.sections)
    if (other.virtualAddress > s.virtualAddress)
      next = std::min<uint64_t>(next, other.virtualAddress);
  return next - s.virtualAddress;
}

bool IsLast(const Headers& h, const Section& s) {
  for (const Section& other : h.sections) {
    if (&other == &s) continue;
    if (other.virtualAddress >= s.virtualAddress || other.RawEnd() > s.rawOffset) return false;
  }
  return true;
}

void WriteSectionHeader(std::string* out, const Section& s) {
  Put32(out, s.header + 8, s.virtualSize);
  Put32(out, s.header + 12, s.virtualAddress);
  Put32(out, s.header + 16, s.rawSize);
  Put32(out, s.header + 20, s.rawOffset);
}

// File offsets that pointed past the sections move with the bytes there.
void MoveExtras(std::string* out, const Headers& h, int64_t delta) {
  if (delta == 0) return;
  const auto shift = [&](size_t at) {
    const uint32_t offset = Le32(*out, at);
    if (offset != 0 && offset >= h.dataEnd) Put32(out, at, static_cast<uint32_t>(offset + delta));
  };
  shift(h.coff + 8);  // the COFF symbol table
  if (h.directoryCount > win::kImageDirectoryEntrySecurity)
    shift(h.DirectoryAt(win::kImageDirectoryEntrySecurity));  // a file offset, not an address
  if (h.directoryCount > win::kImageDirectoryEntryDebug) {
    const uint32_t rva = Le32(*out, h.DirectoryAt(win::kImageDirectoryEntryDebug));
    const uint32_t size = Le32(*out, h.DirectoryAt(win::kImageDirectoryEntryDebug) + 4);
    size_t at = 0;
    // A section may map the directory onto the headers, whose fields are no debug entries.
    if (rva != 0 && MapRva(h, rva, size, &at) && at >= h.sizeOfHeaders)
      for (size_t e = 0; e + kDebugEntrySize <= size; e += kDebugEntrySize)
        shift(at + e + kDebugEntryRawOffsetAt);
  }
}

}  // namespace

bool ReadPeResources(std::string_view file, ResourceTable* table, std::string* error) {
  Headers h;
  return ParseHeaders(file, &h, error) && ReadTree(file, h, table, error);
}

bool ReplacePeResources(std::string_view file, const ResourceTable& table, std::string* result,
                        std::string* error) {
  Headers h;
  if (!ParseHeaders(file, &h, error)) return false;
  const uint32_t oldRva = Le32(file, h.DirectoryAt(win::kImageDirectoryEntryResource));
  const uint32_t oldSize = Le32(file, h.DirectoryAt(win::kImageDirectoryEntryResource) + 4);
  Section* holder = nullptr;
  if (oldRva != 0 && oldSize != 0) {
    for (Section& s : h.sections)
      if (s.Holds(oldRva)) holder = &s;
    if (holder == nullptr)
      return Fail(error, "damaged resource tree: its directory lies outside every section");
  }
  const bool dedicated = holder != nullptr && HoldsOnlyResources(file, h, *holder);
  // The layout does not depend on the address; only the data entries do.
  const uint64_t length = BuildResourceSection(table, 0).size();
  const std::string_view extras = file.substr(h.dataEnd);

  std::string out;
  Section placed;
  int64_t delta = 0;
  if (dedicated && IsLast(h, *holder)) {
    // The last section grows or shrinks where it is; the extras follow its end.
    placed = *holder;
    placed.rawSize = static_cast<uint32_t>(AlignUp(length, h.fileAlignment));
    out.assign(file.substr(0, placed.rawOffset));
    out += BuildResourceSection(table, placed.virtualAddress);
    out.resize(uint64_t{placed.rawOffset} + placed.rawSize, '\0');
    delta = static_cast<int64_t>(out.size()) - static_cast<int64_t>(h.dataEnd);
    out += extras;
  } else if (dedicated && length <= holder->rawSize && length <= VirtualRoom(h, *holder)) {
    // A section followed by others keeps its place and its size in the file.
    placed = *holder;
    std::string bytes = BuildResourceSection(table, placed.virtualAddress);
    bytes.resize(placed.rawSize, '\0');
    out.assign(file);
    out.replace(placed.rawOffset, placed.rawSize, bytes);
  } else {
    // A new section after the last one.
    const size_t header = h.sectionTable + h.sections.size() * kSectionHeaderSize;
    uint64_t firstRaw = h.sizeOfHeaders;
    for (const Section& s : h.sections)
      if (s.rawSize != 0) firstRaw = std::min<uint64_t>(firstRaw, s.rawOffset);
    if (h.sections.size() == kMaxSections || header + kSectionHeaderSize > firstRaw ||
        !Fits(file, header, kSectionHeaderSize) ||
        file.substr(header, kSectionHeaderSize).find_first_not_of('\0') != std::string_view::npos)
      return Fail(error, "no room in the program file's headers for a resource section");
    // After the headers in memory and in the file, however small the image says it is.
    uint64_t imageEnd = AlignUp(std::max(h.sizeOfImage, h.sizeOfHeaders), h.sectionAlignment);
    for (const Section& s : h.sections)
      imageEnd = std::max(imageEnd, AlignUp(s.VirtualEnd(), h.sectionAlignment));
    const uint64_t rawOffset =
        AlignUp(std::max<uint64_t>(h.dataEnd, h.sizeOfHeaders), h.fileAlignment);
    const uint64_t rawSize = AlignUp(length, h.fileAlignment);
    // Headers that claim far more than the file holds would have the new section start
    // gigabytes past the file's end.
    if (imageEnd + length > UINT32_MAX || rawOffset + rawSize > UINT32_MAX ||
        rawOffset > file.size() + 0x10000)
      return Fail(error, "the program file would grow too large");
    placed.header = header;
    placed.virtualAddress = static_cast<uint32_t>(imageEnd);
    placed.rawOffset = static_cast<uint32_t>(rawOffset);
    placed.rawSize = static_cast<uint32_t>(rawSize);

    out.assign(file.substr(0, h.dataEnd));
    out.resize(rawOffset, '\0');
    out += BuildResourceSection(table, placed.virtualAddress);
    out.resize(rawOffset + rawSize, '\0');
    delta = static_cast<int64_t>(out.size()) - static_cast<int64_t>(h.dataEnd);
    out += extras;

    char name[win::kImageSizeofShortName] = {};
    std::memcpy(name, kResourceSectionName, sizeof kResourceSectionName - 1);
    out.replace(header, sizeof name, name, sizeof name);
    Put32(&out, header + 36, win::kImageScnCntInitializedData | win::kImageScnMemRead);
    const uint16_t count = static_cast<uint16_t>(h.sections.size() + 1);
    out[h.coff + 2] = static_cast<char>(count & 0xFF);
    out[h.coff + 3] = static_cast<char>(count >> 8);
    // Stale resources left in a section of their own could be mistaken for the real ones.
    if (dedicated) std::fill_n(out.begin() + holder->rawOffset, holder->rawSize, '\0');
    h.sections.push_back(placed);
  }
  placed.virtualSize = static_cast<uint32_t>(length);
  WriteSectionHeader(&out, placed);
  for (Section& s : h.sections)
    if (s.header == placed.header) s = placed;

  Put32(&out, h.DirectoryAt(win::kImageDirectoryEntryResource), placed.virtualAddress);
  Put32(&out, h.DirectoryAt(win::kImageDirectoryEntryResource) + 4, placed.virtualSize);
  uint64_t imageEnd = 0;
  for (const Section& s : h.sections)
    imageEnd = std::max(imageEnd, AlignUp(s.VirtualEnd(), h.sectionAlignment));
  Put32(&out, h.SizeOfImageAt(), static_cast<uint32_t>(imageEnd));
  MoveExtras(&out, h, delta);
  // A checksum of 0 means none was set, and the loader checks none.
  if (Le32(out, h.checksumAt) != 0) Put32(&out, h.checksumAt, PeChecksum(out, h.checksumAt));
  *result = std::move(out);
  return true;
}

uint32_t PeChecksum(std::string_view file, size_t checksumOffset) {
  const auto byte = [&](size_t at) -> uint32_t {
    if (at >= file.size() || (at >= checksumOffset && at < checksumOffset + 4)) return 0;
    return static_cast<uint8_t>(file[at]);
  };
  uint32_t sum = 0;
  for (size_t at = 0; at < file.size(); at += 2) {
    sum += byte(at) | byte(at + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return sum + static_cast<uint32_t>(file.size());
}

}  // namespace setup::emulated
