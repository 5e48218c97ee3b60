// The file formats the resource compiler takes: 24-bit bitmap files, icon files with 32-bit
// images, and an AVI clip of 8-bit RLE frames that the animation control plays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

std::vector<uint8_t> EncodeBmp24(const CCanvas& canvas);

// One image per canvas (square, at most 255 pixels), each 32 bits per pixel with an AND mask
// taken from alpha.
std::vector<uint8_t> EncodeIco(const std::vector<CCanvas>& images);

struct IndexedFrame {
  std::vector<uint8_t> indices;  // top-down, width * height
};

struct AviClip {
  int width = 0;
  int height = 0;
  int framesPerSecond = 10;
  std::vector<std::array<uint8_t, 3>> palette;  // RGB, at most 256 entries
  std::vector<IndexedFrame> frames;
};

// RLE8 of one bottom-up frame: every row ends with an end-of-line, the frame with end-of-bitmap.
std::vector<uint8_t> EncodeRle8(const std::vector<uint8_t>& topDown, int width, int height);

std::vector<uint8_t> EncodeAvi(const AviClip& clip);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace assetgen
