// From the probe to the ear without a screen: the program's start-up places
// the sample volume where the geometry finds the left MCA, the generator
// synthesises its flow, the spectral image shows it above the baseline, the
// envelope follows the model's velocity and the sound card plays it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "model/circulation_model.h"
#include "run_scenario.h"
#include "test_folder.h"

namespace sonavi::tools {
namespace {

namespace fs = std::filesystem;

using ProbeToEar = FolderTest;

TEST_F(ProbeToEar, StartUpInsonatesTheLeftMcaAndTheInstrumentShowsAndPlaysIt) {
  const fs::path image = dir / "spectrum.bmp";
  const fs::path sound = dir / "doppler.wav";
  const ScenarioSummary s = RunArguments({"--patient", "3", "--seconds", "40", "--window", "10", "--trace",
                                          "v34", "--spectrogram", image.string(), "--audio", sound.string()});
  EXPECT_TRUE(s.notes.empty()) << s.notes.front();

  // The geometry's start report: the left MCA alone, flow toward the probe.
  EXPECT_EQ(s.slots[0].segment, model::seg::kMcaL);
  EXPECT_GT(s.slots[0].cos, 0.8f);
  EXPECT_GT(s.slots[0].depth, 0.0f);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(s.slots[static_cast<std::size_t>(i)].segment, -1);

  // The envelope over the last 10 s against the model's velocity seen at
  // the slot's angle.
  ASSERT_EQ(s.quantities.size(), 1u);
  const double expected = s.quantities[0].mean * s.slots[0].cos;
  EXPECT_NEAR(s.envelope.mean, expected, 0.15 * expected);
  EXPECT_GT(s.envelope.max, s.envelope.min + 20.0) << "systole and diastole";
  EXPECT_GT(s.digits.systolic, s.digits.diastolic);

  // The spectral image: bright above the baseline (row 96 + zero offset -24,
  // rows counted from the bottom as the file stores them), dark below.
  const std::vector<std::uint8_t> bmp = ReadBytes(image);
  ASSERT_GT(bmp.size(), 1078u);
  ASSERT_EQ(bmp[0], 'B');
  const std::uint32_t offset = Le32(bmp, 10);
  const int width = static_cast<int>(Le32(bmp, 18));
  const int height = static_cast<int>(Le32(bmp, 22));
  ASSERT_EQ(height, 192);
  const int stride = (width + 3) / 4 * 4;
  ASSERT_GE(bmp.size(), offset + static_cast<std::size_t>(stride) * 192);
  auto level = [&](int firstRow, int lastRow) {
    long sum = 0;
    for (int r = firstRow; r <= lastRow; ++r) {
      for (int c = 0; c < width; ++c) sum += bmp[offset + static_cast<std::size_t>(r * stride + c)] - 128;
    }
    return sum;
  };
  const int baseline = 96 - 24;
  const long above = level(baseline + 2, baseline + 40);
  const long below = level(baseline - 40, baseline - 4);
  EXPECT_GT(above, 4 * below + width * 20) << above << " above, " << below << " below";

  // What the sound card played: the stream at its rate, not silent.
  const std::vector<std::uint8_t> wav = ReadBytes(sound);
  ASSERT_GT(wav.size(), 44u);
  const std::uint32_t rate = Le32(wav, 24);
  EXPECT_GE(rate, 4096u);
  EXPECT_LE(rate, 12288u);
  const std::size_t frames = (wav.size() - 44) / 4;
  EXPECT_NEAR(static_cast<double>(frames) / rate, 40.0, 2.0);
  double energy = 0.0;
  for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
    const auto v = static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8));
    energy += static_cast<double>(v) * v;
  }
  EXPECT_GT(std::sqrt(energy / static_cast<double>(frames * 2)), 50.0);
}

TEST_F(ProbeToEar, CommandTextsMoveTheSampleVolume) {
  struct Case {
    std::string command;
    std::vector<int> firstSlotCodes;  // any of these; -1: nothing insonated
  };
  const Case cases[] = {
      // The suboccipital window: the vertebral arteries at 50 mm.
      {"@_ani1{view2}", {54, 55, 20}},
      // With the 3D window up, 60 mm from the start position reaches no vessel.
      {"@_ani1_fft1{depth60}", {-1}},
      // With it hidden, the anatomy display's marker steps from the distal
      // M1 on to the next point the window reaches, on the left MCA, and the
      // probe follows.
      {"@_fft1{depth60}", {34}},
      // A report as the 3D window sends it.
      {"_arteria_L 1 ICA 100 10 50", {18}},
      {"_arteria_R 1 ICA 100 10 50", {19}},
  };
  for (const Case& c : cases) {
    const ScenarioSummary s = RunArguments(
        {"--patient", "3", "--seconds", "12", "--window", "4", "--trace", "v34", "--at", "5", c.command});
    bool matched = false;
    for (int code : c.firstSlotCodes) matched |= s.slots[0].segment == code;
    EXPECT_TRUE(matched) << c.command << " gave segment " << s.slots[0].segment;
    EXPECT_TRUE(s.notes.empty()) << c.command;
    if (c.firstSlotCodes.front() == -1) {
      EXPECT_LT(s.envelope.mean, 5.0) << c.command;
    }
  }
}

}  // namespace
}  // namespace sonavi::tools
