#include "gif_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <utility>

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

namespace {

void PutImageData(Bytes& out, const Bytes& indices) {
  out.push_back(kMinCodeSize);
  const Bytes codes = LzwCompress(indices);
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
               codes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
}

}  // namespace

Bytes EncodeGif(const GifAnimation& a) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, a.width);
  Put16(out, a.height);
  out.push_back(0xF7);
  out.push_back(static_cast<std::uint8_t>(a.backgroundIndex));
  out.push_back(0);
  for (const PaletteEntry& e : a.table) out.insert(out.end(), {e.r, e.g, e.b});
  if (a.loop) {
    const Bytes loop = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S', 'C', 'A', 'P',
                        'E',  '2',  '.',  '0', 0x03, 0x01, 0,   0,   0};
    out.insert(out.end(), loop.begin(), loop.end());
  }
  for (const GifImage& image : a.images) {
    if (image.control) {
      out.insert(out.end(), {0x21, 0xF9, 0x04});
      out.push_back(
          static_cast<std::uint8_t>(((image.disposal & 7) << 2) | (image.transparentIndex >= 0 ? 1 : 0)));
      Put16(out, image.delayHundredths);
      out.push_back(static_cast<std::uint8_t>(image.transparentIndex >= 0 ? image.transparentIndex : 0));
      out.push_back(0);
    }
    out.push_back(0x2C);
    Put16(out, image.left);
    Put16(out, image.top);
    Put16(out, image.width);
    Put16(out, image.height);
    out.push_back(image.localTable ? 0x87 : 0);
    if (image.localTable) {
      for (const PaletteEntry& e : a.table) out.insert(out.end(), {e.r, e.g, e.b});
    }
    PutImageData(out, image.indices);
  }
  out.push_back(0x3B);
  return out;
}

Bytes EncodeGif89a(int width, int height, const ColourTable& table, const std::vector<GifFrame>& frames) {
  // Whole-screen frames left in place, no transparency, looping.
  GifAnimation a;
  a.width = width;
  a.height = height;
  a.table = table;
  for (const GifFrame& frame : frames) {
    GifImage image;
    image.width = width;
    image.height = height;
    image.indices = frame.indices;
    image.delayHundredths = frame.delayHundredths;
    a.images.push_back(std::move(image));
  }
  return EncodeGif(a);
}

ColourTable FixturePalette() {
  // 0 white, 1 red, 2 green, 3 blue, 4 black, 5 yellow, then greys.
  ColourTable table{};
  const PaletteEntry named[] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0},
                                {0, 0, 255},     {0, 0, 0},   {255, 255, 0}};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    table[i] = i < std::size(named) ? named[i] : PaletteEntry{v, v, v};
  }
  return table;
}

namespace {

GifImage Block(int left, int top, int width, int height, std::uint8_t index, int delay, int disposal) {
  GifImage image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.indices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), index);
  image.delayHundredths = delay;
  image.disposal = disposal;
  return image;
}

}  // namespace

std::vector<GifFixture> GifFixtures() {
  std::vector<GifFixture> out;
  auto add = [&](std::string name, GifAnimation a) { out.push_back({std::move(name), EncodeGif(a)}); };
  GifAnimation base;
  base.width = 8;
  base.height = 6;
  base.table = FixturePalette();

  // Delays 0, 4, 5 and 20 on full-screen frames in red, green, blue, yellow.
  GifAnimation delays = base;
  delays.images = {Block(0, 0, 8, 6, 1, 0, 1), Block(0, 0, 8, 6, 2, 4, 1), Block(0, 0, 8, 6, 3, 5, 1),
                   Block(0, 0, 8, 6, 5, 20, 1)};
  add("delays", delays);

  // A red screen, a blue square at (2, 1) disposed to the background, then a
  // green dot at (6, 4).
  GifAnimation disposal2 = base;
  disposal2.images = {Block(0, 0, 8, 6, 1, 10, 1), Block(2, 1, 3, 3, 3, 10, 2), Block(6, 4, 1, 1, 2, 10, 1)};
  add("disposal2", disposal2);

  // A red screen, a blue square at (2, 1) restored to red, a green dot.
  GifAnimation disposal3 = disposal2;
  disposal3.images[1].disposal = 3;
  add("disposal3", disposal3);

  // No control extensions at all, no loop extension: 100 ms, disposal 0.
  GifAnimation plain = base;
  plain.loop = false;
  plain.images = {Block(0, 0, 8, 6, 1, 0, 0), Block(4, 0, 4, 6, 3, 0, 0)};
  for (GifImage& image : plain.images) image.control = false;
  add("no_control", plain);

  // A frame with a transparent hole and a local table over a blue screen.
  GifAnimation holes = base;
  GifImage ring = Block(1, 1, 3, 3, 5, 10, 1);
  ring.indices[4] = 9;  // the centre
  ring.transparentIndex = 9;
  ring.localTable = true;
  holes.images = {Block(0, 0, 8, 6, 3, 10, 1), ring};
  add("transparent", holes);

  // One image only: a still picture. Background index 3 (blue).
  GifAnimation still = base;
  still.backgroundIndex = 3;
  still.images = {Block(0, 0, 8, 6, 2, 50, 1)};
  add("single", still);

  // A long wait: 600 s at the nominal speed, to show that stopping wakes it.
  GifAnimation slow = base;
  slow.images = {Block(0, 0, 8, 6, 1, 60000, 1), Block(0, 0, 8, 6, 2, 60000, 1)};
  add("slow", slow);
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
