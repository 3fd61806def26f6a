/*
 * Keeps what must survive between main steps and hands it on when asked. NoteEvents raises the
 * layout flag that AdvanceSpectralBatch clears, and the two Take methods report a frequency
 * request or a power change once. CountPowerWarning decides when the power question is due,
 * BeginPowerWarning suspends the counting, and ReducePowerAfterWarning lowers the same output
 * power that the count tests.
 */
#include "doppler/instrument_state.h"

#include <algorithm>

namespace sonavi::doppler {

namespace {

constexpr float kOrbitalPowerLimit = 0.56f;
constexpr float kReducedPowerLevel = 0.55f;
constexpr int kPowerWarningSteps = 100;
constexpr int kMaxPowerReductionSteps = 10;
constexpr int kMaxSweep = 4;

}  // namespace

InstrumentState::InstrumentState()
    : display(std::make_unique<SpectralDisplay>()), ring(std::make_unique<SampleRing>()) {}

InstrumentState::~InstrumentState() = default;

void InstrumentState::NoteEvents(const InstrumentEvents& events) {
  // A zero report leaves an earlier one pending; a later nonzero report replaces it.
  if (events.depthReport != 0) pendingDepthReport = events.depthReport;
  if ((events.redraw & redraw::kLayout) != 0) scaleFactorsPending = true;
}

void InstrumentState::ApplyStyleToDisplay(int screenWidth, int textbookWidth, bool newerFrames) {
  // The window's own size follows when it relays itself out; until then the
  // display takes the size the window gets for the style (a style starts
  // unstretched).
  const int displayStyle = settings.instrumentStyle == 1 ? 1 : 0;
  InstrumentLayoutInputs inputs;
  inputs.style = displayStyle;
  inputs.screenWidth = screenWidth;
  inputs.textbookWidth = textbookWidth;
  inputs.newerFrames = newerFrames;
  const InstrumentWindowSize size = InstrumentWindowLayout(inputs);
  display->ApplyInstrumentStyle(displayStyle, size.clientWidth, size.windowHeight);
  display->SetAttenuation(settings.attenuation);
}

int InstrumentState::PendingDepthDirection() const {
  if (pendingDepthReport == 0) return 0;
  return pendingDepthReport == kDepthReportDeeper ? 1 : -1;
}

void InstrumentState::ResetReadIndex() {
  display->ResetReadIndex(ring->writeIndex, settings.columnStep);
}

std::optional<InstrumentEvents> InstrumentState::TakeTransmitFrequencyRequest() {
  if (requestedTransmitFrequency <= 0) return std::nullopt;
  const int kiloHertz = requestedTransmitFrequency;
  requestedTransmitFrequency = 0;
  return SetTransmitFrequency(settings, kiloHertz);
}

bool InstrumentState::TakeOutputPowerChange() {
  // The initial -1 makes the first call report a change for any non-negative power.
  if (settings.outputPower == lastOutputPower) return false;
  lastOutputPower = settings.outputPower;
  return true;
}

bool InstrumentState::CountPowerWarning(bool orbitalInsonation) {
  if (powerWarningOnScreen) return false;
  if (orbitalInsonation && settings.outputPower > kOrbitalPowerLimit) {
    ++powerWarningCounter;
  } else {
    powerWarningCounter = 0;
  }
  // Counting from 0, the warning is due on the 101st consecutive step above the limit; a step at
  // or below it, or without orbital insonation, starts the count again.
  return powerWarningCounter > kPowerWarningSteps;
}

void InstrumentState::BeginPowerWarning() {
  // 101 halves to 50, so if the power stays high the warning is due again after 51 more counted
  // steps.
  powerWarningCounter /= 2;
  powerWarningOnScreen = true;
}

InstrumentEvents InstrumentState::ReducePowerAfterWarning() {
  InstrumentEvents events;
  // 0.55 lies under the 0.56 limit, so reaching it makes the next count reset to 0; the step cap
  // ends the loop even if the power stays higher.
  for (int i = 0; i < kMaxPowerReductionSteps && settings.outputPower > kReducedPowerLevel; ++i) {
    events.Merge(StepOutputPower(settings, panel, -1));
  }
  return events;
}

int InstrumentState::SweepCount() const {
  return std::clamp(settings.sweep, 1, kMaxSweep);
}

const SpectralBatch& InstrumentState::AdvanceSpectralBatch(SharedRandom& random) {
  if (display->InstrumentStyle() == SpectralDisplay::kGenericStyle) {
    display->SetOutlineShown(special.showOutline);
    settings.biDirectional = special.biDirectional ? 1 : 0;
  } else {
    display->SetOutlineShown(false);
  }
  // Tested before the display advances, because AdvanceSpectralDisplay clears its own layout flag.
  if (display->LayoutPending() || scaleFactorsPending) {
    scaleFactorsPending = false;
    UpdateScaleFactors(settings);
    RefreshInstrumentTexts(settings, panel);
  }
  const SpectralBatch& batch =
      display->AdvanceSpectralDisplay(*ring, settings, special, beatSinceBatch, random);
  // A frozen batch returns before the beat digits are handled, so the beat is kept for the first
  // batch after the freeze ends.
  if (!batch.frozen) beatSinceBatch = false;
  return batch;
}

bool InstrumentState::ApplyAudioControl(bool speedUp) {
  if (!audio.AudioReady()) return false;
  audio.SetMuted(panel.muted || !sound);
  AudioControlInputs inputs;
  inputs.volumePosition = AudioVolume(settings, panel);
  inputs.audioRate = settings.prf;
  inputs.speedUp = speedUp;
  inputs.frozen = settings.frozen != 0;
  inputs.replay = false;  // the instrument has no replay of its own: freezing stops the sound
  audio.ApplyAudioControl(inputs);
  return audio.AudioPlaying();
}

}  // namespace sonavi::doppler
