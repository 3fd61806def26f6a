/*
 * Instrument buttons and command words become limited values in the settings record, with derived
 * values, labels and marker positions brought up to date beside them. Depth and PRF restrict each
 * other, and the one being changed gives way: LimitDepth cuts the depth back, while SetPrf lowers
 * the PRF. LimitDepth reads the stored pulse period, which SetPrf derives, so code that writes
 * settings.prf directly must call SetPrf afterwards, with delta 0. Composite operations collect
 * the results of their steps through InstrumentEvents::Merge, in the order in which they ran.
 */
#include "doppler/instrument_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/tokeniser.h"

namespace sonavi::doppler {

namespace {

constexpr int kMicrosecondsPerSecond = 1000000;
// The depth must leave 8 us of the pulse period for the pulse itself.
constexpr int kDepthMarginUs = 8;
// Bounds the search for a multiple of the step. With steps of 20 or 30 tenths it ends after at
// most 29 moves.
constexpr int kMaxDepthTargetSteps = 100;
// Candidates 0 to 9 us away span about 67 tenths. The farthest target for a step of 30 is 15 + 29
// = 44 tenths away, so it stays within reach.
constexpr int kDepthCandidates = 10;

// The panel part lasts and restarts the full countdown even if a warning is already up; the events
// part announces this one occurrence.
void ShowWarning(InstrumentPanel& panel, InstrumentEvents& events, DepthPrfWarning warning) {
  panel.shownWarning = warning;
  panel.warningCountdown = kWarningCountdown;
  events.warning = warning;
  events.beep = true;
}

// The depth-limit check: the round trip must end 8 us before the next pulse.
bool LimitDepth(DopplerSettings& settings, InstrumentPanel& panel, InstrumentEvents& events) {
  // Equality passes: at 7000 Hz the period is 142 us, so 134 us is kept and 135 is cut to 134. The
  // result tells SetDepthStep to drop its depth report.
  if (settings.prfPeriodUs - kDepthMarginUs < settings.depth) {
    settings.depth = settings.prfPeriodUs - kDepthMarginUs;
    ShowWarning(panel, events, DepthPrfWarning::kDepthLimited);
    return true;
  }
  return false;
}

void FormatPowerLabel(float power, model::FixedText<16>& label) {
  label.Format(power >= 1.0f ? "TIC %.1f" : "TIC %.2f", static_cast<double>(power));
}

// A substring test, case-sensitive: a longer keyword that merely contains the word also matches.
bool Contains(std::string_view keyword, std::string_view word) {
  return keyword.find(word) != std::string_view::npos;
}

}  // namespace

std::string_view DepthPrfWarningText(DepthPrfWarning warning) {
  switch (warning) {
    case DepthPrfWarning::kDepthLimited:
      return kDepthLimitedText;
    case DepthPrfWarning::kPrfLimited:
      return kPrfLimitedText;
    default:
      return {};
  }
}

// Flags and redraw bits accumulate, while an empty warning or a zero report in the later events
// leaves the earlier one standing.
void InstrumentEvents::Merge(const InstrumentEvents& later) {
  if (later.warning != DepthPrfWarning::kNone) warning = later.warning;
  powerWarning = powerWarning || later.powerWarning;
  beep = beep || later.beep;
  if (later.depthReport != 0) depthReport = later.depthReport;
  redraw |= later.redraw;
}

InstrumentEvents InitializeInstrument(DopplerSettings& settings, InstrumentPanel& panel) {
  InstrumentEvents events;
  settings.outputPower = 1.0f;
  settings.inputGain = 16;
  settings.decimation = 1;
  FormatPowerLabel(settings.outputPower, panel.powerLabel);
  if (!panel.depthDisplayed) {
    // The first depth: one step deeper from the construction depth, checked
    // against the period the instrument had before any PRF was applied.
    panel.displayDepthTenths = 500;
    settings.prfPeriodUs = 128;
    // Refreshing the texts sets depthDisplayed, so a second initialisation keeps the current
    // depth. This runs before the style is set because SetPrf measures the PRF against the depth.
    events.Merge(SetDepthStep(settings, panel, +1, false));
  }
  panel.audioSlider = {50, 50};
  events.Merge(SetInstrumentStyle(settings, panel, 0));
  events.Merge(SetPrf(settings, panel, 0));
  return events;
}

// Works in displayed tenths of a millimetre but stores whole microseconds. Example: 64 us shows
// 480; a step of 20 deeper starts at 490 and aims at 500; 66 us shows 495 and 67 us shows 502, so
// 67 is kept.
InstrumentEvents SetDepthStep(DopplerSettings& settings, InstrumentPanel& panel, int direction, bool report) {
  InstrumentEvents events;
  if (direction == 0) return events;
  const int a = direction > 0 ? 1 : -1;
  const int s = panel.depthStepTenths > 0 ? panel.depthStepTenths : 1;

  // The target: the next multiple of the step beyond half a step away.
  int c = DisplayedDepthTenths(settings.depth) + a * (s / 2);
  // Starting half a step away keeps a reading just short of a multiple from counting as a full
  // step: 495 going deeper aims at 520, not 500.
  for (int steps = 0; c % s != 0 && steps < kMaxDepthTargetSteps; ++steps) c += a;

  // The whole-us round trip that shows the target most closely.
  int best = 2000;
  int kept = settings.depth;
  for (int i = 0; i < kDepthCandidates; ++i) {
    const int candidate = settings.depth + i * a;
    const int distance = std::abs(DisplayedDepthTenths(candidate) - c);
    // The strict comparison keeps the candidate nearest the old depth on a tie.
    if (distance < best) {
      best = distance;
      kept = candidate;
    }
  }
  // Held in 8 bits: a step shallower than 0 wraps to 252..255 us, which the
  // limit check then brings back to the deepest depth the PRF allows.
  settings.depth = static_cast<std::uint8_t>(kept);

  const bool limited = LimitDepth(settings, panel, events);
  RefreshInstrumentTexts(settings, panel);
  events.redraw |= redraw::kTexts;
  if (!limited && report) events.depthReport = a > 0 ? kDepthReportDeeper : kDepthReportShallower;
  return events;
}

// The PRF is first clamped, which also keeps the divisor above zero, then checked against the
// depth. Example: at 98 us, 12000 Hz leaves 83 us where 106 are needed, so the PRF becomes 1000000
// / 106 = 9433, whose period is 106 us again.
InstrumentEvents SetPrf(DopplerSettings& settings, InstrumentPanel& panel, int delta) {
  InstrumentEvents events;
  int prf = settings.prf + delta;
  if (prf < kPrfMin) prf = kPrfMin;
  if (prf > kPrfMax) prf = kPrfMax;
  if (kMicrosecondsPerSecond / prf < settings.depth + kDepthMarginUs) {
    prf = kMicrosecondsPerSecond / (settings.depth + kDepthMarginUs);
    ShowWarning(panel, events, DepthPrfWarning::kPrfLimited);
  }
  settings.prf = prf;
  // Two ring values per complex sample, one column per 10 ms.
  int step = prf / 100 * 2;
  if (step < 16) step = 16;
  if (step > 256) step = 256;
  settings.columnStep = step;
  settings.prfPeriodUs = kMicrosecondsPerSecond / prf;
  UpdateScaleFactors(settings);
  events.redraw |= redraw::kVelocityScale | redraw::kControls;
  return events;
}

InstrumentEvents StepZeroOffset(DopplerSettings& settings, int direction) {
  return SetZeroOffset(settings, settings.zeroOffset + (direction > 0 ? kZeroButtonStep : -kZeroButtonStep));
}

// Clamping can shift the grid of the step buttons: from -20 they go down to -92, then -96, and the
// next step up gives -88.
InstrumentEvents SetZeroOffset(DopplerSettings& settings, int offset) {
  InstrumentEvents events;
  if (offset < -kZeroOffsetLimit) offset = -kZeroOffsetLimit;
  if (offset > kZeroOffsetLimit) offset = kZeroOffsetLimit;
  settings.zeroOffset = offset;
  events.redraw |= redraw::kVelocityScale | redraw::kRecomputeFrozen;
  return events;
}

InstrumentEvents StepGain(DopplerSettings& settings, int direction) {
  InstrumentEvents events;
  if (direction < 0) {
    settings.attenuation += kAttenuationButtonStep;
  } else {
    settings.attenuation -= kAttenuationButtonStep;
    // Only a step that would pass 0 beeps: 2 goes to 0 silently, 1 is held at 0 with a beep.
    if (settings.attenuation < 0) {
      settings.attenuation = 0;
      events.beep = true;
    }
  }
  events.redraw |= redraw::kColourMap | redraw::kRecomputeFrozen;
  return events;
}

InstrumentEvents StepOutputPower(DopplerSettings& settings, InstrumentPanel& panel, int direction) {
  InstrumentEvents events;
  const double p = settings.outputPower;
  // The constant term lets the power climb away from its minimum, where 10 percent would hardly
  // move it. Downward it makes values below about 0.022 negative, which the next line raises to
  // the minimum.
  settings.outputPower = static_cast<float>(direction > 0 ? p * 1.1 + 0.02 : p * 0.9 - 0.02);
  if (settings.outputPower < kMinOutputPower) settings.outputPower = kMinOutputPower;
  // While a warning is left, the rise is replaced by 2.49. Once none is left, the next press goes
  // on from there to about 2.76.
  if (settings.outputPower > kPowerWarningLevel && settings.powerWarningsLeft > 0) {
    settings.outputPower = kPowerAfterWarning;
    --settings.powerWarningsLeft;
    events.powerWarning = true;
  }
  FormatPowerLabel(settings.outputPower, panel.powerLabel);
  events.redraw |= redraw::kTexts;
  return events;
}

InstrumentEvents ToggleDirection(DopplerSettings& settings) {
  return SetDirection(settings, settings.direction == 0 ? 1 : 0);
}

InstrumentEvents SetDirection(DopplerSettings& settings, int direction) {
  InstrumentEvents events;
  settings.direction = direction != 0 ? 1 : 0;
  events.redraw |= redraw::kVelocityScale | redraw::kRecomputeFrozen;
  return events;
}

InstrumentEvents StepTransmitFrequency(DopplerSettings& settings, int direction) {
  InstrumentEvents events;
  int index = settings.frequencyIndex + (direction > 0 ? 1 : -1);
  const int last = static_cast<int>(kTransmitFrequencies.size()) - 1;
  if (index < 0) index = 0;
  if (index > last) index = last;
  settings.frequencyIndex = index;
  settings.transmitFrequency = kTransmitFrequencies[static_cast<std::size_t>(index)];
  events.redraw |= redraw::kLayout;
  return events;
}

InstrumentEvents SetTransmitFrequency(DopplerSettings& settings, int kiloHertz) {
  InstrumentEvents events;
  if (kiloHertz < 1000 || kiloHertz > 8000) return events;
  // The value need not be in the table, so frequencyIndex stays put and the step buttons continue
  // from it.
  settings.transmitFrequency = kiloHertz;
  events.redraw |= redraw::kLayout;
  return events;
}

// At 10 kHz the period is 100 us, so a depth beyond 92 us makes SetPrf lower the PRF and warn. The
// zero offset is set either way.
InstrumentEvents SelectZaVadevudPrf(DopplerSettings& settings, InstrumentPanel& panel, bool tenKiloHertz) {
  settings.prf = tenKiloHertz ? 10000 : 5000;
  settings.zeroOffset = tenKiloHertz ? -55 : -20;
  InstrumentEvents events = SetPrf(settings, panel, 0);
  events.redraw |= redraw::kRecomputeFrozen;
  return events;
}

InstrumentEvents SetInstrumentStyle(DopplerSettings& settings, InstrumentPanel& panel, int style) {
  // Read before the style is overwritten, or the slider would be copied onto itself.
  const int previous = settings.instrumentStyle == 1 ? 1 : 0;
  style = style == 1 ? 1 : 0;
  settings.instrumentStyle = style;
  // The new style's audio slider takes the position of the one shown before.
  panel.audioSlider[static_cast<std::size_t>(style)] = panel.audioSlider[static_cast<std::size_t>(previous)];

  settings.prf = 7000;
  panel.depthStepTenths = 20;
  panel.placement = {1, 76};
  if (style == 1) {
    panel.depthStepTenths = 30;
    settings.prf = 5000;
    settings.zeroOffset = -20;
    panel.placement = {1, 64};
  }
  // The PRF above was only a request; this call fits it to the current depth and derives the
  // period and column step.
  InstrumentEvents events = SetPrf(settings, panel, 0);
  RefreshInstrumentTexts(settings, panel);
  events.redraw |=
      redraw::kRestartSweep | redraw::kLayout | redraw::kColourMap | redraw::kTexts | redraw::kControls;
  return events;
}

void SetAudioVolume(const DopplerSettings& settings, InstrumentPanel& panel, int position) {
  if (position < 0) position = 0;
  if (position > 100) position = 100;
  panel.audioSlider[settings.instrumentStyle == 1 ? 1 : 0] = position;
}

int AudioVolume(const DopplerSettings& settings, const InstrumentPanel& panel) {
  return panel.audioSlider[settings.instrumentStyle == 1 ? 1 : 0];
}

void ToggleMute(InstrumentPanel& panel) {
  panel.muted = !panel.muted;
}

// Must follow a change of depth, or the panel keeps the old reading. Example: 67 us gives 502
// tenths, the text rounds to 50 mm, and the marker lands at (502 - 150) / 4 = 88.
void RefreshInstrumentTexts(const DopplerSettings& settings, InstrumentPanel& panel) {
  const int tenths = DisplayedDepthTenths(settings.depth);
  panel.displayDepthTenths = tenths;
  panel.depthDisplayed = true;
  panel.depthText.Format("%3d ", (tenths + 5) / 10);
  FormatPowerLabel(settings.outputPower, panel.powerLabel);
  panel.frequencyLabel.Format("%.1fMHz", settings.transmitFrequency / 1000.0);
  // The gauge runs from 15 mm at its left; 4 tenths of a millimetre per pixel.
  panel.gaugeMarkerOffset = std::clamp((tenths - 150) / 4, 40, 192);
}

// True is returned once per warning, on the call that brings the count to 0: the 25th after
// ShowWarning. Idle calls return false.
bool AdvanceWarningCountdown(InstrumentPanel& panel) {
  if (panel.warningCountdown <= 0) return false;
  if (--panel.warningCountdown > 0) return false;
  panel.shownWarning = DepthPrfWarning::kNone;
  return true;
}

// Tokens act in list order, which matters when depth and scale conflict: "scale" 12 before "depth"
// 74 cuts the depth to 75 us, while the reverse order keeps 98 us and lowers the PRF to 9433.
InstrumentEvents ExecuteInstrumentCommands(std::string_view list, DopplerSettings& settings,
                                           InstrumentPanel& panel) {
  InstrumentEvents events;
  for (int k = 0; k < kCommandTokenLimit; ++k) {
    const base::Token token = base::Tokenise(k, list);
    const int n = token.value;
    // Every word is tested on every token: a keyword holding two words does both.
    if (Contains(token.keyword, "scale") && n >= 6 && n <= 14) {
      // Values of 13 and 14 are accepted here, but SetPrf holds them to 12288 Hz.
      settings.prf = n * 1000;
      events.Merge(SetPrf(settings, panel, 0));
    }
    if (Contains(token.keyword, "depth") && n >= 26 && n <= 74) {
      // Compared after the limit check, so a request cut back to the present depth is not
      // reported.
      const int before = settings.depth;
      settings.depth = n * 4 / 3;  // mm to us of round trip
      LimitDepth(settings, panel, events);
      RefreshInstrumentTexts(settings, panel);
      events.redraw |= redraw::kTexts;
      // The sample volume must follow the new depth as it does for the
      // buttons, or the spectrum would go on showing the old place.
      if (settings.depth != before) {
        events.depthReport = settings.depth > before ? kDepthReportDeeper : kDepthReportShallower;
      }
    }
    if (Contains(token.keyword, "zero") && n >= -95 && n <= 95) events.Merge(SetZeroOffset(settings, n));
    if (Contains(token.keyword, "dir") && (n == 0 || n == 1) && n != settings.direction) {
      events.Merge(ToggleDirection(settings));
    }
    // "sweep" belongs to the dispatcher, which sets the sweep count itself.
    if (!token.more) break;
  }
  return events;
}

// Amplitude follows the square root of power: 1.0 gives 5000, and four times the power doubles it.
int SignalStrengthOfPower(float outputPower) {
  return static_cast<int>(5000.0 * std::sqrt(static_cast<double>(outputPower)));
}

}  // namespace sonavi::doppler
