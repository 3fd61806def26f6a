// The Doppler work of one main step: 7 generator calls into the ring, then
// one batch of 8 columns (input assembly, spectrum, rendering, envelope).
// The model is held at one moment of a healthy beat, so only the Doppler
// chain is timed. Goal: at most 0.1 ms, 800 times real time for 80 ms.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "doppler/doppler_settings.h"
#include "doppler/doppler_signal_generator.h"
#include "doppler/instrument_settings.h"
#include "doppler/sample_ring.h"
#include "doppler/spectral_display.h"
#include "doppler/velocity_envelope.h"
#include "model/circulation_model.h"

namespace {

using namespace sonavi;
using namespace sonavi::doppler;

void BM_DopplerMainStep(benchmark::State& state) {
  SharedRandom random;
  auto model = std::make_unique<model::CirculationModel>(random);
  auto generator = std::make_unique<DopplerSignalGenerator>(*model);
  model->SetDopplerSource(generator.get());
  model->InitializeModel();
  model->SetPatient(3 | model::CirculationModel::kResetBit, 0);
  DopplerSettings settings;
  InstrumentPanel panel;
  InitializeInstrument(settings, panel);
  SetDepthStep(settings, panel, +1, false);
  SetPrf(settings, panel, -1000);  // 6000 Hz, as after start-up
  auto display = std::make_unique<SpectralDisplay>();
  display->ApplyInstrumentStyle(0, 1000, 300);
  display->SetAttenuation(settings.attenuation);
  UpdateScaleFactors(settings);
  model->dopplerScale = {settings.binsPerVelocity, settings.murmurFactor};
  model->signalStrength = SignalStrengthOfPower(settings.outputPower);
  SampleVolumeSlots slots;
  slots[0] = {model::seg::kMcaL, 0.978f, 0.8f, 0.6f};
  slots[1] = {model::seg::kA1L, -0.9f, 0.3f, 0.5f};
  generator->SetSampleVolume(slots);
  auto ring = std::make_unique<SampleRing>();
  std::array<std::int32_t, 256> block{};
  for (int i = 0; i < 3000 + 30; ++i) {  // 30 s and a little into a beat
    const int n = model->AdvanceModel(block.data(), settings.columnStep);
    ring->Append(block.data(), n);
  }
  SpecialSettings special;
  display->AdvanceSpectralDisplay(*ring, settings, special, false, random);

  for (auto _ : state) {
    display->ResetReadIndex(ring->writeIndex, settings.columnStep);
    for (int i = 0; i < 7; ++i) {
      const int n = generator->GenerateDopplerSamples(block.data(), settings.columnStep);
      ring->Append(block.data(), n);
    }
    benchmark::DoNotOptimize(display->AdvanceSpectralDisplay(*ring, settings, special, false, random));
  }
  // Each iteration is 80 ms of simulated time.
  state.counters["x_real_time"] =
      benchmark::Counter(0.08 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_DopplerMainStep)->Repetitions(9)->ReportAggregatesOnly(true);
