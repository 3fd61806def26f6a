#pragma once

// The panel manager: one visibility flag per panel (PanelFlags), turned into
// showing and hiding by Apply, and the two group operations the
// demonstrations use to clear the screen and restore it.

#include <array>

namespace sonavi::sim {

class CSimContext;

enum class Panel {
  kInstrument,
  kAnatomy,
  kTextbook,
  kWaveform,
  kTrend,
  kRcbf,
  kCardiovascular,
  kInterventions,
  kSpecialSettings,
  kTimerBar,
  kPatientAlarm,
};

// Makes the panel's window agree with its flag.
void ApplyPanel(CSimContext& context, Panel panel);
// Inverts the flag, then applies it.
void TogglePanel(CSimContext& context, Panel panel);
// Sets the flag, then applies it.
void SetPanelVisible(CSimContext& context, Panel panel, bool visible);
bool PanelVisible(const CSimContext& context, Panel panel);

// Shows the 3D window in place of the anatomy display, or back.
void ToggleInsonationWindow(CSimContext& context);

// The group of eight: instrument, anatomy display, cardiovascular control,
// waveform monitor, trend monitor, rCBF image, special settings, 3D window.
using PanelGroupRecord = std::array<bool, 8>;

// Records each panel's visibility and hides those whose mask entry is set.
void SaveAndHide(CSimContext& context, const PanelGroupRecord& mask, PanelGroupRecord& saved);
// Shows every panel whose saved entry is set.
void RestorePanels(CSimContext& context, const PanelGroupRecord& saved);

// "'ZaVadevud'": hides the cardiovascular control, the monitors and the
// anatomy display, selects instrument style 1 and shows the instrument.
void ShowForFirstTcdInstrument(CSimContext& context);
// Resumes the simulation layout: anatomy display and instrument shown, the
// monitors hidden.
void ResumeSimulationLayout(CSimContext& context);

}  // namespace sonavi::sim
