/*
 * Encodes canvases as BMP and ICO files and indexed frames as an AVI clip, all in memory, and
 * writes finished bytes to disk. The encoders build their headers with CWriter, which stores
 * numbers low byte first, and share InfoHeader for the bitmap header each format embeds. BMP and
 * ICO sizes are worked out beforehand, while AVI chunks get theirs filled in when they are closed.
 * EncodeAvi compresses all frames with EncodeRle8 first, because its headers need the size of the
 * largest one.
 */
#include "FileFormats.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace assetgen {

namespace {

// A growing byte buffer. Chunks are remembered by offset, which stays valid when the vector
// reallocates, and must be closed in the reverse order of opening.
class CWriter {
 public:
  void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // The array type admits only tags of four characters plus the terminator, which is not written.
  void FourCc(const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(tag[i]));
  }
  void Append(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  size_t Size() const { return bytes.size(); }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Opens a chunk and returns the place of its size field.
  size_t BeginChunk(const char (&tag)[5]) {
    FourCc(tag);
    size_t at = Size();
    U32(0);
    return at;
  }
  void EndChunk(size_t sizeAt) {
    // The size leaves out the tag and the size field itself. With the field at 4 and five bytes of
    // data, 13 - 4 - 4 = 5 is stored, then one zero makes the length even. That padding is not in
    // the chunk's own size but does count in the enclosing chunk, which closes later.
    PatchU32(sizeAt, static_cast<uint32_t>(Size() - sizeAt - 4));
    if (Size() % 2) U8(0);
  }
  size_t BeginList(const char (&chunk)[5], const char (&kind)[5]) {
    size_t at = BeginChunk(chunk);
    // The kind tag comes after the size field and so counts as part of the list's data.
    FourCc(kind);
    return at;
  }

  std::vector<uint8_t> bytes;
};

// Writes the 40 bytes of a BITMAPINFOHEADER. A positive height means that the rows run from the
// bottom up, the order in which all the encoders here supply them.
void InfoHeader(CWriter& w, int width, int height, int bitCount, uint32_t compression,
                uint32_t imageSize, uint32_t colorsUsed) {
  w.U32(40);
  w.U32(static_cast<uint32_t>(width));
  w.U32(static_cast<uint32_t>(height));
  w.U16(1);
  w.U16(static_cast<uint32_t>(bitCount));
  w.U32(compression);
  w.U32(imageSize);
  w.U32(2835);  // 72 dots per inch
  w.U32(2835);
  w.U32(colorsUsed);
  w.U32(0);
}

uint8_t Channel(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const CCanvas& canvas) {
  std::vector<uint8_t> pixels = canvas.ToBgr24();
  CWriter w;
  w.U8('B');
  w.U8('M');
  w.U32(static_cast<uint32_t>(14 + 40 + pixels.size()));
  w.U32(0);
  // The pixels follow the two headers directly, as 24-bit images carry no palette.
  w.U32(14 + 40);
  InfoHeader(w, canvas.Width(), canvas.Height(), 24, 0, static_cast<uint32_t>(pixels.size()), 0);
  w.Append(pixels);
  return w.bytes;
}

std::vector<uint8_t> EncodeIco(const std::vector<CCanvas>& images) {
  std::vector<std::vector<uint8_t>> encoded;
  for (const CCanvas& image : images) {
    // Width serves for both dimensions, so the images must be square.
    int n = image.Width();
    CWriter w;
    // One bit per pixel, padded to four bytes per row: 16 pixels take 4 bytes, 48 take 8.
    size_t maskStride = ((n + 31) / 32) * 4;
    uint32_t size = static_cast<uint32_t>(n * n * 4 + maskStride * n);
    // An icon's header gives twice the height, because the colour rows and the mask rows count as
    // one stacked image.
    InfoHeader(w, n, n * 2, 32, 0, size, 0);
    for (int y = n - 1; y >= 0; --y) {
      for (int x = 0; x < n; ++x) {
        const Color& c = image.At(x, y);
        w.U8(Channel(c.b));
        w.U8(Channel(c.g));
        w.U8(Channel(c.r));
        w.U8(Channel(c.a));
      }
    }
    // The AND mask: set where the image is transparent, for systems that ignore alpha.
    for (int y = n - 1; y >= 0; --y) {
      std::vector<uint8_t> row(maskStride, 0);
      for (int x = 0; x < n; ++x) {
        // The leftmost pixel is the highest bit of its byte.
        if (image.At(x, y).a < 0.5) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      w.Append(row);
    }
    encoded.push_back(std::move(w.bytes));
  }
  CWriter w;
  w.U16(0);
  w.U16(1);
  w.U16(static_cast<uint32_t>(images.size()));
  // Image data starts after the 6-byte header and one 16-byte entry per image, at 54 for three
  // images. Each entry then moves the offset on by its image's size, so the images must be
  // appended in the same order.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    int n = images[i].Width();
    // The field is a single byte. A width of 256 is cut to 0, which is how the format writes 256;
    // larger images do not fit.
    w.U8(static_cast<uint32_t>(n));
    w.U8(static_cast<uint32_t>(n));
    w.U8(0);
    w.U8(0);
    w.U16(1);
    w.U16(32);
    w.U32(static_cast<uint32_t>(encoded[i].size()));
    w.U32(offset);
    offset += static_cast<uint32_t>(encoded[i].size());
  }
  for (const auto& image : encoded) w.Append(image);
  return w.bytes;
}

// Expects width * height indices, top row first. The row 5 5 5 7 8 9 9 becomes the pairs 3,5 1,7
// 1,8 2,9 followed by the end marker.
std::vector<uint8_t> EncodeRle8(const std::vector<uint8_t>& topDown, int width, int height) {
  std::vector<uint8_t> out;
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = topDown.data() + static_cast<size_t>(y) * width;
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      if (run >= 2) {
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(row[x]);
        x += run;
        continue;
      }
      // Gather pixels that do not repeat; absolute mode needs at least three of them.
      int literal = 1;
      // Stops before a pixel that equals its successor, so that the next round can code the pair
      // as a run. The row's last pixel has no successor and is taken in.
      while (x + literal < width && literal < 255 &&
             (x + literal + 1 >= width || row[x + literal] != row[x + literal + 1])) {
        ++literal;
      }
      // After a zero byte the values 0, 1 and 2 mean end of line, end of bitmap and a move, so
      // shorter stretches go out as runs of one.
      if (literal >= 3) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(literal));
        out.insert(out.end(), row + x, row + x + literal);
        // Absolute stretches are padded to an even length; 7 8 9 is stored as 0 3 7 8 9 0.
        if (literal % 2) out.push_back(0);
        x += literal;
      } else {
        out.push_back(1);
        out.push_back(row[x]);
        x += 1;
      }
    }
    out.push_back(0);
    out.push_back(y == 0 ? 1 : 0);  // end of line; end of bitmap after the top row
  }
  return out;
}

std::vector<uint8_t> EncodeAvi(const AviClip& clip) {
  std::vector<std::vector<uint8_t>> frames;
  size_t largest = 0;
  for (const IndexedFrame& frame : clip.frames) {
    frames.push_back(EncodeRle8(frame.indices, clip.width, clip.height));
    largest = std::max(largest, frames.back().size());
  }
  uint32_t frameCount = static_cast<uint32_t>(frames.size());
  uint32_t colors = static_cast<uint32_t>(clip.palette.size());
  constexpr uint32_t kRle8 = 1;
  constexpr uint32_t kHasIndex = 0x10;
  constexpr uint32_t kKeyFrame = 0x10;

  CWriter w;
  size_t riff = w.BeginList("RIFF", "AVI ");
  size_t hdrl = w.BeginList("LIST", "hdrl");
  size_t avih = w.BeginChunk("avih");
  // Microseconds per frame, 125000 at 8 frames per second. The rate must not be zero.
  w.U32(1000000 / clip.framesPerSecond);
  // An upper bound for the data rate, as if every frame were as big as the largest.
  w.U32(static_cast<uint32_t>(largest * clip.framesPerSecond));
  w.U32(0);
  w.U32(kHasIndex);
  w.U32(frameCount);
  w.U32(0);
  w.U32(1);  // streams
  w.U32(static_cast<uint32_t>(largest));
  w.U32(static_cast<uint32_t>(clip.width));
  w.U32(static_cast<uint32_t>(clip.height));
  for (int i = 0; i < 4; ++i) w.U32(0);
  w.EndChunk(avih);

  size_t strl = w.BeginList("LIST", "strl");
  size_t strh = w.BeginChunk("strh");
  w.FourCc("vids");
  w.FourCc("mrle");
  w.U32(0);  // flags
  w.U16(0);  // priority
  w.U16(0);  // language
  w.U32(0);  // initial frames
  // The frame rate is the rate field below divided by this scale.
  w.U32(1);  // scale
  w.U32(static_cast<uint32_t>(clip.framesPerSecond));
  w.U32(0);  // start
  w.U32(frameCount);
  w.U32(static_cast<uint32_t>(largest));
  w.U32(0xFFFFFFFF);  // default quality
  w.U32(0);           // sample size: frames vary
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<uint32_t>(clip.width));
  w.U16(static_cast<uint32_t>(clip.height));
  w.EndChunk(strh);
  size_t strf = w.BeginChunk("strf");
  InfoHeader(w, clip.width, clip.height, 8, kRle8, static_cast<uint32_t>(largest), colors);
  for (const auto& rgb : clip.palette) {
    // The palette holds red, green, blue; the file wants blue, green, red and a zero byte, right
    // after the bitmap header.
    w.U8(rgb[2]);
    w.U8(rgb[1]);
    w.U8(rgb[0]);
    w.U8(0);
  }
  w.EndChunk(strf);
  w.EndChunk(strl);
  w.EndChunk(hdrl);

  size_t movi = w.BeginList("LIST", "movi");
  size_t moviTag = movi + 4;  // index offsets count from the list's 'movi' tag
  std::vector<std::pair<uint32_t, uint32_t>> index;
  for (const auto& frame : frames) {
    // Taken before the chunk is opened, so the offset points at the frame's own tag: the first is
    // 4, just past 'movi'. The size is that of the data without header or padding.
    index.emplace_back(static_cast<uint32_t>(w.Size() - moviTag),
                       static_cast<uint32_t>(frame.size()));
    size_t chunk = w.BeginChunk("00dc");
    w.Append(frame);
    w.EndChunk(chunk);
  }
  w.EndChunk(movi);

  size_t idx1 = w.BeginChunk("idx1");
  for (auto [offset, size] : index) {
    w.FourCc("00dc");
    // Each frame is compressed without reference to another, so every one can be marked as a key
    // frame.
    w.U32(kKeyFrame);
    w.U32(offset);
    w.U32(size);
  }
  w.EndChunk(idx1);
  w.EndChunk(riff);
  return w.bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps bytes of value 10 from being expanded on Windows. The folder must exist; if
  // the file cannot be opened, the write does nothing and the result is false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace assetgen
