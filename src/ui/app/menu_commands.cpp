/*
 * Holds the constant tables behind the main window's commands: the menu as a flat list with start
 * and end marks, the toolbar order, the prompts, and the toolbar's labels and icon names. The
 * command number joins them: a caller takes an entry from the menu or toolbar list and looks up
 * its texts by that number, getting an empty view where a table has no row. The spans and
 * looked-up texts point at constant data, so they stay valid while the program runs and the caller
 * frees nothing.
 */
#include "app/menu_commands.h"

#include <array>
#include <utility>

namespace sonavi::ui {

namespace {

using Kind = MenuEntry::Kind;

// Opens a popup that holds every entry up to its matching End. The command number 0 is only a
// filler here.
constexpr MenuEntry Popup(std::string_view text) {
  return {Kind::kPopup, 0, text};
}
constexpr MenuEntry End() {
  return {Kind::kEndPopup, 0, {}};
}
constexpr MenuEntry Separator() {
  return {Kind::kSeparator, 0, {}};
}
// An ampersand in the text marks the next letter as the keyboard mnemonic, as the x in "E&xit".
constexpr MenuEntry Item(int command, std::string_view text) {
  return {Kind::kCommand, command, text};
}

// Entries appear in this order. Each Popup needs its own End, or the menus after it would nest
// inside it. The End after Artery ID closes only Anatomy Display, so the separator and
// CardioVascular Control that follow belong to Panels again.
constexpr MenuEntry kMenu[] = {
    Popup("&File"),
    Item(cmd::kFileOpen, "&Open..."),
    Item(cmd::kFileSave, "&Save"),
    Item(cmd::kFileSaveAs, "Save &As..."),
    Separator(),
    Item(cmd::kFilePrint, "&Print..."),
    Item(cmd::kFilePrintPreview, "Print Pre&view"),
    Separator(),
    Item(cmd::kUninstall, "Uninstall Program"),
    Separator(),
    Item(cmd::kExit, "E&xit"),
    End(),

    Popup("&View"),
    Item(cmd::kToggleToolbar, "&Toolbar"),
    Item(cmd::kToggleStatusBar, "&Status Bar"),
    Separator(),
    Item(cmd::kSimulationTimer, "Simulation Timer"),
    End(),

    Popup("&Panels"),
    Item(cmd::kDopplerSpectra, "Doppler Spectra"),
    Item(cmd::kInsonation, "Doppler Insonation"),
    Item(cmd::kWaveformMonitor, "Waveform Monitor"),
    Item(cmd::kTrendMonitor, "Trend Monitor"),
    Item(cmd::kCbfImage, "CBF Image"),
    Popup("Anatomy Display"),
    Item(cmd::kAnatomyHide, "Hide"),
    Item(cmd::kAnatomy50, "50%"),
    Item(cmd::kAnatomy75, "75%"),
    Item(cmd::kAnatomy100, "100%"),
    Separator(),
    Item(cmd::kPathologyList, "Pathology List"),
    Item(cmd::kPathologyImages, "Pathology Images"),
    Item(cmd::kArteryId, "Artery ID"),
    End(),
    Separator(),
    Item(cmd::kCardiovascular, "&CardioVascular Control"),
    Item(cmd::kInterventions, "Interventions"),
    Item(cmd::kHypoperfusionWarning, "HypoPerfusion Warning"),
    End(),

    Popup("&Simulation"),
    Item(cmd::kResetSimulation, "Reset Simulation"),
    Item(cmd::kSpeedUp, "SpeedUp"),
    Separator(),
    Item(cmd::kDopplerNoise, "Doppler Noise"),
    Popup("Respiration"),
    Item(cmd::kRespirationOff, "Off"),
    Item(cmd::kRespirationLight, "Light"),
    Item(cmd::kRespirationModerate, "Moderate"),
    Item(cmd::kRespirationStrong, "Strong"),
    End(),
    Popup("Physiological Cycles"),
    Item(cmd::kCerebralBWaves, "Cerebral B-Waves"),
    Item(cmd::kAbpFluctuations, "ABP Fluctuations"),
    Item(cmd::kRespiratoryFluctuations, "Respiratory Fluctuations"),
    Separator(),
    Item(cmd::kCyclesAllOff, "All Off"),
    Item(cmd::kCyclesAllOn, "All On"),
    End(),
    Popup("Embolus (HITS)"),
    Item(cmd::kNoEmboli, "No Emboli"),
    Item(cmd::kFewEmboli, "Few"),
    Item(cmd::kFrequentEmboli, "Frequent"),
    Item(cmd::kVeryFrequentEmboli, "Very Frequent"),
    End(),
    Item(cmd::kMusicalMurmurs, "Musical Murmurs"),
    End(),

    Popup("P&atient"),
    Item(cmd::kFemale25, "25-year-old Female"),
    Item(cmd::kMale25, "25-year-old Male"),
    Item(cmd::kFemale40, "40-year-old Female"),
    Item(cmd::kMale50, "50-year-old Male"),
    Item(cmd::kFemale65, "65-year-old Female"),
    Item(cmd::kMale65, "65-year-old Male"),
    Separator(),
    Item(cmd::kHypoperfusionWarningPatient, "Hypoperfusion Warning"),
    End(),

    Popup("&Instrument"),
    Item(cmd::kGenericInstrument, "Generic Instrument"),
    Item(cmd::kZaVadevud, "'ZaVadevud'"),
    Separator(),
    Popup("Spectral Colors"),
    Item(cmd::kPaletteColour, "Color"),
    Item(cmd::kPaletteInvColour, "Inv. Color"),
    Item(cmd::kPaletteGrayscale, "Grayscale"),
    Item(cmd::kPaletteInvGrayscale, "Inv. Grayscale"),
    End(),
    Item(cmd::kSpecialSettings, "Special Settings"),
    Separator(),
    Item(cmd::kStereoscopic, "3D Stereoscopic"),
    Item(cmd::kPicture, "Picture"),
    End(),

    Popup("&Help"),
    Item(cmd::kAbout, "&About Sonavi..."),
    End(),
};

// A 0 becomes a separator, so no button's command may have that number: the first group is Doppler
// Spectra alone, the second holds trend, waveform and CBF image. A command that is not in kMenu
// needs a row in kToolbarLabels or kToolbarIcons, or its button stays blank.
constexpr int kToolbar[] = {
    cmd::kDopplerSpectra,
    0,
    cmd::kTrendMonitor,
    cmd::kWaveformMonitor,
    cmd::kCbfImage,
    0,
    cmd::kAnatomyDisplay,
    cmd::kInsonation,
    cmd::kCardiovascular,
    cmd::kInterventions,
    0,
    cmd::kTextbook,
    0,
    cmd::kAbout,
    0,
    cmd::kSecondFftDisplay,
    cmd::kAutoregulationIndex,
    cmd::kToolbarSpare1,
    cmd::kToolbarSpare2,
    cmd::kFilePrint,
    cmd::kFileNew,
    cmd::kFileOpen,
    cmd::kFileSave,
};

// Each prompt is split at its first line feed: the part before it goes to the status bar, the part
// after it to the tooltip. For kExit these are "Quit the application;" and "Exit". A prompt
// without a line feed, such as that of kDopplerNoise, serves whole for both.
constexpr std::pair<int, std::string_view> kPrompts[] = {
    {cmd::kDopplerSpectra, " FFT display\r\nShow Doppler FFT display"},
    {cmd::kWaveformMonitor, "Waveform Monitoring \n Waveform Monitoring and Analysis"},
    {cmd::kCardiovascular, "Cardiovascular Control Center \n Cardiovascular Control Center"},
    {cmd::kAnatomyDisplay,
     "Cerebrovascular Anatomy and Pathology Display \n Cerebrovascular Anatomy and Pathology"},
    {cmd::kCbfImage, "CBF Measurement and Display \n CBF Measurement and Display"},
    {cmd::kMusicalMurmurs, "Enables simulation of Musical Murmurs (when conditions exists)"},
    {cmd::kInterventions, "Display Intervention/Maneuvers Menu \n Display Intervention/Maneuvers Menu"},
    {cmd::kTrendMonitor, "Trend Monitor \nTrend Monitor"},
    {cmd::kTextbook, "The Vadeum Interactive Book  \nThe Vadeum Window"},
    {cmd::kInsonation, "TCD Approaches \n Approaches to TCD insonation "},
    {cmd::kAutoregulationIndex, "Autoregulation Index\nAutoregulation Index Window"},
    {cmd::kSimulationTimer, "Show elapsed time of Simulation"},
    {cmd::kZaVadevud, "Emulate the Original Transcranial Doppler Instrument"},
    {cmd::kGenericInstrument, "Use a General Doppler Instrument with Color Display"},
    {cmd::kDopplerNoise, "Background noise in Doppler Instrument"},
    {cmd::kPathologyImages, "Show stenosis and other pathology on the Anatomy Display"},
    {cmd::kSecondFftDisplay, "Show FFT display\nShow Doppler FFT display"},
    {cmd::kHypoperfusionWarning, "Show Cerebral Circulation Ischemia and Infarction"},
    {cmd::kHypoperfusionWarningPatient, "Switches Hypoperfusion Warning on/off"},
    {cmd::kSpecialSettings, "Control Panel for Specialized Doppler Settings"},
    {cmd::kPaletteInvGrayscale, "Inverted Grayscale - high intensity black, low intensity white"},
    {cmd::kPaletteInvColour, "Inverse FFT Colorscale - suitable for printing"},
    {cmd::kExit, "Quit the application;\nExit"},
    {cmd::kToggleToolbar, "Show or hide the toolbar\nToggle ToolBar"},
    {cmd::kToggleStatusBar, "Show or hide the status bar\nToggle StatusBar"},
};

// Buttons without a menu item of their own.
constexpr std::pair<int, std::string_view> kToolbarLabels[] = {
    {cmd::kAnatomyDisplay, "Anatomy"},  {cmd::kTextbook, "Vadeum"}, {cmd::kSecondFftDisplay, "FFT"},
    {cmd::kAutoregulationIndex, "ARI"}, {cmd::kFilePrint, "Print"}, {cmd::kFileNew, "New"},
    {cmd::kFileOpen, "Open"},           {cmd::kFileSave, "Save"},   {cmd::kAbout, "About"},
};

constexpr std::pair<int, std::string_view> kToolbarIcons[] = {
    {cmd::kDopplerSpectra, "doppler_spectra"},
    {cmd::kTrendMonitor, "trend_monitor"},
    {cmd::kWaveformMonitor, "waveform_monitor"},
    {cmd::kCbfImage, "cbf_image"},
    {cmd::kAnatomyDisplay, "anatomy"},
    {cmd::kInsonation, "insonation"},
    {cmd::kCardiovascular, "cardiovascular_control"},
    {cmd::kInterventions, "interventions"},
    {cmd::kTextbook, "vadeum"},
    {cmd::kAbout, "about"},
    {cmd::kSecondFftDisplay, "fft_display"},
    {cmd::kAutoregulationIndex, "autoregulation_index"},
    {cmd::kFilePrint, "print"},
    {cmd::kFileNew, "file_new"},
    {cmd::kFileOpen, "file_open"},
    {cmd::kFileSave, "file_save"},
};

// Searches from the top, so the first row wins if a number is listed twice. The array size is
// deduced, which lets tables of different lengths share this one function, and an unknown number
// gives an empty view.
template <std::size_t N>
std::string_view Find(const std::pair<int, std::string_view> (&table)[N], int command) {
  for (const auto& [number, text] : table) {
    if (number == command) return text;
  }
  return {};
}

}  // namespace

// Gives the prompt with its line break still inside; StatusText and TooltipText cut out the part
// to show. Commands without a row, such as kFileOpen, give an empty view.
std::string_view CommandPrompt(int command) {
  return Find(kPrompts, command);
}

std::string_view StatusText(std::string_view prompt) {
  // Without a line feed, find returns npos and substr then takes the whole prompt.
  std::string_view status = prompt.substr(0, prompt.find('\n'));
  // Some prompts break with a carriage return and a line feed; the first must go too, so " FFT
  // display\r\n..." becomes " FFT display" with its leading space kept. The empty check is needed
  // because back() on an empty view is undefined.
  if (!status.empty() && status.back() == '\r') status.remove_suffix(1);
  return status;
}

// The result is a view into the caller's prompt and must not outlive that text. Spaces after the
// break stay, so the waveform monitor's tooltip begins with one.
std::string_view TooltipText(std::string_view prompt) {
  const std::size_t newline = prompt.find('\n');
  return newline == std::string_view::npos ? prompt : prompt.substr(newline + 1);
}

std::span<const MenuEntry> MainMenu() {
  return kMenu;
}

// The zeros are included, so callers must treat them as separators before looking up a label or
// icon.
std::span<const int> ToolbarButtons() {
  return kToolbar;
}

// Serves as the action's text only for commands the menu has not made already. kFileOpen has a row
// here, yet its action carries the menu's "&Open...".
std::string_view ToolbarLabel(int command) {
  return Find(kToolbarLabels, command);
}

// An empty result means that no icon file should be looked for.
std::string_view ToolbarIconName(int command) {
  return Find(kToolbarIcons, command);
}

}  // namespace sonavi::ui
