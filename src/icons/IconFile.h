// Icon (.ico) files in memory and on disk. ReadIconFile reads a file into an IconResource, the
// list of its images with each image's bytes exactly as stored; WriteIconFile writes one back,
// the images back to back after the directory. Both tell the user of a failure in a message
// box titled with the file's path, and the caller only sees the outcome.
//
// Ownership: ReadIconFile hands over a std::unique_ptr<IconResource> whose images own their
// bytes. FreeIconResource takes it back and releases everything; letting the pointer go does
// the same. A caller that lowers imageCount to write only the first images need not restore it
// for the release, though the resource's other readers expect it back.
//
// The files come from the setup medium, so reading trusts none of their numbers: the directory,
// every image and every bitmap inside an image must lie within the bytes that hold it, and no
// allocation is sized by a number the file has not backed with bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "icons/DibUtil.h"

namespace setup {

class IFile;

struct IconImage {
  uint32_t width = 0;   // biWidth
  uint32_t height = 0;  // half of biHeight, which counts the colour and the mask bitmap
  uint32_t colors = 0;  // bits per pixel: biPlanes x biBitCount
  // The image's bytes as stored in the file: header, colour table, colour and mask bitmaps.
  std::unique_ptr<uint8_t[]> bits;
  uint32_t byteCount = 0;  // bytes in bits
  // Into bits, set by BindImagePointers; null while unbound.
  const uint8_t* header = nullptr;
  const uint8_t* xorBits = nullptr;  // the colour bitmap, after the header and colour table
  const uint8_t* andBits = nullptr;  // the mask bitmap, after the colour bitmap
};

struct IconResource {
  std::string icoFileName;  // the path the file was read from, at most 259 characters
  std::string dllFileName;  // empty: the icon did not come from a program file
  // The images WriteIconFile writes, the first imageCount of images (at most all of them).
  uint32_t imageCount = 0;
  std::vector<IconImage> images;  // in the order of the file's directory
};

class CIconFile {
 public:
  static constexpr uint32_t kHeaderSize = 6;
  static constexpr uint32_t kDirectoryEntrySize = 16;

  CIconFile() = default;
  CIconFile(const CIconFile&) = delete;
  CIconFile& operator=(const CIconFile&) = delete;
  virtual ~CIconFile() = default;

  // The icon file at path, or null after a failure, which has then been shown.
  std::unique_ptr<IconResource> ReadIconFile(const std::string& path);
  // Creates or replaces the file at path with the first imageCount images, each with
  // biSizeImage 0 in its header; resource itself is left as it is. A failure to create the
  // file or write its header is shown; the outcome is not returned because no caller needs it.
  void WriteIconFile(const IconResource& resource, const std::string& path);

  // The count of the icon header at the file's position, or -1 when the header is short or
  // its reserved field is not 0 or its type not 1 (an icon).
  int ReadIconHeader(IFile& file);
  // Writes reserved 0, type 1 and the low 16 bits of count; true when all six bytes went out.
  bool WriteIconHeader(IFile& file, uint32_t count);
  // Where image index starts in a file WriteIconFile makes of resource: after the header and
  // imageCount directory entries (no more than there are images), behind the images before it.
  uint32_t ImageDataOffset(const IconResource& resource, uint32_t index) const;
  // Fills width, height, colors and the three pointers of an image whose bits and byteCount
  // are set. False, with the pointers null, when there is no image or its bytes do not hold
  // the header, colour table, colour bitmap and mask bitmap that its header describes.
  bool BindImagePointers(IconImage* image) const;
  void FreeIconResource(std::unique_ptr<IconResource> resource);

 private:
  CDibUtil dib;
};

}  // namespace setup
