// The segment rules and the solution of the cerebral network.

#include <cmath>

#include "model_fixture.h"

namespace sonavi::model::testing {
namespace {

using SegmentRules = ModelTest;

TEST_F(SegmentRules, DampedNodeMovesByItsStepSizeNotByTheDifference) {
  // A 100 mmHg jump at the carotid: the terminal ICA node moves 1 mmHg per
  // pass for six passes, then by a halving step that stops at 0.1.
  model->pressure[seg::kCcaL] = model->pressure[seg::kCcaR] = 120.0f;
  model->IntegrationStep(0);
  // Twenty passes in all: 6 full steps, 4 halving ones (1 to 0.125) and 10 at the floor of 0.1.
  // That is 6 + 1.875 + 1 = 8.875 mmHg, so the node goes from 20 to 28.875, far short of the 120
  // at the carotid.
  const float moved = 6 * 1.0f + 1.0f + 0.5f + 0.25f + 0.125f + 10 * 0.1f;
  EXPECT_NEAR(model->pressure[seg::kIcaL], 20.0f + moved, 1e-4f);
  EXPECT_NEAR(model->pressure[seg::kIcaR], 20.0f + moved, 1e-4f);
  // The next integration step starts again with step size 1.
  model->pressure[seg::kCcaL] = model->pressure[seg::kCcaR] = 120.0f;
  model->IntegrationStep(1);
  // Had the step size stayed at 0.1, the second call would add about 2 mmHg; the expected second
  // 8.875 brings the node to 37.75.
  EXPECT_NEAR(model->pressure[seg::kIcaL], 20.0f + 2 * moved, 1e-3f);
}

TEST_F(SegmentRules, RelaxedLinkCarriesNoFlowAtOrAboveResistance1000) {
  struct Case {
    float resistance, flowBefore, expected;
  };
  // The pressure difference is 100 - 85 = 15 in every case. From zero flow one call covers a fifth
  // of the way to dP / R: 0.2 at R = 15 and about 0.003 at R = 999. From R = 1000 on, the old flow
  // is dropped at once and does not decay.
  const Case cases[] = {{15.0f, 0.0f, 0.2f * (15.0f / 15.0f)},  // relaxes toward dP / R
                        {999.0f, 0.0f, 0.2f * (15.0f / 999.0f)},
                        {1000.0f, 5.0f, 0.0f},
                        {2000.0f, -3.0f, 0.0f}};
  for (const Case& c : cases) {
    model->resistance[seg::kAcoa] = c.resistance;
    // Set anew for each case, because the relaxed result depends on the flow before the call.
    model->flow[seg::kAcoa] = c.flowBefore;
    model->UpdateRelaxedLink(seg::kAcoa, 100.0f, 85.0f);
    EXPECT_FLOAT_EQ(model->flow[seg::kAcoa], c.expected) << "R = " << c.resistance;
  }
}

TEST_F(SegmentRules, AbsentA1LeavesBothAnteriorTerritoriesToTheOtherSide) {
  RunSeconds(5.0);
  for (int type : {4, 5}) {
    // The same model goes from type 4 to type 5 without a reset, so the A1 that was absent must
    // carry flow again after five seconds.
    model->pathology.acoaType = type;
    RunSeconds(5.0);
    const int absent = type == 4 ? seg::kA1L : seg::kA1R;
    const int feeding = type == 4 ? seg::kA1R : seg::kA1L;
    EXPECT_EQ(model->flow[absent], 0.0f) << "type " << type;
    // Compared exactly: the feeding A1 has to carry the very sum of both anterior territories, not
    // a flow that merely settles near it.
    EXPECT_EQ(model->flow[feeding], model->flow[seg::kAcaL] + model->flow[seg::kAcaR]) << "type " << type;
    EXPECT_GT(model->flow[seg::kAcaL], 0.0f);
    EXPECT_GT(model->flow[seg::kAcaR], 0.0f);
  }
}

TEST_F(SegmentRules, BothVertebralArteriesOccludedSupplyTheBasilarThroughThePcoas) {
  UsePatient(3);
  model->pathology.vertebralType[0] = model->pathology.vertebralType[1] = 4;
  RunSeconds(30.0);
  double demand = 0.0, pcoa = 0.0;
  // Flow pulsates with the heartbeat, so the balance is judged on the mean of 500 calls, while the
  // occluded segments must read exactly zero on every single one.
  for (int i = 0; i < 500; ++i) {
    model->AdvanceModel(nullptr, 0);
    for (int s : {seg::kVaL, seg::kVaR, seg::kVa2L, seg::kVa2R}) {
      ASSERT_EQ(model->flow[s], 0.0f);
      ASSERT_EQ(model->velocity[s], 0.0f);
    }
    demand += model->flow[seg::kConfluence];
    pcoa += model->flow[seg::kPcoaL] + model->flow[seg::kPcoaR];
  }
  // The confluence settles where the demand it feeds is (almost) zero, and the
  // communicating arteries run from the carotids to the basilar top.
  EXPECT_LT(std::fabs(demand / 500.0), 0.05);
  // Negative flow in a communicating artery runs from the carotid to the basilar side, so the sum
  // of both must be clearly below zero.
  EXPECT_LT(pcoa / 500.0, -0.5);
  EXPECT_GT(model->flow[seg::kPcaL], 0.0f);
}

TEST_F(SegmentRules, OneOccludedVertebralLeavesTheDemandToTheOtherAtTheLowerPressure) {
  UsePatient(3);
  model->pathology.vertebralType[0] = 4;
  RunSeconds(10.0);
  const float demand =
      model->flow[seg::kBasilar] + model->flow[seg::kBrainstemL] + model->flow[seg::kBrainstemR];
  EXPECT_EQ(model->flow[seg::kVaL], 0.0f);
  EXPECT_EQ(model->flow[seg::kVa2L], 0.0f);
  EXPECT_FLOAT_EQ(model->flow[seg::kVaR], demand);
  // The closed side takes over the pressure of the open one, so both vertebral ends and the
  // confluence share one value. It lies below the right subclavian pressure, which drives the
  // whole demand through one artery.
  EXPECT_EQ(model->pressure[seg::kVaL], model->pressure[seg::kVaR]);
  EXPECT_EQ(model->pressure[seg::kConfluence], model->pressure[seg::kVaR]);
  EXPECT_LT(model->pressure[seg::kVaR], model->pressure[seg::kSubR]);
}

TEST_F(SegmentRules, OpenVertebralArteriesMeetAtOneConfluencePressure) {
  UsePatient(3);
  RunSeconds(20.0);
  int balanced = 0;
  for (int i = 0; i < 200; ++i) {
    model->AdvanceModel(nullptr, 0);
    if (std::fabs(model->pressure[seg::kVaL] - model->pressure[seg::kVaR]) < 0.05f) ++balanced;
  }
  // At least 191 of the 200 calls must agree within 0.05 mmHg, which leaves room for up to nine
  // calls where the two sides are briefly apart.
  EXPECT_GT(balanced, 190);
  EXPECT_GT(model->flow[seg::kVaL], 0.0f);
  EXPECT_GT(model->flow[seg::kVaR], 0.0f);
}

TEST_F(SegmentRules, CompliantSegmentStaysWithinItsFlowAndPressureLimits) {
  struct Case {
    float pin, volume, resistance, gain;
  };
  const Case cases[] = {
      {1.0e6f, 0.0f, 0.25f, 0.02f},     // huge driving pressure
      {-1.0e6f, 0.0f, 0.25f, 0.02f},    // huge suction
      {100.0f, 1.0e5f, 0.25f, 0.02f},   // overfilled
      {100.0f, -1.0e5f, 0.25f, 0.02f},  // emptied below zero
      {100.0f, 0.0f, 0.001f, 600.0f},   // the resistive shortcut with a tiny resistance
  };
  // Pressure and flow are not reset between cases, so each case starts from what the one before
  // left behind. In the last one R x G is 0.6, and dP / R with R = 0.001 would run to thousands of
  // ml/s without the limit of 100.
  for (const Case& c : cases) {
    model->volume[seg::kEcaL] = c.volume;
    model->resistance[seg::kEcaL] = c.resistance;
    model->inertiaGain[seg::kEcaL] = c.gain;
    model->UpdateCompliantSegment(seg::kEcaL, c.pin, 2.0f, 0.0f);
    EXPECT_LE(std::fabs(model->flow[seg::kEcaL]), 100.0f);
    EXPECT_GE(model->pressure[seg::kEcaL], 0.0f);
    EXPECT_LE(model->pressure[seg::kEcaL], 350.0f);
  }
}

TEST_F(SegmentRules, ResistiveShortcutWhereTheInertanceIsTooSmall) {
  model->pressure[seg::kEcaL] = 40.0f;
  model->resistance[seg::kEcaL] = 2.0f;
  model->inertiaGain[seg::kEcaL] = 0.3f;  // R x G = 0.6
  model->UpdateCompliantSegment(seg::kEcaL, 60.0f, 2.0f, 0.0f);
  // The flow uses the segment pressure from before the call: (60 - 40) / 2 = 10 ml/s.
  EXPECT_FLOAT_EQ(model->flow[seg::kEcaL], (60.0f - 40.0f) / 2.0f);
}

TEST_F(SegmentRules, TerritoryBelowItsClosingPressureHasNoBedFlow) {
  model->complianceFlow[seg::kMcaL] = 0.5f;
  model->closingPressure[seg::kMcaL] = 30.0f;
  model->UpdateTerritory(seg::kMcaL, 35.0f, 10.0f, 0.25f);  // 35 < 30 + ICP 10
  EXPECT_EQ(model->bedFlow[seg::kMcaL], 0.0f);
  // With the bed closed, the flow is what remains: 0.5 of compliance flow plus the 0.25 passed as
  // last argument. The velocity follows from this sum.
  EXPECT_FLOAT_EQ(model->flow[seg::kMcaL], 0.75f);
  EXPECT_FLOAT_EQ(model->velocity[seg::kMcaL], 0.75f * model->velocityFactor[seg::kMcaL]);
}

// The recalibrated vessels show velocityFactor x flow (x the age scale where
// it applies), while their pressure losses still run on lossFactor: a
// territory must not show the velocity its loss was computed with.
TEST_F(SegmentRules, RecalibratedVesselsShowTheirOwnVelocityFactor) {
  model->SetPatient(3 | CirculationModel::kResetBit, 0);
  RunSeconds(5.0);
  struct Case {
    int segment;
    bool aged;
  };
  for (const Case c :
       {Case{seg::kVaL, false}, Case{seg::kVa2R, false}, Case{seg::kBasilar, true}, Case{seg::kP1L, true},
        Case{seg::kPcaL, false}, Case{seg::kPcaR, false}, Case{seg::kA1L, true}, Case{seg::kA1R, true}}) {
    const size_t i = static_cast<size_t>(c.segment);
    const float expected = model->velocityFactor[i] * model->flow[i] * (c.aged ? model->velocityScale : 1.0f);
    EXPECT_NEAR(model->velocity[i], expected, 1e-3f * std::abs(expected) + 1e-4f) << c.segment;
    // Keeps the comparison meaningful: near zero flow any factor would fall within the tolerance.
    EXPECT_GT(std::abs(model->velocity[i]), 10.0f) << c.segment;
  }
  // The two factors must differ, otherwise the checks above could not tell which one the shown
  // velocity was computed with.
  EXPECT_LT(model->velocityFactor[seg::kPcaL], model->lossFactor[seg::kPcaL]);
  EXPECT_NEAR(model->lossVelocity[seg::kPcaL], model->lossFactor[seg::kPcaL] * model->flow[seg::kPcaL],
              1e-3f);
}

TEST_F(SegmentRules, TerritoryBedFlowIsLimitedBeforeWeighting) {
  model->tone[seg::kMcaL] = 1.7f;
  // 350 mmHg against an ICP of -10 at a tone of 1.7 drives the bed as hard as the limits of the
  // robustness sweep allow. The cap is 20 before the weight is applied, so the bound scales with
  // bedWeightInverse.
  model->UpdateTerritory(seg::kMcaL, 350.0f, -10.0f, 0.0f);
  EXPECT_LE(model->bedFlow[seg::kMcaL], 20.0f * model->bedWeightInverse[seg::kMcaL] + 1e-3f);
  EXPECT_LE(std::fabs(model->velocity[seg::kMcaL]), 500.0f);
}

}  // namespace
}  // namespace sonavi::model::testing
