#include "sim/command_language.h"

// [SECTION] Text helpers and safe names
// [SECTION] Demonstration words (_dop)
// [SECTION] Wallpaper (_wallp) and textbook picture (_image)
// [SECTION] Anatomy words (_ana)
// [SECTION] The dispatcher
// [SECTION] The 3D window's reports and words

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "base/tokeniser.h"
#include "doppler/doppler_settings.h"
#include "doppler/instrument_settings.h"
#include "sim/hem_language.h"
#include "sim/panel_manager.h"
#include "sim/sim_context.h"
#include "textbook/page_reference.h"

namespace sonavi::sim {

namespace {

using std::string_view;
namespace seg = model::seg;
constexpr std::size_t kNotFound = string_view::npos;

// [SECTION] Text helpers and safe names

// A command is copied into a work buffer of this size and cut to 255
// characters; the copy also keeps the text valid while the panels it reaches
// change the strings it may have come from.
using WorkBuffer = std::array<char, kCommandChars + 1>;

string_view CopyToWork(string_view text, WorkBuffer& work) {
  // Texts come from C buffers: a NUL ends them.
  if (const std::size_t nul = text.find('\0'); nul != kNotFound) text = text.substr(0, nul);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kCommandChars));
  std::copy_n(text.data(), n, work.data());
  work[n] = '\0';
  return string_view(work.data(), n);
}

bool Contains(string_view text, string_view word) {
  return text.find(word) != kNotFound;
}

// The character at i, NUL past the end.
char At(string_view text, std::size_t i) {
  return i < text.size() ? text[i] : '\0';
}

// The text from i on, empty past the end.
string_view From(string_view text, std::size_t i) {
  return i < text.size() ? text.substr(i) : string_view();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int CountOccurrences(string_view text, string_view word, int most) {
  int n = 0;
  for (std::size_t p = text.find(word); p != kNotFound && n < most; p = text.find(word, p + word.size())) ++n;
  return n;
}

// Relative changes handed on to the demonstrations stay far from the int
// limits, so that adding them to a parameter cannot overflow.
constexpr int kMaxDelta = 1000000;
int LimitDelta(int n) {
  return std::clamp(n, -kMaxDelta, kMaxDelta);
}

// Picture and page names from command texts must name a file of their own
// folder: nothing absolute, no folder part, no "..", no control characters.
bool IsPlainFileName(string_view name) {
  if (name.empty() || Contains(name, "..")) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return textbook::ResolvePageFile({}, name).has_value();
}

// An instrument operation's warnings and redraws go to the window; its depth
// report waits for the next main step.
void HandOver(CSimContext& context, const doppler::InstrumentEvents& events) {
  if (events.depthReport != 0) context.instrument.pendingDepthReport = events.depthReport;
  if (context.panels.instrument != nullptr) context.panels.instrument->ShowEvents(events);
}

doppler::InstrumentEvents DepthSteps(CSimContext& context, int direction, int steps) {
  doppler::InstrumentEvents events;
  for (int i = 0; i < steps; ++i) {
    events.Merge(
        doppler::SetDepthStep(context.instrument.settings, context.instrument.panel, direction, true));
  }
  return events;
}

// The show digit right after a panel word: '1' shows, '0' hides, anything
// else leaves the panel alone.
void ApplyShowDigit(CSimContext& context, Panel panel, char digit) {
  if (digit == '1') SetPanelVisible(context, panel, true);
  if (digit == '0') SetPanelVisible(context, panel, false);
}

// [SECTION] Demonstration words (_dop)

constexpr int kDemoTokenLimit = 5;
constexpr int kPictureTokenLimit = 5;
constexpr int kListTokenLimit = 32;

constexpr string_view kBatAnimation = "h_bat.gif";
constexpr string_view kVortexAnimation = "h_vonkarman.gif";
constexpr std::array<string_view, 3> kBatSounds = {"h_bat1.wav", "h_bat2.wav", "h_bat3.wav"};
constexpr int kEmboliPreset = 66;
constexpr int kEmboliDemoRate = 4;
constexpr int kFirstTcdTransmitFrequency = 2000;  // kHz

void BatPictures(CSimContext& context, int n) {
  TextbookPanel* textbook = context.panels.textbook;
  if (textbook == nullptr) return;
  switch (n) {
    case 0:
      textbook->StopAnimation();
      break;
    case 1:
      textbook->ShowAnimation(kBatAnimation);
      break;
    case 2:
      textbook->SetAnimationSpeed(10);
      break;
    case 20:
      textbook->SetAnimationSpeed(100);
      break;
    case 21:
    case 22:
    case 23:
      textbook->PlaySound(kBatSounds[static_cast<std::size_t>(n - 21)]);
      break;
    case 40:
      textbook->ShowAnimation(kVortexAnimation);
      textbook->SetAnimationSpeed(10);
      break;
    default:
      break;
  }
}

void SoundOn(CSimContext& context, bool on) {
  context.instrument.sound = on;
  if (context.panels.instrument != nullptr) context.panels.instrument->RefreshSoundControl();
}

// A model-driven demonstration's mode: a change resets the model to the
// demonstration's set-up at the next beat start (a pending reset of the
// user's is kept; it resets as well).
void SetDemonstrationMode(model::CirculationModel& model, int& mode, int value) {
  if (mode != value && model.resetRequest == 0) model.resetRequest = 2;
  mode = value;
}

// One token of the demonstration list: every word it contains has its
// effect, in this order.
void DemonstrationToken(CSimContext& context, string_view w, int n) {
  Demonstrations* demo = context.panels.demonstrations;
  model::CirculationModel* model = context.model.get();
  const bool pulsedWave = demo != nullptr && demo->PulsedWaveActive();
  const bool angle = demo != nullptr && demo->AngleActive();

  if (Contains(w, "velo") && demo != nullptr) demo->AddObjectVelocity(LimitDelta(n));
  if (Contains(w, "bati")) BatPictures(context, n);
  if (Contains(w, "dddd") && pulsedWave && n != 0) demo->StepSampleDepth(n > 0 ? 500 : -500);
  if (Contains(w, "dabs") && pulsedWave && n >= 3501 && n <= 7999) demo->SetSampleDepth(n);
  if (Contains(w, "aprf") && pulsedWave && n >= 251 && n <= 599) demo->SetPulseInterval(n);
  if (Contains(w, "dprf") && pulsedWave && n != 0) demo->StepPulseInterval(n > 0 ? -50 : 50);
  if (Contains(w, "freq") && n >= 10 && n <= 80) context.instrument.requestedTransmitFrequency = n * 100;
  if (Contains(w, "zero")) HandOver(context, doppler::SetZeroOffset(context.instrument.settings, n));
  if (Contains(w, "sound")) SoundOn(context, n != 0);
  if (Contains(w, "vabs") && demo != nullptr) demo->SetObjectVelocity(LimitDelta(n));
  if (Contains(w, "velp") && demo != nullptr && n >= 0 && n <= 5) {
    if (demo->ProfileActive()) {
      demo->SetProfileMode(n);
    } else if (n != 0) {  // stopping what does not run does nothing
      demo->StartProfile();
      if (n != 1) demo->SetProfileMode(n);
    }
  }
  if (Contains(w, "angle") && angle) demo->SetAngle(LimitDelta(n));
  if (Contains(w, "dangl") && angle) demo->ChangeAngle(LimitDelta(n));
  if (Contains(w, "initpw") && demo != nullptr) {
    // A second start request while it runs is the way out of it.
    if (demo->PulsedWaveActive()) {
      demo->StopPulsedWave();
    } else {
      demo->StartPulsedWave();
    }
  }
  if (Contains(w, "initin") && demo != nullptr && !demo->AngleActive()) demo->StartAngle();
  if (Contains(w, "initvp") && demo != nullptr) {
    demo->StopAll();
    if (!demo->ProfileActive()) demo->StartProfile();
  }
  if ((Contains(w, "initny") || Contains(w, "initmu")) && demo != nullptr) demo->StopAll();
  if (Contains(w, "nyqu") && model != nullptr) {
    SetDemonstrationMode(*model, model->aliasingDemoMode, 2);
    if (demo != nullptr) demo->MarkAliasingActive();
  }
  if (Contains(w, "turb") && model != nullptr) {
    SetDemonstrationMode(*model, model->turbulenceDemoMode, 2);
    if (demo != nullptr) demo->MarkTurbulenceActive();
  }
  if (Contains(w, "music") && model != nullptr) {
    if (demo == nullptr || !demo->TurbulenceActive())
      SetDemonstrationMode(*model, model->turbulenceDemoMode, 2);
    model->SetMusicalMurmur(n);
    if (demo != nullptr) {
      demo->NoteMusicalMurmurLevel(n);
      demo->MarkTurbulenceActive();
    }
  }
  if (Contains(w, "initem")) {
    if (demo != nullptr) demo->StopAll();
    context.RequestInstrumentPreset(kEmboliPreset);
    context.SetEmboliRate(kEmboliDemoRate);
    if (demo != nullptr) demo->MarkEmboliActive();
  }
  if (Contains(w, "emba") && n >= 1 && n <= 99) context.embolusGain = n;
  if (Contains(w, "clip") && n >= 1 && n <= 400) context.embolusClip = n * 100;
  if (Contains(w, "sweep") && n >= 1 && n <= 4) context.instrument.settings.sweep = n;
  if (Contains(w, "urdo")) {
    context.instrument.requestedTransmitFrequency = kFirstTcdTransmitFrequency;
    ShowForFirstTcdInstrument(context);
    SoundOn(context, true);
  }
  if (Contains(w, "gene")) {
    context.instrument.style = doppler::SpectralDisplay::kGenericStyle;
    ApplyPanel(context, Panel::kInstrument);
    SoundOn(context, true);
  }
  if (Contains(w, "exit") && demo != nullptr) demo->StopAll();
}

void ExecuteDemonstrationCommands(CSimContext& context, string_view list) {
  for (int k = 0; k < kDemoTokenLimit; ++k) {
    const base::Token token = base::Tokenise(k, list);
    DemonstrationToken(context, token.keyword, token.value);
    if (!token.more) break;
  }
}

// [SECTION] Wallpaper (_wallp) and textbook picture (_image)

constexpr int kMaxPictureNameChars = 60;
constexpr int kMinWallpaperNameChars = 4;
constexpr int kMinImageNameChars = 3;

// The name after "name=", up to '}' or a space, at most 60 characters; empty
// without "name=".
string_view ReadPictureName(string_view text) {
  constexpr string_view kNameMark = "name=";
  const std::size_t mark = text.find(kNameMark);
  if (mark == kNotFound) return {};
  const string_view rest = text.substr(mark + kNameMark.size());
  const std::size_t end = std::min(rest.find_first_of("} "), rest.size());
  return rest.substr(0, std::min(end, static_cast<std::size_t>(kMaxPictureNameChars)));
}

void ExecuteWallpaperCommands(CSimContext& context, string_view list) {
  const string_view name = ReadPictureName(list);
  if (name.size() < static_cast<std::size_t>(kMinWallpaperNameChars) || !IsPlainFileName(name)) return;
  context.wallpaper.name.assign(name);
  for (int k = 0; k < kPictureTokenLimit; ++k) {
    const base::Token token = base::Tokenise(k, list);
    const int n = token.value;
    if (Contains(token.keyword, "xpos")) context.wallpaper.x = n;
    if (Contains(token.keyword, "ypos")) context.wallpaper.y = n;
    if (Contains(token.keyword, "zoom") && n >= 26 && n <= 499) context.wallpaper.zoom = n * 10;  // per mille
    if (Contains(token.keyword, "delay")) context.wallpaper.delay = n;                            // ticks
    if (!token.more) break;
  }
}

void ExecuteImageCommands(CSimContext& context, string_view list) {
  const string_view name = ReadPictureName(list);
  if (name.size() < static_cast<std::size_t>(kMinImageNameChars) || !IsPlainFileName(name)) return;
  int height = 0;
  for (int k = 0; k < kPictureTokenLimit; ++k) {
    const base::Token token = base::Tokenise(k, list);
    if (Contains(token.keyword, "ysize")) height = token.value;
    if (!token.more) break;
  }
  if (height > 0 && context.panels.textbook != nullptr) context.panels.textbook->ShowPicture(name, height);
}

// [SECTION] Anatomy words (_ana)

void ExecuteAnatomyCommands(AnatomyDisplay& anatomy, string_view list) {
  constexpr int kLeft = 0, kRight = 1;
  struct Highlight {
    string_view word;
    int code;
  };
  constexpr Highlight kHighlights[] = {
      {"anter", seg::kA1L}, {"vertr", seg::kVaR}, {"basil", seg::kBasilar}, {"icast", seg::kIcaSite1L}};
  for (int k = 0; k < kListTokenLimit; ++k) {
    const base::Token token = base::Tokenise(k, list);
    const string_view w = token.keyword;
    const int n = token.value;
    // Every word is tested on every token.
    if (Contains(w, "ccal") && n >= 0 && n <= 2) anatomy.CompressCarotid(kLeft, n);
    if (Contains(w, "ccar") && n >= 0 && n <= 2) anatomy.CompressCarotid(kRight, n);
    if (Contains(w, "probe") && n >= 0 && n <= 7) anatomy.SetProbePosition(n);
    for (const Highlight& h : kHighlights) {
      if (Contains(w, h.word) && n >= 0 && n <= 7) anatomy.HighlightSegment(h.code, n);
    }
    if (Contains(w, "reset")) anatomy.ResetSelections();
    if (Contains(w, "hide")) anatomy.HidePathologyPictures(n > 0);
    if (!token.more) break;
  }
}

// [SECTION] The dispatcher

constexpr int kRcbfOffsetFromTextbookRight = 220;
constexpr int kWideInstrumentMargin = 25;
constexpr int kWideInstrumentHeight = 482;       // newer window frames
constexpr int kWideInstrumentHeightOld = 470;    // older frames
constexpr int kCardiovascularOffsetX = 2;        // from the textbook's left edge
constexpr int kCardiovascularOffsetY = 40;       // below the textbook's top
constexpr int kMinPictureAreaForPlacement = 10;  // pixels

void ShowInstrumentAtSize(CSimContext& context, float factor) {
  context.instrument.displaySizeFactor = factor;
  InstrumentWindow* instrument = context.panels.instrument;
  if (instrument != nullptr) {
    instrument->SetSizeFactor(factor);
    if (factor > 1.5f && context.panels.textbook != nullptr) {
      const int width =
          std::max(0, context.screenWidth - context.panels.textbook->PageRight() - kWideInstrumentMargin);
      instrument->Resize(width, context.newerFrames ? kWideInstrumentHeight : kWideInstrumentHeightOld);
    }
  }
  if (!PanelVisible(context, Panel::kInstrument)) SetPanelVisible(context, Panel::kInstrument, true);
}

// The chain of step 10: only the first word found acts.
void FftChain(CSimContext& context, string_view text) {
  if (const std::size_t p = text.find("_image"); p != kNotFound) {
    ExecuteImageCommands(context, From(text, p + 7));
  } else if (Contains(text, "_fftdir")) {
    HandOver(context, doppler::ToggleDirection(context.instrument.settings));
  } else if (Contains(text, "_fftpti")) {
    // Recognised; it changes nothing.
  } else if (Contains(text, "_fftpi") || Contains(text, "_fftvel")) {
    context.instrument.special.pi = Contains(text, "_fftpi");
    if (context.panels.specialSettings != nullptr) context.panels.specialSettings->Refresh();
  } else if (const std::size_t f = text.find("_fft"); f != kNotFound) {
    // The list starts after a form such as "_fft1{".
    const string_view list = From(text, f + 6);
    HandOver(context,
             doppler::ExecuteInstrumentCommands(list, context.instrument.settings, context.instrument.panel));
    // The instrument leaves "sweep" to us.
    for (int k = 0; k < doppler::kCommandTokenLimit; ++k) {
      const base::Token token = base::Tokenise(k, list);
      if (Contains(token.keyword, "sweep") && token.value >= 1 && token.value <= 4) {
        context.instrument.settings.sweep = token.value;
      }
      if (!token.more) break;
    }
  }
}

// _wav and _trd: the show digit, then the list after "{" for the monitor.
template <typename Monitor>
void MonitorWord(CSimContext& context, string_view text, std::size_t p, Panel panel,
                 Monitor* Panels::*monitor) {
  ApplyShowDigit(context, panel, At(text, p + 4));
  // Re-read: a waveform monitor whose window cannot be made is gone now.
  Monitor* m = context.panels.*monitor;
  if (m != nullptr && At(text, p + 5) == '{') m->ExecuteCommands(From(text, p + 6));
}

void InsonationWord(CSimContext& context, string_view text, std::size_t p) {
  const char digit = At(text, p + 4);
  if (context.panels.insonation != nullptr) {
    if (digit == '1' && !context.panelState.insonationWindowShown) ToggleInsonationWindow(context);
    if (digit == '0' && context.panelState.insonationWindowShown) ToggleInsonationWindow(context);
    if (At(text, p + 5) == '{') context.panels.insonation->ExecuteWindowCommand(From(text, p + 6));
  }
  if (const std::size_t v = text.find("view"); v != kNotFound) {
    // The suboccipital (2) and extracranial (4) approaches look at flow
    // coming toward the probe from the other side.
    const char approach = At(text, v + 4);
    const int direction = approach == '2' || approach == '4' ? 1 : 0;
    HandOver(context, doppler::SetDirection(context.instrument.settings, direction));
  }
}

// Returns whether the word had an effect: a token of its list was taken or
// the control panel was placed.
bool HemWord(CSimContext& context, string_view text, std::size_t p) {
  bool effect = false;
  if (At(text, p + 5) == '{' && context.model != nullptr) {
    effect = ExecuteHemCommands(From(text, p + 6), *context.model, &context) > 0;
  }
  TextbookPanel* textbook = context.panels.textbook;
  SimplePanel* control = context.panels.cardiovascular;
  if (Contains(text, "cactr1") && textbook != nullptr && control != nullptr && control->Exists() &&
      textbook->PictureHeight() > kMinPictureAreaForPlacement) {
    control->Place(textbook->Left() + kCardiovascularOffsetX, textbook->Top() + kCardiovascularOffsetY, -1,
                   -1);
    effect = true;
  }
  return effect;
}

// [SECTION] The 3D window's reports and words

struct VesselPattern {
  string_view text;  // a trailing space belongs to the pattern
  int code;          // base segment code, left side
};

// Search order: a pattern found earlier takes an earlier slot.
constexpr VesselPattern kVesselPatterns[] = {
    {"ICA ", seg::kIcaL},       {"MCA ", seg::kMcaL},      {"MCD ", seg::kMca3L},
    {"ACA ", seg::kA1L},        {"ACCP", seg::kA1R},       {"ACOA", seg::kAcoa},
    {"PCCP", seg::kP1R},        {"PCA ", seg::kP1L},       {"PCOA ", seg::kPcoaL},
    {"BASA", seg::kBasilar},    {"PCID ", seg::kPcaL},  //
    {"ACID ", seg::kAcaL},      {"ACCD", seg::kAcaR},      {"MCa ", seg::kMcaSiteA},
    {"MCb ", seg::kMcaSiteC},   {"OPHTA", seg::kOphtL},    {"ECCA", seg::kCcaL},
    {"EICS", seg::kIcaSite1L},  {"EICB", seg::kIcaSite2L}, {"EECA", seg::kEcaL},
    {"VAAL", seg::kVa2L},  //
    {"VAAR", seg::kVa2R},       {"VAEL", seg::kVa2L},      {"VAER", seg::kVa2R},
    {"VACL", seg::kVa2L},       {"VACR", seg::kVa2R},      {"PICL", seg::kBrainstemL},
    {"PICR", seg::kBrainstemR}, {"PCCD", seg::kPcaR},      {"MCC", seg::kMcaR},
    {"PCOC", seg::kPcoaR},      {"SUB", seg::kSubL},       {"AXI", seg::kArmL},
    {"EICI", seg::kSiphonL},
};

constexpr int kFilledSlotLimit = 3;
constexpr int kNumberWindow = 32;  // characters after a pattern that hold its three numbers
constexpr int kMaxDepthSteps = 40;
constexpr int kDepthTolerance = 10;  // tenths of a millimetre
constexpr int kMaxButtonDepthSteps = 7;

// Reads a run of digits at i, saturating well inside the int range.
int ReadDigits(string_view text, std::size_t& i, std::size_t end) {
  constexpr int kCap = 999999999;
  int v = 0;
  for (; i < end && IsDigit(text[i]); ++i) v = v >= kCap / 10 ? kCap : v * 10 + (text[i] - '0');
  return v;
}

// The first three runs of digits within the window after a pattern; missing
// ones are 0.
std::array<int, 3> ReadThreeNumbers(string_view text, std::size_t from) {
  std::array<int, 3> numbers{};
  const std::size_t end = std::min(text.size(), from + kNumberWindow);
  std::size_t found = 0;
  for (std::size_t i = from; i < end && found < numbers.size();) {
    if (IsDigit(text[i])) {
      numbers[found++] = ReadDigits(text, i, end);
    } else {
      ++i;
    }
  }
  return numbers;
}

doppler::SampleVolumeSlot SlotOfPattern(CSimContext& context, const VesselPattern& pattern,
                                        const std::array<int, 3>& n, bool right) {
  doppler::SampleVolumeSlot slot;
  int code = pattern.code;
  slot.depthFraction = static_cast<float>(n[0] & 511) / 400.0f;
  slot.cosine = static_cast<float>(std::cos(n[1] / 57.29));  // degrees
  slot.position = n[2] <= 100 ? static_cast<float>(n[2] / 100.1) : 0.5f;
  if (code == seg::kCcaL) {
    // The common carotid: the far end of the report's range is its second part.
    if (n[2] > 60) code = seg::kCca2L;
    if (n[2] < 20) slot.position = 0.5f;
  }
  if (code == seg::kBasilar || code == seg::kAcoa) {
    // The midline vessels keep their code; seen from the right they run the other way.
    if (right) slot.cosine = -slot.cosine;
  } else if (right) {
    code ^= 1;
  }
  if (code == seg::kMca3L || code == seg::kMca3R) slot.position = 0.9f;
  if (context.model != nullptr) {
    const float lumen = context.model->RemainingLumenFraction(code);
    if (lumen < 0.99f) slot.depthFraction *= lumen;
  }
  slot.segment = code;
  return slot;
}

// The depth the report carries ("depth470"), in tenths of a millimetre; 0
// when there is none.
int ReportedDepth(string_view text) {
  constexpr string_view kDepthWord = "depth";
  for (std::size_t p = text.find(kDepthWord); p != kNotFound; p = text.find(kDepthWord, p + 1)) {
    std::size_t i = p + kDepthWord.size();
    if (IsDigit(At(text, i))) return ReadDigits(text, i, text.size());
  }
  return 0;
}

// The instrument follows the depth the 3D window chose. These steps are not
// the user's: announced as depth steps they would move the anatomy display's
// marker on to the next labelled point, whose aim would move the depth again,
// and so on down the line. The 3D window hears the depth the instrument shows.
void MoveDepthToward(CSimContext& context, int target) {
  doppler::InstrumentEvents events;
  int steps = 0;
  auto current = [&context] { return doppler::DisplayedDepthTenths(context.instrument.settings.depth); };
  for (; steps < kMaxDepthSteps && target - current() > kDepthTolerance; ++steps) {
    events.Merge(doppler::SetDepthStep(context.instrument.settings, context.instrument.panel, +1, false));
  }
  for (; steps < kMaxDepthSteps && current() - target > kDepthTolerance; ++steps) {
    events.Merge(doppler::SetDepthStep(context.instrument.settings, context.instrument.panel, -1, false));
  }
  if (steps == 0) return;
  HandOver(context, events);
  context.SendDepthToInsonationWindow();
}

void ExecuteArteryReport(CSimContext& context, string_view text, std::size_t a) {
  context.orbitalInsonation = false;
  context.lastArteryCommand.assign(text);
  doppler::SampleVolumeSlots slots{};
  if (At(text, a + 10) == '0') {
    // No vessel in the sample volume.
    context.slots = slots;
    context.SetSampleVolumeSlots(slots);
    return;
  }
  const bool right = At(text, a + 8) == 'R';
  const string_view report = text.substr(a);
  AnatomyDisplay* anatomy = context.panels.anatomy;
  int filled = 0;
  for (const VesselPattern& pattern : kVesselPatterns) {
    if (filled == kFilledSlotLimit) break;
    const std::size_t p = report.find(pattern.text);
    if (p == kNotFound) continue;
    if (context.panelState.insonationWindowShown && anatomy != nullptr) anatomy->SetOverlayFlag(0);
    if (pattern.code == 32 || pattern.code == 16) context.orbitalInsonation = true;
    const std::array<int, 3> n = ReadThreeNumbers(report, p + pattern.text.size());
    slots[static_cast<std::size_t>(filled++)] = SlotOfPattern(context, pattern, n, right);
  }
  context.slots = slots;
  context.SetSampleVolumeSlots(slots);

  const int target = ReportedDepth(text);
  if (target >= 201 && target <= 1199) MoveDepthToward(context, target);
}

// ".htm" and "browse": the whole text is a page link.
void OpenLink(CSimContext& context, string_view link, bool showTextbook) {
  TextbookPanel* textbook = context.panels.textbook;
  if (textbook == nullptr || !IsPlainFileName(link)) return;
  if (showTextbook && !PanelVisible(context, Panel::kTextbook))
    SetPanelVisible(context, Panel::kTextbook, true);
  textbook->OpenPage(link);
}

}  // namespace

int ExecuteCommand(CSimContext& context, std::string_view command) {
  WorkBuffer work;
  const string_view text = CopyToWork(command, work);
  int effects = 0;

  if (Contains(text, "close")) {
    // The textbook's close box has already hidden its window.
    SetPanelVisible(context, Panel::kTextbook, false);
    ++effects;
  }
  if (Contains(text, "_fft0")) {
    if (PanelVisible(context, Panel::kInstrument)) SetPanelVisible(context, Panel::kInstrument, false);
    ++effects;
  }
  if (Contains(text, "_fft1")) {
    ShowInstrumentAtSize(context, 1.0f);
    ++effects;
  }
  if (Contains(text, "_fft2")) {
    ShowInstrumentAtSize(context, 2.0f);
    ++effects;
  }
  if (const std::size_t p = text.find("_cbf"); p != kNotFound) {
    // Every digit but '1' hides.
    SetPanelVisible(context, Panel::kRcbf, At(text, p + 4) == '1');
    RcbfImage* rcbf = context.panels.rcbf;
    TextbookPanel* textbook = context.panels.textbook;
    if (PanelVisible(context, Panel::kRcbf) && rcbf != nullptr && rcbf->Exists() && textbook != nullptr) {
      rcbf->MoveTo(textbook->Left() + textbook->Width() - kRcbfOffsetFromTextbookRight, textbook->Top());
    }
    ++effects;
  }
  if (const std::size_t p = text.find("_int"); p != kNotFound) {
    SetPanelVisible(context, Panel::kInterventions, At(text, p + 4) == '1');
    ++effects;
  }
  if (const std::size_t p = text.find("_wtch"); p != kNotFound) {
    if (!PanelVisible(context, Panel::kTimerBar)) SetPanelVisible(context, Panel::kTimerBar, true);
    if (At(text, p + 5) == '{' && context.timerBar.ExecuteCommandText(From(text, p + 6)) &&
        context.panels.timerBar != nullptr) {
      context.panels.timerBar->Refresh();
    }
    ++effects;
  }
  if (const std::size_t p = text.find("_dop"); p != kNotFound) {
    ExecuteDemonstrationCommands(context, From(text, p + 5));
    ++effects;
  }
  if (const std::size_t p = text.find("_wallp"); p != kNotFound) {
    ExecuteWallpaperCommands(context, From(text, p + 7));
    ++effects;
  }
  if (Contains(text, "_image") || Contains(text, "_fft")) {
    FftChain(context, text);
    ++effects;
  }
  if (const std::size_t p = text.find("_wav"); p != kNotFound) {
    MonitorWord(context, text, p, Panel::kWaveform, &Panels::waveform);
    ++effects;
  }
  if (const std::size_t p = text.find("_trd"); p != kNotFound) {
    MonitorWord(context, text, p, Panel::kTrend, &Panels::trend);
    ++effects;
  }
  if (const std::size_t p = text.find("_ani"); p != kNotFound) {
    InsonationWord(context, text, p);
    ++effects;
  }
  if (const std::size_t p = text.find("_hem"); p != kNotFound) {
    if (HemWord(context, text, p)) ++effects;
  }
  if (const std::size_t p = text.find("_ana"); p != kNotFound) {
    ApplyShowDigit(context, Panel::kAnatomy, At(text, p + 4));
    if (context.panels.anatomy != nullptr && At(text, p + 5) == '{') {
      ExecuteAnatomyCommands(*context.panels.anatomy, From(text, p + 6));
    }
    ++effects;
  }
  context.pendingCommand.clear();
  return effects;
}

void ExecuteArteryCommand(CSimContext& context, std::string_view command) {
  WorkBuffer work;
  const string_view text = CopyToWork(command, work);

  // An empty report ends only its own part: a button word that came in the
  // same main step still counts.
  // Several reports can gather in one main step (showing the window, then a
  // new approach): the newest describes where the sample volume is now. The
  // depth it asks for is read from the whole text.
  if (const std::size_t a = text.rfind("arteria_"); a != kNotFound) ExecuteArteryReport(context, text, a);

  if (AnatomyDisplay* anatomy = context.panels.anatomy; anatomy != nullptr) {
    if (Contains(text, "dirt+")) anatomy->SetOverlayFlag(0);
    if (Contains(text, "dirt-")) anatomy->SetOverlayFlag(1);
  }

  if (Contains(text, ".htm")) {
    OpenLink(context, text, true);
  } else if (Contains(text, "browse")) {
    OpenLink(context, text, false);
  } else if (Contains(text, "3don")) {
    context.stereoEnabled = true;
  } else if (Contains(text, "3doff")) {
    context.stereoEnabled = false;
  } else if (Contains(text, "close")) {
    if (context.panelState.insonationWindowShown) {
      ToggleInsonationWindow(context);
      SetPanelVisible(context, Panel::kAnatomy, true);
    }
  } else if (const int deeper = CountOccurrences(text, "depth+", kMaxButtonDepthSteps); deeper > 0) {
    HandOver(context, DepthSteps(context, +1, deeper));
  } else if (const int shallower = CountOccurrences(text, "depth-", kMaxButtonDepthSteps); shallower > 0) {
    HandOver(context, DepthSteps(context, -1, shallower));
  }
}

}  // namespace sonavi::sim
