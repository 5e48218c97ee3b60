#include "icons/IconFile.h"

#include <algorithm>
#include <new>
#include <span>

#include "framework/WinApp.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"

namespace setup {

namespace {

// The messages are Chinese whatever the system's code page, so they go out as UTF-16.
constexpr std::u16string_view kOpenFailed = u"图标文件打开时出错!";
constexpr std::u16string_view kAllocateFailed = u"图标分配内存时出错!";
constexpr std::u16string_view kHeaderReadFailed = u"读图标文件头时出错!";
constexpr std::u16string_view kReallocateFailed = u"图标内存重新分配出错!";
constexpr std::u16string_view kDirectoryAllocateFailed = u"图标文件内存重新分配出错!";
constexpr std::u16string_view kDirectoryReadFailed = u"读图标文件时出错!";
constexpr std::u16string_view kSeekFailed = u"图标内容定位时出错!";
constexpr std::u16string_view kImageReadFailed = u"读图标内容出错!";
constexpr std::u16string_view kConvertFailed = u"图标内部格式转换出错!";
constexpr std::u16string_view kCreateFailed = u"文件建立时出错!";
constexpr std::u16string_view kHeaderWriteFailed = u"写图标文件头时出错!";

// More image bytes than any icon file holds. Images may overlap in the file, so their sum is
// not bounded by its size; without this a small file could ask for gigabytes.
constexpr uint64_t kMaxImageBytes = 64ull << 20;

void ShowMessage(std::u16string_view text, const std::string& path) {
  if (CWinApp* app = CurrentApp()) app->MessageBox(text, path, win::kMbOk);
}

uint16_t Le16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}
uint32_t Le32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
void PutLe16(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}
void PutLe32(uint8_t* bytes, uint32_t value) {
  PutLe16(bytes, value);
  PutLe16(bytes + 2, value >> 16);
}

bool ReadWord(IFile& file, uint16_t* value) {
  uint8_t bytes[2];
  if (file.Read(bytes, sizeof bytes) != sizeof bytes) return false;
  *value = Le16(bytes);
  return true;
}

bool WriteAll(IFile& file, const void* bytes, size_t size) {
  return file.Write(bytes, size) == size;
}

// Fields of the bitmap header used for the directory entry, 0 where the image is too short
// to hold them (only a resource built in memory can be).
constexpr size_t kPlanesAt = 12;
constexpr size_t kBitCountAt = 14;
constexpr size_t kSizeImageAt = 20;
uint16_t HeaderWord(const IconImage& image, size_t at) {
  return image.bits && image.byteCount >= at + 2 ? Le16(&image.bits[at]) : 0;
}

// The images WriteIconFile writes: imageCount, or as many as there are when it says more.
uint32_t WrittenCount(const IconResource& resource) {
  return static_cast<uint32_t>(std::min<size_t>(resource.imageCount, resource.images.size()));
}

}  // namespace

int CIconFile::ReadIconHeader(IFile& file) {
  uint16_t reserved = 0;
  uint16_t type = 0;
  uint16_t count = 0;
  if (!ReadWord(file, &reserved) || reserved != 0) return -1;
  if (!ReadWord(file, &type) || type != 1) return -1;
  if (!ReadWord(file, &count)) return -1;
  return count;
}

bool CIconFile::WriteIconHeader(IFile& file, uint32_t count) {
  uint8_t field[2];
  for (const uint32_t value : {0u, 1u, count}) {
    PutLe16(field, value);
    if (!WriteAll(file, field, sizeof field)) return false;
  }
  return true;
}

uint32_t CIconFile::ImageDataOffset(const IconResource& resource, uint32_t index) const {
  uint32_t offset = kHeaderSize + kDirectoryEntrySize * WrittenCount(resource);
  const size_t before = std::min<size_t>(index, resource.images.size());
  for (size_t i = 0; i < before; ++i) offset += resource.images[i].byteCount;
  return offset;
}

bool CIconFile::BindImagePointers(IconImage* image) const {
  if (image == nullptr) return false;
  image->header = image->xorBits = image->andBits = nullptr;
  if (!image->bits) return false;
  const std::span<const uint8_t> bytes(image->bits.get(), image->byteCount);
  DibHeader header;
  if (!dib.ReadHeader(bytes, &header)) return false;  // too short for its header
  // A header that says it is shorter than the fields just read is not a BITMAPINFOHEADER
  // (nor is a compressed image, whose first bytes make an absurd size).
  if (header.biSize < DibHeader::kSize) return false;

  // Empty and upside-down bitmaps have no place in an icon, and a negative height would put
  // the mask before the colour bitmap.
  const int32_t height = header.biHeight / 2;
  if (header.biWidth <= 0 || height <= 0) return false;
  const int64_t line = dib.BytesPerLine(header);
  if (line <= 0) return false;  // no bits per pixel

  // Each step is checked before the next is added, so no sum can wrap.
  const uint64_t size = image->byteCount;
  const uint64_t xorOffset = dib.FindDibBits(header);
  if (xorOffset > size || static_cast<uint64_t>(line) > size) return false;
  const uint64_t andOffset = xorOffset + static_cast<uint64_t>(line) * height;
  const uint64_t maskLine = (static_cast<uint64_t>(header.biWidth) + 31) / 32 * 4;
  if (andOffset > size || maskLine * height > size - andOffset) return false;

  image->width = static_cast<uint32_t>(header.biWidth);
  image->height = static_cast<uint32_t>(height);
  image->colors = uint32_t{header.biPlanes} * header.biBitCount;
  image->header = bytes.data();
  image->xorBits = bytes.data() + xorOffset;
  image->andBits = bytes.data() + andOffset;
  return true;
}

std::unique_ptr<IconResource> CIconFile::ReadIconFile(const std::string& path) {
  uint32_t error = 0;
  // The file and every buffer below are released on each way out.
  const std::unique_ptr<IFile> file = Os().Files().Open(path, FileAccess::Read, &error);
  if (!file) {
    ShowMessage(kOpenFailed, path);
    return nullptr;
  }
  std::unique_ptr<IconResource> resource(new (std::nothrow) IconResource);
  if (!resource) {
    ShowMessage(kAllocateFailed, path);
    return nullptr;
  }
  const int count = ReadIconHeader(*file);
  if (count < 0) {
    ShowMessage(kHeaderReadFailed, path);
    return nullptr;
  }

  // A directory longer than the file would fail to read anyway; finding that out first keeps a
  // count the file does not back from sizing the resource and the directory.
  const int64_t fileSize = file->Size();
  const uint64_t directorySize = uint64_t{kDirectoryEntrySize} * static_cast<uint32_t>(count);
  if (fileSize < 0 || kHeaderSize + directorySize > static_cast<uint64_t>(fileSize)) {
    ShowMessage(kDirectoryReadFailed, path);
    return nullptr;
  }
  try {
    resource->images.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    ShowMessage(kReallocateFailed, path);
    return nullptr;
  }
  resource->imageCount = static_cast<uint32_t>(count);
  resource->icoFileName = path.substr(0, win::kMaxPath - 1);

  const size_t directoryBytes = static_cast<size_t>(directorySize);
  const std::unique_ptr<uint8_t[]> directory(new (std::nothrow) uint8_t[directoryBytes]);
  if (!directory) {
    ShowMessage(kDirectoryAllocateFailed, path);
    return nullptr;
  }
  if (file->Read(directory.get(), directoryBytes) != directoryBytes) {
    ShowMessage(kDirectoryReadFailed, path);
    return nullptr;
  }

  uint64_t imageBytes = 0;
  for (size_t i = 0; i < resource->images.size(); ++i) {
    const uint8_t* entry = &directory[i * kDirectoryEntrySize];
    const uint32_t size = Le32(entry + 8);
    const uint32_t offset = Le32(entry + 12);
    // Data past the end of the file would come up short; it is not allocated first.
    if (uint64_t{offset} + size > static_cast<uint64_t>(fileSize)) {
      ShowMessage(kImageReadFailed, path);
      return nullptr;
    }
    imageBytes += size;
    IconImage& image = resource->images[i];
    if (imageBytes <= kMaxImageBytes) image.bits.reset(new (std::nothrow) uint8_t[size]);
    if (!image.bits) {
      ShowMessage(kReallocateFailed, path);
      return nullptr;
    }
    image.byteCount = size;
    if (!file->Seek(offset)) {
      ShowMessage(kSeekFailed, path);
      return nullptr;
    }
    if (file->Read(image.bits.get(), size) != size) {
      ShowMessage(kImageReadFailed, path);
      return nullptr;
    }
    if (!BindImagePointers(&image)) {
      ShowMessage(kConvertFailed, path);
      return nullptr;
    }
  }
  return resource;
}

void CIconFile::WriteIconFile(const IconResource& resource, const std::string& path) {
  uint32_t error = 0;
  const std::unique_ptr<IFile> file = Os().Files().Open(path, FileAccess::Write, &error);
  if (!file) {
    ShowMessage(kCreateFailed, path);
    return;
  }
  const uint32_t count = WrittenCount(resource);
  if (!WriteIconHeader(*file, count)) {
    ShowMessage(kHeaderWriteFailed, path);
    return;
  }

  // The rest fails silently: the caller has no use for a partly written file's reason.
  for (uint32_t i = 0; i < count; ++i) {
    const IconImage& image = resource.images[i];
    const uint16_t planes = HeaderWord(image, kPlanesAt);
    const uint16_t bitCount = HeaderWord(image, kBitCountAt);
    const uint32_t bitsPerPixel = uint32_t{planes} * bitCount;
    uint8_t entry[kDirectoryEntrySize] = {};
    entry[0] = static_cast<uint8_t>(image.width);  // 256 pixels are written as 0
    entry[1] = static_cast<uint8_t>(image.height);
    entry[2] = bitsPerPixel < 8 ? static_cast<uint8_t>(1u << bitsPerPixel) : 0;
    PutLe16(entry + 4, planes);
    PutLe16(entry + 6, bitCount);
    PutLe32(entry + 8, image.byteCount);
    PutLe32(entry + 12, ImageDataOffset(resource, i));
    if (!WriteAll(*file, entry, sizeof entry)) return;
  }

  // Each image goes out with biSizeImage 0, written around the field rather than into the
  // image, which stays as it was read.
  static constexpr uint8_t kZeroSizeImage[4] = {};
  for (uint32_t i = 0; i < count; ++i) {
    const IconImage& image = resource.images[i];
    if (image.byteCount == 0) continue;
    if (!image.bits) return;  // only a resource built in memory can lack the bytes it counts
    const uint8_t* bytes = image.bits.get();
    if (image.byteCount < kSizeImageAt + sizeof kZeroSizeImage) {
      if (!WriteAll(*file, bytes, image.byteCount)) return;
      continue;
    }
    constexpr size_t kAfter = kSizeImageAt + sizeof kZeroSizeImage;
    if (!WriteAll(*file, bytes, kSizeImageAt) ||
        !WriteAll(*file, kZeroSizeImage, sizeof kZeroSizeImage) ||
        !WriteAll(*file, bytes + kAfter, image.byteCount - kAfter))
      return;
  }
}

void CIconFile::FreeIconResource(std::unique_ptr<IconResource> resource) {
  resource.reset();
}

}  // namespace setup
