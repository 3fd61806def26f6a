// The whole Doppler chain without a screen: the model's left MCA in one
// sample-volume slot, through the generator, the ring, the spectrum, the
// image and the envelope to the beat digits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "doppler/doppler_settings.h"
#include "doppler/doppler_signal_generator.h"
#include "doppler/instrument_settings.h"
#include "doppler/sample_ring.h"
#include "doppler/spectral_display.h"
#include "doppler/velocity_envelope.h"
#include "model/circulation_model.h"

namespace sonavi::doppler {
namespace {

class DopplerChain : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_unique<model::CirculationModel>(random);
    generator = std::make_unique<DopplerSignalGenerator>(*model);
    model->SetDopplerSource(generator.get());
    model->InitializeModel();
    model->SetPatient(3 | model::CirculationModel::kResetBit, 0);

    // The instrument as the program starts it: initialised at 48 mm, one
    // more depth step at start-up (50 mm) and the PRF lowered by 1000.
    InitializeInstrument(settings, panel);
    SetDepthStep(settings, panel, +1, false);
    SetPrf(settings, panel, -1000);
    display.ApplyInstrumentStyle(settings.instrumentStyle, 1000, 300);
    display.SetAttenuation(settings.attenuation);
    model->signalStrength = SignalStrengthOfPower(settings.outputPower);

    SampleVolumeSlots slots;
    slots[0] = {model::seg::kMcaL, kCosine, 0.8f, 0.6f};
    generator->SetSampleVolume(slots);
  }

  // One main step: the read index, 7 model sub-steps into the ring, one
  // batch of 8 columns. Returns the batch and records, per sub-step, the
  // highest bin of the vessel as the generator synthesises it.
  const SpectralBatch& MainStep() {
    if (display.LayoutPending()) UpdateScaleFactors(settings);
    model->dopplerScale = {settings.binsPerVelocity, settings.murmurFactor};
    display.ResetReadIndex(ring.writeIndex, settings.columnStep);
    bool beat = false;
    std::array<std::int32_t, 256> block{};
    for (int i = 0; i < 7; ++i) {
      const int n = model->AdvanceModel(block.data(), settings.columnStep);
      ring.Append(block.data(), n);
      beat |= model->beatReport;
      model->beatReport = false;
      velocities.push_back(model->velocity[model::seg::kMcaL] * kCosine);
    }
    display.SetOutlineShown(special.showOutline);
    settings.biDirectional = special.biDirectional ? 1 : 0;
    const SpectralBatch& batch = display.AdvanceSpectralDisplay(ring, settings, special, beat, random);
    // Column 0 of a batch repeats the last block of the previous step;
    // columns 1..7 are this step's sub-steps.
    const int first =
        (display.CurrentColumn() - 7 + SpectralDisplay::kImageWidth) % SpectralDisplay::kImageWidth;
    for (int k = 0; k < 7; ++k) {
      const int c = (first + k) % SpectralDisplay::kImageWidth;
      estimates.push_back(display.EnvelopeValues()[static_cast<size_t>(c)]);
    }
    return batch;
  }

  static constexpr float kCosine = 0.978f;  // 12 degrees
  SharedRandom random;
  std::unique_ptr<model::CirculationModel> model;
  std::unique_ptr<DopplerSignalGenerator> generator;
  DopplerSettings settings;
  InstrumentPanel panel;
  SampleRing ring;
  SpectralDisplay display;
  SpecialSettings special;
  std::vector<float> velocities;  // cm/s toward the probe, per sub-step
  std::vector<float> estimates;   // bins, per column
};

TEST_F(DopplerChain, EnvelopeFollowsTheMcaVelocity) {
  // 30 s to a steady state, then 10 s compared.
  for (int i = 0; i < 375; ++i) MainStep();
  velocities.clear();
  estimates.clear();
  for (int i = 0; i < 125; ++i) MainStep();
  ASSERT_EQ(velocities.size(), estimates.size());
  const float bpv = settings.binsPerVelocity;
  // The estimate runs a few columns behind (one column for the jitter test,
  // the smoothing after it): take the best lag of 0..6 columns.
  double bestError = 1e9;
  int bestLag = 0;
  for (int lag = 0; lag <= 6; ++lag) {
    double sum = 0.0;
    int n = 0;
    for (size_t i = 20; i + lag < estimates.size(); ++i) {
      sum += std::fabs(estimates[i + lag] - std::trunc(velocities[i] * bpv));
      ++n;
    }
    if (sum / n < bestError) {
      bestError = sum / n;
      bestLag = lag;
    }
  }
  EXPECT_LT(bestError, 2.0) << "lag " << bestLag;
  EXPECT_LE(bestLag, 4);
  // Flow toward the probe shows above the baseline.
  const double meanEstimate =
      std::accumulate(estimates.begin(), estimates.end(), 0.0) / static_cast<double>(estimates.size());
  EXPECT_GT(meanEstimate, 10.0);
}

TEST_F(DopplerChain, FlowTowardTheProbeLightsTheRowsAboveTheBaseline) {
  for (int i = 0; i < 250; ++i) MainStep();
  const int baselineRow = 96 + settings.zeroOffset;
  const int column =
      (display.CurrentColumn() + SpectralDisplay::kImageWidth - 3) % SpectralDisplay::kImageWidth;
  // Palette indices climb with intensity in the colour style: the flow is
  // bright above the baseline, the reverse side holds the noise floor.
  int above = 0, below = 0;
  for (int r = 1; r <= 30; ++r) {
    above += display.Pixel(column, baselineRow + r) - 128;
    below += display.Pixel(column, baselineRow - 3 - r) - 128;
  }
  EXPECT_GT(above, 3 * below + 60) << above << " above, " << below << " below";
}

TEST_F(DopplerChain, BeatDigitsAgreeWithTheVelocitySeries) {
  special.pi = true;
  for (int i = 0; i < 375; ++i) MainStep();
  // Collect one whole beat between two digit updates.
  while (!MainStep().digitsShown) {
  }
  velocities.clear();
  estimates.clear();
  BeatDigits digits;
  for (;;) {
    const SpectralBatch& batch = MainStep();
    if (batch.digitsShown) {
      digits = batch.digits;
      break;
    }
  }
  ASSERT_TRUE(digits.hasMean);
  const float vpb = settings.velocityPerBin;
  std::vector<float> top;  // the highest synthesised bin, in cm/s
  for (float v : velocities) top.push_back(std::trunc(v * settings.binsPerVelocity) * vpb);
  const double mean = std::accumulate(top.begin(), top.end(), 0.0) / static_cast<double>(top.size());
  const float peak = *std::max_element(top.begin(), top.end());
  const float trough = *std::min_element(top.begin(), top.end());
  EXPECT_NEAR(digits.mean, mean, 0.1 * mean);
  EXPECT_NEAR(digits.maximum, peak, 4.0 * vpb);
  EXPECT_NEAR(digits.minimum, trough, 4.0 * vpb);
  EXPECT_NEAR(digits.pulsatility, (peak - trough) / mean, 0.2);
  // And the panel's texts carry them.
  bool hasPi = false;
  for (int t = 0; t < digits.textCount; ++t) hasPi |= digits.texts[static_cast<size_t>(t)].text == "PI:";
  EXPECT_TRUE(hasPi);
}

}  // namespace
}  // namespace sonavi::doppler
