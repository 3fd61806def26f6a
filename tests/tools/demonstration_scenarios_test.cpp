// The demonstrations run headless through sonavi-sim: the angle's effect on
// the measured envelope, and the pulsed wave holding the model while the
// run's clock goes on in timer periods.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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
