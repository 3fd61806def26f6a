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
