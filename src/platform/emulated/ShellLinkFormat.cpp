/*
 * Turns a link's fields into the bytes of a shell link file and back. Writing puts a CWriter
 * through the fixed header, the link information and the strings in one pass, with flag bits
 * worked out beforehand from which fields are filled. Reading takes the same order with a CReader
 * that checks every length against the bytes left, and hands the link information block to
 * ReadLinkInfo, which follows offsets inside it. No part of the format names itself, so both
 * directions must agree on the flags and the order.
 */
#include "platform/emulated/ShellLinkFormat.h"

#include <array>
#include <limits>

#include "platform/emulated/AnsiCodePage.h"

namespace setup::emulated {

namespace {

// The sum of the fixed fields: 4 size + 16 class + 4 flags + 4 attributes + 24 times + 4 file size
// + 4 icon index + 4 show command + 2 hot key + 10 reserved = 76 bytes.
constexpr uint32_t kHeaderSize = 0x4C;
// The link class {00021401-0000-0000-C000-000000000046} as it is stored.
constexpr std::array<uint8_t, 16> kLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Link flags.
constexpr uint32_t kHasLinkTargetIdList = 0x01;
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kHasRelativePath = 0x08;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
// Decides how the counted strings are stored: set, their counts are UTF-16 units of two bytes
// each; clear, they are bytes in the ANSI code page.
constexpr uint32_t kIsUnicode = 0x80;

// Link information.
constexpr uint32_t kLinkInfoHeaderSize = 0x1C;
// A header of at least this size has room for two more offsets, to UTF-16 texts, from byte 28 on.
constexpr uint32_t kLinkInfoHeaderSizeWithUnicode = 0x24;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr uint32_t kCommonNetworkRelativeLink = 0x02;
constexpr uint32_t kVolumeIdHeaderSize = 0x10;
// A label offset of exactly this value is no offset to an ANSI label: the field after it then
// holds the offset of a UTF-16 label.
constexpr uint32_t kVolumeLabelUnicodeMarker = 0x14;

// Appends numbers low byte first, whatever the byte order of the host, so 0x4C as U32 becomes 4C
// 00 00 00. It checks nothing; sizes and offsets must be worked out by the caller before they are
// written.
class CWriter {
 public:
  // Only the low 16 bits are stored; the wider parameter just saves callers a cast.
  void U16(uint32_t value) {
    for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  }
  void U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  }
  void U64(uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  }
  void Raw(const std::string& text) { bytes += text; }
  void ZeroTerminated(const std::string& text) {
    bytes += text;
    bytes.push_back('\0');
  }
  // A counted string: its length in UTF-16 units, then the units; longer texts are cut at
  // what the count can say.
  void Counted(const std::string& text, uint32_t codePage) {
    std::u16string wide = AnsiToUtf16(text, codePage);
    // Without the cut a text of 70000 units would get the count 70000 - 65536 = 4464 while all its
    // units followed, and a reader would take the rest for the next part.
    if (wide.size() > std::numeric_limits<uint16_t>::max())
      wide.resize(std::numeric_limits<uint16_t>::max());
    U16(static_cast<uint32_t>(wide.size()));
    for (char16_t unit : wide) U16(unit);
  }
  std::string bytes;
};

// Reads forward through bytes it does not own, so the string has to outlive the reader. Each read
// checks the room first and leaves the position where it was when its own check fails.
class CReader {
 public:
  explicit CReader(const std::string& bytes) : bytes(bytes) {}

  // The position never passes the end, so the subtraction cannot wrap; adding count to the
  // position instead could overflow for huge counts.
  bool Has(size_t count) const { return count <= bytes.size() - position; }
  bool U16(uint32_t* value) { return Number(2, value); }
  bool U32(uint32_t* value) { return Number(4, value); }
  bool U64(uint64_t* value) {
    // The low half is stored first, which makes two 32-bit reads equal to one little-endian 64-bit
    // read.
    uint32_t low = 0, high = 0;
    if (!U32(&low) || !U32(&high)) return false;
    *value = static_cast<uint64_t>(high) << 32 | low;
    return true;
  }
  bool Skip(size_t count) {
    if (!Has(count)) return false;
    position += count;
    return true;
  }
  // Some writers count a terminator into the string; the text ends at the first one, as
  // the shell reads it.
  bool Counted(bool unicode, uint32_t codePage, std::string* text) {
    if (!CountedRaw(unicode, codePage, text)) return false;
    const size_t end = text->find('\0');
    if (end != std::string::npos) text->resize(end);
    return true;
  }
  // Reads the 16-bit count and then the text, terminators included. The count is in bytes for ANSI
  // and in units for UTF-16, so a count of 5 takes 5 or 10 bytes.
  bool CountedRaw(bool unicode, uint32_t codePage, std::string* text) {
    uint32_t count = 0;
    if (!U16(&count)) return false;
    if (!unicode) {
      if (!Has(count)) return false;
      *text = bytes.substr(position, count);
      position += count;
      return true;
    }
    // Having checked the room for all units here, the loop below can ignore the result of each
    // U16.
    if (!Has(size_t{count} * 2)) return false;
    std::u16string wide;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t unit = 0;
      U16(&unit);
      wide.push_back(static_cast<char16_t>(unit));
    }
    Utf16ToAnsi(wide, codePage, text);
    return true;
  }
  size_t Position() const { return position; }

 private:
  bool Number(int size, uint32_t* value) {
    if (!Has(static_cast<size_t>(size))) return false;
    *value = 0;
    // Starts at the highest byte and shifts it up as the lower ones join: 34 12 gives 0x12, then
    // 0x1234. The cast to uint8_t keeps bytes from 0x80 on from being sign-extended over the
    // higher bits.
    for (int i = size - 1; i >= 0; --i)
      *value = *value << 8 | static_cast<uint8_t>(bytes[position + static_cast<size_t>(i)]);
    position += static_cast<size_t>(size);
    return true;
  }

  const std::string& bytes;
  size_t position = 0;
};

// Little-endian number at offset of a block already known to hold it.
uint32_t NumberAt(const std::string& block, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<uint8_t>(block[offset + static_cast<size_t>(i)]);
  return value;
}

// A zero-terminated text inside block from offset; false when it has no terminator there.
bool AnsiAt(const std::string& block, size_t offset, std::string* text) {
  if (offset >= block.size()) return false;
  // The search must stay inside the block: a text that runs to its end without a zero is refused
  // rather than cut.
  const size_t end = block.find('\0', offset);
  if (end == std::string::npos) return false;
  *text = block.substr(offset, end - offset);
  return true;
}

// The UTF-16 counterpart of AnsiAt: collects units up to the first zero unit and converts them to
// the code page. The text is written only when the terminator was found.
bool WideAt(const std::string& block, size_t offset, uint32_t codePage, std::string* text) {
  std::u16string wide;
  for (;; offset += 2) {
    // Also ends the loop for an unterminated text, and when a single odd byte is left.
    if (offset + 2 > block.size()) return false;
    const auto unit = static_cast<char16_t>(static_cast<uint8_t>(block[offset]) |
                                            static_cast<uint8_t>(block[offset + 1]) << 8);
    if (unit == 0) break;
    wide.push_back(unit);
  }
  Utf16ToAnsi(wide, codePage, text);
  return true;
}

// Fills the volume fields, the network mark and the target from one link information block. The
// block includes its leading size field, and its header offsets count from there, while the label
// offset counts from the start of the volume part. The link may be partly filled when it fails.
bool ReadLinkInfo(const std::string& info, uint32_t codePage, ShellLinkData* link,
                  std::string* error) {
  auto fail = [&](const char* what) {
    *error = std::string("link information: ") + what;
    return false;
  };
  // Makes the fixed reads at bytes 4 to 27 valid, as NumberAt does no checking of its own.
  if (info.size() < kLinkInfoHeaderSize) return fail("shorter than its header");
  const uint32_t headerSize = NumberAt(info, 4);
  const uint32_t flags = NumberAt(info, 8);
  const uint32_t volumeOffset = NumberAt(info, 12);
  const uint32_t localPathOffset = NumberAt(info, 16);
  const uint32_t suffixOffset = NumberAt(info, 24);
  if (headerSize < kLinkInfoHeaderSize || headerSize > info.size())
    return fail("header size out of range");
  link->networkTarget = (flags & kCommonNetworkRelativeLink) != 0;
  std::string suffix;
  if (suffixOffset != 0 && !AnsiAt(info, suffixOffset, &suffix))
    return fail("common path suffix out of range");
  // Without a local base path there is nothing to join the suffix to; the block is still valid,
  // and the target stays empty.
  if ((flags & kVolumeIdAndLocalBasePath) == 0) return true;

  // Covers the 16 bytes the next three reads need. Adding as size_t keeps a large 32-bit offset
  // from wrapping to a small one where size_t is wider.
  if (volumeOffset + size_t{kVolumeIdHeaderSize} > info.size()) return fail("volume out of range");
  link->driveType = NumberAt(info, volumeOffset + 4);
  link->driveSerialNumber = NumberAt(info, volumeOffset + 8);
  const uint32_t labelOffset = NumberAt(info, volumeOffset + 12);
  if (labelOffset == kVolumeLabelUnicodeMarker) {
    // The real label offset is in the field at byte 16, so the volume part needs 20 bytes instead
    // of 16; the order of the two conditions keeps that field from being read before the room is
    // known.
    if (volumeOffset + size_t{kVolumeLabelUnicodeMarker} > info.size() ||
        !WideAt(info, volumeOffset + size_t{NumberAt(info, volumeOffset + 16)}, codePage,
                &link->volumeLabel))
      return fail("volume label out of range");
  } else if (!AnsiAt(info, volumeOffset + size_t{labelOffset}, &link->volumeLabel)) {
    return fail("volume label out of range");
  }

  std::string path;
  // The UTF-16 path, where there is one, says what the ANSI one may have lost.
  const uint32_t wideOffset = headerSize >= kLinkInfoHeaderSizeWithUnicode ? NumberAt(info, 28) : 0;
  // Zero means no UTF-16 path, either because the header is too short to have the field or because
  // the field says so; the ANSI path is then required.
  if (wideOffset != 0) {
    if (!WideAt(info, wideOffset, codePage, &path)) return fail("local base path out of range");
  } else if (!AnsiAt(info, localPathOffset, &path)) {
    return fail("local base path out of range");
  }
  link->target = path + suffix;
  return true;
}

}  // namespace

// Builds the whole file in memory. A part whose field is empty is left out together with its flag;
// without a target the volume fields are not written either. The counted strings are converted
// from the code page to UTF-16, while label and target go into the link information as ANSI bytes.
std::string WriteShellLink(const ShellLinkData& link, uint32_t codePage) {
  uint32_t flags = kIsUnicode;
  if (!link.target.empty()) flags |= kHasLinkInfo;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.relativePath.empty()) flags |= kHasRelativePath;
  if (!link.workingDirectory.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.iconLocation.empty()) flags |= kHasIconLocation;

  CWriter out;
  out.U32(kHeaderSize);
  for (uint8_t byte : kLinkClsid) out.bytes.push_back(static_cast<char>(byte));
  out.U32(flags);
  out.U32(link.fileAttributes);
  out.U64(link.times.creation);
  out.U64(link.times.lastAccess);
  out.U64(link.times.lastWrite);
  out.U32(link.fileSize);
  out.U32(static_cast<uint32_t>(link.iconIndex));
  out.U32(link.showCommand);
  out.U16(link.hotKey);
  // This and the next two numbers are the 10 reserved bytes that end the header; ReadShellLink
  // skips them.
  out.U16(0);
  out.U32(0);
  out.U32(0);

  if ((flags & kHasLinkInfo) != 0) {
    // All offsets are fixed before a byte is written. With the label "DATA" and the target
    // "C:\a.txt" the volume takes 16 + 4 + 1 = 21 bytes, the path starts at 28 + 21 = 49, the
    // suffix at 49 + 8 + 1 = 58, and the block is 59 bytes long.
    const uint32_t volumeSize =
        kVolumeIdHeaderSize + static_cast<uint32_t>(link.volumeLabel.size()) + 1;
    const uint32_t volumeOffset = kLinkInfoHeaderSize;
    const uint32_t pathOffset = volumeOffset + volumeSize;
    const uint32_t suffixOffset = pathOffset + static_cast<uint32_t>(link.target.size()) + 1;
    const uint32_t size = suffixOffset + 1;
    out.U32(size);
    out.U32(kLinkInfoHeaderSize);
    out.U32(kVolumeIdAndLocalBasePath);
    out.U32(volumeOffset);
    out.U32(pathOffset);
    out.U32(0);  // no network share
    out.U32(suffixOffset);
    out.U32(volumeSize);
    out.U32(link.driveType);
    out.U32(link.driveSerialNumber);
    // The label follows directly on the volume header, so its offset is the header's size.
    out.U32(kVolumeIdHeaderSize);
    out.ZeroTerminated(link.volumeLabel);
    out.ZeroTerminated(link.target);
    // The empty common path suffix: a lone terminator, the one byte that the size counts after
    // suffixOffset.
    out.ZeroTerminated("");
  }
  // A string carries no mark of which one it is; readers tell by the flags and this order, so the
  // order is part of the format.
  if ((flags & kHasName) != 0) out.Counted(link.description, codePage);
  if ((flags & kHasRelativePath) != 0) out.Counted(link.relativePath, codePage);
  if ((flags & kHasWorkingDir) != 0) out.Counted(link.workingDirectory, codePage);
  if ((flags & kHasArguments) != 0) out.Counted(link.arguments, codePage);
  if ((flags & kHasIconLocation) != 0) out.Counted(link.iconLocation, codePage);
  out.U32(0);  // the terminal block of the extra data
  return out.bytes;
}

// Checks the header, then walks the optional parts in file order. On failure the link keeps what
// was read up to then, so callers should use it only after true. Bytes after the last string are
// not looked at.
bool ReadShellLink(const std::string& bytes, uint32_t codePage, ShellLinkData* link,
                   std::string* error) {
  *link = ShellLinkData();
  // The type has a fixed drive as its default, which suits writing; a file without volume
  // information must not claim one.
  link->driveType = 0;
  auto fail = [&](const std::string& what) {
    *error = what;
    return false;
  };
  CReader in(bytes);
  uint32_t headerSize = 0;
  if (!in.U32(&headerSize) || headerSize != kHeaderSize || !in.Has(kHeaderSize - 4))
    return fail("not a link file: bad header size");
  for (size_t i = 0; i < kLinkClsid.size(); ++i) {
    if (static_cast<uint8_t>(bytes[4 + i]) != kLinkClsid[i])
      return fail("not a link file: another class");
  }
  // The check of the full 76 bytes above lets the header reads from here on go without looking at
  // their results.
  in.Skip(kLinkClsid.size());
  uint32_t flags = 0, iconIndex = 0, hotKey = 0;
  in.U32(&flags);
  in.U32(&link->fileAttributes);
  in.U64(&link->times.creation);
  in.U64(&link->times.lastAccess);
  in.U64(&link->times.lastWrite);
  in.U32(&link->fileSize);
  in.U32(&iconIndex);
  // The index is signed in the link but stored as 32 plain bits: FF FF FF FF comes back as -1.
  link->iconIndex = static_cast<int32_t>(iconIndex);
  in.U32(&link->showCommand);
  in.U16(&hotKey);
  link->hotKey = static_cast<uint16_t>(hotKey);
  in.Skip(10);

  if ((flags & kHasLinkTargetIdList) != 0) {
    uint32_t idListSize = 0;
    // The size of the ID list does not count its own two bytes, unlike that of the link
    // information below.
    if (!in.U16(&idListSize) || !in.Skip(idListSize)) return fail("ID list runs past the end");
    link->hasIdList = true;
  }
  if ((flags & kHasLinkInfo) != 0) {
    // Taken before the size is read, because the size and the offsets inside the block count from
    // this point. An infoSize below 4 would make infoSize - 4 wrap around.
    const size_t start = in.Position();
    uint32_t infoSize = 0;
    if (!in.U32(&infoSize) || infoSize < 4 || !in.Skip(infoSize - 4))
      return fail("link information runs past the end");
    if (!ReadLinkInfo(bytes.substr(start, infoSize), codePage, link, error)) return false;
  }
  const bool unicode = (flags & kIsUnicode) != 0;
  // The rows are in the order the strings have in the file and must stay in step with
  // WriteShellLink.
  const struct {
    uint32_t flag;
    std::string* field;
    const char* name;
  } strings[] = {{kHasName, &link->description, "description"},
                 {kHasRelativePath, &link->relativePath, "relative path"},
                 {kHasWorkingDir, &link->workingDirectory, "working folder"},
                 {kHasArguments, &link->arguments, "arguments"},
                 {kHasIconLocation, &link->iconLocation, "icon location"}};
  for (const auto& string : strings) {
    if ((flags & string.flag) != 0 && !in.Counted(unicode, codePage, string.field))
      return fail(std::string(string.name) + " runs past the end");
  }
  return true;
}

}  // namespace setup::emulated
