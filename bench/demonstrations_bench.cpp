// The demonstrations' per-tick work: a pulsed-wave tick with its two
// animation steps and the frame they leave (goal: 5 us, against the 20 ms
// period), and the profile synthesis of one model sub-step's block (goal:
// 1 us).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

#include "sim/demonstrations.h"
#include "sim/sim_context.h"

namespace {

using namespace sonavi;

// A textbook with a picture area and nothing behind it.
class BenchTextbook : public sim::TextbookPanel {
 public:
  void Create() override {}
  void Show(bool) override {}
  void Activate() override {}
  void PlaceTextbook() override {}
  void SetTextbookWidth(int, int) override {}
  void BuildContents() override {}
  void OpenPage(std::string_view) override {}
  void IdleWork() override {}
  void ExtraButton(int) override {}
  void ScrollPage(int) override {}
  std::string TakePendingCommand() override { return {}; }
  int Left() const override { return 0; }
  int Top() const override { return 0; }
  int Width() const override { return 600; }
  int PageRight() const override { return 560; }
  int PictureHeight() const override { return height; }
  void ShowPicture(std::string_view, int) override {}
  void StopAnimation() override {}
  void ShowAnimation(std::string_view) override {}
  void SetAnimationSpeed(int) override {}
  void PlaySound(std::string_view) override {}
  void Destroy() override {}
  void SetPictureHeight(int h) override { height = h; }
  bool LoadAreaPicture(std::string_view) override { return true; }
  void DrawAreaPicture() override {}
  void DrawAreaPicturePart(int, int, int, int) override {}
  void LayoutPage() override {}
  int PageTop() const override { return 300; }
  bool LayoutPending() const override { return false; }
  int height = 256;
};

struct Rig {
  Rig() : context(1920, 1080), host(context), demo(host) {
    context.panels.textbook = &textbook;
    context.panels.demonstrations = &demo;
    context.panelState.flags.textbook = true;
  }
  sim::CSimContext context;
  BenchTextbook textbook;
  sim::ContextDemonstrationHost host;
  sim::DemonstrationState demo;
};

void BM_PulsedWaveTick(benchmark::State& state) {
  auto rig = std::make_unique<Rig>();
  rig->demo.StartPulsedWave();
  rig->demo.SetObjectVelocity(1);
  for (auto _ : state) {
    rig->demo.RunPulsedWaveTick();
    benchmark::DoNotOptimize(rig->demo.Frame().serial);
  }
}
BENCHMARK(BM_PulsedWaveTick)->Unit(benchmark::kMicrosecond);

void BM_ProfileSynthesisSubStep(benchmark::State& state) {
  auto rig = std::make_unique<Rig>();
  rig->demo.StartProfile();
  std::array<std::int32_t, 140> block{};  // one sub-step at 7000 Hz
  for (auto _ : state) {
    benchmark::DoNotOptimize(rig->demo.SyntheticSamples(block.data(), static_cast<int>(block.size())));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProfileSynthesisSubStep)->Unit(benchmark::kMicrosecond);

}  // namespace

#if defined(SONAVI_BENCH_HAS_UI)

#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QPainter>

#include "bench_application.h"
#include "textbook/demonstration_painter.h"

namespace {

using namespace sonavi;

// One pulsed-wave frame painted over a 560 x 400 picture at pixel ratio 2
// (goal: 0.5 ms).
void BM_PaintPulsedWaveFrameRatio2(benchmark::State& state) {
  bench::BenchApplication();
  auto rig = std::make_unique<Rig>();
  rig->demo.StartPulsedWave();
  rig->demo.SetObjectVelocity(1);
  for (int i = 0; i < 60; ++i) rig->demo.RunPulsedWaveTick();  // a pulse on its way, an echo coming back
  QImage picture(560, 400, QImage::Format_RGB32);
  picture.fill(QColor(60, 80, 110));
  QImage surface(600 * 2, 320 * 2, QImage::Format_ARGB32_Premultiplied);
  surface.setDevicePixelRatio(2.0);
  const QBrush background(QColor(230, 230, 230));
  for (auto _ : state) {
    QPainter p(&surface);
    ui::PaintDemonstrationFrame(p, rig->demo.Frame(), picture, background, QRect(0, 0, 600, 300));
  }
}
BENCHMARK(BM_PaintPulsedWaveFrameRatio2)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif
