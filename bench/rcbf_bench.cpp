// One update of the rCBF image: the 128 x 128 map from the eight
// perfusions, the three smoothing passes, the palette steps and the printed
// values, over our template picture. Run from the release build:
//   build/release/bench/sonavi_bench --benchmark_filter=Rcbf
// The goal is at most 0.3 ms an update; it runs about once a second.

#include <benchmark/benchmark.h>

#include <array>

#include "panels/rcbf_image.h"
#include "panels/rcbf_template.h"

namespace {

void BM_RcbfUpdate(benchmark::State& state) {
  sonavi::panels::RcbfImageState image;
  const sonavi::panels::TemplatePicture picture = sonavi::panels::DrawRcbfTemplate();
  image.ClassifyTemplate(picture, sonavi::panels::kRcbfMapSize, sonavi::panels::kRcbfMapSize);
  std::array<float, 8> perfusion = {45.0f, 52.0f, 40.0f, 48.0f, 46.0f, 51.0f, 41.0f, 47.0f};
  float step = 0.0f;
  for (auto _ : state) {
    // Each update sees other values, as the beats give them.
    perfusion[1] = 52.0f + step;
    step = step > 20.0f ? 0.0f : step + 0.5f;
    image.Update(perfusion);
    benchmark::DoNotOptimize(image.Image().data());
  }
}
BENCHMARK(BM_RcbfUpdate)->Unit(benchmark::kMicrosecond);

// The template's classification, done once on the first paint.
void BM_RcbfClassifyTemplate(benchmark::State& state) {
  sonavi::panels::RcbfImageState image;
  const sonavi::panels::TemplatePicture picture = sonavi::panels::DrawRcbfTemplate();
  for (auto _ : state) {
    image.ClassifyTemplate(picture, sonavi::panels::kRcbfMapSize, sonavi::panels::kRcbfMapSize);
    benchmark::DoNotOptimize(image.CodeAt(64, 64));
  }
}
BENCHMARK(BM_RcbfClassifyTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
