/*
 * Appends the parts of a GIF file to a byte vector, in the order of the calls. GifHeader creates
 * the vector and must come first; a control extension goes before the graphic it applies to. No
 * function writes the trailer 0x3B, so a test adds it or leaves it out on purpose. Sizes and
 * positions are not checked, which lets tests build files that break the limits.
 */
#pragma once

// Small GIF files assembled block by block for the walk tests. The image
// data is a placeholder run of sub-blocks: the walk never decodes it.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sonavi::graphics::testing {

using GifBytes = std::vector<std::uint8_t>;

// Low byte first, as GIF stores its numbers: 5000 (0x1388) becomes 0x88, 0x13.
inline void Gif16(GifBytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Signature and screen descriptor; tableBits > 0 adds a global table of
// 2^tableBits entries, entry i = (i, 2i, 3i).
inline GifBytes GifHeader(int width, int height, int tableBits = 1, int backgroundIndex = 0,
                          char version = '9') {
  GifBytes out = {'G', 'I', 'F', '8', static_cast<std::uint8_t>(version), 'a'};
  Gif16(out, width);
  Gif16(out, height);
  // Bit 7 announces the table and the low three bits hold tableBits - 1, so tableBits may be at
  // most 8: 0x87 for 256 entries.
  out.push_back(tableBits > 0 ? static_cast<std::uint8_t>(0x80 | (tableBits - 1)) : 0);
  out.push_back(static_cast<std::uint8_t>(backgroundIndex));
  out.push_back(0);
  for (int i = 0; tableBits > 0 && i < (1 << tableBits); ++i) {
    out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                           static_cast<std::uint8_t>(3 * i)});
  }
  return out;
}

inline void GifControl(GifBytes& out, int delay, int disposal, int transparent = -1) {
  out.insert(out.end(), {0x21, 0xF9, 0x04});
  // Disposal sits above the two lowest bits and bit 0 marks the transparent index as valid:
  // disposal 3 with an index gives 0x0D.
  out.push_back(static_cast<std::uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0)));
  Gif16(out, delay);
  out.push_back(static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0));
  out.push_back(0);
}

// Sizes must lie in 1..255, since a size byte of 0 ends the chain. {5, 2} writes 10 bytes, the end
// marker included.
inline void GifSubBlocks(GifBytes& out, std::initializer_list<int> chunkSizes) {
  for (int n : chunkSizes) {
    out.push_back(static_cast<std::uint8_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(i + 1));
  }
  out.push_back(0);
}

inline void GifImage(GifBytes& out, int left, int top, int width, int height, int localTableBits = 0,
                     std::initializer_list<int> chunks = {3}) {
  out.push_back(0x2C);
  Gif16(out, left);
  Gif16(out, top);
  Gif16(out, width);
  Gif16(out, height);
  out.push_back(localTableBits > 0 ? static_cast<std::uint8_t>(0x80 | (localTableBits - 1)) : 0);
  for (int i = 0; localTableBits > 0 && i < 3 * (1 << localTableBits); ++i) out.push_back(0x55);
  out.push_back(2);  // LZW minimum code size
  GifSubBlocks(out, chunks);
}

inline void GifApplication(GifBytes& out) {
  out.insert(out.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
  GifSubBlocks(out, {3});
}

inline void GifComment(GifBytes& out) {
  out.insert(out.end(), {0x21, 0xFE});
  GifSubBlocks(out, {5, 2});
}

inline void GifPlainText(GifBytes& out) {
  out.insert(out.end(), {0x21, 0x01, 0x0C});
  for (int i = 0; i < 12; ++i) out.push_back(1);
  GifSubBlocks(out, {4});
}

}  // namespace sonavi::graphics::testing
