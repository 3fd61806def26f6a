// The asset generator's head pictures: all eleven approach pictures ray
// traced on 1, 2 and 4 threads (goal: at most 15 s on one core in a release
// build). Pin the process (taskset -c) to count cores honestly.

#ifdef SONAVI_BENCH_HAS_ASSET_PAINTER

#include <benchmark/benchmark.h>

#include "head_pictures.h"

namespace {

void BM_HeadPictures(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const sonavi::assets::HeadPictureFile& shot : sonavi::assets::HeadPictureFiles()) {
      bytes += sonavi::assets::HeadScene(shot).Render(threads).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_HeadPictures)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

#endif
