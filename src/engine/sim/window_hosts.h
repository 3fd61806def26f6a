#pragma once

// What the instrument, special settings and timer bar windows ask of the
// program around them: each window receives its own state object and one of
// these narrow hosts, never the whole context. The context implements them;
// a test may implement them with a small stand-in.

#include <string_view>

#include "doppler/instrument_settings.h"
#include "model/shared_random.h"
#include "sim/panel_interfaces.h"
#include "sim/settings_store.h"
#include "sim/timer_bar.h"

namespace sonavi::sim {

// For the instrument window (CFFT).
class InstrumentHost {
 public:
  virtual ~InstrumentHost() = default;
  // An operation made in the window: the host keeps what the main step needs
  // of it and passes it to its instrument window. False when the host has no
  // instrument window, so that the caller shows the events itself.
  virtual bool ReportInstrumentEvents(const doppler::InstrumentEvents& events) = 0;
  // The window is going away: the host forgets it if it is its instrument window.
  virtual void ForgetInstrumentWindow(const InstrumentWindow* window) = 0;
  // The mouse is over the instrument (the wheel then steps the depth).
  virtual void InstrumentHovered() = 0;
  // The window was closed: the panel is hidden.
  virtual void InstrumentClosed() = 0;
  // The textbook width from the settings file (exploredx=), or defaultWidth;
  // limited to 320..640.
  virtual int TextbookWidthSetting(int defaultWidth) const = 0;
  // The screen's available width in pixels, and the frame style.
  virtual int ScreenWidth() const = 0;
  virtual bool NewerFrames() const = 0;
  // AutoGain moved the threshold: the special settings window follows when shown.
  virtual void RefreshSpecialSettings() = 0;
  // The main view for warnings and the beep; null when there is none.
  virtual ViewHost* View() const = 0;
  // The program's random source, which a frozen display's recompute draws from.
  virtual SharedRandom& Random() = 0;
};

// For the special settings window (CHR).
class SpecialSettingsHost {
 public:
  virtual ~SpecialSettingsHost() = default;
  // Sonavi.ini; null when there is none.
  virtual SettingsStore* Settings() const = 0;
  virtual void ForgetSpecialSettingsWindow(const SpecialSettingsPanel* window) = 0;
  // The window was closed: the panel is hidden.
  virtual void SpecialSettingsClosed() = 0;
};

// For the simulation timer bar (CWatch).
class TimerBarHost {
 public:
  virtual ~TimerBarHost() = default;
  // Where the strip goes for the main frame's present corner.
  virtual TimerBarPosition TimerBarStartPosition() const = 0;
  // The SpeedUP box switched speed-up.
  virtual void SetSpeedUp(bool on) = 0;
  // X: the panel is hidden.
  virtual void TimerBarClosed() = 0;
};

}  // namespace sonavi::sim
