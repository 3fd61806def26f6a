#pragma once

// The panel manager: one visibility flag per panel (PanelState, owned by the
// context), turned into showing and hiding by Apply, and the two group
// operations the demonstrations use to clear the screen and restore it.
// What each panel does is its row of the panel table (panel_table.h).

#include <array>

#include "sim/panel_table.h"

namespace sonavi::sim {

class CSimContext;

// Makes the panel's window agree with its flag (the 3D window: nothing; it
// follows ToggleInsonationWindow alone).
void ApplyPanel(CSimContext& context, Panel panel);
// Inverts the flag, then applies it.
void TogglePanel(CSimContext& context, Panel panel);
// Sets the flag, then applies it. For the 3D window: toggles it when it is
// not already as asked.
void SetPanelVisible(CSimContext& context, Panel panel, bool visible);
bool PanelVisible(const CSimContext& context, Panel panel);

// Shows the 3D window in place of the anatomy display, or back.
void ToggleInsonationWindow(CSimContext& context);

// The group of eight: instrument, anatomy display, cardiovascular control,
// waveform monitor, trend monitor, rCBF image, special settings, 3D window.
using PanelGroupRecord = std::array<bool, kPanelGroupSize>;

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
