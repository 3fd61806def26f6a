#pragma once

// The instrument window on a started simulation context: the other panels
// are the engine tests' stand-ins, the sizes those of a 1920 x 1080 screen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "doppler/instrument_window.h"
#include "doppler/sample_ring.h"
#include "doppler/special_settings_window.h"
#include "doppler/spectrum_view.h"
#include "engine/sim/fake_panels.h"
#include "sim/sim_context.h"

namespace sonavi::ui::testing {

class FakeSettings : public sim::SettingsStore {
 public:
  void ReadInt(std::string_view key, int& value) const override {
    if (const auto it = values.find(std::string(key)); it != values.end()) value = it->second;
  }
  void WriteInt(std::string_view key, int value) override { values[std::string(key)] = value; }
  std::map<std::string, int> values;
};

// A complex tone at `bin` toward the probe in every sample of the ring.
inline void FillTone(doppler::SampleRing& ring, int bin, double amplitude) {
  for (int k = 0; k < doppler::SampleRing::kSize / 2; ++k) {
    const double angle = 2.0 * std::numbers::pi * bin * k / 128;
    ring.values[2 * k] = static_cast<std::int16_t>(std::lround(amplitude * std::cos(angle)));
    ring.values[(2 * k - 1) & doppler::SampleRing::kIndexMask] =
        static_cast<std::int16_t>(std::lround(-amplitude * std::sin(angle)));
  }
}

class InstrumentWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  // Start-up as the first tick runs it, with this window as the instrument.
  void Start() {
    window.reset();
    special.reset();
    context = std::make_unique<sim::CSimContext>(1920, 1080);
    context->settings = &settings;
    context->panels = fakes.All();
    window = std::make_unique<CFFT>(context->instrument, *context);
    special = std::make_unique<CHR>(context->instrument.special, *context);
    context->panels.instrument = window.get();
    context->panels.specialSettings = special.get();
    context->StartSimulation();
    fakes.log.Clear();
  }

  void TearDown() override {
    window.reset();
    special.reset();
  }

  void Click(int id) {
    auto* button = dynamic_cast<QAbstractButton*>(window->Control(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }

  // The batches of one main step's display work, as the context runs them
  // (without the model: the ring holds what the test wrote).
  void RunBatches(int count, bool beat = false) {
    for (int k = 0; k < count; ++k) {
      if (doppler::AdvanceWarningCountdown(context->instrument.panel)) window->HideDepthPrfWarning();
      const bool generic =
          context->instrument.display->InstrumentStyle() == doppler::SpectralDisplay::kGenericStyle;
      context->instrument.display->SetOutlineShown(generic && context->instrument.special.showOutline);
      if (generic)
        context->instrument.settings.biDirectional = context->instrument.special.biDirectional ? 1 : 0;
      if (context->instrument.display->LayoutPending() || context->instrument.scaleFactorsPending) {
        context->instrument.scaleFactorsPending = false;
        doppler::UpdateScaleFactors(context->instrument.settings);
        doppler::RefreshInstrumentTexts(context->instrument.settings, context->instrument.panel);
      }
      const doppler::SpectralBatch& batch = context->instrument.display->AdvanceSpectralDisplay(
          *context->instrument.ring, context->instrument.settings, context->instrument.special,
          beat && k == 0, context->random);
      window->ShowBatch(batch);
    }
  }

  QImage Grab() { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  const doppler::DisplayGeometry& Geometry() const { return context->instrument.display->Geometry(); }

  FakeSettings settings;
  sim::testing::FakePanels fakes;
  std::unique_ptr<sim::CSimContext> context;
  std::unique_ptr<CFFT> window;
  std::unique_ptr<CHR> special;
};

}  // namespace sonavi::ui::testing
