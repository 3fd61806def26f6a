// The two monitors: what recording costs the simulation tick, what a sweep
// step costs their windows at device pixel ratio 2, and what a day of trends
// takes in memory.
//
//   BM_SimulationTickWithoutMonitors   the tick without either monitor
//   BM_SimulationTickWithMonitors      both recording: waveform divisor 1,
//                                      trend sweep 20 (the goal: at most
//                                      1.03 times the tick without them)
//   BM_WaveColumn                      one waveform column into the window's
//                                      backing at ratio 2 (goal: 15 us)
//   BM_TrendFullRedraw                 the trend's full redraw, 1000 columns of
//                                      4 channels at ratio 2 (goal: 1.5 ms)
//   BM_TrendStateSize                  the trend state's bytes (goal: 256 KB)

#include <benchmark/benchmark.h>

#include <cmath>

#include "model/circulation_model.h"
#include "monitors/monitor_panels.h"

#if defined(SONAVI_BENCH_HAS_HEADLESS_PANELS)
#include "headless_panels.h"
#include "sim/sim_context.h"
#endif

#if defined(SONAVI_BENCH_HAS_UI)
#include <QApplication>

#include "bench_application.h"
#include "monitors/trend_window.h"
#include "monitors/wave_window.h"
#include "sim/sim_context.h"
#endif

namespace {

using namespace sonavi;

model::ModelSample Wave(int i) {
  model::ModelSample s;
  const float t = static_cast<float>(i) * 0.01f;
  s.values[0] = 60.0f + 25.0f * std::sin(t * 7.0f);
  s.values[1] = 90.0f + 10.0f * std::sin(t * 7.0f + 1.0f);
  s.values[2] = 72.0f;
  s.values[3] = 10.0f + std::sin(t);
  return s;
}

void BM_TrendStateSize(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sizeof(monitors::TrendMonitorState));
  state.counters["trend_state_kb"] = static_cast<double>(sizeof(monitors::TrendMonitorState)) / 1024.0;
  state.counters["waveform_state_kb"] = static_cast<double>(sizeof(monitors::WaveformMonitorState)) / 1024.0;
}
BENCHMARK(BM_TrendStateSize)->Iterations(1);

#if defined(SONAVI_BENCH_HAS_HEADLESS_PANELS)

class NoWindow : public monitors::MonitorWindow {
 public:
  void PlaceWindow(int, int, int, int) override {}
  void ShowWindow(bool) override {}
  void Draw(const monitors::MonitorDrawing& d) override { benchmark::DoNotOptimize(d.count); }
  void Beep() override {}
  void Warning(std::string_view, std::string_view) override {}
};

void RunTicks(benchmark::State& state, bool monitors) {
  tools::HeadlessProgram program;
  NoWindow window;
  monitors::WaveformMonitorPanel wave(1920, &window);
  sim::CSimContext* context = program.context.get();
  if (!monitors) {
    context->panels.trend = nullptr;
  } else {
    context->panels.waveform = &wave;
    wave.Create();
    wave.PlaceWaveWindow();
    wave.LayoutWave();
    context->panelState.flags.waveform = true;
    program.trend.ExecuteCommands("sweep20_HR3_ICP4");
    program.trend.LayoutTrend();
  }
  context->StartSimulation();
  context->model->SetPatient(3 | model::CirculationModel::kResetBit, 0);
  for (int i = 0; i < 375; ++i) program.Tick();
  for (auto _ : state) program.Tick();
}

void BM_SimulationTickWithoutMonitors(benchmark::State& state) {
  RunTicks(state, false);
}
BENCHMARK(BM_SimulationTickWithoutMonitors)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_SimulationTickWithMonitors(benchmark::State& state) {
  RunTicks(state, true);
}
BENCHMARK(BM_SimulationTickWithMonitors)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

#endif

#if defined(SONAVI_BENCH_HAS_UI)

void BM_WaveColumn(benchmark::State& state) {
  bench::BenchApplication();
  sim::CSimContext context(1920, 1080);
  monitors::TrendMonitorPanel trend;
  monitors::WaveformMonitorPanel panel(1920);
  ui::CWave window(panel, context);
  panel.Create();
  panel.PlaceWaveWindow();
  panel.LayoutWave();
  trend.ExecuteCommands("HR3_ICP4");
  trend.RecordSample(Wave(0));
  panel.AdoptChannels(trend);
  window.SetPixelRatio(2.0);
  int i = 0;
  for (auto _ : state) panel.RecordWaveSample(Wave(++i));
}
BENCHMARK(BM_WaveColumn)->Unit(benchmark::kMicrosecond);

void BM_TrendFullRedraw(benchmark::State& state) {
  bench::BenchApplication();
  sim::CSimContext context(1920, 1080);
  monitors::TrendMonitorPanel panel;
  ui::CSumm window(panel, context);
  panel.Create();
  panel.PlaceAt(20, 320);
  // 1000 columns on the plot: a client 1120 wide.
  window.resize(1000 + 39 + 66 + 16, 400);
  window.show();
  QApplication::processEvents();
  panel.LayoutTrend();
  panel.ExecuteCommands("sweep10_HR3_ICP4");
  window.SetPixelRatio(2.0);
  for (int i = 1; i <= 500 + 10 * 990; ++i) {
    if (i % 80 == 0) panel.MarkBeat();
    panel.RecordSample(Wave(i));
  }
  for (auto _ : state) panel.Draw(panel.State().Paint());
  state.counters["columns"] = panel.State().X() - monitors::TrendMonitorState::kLeft;
}
BENCHMARK(BM_TrendFullRedraw)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
