#pragma once

// A GIF89a encoder for the textbook's animations: one global 256-colour
// table, a looping application extension, and per frame a graphic control
// extension (delay, disposal) and a full-size image compressed with
// variable-width LZW (8-bit minimum code size, codes of up to 12 bits).

#include <cstdint>
#include <string>
#include <vector>

#include "image_files.h"
#include "raster.h"

namespace sonavi::assets {

struct GifFrame {
  Bytes indices;        // width * height palette indices, rows top-down
  int delayHundredths;  // frame time in 1/100 s
};

// frames share the logical screen size; loops endlessly.
Bytes EncodeGif89a(int width, int height, const ColourTable& table, const std::vector<GifFrame>& frames);

// A frame anywhere on the screen, with or without a graphic control
// extension, for animations that exercise the players.
struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  Bytes indices;        // width * height
  bool control = true;  // write a graphic control extension
  int delayHundredths = 10;
  int disposal = 1;           // 0..3
  int transparentIndex = -1;  // -1: none
  bool localTable = false;    // the global table again, as a local one
};

struct GifAnimation {
  int width = 0, height = 0;
  ColourTable table{};
  int backgroundIndex = 0;
  bool loop = true;  // the looping application extension
  std::vector<GifImage> images;
};

Bytes EncodeGif(const GifAnimation& animation);

// Small animations (8 x 6) for the players' tests and the fuzz seeds, in
// the colours of FixturePalette.
struct GifFixture {
  std::string name;
  Bytes bytes;
};
std::vector<GifFixture> GifFixtures();
ColourTable FixturePalette();

// The LZW code stream of one image (without the minimum code size byte and
// the sub-block framing), for tests.
Bytes LzwCompress(const Bytes& indices);

// A fixed palette for quantising drawn frames: a 6 x 6 x 6 colour cube
// (indices 0 to 215) and 40 greys (216 to 255).
ColourTable CubePalette();
// Nearest entry of CubePalette for an 8-bit colour.
std::uint8_t CubeIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// A canvas flattened over background and mapped to CubePalette.
Bytes QuantiseToCube(const Canvas& canvas, Colour background);

}  // namespace sonavi::assets
