/*
 * Turns requests to show, hide or toggle a panel into changes of the context's record and its
 * windows. A request goes through SetPanelVisible, which stores the flag and then runs the apply
 * function of the panel's table row; the 3D window has no flag and goes through
 * ToggleInsonationWindow instead. The group operations and the two fixed layouts are sequences of
 * such requests, so the rule that keeps the 3D window and the anatomy display apart holds for them
 * too.
 */
#include "sim/panel_manager.h"

#include "sim/sim_context.h"

namespace sonavi::sim {

namespace {

// The test matters: applying a cleared flag is not free of effects, since ApplyWaveform would
// create its window just to hide it.
void HideIfVisible(CSimContext& c, Panel panel) {
  if (PanelVisible(c, panel)) SetPanelVisible(c, panel, false);
}

void ShowIfHidden(CSimContext& c, Panel panel) {
  if (!PanelVisible(c, panel)) SetPanelVisible(c, panel, true);
}

}  // namespace

void ApplyPanel(CSimContext& context, Panel panel) {
  if (const auto apply = DescriptorOf(panel).apply; apply != nullptr) apply(context);
}

void TogglePanel(CSimContext& context, Panel panel) {
  SetPanelVisible(context, panel, !PanelVisible(context, panel));
}

void SetPanelVisible(CSimContext& context, Panel panel, bool visible) {
  const PanelDescriptor& row = DescriptorOf(panel);
  if (row.flag == nullptr) {
    if (visible != context.panelState.insonationWindowShown) ToggleInsonationWindow(context);
    return;
  }
  context.panelState.flags.*row.flag = visible;
  ApplyPanel(context, panel);
}

bool PanelVisible(const CSimContext& context, Panel panel) {
  const PanelDescriptor& row = DescriptorOf(panel);
  return row.flag != nullptr ? context.panelState.flags.*row.flag : context.panelState.insonationWindowShown;
}

void ToggleInsonationWindow(CSimContext& context) {
  CSimContext& c = context;
  PanelState& state = c.panelState;
  InsonationWindowPanel* window = c.panels.insonation;
  if (state.insonationWindowShown) {
    if (window != nullptr) window->Show(false);
    state.insonationWindowShown = false;
    if (c.panels.anatomy != nullptr) c.panels.anatomy->RefreshPicture(true);
    return;
  }
  if (window != nullptr) RunFirstShow(c, Panel::kInsonation);
  // Set before Show, and taken back below if the window fails to show.
  state.insonationWindowShown = true;
  const bool shown = window != nullptr && window->Show(true);
  if (shown) {
    // The flag is cleared first, so ApplyAnatomy takes its hiding branch and does not call back
    // here.
    if (state.flags.anatomy) SetPanelVisible(c, Panel::kAnatomy, false);
  } else {
    state.insonationWindowShown = false;
    if (c.panels.anatomy != nullptr) c.panels.anatomy->RefreshPicture(true);
  }
}

void SaveAndHide(CSimContext& context, const PanelGroupRecord& mask, PanelGroupRecord& saved) {
  // In slot order; the 3D window, last, is hidden after the others.
  for (int slot = 0; slot < kPanelGroupSize; ++slot) {
    const Panel panel = GroupMember(slot).panel;
    const auto i = static_cast<std::size_t>(slot);
    const bool visible = PanelVisible(context, panel);
    // Recorded for unmasked panels too, so RestorePanels may apply those again.
    saved[i] = visible;
    if (mask[i] && visible) SetPanelVisible(context, panel, false);
  }
}

void RestorePanels(CSimContext& context, const PanelGroupRecord& saved) {
  for (int slot = 0; slot < kPanelGroupSize; ++slot) {
    const PanelDescriptor& row = GroupMember(slot);
    if (!saved[static_cast<std::size_t>(slot)]) continue;
    // A visible instrument (or 3D window) is left alone; the others apply again.
    if (row.restoreOnlyIfHidden && PanelVisible(context, row.panel)) continue;
    SetPanelVisible(context, row.panel, true);
  }
}

void ShowForFirstTcdInstrument(CSimContext& context) {
  HideIfVisible(context, Panel::kCardiovascular);
  HideIfVisible(context, Panel::kWaveform);
  HideIfVisible(context, Panel::kTrend);
  HideIfVisible(context, Panel::kAnatomy);
  context.instrument.style = doppler::SpectralDisplay::kZaVadevudStyle;
  // Unconditional, so that an instrument already on screen also passes through ApplyInstrument and
  // takes up the style set above.
  SetPanelVisible(context, Panel::kInstrument, true);
}

void ResumeSimulationLayout(CSimContext& context) {
  ShowIfHidden(context, Panel::kAnatomy);
  ShowIfHidden(context, Panel::kInstrument);
  HideIfVisible(context, Panel::kTrend);
  HideIfVisible(context, Panel::kWaveform);
}

}  // namespace sonavi::sim
