// The course's generated files: the GIF encoder's LZW stream decodes back to
// the pixels, the animations have the frame structure the animated picture
// control walks, and the bat echoes carry the Doppler shift they claim.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "course_assets.h"
#include "gif_file.h"

namespace sonavi::assets {
namespace {

// A plain GIF LZW decoder (8-bit minimum code size) written from the format.
std::vector<std::uint8_t> LzwDecode(const Bytes& codes) {
  constexpr int kClear = 256, kEnd = 257;
  std::vector<std::vector<std::uint8_t>> table;
  auto reset = [&] {
    table.assign(258, {});
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i)};
  };
  reset();
  std::vector<std::uint8_t> out, previous;
  int size = 9;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t at = 0;
  bool havePrevious = false;
  while (true) {
    while (count < size) {
      if (at >= codes.size()) return out;
      bits |= static_cast<std::uint32_t>(codes[at++]) << count;
      count += 8;
    }
    const int code = static_cast<int>(bits & ((1u << size) - 1));
    bits >>= size;
    count -= size;
    if (code == kClear) {
      reset();
      size = 9;
      havePrevious = false;
      continue;
    }
    if (code == kEnd) return out;
    std::vector<std::uint8_t> current;
    if (!havePrevious) {
      current = table.at(static_cast<std::size_t>(code));
    } else {
      if (code < static_cast<int>(table.size())) {
        current = table[static_cast<std::size_t>(code)];
      } else {
        current = previous;
        current.push_back(previous.front());
      }
      std::vector<std::uint8_t> entry = previous;
      entry.push_back(current.front());
      table.push_back(std::move(entry));
      if (static_cast<int>(table.size()) == (1 << size) && size < 12) ++size;
    }
    out.insert(out.end(), current.begin(), current.end());
    previous = current;
    havePrevious = true;
  }
}

TEST(CourseAssets, LzwStreamsDecodeToTheirPixels) {
  std::mt19937 rng(7);
  const auto random = [&](std::size_t n, int levels) {
    Bytes b(n);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(levels));
    return b;
  };
  // Empty, one pixel, runs, few and many colours, and more strings than the
  // 4096-code table holds (clear codes in the stream).
  const std::vector<Bytes> cases = {
      {}, {5}, Bytes(5000, 3), random(3000, 2), random(70000, 16), random(20000, 256)};
  for (const Bytes& pixels : cases) {
    EXPECT_EQ(LzwDecode(LzwCompress(pixels)), pixels) << pixels.size() << " pixels";
  }
}

struct GifWalk {
  int width = 0, height = 0, frames = 0;
  std::vector<int> delays;
  bool trailer = false, loops = false;
};

// The blocks as the animated picture control walks them.
GifWalk Walk(const Bytes& d) {
  GifWalk w;
  if (d.size() < 13 || std::string(d.begin(), d.begin() + 6) != "GIF89a") return w;
  w.width = d[6] | (d[7] << 8);
  w.height = d[8] | (d[9] << 8);
  std::size_t i = 13 + ((d[10] & 0x80) ? 3u << ((d[10] & 7) + 1) : 0u);
  auto subBlocks = [&](std::size_t at) {
    while (at < d.size() && d[at] != 0) at += d[at] + 1u;
    return at + 1;
  };
  while (i < d.size()) {
    if (d[i] == 0x3B) {
      w.trailer = true;
      break;
    }
    if (d[i] == 0x21 && i + 1 < d.size() && d[i + 1] == 0xF9) {
      w.delays.push_back(d[i + 4] | (d[i + 5] << 8));
      i += 8;
    } else if (d[i] == 0x21 && i + 1 < d.size() && d[i + 1] == 0xFF) {
      w.loops = std::string(d.begin() + static_cast<long>(i) + 3, d.begin() + static_cast<long>(i) + 14) ==
                "NETSCAPE2.0";
      i = subBlocks(i + 14);
    } else if (d[i] == 0x2C) {
      ++w.frames;
      i = subBlocks(i + 11);
    } else {
      break;
    }
  }
  return w;
}

TEST(CourseAssets, AnimationsAreLoopingGifsOfSeveralFrames) {
  const std::vector<AssetFile> files = BuildCourseAssets();
  struct Expected {
    const char* path;
    Size size;
    int frames;
  };
  for (const Expected& e : {Expected{"Html/h_bat.gif", kBatAnimationSize, kBatAnimationFrames},
                            Expected{"Html/h_vonkarman.gif", kVortexAnimationSize, kVortexAnimationFrames}}) {
    SCOPED_TRACE(e.path);
    const auto f =
        std::find_if(files.begin(), files.end(), [&](const AssetFile& a) { return a.path == e.path; });
    ASSERT_NE(f, files.end());
    const GifWalk w = Walk(f->bytes);
    EXPECT_EQ(w.width, e.size.width);
    EXPECT_EQ(w.height, e.size.height);
    EXPECT_EQ(w.frames, e.frames);
    EXPECT_EQ(static_cast<int>(w.delays.size()), e.frames);
    // Above 4 hundredths, so the control plays the stated delay.
    for (int delay : w.delays) EXPECT_GT(delay, 4);
    EXPECT_TRUE(w.trailer);
    EXPECT_TRUE(w.loops);
  }
}

// Zero-crossing frequency of samples [from, from + n), in Hz.
double Frequency(const std::vector<std::int16_t>& s, double fromSeconds, double seconds) {
  const auto from = static_cast<std::size_t>(fromSeconds * kBatSoundRate);
  const auto n = static_cast<std::size_t>(seconds * kBatSoundRate);
  int crossings = 0;
  for (std::size_t i = from + 1; i < from + n; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  return crossings / 2.0 / seconds;
}

TEST(CourseAssets, BatEchoesCarryTheirDopplerShift) {
  // The middle of the first call (20 ms in, 120 ms long) and of its echo
  // 150 ms later: the sweep is at the same point of its course in both.
  for (double factor : {1.0, 1.12, 1.0 / 1.12}) {
    const std::vector<std::int16_t> s = SynthesiseBatCall(factor);
    const double call = Frequency(s, 0.06, 0.04);
    const double echo = Frequency(s, 0.21, 0.04);
    EXPECT_NEAR(echo / call, factor, 0.02) << factor;
    EXPECT_GT(call, 1500.0);
    EXPECT_LT(call, 3000.0);
  }
}

}  // namespace
}  // namespace sonavi::assets
