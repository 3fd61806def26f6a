/*
 * Turns menu command numbers into actions and item looks through one constant table, whose rows
 * pair a function that reports the look with one that does the work. Both public calls look a
 * command up the same way: the table first, then the panel table's toggles, and failing both the
 * item is greyed and nothing runs. Before a row runs, its look is worked out afresh and a greyed
 * item normally stops it, which is why the actions use panels without testing them. Nothing is
 * stored here: ticks are read from the context, model, panels and instrument at each query, so
 * changes made elsewhere show up too.
 */
#include "sim/menu_table.h"

// [SECTION] Item looks
// [SECTION] The rows
// [SECTION] Lookup

#include <cstddef>

#include "sim/panel_manager.h"
#include "sim/sim_context.h"

namespace sonavi::sim {

namespace {

using Model = model::CirculationModel;

using Execute = void (*)(CSimContext&, MenuHost&, int value);
using State = CommandState (*)(const CSimContext&, int value);

// One command. value is the row's own argument (a level, a rate, a patient
// preset, a palette, an anatomy request), so that rows of one family share
// their functions.
struct MenuRow {
  // The lookup key. It must be unique in the table, which the static_assert below enforces at
  // build time.
  int command;
  // The same number goes to both functions, so a row can set a value and tick itself by comparing
  // with that value. Rows that need no argument carry 0.
  int value;
  // Called after the state function has reported the item enabled. Rows with answersWhenGreyed
  // skip that test, so their functions must not touch a panel that may be missing.
  Execute execute;
  // Called without any check beforehand, both to draw the item and to guard the command, so it has
  // to test panel pointers itself before using them.
  State state;
  // Runs even though its item is greyed (the file commands answer with
  // "Not Implemented").
  bool answersWhenGreyed = false;
};

// The level a switched-off murmur is set to by the menu; it must stay above kMurmurOffAbove, or
// the second use of the command would not switch it off again.
constexpr int kMurmurOnLevel = 40;
constexpr int kMurmurOffAbove = 9;
constexpr int kPresetSpeedUpSeconds = 30;
// The fluctuation bits of CirculationModel::SetFluctuations.
constexpr int kAbpFluctuationBit = 1, kCerebralBWaveBit = 2;
// 1 | 2 = 3, the mask that switches both cycles on in a single SetFluctuations call.
constexpr int kAllFluctuationBits = kAbpFluctuationBit | kCerebralBWaveBit;
// The percentage doubles as the request number: the command named 50 sends 100, the one named 75
// sends 150 and the one named 100 sends 200. The tick compares SizePercent with the same number.
constexpr int kAnatomyFirstSize = 100;
// The spectral display's colour styles (SpectralDisplay::SetColourStyle).
constexpr int kColourScale = 0, kGrayscale = 1, kInverseGrayscale = 2, kInverseColourScale = 3;

// [SECTION] Item looks

constexpr CommandState Ticked(bool checked, bool enabled = true) {
  // The middle member is true whether or not the item is checked, and false in the two constant
  // looks below, so an unticked toggle stays distinct from an item that has no tick at all.
  return {enabled, true, checked};
}
constexpr CommandState kPlain{true, false, false};
constexpr CommandState kGreyed{false, false, false};

// A row holds a function pointer, not a look, so the constant looks need these small wrappers.
CommandState Plain(const CSimContext&, int) {
  return kPlain;
}
// Used by rows that also set answersWhenGreyed; without that flag a row with this look could never
// run.
CommandState Greyed(const CSimContext&, int) {
  return kGreyed;
}

// A hidden display matches no size, so the tick of the hide item and those of the size items
// exclude each other.
bool AnatomyVisibleAtSize(const CSimContext& c, int percent) {
  const AnatomyDisplay* anatomy = c.panels.anatomy;
  return anatomy != nullptr && c.panelState.flags.anatomy && anatomy->SizePercent() == percent;
}
// Also false without an anatomy display, so a row enabled by this test may use the pointer in its
// action.
bool PathologyPicturesShown(const CSimContext& c) {
  return c.panels.anatomy != nullptr && c.panels.anatomy->PathologyPicturesShown();
}
bool AnatomyExists(const CSimContext& c) {
  return c.panels.anatomy != nullptr;
}
// Covers the null case as well, which lets the stereoscopic action use the insonation panel
// unchecked.
bool InsonationCanShow(const CSimContext& c) {
  return c.panels.insonation != nullptr && c.panels.insonation->CanShow();
}
// Packs the two model switches into the mask SetFluctuations takes, so a menu command can flip one
// bit and hand the other back unchanged. With only the ABP fluctuations on the mask is 1; the
// B-wave command gives 1 ^ 2 = 3, and the same command again 3 ^ 2 = 1.
int FluctuationBits(const Model& m) {
  return (m.heart.abpFluctuations ? kAbpFluctuationBit : 0) |
         (m.heart.cerebralBWaves ? kCerebralBWaveBit : 0);
}

// [SECTION] The rows

void SetEmboliRateFromMenu(CSimContext& c, MenuHost& host, int rate) {
  // The rate is passed on before the source is looked for, so the status text accompanies the
  // request and does not prevent it.
  c.SetEmboliRate(rate);
  if (!c.HasEmboliSource()) host.ShowStatus(kEmboliNeedSourceText);
}

// Relies on the row's state: the items using this function are enabled only if the anatomy display
// exists.
void PostAnatomyRequest(CSimContext& c, MenuHost&, int request) {
  c.panels.anatomy->PostRequest(request, 0);
}

// The style is set first so that the redraw already uses the new palette.
void SetColourStyle(CSimContext& c, MenuHost& host, int style) {
  c.instrument.display->SetColourStyle(style);
  host.RedrawInstrument();
}

// Enabled items only run (see ExecuteMenuCommand), so a row may use the
// panels its state requires. Each command appears once.
constexpr MenuRow kMenuRows[] = {
    // File
    {cmd::kFileOpen, 0, [](CSimContext&, MenuHost& h, int) { h.ShowNotImplemented(kFileOpenCaption); },
     &Greyed, true},
    {cmd::kFileSave, 0, [](CSimContext&, MenuHost& h, int) { h.ShowNotImplemented(kFileSaveCaption); },
     &Greyed, true},
    {cmd::kFileSaveAs, 0, [](CSimContext&, MenuHost& h, int) { h.ShowNotImplemented(kFileSaveAsCaption); },
     &Greyed, true},
    // Printing needs something to print: the waveform monitor or a frozen spectrum.
    {cmd::kFilePrint, 0, [](CSimContext&, MenuHost& h, int preview) { h.PrintView(preview != 0); },
     [](const CSimContext& c, int) {
       // With neither of the two, the item is greyed and the command is refused as well, so
       // PrintView is not reached from here.
       return CommandState{c.panelState.flags.waveform || c.instrument.settings.frozen != 0, false, false};
     }},
    {cmd::kFilePrintPreview, 1, [](CSimContext&, MenuHost& h, int preview) { h.PrintView(preview != 0); },
     [](const CSimContext& c, int) {
       return CommandState{c.panelState.flags.waveform || c.instrument.settings.frozen != 0, false, false};
     }},
    {cmd::kUninstall, 0, [](CSimContext&, MenuHost& h, int) { h.RunUninstaller(); }, &Plain},
    // Closed by the main frame.
    {cmd::kExit, 0, [](CSimContext&, MenuHost&, int) {}, &Plain},

    // Panels. The other panel commands are the panel table's toggles.
    // The first time it starts the simulation, afterwards it toggles the instrument.
    {cmd::kDopplerSpectra, 0, [](CSimContext& c, MenuHost&, int) { c.StartSimulation(); },
     [](const CSimContext& c, int) { return Ticked(c.panelState.flags.instrument); }},
    {cmd::kInsonation, 0, [](CSimContext& c, MenuHost&, int) { ToggleInsonationWindow(c); },
     [](const CSimContext& c, int) {
       // Tick and enabling come from different sources: the tick from the stored panel state, the
       // enabling from the window itself, so the item can be ticked and greyed at once.
       return Ticked(c.panelState.insonationWindowShown, InsonationCanShow(c));
     }},
    {cmd::kAnatomyHide, AnatomyDisplay::kHideRequest, &PostAnatomyRequest,
     [](const CSimContext& c, int) { return Ticked(!c.panelState.flags.anatomy, AnatomyExists(c)); }},
    // The size requests are the size percentage; the larger sizes only with the pathology pictures.
    {cmd::kAnatomy50, kAnatomyFirstSize, &PostAnatomyRequest,
     [](const CSimContext& c, int size) { return Ticked(AnatomyVisibleAtSize(c, size), AnatomyExists(c)); }},
    {cmd::kAnatomy75, 150, &PostAnatomyRequest,
     [](const CSimContext& c, int size) {
       // If the pictures are hidden while the display stands at 150, the item is greyed but keeps
       // its tick.
       return Ticked(AnatomyVisibleAtSize(c, size), PathologyPicturesShown(c));
     }},
    {cmd::kAnatomy100, 200, &PostAnatomyRequest,
     [](const CSimContext& c, int size) {
       return Ticked(AnatomyVisibleAtSize(c, size), PathologyPicturesShown(c));
     }},
    {cmd::kPathologyList, 0, [](CSimContext& c, MenuHost&, int) { c.panels.anatomy->TogglePathologyList(); },
     [](const CSimContext& c, int) {
       // The existence test must come first in the tick expression, since both arguments are
       // evaluated even when the item ends up greyed.
       return Ticked(AnatomyExists(c) && c.panels.anatomy->PathologyListShown(), PathologyPicturesShown(c));
     }},
    {cmd::kPathologyImages, 0,
     [](CSimContext& c, MenuHost&, int) {
       // Passing the present state as the hide argument makes this a toggle: shown pictures give
       // true and are hidden, hidden ones give false and come back.
       c.panels.anatomy->HidePathologyPictures(c.panels.anatomy->PathologyPicturesShown());
     },
     [](const CSimContext& c, int) { return Ticked(PathologyPicturesShown(c), AnatomyExists(c)); }},
    {cmd::kArteryId, 0, [](CSimContext& c, MenuHost&, int) { c.panels.anatomy->ToggleArteryLabels(); },
     [](const CSimContext& c, int) {
       return Ticked(AnatomyExists(c) && c.panels.anatomy->ArteryLabelsShown(), AnatomyExists(c));
     }},

    // Simulation
    // The model resets at its next beat start.
    {cmd::kResetSimulation, 0, [](CSimContext& c, MenuHost&, int) { c.model->resetRequest = 1; }, &Plain},
    {cmd::kSpeedUp, 0,
     [](CSimContext& c, MenuHost&, int) {
       // The timer bar's state is flipped first and its result handed to the context, so the box
       // and the simulation follow one value.
       c.SetSpeedUp(c.timerBar.ToggleSpeedUp() != 0);
       // The toggled state belongs to the context, while the panel that shows it may be absent;
       // speed-up then still changes and only the refresh is skipped.
       if (c.panels.timerBar != nullptr) c.panels.timerBar->Refresh();
     },
     [](const CSimContext& c, int) { return Ticked(c.SpeedUp()); }},
    {cmd::kDopplerNoise, 0, [](CSimContext& c, MenuHost&, int) { c.dopplerNoise = !c.dopplerNoise; },
     [](const CSimContext& c, int) { return Ticked(c.dopplerNoise); }},
    // Respiration levels 0..3.
    {cmd::kRespirationOff, 0,
     [](CSimContext& c, MenuHost&, int level) {
       // The level is used as an index without a range check, so the values of the respiration
       // rows must stay within kRespirationAmplitudes.
       c.model->heart.respirationAmplitude = kRespirationAmplitudes[level];
     },
     [](const CSimContext& c, int level) {
       // The tick needs an exact match, so an amplitude set elsewhere that equals no table entry
       // leaves the four respiration items unticked.
       return Ticked(c.model->heart.respirationAmplitude == kRespirationAmplitudes[level]);
     }},
    {cmd::kRespirationLight, 1,
     [](CSimContext& c, MenuHost&, int level) {
       c.model->heart.respirationAmplitude = kRespirationAmplitudes[level];
     },
     [](const CSimContext& c, int level) {
       return Ticked(c.model->heart.respirationAmplitude == kRespirationAmplitudes[level]);
     }},
    {cmd::kRespirationModerate, 2,
     [](CSimContext& c, MenuHost&, int level) {
       c.model->heart.respirationAmplitude = kRespirationAmplitudes[level];
     },
     [](const CSimContext& c, int level) {
       return Ticked(c.model->heart.respirationAmplitude == kRespirationAmplitudes[level]);
     }},
    {cmd::kRespirationStrong, 3,
     [](CSimContext& c, MenuHost&, int level) {
       c.model->heart.respirationAmplitude = kRespirationAmplitudes[level];
     },
     [](const CSimContext& c, int level) {
       return Ticked(c.model->heart.respirationAmplitude == kRespirationAmplitudes[level]);
     }},
    // The physiological cycles: ABP fluctuations and cerebral B-waves are the
    // model's fluctuation bits, the respiratory fluctuations a switch of their own.
    {cmd::kCerebralBWaves, kCerebralBWaveBit,
     [](CSimContext& c, MenuHost&, int bit) { c.model->SetFluctuations(FluctuationBits(*c.model) ^ bit); },
     [](const CSimContext& c, int) { return Ticked(c.model->heart.cerebralBWaves); }},
    {cmd::kAbpFluctuations, kAbpFluctuationBit,
     [](CSimContext& c, MenuHost&, int bit) { c.model->SetFluctuations(FluctuationBits(*c.model) ^ bit); },
     [](const CSimContext& c, int) { return Ticked(c.model->heart.abpFluctuations); }},
    {cmd::kRespiratoryFluctuations, 0,
     [](CSimContext& c, MenuHost&, int) {
       c.model->heart.respiratoryFluctuations = !c.model->heart.respiratoryFluctuations;
     },
     [](const CSimContext& c, int) { return Ticked(c.model->heart.respiratoryFluctuations); }},
    {cmd::kCyclesAllOff, 0,
     [](CSimContext& c, MenuHost&, int) {
       // The mask covers only the ABP and B-wave switches; the respiratory one has no bit in it
       // and is cleared separately on the next line.
       c.model->SetFluctuations(0);
       c.model->heart.respiratoryFluctuations = false;
     },
     &Plain},
    {cmd::kCyclesAllOn, 0,
     [](CSimContext& c, MenuHost&, int) {
       c.model->SetFluctuations(kAllFluctuationBits);
       c.model->heart.respiratoryFluctuations = true;
     },
     &Plain},
    // Emboli rates 0..3; the three rates without a source say why they go.
    {cmd::kNoEmboli, 0, [](CSimContext& c, MenuHost&, int rate) { c.SetEmboliRate(rate); },
     [](const CSimContext& c, int rate) { return Ticked(c.EmboliRate() == rate); }},
    {cmd::kFewEmboli, 1, SetEmboliRateFromMenu,
     [](const CSimContext& c, int rate) { return Ticked(c.EmboliRate() == rate); }},
    {cmd::kFrequentEmboli, 2, SetEmboliRateFromMenu,
     [](const CSimContext& c, int rate) { return Ticked(c.EmboliRate() == rate); }},
    {cmd::kVeryFrequentEmboli, 3, SetEmboliRateFromMenu,
     [](const CSimContext& c, int rate) { return Ticked(c.EmboliRate() == rate); }},
    {cmd::kMusicalMurmurs, 0,
     [](CSimContext& c, MenuHost&, int) {
       // The toggle and the tick use different limits. A level of 5, set elsewhere, is ticked
       // because it is not 0, yet the command raises it to 40, since 5 is not above 9; the next
       // use then takes 40 to 0.
       c.model->SetMusicalMurmur(c.model->interventions.musicalMurmur > kMurmurOffAbove ? 0 : kMurmurOnLevel);
     },
     [](const CSimContext& c, int) { return Ticked(c.model->interventions.musicalMurmur != 0); }},

    // Patient presets 2..7: reset first, then a timed speed-up run lets the new patient settle.
    {cmd::kFemale25, 2,
     [](CSimContext& c, MenuHost&, int preset) {
       // The reset bit travels in the same argument as the preset. The tick compares patientCode
       // with the bare preset, so it appears only while the model holds the code without that bit.
       c.model->SetPatient(preset | Model::kResetBit, kPresetSpeedUpSeconds);
     },
     [](const CSimContext& c, int preset) { return Ticked(c.model->patientCode == preset); }},
    {cmd::kMale25, 3,
     [](CSimContext& c, MenuHost&, int preset) {
       c.model->SetPatient(preset | Model::kResetBit, kPresetSpeedUpSeconds);
     },
     [](const CSimContext& c, int preset) { return Ticked(c.model->patientCode == preset); }},
    {cmd::kFemale40, 4,
     [](CSimContext& c, MenuHost&, int preset) {
       c.model->SetPatient(preset | Model::kResetBit, kPresetSpeedUpSeconds);
     },
     [](const CSimContext& c, int preset) { return Ticked(c.model->patientCode == preset); }},
    {cmd::kMale50, 5,
     [](CSimContext& c, MenuHost&, int preset) {
       c.model->SetPatient(preset | Model::kResetBit, kPresetSpeedUpSeconds);
     },
     [](const CSimContext& c, int preset) { return Ticked(c.model->patientCode == preset); }},
    {cmd::kFemale65, 6,
     [](CSimContext& c, MenuHost&, int preset) {
       c.model->SetPatient(preset | Model::kResetBit, kPresetSpeedUpSeconds);
     },
     [](const CSimContext& c, int preset) { return Ticked(c.model->patientCode == preset); }},
    {cmd::kMale65, 7,
     [](CSimContext& c, MenuHost&, int preset) {
       c.model->SetPatient(preset | Model::kResetBit, kPresetSpeedUpSeconds);
     },
     [](const CSimContext& c, int preset) { return Ticked(c.model->patientCode == preset); }},

    // Instrument: the spectral palettes, then the display is redrawn.
    {cmd::kPaletteColour, kColourScale, &SetColourStyle,
     [](const CSimContext& c, int style) {
       // Compared with the display's own index, so the colour style constants above must keep the
       // numbering the display uses.
       return Ticked(c.instrument.display->ColourStyleIndex() == style);
     }},
    {cmd::kPaletteGrayscale, kGrayscale, &SetColourStyle,
     [](const CSimContext& c, int style) {
       return Ticked(c.instrument.display->ColourStyleIndex() == style);
     }},
    {cmd::kPaletteInvGrayscale, kInverseGrayscale, &SetColourStyle,
     [](const CSimContext& c, int style) {
       return Ticked(c.instrument.display->ColourStyleIndex() == style);
     }},
    {cmd::kPaletteInvColour, kInverseColourScale, &SetColourStyle,
     [](const CSimContext& c, int style) {
       return Ticked(c.instrument.display->ColourStyleIndex() == style);
     }},
    {cmd::kStereoscopic, 0,
     [](CSimContext& c, MenuHost&, int) {
       // The new state is derived from the window's current one, and the window is told through
       // its text command rather than by a direct setter.
       const bool on = !c.panels.insonation->StereoOn();
       c.panels.insonation->ExecuteWindowCommand(on ? "threed1" : "threed0");
     },
     [](const CSimContext& c, int) {
       // The pointer is tested here although InsonationCanShow tests it too, because the tick
       // argument is evaluated regardless of the enabling.
       return Ticked(c.panels.insonation != nullptr && c.panels.insonation->StereoOn(), InsonationCanShow(c));
     }},
    {cmd::kGenericInstrument, doppler::SpectralDisplay::kGenericStyle,
     [](CSimContext& c, MenuHost& h, int style) {
       // The style has to be stored before the instrument panel is applied, so that applying it
       // and the repaint work with the new style.
       c.instrument.style = style;
       ApplyPanel(c, Panel::kInstrument);
       h.RepaintView();
     },
     [](const CSimContext& c, int style) { return Ticked(c.instrument.style == style); }},
    {cmd::kZaVadevud, doppler::SpectralDisplay::kZaVadevudStyle,
     [](CSimContext& c, MenuHost& h, int) {
       // The row's value serves only the tick here; the helper receives just the context.
       ShowForFirstTcdInstrument(c);
       h.RepaintView();
     },
     [](const CSimContext& c, int style) { return Ticked(c.instrument.style == style); }},
    {cmd::kPicture, 0,
     [](CSimContext&, MenuHost& h, int) { h.ShowPicture(kDopplerPortrait, kPictureX, kPictureY, 1000); },
     &Plain},

    // Help
    {cmd::kAbout, 0, [](CSimContext&, MenuHost& h, int) { h.ShowAbout(); }, &Plain},
};

// Counts the rows sharing each row's command, the row itself included: a unique command gives 1, a
// duplicated one 2 or more. The quadratic cost falls on the build, not on the running program.
constexpr bool EachCommandOnce() {
  for (const MenuRow& a : kMenuRows) {
    int n = 0;
    for (const MenuRow& b : kMenuRows) n += a.command == b.command ? 1 : 0;
    if (n != 1) return false;
  }
  return true;
}
static_assert(EachCommandOnce(), "a command is taken by its first row; a second would never run");

// [SECTION] Lookup

// The table's rows come first; a command of no row that a panel row of the
// panel table names toggles that panel.
const MenuRow* FindRow(int command) {
  // Null is an ordinary result: it sends the callers on to the panel table. A found row points
  // into the constant table and stays valid for the whole run.
  for (const MenuRow& row : kMenuRows) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

}  // namespace

// Gives the look of any command number, known or not, without changing the context.
CommandState MenuCommandState(const CSimContext& context, int command) {
  if (const MenuRow* row = FindRow(command)) return row->state(context, row->value);
  // A panel's toggle is ticked while the panel is visible, enabled once it exists.
  if (const PanelDescriptor* panel = PanelOfCommand(command)) {
    return Ticked(PanelVisible(context, panel->panel), panel->exists(context.panels));
  }
  // A command that neither table knows is greyed, in line with ExecuteMenuCommand, which returns
  // false for it.
  return kGreyed;
}

// Returns true if an action was called or a panel toggled, and false for an unknown command or one
// refused because its item is greyed. True does not promise a visible effect: the exit row does
// nothing here and still returns true.
bool ExecuteMenuCommand(CSimContext& context, MenuHost& host, int command) {
  if (const MenuRow* row = FindRow(command)) {
    // Commands of missing panels do nothing (their items are greyed).
    if (!row->answersWhenGreyed && !row->state(context, row->value).enabled) return false;
    row->execute(context, host, row->value);
    return true;
  }
  if (const PanelDescriptor* panel = PanelOfCommand(command)) {
    // The same existence test that enables the item, repeated because a command can arrive without
    // its look having been queried.
    if (!panel->exists(context.panels)) return false;
    TogglePanel(context, panel->panel);
    return true;
  }
  return false;
}

}  // namespace sonavi::sim
