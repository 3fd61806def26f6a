/*
 * Holds the constant table that ties each panel to its flag, pointer, commands and functions, with
 * the functions themselves and the lookups over the table. An apply function reads the flag
 * already stored in the context and shows or hides the window, calling RunFirstShow beforehand
 * where a first showing needs placement or layout. Compile-time checks hold the table to the order
 * and uniqueness that the lookups by panel, group slot and command rely on. ShutDownPanelWindows
 * walks the same rows to destroy windows and then clear their pointers.
 */
#include "sim/panel_table.h"

// [SECTION] Placement of first showings
// [SECTION] Apply, per panel
// [SECTION] Shut-down
// [SECTION] The table

#include "sim/menu_command_ids.h"
#include "sim/panel_manager.h"
#include "sim/sim_context.h"

namespace sonavi::sim {

namespace {

// [SECTION] Placement of first showings

// Where panels go on their first showing (screen pixels).
constexpr int kRcbfX = 310, kRcbfY = 368;
constexpr int kCardiovascularRightOffset = 440, kCardiovascularY = 74;
constexpr int kCardiovascularWidth = 200, kCardiovascularHeight = 580;
constexpr int kInterventionsRightOffset = 474, kInterventionsY = 70;
constexpr int kSpecialSettingsGap = 4, kSpecialSettingsY = 75;
constexpr int kKeepSize = -1;

// The hooks in this section use their panel pointer without a test. RunFirstShow does not test it
// either, so a caller must have found the pointer set first, as the apply functions and
// ToggleInsonationWindow do.
void PlaceCardiovascular(CSimContext& c) {
  c.panels.cardiovascular->Place(c.screenWidth - kCardiovascularRightOffset, kCardiovascularY,
                                 kCardiovascularWidth, kCardiovascularHeight);
}

void PlaceInterventions(CSimContext& c) {
  c.panels.interventions->Place(c.screenWidth - kInterventionsRightOffset, kInterventionsY, kKeepSize,
                                kKeepSize);
}

void PlaceSpecialSettings(CSimContext& c) {
  // The instrument's right edge is read once, at the first showing: an edge at 500 gives x = 504,
  // and without an instrument the panel goes to x = 4. Later moves of the instrument do not run
  // this hook again.
  const int right = c.panels.instrument != nullptr ? c.panels.instrument->RightEdge() : 0;
  c.panels.specialSettings->Place(right + kSpecialSettingsGap, kSpecialSettingsY, kKeepSize, kKeepSize);
}

void PlaceTextbook(CSimContext& c) {
  c.panels.textbook->PlaceTextbook();
}

void LayoutWaveform(CSimContext& c) {
  c.panels.waveform->LayoutWave();
}

void LayoutTrend(CSimContext& c) {
  c.panels.trend->LayoutTrend();
}

void InitializeInsonation(CSimContext& c) {
  c.panels.insonation->InitializeOnce();
}

// [SECTION] Apply, per panel

void ApplyInstrument(CSimContext& c) {
  if (c.instrument.style != c.instrument.settings.instrumentStyle) c.ApplyInstrumentStyle();
  if (c.panels.instrument != nullptr) c.panels.instrument->Show(c.panelState.flags.instrument);
}

// Works in a pair with ToggleInsonationWindow without looping: closing the 3D window from here
// does not apply the anatomy flag, and opening it there clears the flag before calling here, which
// leads to the hiding branch.
void ApplyAnatomy(CSimContext& c) {
  AnatomyDisplay* anatomy = c.panels.anatomy;
  if (c.panelState.flags.anatomy) {
    // The 3D window and the anatomy display are never shown together.
    if (c.panelState.insonationWindowShown) ToggleInsonationWindow(c);
    if (anatomy != nullptr) {
      anatomy->Show(true);
      anatomy->RefreshPicture(false);
    }
  } else if (anatomy != nullptr) {
    anatomy->Show(false);
  }
  if (anatomy != nullptr) anatomy->PostRequest(AnatomyDisplay::kRedrawRequest, 0);
}

void ApplyWaveform(CSimContext& c) {
  WaveformMonitor* wave = c.panels.waveform;
  if (wave == nullptr) return;
  // The window is made at the first apply, even one that hides. PlaceWaveWindow follows each
  // creation, while the LayoutWaveform hook waits for the first showing.
  if (!wave->Exists()) {
    if (!wave->Create()) {
      // Gone for the rest of the run: every later step skips it.
      c.panels.waveform = nullptr;
      // Taken back so that PanelVisible does not report a monitor that could not be made.
      c.panelState.flags.waveform = false;
      return;
    }
    wave->PlaceWaveWindow();
  }
  if (c.panelState.flags.waveform) {
    wave->SetActive();
    RunFirstShow(c, Panel::kWaveform);
    wave->Show(true);
  } else {
    wave->Show(false);
  }
}

void ApplyTrend(CSimContext& c) {
  TrendMonitor* trend = c.panels.trend;
  if (trend == nullptr) return;
  if (c.panelState.flags.trend) {
    RunFirstShow(c, Panel::kTrend);
    trend->Show(true);
  } else {
    trend->Show(false);
  }
}

void ApplyRcbf(CSimContext& c) {
  RcbfImage* rcbf = c.panels.rcbf;
  if (rcbf == nullptr) return;
  if (!rcbf->Exists()) rcbf->Create(kRcbfX, kRcbfY);
  if (c.panelState.flags.rcbf) {
    rcbf->Show(true);
    // The model is handed over on each apply that shows the image, so applying a flag that is
    // already set still updates the flows.
    rcbf->UpdateFlows(*c.model);
  } else {
    rcbf->Show(false);
  }
}

// A panel placed on its first showing, once its window exists.
template <auto Member, bool PanelFlags::*Flag, Panel Which>
void ApplySimplePanel(CSimContext& c) {
  SimplePanel* panel = c.panels.*Member;
  // Without a window the flag keeps its new value and the first showing is not used up, so a later
  // apply, once the window exists, still places the panel before showing it.
  if (panel == nullptr || !panel->Exists()) return;
  const bool show = c.panelState.flags.*Flag;
  if (show) RunFirstShow(c, Which);
  panel->Show(show);
}

void ApplyTextbook(CSimContext& c) {
  TextbookPanel* textbook = c.panels.textbook;
  if (textbook == nullptr) return;
  if (c.panelState.flags.textbook) RunFirstShow(c, Panel::kTextbook);
  textbook->Show(c.panelState.flags.textbook);
}

void ApplyTimerBar(CSimContext& c) {
  if (c.panels.timerBar == nullptr) return;
  c.panels.timerBar->Show(c.panelState.flags.timerBar);
  c.timerBar.SetVisible(c.panelState.flags.timerBar);
}

void ApplyPatientAlarm(CSimContext& c) {
  // Disabling clears the pending alarm and hides it; enabling shows it when
  // an alarm condition is pending. The model reports the change back through
  // AlarmChanged, which shows or hides the window.
  c.model->SetHypoperfusionWarning(c.panelState.flags.patientAlarm);
}

// [SECTION] Shut-down

template <auto Member>
bool Exists(const Panels& p) {
  return p.*Member != nullptr;
}

template <auto Member>
void Forget(Panels& p) {
  p.*Member = nullptr;
}

// Destroy for the windows that are always made at start-up.
template <auto Member>
void Destroy(Panels& p) {
  if (p.*Member != nullptr) (p.*Member)->Destroy();
}

// Destroy for the windows made on their first showing.
template <auto Member>
void DestroyIfMade(Panels& p) {
  // The waveform monitor and the rCBF image may reach shut-down without ever having been applied,
  // so the window is asked for first.
  if (p.*Member != nullptr && (p.*Member)->Exists()) (p.*Member)->Destroy();
}

void DestroyInstrument(Panels& p) {
  if (p.instrument == nullptr) return;
  p.instrument->ReleaseResources();
  p.instrument->Destroy();
}

void DestroyNothing(Panels&) {}

// [SECTION] The table

using P = Panel;
using F = PanelFlags;
constexpr std::array<int, 2> kNoCommands{0, 0};

// One row per panel, in the order of Panel. The save-and-hide group runs in
// slot order (instrument, anatomy display, cardiovascular control, waveform
// monitor, trend monitor, rCBF image, special settings, 3D window); the
// shut-down runs in place order and forgets every pointer after the last.
// The patient alarm is toggled from the Panels and the Patient menu alike.
constexpr PanelDescriptor kPanelTable[] = {
    {P::kInstrument,
     &F::instrument,
     &Exists<&Panels::instrument>,
     0,
     true,
     {cmd::kDopplerSpectra, 0},
     &ApplyInstrument,
     nullptr,
     2,
     &DestroyInstrument,
     &Forget<&Panels::instrument>},
    {P::kAnatomy,
     &F::anatomy,
     &Exists<&Panels::anatomy>,
     1,
     false,
     {cmd::kAnatomyDisplay, 0},
     &ApplyAnatomy,
     nullptr,
     4,
     &Destroy<&Panels::anatomy>,
     &Forget<&Panels::anatomy>},
    {P::kTextbook,
     &F::textbook,
     &Exists<&Panels::textbook>,
     kNoGroupSlot,
     false,
     {cmd::kTextbook, 0},
     &ApplyTextbook,
     &PlaceTextbook,
     5,
     &Destroy<&Panels::textbook>,
     &Forget<&Panels::textbook>},
    {P::kWaveform,
     &F::waveform,
     &Exists<&Panels::waveform>,
     3,
     false,
     {cmd::kWaveformMonitor, 0},
     &ApplyWaveform,
     &LayoutWaveform,
     7,
     &DestroyIfMade<&Panels::waveform>,
     &Forget<&Panels::waveform>},
    {P::kTrend,
     &F::trend,
     &Exists<&Panels::trend>,
     4,
     false,
     {cmd::kTrendMonitor, 0},
     &ApplyTrend,
     &LayoutTrend,
     8,
     &Destroy<&Panels::trend>,
     &Forget<&Panels::trend>},
    {P::kRcbf,
     &F::rcbf,
     &Exists<&Panels::rcbf>,
     5,
     false,
     {cmd::kCbfImage, 0},
     &ApplyRcbf,
     nullptr,
     3,
     &DestroyIfMade<&Panels::rcbf>,
     &Forget<&Panels::rcbf>},
    {P::kCardiovascular,
     &F::cardiovascular,
     &Exists<&Panels::cardiovascular>,
     2,
     false,
     {cmd::kCardiovascular, 0},
     &ApplySimplePanel<&Panels::cardiovascular, &F::cardiovascular, P::kCardiovascular>,
     &PlaceCardiovascular,
     kNotShutDown,
     &DestroyNothing,
     &Forget<&Panels::cardiovascular>},
    {P::kInterventions,
     &F::interventions,
     &Exists<&Panels::interventions>,
     kNoGroupSlot,
     false,
     {cmd::kInterventions, 0},
     &ApplySimplePanel<&Panels::interventions, &F::interventions, P::kInterventions>,
     &PlaceInterventions,
     kNotShutDown,
     &DestroyNothing,
     &Forget<&Panels::interventions>},
    {P::kSpecialSettings,
     &F::specialSettings,
     &Exists<&Panels::specialSettings>,
     6,
     false,
     {cmd::kSpecialSettings, 0},
     &ApplySimplePanel<&Panels::specialSettings, &F::specialSettings, P::kSpecialSettings>,
     &PlaceSpecialSettings,
     kNotShutDown,
     &DestroyNothing,
     &Forget<&Panels::specialSettings>},
    {P::kTimerBar,
     &F::timerBar,
     &Exists<&Panels::timerBar>,
     kNoGroupSlot,
     false,
     {cmd::kSimulationTimer, 0},
     &ApplyTimerBar,
     nullptr,
     1,
     &Destroy<&Panels::timerBar>,
     &Forget<&Panels::timerBar>},
    {P::kPatientAlarm,
     &F::patientAlarm,
     &Exists<&Panels::patientAlarm>,
     kNoGroupSlot,
     false,
     {cmd::kHypoperfusionWarning, cmd::kHypoperfusionWarningPatient},
     &ApplyPatientAlarm,
     nullptr,
     kNotShutDown,
     &DestroyNothing,
     &Forget<&Panels::patientAlarm>},
    {P::kInsonation,
     nullptr,
     &Exists<&Panels::insonation>,
     7,
     true,
     {cmd::kInsonation, 0},
     nullptr,
     &InitializeInsonation,
     6,
     &Destroy<&Panels::insonation>,
     &Forget<&Panels::insonation>},
};

// PanelState sizes firstShowDone with kPanelCount and indexes it by Panel, so a new row must raise
// the count with it.
static_assert(std::size(kPanelTable) == kPanelCount);

constexpr bool RowsInEnumOrder() {
  for (std::size_t i = 0; i < std::size(kPanelTable); ++i) {
    if (static_cast<std::size_t>(kPanelTable[i].panel) != i) return false;
  }
  return true;
}
static_assert(RowsInEnumOrder(), "DescriptorOf indexes the table by Panel");

// Exactly one row per slot: none would send GroupMember to its fallback, and two would leave the
// later row out of saving and restoring.
constexpr bool EachGroupSlotOnce() {
  for (int slot = 0; slot < kPanelGroupSize; ++slot) {
    int n = 0;
    for (const PanelDescriptor& row : kPanelTable) n += row.groupSlot == slot ? 1 : 0;
    if (n != 1) return false;
  }
  return true;
}
static_assert(EachGroupSlotOnce(), "the saved record has one entry per group slot");

// Must grow with the places in the table: a row given place 9 while this is 8 fails the check
// below, and the loop in ShutDownPanelWindows would pass it over.
constexpr int kShutDownCount = 8;
// Counting each place from 1 to 8 finds gaps and duplicates; two rows at place 3 give n = 2. The
// second loop refuses places outside 0 to 8, where 0 is kNotShutDown.
constexpr bool ShutDownPlacesAreOneToCount() {
  for (int place = 1; place <= kShutDownCount; ++place) {
    int n = 0;
    for (const PanelDescriptor& row : kPanelTable) n += row.shutDownPlace == place ? 1 : 0;
    if (n != 1) return false;
  }
  for (const PanelDescriptor& row : kPanelTable) {
    if (row.shutDownPlace < kNotShutDown || row.shutDownPlace > kShutDownCount) return false;
  }
  return true;
}
static_assert(ShutDownPlacesAreOneToCount());

// Each command is counted over the whole table, its own entry included, so 1 is the right count.
// The 0 that fills an unused place is skipped, and a command written twice in one row fails too.
constexpr bool EachCommandOnce() {
  for (const PanelDescriptor& a : kPanelTable) {
    for (const int command : a.commands) {
      if (command == 0) continue;
      int n = 0;
      for (const PanelDescriptor& b : kPanelTable) {
        for (const int other : b.commands) n += other == command ? 1 : 0;
      }
      if (n != 1) return false;
    }
  }
  return true;
}
static_assert(EachCommandOnce(), "a command toggles one panel");

}  // namespace

std::span<const PanelDescriptor> PanelTable() {
  return kPanelTable;
}

const PanelDescriptor& DescriptorOf(Panel panel) {
  return kPanelTable[static_cast<std::size_t>(panel)];
}

// A slot is not a table index: slot 2 is the cardiovascular control, whose row has index 6. The
// search goes by groupSlot, and slot must lie in 0 to 7.
const PanelDescriptor& GroupMember(int slot) {
  for (const PanelDescriptor& row : kPanelTable) {
    if (row.groupSlot == slot) return row;
  }
  return kPanelTable[0];  // not reached: every slot has its row (checked above)
}

const PanelDescriptor* PanelOfCommand(int command) {
  // Without this test, 0 would match the filler in the instrument's row.
  if (command == 0) return nullptr;
  for (const PanelDescriptor& row : kPanelTable) {
    for (const int c : row.commands) {
      if (c == command) return &row;
    }
  }
  return nullptr;
}

void RunFirstShow(CSimContext& context, Panel panel) {
  bool& done = context.panelState.FirstShowDone(panel);
  if (done) return;
  // Marked before the hook runs, so a hook that led back here would not run twice. Panels without
  // a hook are marked as well.
  done = true;
  if (const auto hook = DescriptorOf(panel).firstShow; hook != nullptr) hook(context);
}

void ShutDownPanelWindows(Panels& panels) {
  // Each window once, in place order; the pointers are forgotten after the
  // last, the objects stay with their owner.
  for (int place = 1; place <= kShutDownCount; ++place) {
    for (const PanelDescriptor& row : kPanelTable) {
      if (row.shutDownPlace == place) row.destroy(panels);
    }
  }
  // Rows marked kNotShutDown keep their pointers: the cardiovascular control, interventions,
  // special settings and the patient alarm. The others become null, so a second call destroys
  // nothing.
  for (const PanelDescriptor& row : kPanelTable) {
    if (row.shutDownPlace != kNotShutDown) row.forget(panels);
  }
}

}  // namespace sonavi::sim
