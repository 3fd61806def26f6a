#pragma once

// The Doppler instrument as one owned state: its settings and panel record,
// the spectral display with the sample ring it reads, the special settings,
// the audio feed, and what the main step keeps for the instrument between
// steps (the depth report, pending scale factors, the power warning's count).
// The context owns one; the instrument window, its spectrum view and the
// headless runner all act on the same object. The main step calls the steps
// below in its fixed order; nothing here reaches a window.

#include <memory>
#include <optional>

#include "doppler/doppler_audio.h"
#include "doppler/doppler_settings.h"
#include "doppler/instrument_layout.h"
#include "doppler/instrument_settings.h"
#include "doppler/sample_ring.h"
#include "doppler/spectral_display.h"
#include "doppler/velocity_envelope.h"
#include "model/shared_random.h"

namespace sonavi::doppler {

struct InstrumentState {
  InstrumentState();
  ~InstrumentState();
  InstrumentState(const InstrumentState&) = delete;
  InstrumentState& operator=(const InstrumentState&) = delete;

  DopplerSettings settings;
  InstrumentPanel panel;
  std::unique_ptr<SpectralDisplay> display;
  SpecialSettings special;
  std::unique_ptr<SampleRing> ring;
  DopplerAudio audio;

  // The style the menu or a command chose (0 generic, 1 'ZaVadevud'); the
  // settings take it when the panel manager applies it.
  int style = 0;
  // The display size factor (1.0 or 2.0), set by the "size" command.
  float displaySizeFactor = 1.0f;
  // Where start-up places the window, y in screen pixels.
  int top = 84;
  // The instrument's sound (the demonstration word "sound").
  bool sound = true;
  // The depth-change report (kDepthReportDeeper/Shallower or 0) waiting for
  // the next main step.
  int pendingDepthReport = 0;
  // An operation changed the layout: scale factors and texts are recomputed
  // before the next batch.
  bool scaleFactorsPending = false;
  // A heart beat reported by the model since the last batch of columns.
  bool beatSinceBatch = false;
  // A transmit frequency (kHz) asked for by a demonstration word, applied by
  // the next main step; 0 = none.
  int requestedTransmitFrequency = 0;
  // The output power the model's signal path last took; -1: none yet.
  float lastOutputPower = -1.0f;
  // The orbital power warning: main steps counted, and the question open.
  int powerWarningCounter = 0;
  bool powerWarningOnScreen = false;

  // ---- Steps ----

  // Keeps what an operation leaves for the main step: its depth report and
  // a layout change (scale factors before the next batch).
  void NoteEvents(const InstrumentEvents& events);
  // Lays the spectral display out for the settings' style in the window size
  // the style gets, and takes the settings' attenuation.
  void ApplyStyleToDisplay(int screenWidth, int textbookWidth, bool newerFrames);
  // The depth report as a direction (+1 deeper, -1 shallower), 0 when none.
  // The main step clears it after passing it on.
  int PendingDepthDirection() const;
  // The columns computed after this call start at the newest samples.
  void ResetReadIndex();
  // The demonstrations' transmit frequency request, applied and cleared;
  // nullopt when none is pending.
  std::optional<InstrumentEvents> TakeTransmitFrequencyRequest();
  // True once per change of the output power (the model's signal strength
  // then follows).
  bool TakeOutputPowerChange();
  // The orbital power warning's count for one main step: true when the
  // warning is due. Nested steps inside the open question neither count nor
  // reset.
  bool CountPowerWarning(bool orbitalInsonation);
  // The question opens (the count is halved) and closes.
  void BeginPowerWarning();
  void EndPowerWarning() { powerWarningOnScreen = false; }
  // "Yes": the power one step down at a time, at most 10 times, while above 0.55.
  InstrumentEvents ReducePowerAfterWarning();
  // One batch of display columns (call SweepCount() times per main step):
  // the outline and bi-directional settings of the style, the scale factors
  // when the layout changed, then 8 columns from the ring.
  const SpectralBatch& AdvanceSpectralBatch(SharedRandom& random);
  // Batches per main step: the sweep, 1..4.
  int SweepCount() const;
  // The audio stream follows the volume, PRF, speed-up and freeze (only
  // when audio is ready). Returns whether playback has ever started.
  bool ApplyAudioControl(bool speedUp);
};

}  // namespace sonavi::doppler
