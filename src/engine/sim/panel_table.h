#pragma once

// The panel table: one row per floating panel with everything the panel
// manager, the menu and the shut-down need to know of it (its visibility
// flag, where its pointer lives, its slot in the save-and-hide group, the
// commands that toggle it, how a flag becomes showing or hiding, what its
// first showing does, when shut-down destroys it). The visibility record
// and the first-show bookkeeping (PanelState) are owned by the context.
//
// Adding a panel: a row here, its interface in panel_interfaces.h and its
// pointer in Panels, a flag in PanelFlags, its window and its test double.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "sim/panel_interfaces.h"

namespace sonavi::sim {

class CSimContext;

// The rows of the table, in this order.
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
  kInsonation,  // the 3D window: its visibility is PanelState::insonationWindowShown
};
inline constexpr std::size_t kPanelCount = 12;

// One visibility flag per panel (for the patient alarm: warning enabled).
// The 3D window has none: PanelState::insonationWindowShown records it.
struct PanelFlags {
  bool instrument = false;  // made visible by start-up
  bool anatomy = true;
  bool textbook = true;
  bool waveform = false;
  bool trend = false;
  bool rcbf = false;
  bool cardiovascular = false;
  bool interventions = false;
  bool specialSettings = false;
  bool timerBar = true;
  bool patientAlarm = true;
};

// What the program believes is shown, and which panels have had their first
// showing (placement, layout, the 3D window's initialisation). Kept for the
// whole run; nothing of it is saved.
struct PanelState {
  PanelFlags flags;
  bool insonationWindowShown = false;
  std::array<bool, kPanelCount> firstShowDone{};

  bool& FirstShowDone(Panel panel) { return firstShowDone[static_cast<std::size_t>(panel)]; }
  bool FirstShowDone(Panel panel) const { return firstShowDone[static_cast<std::size_t>(panel)]; }
};

// The group of eight the demonstrations hide and restore, in the order of
// the saved record.
inline constexpr int kPanelGroupSize = 8;
inline constexpr int kNoGroupSlot = -1;
// Not destroyed by the shut-down (the windows go with their owner).
inline constexpr int kNotShutDown = 0;

struct PanelDescriptor {
  Panel panel;
  // The visibility flag; null for the 3D window.
  bool PanelFlags::*flag;
  // Whether the panel's pointer in Panels is set.
  bool (*exists)(const Panels&);
  // The panel's slot in the save-and-hide group, or kNoGroupSlot.
  int groupSlot;
  // Restore leaves the panel alone when it is already shown (instead of
  // applying its flag again).
  bool restoreOnlyIfHidden;
  // The menu and toolbar commands that toggle the panel (0: none). A command
  // with a row of its own in the menu table is taken by that row.
  std::array<int, 2> commands;
  // Makes the window agree with the flag. Null for the 3D window, which is
  // shown and hidden only by ToggleInsonationWindow.
  void (*apply)(CSimContext&);
  // Run once per run, on the first showing, just before the window shows
  // (placement or layout); null: nothing.
  void (*firstShow)(CSimContext&);
  // 1, 2, ...: the place in the shut-down order; kNotShutDown: not destroyed.
  int shutDownPlace;
  // Destroys the window, when there is one.
  void (*destroy)(Panels&);
  // Clears the panel's pointer in Panels.
  void (*forget)(Panels&);
};

// Every row, in the order of Panel.
std::span<const PanelDescriptor> PanelTable();
const PanelDescriptor& DescriptorOf(Panel panel);
// The row of the group slot (0 .. kPanelGroupSize - 1).
const PanelDescriptor& GroupMember(int slot);
// The row whose commands contain command, or null.
const PanelDescriptor* PanelOfCommand(int command);

// Runs the panel's first-show hook if this is its first showing of the run.
void RunFirstShow(CSimContext& context, Panel panel);
// Destroys the windows in shut-down order, then forgets their pointers.
void ShutDownPanelWindows(Panels& panels);

}  // namespace sonavi::sim
