// Speed of the model step, healthy and under stress. Run from the release
// build: build/release/bench/sonavi_bench --benchmark_filter=AdvanceModel

#include <benchmark/benchmark.h>

#include <memory>

#include "model/circulation_model.h"

namespace {

using sonavi::SharedRandom;
using sonavi::model::CirculationModel;

std::unique_ptr<CirculationModel> MakeModel(SharedRandom& random, bool stress) {
  auto model = std::make_unique<CirculationModel>(random);
  model->InitializeModel();
  model->SetPatient(3 | CirculationModel::kResetBit, 0);
  // Applied before the warm-up, so the 3000 steps below also absorb the change of flow and the
  // timed loop starts after it.
  if (stress) {
    model->SetVertebralDisease(0, 4);
    model->SetVertebralDisease(1, 4);
    model->SetIcaStenosis(0, 100);
    model->SetAvm(1, 3);
  }
  for (int i = 0; i < 3000; ++i) model->AdvanceModel(nullptr, 0);  // 30 s to a steady state
  return model;
}

void RunAdvanceModel(benchmark::State& state, bool stress) {
  // Declared before the model so that it outlives the model built from it.
  SharedRandom random;
  auto model = MakeModel(random, stress);
  for (auto _ : state) {
    benchmark::DoNotOptimize(model->AdvanceModel(nullptr, 0));
  }
  // Each iteration advances 10 ms of model time and kIsRate divides the sum by the measured
  // seconds: at 5 us a step, 0.01 / 0.000005 gives 2000 times real time.
  state.counters["x_real_time"] =
      benchmark::Counter(0.01 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AdvanceModelHealthy(benchmark::State& state) {
  RunAdvanceModel(state, false);
}
void BM_AdvanceModelStress(benchmark::State& state) {
  RunAdvanceModel(state, true);
}

}  // namespace

// Every repetition calls the function again, so each one warms up a fresh model outside the timed
// loop.
BENCHMARK(BM_AdvanceModelHealthy)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AdvanceModelStress)->Repetitions(9)->ReportAggregatesOnly(true);
