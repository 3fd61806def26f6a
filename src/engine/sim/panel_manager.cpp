#include "sim/panel_manager.h"

#include "sim/sim_context.h"

namespace sonavi::sim {

namespace {

constexpr int kInsonationGroupIndex = 7;

// Where panels go on their first showing (screen pixels).
constexpr int kRcbfX = 310, kRcbfY = 368;
constexpr int kCardiovascularRightOffset = 440, kCardiovascularY = 74;
constexpr int kCardiovascularWidth = 200, kCardiovascularHeight = 580;
constexpr int kInterventionsRightOffset = 474, kInterventionsY = 70;
constexpr int kSpecialSettingsGap = 4, kSpecialSettingsY = 75;

// The group of eight in the order of the saved record; the 3D window, the
// eighth, has no flag of its own.
constexpr Panel kGroup[kInsonationGroupIndex] = {
    Panel::kInstrument, Panel::kAnatomy, Panel::kCardiovascular,  Panel::kWaveform,
    Panel::kTrend,      Panel::kRcbf,    Panel::kSpecialSettings,
};
// The flag of a panel, of a PanelFlags or a const PanelFlags.
template <typename Flags>
auto& Flag(Flags& flags, Panel panel) {
  switch (panel) {
    case Panel::kInstrument:
      return flags.instrument;
    case Panel::kAnatomy:
      return flags.anatomy;
    case Panel::kTextbook:
      return flags.textbook;
    case Panel::kWaveform:
      return flags.waveform;
    case Panel::kTrend:
      return flags.trend;
    case Panel::kRcbf:
      return flags.rcbf;
    case Panel::kCardiovascular:
      return flags.cardiovascular;
    case Panel::kInterventions:
      return flags.interventions;
    case Panel::kSpecialSettings:
      return flags.specialSettings;
    case Panel::kTimerBar:
      return flags.timerBar;
    case Panel::kPatientAlarm:
      break;
  }
  return flags.patientAlarm;
}

void ApplyInstrument(CSimContext& c) {
  if (c.instrument.style != c.instrument.settings.instrumentStyle) c.ApplyInstrumentStyle();
  if (c.panels.instrument != nullptr) c.panels.instrument->Show(c.flags.instrument);
}

void ApplyAnatomy(CSimContext& c) {
  AnatomyDisplay* anatomy = c.panels.anatomy;
  if (c.flags.anatomy) {
    // The 3D window and the anatomy display are never shown together.
    if (c.insonationWindowShown) ToggleInsonationWindow(c);
    if (anatomy != nullptr) {
      anatomy->Show(true);
      anatomy->RefreshPicture(false);
    }
  } else if (anatomy != nullptr) {
    anatomy->Show(false);
  }
  if (anatomy != nullptr) anatomy->PostRequest(0, 0);
}

void ApplyWaveform(CSimContext& c) {
  WaveformMonitor* wave = c.panels.waveform;
  if (wave == nullptr) return;
  if (!wave->Exists()) {
    if (!wave->Create()) {
      // Gone for the rest of the run: every later step skips it.
      c.panels.waveform = nullptr;
      c.flags.waveform = false;
      return;
    }
    wave->PlaceWaveWindow();
  }
  if (c.flags.waveform) {
    wave->SetActive();
    if (!c.waveformShownOnce) {
      c.waveformShownOnce = true;
      wave->LayoutWave();
    }
    wave->Show(true);
  } else {
    wave->Show(false);
  }
}

void ApplyTrend(CSimContext& c) {
  TrendMonitor* trend = c.panels.trend;
  if (trend == nullptr) return;
  if (c.flags.trend) {
    if (!c.trendShownOnce) {
      c.trendShownOnce = true;
      trend->LayoutTrend();
    }
    trend->Show(true);
  } else {
    trend->Show(false);
  }
}

void ApplyRcbf(CSimContext& c) {
  RcbfImage* rcbf = c.panels.rcbf;
  if (rcbf == nullptr) return;
  if (!rcbf->Exists()) rcbf->Create(kRcbfX, kRcbfY);
  if (c.flags.rcbf) {
    rcbf->Show(true);
    rcbf->UpdateFlows(*c.model);
  } else {
    rcbf->Show(false);
  }
}

// A panel placed on its first showing; placed is the context's record of it.
void ApplySimplePanel(SimplePanel* panel, bool show, bool& placed, int x, int y, int width, int height) {
  if (panel == nullptr || !panel->Exists()) return;
  if (show && !placed) {
    panel->Place(x, y, width, height);
    placed = true;
  }
  panel->Show(show);
}

void ApplyTextbook(CSimContext& c) {
  TextbookPanel* textbook = c.panels.textbook;
  if (textbook == nullptr) return;
  if (c.flags.textbook && !c.textbookPlaced) {
    c.textbookPlaced = true;
    textbook->PlaceTextbook();
  }
  textbook->Show(c.flags.textbook);
}

void ApplyTimerBar(CSimContext& c) {
  if (c.panels.timerBar == nullptr) return;
  c.panels.timerBar->Show(c.flags.timerBar);
  c.timerBar.SetVisible(c.flags.timerBar);
}

void HideIfVisible(CSimContext& c, Panel panel) {
  if (PanelVisible(c, panel)) SetPanelVisible(c, panel, false);
}

void ShowIfHidden(CSimContext& c, Panel panel) {
  if (!PanelVisible(c, panel)) SetPanelVisible(c, panel, true);
}

}  // namespace

void ApplyPanel(CSimContext& context, Panel panel) {
  CSimContext& c = context;
  switch (panel) {
    case Panel::kInstrument:
      ApplyInstrument(c);
      break;
    case Panel::kAnatomy:
      ApplyAnatomy(c);
      break;
    case Panel::kTextbook:
      ApplyTextbook(c);
      break;
    case Panel::kWaveform:
      ApplyWaveform(c);
      break;
    case Panel::kTrend:
      ApplyTrend(c);
      break;
    case Panel::kRcbf:
      ApplyRcbf(c);
      break;
    case Panel::kCardiovascular:
      ApplySimplePanel(c.panels.cardiovascular, c.flags.cardiovascular, c.cardiovascularPlaced,
                       c.screenWidth - kCardiovascularRightOffset, kCardiovascularY, kCardiovascularWidth,
                       kCardiovascularHeight);
      break;
    case Panel::kInterventions:
      ApplySimplePanel(c.panels.interventions, c.flags.interventions, c.interventionsPlaced,
                       c.screenWidth - kInterventionsRightOffset, kInterventionsY, -1, -1);
      break;
    case Panel::kSpecialSettings: {
      const int right = c.panels.instrument != nullptr ? c.panels.instrument->RightEdge() : 0;
      ApplySimplePanel(c.panels.specialSettings, c.flags.specialSettings, c.specialSettingsPlaced,
                       right + kSpecialSettingsGap, kSpecialSettingsY, -1, -1);
      break;
    }
    case Panel::kTimerBar:
      ApplyTimerBar(c);
      break;
    case Panel::kPatientAlarm:
      // Disabling clears the pending alarm and hides it; enabling shows it
      // when an alarm condition is pending. The model reports the change
      // back through AlarmChanged, which shows or hides the window.
      c.model->SetHypoperfusionWarning(c.flags.patientAlarm);
      break;
  }
}

void TogglePanel(CSimContext& context, Panel panel) {
  bool& flag = Flag(context.flags, panel);
  flag = !flag;
  ApplyPanel(context, panel);
}

void SetPanelVisible(CSimContext& context, Panel panel, bool visible) {
  Flag(context.flags, panel) = visible;
  ApplyPanel(context, panel);
}

bool PanelVisible(const CSimContext& context, Panel panel) {
  return Flag(context.flags, panel);
}

void ToggleInsonationWindow(CSimContext& context) {
  CSimContext& c = context;
  InsonationWindowPanel* window = c.panels.insonation;
  if (c.insonationWindowShown) {
    if (window != nullptr) window->Show(false);
    c.insonationWindowShown = false;
    if (c.panels.anatomy != nullptr) c.panels.anatomy->RefreshPicture(true);
    return;
  }
  if (window != nullptr && !c.insonationInitialized) {
    c.insonationInitialized = true;
    window->InitializeOnce();
  }
  c.insonationWindowShown = true;
  const bool shown = window != nullptr && window->Show(true);
  if (shown) {
    if (c.flags.anatomy) SetPanelVisible(c, Panel::kAnatomy, false);
  } else {
    c.insonationWindowShown = false;
    if (c.panels.anatomy != nullptr) c.panels.anatomy->RefreshPicture(true);
  }
}

void SaveAndHide(CSimContext& context, const PanelGroupRecord& mask, PanelGroupRecord& saved) {
  for (int i = 0; i < kInsonationGroupIndex; ++i) {
    const Panel panel = kGroup[i];
    const bool visible = PanelVisible(context, panel);
    saved[static_cast<std::size_t>(i)] = visible;
    if (mask[static_cast<std::size_t>(i)] && visible) SetPanelVisible(context, panel, false);
  }
  saved[kInsonationGroupIndex] = context.insonationWindowShown;
  if (mask[kInsonationGroupIndex] && context.insonationWindowShown) ToggleInsonationWindow(context);
}

void RestorePanels(CSimContext& context, const PanelGroupRecord& saved) {
  for (int i = 0; i < kInsonationGroupIndex; ++i) {
    const Panel panel = kGroup[i];
    if (!saved[static_cast<std::size_t>(i)]) continue;
    // A visible instrument is left alone.
    if (panel == Panel::kInstrument && PanelVisible(context, panel)) continue;
    SetPanelVisible(context, panel, true);
  }
  if (saved[kInsonationGroupIndex] && !context.insonationWindowShown) ToggleInsonationWindow(context);
}

void ShowForFirstTcdInstrument(CSimContext& context) {
  HideIfVisible(context, Panel::kCardiovascular);
  HideIfVisible(context, Panel::kWaveform);
  HideIfVisible(context, Panel::kTrend);
  HideIfVisible(context, Panel::kAnatomy);
  context.instrument.style = 1;
  SetPanelVisible(context, Panel::kInstrument, true);
}

void ResumeSimulationLayout(CSimContext& context) {
  ShowIfHidden(context, Panel::kAnatomy);
  ShowIfHidden(context, Panel::kInstrument);
  HideIfVisible(context, Panel::kTrend);
  HideIfVisible(context, Panel::kWaveform);
}

}  // namespace sonavi::sim
