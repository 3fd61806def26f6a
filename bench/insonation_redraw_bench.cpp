// The 3D window's drawing at its largest (640 x 600 client pixels) at device
// pixel ratios 1 and 2, mono and stereo: the probe layer an acted-on mouse
// move redraws (the drag's geometry included) beside a bare save-under
// restore, and the full redraw (picture, vessels, save-under, probe layer).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "anatomy/insonation_drawing.h"
#include "anatomy/insonation_window.h"

namespace {

using sonavi::anatomy::InsonationRenderer;
using sonavi::anatomy::InsonationWindow;

constexpr int kWidth = 640, kHeight = 600;

sonavi::graphics::DecodedImage Picture() {
  sonavi::graphics::DecodedImage image;
  image.width = 640;
  image.height = 540;
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u) >> 8;
  return image;
}

struct Scene {
  explicit Scene(const benchmark::State& state) {
    window.Start(nullptr);
    window.OnResized(kWidth, kHeight, false);
    window.Place(2, 300);
    window.Show(true);
    if (state.range(1) != 0) window.SetStereo(true);
    window.TakeRequests();
    renderer.SetSize(kWidth, kHeight, static_cast<int>(state.range(0)));
    renderer.FullRedraw(window, picture);
  }
  InsonationWindow window;
  InsonationRenderer renderer;
  sonavi::graphics::DecodedImage picture = Picture();
};

void Arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"ratio", "stereo"});
  for (const int ratio : {1, 2})
    for (const int stereo : {0, 1}) b->Args({ratio, stereo});
  b->Unit(benchmark::kMicrosecond);
}

void BM_InsonationSaveUnderRestore(benchmark::State& state) {
  Scene scene(state);
  for (auto _ : state) {
    scene.renderer.RestoreSaveUnder();
    benchmark::DoNotOptimize(scene.renderer.Surface().pixels.data());
  }
}
BENCHMARK(BM_InsonationSaveUnderRestore)->Apply(Arguments);

// A tilt drag to and fro, one acted-on move an iteration.
void BM_InsonationProbeLayerPerMove(benchmark::State& state) {
  Scene scene(state);
  const auto tilt = scene.window.TiltHandle();
  const int x = static_cast<int>(tilt.x), y = static_cast<int>(tilt.y);
  scene.window.BeginDrag(x, y);
  int step = 0;
  for (auto _ : state) {
    scene.window.TakeReport();
    scene.window.ClearReport();
    scene.window.DragTo(x + (step % 2 == 0 ? 12 : -12), y + (step % 3) * 4);
    ++step;
    scene.renderer.RedrawProbeLayer(scene.window);
    scene.window.TakeRequests();
    benchmark::DoNotOptimize(scene.renderer.Surface().pixels.data());
  }
}
BENCHMARK(BM_InsonationProbeLayerPerMove)->Apply(Arguments);

void BM_InsonationFullRedraw(benchmark::State& state) {
  Scene scene(state);
  for (auto _ : state) {
    scene.renderer.FullRedraw(scene.window, scene.picture);
    benchmark::DoNotOptimize(scene.renderer.Surface().pixels.data());
  }
}
BENCHMARK(BM_InsonationFullRedraw)->Apply(Arguments);

}  // namespace
