#pragma once

// What the tools' tests read from sonavi-sim's spectral image and sound: the
// image's colour codes, each column's brightest code and the short bright
// streaks of emboli in it, and the loud stretches of the sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "file_bytes.h"

namespace sonavi::tools {

// The spectral image sonavi-sim writes: 192 rows of colour codes, row 0 the
// lowest, one column per spectral column (an eighth of a main step, 8.75 ms
// of model time), the oldest on the left.
struct SpectrumImage {
  explicit SpectrumImage(const std::filesystem::path& file) : bytes(ReadBytes(file)) {
    if (bytes.size() < 1078) return;
    offset = Le32(bytes, 10);
    width = static_cast<int>(Le32(bytes, 18));
    stride = (width + 3) / 4 * 4;
    if (static_cast<int>(Le32(bytes, 22)) != kRows ||
        bytes.size() < offset + static_cast<std::size_t>(stride) * kRows)
      width = 0;
  }
  // Rows wrap round: the spectrum is a circle of 128 bins in 192 rows.
  int Code(int column, int row) const {
    row = ((row % kRows) + kRows) % kRows;
    return bytes[offset + static_cast<std::size_t>(row * stride + column)];
  }
  // Pixels of at least `code` in rows [from, to) of every column.
  int CountAtLeast(int code, int from, int to) const {
    int n = 0;
    for (int c = 0; c < width; ++c)
      for (int r = from; r < to; ++r) n += Code(c, r) >= code ? 1 : 0;
    return n;
  }
  // How far the band reaches from the baseline in a column: rows above it
  // until four in a row are all below `code`.
  int Reach(int column, int baselineRow, int code) const {
    int k = 0;
    while (k < kRows - 4) {
      bool lit = false;
      for (int i = 0; i < 4; ++i) lit |= Code(column, baselineRow + 1 + k + i) >= code;
      if (!lit) break;
      ++k;
    }
    return k;
  }
  int MaxReach(int baselineRow, int code) const {
    int most = 0;
    for (int c = 0; c < width; ++c) most = std::max(most, Reach(c, baselineRow, code));
    return most;
  }
  // Each column's brightest code.
  std::vector<int> Brightest() const {
    std::vector<int> brightest(static_cast<std::size_t>(width));
    for (int c = 0; c < width; ++c)
      for (int r = 0; r < kRows; ++r)
        brightest[static_cast<std::size_t>(c)] = std::max(brightest[static_cast<std::size_t>(c)], Code(c, r));
    return brightest;
  }
  // The flow's code: the median of the columns' brightest.
  int FlowCode() const {
    std::vector<int> sorted = Brightest();
    if (sorted.empty()) return 0;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
  }

  static constexpr int kRows = 192;
  std::vector<std::uint8_t> bytes;
  std::size_t offset = 0;
  int width = 0, stride = 0;
};

// A run of columns whose brightest code reaches `over`: its first column, its
// length, and its pixels of at least `over` above and below the baseline row.
struct SpectrumStreak {
  int column = 0, columns = 0;
  int above = 0, below = 0;
};

inline std::vector<SpectrumStreak> BrightStreaks(const SpectrumImage& spectrum, int over, int baselineRow) {
  const std::vector<int> brightest = spectrum.Brightest();
  std::vector<SpectrumStreak> streaks;
  for (int c = 0; c < spectrum.width;) {
    if (brightest[static_cast<std::size_t>(c)] < over) {
      ++c;
      continue;
    }
    SpectrumStreak s;
    s.column = c;
    for (; c < spectrum.width && brightest[static_cast<std::size_t>(c)] >= over; ++c, ++s.columns)
      for (int r = 0; r < SpectrumImage::kRows; ++r)
        if (spectrum.Code(c, r) >= over) (r > baselineRow ? s.above : s.below) += 1;
    streaks.push_back(s);
  }
  return streaks;
}

// A loud stretch of the sound: the time of its loudest 20 ms window, that
// window's level against the median window, and its length above twice the
// median, in seconds.
struct SoundBurst {
  double time = 0.0, level = 0.0, length = 0.0;
};

// The bursts of a 16-bit stereo WAV (both channels, the quadrature and
// in-phase values): 20 ms windows louder than `factor` times the median
// window, one per run of loud windows.
inline std::vector<SoundBurst> SoundBursts(const std::filesystem::path& wav, double factor) {
  const std::vector<std::uint8_t> b = ReadBytes(wav);
  EXPECT_GT(b.size(), 44u) << wav;
  if (b.size() <= 44) return {};
  const std::uint32_t rate = Le32(b, 24);
  const std::size_t frames = (b.size() - 44) / 4, window = rate / 50;
  std::vector<double> level;
  for (std::size_t w = 0; w + window <= frames; w += window) {
    double sum = 0.0;
    for (std::size_t i = w; i < w + window; ++i) {
      const auto a = static_cast<std::int16_t>(b[44 + 4 * i] | (b[45 + 4 * i] << 8));
      const auto c = static_cast<std::int16_t>(b[46 + 4 * i] | (b[47 + 4 * i] << 8));
      sum += static_cast<double>(a) * a + static_cast<double>(c) * c;
    }
    level.push_back(std::sqrt(sum / static_cast<double>(2 * window)));
  }
  if (level.empty()) return {};
  std::vector<double> sorted = level;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::vector<SoundBurst> bursts;
  for (std::size_t w = 0; w < level.size();) {
    if (level[w] < factor * median) {
      ++w;
      continue;
    }
    std::size_t from = w, to = w, loudest = w;
    while (from > 0 && level[from - 1] > 2.0 * median) --from;
    for (; to < level.size() && level[to] > 2.0 * median; ++to)
      if (level[to] > level[loudest]) loudest = to;
    bursts.push_back({static_cast<double>(loudest * window) / rate, level[loudest] / median,
                      static_cast<double>((to - from) * window) / rate});
    w = to;
  }
  return bursts;
}

}  // namespace sonavi::tools
