// The heart tables, the beat timing, the muscle and the baroreflex.

#include <algorithm>
#include <cmath>
#include <vector>

#include "model_fixture.h"

namespace sonavi::model::testing {
namespace {

using Heart = ModelTest;

// The table has 64 entries. The first 18 hold the curve, with its top of 0.3778 at entry 9, and
// the rest must be exactly 0.
TEST_F(Heart, KickTableIsTheSmoothedHalfSine) {
  const float expected[18] = {0.0095f, 0.0224f, 0.053f,  0.1251f, 0.1923f, 0.2522f,
                              0.3024f, 0.3409f, 0.3664f, 0.3778f, 0.3747f, 0.3572f,
                              0.3261f, 0.2828f, 0.2291f, 0.1681f, 0.1039f, 0.0435f};
  // The expected values carry four decimals, so rounding alone can account for 5e-5; the tolerance
  // sits just above that.
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(model->heart.kickTable[i], expected[i], 6e-5f) << "entry " << i;
  for (int i = 18; i < 64; ++i) EXPECT_EQ(model->heart.kickTable[i], 0.0f) << "entry " << i;
}

TEST_F(Heart, ActivationTableRisesPlateausAndFalls) {
  const auto& t = model->heart.activationTable;
  // The raw curve starts at entry 21 (its first sample is 0); what lies
  // before is the backward filter's lead: 0.0106 at 17 and 0.025 at 18.
  EXPECT_NEAR(t[17], 0.0106f, 1e-3f);
  EXPECT_NEAR(t[18], 0.0249f, 1e-3f);
  EXPECT_NEAR(t[35], 0.999f, 1e-3f);
  // The plateau is checked as a bound over twelve entries, because the smoothing leaves them near
  // 1 without making them equal.
  for (int i = 30; i <= 41; ++i) EXPECT_GT(t[i], 0.98f) << "entry " << i;
  EXPECT_NEAR(t[57], 0.07f, 5e-3f);
  for (int i = 66; i < 128; ++i) EXPECT_LT(t[i], 1e-4f) << "entry " << i;
}

// One AdvanceModel call covers 10 ms and two integration steps. A beat period therefore equals the
// number of calls between beats: 120 calls for the first beat, then 6000 / 72 = 83.3, cut to 83.
TEST_F(Heart, BeatsAt72PerMinuteAre166IntegrationStepsApart) {
  // The first beat after a reset waits for the initial beat period of 120 (240
  // steps); from then on the period is 6000 / 72 = 83 (166 steps).
  std::vector<int> beatCalls;
  // Six beats need 120 + 5 * 83 = 535 calls. The limit of 1200 ends the loop when beats fail to
  // come, and the size check below then reports it.
  for (int call = 1; call <= 1200 && beatCalls.size() < 6; ++call) {
    model->AdvanceModel(nullptr, 0);
    if (model->beatReport) {
      // The flag is cleared by the reader; left set, it would count the same beat again on the
      // next call.
      model->beatReport = false;
      beatCalls.push_back(call);
    }
  }
  ASSERT_EQ(beatCalls.size(), 6u);
  EXPECT_EQ(model->heart.heartRate, 72);
  EXPECT_EQ(beatCalls[0], 120);
  for (size_t i = 1; i < beatCalls.size(); ++i) EXPECT_EQ(beatCalls[i] - beatCalls[i - 1], 83);
}

TEST_F(Heart, BaroreflexStaysOffForTheFirst15Beats) {
  UsePatient(3);
  int beats = 0;
  // RunSeconds(0.01) is a single call, so both drives are checked after each 10 ms and not just at
  // the beats.
  while (beats < 14) {
    beats += RunSeconds(0.01);
    ASSERT_EQ(model->heart.heartRateDrive, 0.0f);
    ASSERT_EQ(model->heart.resistanceDrive, 0.0f);
  }
  EXPECT_FALSE(model->heart.baroreflexArmed);
  while (beats < 15) beats += RunSeconds(0.01);
  EXPECT_TRUE(model->heart.baroreflexArmed);
  RunSeconds(1.0);
  EXPECT_NE(model->heart.heartRateDrive, 0.0f);
}

// The slow step is called directly, so no integration changes the aortic pressure between steps.
// The first 32 steps fill the whole delay with 90. After the change to 120, thirty more steps
// still read 90 and the 31st is the first to read 120.
TEST_F(Heart, BaroreflexComparesThePressureOf30SlowStepsAgo) {
  model->heart.baroreflexArmed = true;
  model->pressure[seg::kAorta] = 90.0f;
  for (int i = 0; i < 32; ++i) model->BaroreflexSlowStep();
  EXPECT_EQ(model->heart.baroreflexInput, 90.0f);
  model->pressure[seg::kAorta] = 120.0f;
  for (int i = 0; i < 30; ++i) {
    model->BaroreflexSlowStep();
    ASSERT_EQ(model->heart.baroreflexInput, 90.0f) << "slow step " << i;
  }
  model->BaroreflexSlowStep();
  EXPECT_EQ(model->heart.baroreflexInput, 120.0f);
}

// A forced pressure bypasses the delay: a single slow step already sees 110. As 110 lies above the
// forced target of 70, the heart rate drive must turn negative.
TEST_F(Heart, ForcedPressureUsesTheCurrentPressureAndTheForcedTarget) {
  model->heart.baroreflexArmed = true;
  model->interventions.forcedPressure = 70.0f;
  model->pressure[seg::kAorta] = 110.0f;
  model->BaroreflexSlowStep();
  EXPECT_EQ(model->heart.baroreflexInput, 110.0f);
  EXPECT_EQ(model->heart.abpTarget, 70.0f);
  EXPECT_LT(model->heart.heartRateDrive, 0.0f);
}

TEST_F(Heart, WithAllAutoOffTheSlidersSetTheHeartAndTheDrivesDecay) {
  UsePatient(3);
  RunSeconds(30.0);
  // The decay check below compares against half of this drive, which a drive of 0 could not pass
  // or fail meaningfully.
  ASSERT_NE(model->heart.heartRateDrive, 0.0f);
  CardiovascularControls& panel = model->cardiovascularPanel;
  panel.autoHeart = panel.autoResistance = panel.autoVenous = false;
  panel.heartRate = 90;
  panel.contractility = 0;  // the model limits it to 20
  panel.resistance = 150;
  panel.venomotors = 70;
  const float driveBefore = std::fabs(model->heart.heartRateDrive);
  RunSeconds(3.0);
  EXPECT_EQ(model->heart.baseHeartRate, 90);
  EXPECT_EQ(model->heart.contractility, 20.0f);
  EXPECT_EQ(model->heart.baseResistance, 150.0f);
  // The slider position 70 maps to 70 / 3.5 - 4 = 16.
  EXPECT_NEAR(model->heart.smoothedVenousTone, 70.0f / 3.5f - 4.0f, 1e-5f);
  EXPECT_LT(std::fabs(model->heart.heartRateDrive), 0.5f * driveBefore);
  RunSeconds(1.0);
  // The cast cuts toward zero, so a remaining drive of -1 gives -1.5, then -1, and a rate of 89.
  EXPECT_EQ(model->heart.heartRate, 90 + static_cast<int>(model->heart.heartRateDrive * 1.5f));
}

TEST_F(Heart, HeartRateSliderCannotShowMoreThan120) {
  UsePatient(3);
  model->heart.heartRateDrive = 60.0f;  // 70 + 90 = 160 per minute
  // With the reflex disarmed, the drive written above holds during the run.
  model->heart.baroreflexArmed = false;
  RunSeconds(2.0);
  EXPECT_EQ(model->heart.heartRate, 160);
  EXPECT_EQ(model->cardiovascularPanel.heartRate, 120);
}

TEST_F(Heart, MuscleLengthFollowsTheVelocityItKeeps) {
  // The iteration stops before taking the converged velocity, so the stored
  // length is always the old length shortened by the stored velocity.
  UsePatient(3);
  RunSeconds(5.0);
  int active = 0;
  for (int i = 0; i < 400; ++i) {
    const float before = model->heart.sarcomereLength;
    model->HeartStep();
    if (model->heart.activationForce > 0.0f) {
      ++active;
      ASSERT_FLOAT_EQ(model->heart.sarcomereLength, before - 0.005f * model->heart.shorteningVelocity);
    }
    // HeartStep does not move the beat counter, so the test steps it and wraps it after two steps
    // per unit of beat period.
    ++model->beatStep;
    if (model->beatStep >= 2 * model->heart.beatPeriod) model->beatStep = 0;
  }
  // The length is compared just while the muscle produces force; this count proves that the
  // comparison really ran.
  EXPECT_GT(active, 100);
}

// With p = 100 the first stage becomes 40 + 0.5 * (100 - 20) = 80 and the mean 20 + 0.5 * (80 -
// 20) = 50. A first stage driven by its own value would give 70 instead.
TEST_F(Heart, MeanAorticPressureIsTheTwoStageFilterAsWritten) {
  // m1 += 0.5 (p - m2); m2 += 0.5 (m1 - m2): the first stage is driven by
  // the difference to the second, not to itself.
  model->heart.meanAorticStage1 = 40.0f;
  model->heart.meanAorticPressure = 20.0f;
  model->volume[seg::kAorta] = 200.0f;  // 100 mmHg at the default elastance
  model->flow[seg::kAorta] = 0.0f;
  model->HeartStep();
  const float p = model->pressure[seg::kAorta];
  const float m1 = 40.0f + 0.5f * (p - 20.0f);
  EXPECT_FLOAT_EQ(model->heart.meanAorticStage1, m1);
  EXPECT_FLOAT_EQ(model->heart.meanAorticPressure, 20.0f + 0.5f * (m1 - 20.0f));
}

TEST_F(Heart, RespirationWavesAddToTheContractilityOfEachBeat) {
  UsePatient(3);
  RunSeconds(20.0);
  model->heart.respirationAmplitude = 40.0f;
  model->heart.contractilityNoise = 0.0f;
  // Run to just before a beat, then compare the beat's contractility with
  // and without the waves.
  while (model->beatStep < 2 * model->heart.beatPeriod - 1) model->IntegrationStep(0);
  const float capno = model->cerebral.capnogramCo2;
  // The clamp covers the drive and the smoothed part, and the wave is added afterwards. The sum
  // can therefore exceed 250: at a capnogram value of 40 the wave adds 40 * 40 / 100 = 16.
  const float expected = std::clamp(model->heart.contractilityDrive * model->heart.contractilityGain +
                                        model->heart.smoothedContractility,
                                    20.0f, 250.0f) +
                         40.0f * capno / 100.0f;
  model->BeatStart();
  EXPECT_NEAR(model->heart.contractility, expected, 1e-3f);
  EXPECT_GT(capno, 0.0f);
}

// BeatStart divides the sums by the step count. A mean stroke value of 85 prints as 85 * 0.06 =
// 5.10 l/min. The pressure has one decimal at 99.0 but none at 101.4.
TEST_F(Heart, BeatTextsForThePanel) {
  struct Case {
    float pressureSum, strokeSum;
    int count;
    const char* abp;
    const char* co;
  };
  const Case cases[] = {{96.26f * 100, 85.0f * 100, 100, "ABP: 96.3 mmHg", " CO:  5.10 l/min"},
                        {99.0f * 100, 0.0f, 100, "ABP: 99.0 mmHg", " CO:  0.00 l/min"},
                        {101.4f * 100, 100.0f * 100, 100, "ABP: 101 mmHg", " CO:  6.00 l/min"}};
  for (const Case& c : cases) {
    model->heart.pressureSum = c.pressureSum;
    model->heart.strokeSum = c.strokeSum;
    model->heart.stepCount = c.count;
    model->BeatStart();
    EXPECT_EQ(model->cardiovascularPanel.abpText.View(), c.abp);
    EXPECT_EQ(model->cardiovascularPanel.coText.View(), c.co);
  }
}

TEST_F(Heart, VentricularFibrillationStopsTheBeats) {
  UsePatient(3);
  RunSeconds(10.0);
  const float abpBefore = model->heart.abp;
  model->interventionsPanel.ventricularFibrillation = true;  // read at the next poll
  EXPECT_EQ(RunSeconds(5.0), 0);
  // Five seconds are 1000 integration steps, yet the counter reads 500: without beats it does not
  // count on.
  EXPECT_EQ(model->beatStep, 500);
  EXPECT_LT(model->pressure[seg::kAorta], 0.5f * abpBefore);
}

}  // namespace
}  // namespace sonavi::model::testing
