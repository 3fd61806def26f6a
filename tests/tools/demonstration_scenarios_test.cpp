// The demonstrations run headless through sonavi-sim: the angle's effect on
// the measured envelope, and the pulsed wave holding the model while the
// run's clock goes on in timer periods.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "run_scenario.h"
#include "sim_output_reading.h"
#include "test_folder.h"

namespace sonavi::tools {
namespace {

namespace fs = std::filesystem;

// The tool's standard output; a run that fails fails the test.
std::string SimOutput(std::vector<std::string> args) {
  const SimResult r = Invoke(std::move(args));
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// The left channel of a 16-bit stereo WAV as sonavi-sim writes it (a
// 44-byte header), and its sample rate.
std::vector<std::int16_t> LeftChannel(const fs::path& path, int& rate) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  rate = 0;
  std::vector<std::int16_t> left;
  if (bytes.size() < 44) return left;
  rate = static_cast<int>(Le32(bytes, 24));
  for (std::size_t i = 44; i + 3 < bytes.size(); i += 4)
    left.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return left;
}

// A run of sound between silences of more than 50 frames: where it starts,
// its length, its pitch (from the zero crossings) and its peak.
struct Burst {
  std::size_t start = 0, frames = 0;
  double hertz = 0.0;
  int peak = 0;
};

std::vector<Burst> Bursts(const std::vector<std::int16_t>& left, int rate) {
  std::vector<Burst> bursts;
  std::size_t first = 0, last = 0;
  bool open = false;
  auto close = [&] {
    Burst b;
    b.start = first;
    b.frames = last - first + 1;
    int crossings = 0;
    for (std::size_t k = first; k < last; ++k) crossings += (left[k] < 0) != (left[k + 1] < 0);
    b.hertz = crossings / 2.0 * rate / static_cast<double>(b.frames);
    for (std::size_t k = first; k <= last; ++k)
      b.peak = std::max(b.peak, std::abs(static_cast<int>(left[k])));
    bursts.push_back(b);
  };
  for (std::size_t k = 0; k < left.size(); ++k) {
    if (left[k] == 0) continue;
    if (open && k - last > 50) close();
    if (!open || k - last > 50) first = k;
    open = true;
    last = k;
  }
  if (open) close();
  return bursts;
}

// The number after "key": in a summary, -1 when missing.
double NumberAfter(const std::string& summary, const std::string& key) {
  const std::string mark = "\"" + key + "\": ";
  const std::size_t at = summary.find(mark);
  if (at == std::string::npos) return -1.0;
  return std::stod(summary.substr(at + mark.size()));
}

// A file in a folder of its own, removed with the fixture.
using DemonstrationScenarioFiles = FolderTest;

TEST(DemonstrationScenarios, TheEnvelopeFallsWithTheCosineOfTheAngle) {
  double atZero = 0.0;
  for (const int angle : {0, 30, 45, 60}) {
    SCOPED_TRACE(angle);
    const std::string out = SimOutput({"--seconds", "16", "--window", "8", "--at", "2",
                                       "@_dop{initin_angle" + std::to_string(angle) + "}", "--summary"});
    const std::size_t envelope = out.find("\"envelope\": {\"mean\": ");
    ASSERT_NE(envelope, std::string::npos);
    const double mean = std::stod(out.substr(envelope + 21));
    EXPECT_EQ(NumberAfter(out, "angle"), angle);
    if (angle == 0) {
      atZero = mean;
      ASSERT_GT(atZero, 20.0);
      continue;
    }
    const double expected = std::cos(angle / 57.2);
    EXPECT_NEAR(mean / atZero / expected, 1.0, 0.1);
  }
}

TEST(DemonstrationScenarios, ThePulsedWaveHoldsTheModelWhileTheClockRunsOnTimerPeriods) {
  // A copy of the fixture: the textbook writes its contents page there.
  const fs::path folder =
      fs::temp_directory_path() /
      ("sonavi-sim-demonstration-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(fs::path(SONAVI_SOURCE_DIR) / "tests/tools/fixtures/textbook", folder,
           fs::copy_options::recursive);
  const std::string out = SimOutput({"--program-folder", folder.string(), "--seconds", "8", "--window", "2",
                                     "--at", "1", "@_dop{initpw}", "--summary"});
  EXPECT_NE(out.find("\"active\": \"pulsedWave\""), std::string::npos) << out;
  // 7 s of 20 ms ticks, two animation steps each (700 steps): a burst every
  // 281 steps, three of them, and the echoes of the first two.
  EXPECT_EQ(NumberAfter(out, "tones"), 5);
  const std::string stopped =
      SimOutput({"--program-folder", folder.string(), "--seconds", "8", "--window", "2", "--at", "1",
                 "@_dop{initpw}", "--at", "3", "@_dop{exit}", "--summary"});
  EXPECT_NE(stopped.find("\"active\": \"\""), std::string::npos) << stopped;
  fs::remove_all(folder);
}

// The tone's value i is amplitude x sin(i x f / 2000) over interleaved
// stereo, so each channel turns f / 1000 radians a frame; above half the
// rate the pitch heard is the alias.
double ToneHertz(int frequencyValue, int rate) {
  const double pi = std::acos(-1.0);
  double turn = std::fmod(frequencyValue / 1000.0, 2.0 * pi);
  if (turn > pi) turn = 2.0 * pi - turn;
  return turn * rate / (2.0 * pi);
}

TEST(DemonstrationScenarios, ThePulsedWaveBeepsEachPulseAndEchoesAtTheObjectsPitch) {
  const fs::path folder =
      fs::temp_directory_path() /
      ("sonavi-sim-pulsed-sound-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(fs::path(SONAVI_SOURCE_DIR) / "tests/tools/fixtures/textbook", folder,
           fs::copy_options::recursive);
  const fs::path wav = folder / "pulsed.wav";
  // The pulse interval of 300 pixels: the front runs 281 steps, two a 20 ms
  // tick, so 2.81 s of the 7000 Hz playback; the bursts land on ticks.
  constexpr double kPulseFrames = 281.0 / 2.0 * 0.020 * 7000.0;
  constexpr double kTickFrames = 0.020 * 7000.0;
  struct Case {
    int velocity, frequencyValue, amplitude;
  };
  const Case cases[] = {{-1, 300, 8000}, {0, 440, 8000},   {1, 600, 8000},
                        {2, 880, 12000}, {3, 4000, 32000}, {4, 1000, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.velocity);
    SimOutput({"--program-folder", folder.string(), "--seconds", "8", "--window", "2", "--at", "1",
               "@_dop{initpw}", "--at", "1.02", "@_dop{vabs" + std::to_string(c.velocity) + "}", "--audio",
               wav.string()});
    int rate = 0;
    const std::vector<std::int16_t> left = LeftChannel(wav, rate);
    ASSERT_EQ(rate, 7000);
    std::vector<Burst> pulses, echoes;
    for (const Burst& b : Bursts(left, rate)) {
      if (b.peak > 20000 && b.peak < 26000) {
        pulses.push_back(b);
      } else if (!pulses.empty()) {  // not the model's sound before the start
        echoes.push_back(b);
      }
    }
    ASSERT_EQ(pulses.size(), 3u);
    for (std::size_t k = 0; k < pulses.size(); ++k) {
      EXPECT_NEAR(pulses[k].hertz, ToneHertz(440, rate), 0.02 * ToneHertz(440, rate));
      EXPECT_NEAR(static_cast<double>(pulses[k].frames), 1000000.0 / 440 / 2, 2.0);
      if (k > 0) {
        EXPECT_NEAR(static_cast<double>(pulses[k].start - pulses[k - 1].start), kPulseFrames, kTickFrames);
      }
    }
    // Every echo after the first pulse, each at its class's pitch and level.
    ASSERT_GE(echoes.size(), 1u);
    for (const Burst& e : echoes) {
      EXPECT_NEAR(e.hertz, ToneHertz(c.frequencyValue, rate), 0.02 * ToneHertz(c.frequencyValue, rate));
      EXPECT_NEAR(e.peak, c.amplitude, 0.001 * c.amplitude + 1);
    }
  }
  fs::remove_all(folder);
}

TEST(DemonstrationScenarios, AliasingResetsTheModelAndInsonatesTheTripledBasilar) {
  const std::string out =
      SimOutput({"--seconds", "20", "--window", "6", "--at", "2", "@_dop{nyqu}", "--summary"});
  EXPECT_NE(out.find("\"active\": \"aliasing\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"insonated\": {\"segment\": 20"), std::string::npos) << out;
  const std::size_t envelope = out.find("\"envelope\": {\"mean\": ");
  ASSERT_NE(envelope, std::string::npos);
  // Three times a basilar velocity of about 40 cm/s.
  EXPECT_GT(std::stod(out.substr(envelope + 21)), 80.0);
}

TEST(DemonstrationScenarios, TurbulenceSetsUpTheLeftMcaSpasmAfterTheReset) {
  const std::string out =
      SimOutput({"--seconds", "20", "--window", "6", "--at", "2", "@_dop{turb}", "--summary"});
  EXPECT_NE(out.find("\"active\": \"turbulence\""), std::string::npos) << out;
  const std::size_t envelope = out.find("\"envelope\": {\"mean\": ");
  ASSERT_NE(envelope, std::string::npos);
  // The spasm of 45 % speeds the flow to well over 140 cm/s.
  EXPECT_GT(std::stod(out.substr(envelope + 21)), 140.0);
}

// The aliasing demonstration insonates the tripled basilar flow away from the
// probe, shown above the baseline (direction inverted): the baseline sits at
// row 96 + zero - 3 and the band climbs from it, round the image's top edge
// to its bottom once it passes the display's half (64 bins, 96 rows). At the
// demonstration's 6 kHz the systolic peaks wrap round and come back from the
// bottom, below the baseline; lowering the baseline with ZERO shows the same
// band unbroken from it; SCALE climbs only to the depth's limit, where the
// peaks just fit.
TEST_F(DemonstrationScenarioFiles, AliasingWrapsTheSystolicPeaksAcrossTheBaselineAndZeroUnwrapsThem) {
  struct Case {
    const char* name;
    const char* instrument;  // applied once preset 68 has run, or nothing
    int baselineRow;
    bool split;              // the band leaves the image's top and returns at its bottom
    int minReach, maxReach;  // of the band above the baseline, in rows
  };
  const Case cases[] = {
      {"own PRF", nullptr, 93, true, 100, 140},
      {"baseline lowered", "@_fft1{zero-60}", 33, false, 100, 140},
      {"SCALE at the depth's limit", "@_fft1{scale14}", 93, false, 70, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path image = dir / "aliasing.bmp";
    std::vector<std::string> args = {"--seconds",     "14",          "--at", "2", "@_dop{nyqu}",
                                     "--spectrogram", image.string()};
    if (c.instrument != nullptr) args.insert(args.end(), {"--at", "4", c.instrument});
    SimOutput(args);
    const SpectrumImage spectrum(image);
    ASSERT_GT(spectrum.width, 900);
    // Bright pixels per row: toward the probe, the 40 bins below the
    // baseline hold noise alone; the 14 bins before the half's edge hold the
    // wrapped peaks, or with the baseline lowered the band's continuation.
    const int r0 = c.baselineRow;
    const double near = spectrum.CountAtLeast(134, r0 - 60, r0 - 4) / 56.0;
    const double edge = spectrum.CountAtLeast(134, r0 - 96, r0 - 75) / 21.0;
    EXPECT_LT(near, 4.0);
    const int reach = spectrum.MaxReach(r0, 133);
    EXPECT_GE(reach, c.minReach);
    EXPECT_LE(reach, c.maxReach);
    EXPECT_EQ(r0 + 1 + reach >= SpectrumImage::kRows, c.split) << reach;
    if (c.minReach > 96) {
      EXPECT_GT(edge, 10.0);
    } else {
      EXPECT_LT(edge, 4.0);
    }
  }
}

// The left MCA spasm of the turbulence demonstration, flow toward the probe
// above the baseline (row 96 at ZERO 0): in systole the turbulence is a real
// signal, seen on both sides of the baseline over a wide range of bins; with
// the musical murmur a pure tone draws a narrow line there, the same bin
// column after column.
TEST_F(DemonstrationScenarioFiles, TurbulenceMirrorsTheSystoleAndTheMusicalMurmurIsANarrowBand) {
  struct Case {
    const char* word;
    bool musical;
  };
  for (const Case c : {Case{"@_dop{turb}", false}, Case{"@_dop{music40}", true}}) {
    SCOPED_TRACE(c.word);
    const fs::path image = dir / "turbulence.bmp";
    SimOutput({"--seconds", "14", "--at", "2", c.word, "--at", "4", "@_fft1{zero0}", "--spectrogram",
               image.string()});
    const SpectrumImage spectrum(image);
    ASSERT_GT(spectrum.width, 900);
    const int baseline = 96;
    int wide = 0, narrowRun = 0, longestNarrowRun = 0;
    for (int col = 0; col < spectrum.width; ++col) {
      int count = 0, lowest = baseline, highest = -1, strongLowest = baseline, strongHighest = -1;
      for (int r = 0; r < baseline - 4; ++r) {
        const int code = spectrum.Code(col, r);
        if (code >= 136) ++count, lowest = std::min(lowest, r), highest = std::max(highest, r);
        if (code >= 140) strongLowest = std::min(strongLowest, r), strongHighest = std::max(strongHighest, r);
      }
      if (count >= 6 && highest - lowest >= 20) ++wide;
      const bool narrow = strongHighest >= 0 && strongHighest - strongLowest <= 3;
      narrowRun = narrow ? narrowRun + 1 : 0;
      longestNarrowRun = std::max(longestNarrowRun, narrowRun);
    }
    // Mirrored energy in systole only: a good part of the columns, not all.
    EXPECT_GT(wide, spectrum.width / 10);
    EXPECT_LT(wide, spectrum.width * 7 / 10);
    if (c.musical) {
      EXPECT_GE(longestNarrowRun, 20) << "a line of at least 200 ms";
    } else {
      EXPECT_LT(longestNarrowRun, 15);
    }
  }
}

// The emboli demonstration as its pages start it: rate 4 (about one embolus
// in 256 sub-steps, some twenty a minute, one in eight silent) at embolus
// gain 4, the sample volume in the left MCA at 40 mm. Over one minute the
// spectrum shows short one-sided streaks above the baseline (row 72 at the
// default ZERO), at least 4 codes over the flow, and every chirp in the sound
// is one of them. The image holds the display's last columns only, so the
// minute is read from runs ending one image width apart; a column is one
// main step's eighth, 8.75 ms of model time.
TEST_F(DemonstrationScenarioFiles, TheEmboliDemonstrationShowsShortOneSidedStreaksHeardAsChirps) {
  const std::string start = "@_dop{initem_emba4}_ani1{initt1_*MCA40}";
  constexpr double kStart = 1.0, kEnd = 61.0, kColumn = 0.07 / 8;
  constexpr int kBaseline = 72;

  const fs::path sound = dir / "emboli.wav";
  SimOutput({"--seconds", "61", "--at", "1", start, "--audio", sound.string()});
  const std::vector<SoundBurst> chirps = SoundBursts(sound, 3.0);
  for (const SoundBurst& b : chirps) {
    SCOPED_TRACE(b.time);
    EXPECT_GT(b.time, kStart);
    EXPECT_LT(b.length, 0.3);
  }

  struct Streak {
    double time;  // of its first column
    int columns;
  };
  std::vector<Streak> streaks;
  const fs::path image = dir / "emboli.bmp";
  double end = 9.0;
  for (double covered = kStart; covered < kEnd;) {
    SimOutput({"--seconds", std::to_string(end), "--at", "1", start, "--spectrogram", image.string()});
    const SpectrumImage spectrum(image);
    ASSERT_GT(spectrum.width, 900);
    for (const SpectrumStreak& k : BrightStreaks(spectrum, spectrum.FlowCode() + 4, kBaseline)) {
      const double time = end - (spectrum.width - k.column) * kColumn;
      SCOPED_TRACE(time);
      EXPECT_LT(k.columns * kColumn, 0.3);
      EXPECT_GT(k.above, 0);
      EXPECT_EQ(k.below, 0) << "one-sided";
      if (time >= covered) streaks.push_back({time, k.columns});
    }
    covered = end;
    end += spectrum.width * kColumn;
  }

  // A chirp is loudest a little after its streak starts (0.1 to 0.25 s: the
  // sound plays the samples behind the display); the tail of a long streak
  // may start after it.
  const auto together = [](const Streak& s, const SoundBurst& b) {
    return s.time >= b.time - 0.4 && s.time <= b.time + 0.15;
  };
  int heard = 0;
  for (const SoundBurst& b : chirps) {
    SCOPED_TRACE(b.time);
    const bool shown =
        std::any_of(streaks.begin(), streaks.end(), [&](const Streak& s) { return together(s, b); });
    EXPECT_TRUE(shown) << "a chirp without its streak";
    heard += shown ? 1 : 0;
  }
  EXPECT_GE(heard, 10) << "transients in a minute";
  // And the other way round: every streak of three columns or more, once the
  // probe has reached the MCA, is heard.
  for (const Streak& s : streaks) {
    if (s.columns < 3 || s.time < kStart + 2.0 || s.time > kEnd - 0.5) continue;
    SCOPED_TRACE(s.time);
    EXPECT_TRUE(std::any_of(chirps.begin(), chirps.end(), [&](const SoundBurst& b) {
      return together(s, b);
    })) << "a streak without its chirp";
  }
}

// `exit` gives the display back its power and GAIN: the flow is as bright as
// in the same run without the demonstration.
TEST_F(DemonstrationScenarioFiles, LeavingTheEmboliDemonstrationRestoresTheDisplay) {
  const auto flowCode = [&](std::vector<std::string> words) {
    const fs::path image = dir / "exit.bmp";
    std::vector<std::string> args = {
        "--seconds", "18", "--at", "1", "_arteria_L 1 MCA 200 10 50", "--spectrogram", image.string()};
    args.insert(args.end(), words.begin(), words.end());
    SimOutput(args);
    const SpectrumImage spectrum(image);
    EXPECT_GT(spectrum.width, 900);
    return spectrum.FlowCode();
  };
  const int plain = flowCode({});
  const int during = flowCode({"--at", "2", "@_dop{initem}"});
  const int after = flowCode({"--at", "2", "@_dop{initem}", "--at", "6", "@_dop{exit}"});
  EXPECT_LT(during, plain - 4) << "the demonstration's dark display";
  EXPECT_NEAR(after, plain, 1);
}

// The synthetic lines of the profile demonstration as the instrument shows
// them (ZERO 0: bin b at row 96 + 1.5 (b - 1)): mode 1's whistle sweeps from
// bin 2 up to bin 41 and back, again and again; mode 2 is the same line,
// brighter; mode 3 beats with the MCA, high in systole and low in diastole.
TEST_F(DemonstrationScenarioFiles, TheProfileLinesSweepAndBeatAsTheInstrumentShowsThem) {
  std::vector<int> brightest[4];
  std::vector<double> bins[4];
  for (const int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    const fs::path image = dir / "line.bmp";
    SimOutput({"--seconds", "30", "--at", "1", "@_dop{velp" + std::to_string(mode) + "}", "--at", "2",
               "@_fft1{zero0}", "--spectrogram", image.string()});
    const SpectrumImage spectrum(image);
    ASSERT_GT(spectrum.width, 900);
    for (int c = 0; c < spectrum.width; ++c) {
      int row = 97;
      for (int r = 97; r < SpectrumImage::kRows; ++r)
        if (spectrum.Code(c, r) > spectrum.Code(c, row)) row = r;
      brightest[mode].push_back(spectrum.Code(c, row));
      bins[mode].push_back((row - 96) / 1.5 + 1.0);
    }
  }
  const auto median = [](std::vector<int> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  // Mode 1: the sweep's ends, and its turns (each end reached more than once).
  const auto [low, high] = std::minmax_element(bins[1].begin(), bins[1].end());
  EXPECT_NEAR(*low, 2.0, 1.0);
  EXPECT_NEAR(*high, 41.0, 1.0);
  int turns = 0;
  for (std::size_t c = 30; c + 30 < bins[1].size(); ++c)
    if ((bins[1][c] >= bins[1][c - 30] + 4 && bins[1][c] >= bins[1][c + 30] + 4) ||
        (bins[1][c] + 4 <= bins[1][c - 30] && bins[1][c] + 4 <= bins[1][c + 30]))
      ++turns, c += 30;
  EXPECT_GE(turns, 3);
  EXPECT_GE(median(brightest[2]), median(brightest[1]) + 6) << "mode 2 is stronger";
  // Mode 3: the line rides the MCA velocity, well above the sweep's start.
  const auto [low3, high3] = std::minmax_element(bins[3].begin(), bins[3].end());
  EXPECT_GT(*low3, 20.0);
  EXPECT_GT(*high3 - *low3, 10.0) << "systole against diastole";
}

// The blunt profile (mode 5) puts its energy under the envelope: more in the
// upper half of each column's occupied bins than the parabolic mode 4.
TEST_F(DemonstrationScenarioFiles, TheBluntProfileHasMoreEnergyNearTheEnvelopeThanTheParabolic) {
  double ratio[2] = {0.0, 0.0};
  for (const int mode : {4, 5}) {
    const fs::path image = dir / "profile.bmp";
    SimOutput({"--seconds", "14", "--at", "1", "_arteria_L 1 MCA 200 10 50", "--at", "2",
               "@_dop{velp" + std::to_string(mode) + "}", "--spectrogram", image.string()});
    const SpectrumImage spectrum(image);
    ASSERT_GT(spectrum.width, 900);
    const int baseline = 72;
    double upper = 0.0, lower = 0.0;
    for (int c = 0; c < spectrum.width; ++c) {
      int top = -1;
      for (int r = baseline + 2; r < SpectrumImage::kRows; ++r)
        if (spectrum.Code(c, r) >= 136) top = r;
      if (top < 0) continue;
      const double middle = (baseline + 2 + top) / 2.0;
      for (int r = baseline + 2; r <= top; ++r)
        (r > middle ? upper : lower) += std::max(spectrum.Code(c, r) - 128, 0);
    }
    ASSERT_GT(lower, 0.0);
    ratio[mode - 4] = upper / lower;
  }
  EXPECT_GT(ratio[1], ratio[0] * 1.2) << ratio[0] << " " << ratio[1];
}

}  // namespace
}  // namespace sonavi::tools
