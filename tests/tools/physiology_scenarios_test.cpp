// Physiology scenarios run through the sonavi-sim code path: a preset,
// commands at model times, quantities compared with broad ranges and with
// the direction of each effect.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "run_scenario.h"

namespace sonavi::tools {
namespace {

// Runs whole simulations through the command-line argument path and checks statistics of the
// traced quantities. Simulate turns a Scenario into arguments, and Stat picks one quantity from
// the summary by name. Most tests compare a run with a command at 30 s against an undisturbed one,
// so they assert the direction and rough size of an effect, not exact values. A quantity must be
// listed in the trace string before Stat can find it. The defaults make an empty Scenario a
// resting run that traces only v34.
struct Scenario {
  double seconds = 120.0;
  double window = 10.0;
  std::vector<std::pair<double, std::string>> commands;
  std::string trace = "v34";
};

// The patient is the same for every Scenario, so differences between two runs come from the
// commands, the duration and the window.
ScenarioSummary Simulate(const Scenario& s) {
  std::vector<std::string> args = {
      "--patient", "3",    "--seconds", std::to_string(s.seconds), "--window", std::to_string(s.window),
      "--trace",   s.trace};
  // Each command takes three arguments: the flag, the model time and the text.
  for (const auto& [time, text] : s.commands) {
    args.push_back("--at");
    args.push_back(std::to_string(time));
    args.push_back(text);
  }
  return RunArguments(std::move(args));
}

// The result refers into the summary, so a caller using a temporary must copy the number within
// the same expression, as the .mean reads do.
const QuantityStats& Stat(const ScenarioSummary& s, const std::string& name) {
  for (const QuantityStats& q : s.quantities) {
    if (q.name == name) return q;
  }
  // Static, so the returned reference stays valid. The failure is recorded without stopping the
  // test, which goes on with default statistics.
  static const QuantityStats kMissing{};
  ADD_FAILURE() << name << " was not traced";
  return kMissing;
}

TEST(PhysiologyScenarios, YoungManAtRest) {
  const ScenarioSummary s = Simulate({60.0, 10.0, {}, "abp,hr,co,v34,icp,paco2"});
  EXPECT_GT(Stat(s, "abp").mean, 80.0);
  EXPECT_LT(Stat(s, "abp").mean, 115.0);
  EXPECT_GT(Stat(s, "hr").mean, 50.0);
  EXPECT_LT(Stat(s, "hr").mean, 100.0);
  EXPECT_GT(Stat(s, "co").mean, 3.0);
  EXPECT_LT(Stat(s, "co").mean, 8.0);
  EXPECT_GT(Stat(s, "v34").mean, 35.0);
  EXPECT_LT(Stat(s, "v34").mean, 100.0);
  EXPECT_GT(Stat(s, "icp").mean, 3.0);
  EXPECT_LT(Stat(s, "icp").mean, 20.0);
  EXPECT_GT(Stat(s, "paco2").mean, 34.0);
  EXPECT_LT(Stat(s, "paco2").mean, 42.0);
  // Systole and diastole are both in the MCA trace.
  EXPECT_GT(Stat(s, "v34").max - Stat(s, "v34").min, 20.0);
  EXPECT_GT(s.beatCount, 60);
}

TEST(PhysiologyScenarios, ForcedVentilationTargetSetsTheMcaVelocity) {
  // The default run has the same length and window as the two below, so the means are comparable.
  const double rest = Stat(Simulate({}), "v34").mean;
  const ScenarioSummary high = Simulate({120.0, 10.0, {{30.0, "@_hem1{vent50}"}}, "v34,paco2"});
  const ScenarioSummary low = Simulate({120.0, 10.0, {{30.0, "@_hem1{vent28}"}}, "v34,paco2"});
  EXPECT_GT(Stat(high, "paco2").mean, 45.0);
  EXPECT_LT(Stat(low, "paco2").mean, 32.0);
  EXPECT_GT(Stat(high, "v34").mean, 1.2 * rest);
  EXPECT_LT(Stat(low, "v34").mean, 0.85 * rest);
}

TEST(PhysiologyScenarios, LeftIcaOcclusionIsCompensatedAcrossTheAcoa) {
  const ScenarioSummary rest = Simulate({120.0, 10.0, {}, "v34,q36"});
  const ScenarioSummary occluded = Simulate({120.0, 10.0, {{30.0, "@_hem1{cadl100}"}}, "v34,q36"});
  EXPECT_LT(Stat(occluded, "v34").mean, Stat(rest, "v34").mean - 3.0);
  // The velocity must fall, but even its lowest value stays well above zero: flow is reduced, not
  // lost.
  EXPECT_GT(Stat(occluded, "v34").min, 10.0);
  EXPECT_GT(Stat(rest, "q36").mean, 0.5);
  EXPECT_LT(Stat(occluded, "q36").max, 0.0);  // the left A1 runs backwards
}

TEST(PhysiologyScenarios, LeftSubclavianOcclusionStealsFromTheVertebral) {
  const ScenarioSummary rest = Simulate({120.0, 10.0, {}, "q12"});
  const ScenarioSummary steal = Simulate({120.0, 10.0, {{30.0, "@_hem1{subl100}"}}, "q12"});
  // The minimum shows forward flow through the whole beat at rest; after the occlusion it is
  // enough that the mean is reversed.
  EXPECT_GT(Stat(rest, "q12").min, 0.0);
  EXPECT_LT(Stat(steal, "q12").mean, -0.5);
}

TEST(PhysiologyScenarios, ThighCuffReleaseDropsThePressureAndTheMcaRecovers) {
  const std::vector<std::pair<double, std::string>> inflate = {{30.0, "@_hem1{legcuff1}"}};
  // A copy, so the run called before keeps the cuff inflated to its end.
  auto withRelease = inflate;
  withRelease.push_back({120.0, "@_hem1{legcuff0}"});
  const ScenarioSummary before = Simulate({120.0, 5.0, inflate, "abp,v34"});
  // The 4 s window of a 124 s run covers 120 to 124 s, starting at the release. The later run
  // looks at 160 to 170 s.
  const ScenarioSummary justAfter = Simulate({124.0, 4.0, withRelease, "abp,v34"});
  const ScenarioSummary later = Simulate({170.0, 10.0, withRelease, "abp,v34"});
  // Uses the minimum because the drop is brief and a mean would dilute it.
  EXPECT_LT(Stat(justAfter, "abp").min, Stat(before, "abp").mean - 8.0);
  EXPECT_LT(Stat(justAfter, "v34").mean, 0.9 * Stat(before, "v34").mean);
  EXPECT_NEAR(Stat(later, "abp").mean, Stat(before, "abp").mean, 4.0);
  EXPECT_NEAR(Stat(later, "v34").mean, Stat(before, "v34").mean, 0.1 * Stat(before, "v34").mean);
}

TEST(PhysiologyScenarios, McaVasospasmRaisesTheVelocitySteeply) {
  const double rest = Stat(Simulate({}), "v34").mean;
  const double spasm = Stat(Simulate({120.0, 10.0, {{30.0, "@_hem1{sahml50}"}}}), "v34").mean;
  EXPECT_GT(spasm, 2.5 * rest);
}

TEST(PhysiologyScenarios, RaisedIcpSetPointRaisesIcpAndPulsatility) {
  const ScenarioSummary rest = Simulate({120.0, 10.0, {}, "v34,icp"});
  const ScenarioSummary raised = Simulate({120.0, 10.0, {{30.0, "@_hem1{icpset40}"}}, "v34,icp"});
  EXPECT_GT(Stat(raised, "icp").mean, Stat(rest, "icp").mean + 15.0);
  // Swing over mean, so a change in the overall velocity level alone does not count as a change in
  // pulsatility.
  auto pulsatility = [](const QuantityStats& v) { return (v.max - v.min) / v.mean; };
  EXPECT_GT(pulsatility(Stat(raised, "v34")), 1.15 * pulsatility(Stat(rest, "v34")));
}

// Without the Doppler chain the model runs the same physiology (the shared
// random numbers differ, so the traces agree only in their statistics), the
// commands still act, and nothing of the instrument is measured.
TEST(PhysiologyScenarios, ModelOnlyRunsTheSamePhysiologyWithoutTheInstrument) {
  for (const std::string command : {"", "@_hem1{sahml50}"}) {
    std::vector<std::string> args = {"--patient", "3", "--seconds", "60", "--trace", "abp,v34,q12"};
    // The empty command stands for an undisturbed run and adds no arguments.
    if (!command.empty()) args.insert(args.end(), {"--at", "20", command});
    const ScenarioSummary full = RunArguments(args);
    // Both runs share one argument list, so this flag is their only difference.
    args.push_back("--model-only");
    const ScenarioSummary alone = RunArguments(args);
    SCOPED_TRACE(command);
    for (const char* q : {"abp", "v34", "q12"}) {
      // The tolerance is 3 % of the size of the full run's mean. A flow can be negative, and
      // without abs the bound would be negative too.
      EXPECT_NEAR(Stat(alone, q).mean, Stat(full, q).mean, 0.03 * std::abs(Stat(full, q).mean)) << q;
    }
    // One beat of difference is allowed, as a beat near the end may fall on either side of it.
    EXPECT_NEAR(alone.beatCount, full.beatCount, 1);
    // NaN marks a value that was not measured, which a zero could not express.
    EXPECT_TRUE(std::isnan(alone.envelope.mean));
    EXPECT_TRUE(std::isnan(alone.digits.mean));
  }
}

}  // namespace
}  // namespace sonavi::tools
