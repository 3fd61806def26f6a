/*
 * Names the numbers by which menu and toolbar items are recognised. The menu table looks a number
 * up among its rows first and then among the panel toggles, so a number must stand for one command
 * only. Levels, presets and styles are not computed from these numbers but stored in the table's
 * rows.
 */
#pragma once

// The command numbers of the main window's menu and toolbar. The menu table
// (menu_table.h) says what each does; the menu layout and the prompts are
// the user interface's (src/ui/app/menu_commands.h).

namespace sonavi::sim {

namespace cmd {
inline constexpr int kUninstall = 229;
inline constexpr int kDopplerSpectra = 32772;
inline constexpr int kWaveformMonitor = 32774;
inline constexpr int kCardiovascular = 32775;
inline constexpr int kAnatomyDisplay = 32782;
inline constexpr int kCbfImage = 32783;
// The four respiration commands carry levels 0 to 3 in their rows, used as an index into the
// amplitude table.
inline constexpr int kRespirationOff = 32786;
inline constexpr int kRespirationLight = 32787;
inline constexpr int kRespirationModerate = 32788;
inline constexpr int kRespirationStrong = 32789;
inline constexpr int kSpeedUp = 32790;
// The next three each toggle one cycle; the two after them switch the three cycles off or on
// together.
inline constexpr int kCerebralBWaves = 32793;
inline constexpr int kAbpFluctuations = 32794;
inline constexpr int kRespiratoryFluctuations = 32795;
inline constexpr int kCyclesAllOff = 32796;
inline constexpr int kCyclesAllOn = 32797;
// Emboli rates 0 to 3, in this order.
inline constexpr int kNoEmboli = 32799;
inline constexpr int kFewEmboli = 32800;
inline constexpr int kFrequentEmboli = 32801;
inline constexpr int kVeryFrequentEmboli = 32802;
inline constexpr int kMusicalMurmurs = 32803;
inline constexpr int kAnatomyHide = 32807;
// The rows of the three size commands request sizes 100, 150 and 200, not the figures in the
// names.
inline constexpr int kAnatomy50 = 32808;
inline constexpr int kAnatomy75 = 32809;
inline constexpr int kAnatomy100 = 32810;
inline constexpr int kPathologyList = 32837;
inline constexpr int kInterventions = 32839;
inline constexpr int kArteryId = 32846;
inline constexpr int kTrendMonitor = 32848;
inline constexpr int kResetSimulation = 32850;
// These six select patient presets 2 to 7, in this order.
inline constexpr int kFemale25 = 32852;
inline constexpr int kMale25 = 32853;
inline constexpr int kFemale40 = 32854;
inline constexpr int kMale50 = 32855;
inline constexpr int kFemale65 = 32856;
inline constexpr int kMale65 = 32857;
inline constexpr int kTextbook = 32858;
inline constexpr int kPicture = 32862;
inline constexpr int kInsonation = 32880;
inline constexpr int kAutoregulationIndex = 32883;
inline constexpr int kSimulationTimer = 32885;
inline constexpr int kZaVadevud = 32888;
inline constexpr int kGenericInstrument = 32889;
inline constexpr int kDopplerNoise = 32893;
inline constexpr int kPathologyImages = 32895;
inline constexpr int kStereoscopic = 32899;
// The four palettes are not numbered in one run: 32900 and 32901 carry styles 0 and 1, 32916 and
// 32917 styles 2 and 3.
inline constexpr int kPaletteColour = 32900;
inline constexpr int kPaletteGrayscale = 32901;
inline constexpr int kSecondFftDisplay = 32903;
inline constexpr int kHypoperfusionWarning = 32904;
inline constexpr int kHypoperfusionWarningPatient = 32905;
inline constexpr int kSpecialSettings = 32911;
inline constexpr int kPaletteInvGrayscale = 32916;
inline constexpr int kPaletteInvColour = 32917;
inline constexpr int kToolbarSpare1 = 32925;
inline constexpr int kToolbarSpare2 = 32927;
// Has no row of its own in the menu table, so it is looked up among the panel toggles, as are the
// toolbar and status bar commands below.
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kToggleToolbar = 59392;
inline constexpr int kToggleStatusBar = 59393;
}  // namespace cmd

}  // namespace sonavi::sim
