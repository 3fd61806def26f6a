// Emboli from a stenosed carotid, through sonavi-sim as a user would see and
// hear them: a left ICA stenosis of 80 % (the source), the sample volume in
// the left MCA and the "Frequent" rate of the Simulation menu. The embolus
// draw hits once in 512 sub-steps of 10 ms at that grade and rate (about 12
// a minute); about half of the emboli have the strong amplitude factors (8 to
// 11) and stand out as short chirps in the sound and bright one-sided
// streaks in the spectrum.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "run_scenario.h"
#include "sim/menu_command_ids.h"

namespace sonavi::tools {
namespace {

namespace fs = std::filesystem;

struct Burst {
  double time = 0.0;    // s, of its loudest window
  double level = 0.0;   // loudest window against the median window
  double length = 0.0;  // s above twice the median
};

// Bursts in the sound (both channels, the quadrature and in-phase values):
// 20 ms windows louder than `factor` times the median
// window, one per run of loud windows.
std::vector<Burst> SoundBursts(const fs::path& wav, double factor) {
  const std::vector<std::uint8_t> b = ReadBytes(wav);
  EXPECT_GT(b.size(), 44u);
  if (b.size() <= 44) return {};
  const std::uint32_t rate = Le32(b, 24);
  const std::size_t frames = (b.size() - 44) / 4;
  const std::size_t window = rate / 50;
  std::vector<double> level;
  for (std::size_t w = 0; w + window <= frames; w += window) {
    double l = 0.0, r = 0.0;
    for (std::size_t i = w; i < w + window; ++i) {
      const auto a = static_cast<std::int16_t>(b[44 + 4 * i] | (b[45 + 4 * i] << 8));
      const auto c = static_cast<std::int16_t>(b[46 + 4 * i] | (b[47 + 4 * i] << 8));
      l += static_cast<double>(a) * a;
      r += static_cast<double>(c) * c;
    }
    level.push_back(std::sqrt((l + r) / static_cast<double>(2 * window)));
  }
  std::vector<double> sorted = level;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::vector<Burst> bursts;
  for (std::size_t w = 0; w < level.size();) {
    if (level[w] < factor * median) {
      ++w;
      continue;
    }
    Burst burst;
    std::size_t loudest = w;
    std::size_t from = w;
    while (from > 0 && level[from - 1] > 2.0 * median) --from;
    std::size_t to = w;
    while (to < level.size() && level[to] > 2.0 * median) {
      if (level[to] > level[loudest]) loudest = to;
      ++to;
    }
    burst.time = static_cast<double>(loudest * window) / rate;
    burst.level = level[loudest] / median;
    burst.length = static_cast<double>((to - from) * window) / rate;
    bursts.push_back(burst);
    w = to;
  }
  return bursts;
}

class EmboliScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sonavi-emboli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The source, a full insonation of the left MCA and the menu's rate.
  std::vector<std::string> Arguments(int seconds, int rateItem) const {
    return {"--seconds", std::to_string(seconds),      "--at",   "1", "@_hem1{cadl80}",        "--at",
            "1.5",       "_arteria_L 1 MCA 200 10 50", "--menu", "2", std::to_string(rateItem)};
  }
  fs::path dir;
};

TEST_F(EmboliScenario, TheSoundHasAShortChirpForEveryStrongEmbolusAtTheMenusRate) {
  const fs::path emboli = dir / "emboli.wav";
  std::vector<std::string> args = Arguments(120, sim::cmd::kFrequentEmboli);
  args.insert(args.end(), {"--audio", emboli.string()});
  const ScenarioSummary s = RunArguments(args);
  ASSERT_EQ(s.slots[0].segment, model::seg::kMcaL);

  // About 23 emboli in the 118 s at the draw's rate, half of them strong.
  const std::vector<Burst> bursts = SoundBursts(emboli, 4.0);
  EXPECT_GE(bursts.size(), 6u);
  EXPECT_LE(bursts.size(), 20u);
  for (const Burst& b : bursts) {
    SCOPED_TRACE(b.time);
    EXPECT_GT(b.time, 2.0) << "before the rate was chosen";
    EXPECT_LT(b.length, 0.3) << "a transient, not a change of the flow";
  }

  // The same patient without emboli: no such bursts.
  const fs::path calm = dir / "calm.wav";
  args = Arguments(120, sim::cmd::kNoEmboli);
  args.insert(args.end(), {"--audio", calm.string()});
  RunArguments(args);
  EXPECT_TRUE(SoundBursts(calm, 4.0).empty());
}

TEST_F(EmboliScenario, TheSpectrumShowsBrightShortStreaksAboveTheBaseline) {
  // The spectral image at 28 s holds the last 9.5 s, with three strong
  // emboli of this run (at about 20.7, 21.1 and 27.0 s).
  const fs::path image = dir / "spectrum.bmp";
  std::vector<std::string> args = Arguments(28, sim::cmd::kFrequentEmboli);
  args.insert(args.end(), {"--spectrogram", image.string()});
  RunArguments(args);
  const std::vector<std::uint8_t> bmp = ReadBytes(image);
  ASSERT_GT(bmp.size(), 1078u);
  const std::uint32_t offset = Le32(bmp, 10);
  const int width = static_cast<int>(Le32(bmp, 18));
  const int height = static_cast<int>(Le32(bmp, 22));
  ASSERT_EQ(height, 192);
  const int stride = (width + 3) / 4 * 4;
  ASSERT_GE(bmp.size(), offset + static_cast<std::size_t>(stride) * 192);
  const auto code = [&](int column, int row) {
    return bmp[offset + static_cast<std::size_t>(row * stride + column)];
  };

  // Each column's brightest code; the flow's is the median.
  std::vector<int> brightest(static_cast<std::size_t>(width));
  for (int c = 0; c < width; ++c) {
    for (int r = 0; r < height; ++r)
      brightest[static_cast<std::size_t>(c)] =
          std::max<int>(brightest[static_cast<std::size_t>(c)], code(c, r));
  }
  std::vector<int> sorted = brightest;
  std::nth_element(sorted.begin(), sorted.begin() + width / 2, sorted.end());
  const int flow = sorted[static_cast<std::size_t>(width / 2)];

  // Streaks: runs of columns at least 4 codes brighter than the flow, each
  // shorter than 300 ms (30 columns), their bright pixels above the baseline
  // (row 96 - 24 counted from the bottom).
  const int baseline = 96 - 24;
  int streaks = 0;
  for (int c = 0; c < width;) {
    if (brightest[static_cast<std::size_t>(c)] < flow + 4) {
      ++c;
      continue;
    }
    int end = c;
    int above = 0, below = 0;
    while (end < width && brightest[static_cast<std::size_t>(end)] >= flow + 4) {
      for (int r = 0; r < height; ++r) {
        if (code(end, r) >= flow + 4) (r > baseline ? above : below) += 1;
      }
      ++end;
    }
    SCOPED_TRACE(c);
    EXPECT_LT(end - c, 30);
    EXPECT_GT(above, 0);
    EXPECT_EQ(below, 0);
    ++streaks;
    c = end;
  }
  EXPECT_EQ(streaks, 3);
}

}  // namespace
}  // namespace sonavi::tools
