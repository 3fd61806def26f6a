// Command texts into the dispatcher and the 3D window's report handler, with
// stand-in panels or with none. Checks what the rest of the program relies
// on: finite sample-volume slots, the instrument within its limits and the
// stored texts within their sizes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/sim/fake_panels.h"
#include "sim/command_language.h"
#include "sim/sim_context.h"

namespace {

using namespace sonavi;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

struct Harness {
  Harness() : context(1600, 1000) {
    context.model->InitializeModel();
    withFakes = fakes.All();
  }
  sim::testing::FakePanels fakes;
  sim::CSimContext context;
  sim::Panels withFakes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness h;
  if (size == 0) return 0;
  // The first byte picks the panels: its low bit set runs without any.
  h.context.panels = (data[0] & 1) != 0 ? sim::Panels{} : h.withFakes;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  sim::ExecuteCommand(h.context, text);
  sim::ExecuteArteryCommand(h.context, text);
  h.fakes.log.Clear();

  for (const doppler::SampleVolumeSlot& s : h.context.slots) {
    Check(std::isfinite(s.cosine) && std::isfinite(s.depthFraction) && std::isfinite(s.position));
    Check(s.segment >= -1 && s.segment < model::kSegmentCount);
  }
  const doppler::DopplerSettings& d = h.context.instrument.settings;
  Check(d.zeroOffset >= -96 && d.zeroOffset <= 96);
  Check(d.sweep >= 1 && d.sweep <= 4);
  Check(d.prf >= doppler::kPrfMin && d.prf <= doppler::kPrfMax);
  Check(h.context.wallpaper.name.size() <= 60);
  Check(h.context.lastArteryCommand.size() <= static_cast<std::size_t>(sim::kCommandChars));
  Check(h.context.pendingCommand.empty());
  return 0;
}
