// The model's invariants: --check reports the first violation, and the
// command sequences that once drove the patient out of them stay inside.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/circulation_model.h"
#include "model/invariants.h"
#include "model/shared_random.h"
#include "run_scenario.h"
#include "scenario_runner.h"

namespace sonavi::tools {
namespace {

TEST(Invariants, FirstViolationNamesItsQuantityAndSegment) {
  SharedRandom random;
  model::CirculationModel m(random);
  m.InitializeModel();
  for (int i = 0; i < 200; ++i) m.AdvanceModel(nullptr, 0);
  EXPECT_FALSE(model::CheckInvariants(m));

  m.velocity[8] = 36000.0f;
  auto v = model::CheckInvariants(m);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->invariant->name, "velocity");
  EXPECT_EQ(v->segment, 8);
  m.velocity[8] = 0.0f;

  m.flow[40] = std::nanf("");
  v = model::CheckInvariants(m);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->invariant->name, "flow");
  m.flow[40] = 0.0f;

  m.cerebral.csfVolume = -24.7f;
  v = model::CheckInvariants(m);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->invariant->name, "CSF volume");
  EXPECT_EQ(v->segment, -1);
}

// Each of these once left the invariants within seconds of its command:
// intracranial volumes below 0 with the ICP at its floor, a negative CSF
// volume, subclavian velocities of tens of thousands of cm/s, backward ICA
// and basilar velocities of thousands of cm/s after an ICP step.
struct Reproducer {
  const char* name;
  std::vector<std::string> commands;  // at 5 s, 6 s, ...
};

const Reproducer kReproducers[] = {
    {"AvmAndFocalMcaStenosisRight", {"@_hem1{avmr3_sahmr165}"}},
    {"AvmAndFocalMcaStenosisLeft", {"@_hem1{avml3_sahml165}"}},
    {"McaSpasmAtTheLimit", {"@_hem1{sahmr100}"}},
    {"FocalMcaStenosisAtTheLimit", {"@_hem1{sahmr196}"}},
    {"NegativeIcpTarget", {"@_hem1{icpset-5}"}},
    {"SubclavianStenosis92", {"@_hem1{subl92}"}},
    {"SubclavianStenosis93", {"@_hem1{subl93}"}},
    {"SubclavianStenosis94", {"@_hem1{subl94}"}},
    {"SubclavianStenosis95", {"@_hem1{subl95}"}},
    {"IcpSetAboveTheArterialPressure", {"@_hem1{icpset128}"}},
    {"IcpSetToTheLimitAndBack", {"@_hem1{icpset150}", "@_hem1{icpset10}"}},
    {"IcpSetWithAddedCo2", {"@_hem1{addco34_icpset141}"}},
    {"ResetAndCaseAfterAnAvm", {"@_hem1{avmr3_sahmr175}", "@_hem1{reset}", "@_hem1{case3}"}},
};

class ReproducerTable : public ::testing::TestWithParam<Reproducer> {};

TEST_P(ReproducerTable, StaysWithinTheInvariants) {
  std::vector<std::string> args = {"--patient", "3", "--seconds", "25", "--check"};
  int at = 5;
  for (const std::string& command : GetParam().commands) {
    args.insert(args.end(), {"--at", std::to_string(at++), command});
  }
  const ScenarioSummary summary = RunArguments(args);
  EXPECT_EQ(summary.violation, "");
}

INSTANTIATE_TEST_SUITE_P(Commands, ReproducerTable, ::testing::ValuesIn(kReproducers),
                         [](const auto& param) { return std::string(param.param.name); });

// A tight siphon stenosis: the ICA flow through it nearly stops and the
// collaterals feed its territories; its velocity once settled at -23,000 cm/s
// (the first calls after the grade is set are a transient of their own).
TEST(SiphonStenosis, SettlesWithinTheVelocityBounds) {
  for (const char* grade : {"@_hem1{siphl92}", "@_hem1{siphl94}", "@_hem1{siphr94}"}) {
    const ScenarioSummary summary = RunArguments({"--patient", "3", "--seconds", "25", "--window", "15",
                                                  "--trace", "v32,v33,v36,v37", "--at", "5", grade});
    for (const QuantityStats& q : summary.quantities) {
      EXPECT_GT(q.min, -1000.0) << grade << " " << q.name;
      EXPECT_LT(q.max, 1000.0) << grade << " " << q.name;
    }
  }
}

// The first 0.6 s after a siphon stenosis or an A1 spasm is set: the old
// flow through the new narrowing once gave 5,800 to 14,800 cm/s in the
// siphon and 180 in the A1 for the first calls. The nodes behind the lesion
// now settle first, so the onset stays well inside the velocity bound (935
// cm/s, which alone would hide the transient).
TEST(LesionOnset, VelocitiesFollowTheNewGeometryAtOnce) {
  for (const char* grade :
       {"@_hem1{siphl92}", "@_hem1{siphl95}", "@_hem1{siphr94}", "@_hem1{sahal80}", "@_hem1{sahar80}"}) {
    const ScenarioSummary summary = RunArguments({"--patient", "3", "--seconds", "5.6", "--window", "0.6",
                                                  "--trace", "v32,v33,v36,v37", "--at", "5", grade});
    for (const QuantityStats& q : summary.quantities) {
      EXPECT_GT(q.min, -600.0) << grade << " " << q.name;
      EXPECT_LT(q.max, 600.0) << grade << " " << q.name;
    }
  }
}

}  // namespace
}  // namespace sonavi::tools
