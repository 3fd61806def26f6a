#pragma once

// The panels as the simulation context, the command language and the panel
// manager see them: one small interface per panel role, holding only the
// operations those callers use. The program's windows implement them; tests
// and the headless runner implement them with small stand-ins. A panel that
// does not exist is a null pointer, and every caller skips it.
//
// Visibility is not asked of a window: the panel flags (PanelFlags in
// panel_table.h) are what the program believes is shown, and Show(bool)
// makes a window agree.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "doppler/instrument_settings.h"
#include "doppler/spectral_display.h"
#include "model/circulation_model.h"

namespace sonavi::sim {

// The main view and the services of the program around the panels.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // Re-arms timer 1 with a period in milliseconds; false when the timer
  // cannot be installed.
  virtual bool SetTimerInterval(int milliseconds) = 0;
  // Shows a picture of the picture folder as the view's background at (x, y)
  // with a zoom in per mille, and repaints. A missing picture keeps the old.
  virtual void ShowBackground(std::string_view pictureName, int x, int y, int zoomPerMille) = 0;
  // The shared palette, pens, brushes and fonts, made once before start-up.
  virtual void CreateSharedObjects() = 0;
  virtual void Beep() = 0;
  // A warning box with an OK button.
  virtual void ShowWarning(std::string_view caption, std::string_view text) = 0;
  // A modal question with Yes and No; true for Yes. Timer ticks keep running
  // while it is open, so OnTimerTick may be entered again from inside.
  virtual bool AskYesNo(std::string_view caption, std::string_view text) = 0;
};

// The Doppler instrument window. Its settings, spectral image and ring are
// engine state held by the context; the window shows them.
class InstrumentWindow {
 public:
  virtual ~InstrumentWindow() = default;
  // Makes the window; the context has initialised the instrument's settings
  // (InitializeInstrument) and the display's style just before.
  virtual void Create() = 0;
  virtual void PlaceAt(int x, int y) = 0;
  // Shows without taking the keyboard focus, or hides.
  virtual void Show(bool show) = 0;
  // The display size factor (1.0 or 2.0) and, for 2.0, the new size of the
  // window and its display area.
  virtual void SetSizeFactor(float factor) = 0;
  virtual void Resize(int width, int height) = 0;
  // After an instrument operation made elsewhere (a command, the wheel, the
  // power warning): show its warnings and beep, redraw what it names.
  virtual void ShowEvents(const doppler::InstrumentEvents& events) = 0;
  // The instrument's style changed: rebuild the control set of the new style
  // and lay the display out again for the window's new size.
  virtual void StyleChanged() = 0;
  // Draws what a batch of spectral columns produced (strips, legend, digits).
  virtual void ShowBatch(const doppler::SpectralBatch& batch) = 0;
  // The depth - PRF warning's countdown ran out: hide its window.
  virtual void HideDepthPrfWarning() {}
  // The sound on/off control follows the instrument's sound flag.
  virtual void RefreshSoundControl() = 0;
  // The window's right edge, in screen pixels (the special settings sit
  // beside it).
  virtual int RightEdge() const = 0;
  // Releases the drawing resources before the window is destroyed.
  virtual void ReleaseResources() = 0;
  virtual void Destroy() = 0;
};

// The anatomy and pathology display.
class AnatomyDisplay {
 public:
  // The requests the panel manager and the menu post (the display's queue
  // knows more; anatomy/anatomy_display.h names them all). The size
  // requests are the size percentage itself.
  static constexpr int kRedrawRequest = 0;
  static constexpr int kHideRequest = 1;

  virtual ~AnatomyDisplay() = default;
  virtual void Create() = 0;
  virtual void PlaceAt(int x, int y) = 0;
  virtual void Show(bool show) = 0;
  // The start gate of the main step: the display has painted at least once.
  virtual bool HasPainted() const = 0;
  // Redraws the picture; fullRedraw marks both layers for redrawing first.
  virtual void RefreshPicture(bool fullRedraw) = 0;
  // Posts a request with its value to the display's request queue
  // (0 = redraw request; 96 carries the drawn insonation angle in degrees).
  virtual void PostRequest(int request, int value) = 0;
  // The instrument's depth changed by one step (+1 deeper, -1 shallower)
  // while the insonation window is not shown: the sample-volume marker moves.
  virtual void DepthStepped(int direction) = 0;
  // Lets the display refresh the instrument when the model reports a change
  // of the insonated anatomy.
  virtual void RefreshInstrumentOnAnatomyChange() = 0;
  // The pending animation request (" _ani2{*ACCP40}"), empty when none;
  // taking it clears it.
  virtual std::string TakeAnimationRequest() = 0;
  // 0: the probe was placed by hand; 1: by the display's animation.
  virtual void SetOverlayFlag(int flag) = 0;
  // The anatomy sub-language's words.
  // side 0 left, 1 right; mode 0 on, 1 off, 2 toggle.
  virtual void CompressCarotid(int side, int mode) = 0;
  virtual void SetProbePosition(int position) = 0;
  virtual void HighlightSegment(int code, int value) = 0;
  virtual void ResetSelections() = 0;
  virtual void HidePathologyPictures(bool hide) = 0;
  // What the main window's menu shows and switches: the size percentage
  // (100, 150 or 200; 0 while hidden), the pathology pictures, the pathology
  // list and the artery labels.
  virtual int SizePercent() const { return 0; }
  virtual bool PathologyPicturesShown() const { return false; }
  virtual bool PathologyListShown() const { return false; }
  virtual bool ArteryLabelsShown() const { return false; }
  virtual void TogglePathologyList() {}
  virtual void ToggleArteryLabels() {}
  virtual void Destroy() = 0;
};

// The 3D insonation window.
class InsonationWindowPanel {
 public:
  virtual ~InsonationWindowPanel() = default;
  virtual void Create() = 0;
  // The report text of this main step, empty when there is none (the window
  // then does its idle work). The caller empties the buffer with ClearReport.
  virtual std::string TakeReport() = 0;
  virtual void ClearReport() = 0;
  // The window's own command words ("dep500_", "*ACCP40", "view2" ...).
  virtual void ExecuteWindowCommand(std::string_view text) = 0;
  // The selector character of an animation request ('2' .. '8', 'B', 'C').
  virtual void RequestApproach(char selector) = 0;
  // Initialisation before the first showing (placement at (2, 300)).
  virtual void InitializeOnce() = 0;
  // Shows or hides; false when the window could not be shown.
  virtual bool Show(bool show) = 0;
  // The anaglyph (stereo) mode, for the menu's check mark.
  virtual bool StereoOn() const { return false; }
  // Whether the window can be shown at all (the menu item is greyed if not).
  virtual bool CanShow() const { return true; }
  virtual void Destroy() = 0;
};

// The textbook (Vadeum).
class TextbookPanel {
 public:
  virtual ~TextbookPanel() = default;
  virtual void Create() = 0;
  virtual void Show(bool show) = 0;
  virtual void Activate() = 0;
  // The first showing: the textbook places itself.
  virtual void PlaceTextbook() = 0;
  virtual void SetTextbookWidth(int width, int height) = 0;
  // Writes the contents page from the page folder's titles.
  virtual void BuildContents() = 0;
  // Opens a page link ("c_willis.htm#mca"); the caller has checked the name.
  virtual void OpenPage(std::string_view link) = 0;
  virtual void IdleWork() = 0;
  // 1: Back, 2: Next.
  virtual void ExtraButton(int button) = 0;
  // pixels > 0 toward the page's end.
  virtual void ScrollPage(int pixels) = 0;
  // The newest queued command text, empty when none; taking it clears it.
  virtual std::string TakePendingCommand() = 0;
  // Window geometry in screen pixels.
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual int Width() const = 0;
  // The right edge of the page area.
  virtual int PageRight() const = 0;
  // The picture area: its height, a picture loaded into it, animations and
  // sounds. Names are plain file names, checked by the caller.
  virtual int PictureHeight() const = 0;
  virtual void ShowPicture(std::string_view pictureName, int height) = 0;
  virtual void StopAnimation() = 0;
  virtual void ShowAnimation(std::string_view animationName) = 0;
  virtual void SetAnimationSpeed(int speed) = 0;
  virtual void PlaySound(std::string_view soundName) = 0;
  virtual void Destroy() = 0;
  // For the demonstrations: the picture area's height (0 ... 399), its
  // picture from the image folder (false when it cannot be read), drawing it
  // whole or in part at (2 + x, 38 + y), the page laid out again, and the
  // page area's top T and right R in client pixels.
  virtual void SetPictureHeight(int height) = 0;
  virtual bool LoadAreaPicture(std::string_view pictureName) = 0;
  virtual void DrawAreaPicture() = 0;
  virtual void DrawAreaPicturePart(int x, int y, int width, int height) = 0;
  virtual void LayoutPage() = 0;
  virtual int PageTop() const = 0;
  // A scroll is waiting for the page's delayed layout, which will paint
  // over the picture area.
  virtual bool LayoutPending() const = 0;
};

// A monitor channel's label: the text of its selector box.
using MonitorLabel = model::FixedText<32>;

// The trend monitor's eight channel slots as the waveform monitor takes them
// over: slot 0 a segment index, slots 1 to 3 monitor codes, 255 = off; the
// labels, the angle cosine of the insonated segment, and the values the beat
// means substitute (arterial pCO2, the cpre value, the CVR normaliser).
struct MonitorChannelSet {
  static constexpr int kSlots = 8;
  std::array<int, kSlots> codes{34, 255, 255, 64, 255, 255, 255, 255};
  std::array<MonitorLabel, kSlots> labels{};
  float angleCosine = 1.0f;
  float arterialPaco2 = 0.0f;
  float cpreValue = 0.0f;
  float cvrNormaliser = 55.0f;
};

// The trend monitor.
class TrendMonitor {
 public:
  virtual ~TrendMonitor() = default;
  virtual void Create() = 0;
  virtual void PlaceAt(int x, int y) = 0;
  // Shows without taking the keyboard focus, or hides.
  virtual void Show(bool show) = 0;
  // The first showing: layout enabled and run once.
  virtual void LayoutTrend() = 0;
  virtual void SetArterialPaco2(float paco2) = 0;
  virtual void SetInsonatedSegment(const model::InsonatedSegmentRecord& record) = 0;
  virtual void MarkBeat() = 0;
  virtual void RecordSample(const model::ModelSample& sample) = 0;
  // The channel selections (monitor codes of slots 1..3, 255 = off), copied
  // into the model's recording inputs.
  virtual std::array<int, 3> ChannelSelections() const = 0;
  virtual void SetPolarity(float polarity) = 0;
  // The eight-slot channel set the waveform monitor takes over; by default
  // slot 0 off and the selections in slots 1 to 3.
  virtual MonitorChannelSet Channels() const {
    MonitorChannelSet set;
    set.codes[0] = 255;
    const std::array<int, 3> selections = ChannelSelections();
    for (int i = 0; i < 3; ++i)
      set.codes[static_cast<std::size_t>(i + 1)] = selections[static_cast<std::size_t>(i)];
    return set;
  }
  // The angle cosine of the insonated segment the velocity is corrected by.
  virtual float AngleCosine() const { return 1.0f; }
  // The trend monitor's words, the text after the brace.
  virtual void ExecuteCommands(std::string_view list) = 0;
  virtual void Destroy() = 0;
};

// The waveform monitor. Its window is made on its first showing.
class WaveformMonitor {
 public:
  virtual ~WaveformMonitor() = default;
  // Creates the window; false when it cannot be made.
  virtual bool Create() = 0;
  virtual bool Exists() const = 0;
  // Placement at (1, 300), half the screen wide less 10, 400 high, hidden;
  // the display marked for a full redraw.
  virtual void PlaceWaveWindow() = 0;
  virtual void Show(bool show) = 0;
  virtual void SetActive() = 0;
  virtual void LayoutWave() = 0;
  // The skip request a layout raises (every one but the first of the run);
  // clearing it clears its companion flag too.
  virtual bool SkipRequested() const = 0;
  virtual void ClearSkipRequest() = 0;
  virtual void SetNewBeat() = 0;
  virtual void RecordWaveSample(const model::ModelSample& sample) = 0;
  virtual void SetPolarity(float polarity) = 0;
  // The trend monitor's angle cosine, given every main step.
  virtual void SetAngleCosine(float /*cosine*/) {}
  // Takes over the trend monitor's channel selections and labels.
  virtual void AdoptChannels(const TrendMonitor& trend) = 0;
  virtual void ExecuteCommands(std::string_view list) = 0;
  virtual void Destroy() = 0;
};

// The rCBF image. Its window is made on its first showing.
class RcbfImage {
 public:
  virtual ~RcbfImage() = default;
  virtual bool Exists() const = 0;
  // Creates the window at (x, y) sized to its image plus the frame.
  virtual void Create(int x, int y) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void Show(bool show) = 0;
  // Copies the model's regional flow values and redraws.
  virtual void UpdateFlows(const model::CirculationModel& model) = 0;
  virtual void Destroy() = 0;
};

// The simulation timer bar's window; its clock and texts are engine state
// (TimerBarState) held by the context.
class TimerBarWindow {
 public:
  virtual ~TimerBarWindow() = default;
  virtual void Create() = 0;
  virtual void Show(bool show) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // Writes the state's values to the controls.
  virtual void Refresh() = 0;
  virtual void Destroy() = 0;
};

// A panel that is only placed, shown and hidden by these callers: the
// cardiovascular control, the interventions and the special settings.
class SimplePanel {
 public:
  virtual ~SimplePanel() = default;
  virtual bool Exists() const = 0;
  // Moves the window; width and height below 0 keep the size.
  virtual void Place(int x, int y, int width, int height) = 0;
  virtual void Show(bool show) = 0;
  virtual void Focus() = 0;
  // The controls follow the model's or the instrument's values again.
  virtual void Refresh() = 0;
};

// The three placed panels, each under its own role.
class CardiovascularControlPanel : public SimplePanel {};
class InterventionsPanel : public SimplePanel {};
class SpecialSettingsPanel : public SimplePanel {};

// The patient alarm.
class PatientAlarmPanel {
 public:
  virtual ~PatientAlarmPanel() = default;
  virtual void Show(bool show) = 0;
};

// The Doppler demonstrations. Only what the tick, the main step and the
// command language call of them.
class Demonstrations {
 public:
  virtual ~Demonstrations() = default;
  virtual bool PulsedWaveActive() const = 0;
  virtual bool AngleActive() const = 0;
  virtual bool ProfileActive() const = 0;
  // The pulsed-wave demonstration's tick; the rest of the tick is skipped.
  virtual void RunPulsedWaveTick() = 0;
  // The drawing steps of the profile and angle demonstrations: true when
  // this tick is to be skipped.
  virtual bool ProfileDrawSkips() = 0;
  virtual bool AngleDrawSkips() = 0;
  // While the profile demonstration runs it writes synthetic samples
  // instead of the model's: count values into out, returns the number.
  // A return of 0 keeps the model's samples (synthesis modes 4 and above).
  virtual int SyntheticSamples(std::int32_t* out, int count) = 0;
  // The embolus mask that replaces the model's while the profile
  // demonstration runs.
  virtual int EmboliMaskOverride() const { return 0; }
  // The instrument preset a demonstration asked for (0 none), applied and
  // cleared by the main step.
  virtual int TakePendingInstrumentPreset() = 0;
  virtual void ApplyInstrumentPreset(int preset) = 0;
  // The demonstration sub-language's actions.
  virtual void StartPulsedWave() = 0;
  // "initpw" while the pulsed-wave demonstration runs: the start request becomes a stop.
  virtual void StopPulsedWave() = 0;
  virtual void StartAngle() = 0;
  virtual void StartProfile() = 0;
  virtual void StopAll() = 0;
  virtual void AddObjectVelocity(int delta) = 0;
  virtual void SetObjectVelocity(int velocity) = 0;
  virtual void StepSampleDepth(int delta) = 0;
  virtual void SetSampleDepth(int depth) = 0;
  virtual void SetPulseInterval(int interval) = 0;
  virtual void StepPulseInterval(int delta) = 0;
  virtual int ProfileMode() const = 0;
  virtual void SetProfileMode(int mode) = 0;
  virtual void SetAngle(int angle) = 0;
  virtual void ChangeAngle(int delta) = 0;
  virtual void MarkAliasingActive() = 0;
  virtual void MarkTurbulenceActive() = 0;
  virtual bool TurbulenceActive() const = 0;
  virtual void MarkEmboliActive() = 0;
  // The musical-murmur level the `music` word set, re-applied after the
  // model's reset.
  virtual void NoteMusicalMurmurLevel(int /*level*/) {}
};

// Every panel the context reaches; null where a panel does not exist.
struct Panels {
  ViewHost* view = nullptr;
  InstrumentWindow* instrument = nullptr;
  AnatomyDisplay* anatomy = nullptr;
  InsonationWindowPanel* insonation = nullptr;
  TextbookPanel* textbook = nullptr;
  TrendMonitor* trend = nullptr;
  WaveformMonitor* waveform = nullptr;
  RcbfImage* rcbf = nullptr;
  TimerBarWindow* timerBar = nullptr;
  CardiovascularControlPanel* cardiovascular = nullptr;
  InterventionsPanel* interventions = nullptr;
  SpecialSettingsPanel* specialSettings = nullptr;
  PatientAlarmPanel* patientAlarm = nullptr;
  Demonstrations* demonstrations = nullptr;
};

}  // namespace sonavi::sim
