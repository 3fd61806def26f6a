#pragma once

// Small BMP files written byte by byte for the graphics tests.

#include <cstdint>
#include <optional>
#include <vector>

namespace sonavi::graphics::testing {

struct BmpLayout {
  bool fileHeader = true;
  std::uint32_t headerSize = 40;  // 12 writes a core header
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;
  std::vector<std::uint32_t> masks;          // after a 40-byte header, or inside a longer one
  std::vector<std::uint8_t> colourTable;     // raw entries
  std::vector<std::uint8_t> gap;             // bytes between colour table and pixels
  std::vector<std::uint8_t> pixels;          // raw rows, padding included
  std::optional<std::uint32_t> pixelOffset;  // default: where the pixels are
};

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::vector<std::uint8_t> BuildBmp(const BmpLayout& s) {
  std::vector<std::uint8_t> info;
  Put32(info, s.headerSize);
  if (s.headerSize == 12) {
    Put16(info, static_cast<std::uint32_t>(s.width));
    Put16(info, static_cast<std::uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bitCount);
  } else {
    Put32(info, static_cast<std::uint32_t>(s.width));
    Put32(info, static_cast<std::uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bitCount);
    Put32(info, s.compression);
    Put32(info, s.imageSize);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, s.coloursUsed);
    Put32(info, 0);
    for (std::uint32_t m : s.masks) Put32(info, m);
    while (info.size() < s.headerSize) info.push_back(0);
  }
  info.insert(info.end(), s.colourTable.begin(), s.colourTable.end());
  info.insert(info.end(), s.gap.begin(), s.gap.end());

  std::vector<std::uint8_t> out;
  if (s.fileHeader) {
    const auto offset = static_cast<std::uint32_t>(14 + info.size());
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(14 + info.size() + s.pixels.size()));
    Put32(out, 0);
    Put32(out, s.pixelOffset.value_or(offset));
  }
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  return out;
}

// A colour table entry as files store it (blue, green, red, 0).
inline void AddEntry(std::vector<std::uint8_t>& table, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  table.insert(table.end(), {b, g, r, 0});
}

}  // namespace sonavi::graphics::testing
