#include "doppler/doppler_signal_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "doppler/sample_ring.h"
#include "doppler_signal_test_support.h"

namespace sonavi::doppler::testing {
namespace {

using model::CirculationModel;
namespace seg = model::seg;

// ---- Set-up ----

TEST(DopplerGeneratorTables, InitialisationTakesItsPlaceInTheRandomSequence) {
  // Without a generator the model's own initialisation leaves the shared
  // generator in some state S; with one, the tables take exactly the next
  // 34816 noise, 34816 pool and 128 phase draws.
  SharedRandom plainRandom;
  CirculationModel plain(plainRandom);
  plain.InitializeModel();

  SharedRandom random;
  CirculationModel model(random);
  DopplerSignalGenerator generator(model);
  model.SetDopplerSource(&generator);
  model.InitializeModel();

  SharedRandom replay(plainRandom.State());
  for (int i = 0; i < DopplerSignalGenerator::kPoolSize; ++i) {
    ASSERT_EQ(generator.NoisePoolValue(i), (replay.Next() & 255) / 20 - 6) << i;
  }
  for (int i = 0; i < DopplerSignalGenerator::kPoolSize; ++i) {
    ASSERT_EQ(generator.RandomPoolValue(i), replay.Next() & 511) << i;
  }
  for (int b = 0; b < 128; ++b) replay.Next();
  EXPECT_EQ(random.State(), replay.State());
  EXPECT_TRUE(generator.Enabled());
  EXPECT_TRUE(generator.DopplerNoise());
  EXPECT_EQ(generator.Slot(0).segment, -1);
  EXPECT_FLOAT_EQ(generator.Slot(3).depthFraction, 1.0f);
}

TEST(DopplerGeneratorTables, ComponentTablesHoldTheTruncatedSinusoids) {
  SharedRandom random;
  CirculationModel model(random);
  DopplerSignalGenerator generator(model);
  generator.InitDopplerTables();
  for (int t = 0; t < 128; ++t) {
    for (int b = 0; b < 128; ++b) {
      const double x = 3.1415926535 * 0.015625 * b * t;
      const bool silent = b == 0 || b == 1 || b == 127;
      ASSERT_EQ(generator.ComponentCos(t, b), silent ? 0 : static_cast<int>(512 * std::cos(x)))
          << t << " " << b;
      ASSERT_EQ(generator.ComponentSin(t, b), silent ? 0 : static_cast<int>(512 * std::sin(x)))
          << t << " " << b;
    }
  }
  // The argument uses 3.1415926535, not pi, so the table is not exactly
  // periodic in b x t: at b t = 7552 (59 whole turns) the cosine is just
  // below 1 and truncates to 511, where b t = 128 gives 512.
  EXPECT_EQ(generator.ComponentCos(64, 118), 511);
  EXPECT_EQ(generator.ComponentCos(64, 2), 512);
  // Blunt profile of the start: 20 + 20 / sqrt(8) per entry, flat from 100 on.
  EXPECT_EQ(generator.ProfileEntry(0, 0), 27);
  EXPECT_EQ(generator.ProfileEntry(2, 99), 727);
  EXPECT_EQ(generator.ProfileEntry(1, 127), 727);
}

// ---- Sample volume ----

TEST_F(DopplerGeneratorTest, DominantSlotSetsTheInsonatedSegment) {
  model->insonated = {7, 0.5f};
  SampleVolumeSlots slots;
  slots[0] = {34, 0.9f, 0.3f, 0.5f};
  slots[1] = {36, 0.8f, 0.5f, 0.5f};
  slots[2] = {18, 0.7f, 0.5f, 0.5f};  // as large, but later: slot 1 stays dominant
  generator->SetSampleVolume(slots);
  EXPECT_EQ(model->insonated.segment, 36);
  EXPECT_FLOAT_EQ(model->insonated.cosine, 0.8f);
  EXPECT_EQ(generator->OccupiedSlots(), 3);

  // A largest fraction of 0.1 or less leaves the record as it was.
  slots = {};
  slots[0] = {20, 0.6f, 0.09f, 0.5f};
  slots[1] = {0, 1.0f, 0.05f, 0.5f};  // code 0 is not counted as occupied
  generator->SetSampleVolume(slots);
  EXPECT_EQ(model->insonated.segment, 36);
  EXPECT_EQ(generator->DominantSegment(), 20);
  EXPECT_EQ(generator->OccupiedSlots(), 1);
}

TEST_F(DopplerGeneratorTest, VertebralConditionTwoDividesTheFractionByThree) {
  model->pathology.vertebralType[1] = 2;  // right side only
  SampleVolumeSlots slots;
  slots[0] = {seg::kVaR, 1.0f, 0.9f, 0.5f};
  slots[1] = {seg::kVaL, 1.0f, 0.6f, 0.5f};
  generator->SetSampleVolume(slots);
  EXPECT_FLOAT_EQ(generator->Slot(0).depthFraction, 0.3f);
  EXPECT_FLOAT_EQ(generator->Slot(1).depthFraction, 0.6f);
  EXPECT_EQ(model->insonated.segment, seg::kVaL);
  // The caller's slots keep their fraction: a second hand-over divides once, not twice.
  generator->SetSampleVolume(slots);
  EXPECT_FLOAT_EQ(generator->Slot(0).depthFraction, 0.3f);
}

// ---- Synthesis ----

TEST_F(DopplerGeneratorTest, EmptySlotsGiveTheNoisePoolAlone) {
  Insonate({});
  const std::vector<std::int32_t> first = Generate(120);
  for (int k = 0; k < 120; ++k)
    ASSERT_EQ(first[static_cast<std::size_t>(k)], generator->NoisePoolValue(k)) << k;
  EXPECT_EQ(generator->NoiseIndex(), 120);
  EXPECT_EQ(generator->FastestSegment(), -1);

  generator->SetDopplerNoise(false);
  EXPECT_FALSE(model->dopplerNoise);
  for (std::int32_t v : Generate(256)) ASSERT_EQ(v, 0);
}

TEST_F(DopplerGeneratorTest, NoiseRefillDrawsOncePerValueEitherWay) {
  const std::uint32_t before = random->State();
  generator->SetDopplerNoise(false);
  SharedRandom replay(before);
  for (int i = 0; i < DopplerSignalGenerator::kPoolSize; ++i) replay.Next();
  EXPECT_EQ(random->State(), replay.State());

  generator->SetDopplerNoise(true);
  int low = 0, high = 0;
  for (int i = 0; i < DopplerSignalGenerator::kPoolSize; ++i) {
    low = std::min(low, generator->NoisePoolValue(i));
    high = std::max(high, generator->NoisePoolValue(i));
  }
  EXPECT_EQ(low, -6);
  EXPECT_EQ(high, 6);
}

TEST_F(DopplerGeneratorTest, NoiseIndexRestartsAfter32000) {
  Insonate({});
  for (int i = 0; i < 134; ++i) Generate(240);  // 32160
  EXPECT_EQ(generator->NoiseIndex(), 32160);
  const std::vector<std::int32_t> out = Generate(240);
  EXPECT_EQ(out[0], generator->NoisePoolValue(0));
  EXPECT_EQ(generator->NoiseIndex(), 240);
}

TEST_F(DopplerGeneratorTest, EachCallDrawsTwoRandomNumbers) {
  Insonate({{seg::kMcaL, 80.0f, 0.8f}});
  SharedRandom replay(random->State());
  Generate(120);
  replay.Next();
  replay.Next();
  EXPECT_EQ(random->State(), replay.State());
}

TEST_F(DopplerGeneratorTest, FourthSlotReplacesTheSlowestOnlyWhenStrictlyFaster) {
  struct Case {
    float fourth;
    int vessel;  // which synthesised vessel changes
    int bins;    // its bins afterwards
  };
  // Slots 0..2 at 60, 40 and 50 cm/s: the slowest is slot 1 (40 cm/s, 18 bins).
  const Case cases[] = {
      {-40.0f, 1, 18},  // as fast (the other way): no replacement
      {-39.0f, 1, 18},  // slower
      {41.0f, 1, 19},   // strictly faster: slot 3 takes vessel 1
      {-70.0f, 1, 32},  // the speed counts, not the direction
  };
  for (const Case& c : cases) {
    Insonate({{seg::kMcaL, 60.0f, 0.5f},
              {seg::kA1L, 40.0f, 0.5f},
              {seg::kIcaL, 50.0f, 0.5f},
              {seg::kPcaL, c.fourth, 0.5f}});
    Generate(120);
    EXPECT_EQ(generator->VesselBins(0), 27) << c.fourth;
    EXPECT_EQ(generator->VesselBins(c.vessel), c.bins) << c.fourth;
    EXPECT_EQ(generator->VesselBins(2), 23) << c.fourth;
    EXPECT_EQ(generator->VesselReverse(1), c.fourth < -40.0f) << c.fourth;
  }
}

TEST_F(DopplerGeneratorTest, FastestSegmentIgnoresTheAngleAndTheFourthSlot) {
  SampleVolumeSlots slots;
  slots[0] = {seg::kMcaL, 1.0f, 0.5f, 0.5f};
  slots[1] = {seg::kA1L, 0.1f, 0.5f, 0.5f};
  slots[2] = {seg::kIcaL, 1.0f, 0.5f, 0.5f};
  slots[3] = {seg::kBasilar, 1.0f, 0.5f, 0.5f};
  model->velocity[seg::kMcaL] = 60.0f;
  model->velocity[seg::kA1L] = -90.0f;
  model->velocity[seg::kIcaL] = 50.0f;
  model->velocity[seg::kBasilar] = 200.0f;
  generator->SetSampleVolume(slots);
  Generate(120);
  EXPECT_EQ(generator->FastestSegment(), seg::kA1L);
  EXPECT_EQ(generator->TurbulentBins(), 0);  // 90 cm/s raw: no turbulence from the basilar
}

TEST_F(DopplerGeneratorTest, TowardFlowFillsBinsUpToTruncOfVelocityTimesBinsPerVelocity) {
  generator->SetDopplerNoise(false);
  const float v = 75.3f;  // trunc(75.3 x 0.466) = 35
  Insonate({{seg::kMcaL, v, 0.8f}});
  const std::array<double, 128> power = MeanPowerSpectrum(8);
  const int top = static_cast<int>(v * kBinsPerVelocity);
  ASSERT_EQ(generator->VesselBins(0), top);
  const double total = std::accumulate(power.begin(), power.end(), 0.0);
  EXPECT_GT(std::accumulate(power.begin() + 2, power.begin() + top + 1, 0.0), 0.999 * total);
  // The blunt profile is at its strongest at the peak velocity.
  EXPECT_GT(power[static_cast<std::size_t>(top)], 0.01 * total);
  // Above it only the rounding of the output to whole values.
  EXPECT_LT(*std::max_element(power.begin() + top + 1, power.end()), 1e-4 * total);
}

TEST_F(DopplerGeneratorTest, ReverseFlowOfTenBinsOccupiesBins118To127) {
  generator->SetDopplerNoise(false);
  Insonate({{seg::kMcaL, -22.0f, 0.8f}});  // trunc(22 x 0.466) = 10 bins
  const std::array<double, 128> power = MeanPowerSpectrum(8);
  ASSERT_EQ(generator->VesselBins(0), 10);
  ASSERT_TRUE(generator->VesselReverse(0));
  const double total = std::accumulate(power.begin(), power.end(), 0.0);
  EXPECT_GT(std::accumulate(power.begin() + 118, power.end(), 0.0), 0.999 * total);
  EXPECT_GT(power[118], 0.01 * total);
  EXPECT_LT(power[127], 1e-4 * total);  // the component table is silent at bin 127
}

TEST_F(DopplerGeneratorTest, FastFlowAliasesAndStopsGrowingAt120Bins) {
  generator->SetDopplerNoise(false);
  model->dopplerScale[0] = 0.8f;           // a low PRF
  Insonate({{seg::kMcaL, 120.0f, 0.3f}});  // 96 bins: 65..96 fold to the other side of the baseline
  const std::array<double, 128> power = MeanPowerSpectrum(8);
  EXPECT_EQ(generator->VesselBins(0), 96);
  const double total = std::accumulate(power.begin(), power.end(), 0.0);
  EXPECT_GT(std::accumulate(power.begin() + 65, power.begin() + 97, 0.0), 0.3 * total);
  EXPECT_LT(std::accumulate(power.begin() + 97, power.end(), 0.0), 1e-3 * total);

  model->velocity[seg::kMcaL] = 170.0f;
  Generate(120);
  EXPECT_EQ(generator->VesselBins(0), 120);
}

TEST_F(DopplerGeneratorTest, TruePeakIsTheLargestSignedVelocity) {
  Insonate({{seg::kMcaL, -80.0f, 0.5f}, {seg::kA1L, -30.0f, 0.5f}});
  Generate(120);
  model->velocity[seg::kMcaL] = 70.0f;
  Generate(120);
  const TruePeakStatistics& peak = generator->TruePeak();
  EXPECT_EQ(peak.count, 2);
  EXPECT_FLOAT_EQ(peak.sum, 70.0f + 0.0f);  // the empty third vessel counts as 0
  EXPECT_FLOAT_EQ(peak.maximum, 70.0f);
  EXPECT_FLOAT_EQ(peak.minimum, 0.0f);
  generator->ResetTruePeak();
  EXPECT_EQ(generator->TruePeak().count, 0);
}

TEST_F(DopplerGeneratorTest, BelowStrength20OnlyTurbulenceRemains) {
  generator->SetDopplerNoise(false);
  model->signalStrength = 15;  // output power 0.00001
  Insonate({{seg::kMcaL, 100.0f, 0.8f}});
  for (std::int32_t v : Generate(120)) ASSERT_EQ(v, 0);
  EXPECT_EQ(generator->VesselBins(0), 0);

  // Turbulence is computed from the raw speed, so it is still synthesised.
  model->velocity[seg::kMcaL] = 260.0f;
  Generate(120);
  EXPECT_EQ(generator->VesselBins(0), 0);
  EXPECT_EQ(generator->TurbulentBins(), 36);
}

// ---- Turbulence and musical murmur ----

TEST_F(DopplerGeneratorTest, TurbulenceStartsStrictlyAbove140) {
  struct Case {
    float speed;
    int width;
    int bins;  // trunc(sqrt(50 (t - 140)) x 0.466); 41 or more becomes 50
  };
  const Case cases[] = {
      {140.0f, 0, 0}, {141.0f, 0, 3}, {160.0f, 0, 14}, {170.0f, 10, 18}, {287.0f, 127, 39}, {300.0f, 140, 50},
  };
  for (const Case& c : cases) {
    Insonate({{seg::kMcaL, c.speed, 0.8f}});
    Generate(120);
    EXPECT_EQ(generator->TurbulenceWidth(), c.width) << c.speed;
    EXPECT_EQ(generator->TurbulentBins(), c.bins) << c.speed;
    EXPECT_FALSE(generator->Musical());
  }
}

TEST_F(DopplerGeneratorTest, TurbulenceTableRampsUpToItsKneeAndDecaysBelow) {
  model->signalStrength = 50000;
  Insonate({{seg::kMcaL, 180.0f, 0.8f}});
  Generate(120);
  // w = 20, n_t = trunc(sqrt(2000) x 0.466) = 20, knee 200 / 20 = 10; strength
  // 180 x 20 x 0.5 x 6.25 x 0.0002 = 2.25 per entry from bin 64 down.
  ASSERT_EQ(generator->TurbulentBins(), 20);
  for (int i = 10; i <= 64; ++i) EXPECT_NEAR(generator->TurbulenceEntry(i), (65 - i) * 2.25, 1.0) << i;
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(generator->TurbulenceEntry(i), 123.75 * std::pow(0.7, 10 - i), 1.0) << i;
  }
  EXPECT_EQ(generator->TurbulenceEntry(65), 0);
}

TEST_F(DopplerGeneratorTest, MusicalMurmurNeedsItsWindowForFiveCalls) {
  model->interventions.musicalMurmur = 40;  // window 15 < w < 55: 175 < t < 215 cm/s
  struct Case {
    float speed;
    bool sounds;
    int bin;  // trunc(t x 0.466 x 0.12) for segments up to 35 (the left MCA is 34)
  };
  const Case cases[] = {{175.0f, false, 0}, {176.0f, true, 9}, {214.0f, true, 11}, {215.0f, false, 0}};
  for (const Case& c : cases) {
    Insonate({{seg::kMcaL, 150.0f, 0.8f}});
    Generate(120);  // below the window: the hold counter is 5 again
    model->velocity[seg::kMcaL] = c.speed;
    for (int call = 1; call <= 4; ++call) {
      Generate(120);
      EXPECT_FALSE(generator->Musical() && generator->TurbulentBins() > 0) << c.speed << " call " << call;
    }
    Generate(120);
    EXPECT_EQ(generator->Musical() && generator->TurbulentBins() > 0, c.sounds) << c.speed;
    if (!c.sounds) continue;
    EXPECT_EQ(generator->TurbulentBins(), c.bin) << c.speed;
    EXPECT_GT(generator->TurbulenceEntry(c.bin), 0) << c.speed;
    for (int i = 0; i <= 64; ++i) {
      if (i != c.bin && i != 2 * c.bin) {
        EXPECT_EQ(generator->TurbulenceEntry(i), 0) << c.speed << " " << i;
      }
    }
  }
}

TEST_F(DopplerGeneratorTest, MurmurIsARealToneWithOneHarmonic) {
  generator->SetDopplerNoise(false);
  model->interventions.musicalMurmur = 40;
  model->signalStrength = 50000;
  // Right MCA segment above 35: bin trunc(200 x 0.466 x 0.18) = 16. An angle
  // of 90 degrees silences the vessel itself; the murmur follows the raw speed.
  SampleVolumeSlots slots;
  slots[0] = {seg::kMca3R, 0.0f, 0.8f, 0.5f};
  model->velocity[seg::kMca3R] = 200.0f;
  generator->SetSampleVolume(slots);
  for (int call = 0; call < 5; ++call) Generate(120);
  ASSERT_TRUE(generator->Musical());
  ASSERT_EQ(generator->TurbulentBins(), 16);
  ASSERT_EQ(generator->VesselBins(0), 0);
  const std::array<double, 128> power = PowerSpectrum(Generate(256));
  const double total = std::accumulate(power.begin(), power.end(), 0.0);
  // Heard and seen on both sides of the baseline: +16 and -16 (bin 112),
  // the harmonic at +-32 (0.75 x 3750 - 160 = 2652 against 3750).
  EXPECT_GT(power[16] + power[112] + power[32] + power[96], 0.995 * total);
  EXPECT_NEAR(power[112] / power[16], 1.0, 0.05);
  EXPECT_NEAR(power[32] / power[16], (2652.0 * 2652.0) / (3750.0 * 3750.0), 0.05);
}

// ---- Bit for bit: the synthesis against its direct reading ----

struct ReferenceCase {
  std::string name;
  std::vector<std::array<float, 3>> slots;  // segment, velocity, fraction
  float modulation;                         // cm/s of a slow sinusoid added to every velocity
  int signalStrength;
  int profileMode;
  int musical;
  bool noise;
  std::vector<int> counts;
  float cosine = 0.9f;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
  *os << c.name;
}

class DopplerGeneratorReference : public DopplerGeneratorTest,
                                  public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(DopplerGeneratorReference, OutputEqualsTheDirectSynthesis) {
  const ReferenceCase& c = GetParam();
  model->signalStrength = c.signalStrength;
  model->velocityProfileMode = c.profileMode;
  model->interventions.musicalMurmur = c.musical;
  if (!c.noise) generator->SetDopplerNoise(false);
  ReferenceSynthesis reference(*generator);

  SampleVolumeSlots slots;
  for (std::size_t i = 0; i < c.slots.size(); ++i) {
    slots[i] = SampleVolumeSlot{static_cast<int>(c.slots[i][0]), c.cosine, c.slots[i][2], 0.4f + 0.2f * i};
  }
  generator->SetSampleVolume(slots);
  for (int call = 0; call < 300; ++call) {
    for (const auto& s : c.slots) {
      model->velocity[static_cast<std::size_t>(s[0])] =
          s[1] + c.modulation * static_cast<float>(std::sin(0.07 * call + s[0]));
    }
    const int count = c.counts[static_cast<std::size_t>(call) % c.counts.size()];
    // Both summing loops, the SSE2 one and the plain one, call by call.
    generator->SetPortableSynthesis(call % 2 == 1);
    const SharedRandom before(random->State());
    const std::vector<std::int32_t> out = Generate(count);
    const std::vector<std::int32_t> expected = reference.Output(before, count);
    ASSERT_EQ(out, expected) << "call " << call;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, DopplerGeneratorReference,
    ::testing::Values(
        ReferenceCase{"ThreeToward",
                      {{34, 60, 0.6f}, {36, 50, 0.3f}, {18, 40, 0.2f}},
                      30,
                      5000,
                      0,
                      0,
                      true,
                      {140, 120, 16, 256}},
        ReferenceCase{"MixedDirectionsAndAliasing",
                      {{34, 150, 0.6f}, {36, -80, 0.3f}, {18, 260, 0.2f}, {24, 300, 0.9f}},
                      120,
                      8000,
                      0,
                      0,
                      true,
                      {246, 82, 120}},
        ReferenceCase{"Turbulence", {{35, 200, 0.7f}, {37, -30, 0.2f}}, 70, 5000, 0, 0, false, {120}},
        ReferenceCase{"MusicalMurmur", {{53, 195, 0.7f}, {19, 60, 0.2f}}, 25, 5000, 0, 60, true, {120, 200}},
        ReferenceCase{"FlatProfile", {{34, 90, 0.6f}, {36, -90, 0.6f}}, 40, 5000, 1, 0, true, {120}},
        ReferenceCase{"NoSlots", {}, 0, 5000, 0, 0, true, {120}},
        // At 90 degrees the vessels are silent and only the turbulence sounds.
        ReferenceCase{
            "OnlyTurbulence", {{35, 230, 0.8f}, {34, 190, 0.5f}}, 20, 50000, 0, 0, true, {120}, 0.0f},
        // Output powers far beyond the warning make the sums wrap in 32 bits.
        ReferenceCase{"WrappingSums",
                      {{34, 120, 1.2f}, {36, 110, 1.2f}, {18, -120, 1.2f}},
                      60,
                      200000000,
                      0,
                      40,
                      true,
                      {256, 120}}),
    [](const ::testing::TestParamInfo<ReferenceCase>& param) { return param.param.name; });

// ---- The model's step ----

class DopplerGeneratorModelStep : public DopplerGeneratorTest {
 protected:
  class SpeedUpHost : public model::ModelHost {
   public:
    bool IsSpeedUpOn() const override { return on; }
    bool on = false;
  };
};

TEST_F(DopplerGeneratorModelStep, AdvanceModelEndsWithTheGenerator) {
  SpeedUpHost host;
  model->SetHost(&host);
  model->SetPatient(3 | CirculationModel::kResetBit, 0);
  Insonate({{seg::kMcaL, 0.0f, 0.8f}});
  std::array<std::int32_t, 256> block{};
  SampleRing ring;
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(model->AdvanceModel(block.data(), 140), 140);
    ring.Append(block.data(), 140);
  }
  EXPECT_GT(generator->VesselBins(0), 10);  // the model's own MCA velocity
  EXPECT_EQ(generator->TruePeak().count, 300);
  EXPECT_EQ(ring.writeIndex, (300 * 140 + 1) & SampleRing::kIndexMask);

  // Under speed-up the generator is not called.
  host.on = true;
  const int before = generator->NoiseIndex();
  EXPECT_EQ(model->AdvanceModel(block.data(), 140), 0);
  EXPECT_EQ(generator->NoiseIndex(), before);
}

// ---- Emboli ----

TEST_F(DopplerGeneratorTest, EmbolusNeedsASourceOnItsSide) {
  std::array<std::int32_t, DopplerSignalGenerator::kMaxEmbolusValues> out{};
  Insonate({{seg::kMcaL, 60.0f, 0.8f}, {seg::kMcaR, 60.0f, 0.8f}});
  Generate(120);

  // No stenosis and a rate below 4: no mask, no embolus; one draw all the same.
  model->pathology.emboliRate = 3;
  model->UpdateEmbolusMask();
  EXPECT_EQ(model->pathology.emboliMask, 0);
  SharedRandom replay(random->State());
  EXPECT_EQ(generator->GenerateEmbolus(out.data(), false), 0);
  replay.Next();
  EXPECT_EQ(random->State(), replay.State());

  // Rate 4: mask 0xFF, and the left-side segments qualify without a stenosis.
  model->pathology.emboliRate = 4;
  model->UpdateEmbolusMask();
  EXPECT_EQ(model->pathology.emboliMask, 0xFF);
  Insonate({{seg::kMcaR, 60.0f, 0.8f}});
  Generate(120);
  EXPECT_EQ(generator->GenerateEmbolus(out.data(), false), 0);
  Insonate({{seg::kMca3L, 60.0f, 0.8f}});
  Generate(120);
  EXPECT_GT(generator->GenerateEmbolus(out.data(), false), 0);

  // A right stenosis feeds the right side; speed-up stops it after the draw.
  model->pathology.emboliRate = 1;
  model->pathology.icaGrade[1] = 70;
  Insonate({{seg::kIcaR, 60.0f, 0.8f}});
  Generate(120);
  EXPECT_GT(generator->GenerateEmbolus(out.data(), false), 0);
  EXPECT_EQ(generator->GenerateEmbolus(out.data(), true), 0);
}

// The parameters of the next embolus, drawn from a copy of the shared
// generator in the order of the waveform's set-up.
struct EmbolusDraws {
  int factor;  // amplitude factor, rand() AND 11
  float d;     // chirp, after the sign rule
  float k;     // frequency in bins
  int length;  // complex samples
};

EmbolusDraws ReplayEmbolus(SharedRandom replay, int n) {
  replay.Next();
  replay.Next();
  EmbolusDraws e{};
  e.factor = replay.Next() & 11;
  e.d = static_cast<float>(((replay.Next() & 1023) - 511) * 0.000002);
  const auto bins = static_cast<float>(n);
  const float c = static_cast<float>((replay.Next() & 1023) * 0.00095);
  if (c < 0.5f) {
    const float x = static_cast<float>((replay.Next() & 1023) * static_cast<double>(bins) * 0.00095);
    e.k = x * x;
  } else {
    e.k = c * bins;
  }
  e.k = std::max(e.k, 8.0f);
  if (e.k > static_cast<float>(n - 3)) e.k = bins - 3.0f;
  e.length = std::clamp(static_cast<int>(8000.0f / e.k), 64, 510);
  if (e.k < 16.0f) e.d = std::fabs(e.d);
  return e;
}

TEST_F(DopplerGeneratorTest, EmbolusLengthFollowsItsFrequency) {
  model->pathology.emboliRate = 4;
  std::array<std::int32_t, DopplerSignalGenerator::kMaxEmbolusValues> out{};
  std::vector<int> lengths;
  for (const float velocity : {5.0f, 60.0f, 200.0f}) {  // 2 bins (taken as 8), 27 and 93
    Insonate({{seg::kMcaL, velocity, 0.9f}});
    Generate(120);
    const int n = std::max(8, generator->VesselBins(0));
    for (int trial = 0; trial < 40; ++trial) {
      const EmbolusDraws e = ReplayEmbolus(SharedRandom(random->State()), n);
      const int values = generator->GenerateEmbolus(out.data(), false);
      ASSERT_EQ(values, 2 * e.length) << n << " trial " << trial;
      lengths.push_back(e.length);
      // Silent when the amplitude factor drew 0; otherwise the envelope opens and closes.
      const auto magnitude = [&](int i) { return std::hypot(out[2 * i], out[2 * i + 1]); };
      if (e.factor == 0) {
        EXPECT_EQ(magnitude(e.length / 2), 0.0);
      } else {
        EXPECT_GT(magnitude(e.length / 2), magnitude(2));
        EXPECT_GT(magnitude(e.length / 2), magnitude(e.length - 1));
      }
    }
  }
  // Low frequencies give the longest signal (510), 8 bins and more no shorter than 64.
  EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 510);
  EXPECT_GE(*std::min_element(lengths.begin(), lengths.end()), 64);
}

TEST_F(DopplerGeneratorTest, EmbolusChirps) {
  // The phase step s grows by d per sample while d shrinks by d / 200: the
  // step measured from the signal drifts by the sum of the d's in between.
  model->pathology.emboliRate = 4;
  model->signalStrength = 50000;
  Insonate({{seg::kMcaL, 86.0f, 0.9f}});  // 40 bins
  Generate(120);
  const int n = generator->VesselBins(0);
  std::array<std::int32_t, DopplerSignalGenerator::kMaxEmbolusValues> out{};
  int chirps = 0;
  for (int trial = 0; trial < 100 && chirps < 5; ++trial) {
    const EmbolusDraws e = ReplayEmbolus(SharedRandom(random->State()), n);
    ASSERT_EQ(generator->GenerateEmbolus(out.data(), false), 2 * e.length);
    if (e.factor < 8 || std::fabs(e.d) < 0.0004f || e.length < 200 || e.k > 50.0f) continue;
    const auto phaseAt = [&](int i) { return std::atan2(out[2 * i], -out[2 * i + 1]); };
    const auto stepAt = [&](int i) {
      return std::remainder(phaseAt(i + 1) - phaseAt(i), 2 * 3.14159265358979);
    };
    const int i1 = e.length / 4, i2 = e.length / 2;
    double drift = 0.0;  // sum of d over i1..i2 - 1
    double d = e.d;
    const double q = e.d > 0.0f ? e.d * 0.005 : 0.0;
    for (int i = 0; i < i2; ++i) {
      if (i >= i1) drift += d;
      d -= q;
    }
    double measured = 0.0;
    for (int i = 0; i < 8; ++i) measured += (stepAt(i2 + i) - stepAt(i1 + i)) / 8.0;
    EXPECT_NEAR(measured, drift, std::fabs(drift) * 0.2 + 0.01) << "trial " << trial;
    ++chirps;
  }
  EXPECT_GE(chirps, 3);
}

}  // namespace
}  // namespace sonavi::doppler::testing
