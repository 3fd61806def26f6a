// Emboli from a stenosed carotid, through sonavi-sim as a user would see and
// hear them: a left ICA stenosis of 80 % (the source), the sample volume in
// the left MCA and the "Frequent" rate of the Simulation menu. The embolus
// draw hits once in 512 sub-steps of 10 ms at that grade and rate (about 12
// a minute); about half of the emboli have the strong amplitude factors (8 to
// 11) and stand out as short chirps in the sound and bright one-sided
// streaks in the spectrum.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_scenario.h"
#include "sim/menu_command_ids.h"
#include "sim_output_reading.h"
#include "test_folder.h"

namespace sonavi::tools {
namespace {

namespace fs = std::filesystem;

class EmboliScenario : public FolderTest {
 protected:
  // The source, a full insonation of the left MCA and the menu's rate.
  std::vector<std::string> Arguments(int seconds, int rateItem) const {
    return {"--seconds", std::to_string(seconds),      "--at",   "1", "@_hem1{cadl80}",        "--at",
            "1.5",       "_arteria_L 1 MCA 200 10 50", "--menu", "2", std::to_string(rateItem)};
  }
};

TEST_F(EmboliScenario, TheSoundHasAShortChirpForEveryStrongEmbolusAtTheMenusRate) {
  const fs::path emboli = dir / "emboli.wav";
  std::vector<std::string> args = Arguments(120, sim::cmd::kFrequentEmboli);
  args.insert(args.end(), {"--audio", emboli.string()});
  const ScenarioSummary s = RunArguments(args);
  ASSERT_EQ(s.slots[0].segment, model::seg::kMcaL);

  // About 23 emboli in the 118 s at the draw's rate, half of them strong.
  const std::vector<SoundBurst> bursts = SoundBursts(emboli, 4.0);
  EXPECT_GE(bursts.size(), 6u);
  EXPECT_LE(bursts.size(), 20u);
  for (const SoundBurst& b : bursts) {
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
  const SpectrumImage spectrum(image);
  ASSERT_GT(spectrum.width, 900);

  // Streaks: runs of columns at least 4 codes brighter than the flow (the
  // median column's brightest code), each shorter than 300 ms (30 columns),
  // their bright pixels above the baseline (row 96 - 24 counted from the
  // bottom).
  const int baseline = 96 - 24;
  int streaks = 0;
  for (const SpectrumStreak& k : BrightStreaks(spectrum, spectrum.FlowCode() + 4, baseline)) {
    SCOPED_TRACE(k.column);
    EXPECT_LT(k.columns, 30);
    EXPECT_GT(k.above, 0);
    EXPECT_EQ(k.below, 0);
    ++streaks;
  }
  EXPECT_EQ(streaks, 3);
}

}  // namespace
}  // namespace sonavi::tools
