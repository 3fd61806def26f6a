// Initialisation, reset, patient presets, names and monitored values.

#include "model_fixture.h"

namespace sonavi::model::testing {
namespace {

using Presets = ModelTest;

// One table drives every patient code, and each row is applied through UsePatient before the
// fields are read, so a row checks what selecting that code leaves behind and not a running
// simulation.
TEST_F(Presets, EachPresetSetsItsAgeAndSetPoints) {
  struct Row {
    int code;
    float age, velocityScale;
    int baseHeartRate;
    // stiffness, contractility and abp are compared with the target fields of the heart, not with
    // the smoothed values that may still differ from them.
    float heartSize, stiffness, resistance, contractility, abp;
  };
  // Apart from the heart size of code 1, the rows hang together through the stiffness s. Heart
  // size is s times 0.85 for even codes or 1.0 for odd ones, resistance is 115 or 100 times 1 +
  // 0.4(s - 1), contractility is 125 + 30(s - 1) and ABP is 95 + 40(s - 1). Code 4 with s = 1.15
  // gives 0.9775, 121.9, 129.5 and 101. A change to one stiffness therefore moves four other
  // columns.
  const Row rows[] = {
      {1, 25, 1.0f, 48, 1.8f, 1.0f, 100.0f, 125.0f, 95.0f},
      {2, 25, 1.0f, 74, 0.85f, 1.0f, 115.0f, 125.0f, 95.0f},
      {3, 25, 1.0f, 70, 1.05f, 1.05f, 102.0f, 126.5f, 97.0f},
      {4, 40, 0.91f, 74, 0.9775f, 1.15f, 121.9f, 129.5f, 101.0f},
      {5, 40, 0.91f, 70, 1.275f, 1.275f, 111.0f, 133.25f, 106.0f},
      {6, 65, 0.76f, 74, 1.19f, 1.4f, 133.4f, 137.0f, 111.0f},
      {7, 65, 0.76f, 70, 1.5f, 1.5f, 120.0f, 140.0f, 115.0f},
      // Codes outside 1..7 give the 25-year defaults, male or female by parity.
      {0, 25, 1.0f, 74, 0.85f, 1.0f, 115.0f, 125.0f, 95.0f},
      {9, 25, 1.0f, 70, 1.0f, 1.0f, 100.0f, 125.0f, 95.0f},
  };
  for (const Row& r : rows) {
    UsePatient(r.code);
    const auto& h = model->heart;
    SCOPED_TRACE(r.code);
    // The code is stored as given, even for 0 and 9, which fall back to defaults.
    EXPECT_EQ(model->patientCode, r.code);
    EXPECT_FLOAT_EQ(model->ageYears, r.age);
    EXPECT_NEAR(model->velocityScale, r.velocityScale, 1e-6f);
    EXPECT_EQ(h.baseHeartRate, r.baseHeartRate);
    EXPECT_NEAR(h.heartSizeFactor, r.heartSize, 1e-5f);
    EXPECT_NEAR(h.stiffnessTarget, r.stiffness, 1e-6f);
    // The viscous term falls with the square of the stiffness: code 7 gives 0.05 / 2.25, about
    // 0.0222.
    EXPECT_NEAR(h.aorticViscousTerm, 0.05f / (r.stiffness * r.stiffness), 1e-7f);
    EXPECT_NEAR(h.baseResistance, r.resistance, 1e-4f);
    EXPECT_NEAR(h.contractilityTarget, r.contractility, 1e-4f);
    EXPECT_NEAR(h.abpTarget, r.abp, 1e-4f);
    // The panel holds an integer. Every ABP in the table is whole, so the cast drops nothing.
    EXPECT_EQ(model->cardiovascularPanel.abpSetPoint, static_cast<int>(r.abp));
  }
}

TEST_F(Presets, TheAthleteHasItsOwnReflexAndHeart) {
  UsePatient(1);
  // The smoothed value starts above the athlete's target of 125 in the table.
  EXPECT_EQ(model->heart.smoothedContractility, 160.0f);
  EXPECT_EQ(model->heart.contractilityGain, 1.0f);
  EXPECT_EQ(model->heart.heartRateGain, 1.0f);
  EXPECT_EQ(model->heart.venousToneTarget, 15.0f);
  EXPECT_EQ(model->velocityFactor[seg::kAorta], 0.12f);
  UsePatient(3);  // a reset restores the gains and the aortic site
  EXPECT_EQ(model->heart.heartRateGain, 1.5f);
  EXPECT_EQ(model->velocityFactor[seg::kAorta], 0.18f);
}

// The responses are not symmetric: 20 more volume lowers the heart rate by 4 and adds 20 to
// contractility, while 20 less raises the rate by 7 and takes off 8. ABP moves by 20 either way.
// Adrenergic level 10 leaves venous tone and conductance alone.
TEST_F(Presets, VolumeBalanceAndCatecholaminesShiftTheSetPoints) {
  struct Case {
    int volume, adrenergic;
    float abp;
    int baseHeartRate;
    float contractility, resistance, venousTone, conductance;
  };
  // Preset 3: ABP 97, HR 70, contractility 126.5, resistance 102.
  const Case cases[] = {
      {100, 0, 97.0f, 70, 126.5f, 102.0f, 12.0f, 1.0f},
      {120, 0, 117.0f, 66, 146.5f, 122.0f, 17.0f, 0.8f},
      {80, 0, 77.0f, 77, 118.5f, 101.5f, 12.0f - 6.6f, 1.2f},
      {100, 10, 112.0f, 80, 141.5f, 112.0f, 12.0f, 1.0f},
  };
  for (const Case& c : cases) {
    // Packs both inputs into one number for the failure message: volume 100 with level 10 prints
    // 10010.
    SCOPED_TRACE(c.volume * 100 + c.adrenergic);
    UsePatient(3);
    model->interventions.volumeBalance = c.volume;
    model->interventions.adrenergicLevel = c.adrenergic;
    // The set points are read with no model step in between, so this call alone has to work the
    // interventions into them. It must come after both assignments.
    model->SetPatient(3, 0);
    const auto& h = model->heart;
    EXPECT_NEAR(h.abpTarget, c.abp, 1e-4f);
    EXPECT_EQ(h.baseHeartRate, c.baseHeartRate);
    EXPECT_NEAR(h.contractilityTarget, c.contractility, 1e-4f);
    EXPECT_NEAR(h.baseResistance, c.resistance, 1e-4f);
    EXPECT_NEAR(h.venousToneTarget, c.venousTone, 1e-4f);
    EXPECT_NEAR(h.conductanceFactorTarget, c.conductance, 1e-6f);
  }
}

TEST_F(Presets, ResetRestoresTheTablesAndClearsTheState) {
  UsePatient(5);
  RunSeconds(10.0);
  // A value far from the table's 8.5, so the check below fails if the reset skips the resistances.
  model->resistance[seg::kIcaL] = 99.0f;
  model->ResetModel();
  for (int i = 0; i < kSegmentCount; ++i) {
    EXPECT_EQ(model->pressure[i], 20.0f) << i;
    EXPECT_EQ(model->velocity[i], 0.0f) << i;
    EXPECT_EQ(model->flow[i], 0.0f) << i;
  }
  // The table values themselves, not what the pathology setters give for
  // grade 0 (8.502 and 8.016 for the ICA).
  EXPECT_EQ(model->resistance[seg::kIcaL], 8.5f);
  EXPECT_EQ(model->velocityFactor[seg::kIcaSite1L], 8.0f);
  EXPECT_EQ(model->heart.venousVolume, 200.0f);
  EXPECT_EQ(model->cerebral.csfVolume, 50.0f);
  EXPECT_FALSE(model->heart.baroreflexArmed);
  EXPECT_EQ(model->heart.contractilityTarget, 133.25f);  // survives the reset
  // 100 and 0 are the neutral settings, those that leave preset 3 unshifted in the test above.
  EXPECT_EQ(model->interventionsPanel.volumeSlider, 100);
  EXPECT_EQ(model->interventionsPanel.adrenergicSlider, 0);
  EXPECT_EQ(model->cardiovascularPanel.abpSetPoint, 96);  // read back by the next slow step
}

// No patient is selected here, so these are the values the fixture's own setup leaves.
TEST_F(Presets, InitialisationPrimesTheModel) {
  EXPECT_EQ(model->insonatedSegment, 34);
  EXPECT_EQ(model->monitorCode, (std::array<int, 3>{34, 34, 34}));
  EXPECT_EQ(model->heart.venousVolume, 200.0f);  // 400 before the reset
  EXPECT_EQ(model->heart.beatPeriod, 120);
  EXPECT_TRUE(model->interventionsPanelExists);
  EXPECT_TRUE(model->alarm.exists);
  EXPECT_EQ(model->demand[seg::kLowerBody], 25.0f);
  EXPECT_EQ(model->demand[seg::kEcaL], 50.0f);
  // Compared exactly, so the model has to form this product in the same float arithmetic.
  EXPECT_EQ(model->bedVolumeScale[seg::kMcaL], 50.0f * 0.07f);
}

TEST_F(Presets, SegmentNamesAndUnits) {
  EXPECT_EQ(CirculationModel::SegmentName(34), "MCA L");
  EXPECT_EQ(CirculationModel::SegmentName(21), "Basliar");
  EXPECT_EQ(CirculationModel::SegmentName(48), "Siphon L");
  EXPECT_EQ(CirculationModel::SegmentName(49), "Siphon R");
  EXPECT_EQ(CirculationModel::SegmentName(12), "VA L");
  EXPECT_EQ(CirculationModel::SegmentName(39), "Femoral R");
  for (int i : {50, 51, 54, 55, 56, 57, -1, 58, 1000})
    EXPECT_TRUE(CirculationModel::SegmentName(i).empty()) << i;
  EXPECT_EQ(CirculationModel::UnitSuffix(0), " mmHg");
  EXPECT_EQ(CirculationModel::UnitSuffix(1), " ml/s");
  EXPECT_EQ(CirculationModel::UnitSuffix(2), " cm/s");
  EXPECT_EQ(CirculationModel::UnitSuffix(3), " ml");
  // An unknown unit still yields one space, unlike an unknown segment, whose name is empty.
  EXPECT_EQ(CirculationModel::UnitSuffix(7), " ");
}

TEST_F(Presets, MonitorCodesSelectTheRecordedValues) {
  UsePatient(3);
  RunSeconds(10.0);
  model->monitorCode = {4, 65, 70};
  // The codes take effect in the sample only when a step records it.
  model->AdvanceModel(nullptr, 0);
  const ModelSample& s = model->sample;
  EXPECT_GT(s.values[0], 0.0f);   // left MCA velocity
  EXPECT_GT(s.values[1], 40.0f);  // carotid pressure
  EXPECT_GT(s.values[2], 0.0f);   // ICP
  EXPECT_EQ(s.values[3], static_cast<float>(model->heart.heartRate));
  for (int j = 4; j < 8; ++j) EXPECT_EQ(s.values[j], 0.0f);
  const struct {
    int code;
    float expected;
  } cases[] = {{56, model->heart.lastBeatMaxVelocity},
               {57, model->heart.lastBeatMinVelocity},
               {60, model->cerebral.intracranialBloodVolume},
               {61, model->cerebral.csfVolume},
               {63, model->heart.activePressure},
               {64, model->heart.meanAorticPressure},
               {66, model->cerebral.capnogramCo2},
               {5, 0.0f},
               {999, 0.0f}};
  // No step has run since the expected values were copied from the model, so exact equality holds.
  // Codes 5 and 999 read 0.
  for (const auto& c : cases) EXPECT_EQ(model->MonitoredValue(c.code), c.expected) << c.code;
  // An insonated segment outside the network reads 0 instead of memory
  // beyond the arrays.
  model->insonatedSegment = 58;
  // Monitor code 4 is still selected, so the first value follows the insonated segment.
  model->AdvanceModel(nullptr, 0);
  EXPECT_EQ(model->sample.values[0], 0.0f);
}

TEST_F(Presets, BeatExtremesOfTheInsonatedSegment) {
  UsePatient(3);
  RunSeconds(20.0);
  // Starting bounds beyond any velocity, so the first sample replaces both.
  float lo = 1e9f, hi = -1e9f;
  while (!model->beatReport) model->AdvanceModel(nullptr, 0);
  // The loop above ends at a beat boundary reached partway through a beat. The flag stays set
  // until cleared here, and without that the next loop would not run at all.
  model->beatReport = false;
  while (!model->beatReport) {
    model->AdvanceModel(nullptr, 0);
    // The samples of the reporting step are left out, so lo and hi cover only the steps between
    // two reports. That is why the checks below are bounds and not equalities.
    if (model->beatReport) break;
    // Each step yields two samples, and an extreme can fall in either.
    lo = std::min({lo, model->sample.values[0], model->secondSample.values[0]});
    hi = std::max({hi, model->sample.values[0], model->secondSample.values[0]});
  }
  // Rules out a flat trace, which the two bounds below would accept.
  EXPECT_GT(model->heart.lastBeatMaxVelocity, model->heart.lastBeatMinVelocity + 20.0f);
  EXPECT_GE(model->heart.lastBeatMaxVelocity, hi);
  EXPECT_LE(model->heart.lastBeatMinVelocity, lo);
}

}  // namespace
}  // namespace sonavi::model::testing
