/*
 * Encodes palette-index frames as a looping GIF in memory, and supplies the fixed palette and
 * colour matching that produce such frames. A canvas goes through QuantiseToCube, which calls
 * CubeIndex for each pixel; EncodeGif89a writes the header and colour table, then compresses each
 * frame with LzwCompress and cuts the codes into sub-blocks. Frames made by QuantiseToCube must be
 * encoded with the table from CubePalette, or their indices select the wrong colours.
 */
#include "gif_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace sonavi::assets {

namespace {

constexpr int kMinCodeSize = 8;
// Codes 0 to 255 are single bytes, 256 clears the table and 257 ends the stream, so the first
// string gets 258.
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kMaxCode = 4095;

void Put16(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Codes packed least significant bit first.
class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}
  void Write(int code, int width) {
    // Fewer than 8 bits are left from the last call, so at most 7 + 12 bits are pending and 32 are
    // enough.
    buffer_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  void Flush() {
    // The last partial byte is filled up with zero bits.
    if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
    buffer_ = 0;
    bits_ = 0;
  }

 private:
  Bytes& out_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

}  // namespace

Bytes LzwCompress(const Bytes& indices) {
  Bytes out;
  BitWriter writer(out);
  // next[code * 256 + byte]: the code of the string code + byte, 0 when absent.
  std::vector<std::uint16_t> next(static_cast<std::size_t>(kMaxCode + 1) * 256, 0);
  int codeSize = kMinCodeSize + 1;
  int maxCode = kEndCode;
  writer.Write(kClearCode, codeSize);
  if (indices.empty()) {
    writer.Write(kEndCode, codeSize);
    writer.Flush();
    return out;
  }
  // The longest known string is extended until a byte does not fit. For 5, 5, 5 the first 5 is
  // written and 258 comes to mean "5 5"; the rest then matches it, so the codes are 256, 5, 258,
  // 257.
  int current = indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i) {
    const int byte = indices[i];
    const std::size_t slot = static_cast<std::size_t>(current) * 256 + static_cast<std::size_t>(byte);
    if (next[slot] != 0) {
      current = next[slot];
      continue;
    }
    writer.Write(current, codeSize);
    next[slot] = static_cast<std::uint16_t>(++maxCode);
    // The decoder adds its entry one code later, so it widens its codes when
    // the table reaches the next power of two: widen after the code that
    // filled it.
    if (maxCode >= (1 << codeSize)) ++codeSize;
    // Codes cannot exceed 12 bits, so the table restarts here. The clear code still goes out at
    // the old width; the pending byte below begins the next string, so no pixel is lost.
    if (maxCode == kMaxCode) {
      writer.Write(kClearCode, codeSize);
      std::fill(next.begin(), next.end(), 0);
      codeSize = kMinCodeSize + 1;
      maxCode = kEndCode;
    }
    current = byte;
  }
  writer.Write(current, codeSize);
  writer.Write(kEndCode, codeSize);
  writer.Flush();
  return out;
}

// The indices of each frame must number width * height; nothing here checks it.
Bytes EncodeGif89a(int width, int height, const ColourTable& table, const std::vector<GifFrame>& frames) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, width);
  Put16(out, height);
  out.push_back(0xF7);  // global colour table of 256 entries, 8 bits per primary
  out.push_back(0);     // background colour index
  out.push_back(0);     // no aspect ratio
  for (const PaletteEntry& e : table) out.insert(out.end(), {e.r, e.g, e.b});
  // NETSCAPE2.0: loop forever.
  const Bytes loop = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S', 'C', 'A', 'P',
                      'E',  '2',  '.',  '0', 0x03, 0x01, 0,   0,   0};
  out.insert(out.end(), loop.begin(), loop.end());
  for (const GifFrame& frame : frames) {
    // Graphic control extension: disposal 1 (leave in place), no transparency.
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04});
    Put16(out, frame.delayHundredths);
    out.insert(out.end(), {0x00, 0x00});
    // Image descriptor: the whole screen, no local table, not interlaced.
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out.push_back(0);
    out.push_back(kMinCodeSize);
    const Bytes codes = LzwCompress(frame.indices);
    // A length byte precedes each piece, so 600 bytes become 255, 255 and 90; a zero length then
    // ends the image.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                 codes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

ColourTable CubePalette() {
  ColourTable table{};
  for (int i = 0; i < 216; ++i) {
    // Red counts in 36s, green in 6s and blue in ones: index 100 is (102, 204, 204).
    table[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i / 36 * 51),
                                          static_cast<std::uint8_t>(i / 6 % 6 * 51),
                                          static_cast<std::uint8_t>(i % 6 * 51)};
  }
  for (int i = 0; i < 40; ++i) {
    // The greys run from 6 to 248, since the cube already holds black and white.
    const auto v = static_cast<std::uint8_t>((i + 1) * 255 / 41);
    table[static_cast<std::size_t>(216 + i)] = {v, v, v};
  }
  return table;
}

std::uint8_t CubeIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Rounds to the nearest multiple of 51: 25 gives level 0, 26 gives level 1.
  auto level = [](int v) { return (v + 25) / 51; };
  const int cube = level(r) * 36 + level(g) * 6 + level(b);
  static const ColourTable table = CubePalette();
  auto distance = [&](int i) {
    const PaletteEntry& e = table[static_cast<std::size_t>(i)];
    return std::abs(e.r - r) + std::abs(e.g - g) + std::abs(e.b - b);
  };
  int best = cube;
  // Near-grey colours may be closer to one of the finer greys.
  const int grey = std::clamp((r + g + b) / 3 * 41 / 255 - 1, 0, 39) + 216;
  for (int candidate : {grey - 1, grey, grey + 1}) {
    // The range test drops neighbours outside the greys, and a tie keeps the cube entry.
    if (candidate >= 216 && candidate <= 255 && distance(candidate) < distance(best)) best = candidate;
  }
  return static_cast<std::uint8_t>(best);
}

Bytes QuantiseToCube(const Canvas& canvas, Colour background) {
  const Bytes rgb = canvas.ToRgb8(background, false);
  Bytes indices(rgb.size() / 3);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    indices[i] = CubeIndex(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  return indices;
}

}  // namespace sonavi::assets
