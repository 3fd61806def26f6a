// The fixed-point spectrum of one display column against FFTW's
// single-precision 128-point complex transform, in the same run. Run from
// the release build:
//   build/release/bench/sonavi_bench --benchmark_filter='Spectrum|Fftw'
// BM_SpectrumOverFftw interleaves the two and reports their ratio.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <random>

#include "doppler/fixed_point_fft.h"

namespace {

using sonavi::doppler::ComputeSpectrum;
using sonavi::doppler::SpectralArray;

// A Doppler-like block: two tones and noise at the level the generator and
// the input gain produce.
void FillBlock(SpectralArray& a, SpectralArray& b) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> noise(-96, 96);
  for (int n = 0; n < 128; ++n) {
    a[n] = static_cast<int>(16000 * std::cos(0.3 * n) + 4000 * std::cos(1.1 * n)) + noise(rng);
    b[n] = static_cast<int>(-16000 * std::sin(0.3 * n) - 4000 * std::sin(1.1 * n)) + noise(rng);
  }
}

struct FftwTransform {
  FftwTransform() {
    in = fftwf_alloc_complex(128);
    out = fftwf_alloc_complex(128);
    // e^(+2 pi i m n / 128), the sign of the fixed-point transform.
    plan = fftwf_plan_dft_1d(128, in, out, FFTW_BACKWARD, FFTW_MEASURE);
    SpectralArray a, b;
    FillBlock(a, b);
    for (int n = 0; n < 128; ++n) {
      in[n][0] = static_cast<float>(a[n]);
      in[n][1] = static_cast<float>(b[n]);
    }
  }
  ~FftwTransform() {
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
  }
  void Run() {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftwf_complex* in;
  fftwf_complex* out;
  fftwf_plan plan;
};

// The transform is straight-line code whose work does not depend on the
// values, so it runs in place on its own output without a copy per call.
template <void (*kSpectrum)(SpectralArray&, SpectralArray&) = ComputeSpectrum>
void RunSpectrum(SpectralArray& a, SpectralArray& b) {
  kSpectrum(a, b);
  benchmark::DoNotOptimize(a.data());
  benchmark::DoNotOptimize(b.data());
  benchmark::ClobberMemory();
}

void BM_ComputeSpectrum(benchmark::State& state) {
  SpectralArray a, b;
  FillBlock(a, b);
  for (auto _ : state) RunSpectrum(a, b);
}

void BM_FftwComplex128(benchmark::State& state) {
  FftwTransform fftw;
  for (auto _ : state) fftw.Run();
}

// Batches of each in turn, so that both see the same machine; the counter
// "ratio" is the fixed-point time over FFTW's. The Baseline variant runs the
// vector code built for plain x86-64, whatever this processor offers.
template <void (*kSpectrum)(SpectralArray&, SpectralArray&)>
void BM_SpectrumOverFftw(benchmark::State& state) {
  constexpr int kBatch = 256;
  FftwTransform fftw;
  SpectralArray a, b;
  FillBlock(a, b);
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) RunSpectrum<kSpectrum>(a, b);
    const auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) fftw.Run();
    const auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  state.counters["ratio"] =
      std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}

}  // namespace

BENCHMARK(BM_ComputeSpectrum)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FftwComplex128)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SpectrumOverFftw<ComputeSpectrum>)
    ->Name("BM_SpectrumOverFftw")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SpectrumOverFftw<sonavi::doppler::fft_detail::ComputeSpectrumBaseline>)
    ->Name("BM_SpectrumBaselineOverFftw")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
