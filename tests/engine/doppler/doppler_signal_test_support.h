#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "doppler/doppler_signal_generator.h"
#include "model/circulation_model.h"

namespace sonavi::doppler::testing {

// A model with the generator attached and initialised as at start-up, its
// velocities cleared and its Doppler inputs at 2 MHz and PRF 7000.
class DopplerGeneratorTest : public ::testing::Test {
 protected:
  static constexpr float kBinsPerVelocity = 0.466f;  // 2 MHz, period 142 us: 1 / 2.146
  static constexpr float kMurmurFactor = 0.466f;

  void SetUp() override {
    random = std::make_unique<SharedRandom>();
    model = std::make_unique<model::CirculationModel>(*random);
    generator = std::make_unique<DopplerSignalGenerator>(*model);
    model->SetDopplerSource(generator.get());
    model->InitializeModel();
    model->velocity.fill(0.0f);
    model->dopplerScale = {kBinsPerVelocity, kMurmurFactor};
    model->signalStrength = 5000;
  }

  // Slots 0.. from (segment, velocity toward the probe, depth fraction); the
  // angle cosine is 1 and the position 0.5.
  struct Vessel {
    int segment;
    float velocity;
    float fraction;
  };
  void Insonate(std::initializer_list<Vessel> vessels) {
    SampleVolumeSlots slots;
    std::size_t i = 0;
    for (const Vessel& v : vessels) {
      slots[i++] = SampleVolumeSlot{v.segment, 1.0f, v.fraction, 0.5f};
      model->velocity[static_cast<std::size_t>(v.segment)] = v.velocity;
    }
    generator->SetSampleVolume(slots);
  }

  std::vector<std::int32_t> Generate(int count) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(count));
    EXPECT_EQ(generator->GenerateDopplerSamples(out.data(), count), count);
    return out;
  }

  // The power spectrum averaged over calls of 256 values, each call with
  // fresh random amplitudes and phases.
  std::array<double, 128> MeanPowerSpectrum(int calls);

  std::unique_ptr<SharedRandom> random;
  std::unique_ptr<model::CirculationModel> model;
  std::unique_ptr<DopplerSignalGenerator> generator;
};

// The power spectrum of the 128 complex samples of 256 values (Q, I, Q, I ...)
// with the sign convention of the instrument's transform: in-phase as the
// real part, quadrature as the imaginary part, e^(+2 pi i m n / 128).
inline std::array<double, 128> PowerSpectrum(const std::vector<std::int32_t>& values) {
  std::array<double, 128> power{};
  for (int m = 0; m < 128; ++m) {
    std::complex<double> x = 0.0;
    for (int n = 0; n < 128; ++n) {
      const std::complex<double> sample(values[static_cast<std::size_t>(2 * n + 1)],
                                        values[static_cast<std::size_t>(2 * n)]);
      x += sample * std::polar(1.0, 2.0 * 3.14159265358979323846 * m * n / 128.0);
    }
    power[static_cast<std::size_t>(m)] = std::norm(x);
  }
  return power;
}

inline std::array<double, 128> DopplerGeneratorTest::MeanPowerSpectrum(int calls) {
  std::array<double, 128> mean{};
  for (int c = 0; c < calls; ++c) {
    const std::array<double, 128> power = PowerSpectrum(Generate(256));
    for (std::size_t m = 0; m < 128; ++m) mean[m] += power[m] / calls;
  }
  return mean;
}

// The synthesis and output of one call read directly: for every sample, every
// vessel and every bin one row of the [t][b] tables, in the order written,
// with exact 64-bit sums reduced to 32 bits at the end. It follows the
// generator call by call from the generator's state right after the tables
// were set up; the profile and turbulence tables are the generator's own,
// which a call does not change after its synthesis.
class ReferenceSynthesis {
 public:
  explicit ReferenceSynthesis(const DopplerSignalGenerator& g)
      : g_(g), timeIndex_(g.TimeIndex()), noiseIndex_(g.NoiseIndex()) {}

  // randomBefore: the shared generator as it was before the call.
  std::vector<std::int32_t> Output(SharedRandom randomBefore, int count) {
    const int r1 = randomBefore.Next() & 32767;
    const int r2 = randomBefore.Next() & 32767;
    std::array<std::int64_t, 128> amplitude{}, phase{};
    for (int i = 0; i < 128; ++i) {
      phase[static_cast<std::size_t>(i)] = g_.RandomPoolValue(r2 + i);
      amplitude[static_cast<std::size_t>(i)] = g_.RandomPoolValue(r1 + i);
    }
    if (noiseIndex_ > 32000) noiseIndex_ = 0;

    const int samples = (count + 31) / 2 + 1;
    std::vector<std::int32_t> sumI(static_cast<std::size_t>(samples)),
        sumQ(static_cast<std::size_t>(samples));
    for (int s = 0; s < samples; ++s) {
      timeIndex_ = (timeIndex_ + 1) & 127;
      std::int64_t i = 0, q = 0;
      for (int j = 0; j < 3; ++j) {
        const int n = g_.VesselBins(j);
        if (n <= 0) continue;
        for (int k = 1; k <= n; ++k) {
          const int b = g_.VesselReverse(j) ? 128 - k : k;
          const std::int64_t weight =
              static_cast<std::int64_t>(g_.ProfileEntry(j, (127 + 128 * (k - 1)) / n)) * amplitude[k];
          const int row = static_cast<int>((phase[static_cast<std::size_t>(b)] + timeIndex_) & 127);
          i += g_.ComponentCos(row, b) * weight;
          q += g_.ComponentSin(row, b) * weight;
        }
      }
      if (g_.TurbulentBins() > 0) {
        const bool musical = g_.Musical();
        const int nt = musical ? 64 : g_.TurbulentBins();
        for (int k = 1; k <= nt; ++k) {
          const int row = static_cast<int>((phase[static_cast<std::size_t>(k)] + timeIndex_) & 127);
          const int index = musical ? k : (63 + 64 * (k - 1)) / nt;
          const std::int64_t a = musical ? 100 : amplitude[static_cast<std::size_t>(k)];
          if (index >= 128) continue;
          const auto w = static_cast<std::int32_t>(
              static_cast<std::uint32_t>(static_cast<std::int64_t>(g_.TurbulenceEntry(index)) * a));
          if (w > 0) {
            i += g_.ComponentSin(row, k) * static_cast<std::int64_t>(w);
            q += g_.ComponentSin(row, k) * static_cast<std::int64_t>(w);
          }
        }
      }
      sumI[static_cast<std::size_t>(s)] = Wrap(i);
      sumQ[static_cast<std::size_t>(s)] = Wrap(q);
    }

    int p = 0;
    std::int32_t best = 1 << 28;
    for (int s = 0; s < 15 && s < samples; ++s) {
      const std::int32_t d = Wrap(static_cast<std::int64_t>(Abs32(Wrap(std::int64_t{sumI[s]} - lastI_))) +
                                  Abs32(Wrap(std::int64_t{sumQ[s]} - lastQ_)));
      if (d < best) {
        best = d;
        p = s;
      }
    }
    std::vector<std::int32_t> out(static_cast<std::size_t>(count));
    for (int k = 0; k < count; k += 2) {
      out[static_cast<std::size_t>(k)] =
          g_.NoisePoolValue(noiseIndex_) -
          static_cast<std::int16_t>(sumQ[static_cast<std::size_t>(p)] / 4194304);
      out[static_cast<std::size_t>(k + 1)] =
          g_.NoisePoolValue(noiseIndex_ + 1) +
          static_cast<std::int16_t>(sumI[static_cast<std::size_t>(p)] / 4194304);
      noiseIndex_ += 2;
      ++p;
    }
    lastI_ = sumI[static_cast<std::size_t>(p)];
    lastQ_ = sumQ[static_cast<std::size_t>(p)];
    return out;
  }

 private:
  static std::int32_t Wrap(std::int64_t x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
  }
  // |x| in 32 bits: |INT_MIN| stays INT_MIN.
  static std::int64_t Abs32(std::int32_t x) { return x < 0 ? Wrap(-static_cast<std::int64_t>(x)) : x; }

  const DopplerSignalGenerator& g_;
  int timeIndex_;
  int noiseIndex_;
  std::int32_t lastI_ = 0, lastQ_ = 0;
};

}  // namespace sonavi::doppler::testing
