// Speed of the Doppler signal generator: one call per model sub-step, at PRF
// 6000 (120 ring values) with three insonated vessels of 60 bins each, toward
// the probe or one of them away from it. The same process also runs the same
// call with the plain C++ summing loop instead of the SSE2 one, and the
// synthesis written the direct way (one [t][b] table row per sample, vessel
// and bin): compare within one run, not bare times.
// Run from the release build:
//   build/release/bench/sonavi_bench --benchmark_filter=DopplerSamples

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "doppler/doppler_signal_generator.h"
#include "model/circulation_model.h"

namespace {

using sonavi::SharedRandom;
using sonavi::doppler::DopplerSignalGenerator;
using sonavi::doppler::SampleVolumeSlots;
using sonavi::model::CirculationModel;

constexpr int kCount = 120;                  // PRF 6000: 60 complex samples per call
constexpr float kBinsPerVelocity = 0.5448f;  // 2 MHz at PRF 6000 (period 166 us)
constexpr float kVelocity60Bins = 110.5f;    // cm/s: trunc(110.5 x 0.5448) = 60

struct Bench {
  SharedRandom random;
  std::unique_ptr<CirculationModel> model;
  std::unique_ptr<DopplerSignalGenerator> generator;
  std::array<std::int32_t, DopplerSignalGenerator::kMaxCount> out{};
};

std::unique_ptr<Bench> MakeBench(bool oneReverse) {
  auto b = std::make_unique<Bench>();
  b->model = std::make_unique<CirculationModel>(b->random);
  b->generator = std::make_unique<DopplerSignalGenerator>(*b->model);
  b->model->SetDopplerSource(b->generator.get());
  b->model->InitializeModel();
  CirculationModel& m = *b->model;
  m.dopplerScale = {kBinsPerVelocity, 0.6f};
  m.signalStrength = 5000;
  m.velocity.fill(0.0f);
  m.velocity[34] = kVelocity60Bins;
  m.velocity[18] = kVelocity60Bins;
  m.velocity[36] = oneReverse ? -kVelocity60Bins : kVelocity60Bins;
  SampleVolumeSlots slots;
  slots[0] = {34, 1.0f, 0.6f, 0.5f};
  slots[1] = {36, 1.0f, 0.3f, 0.5f};
  slots[2] = {18, 1.0f, 0.2f, 0.5f};
  b->generator->SetSampleVolume(slots);
  b->generator->GenerateDopplerSamples(b->out.data(), kCount);  // vessel bins and profiles
  return b;
}

void RunGenerator(benchmark::State& state, bool oneReverse, bool portable) {
  auto b = MakeBench(oneReverse);
  b->generator->SetPortableSynthesis(portable);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b->generator->GenerateDopplerSamples(b->out.data(), kCount));
    benchmark::ClobberMemory();
  }
  if (b->generator->VesselBins(0) != 60 || b->generator->VesselBins(1) != 60)
    state.SkipWithError("not 60 bins");
}

void BM_GenerateDopplerSamples(benchmark::State& state) {
  RunGenerator(state, false, false);
}
void BM_GenerateDopplerSamplesOneReverse(benchmark::State& state) {
  RunGenerator(state, true, false);
}
void BM_GenerateDopplerSamplesPortable(benchmark::State& state) {
  RunGenerator(state, false, true);
}
void BM_GenerateDopplerSamplesOneReversePortable(benchmark::State& state) {
  RunGenerator(state, true, true);
}

// Only the sums of the same call, the direct way: for every sample, every
// vessel and every bin one row of the [t][b] tables. The weights are taken
// out of the sample loop, as any direct version would.
void BM_GenerateDopplerSamplesDirectBaseline(benchmark::State& state) {
  auto b = MakeBench(true);
  const DopplerSignalGenerator& g = *b->generator;
  std::array<std::array<std::int16_t, 128>, 128> cosTable{}, sinTable{};
  for (int t = 0; t < 128; ++t) {
    for (int bin = 0; bin < 128; ++bin) {
      cosTable[t][bin] = static_cast<std::int16_t>(g.ComponentCos(t, bin));
      sinTable[t][bin] = static_cast<std::int16_t>(g.ComponentSin(t, bin));
    }
  }
  std::array<int, 128> phase{};
  std::array<std::array<std::uint32_t, 121>, 3> weight{};
  for (int i = 0; i < 128; ++i) phase[i] = g.RandomPoolValue(5000 + i);
  for (int j = 0; j < 3; ++j) {
    const int n = g.VesselBins(j);
    for (int k = 1; k <= n; ++k) {
      weight[j][k] = static_cast<std::uint32_t>(g.ProfileEntry(j, (127 + 128 * (k - 1)) / n)) *
                     static_cast<std::uint32_t>(g.RandomPoolValue(1000 + k));
    }
  }
  std::array<std::uint32_t, DopplerSignalGenerator::kMaxSamples> sumI{}, sumQ{};
  const int samples = (kCount + 31) / 2 + 1;
  int timeIndex = 0;
  for (auto _ : state) {
    for (int s = 0; s < samples; ++s) {
      timeIndex = (timeIndex + 1) & 127;
      std::uint32_t i = 0, q = 0;
      for (int j = 0; j < 3; ++j) {
        const int n = g.VesselBins(j);
        const bool reverse = g.VesselReverse(j);
        for (int k = 1; k <= n; ++k) {
          const int bin = reverse ? 128 - k : k;
          const int row = (phase[bin] + timeIndex) & 127;
          i += static_cast<std::uint32_t>(cosTable[row][bin]) * weight[j][k];
          q += static_cast<std::uint32_t>(sinTable[row][bin]) * weight[j][k];
        }
      }
      sumI[s] = i;
      sumQ[s] = q;
    }
    benchmark::DoNotOptimize(sumI.data());
    benchmark::DoNotOptimize(sumQ.data());
    benchmark::ClobberMemory();
  }
}

// The machines are shared: the fastest repetition tells the cost of the code best.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

}  // namespace

BENCHMARK(BM_GenerateDopplerSamples)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GenerateDopplerSamplesOneReverse)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GenerateDopplerSamplesPortable)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GenerateDopplerSamplesOneReversePortable)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GenerateDopplerSamplesDirectBaseline)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);
