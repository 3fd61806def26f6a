// One 80 ms tick of the whole simulation as the program runs it: the main
// step with its 7 model calls, the Doppler signal into the ring, the audio
// feed with the sound card's clock, the command and report handling and one
// batch of spectral columns, plus the extra steps the clock asks for. The
// tick must leave the user-interface thread almost idle: its time against
// the 80 ms period is the CPU share the simulation takes (50 us would be
// 0.06 % of one core).

#include <benchmark/benchmark.h>

#if defined(SONAVI_BENCH_HAS_HEADLESS_PANELS)

#include "headless_panels.h"
#include "model/circulation_model.h"
#include "sim/sim_context.h"

namespace {

using namespace sonavi;

void BM_SimulationTick(benchmark::State& state) {
  tools::HeadlessProgram program;
  sim::CSimContext* context = program.context.get();
  context->StartSimulation();
  context->model->SetPatient(3 | model::CirculationModel::kResetBit, 0);
  // 30 s to a steady beat with the left MCA insonated.
  for (int i = 0; i < 375; ++i) program.Tick();
  const std::uint32_t calls = context->model->modelCallCount;
  for (auto _ : state) program.Tick();
  // Model time per tick: 80 ms when the sound card's clock paces it.
  state.counters["model_ms_per_tick"] =
      benchmark::Counter(static_cast<double>(context->model->modelCallCount - calls) * 10.0 /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SimulationTick)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

#endif
