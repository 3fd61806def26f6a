// The velocity estimator on hand-made columns of intensity codes, and the
// beat digits it leads to.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doppler/doppler_settings.h"
#include "doppler/velocity_envelope.h"

namespace sonavi::doppler {
namespace {

constexpr int kNoise = 8;

// Codes kNoise everywhere, code over bins first..last.
SpectralArray Column(int first, int last, int code, const SpectralArray* base = nullptr) {
  SpectralArray c;
  if (base != nullptr) {
    c = *base;
  } else {
    c.fill(kNoise);
  }
  for (int j = first; j <= last; ++j) c[j] = code;
  return c;
}

class VelocityEnvelopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doppler.zeroOffset = -24;  // the scan starts at bin 88
    doppler.velocityPerBin = 2.0f;
    // A fixed threshold of 45 (levels 42, 45, 48) and no smoothing, unless a
    // test says otherwise.
    special.autoGain = false;
    special.smoothing = false;
    special.threshold = 45;
    envelope.ReadSettings(special);
  }
  float Run(const SpectralArray& codes) { return envelope.EstimateEnvelope(codes, doppler, special); }
  float RunRepeated(const SpectralArray& codes, int columns) {
    float estimate = 0.0f;
    for (int i = 0; i < columns; ++i) estimate = Run(codes);
    return estimate;
  }

  DopplerSettings doppler;
  SpecialSettings special;
  VelocityEnvelope envelope;
};

TEST_F(VelocityEnvelopeTest, SilentChannelSettlesAtZeroAndShowsZeroDigits) {
  special.autoGain = true;
  special.smoothing = true;
  special.pi = true;
  special.ri = true;
  envelope.ReadSettings(special);
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> noise(4, 12);
  float estimate = 1.0f;
  for (int i = 0; i < 300; ++i) {
    SpectralArray codes;
    for (int& c : codes) c = noise(rng);
    estimate = Run(codes);
    envelope.CountColumn();
  }
  EXPECT_EQ(estimate, 0.0f);
  EXPECT_EQ(envelope.AdaptiveThreshold(), 45.0f);  // nothing above 16 bins: AutoGain stays put

  const BeatDigits digits = envelope.ShowBeatDigits(special, 96, 2, 194);
  ASSERT_TRUE(digits.hasMean);
  EXPECT_EQ(digits.mean, 0.0f);
  EXPECT_EQ(digits.pulsatility, 0.0f);
  EXPECT_EQ(digits.resistance, 0.0f);
  std::vector<std::string> texts;
  for (int i = 0; i < digits.textCount; ++i) texts.emplace_back(digits.texts[i].text.View());
  EXPECT_EQ(texts, (std::vector<std::string>{"  0", "Vmean", "S:", "D:", "  0", "  0", "PI:", "  0.00",
                                             "RI:", "  0.00"}));
}

// Flow toward the probe over bins 1..20 and a stronger flow away from it
// over bins 100..127 (28 bins of reverse flow, or aliasing of fast flow).
TEST_F(VelocityEnvelopeTest, BiDirectionalFollowsTheStrongerDirection) {
  const SpectralArray toward = Column(1, 20, 30);
  const SpectralArray codes = Column(100, 127, 50, &toward);
  const struct {
    bool biDirectional;
    int direction;
    float estimate;
    bool reversed;
  } cases[] = {
      {true, 0, -28.0f, true},   // "Twrd": the stronger flow lies below the baseline
      {true, 1, 28.0f, true},    // "Away" shows that flow above it
      {false, 0, 20.0f, false},  // the toward flow, whatever else there is
      {false, 1, 28.0f, false},  // the mirrored spectrum, still positive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "bi-directional " << c.biDirectional << ", direction " << c.direction);
    VelocityEnvelope fresh;
    fresh.ReadSettings(special);
    doppler.biDirectional = c.biDirectional ? 1 : 0;
    doppler.direction = c.direction;
    // The first column sums with an empty one and finds nothing; the rise
    // after it passes for a spike once (see below).
    float estimate = 0.0f;
    for (int i = 0; i < 4; ++i) estimate = fresh.EstimateEnvelope(codes, doppler, special);
    EXPECT_EQ(estimate, c.estimate);
    EXPECT_EQ(fresh.Reversed(), c.reversed);
  }
}

// A code of 40 counts only where the column before it also held something
// (two-column sums above 45), so a 40 after noise shows in one column and
// not in the next when that one holds 0: a single-column spike of the
// middle level's result. A column of zeros between flow of 40 and flow of
// 50 is a single-column dropout.
TEST_F(VelocityEnvelopeTest, RepairsSingleColumnSpikesAndDropouts) {
  const SpectralArray flow = Column(1, 30, 50);
  const struct {
    const char* name;
    std::vector<SpectralArray> columns;
    float estimate;  // after the last column: the result of the column before it
  } cases[] = {
      {"spike to 45", {flow, flow, Column(31, 45, 40, &flow), Column(31, 45, 0, &flow)}, 30.0f},
      {"spike to 36", {flow, flow, Column(31, 36, 40, &flow), Column(31, 36, 0, &flow)}, 30.0f},
      {"step to 35 is not a spike", {flow, flow, Column(31, 35, 40, &flow), Column(31, 35, 0, &flow)}, 35.0f},
      {"dropout", {Column(1, 30, 40), Column(1, 30, 40), Column(0, 127, 0), flow}, 30.0f},
      {"a dropout between results of 20 or less stays",
       {Column(1, 20, 40), Column(1, 20, 40), Column(0, 127, 0), Column(1, 20, 50)},
       0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VelocityEnvelope fresh;
    fresh.ReadSettings(special);
    float estimate = 0.0f;
    for (const SpectralArray& column : c.columns) estimate = fresh.EstimateEnvelope(column, doppler, special);
    EXPECT_EQ(estimate, c.estimate);
  }
}

// The scan starts at n = 64 - zero offset: -32 at +96 (the baseline at the
// top), and at most the 128 bins there are when the baseline sits below -64.
TEST_F(VelocityEnvelopeTest, ZeroOffsetLimitsTheScan) {
  doppler.biDirectional = 0;
  const SpectralArray flow = Column(1, 30, 50);
  const struct {
    int zeroOffset;
    float estimate;
  } cases[] = {{96, -32.0f}, {64, 0.0f}, {40, 24.0f}, {-24, 30.0f}, {-80, 30.0f}, {-96, 30.0f}};
  for (const auto& c : cases) {
    VelocityEnvelope fresh;
    fresh.ReadSettings(special);
    doppler.zeroOffset = c.zeroOffset;
    float estimate = 0.0f;
    for (int i = 0; i < 4; ++i) estimate = fresh.EstimateEnvelope(flow, doppler, special);
    EXPECT_EQ(estimate, c.estimate) << "zero offset " << c.zeroOffset;
  }
}

TEST_F(VelocityEnvelopeTest, AutoGainHoldsOnACleanEnvelope) {
  special.autoGain = true;
  envelope.ReadSettings(special);
  EXPECT_EQ(RunRepeated(Column(1, 30, 50), 200), 30.0f);
  EXPECT_EQ(envelope.AdaptiveThreshold(), 45.0f);
  EXPECT_EQ(envelope.Threshold(), 45);
}

// Noise above the envelope that the low and middle levels see every fourth
// column (two-column sum 46) and the high level never: the middle level
// jitters more than the high one, not more than the low one, and the
// threshold climbs 0.1 per column to 65; the estimator's own threshold
// stops at 55 while the slider shows 65.
TEST_F(VelocityEnvelopeTest, AutoGainRisesWithNoiseAboveTheEnvelope) {
  special.autoGain = true;
  envelope.ReadSettings(special);
  const SpectralArray flow = Column(1, 30, 50);
  const SpectralArray weak = Column(31, 50, 17, &flow);
  const SpectralArray strong = Column(31, 50, 23, &flow);
  std::vector<float> thresholds;
  for (int i = 0; i < 400; ++i) {
    Run(i % 4 < 2 ? strong : weak);
    thresholds.push_back(envelope.AdaptiveThreshold());
  }
  for (std::size_t i = 1; i < thresholds.size(); ++i) {
    ASSERT_GE(thresholds[i], thresholds[i - 1]) << i;
    ASSERT_LE(thresholds[i] - thresholds[i - 1], 0.1f + 1e-4f) << i;
  }
  EXPECT_NEAR(thresholds[100], 45.0f + 0.1f * 99, 0.5f);
  EXPECT_EQ(envelope.AdaptiveThreshold(), 65.0f);
  EXPECT_EQ(envelope.Threshold(), 55);
  EXPECT_EQ(special.threshold, 65);
}

TEST_F(VelocityEnvelopeTest, SmoothingSettlesOnTheEstimate) {
  special.smoothing = true;
  envelope.ReadSettings(special);  // T 40, D 40: a = 0.6, b = 0.8
  const SpectralArray flow = Column(1, 30, 50);
  const float first = RunRepeated(flow, 2);
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 30.0f);
  EXPECT_NEAR(RunRepeated(flow, 100), 30.0f, 0.01f);
}

// Five fast columns (30 bins, 60 cm/s at 2 cm/s per bin) and five slow ones
// (10 bins). The estimate runs a column late, the two-column sum holds the
// fast flow one column into the slow ones, and the first step down passes
// for a spike (30 more than 5 above the mean of 30 and 10): the estimates
// are 30 x 5, 20, 10 x 4, a mean of 42 cm/s, PI = 40 / 42 and RI = 40 / 60.
TEST_F(VelocityEnvelopeTest, BeatDigitsShowTheBeatInPlace) {
  special.systDiast = true;
  special.pi = true;
  special.ri = true;
  const SpectralArray fast = Column(1, 30, 50);
  const SpectralArray slow = Column(1, 10, 50);
  RunRepeated(fast, 3);
  envelope.ResetBeat();
  std::vector<float> estimates;
  for (int i = 0; i < 10; ++i) {
    estimates.push_back(Run(i < 4 || i == 9 ? fast : slow));
    envelope.CountColumn();
  }
  EXPECT_EQ(estimates, (std::vector<float>{30, 30, 30, 30, 30, 20, 10, 10, 10, 10}));

  for (const bool hiAccuracy : {true, false}) {
    SCOPED_TRACE(hiAccuracy ? "Hi Accuracy" : "whole numbers");
    VelocityEnvelope copy = envelope;
    special.hiAccuracy = hiAccuracy;
    const BeatDigits d = copy.ShowBeatDigits(special, 96, 2, 194);
    EXPECT_EQ(d.mean, 42.0f);
    EXPECT_EQ(d.maximum, 60.0f);
    EXPECT_EQ(d.minimum, 20.0f);
    EXPECT_FLOAT_EQ(d.pulsatility, 40.0f / 42.0f);
    EXPECT_FLOAT_EQ(d.resistance, 40.0f / 60.0f);
    EXPECT_EQ(d.boxLeft, 6);
    EXPECT_EQ(d.boxRight, 56);
    struct Expected {
      int x, y;
      std::string text;
    };
    const std::vector<Expected> expected = {
        {6, 52, hiAccuracy ? "42.0" : " 42"},
        {9, 72, "Vmean"},
        {6, 94, "S:"},
        {6, 106, "D:"},
        {16, 92, hiAccuracy ? "60.0" : " 60"},
        {16, 104, hiAccuracy ? "20.0" : " 20"},
        {5, 126, "PI:"},
        {16, 124, "  0.95"},
        {5, 150, "RI:"},
        {16, 148, "  0.67"},
    };
    ASSERT_EQ(d.textCount, static_cast<int>(expected.size()));
    for (int i = 0; i < d.textCount; ++i) {
      EXPECT_EQ(d.texts[i].x, expected[i].x) << i;
      EXPECT_EQ(d.texts[i].y, expected[i].y) << i;
      EXPECT_EQ(d.texts[i].text.View(), expected[i].text) << i;
    }
  }

  // The next beat starts afresh; without columns it has no mean and its
  // minimum stays at the start value.
  envelope.ShowBeatDigits(special, 96, 2, 194);
  const BeatDigits empty = envelope.ShowBeatDigits(special, 96, 2, 194);
  EXPECT_FALSE(empty.hasMean);
  ASSERT_GE(empty.textCount, 4);
  EXPECT_EQ(empty.texts[0].text.View(), "S:");
  EXPECT_EQ(empty.texts[0].y, 54);
  EXPECT_EQ(empty.texts[2].text.View(), "  0");
  EXPECT_EQ(empty.texts[3].text.View(), "20000");
}

// With "Away" the toward flow is shown below the baseline and its estimates
// are negative; S is the peak of that flow and D its diastole, not 0 and the
// peak.
TEST_F(VelocityEnvelopeTest, BeatDigitsOfFlowShownBelowTheBaseline) {
  special.systDiast = true;
  special.pi = true;
  special.ri = true;
  doppler.direction = 1;
  const SpectralArray fast = Column(1, 30, 50);
  const SpectralArray slow = Column(1, 10, 50);
  RunRepeated(fast, 3);
  envelope.ResetBeat();
  for (int i = 0; i < 10; ++i) {
    Run(i < 4 || i == 9 ? fast : slow);
    envelope.CountColumn();
  }
  const BeatDigits d = envelope.ShowBeatDigits(special, 96, 2, 194);
  EXPECT_EQ(d.mean, -42.0f);
  EXPECT_EQ(d.maximum, -60.0f);  // "S:"
  EXPECT_EQ(d.minimum, -20.0f);  // "D:"
  EXPECT_FLOAT_EQ(d.pulsatility, 40.0f / 42.0f);
  EXPECT_FLOAT_EQ(d.resistance, 40.0f / 60.0f);
  EXPECT_EQ(d.texts[4].text.View(), "-60");
  EXPECT_EQ(d.texts[5].text.View(), "-20");
}

}  // namespace
}  // namespace sonavi::doppler
