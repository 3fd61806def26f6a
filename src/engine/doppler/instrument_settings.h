#pragma once

// The instrument's operations on its settings: the step buttons of the
// Doppler instrument window (depth, scale, zero, gain, output power, transmit
// frequency, direction), the 'ZaVadevud' buttons, the instrument styles, the
// window's initialisation and the instrument command words. They change a
// DopplerSettings record and the panel record beside it, and return what the
// window has to show (warnings, the beep, the depth report, redraws); the
// window shows it later. No operation here touches a screen.

#include <array>
#include <string_view>

#include "doppler/doppler_settings.h"
#include "model/model_controls.h"

namespace sonavi::doppler {

// ---- Texts ----

inline constexpr std::string_view kInstrumentTitle = " Ultrasound Doppler Instrument ";
inline constexpr std::string_view kDepthLabel = "DEPTH";
inline constexpr std::string_view kPowerLabelPrefix = "TIC ";
inline constexpr std::string_view kFrequencyLabelSuffix = "MHz";
inline constexpr std::string_view kDepthPrfWarningCaption = " Depth - PRF Warning";
inline constexpr std::string_view kDepthLimitedText = "Depth Limited \r\n\r\nUse Lower PRF (Scale)";
inline constexpr std::string_view kPrfLimitedText = "Scale (PRF) Limited \r\n\r\nUse Lower Depth";
inline constexpr std::string_view kPowerWarningCaption = " WARNING";
inline constexpr std::string_view kPowerWarningText = "Exceeding FDA Power Recommendations";
inline constexpr std::string_view kGenericStyleName = "Generic Instrument";
inline constexpr std::string_view kZaVadevudStyleName = "'ZaVadevud'";

// ---- Limits and steps ----

inline constexpr int kPrfMin = 0x1000;  // 4096 Hz
inline constexpr int kPrfMax = 0x3000;  // 12288 Hz
inline constexpr int kPrfButtonStep = 1000;
inline constexpr int kZeroOffsetLimit = 96;
inline constexpr int kZeroButtonStep = 8;
inline constexpr int kAttenuationButtonStep = 2;
inline constexpr float kMinOutputPower = 0.00001f;
inline constexpr float kPowerWarningLevel = 2.5f;
inline constexpr float kPowerAfterWarning = 2.49f;
inline constexpr std::array<int, 6> kTransmitFrequencies = {1000, 1500, 2000, 3000, 4000, 8000};  // kHz
inline constexpr int kWarningCountdown = 25;  // display batches, about two seconds
inline constexpr int kDepthReportDeeper = 16;
inline constexpr int kDepthReportShallower = 32;
inline constexpr int kCommandTokenLimit = 32;

// Where the generic style writes its texts, relative to the display's left
// edge and top (window client pixels).
inline constexpr int kDepthTextOffsetX = -89;
inline constexpr int kDepthTextOffsetY = 1;
inline constexpr int kDepthLabelY = 24;
inline constexpr int kFrequencyTextOffsetY = 31;

// ---- Records ----

enum class DepthPrfWarning { kNone, kDepthLimited, kPrfLimited };

std::string_view DepthPrfWarningText(DepthPrfWarning warning);

// What the window must redraw or recompute after an operation.
namespace redraw {
inline constexpr unsigned kTexts = 1u << 0;            // depth, power and frequency texts
inline constexpr unsigned kVelocityScale = 1u << 1;    // scale, baseline marker, direction arrow
inline constexpr unsigned kColourMap = 1u << 2;        // colour map, legend strip
inline constexpr unsigned kRecomputeFrozen = 1u << 3;  // recompute the spectra when frozen
inline constexpr unsigned kLayout = 1u << 4;           // layout changed: factors and texts at the next batch
inline constexpr unsigned kRestartSweep = 1u << 5;     // the sweep starts again at column 0
inline constexpr unsigned kControls = 1u << 6;         // show, hide and refresh the controls
}  // namespace redraw

// What an operation asks the window to show.
struct InstrumentEvents {
  DepthPrfWarning warning = DepthPrfWarning::kNone;  // the depth - PRF window's new text
  bool powerWarning = false;                         // the " WARNING" box
  bool beep = false;                                 // the default system beep
  int depthReport = 0;                               // kDepthReportDeeper, kDepthReportShallower or 0
  unsigned redraw = 0;                               // redraw:: bits

  // Adds the events of a later operation: a later warning or report wins.
  void Merge(const InstrumentEvents& later);
};

// Where an instrument style places the window. The display's own geometry,
// colour style and outline for each style belong to the spectral display
// (SpectralDisplay::ApplyInstrumentStyle).
struct WindowPlacement {
  int x = 1;
  int y = 76;
};

// The instrument panel's state beside the settings.
struct InstrumentPanel {
  int depthStepTenths = 20;        // 20 generic, 30 'ZaVadevud'
  int displayDepthTenths = 0;      // trunc(depth / 0.133333), as last shown
  bool depthDisplayed = false;     // the texts have shown a depth at least once
  model::FixedText<16> depthText;  // " 48 ": whole millimetres and a space
  model::FixedText<16> powerLabel{"TIC 1.0"};
  model::FixedText<16> frequencyLabel{"2.0MHz"};
  int gaugeMarkerOffset = 40;  // 'ZaVadevud' depth gauge marker, x right of the display's left edge
  std::array<int, 2> audioSlider{50, 50};  // per style, 0..100
  bool muted = false;
  int warningCountdown = 0;  // display batches until the depth - PRF window hides
  DepthPrfWarning shownWarning = DepthPrfWarning::kNone;
  WindowPlacement placement;
};

// ---- Operations ----

// The window's initialisation: power 1.0, input gain 16, decimation 1, the
// first depth (48 mm from the construction defaults), both audio sliders at
// 50, the generic style and the PRF rule (period 142 us at 7000 Hz).
InstrumentEvents InitializeInstrument(DopplerSettings& settings, InstrumentPanel& panel);

// One depth step, direction +1 deeper or -1 shallower, to the next multiple
// of the depth step; limited by the PRF. report: announce the change to the
// context (buttons and the mouse wheel).
InstrumentEvents SetDepthStep(DopplerSettings& settings, InstrumentPanel& panel, int direction, bool report);

// The PRF rule: PRF + delta within 4096..12288, lowered when the depth needs
// it; then the PRF period, the column step and the scale factors.
InstrumentEvents SetPrf(DopplerSettings& settings, InstrumentPanel& panel, int delta);

// ZERO "--" (-1) and "+" (+1): the baseline by 8 rows within -96..96.
InstrumentEvents StepZeroOffset(DopplerSettings& settings, int direction);
// The zero offset from a command, limited to -96..96.
InstrumentEvents SetZeroOffset(DopplerSettings& settings, int offset);

// GAIN "--" (-1) raises the attenuation by 2, "+" (+1) lowers it by 2, not
// below 0 (beep).
InstrumentEvents StepGain(DopplerSettings& settings, int direction);

// TIC "--" (-1) and "+" (+1). The first rise above 2.5 warns and sets 2.49.
InstrumentEvents StepOutputPower(DopplerSettings& settings, InstrumentPanel& panel, int direction);

// DIR toggles; "Twrd" sets 0 and "Away" sets 1.
InstrumentEvents ToggleDirection(DopplerSettings& settings);
InstrumentEvents SetDirection(DopplerSettings& settings, int direction);

// Transmit frequency index -1 / +1 within 0..5. The scale factors and texts
// follow at the next display batch.
InstrumentEvents StepTransmitFrequency(DopplerSettings& settings, int direction);
// A requested transmit frequency in kHz, 1000..8000 (the demonstrations).
InstrumentEvents SetTransmitFrequency(DopplerSettings& settings, int kiloHertz);

// 'ZaVadevud' "5 kHz" (false) and "10kHz" (true).
InstrumentEvents SelectZaVadevudPrf(DopplerSettings& settings, InstrumentPanel& panel, bool tenKiloHertz);

// 0 generic, 1 'ZaVadevud': defaults, geometry, colour style, the PRF rule.
InstrumentEvents SetInstrumentStyle(DopplerSettings& settings, InstrumentPanel& panel, int style);

// The audio slider of the current style (0..100) and the speaker button.
void SetAudioVolume(const DopplerSettings& settings, InstrumentPanel& panel, int position);
int AudioVolume(const DopplerSettings& settings, const InstrumentPanel& panel);
void ToggleMute(InstrumentPanel& panel);

// Recomputes the display depth and the depth, power and frequency texts and
// the depth gauge marker.
void RefreshInstrumentTexts(const DopplerSettings& settings, InstrumentPanel& panel);

// Once per display batch. Returns true when the depth - PRF window is to be
// hidden now.
bool AdvanceWarningCountdown(InstrumentPanel& panel);

// The instrument command words (scale, depth, zero, dir, sweep) of a command
// list, at most 32 tokens; values outside the ranges are ignored.
InstrumentEvents ExecuteInstrumentCommands(std::string_view list, DopplerSettings& settings,
                                           InstrumentPanel& panel);

// The generator's signal strength for an output power: trunc(5000 x sqrt(power)).
int SignalStrengthOfPower(float outputPower);

}  // namespace sonavi::doppler
