// The demonstrations run headless through sonavi-sim: the angle's effect on
// the measured envelope, and the pulsed wave holding the model while the
// run's clock goes on in timer periods.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_runner.h"

namespace sonavi::tools {
namespace {

namespace fs = std::filesystem;

std::string Invoke(std::vector<std::string> args) {
  args.insert(args.begin(), "sonavi-sim");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  EXPECT_EQ(RunSonaviSim(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  return out.str();
}

// The left channel of a 16-bit stereo WAV as sonavi-sim writes it (a
// 44-byte header), and its sample rate.
std::vector<std::int16_t> LeftChannel(const fs::path& path, int& rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  rate = 0;
  std::vector<std::int16_t> left;
  if (bytes.size() < 44) return left;
  auto u8 = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  rate = static_cast<int>(u8(24) | u8(25) << 8 | u8(26) << 16 | u8(27) << 24);
  for (std::size_t i = 44; i + 3 < bytes.size(); i += 4)
    left.push_back(static_cast<std::int16_t>(u8(i) | u8(i + 1) << 8));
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

TEST(DemonstrationScenarios, TheEnvelopeFallsWithTheCosineOfTheAngle) {
  double atZero = 0.0;
  for (const int angle : {0, 30, 45, 60}) {
    SCOPED_TRACE(angle);
    const std::string out = Invoke({"--seconds", "16", "--window", "8", "--at", "2",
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
  const std::string out = Invoke({"--program-folder", folder.string(), "--seconds", "8", "--window", "2",
                                  "--at", "1", "@_dop{initpw}", "--summary"});
  EXPECT_NE(out.find("\"active\": \"pulsedWave\""), std::string::npos) << out;
  // 7 s of 20 ms ticks, two animation steps each (700 steps): a burst every
  // 281 steps, three of them, and the echoes of the first two.
  EXPECT_EQ(NumberAfter(out, "tones"), 5);
  const std::string stopped = Invoke({"--program-folder", folder.string(), "--seconds", "8", "--window", "2",
                                      "--at", "1", "@_dop{initpw}", "--at", "3", "@_dop{exit}", "--summary"});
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
    Invoke({"--program-folder", folder.string(), "--seconds", "8", "--window", "2", "--at", "1",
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
      Invoke({"--seconds", "20", "--window", "6", "--at", "2", "@_dop{nyqu}", "--summary"});
  EXPECT_NE(out.find("\"active\": \"aliasing\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"insonated\": {\"segment\": 20"), std::string::npos) << out;
  const std::size_t envelope = out.find("\"envelope\": {\"mean\": ");
  ASSERT_NE(envelope, std::string::npos);
  // Three times a basilar velocity of about 40 cm/s.
  EXPECT_GT(std::stod(out.substr(envelope + 21)), 80.0);
}

TEST(DemonstrationScenarios, TurbulenceSetsUpTheLeftMcaSpasmAfterTheReset) {
  const std::string out =
      Invoke({"--seconds", "20", "--window", "6", "--at", "2", "@_dop{turb}", "--summary"});
  EXPECT_NE(out.find("\"active\": \"turbulence\""), std::string::npos) << out;
  const std::size_t envelope = out.find("\"envelope\": {\"mean\": ");
  ASSERT_NE(envelope, std::string::npos);
  // The spasm of 45 % speeds the flow to well over 140 cm/s.
  EXPECT_GT(std::stod(out.substr(envelope + 21)), 140.0);
}

}  // namespace
}  // namespace sonavi::tools
