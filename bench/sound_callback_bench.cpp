// The sound device callback's work per period: the Doppler loop through the
// interpolator, with and without a one-shot voice on top, into float and
// 16-bit output. period_percent is the share of the period's real time the
// work takes, in percent (goal: at most 5). Run from the release build:
// build/release/bench/sonavi_bench --benchmark_filter=SoundCallback

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/sound_mixer.h"

namespace {

using sonavi::platform::SoundMixer;

constexpr int kOutputRate = 48000;
constexpr int kPeriodFrames = 512;  // 10.7 ms
constexpr int kVoicePeriods = 20000;

std::unique_ptr<SoundMixer> MakeMixer(int loopFrequency) {
  auto mixer = std::make_unique<SoundMixer>(kOutputRate);
  std::mt19937 random(3222);
  std::uniform_int_distribution<int> value(-20000, 20000);
  std::vector<std::int16_t> loop(SoundMixer::kLoopBytes / 2);
  for (std::int16_t& v : loop) v = static_cast<std::int16_t>(value(random));
  mixer->WriteLoop(0, loop.data(), static_cast<int>(loop.size()));
  mixer->SetLoopFrequency(loopFrequency);
  mixer->SetLoopPlaying(true);
  return mixer;
}

template <typename Sample>
void RunCallback(benchmark::State& state, bool withVoice) {
  auto mixer = MakeMixer(static_cast<int>(state.range(0)));
  std::vector<Sample> out(2 * kPeriodFrames);
  // The voice lasts the whole run (its iterations are fixed below).
  if (withVoice) mixer->StartVoice(std::vector<float>(2 * kPeriodFrames * (kVoicePeriods + 1), 0.1f));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    mixer->Render(out.data(), kPeriodFrames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double periodSeconds = static_cast<double>(kPeriodFrames) / kOutputRate;
  state.counters["period_percent"] =
      100.0 * elapsed.count() / (periodSeconds * static_cast<double>(state.iterations()));
}

void BM_SoundCallbackFloat(benchmark::State& state) {
  RunCallback<float>(state, false);
}
void BM_SoundCallbackFloatWithVoice(benchmark::State& state) {
  RunCallback<float>(state, true);
}
void BM_SoundCallbackInt16(benchmark::State& state) {
  RunCallback<std::int16_t>(state, false);
}

}  // namespace

// The loop at the lowest, the default and the highest playback rate.
BENCHMARK(BM_SoundCallbackFloat)
    ->Arg(2000)
    ->Arg(7000)
    ->Arg(20000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SoundCallbackFloatWithVoice)
    ->Arg(7000)
    ->Iterations(kVoicePeriods)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SoundCallbackInt16)->Arg(7000)->Repetitions(5)->ReportAggregatesOnly(true);
