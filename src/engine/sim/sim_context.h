#pragma once

// CSimContext: the state that the timer tick and the main step need and that
// belongs to no single panel, and the engine objects the panels share: the
// model, and one owned state object per window group (the instrument, the
// timer bar, the background picture request), which the main step steps in
// its fixed order. It lives for the whole run; the panels are reached through
// the interfaces of panel_interfaces.h, and the windows reach it only through
// the narrow hosts of window_hosts.h.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "doppler/doppler_audio.h"
#include "doppler/doppler_signal_generator.h"
#include "doppler/instrument_settings.h"
#include "doppler/instrument_state.h"
#include "model/circulation_model.h"
#include "model/shared_random.h"
#include "sim/background_request.h"
#include "sim/hem_language.h"
#include "sim/panel_interfaces.h"
#include "sim/panel_table.h"
#include "sim/settings_store.h"
#include "sim/timer_bar.h"
#include "sim/window_hosts.h"

namespace sonavi::sim {

// Hover panel codes: the window that last reported a mouse movement.
namespace hover {
inline constexpr int kTextbook = 256;
inline constexpr int kInstrument = 512;
inline constexpr int kInsonationWindow = 768;
inline constexpr int kMainView = 1024;
inline constexpr int kTrendMonitor = 1280;
inline constexpr int kWaveformMonitor = 1536;
inline constexpr int kAnatomyDisplay = 2304;
inline constexpr int kMainFrame = 2560;
inline constexpr int kInterventions = 2816;
}  // namespace hover

// Extra mouse buttons in the extra-button word.
inline constexpr int kFirstExtraButton = 1 << 16;   // Back
inline constexpr int kSecondExtraButton = 1 << 17;  // Next

inline constexpr int kStartTimerMs = 5000;
inline constexpr int kRunTimerMs = 80;
inline constexpr int kSplashCountdown = 40;
inline constexpr int kSubStepsPerMainStep = 7;  // 8 x 100 / 100 - 1
inline constexpr int kSubStepsInSpeedUp = 24;
inline constexpr int kSpeedUpMainSteps = 20;
inline constexpr int kSlowPanelPeriod = 11;  // main steps between the slower panels' refreshes

inline constexpr std::string_view kTimerErrorCaption = " SYSTEM ERROR";
inline constexpr std::string_view kTimerErrorText = "Cannot Install Timer";
inline constexpr std::string_view kPowerWarningCaption = "Malpractice Warning";
inline constexpr std::string_view kPowerWarningText =
    "Exceeding FDA Power Recommendations\r\n\r\nDo you want to reduce power?";
inline constexpr std::string_view kStartPicture = "z_start.bmp";
inline constexpr std::string_view kBackgroundPicture = "z_tcd.bmp";
inline constexpr std::string_view kContentsPage = "Sonavi.htm";

class CSimContext : public model::ModelHost,
                    public HemHost,
                    public InstrumentHost,
                    public SpecialSettingsHost,
                    public TimerBarHost {
 public:
  // screenWidth and screenHeight are the primary screen's available size.
  CSimContext(int screenWidth, int screenHeight);
  ~CSimContext() override;
  CSimContext(const CSimContext&) = delete;
  CSimContext& operator=(const CSimContext&) = delete;

  // ---- The tick and the main step ----
  void OnTimerTick();
  void RunMainStep();
  // The one-time start-up inside the first tick.
  void StartSimulation();
  // Closes the audio output and destroys the panel windows.
  void ShutDownPanels();
  // The main view is closing: later ticks do nothing.
  void BeginDestroy() { viewBeingDestroyed = true; }

  // ---- Requests and settings of the context ----
  void RequestTimerInterval(int milliseconds) { requestedInterval = milliseconds; }
  // 0 stops the streaming buffer; 1 and 2 start looping playback. Nothing
  // without audio.
  void SetAudioPlayback(int mode);
  // 0..4, clamped.
  void SetEmboliRate(int rate);
  int EmboliRate() const;
  // Whether an internal carotid artery is stenosed but open, the source the
  // emboli rates 1 to 3 need (without one the next beat disables them).
  bool HasEmboliSource() const;
  void SetSpeedUp(bool on) override { speedUp = on; }
  bool SpeedUp() const { return speedUp; }
  // Hands all four slots to the model's sample-volume set-up.
  void SetSampleVolumeSlots(const doppler::SampleVolumeSlots& slots);
  // Rewrites the slots' angle cosines (the angle demonstration).
  void SetSlotCosines(float cosine);
  // Adds wheel-rotation parameters (signed rotation, 120 a notch, in the
  // upper 16 bits). The sum saturates instead of overflowing.
  void AddWheel(int parameter);

  // An instrument operation made by the context, a command or a panel: its
  // depth report waits for the next main step, its warnings, beep and
  // redraws go to the instrument window, and a layout change has the scale
  // factors recomputed before the next batch of columns. False when there is
  // no instrument window to show the events.
  bool ReportInstrumentEvents(const doppler::InstrumentEvents& events) override;
  // The instrument's settings and spectral display take the context's
  // instrument style (the panel manager calls this when they differ).
  void ApplyInstrumentStyle();
  // The textbook width kept in the settings file (exploredx=), or
  // defaultWidth when the key is missing; limited to 320..640.
  int TextbookWidthSetting(int defaultWidth) const override;
  // Adds n embolus values, each times the embolus gain, into the ring so
  // that the first lands 14 + n values and the last 15 values before the
  // write index; below 30000 the embolus clip limits every sum from above.
  // The model sub-step calls it when the random draw hits the mask.
  void InjectEmbolus(const std::int32_t* values, int n);
  // The command the textbook has queued, if any, run by the dispatcher (once
  // a main step, and each pulsed-wave tick while that holds the model).
  void RunPendingCommand();
  // The main step's start gate: no model work before the anatomy display
  // has painted once.
  bool StartGateOpen() const { return panels.anatomy != nullptr && panels.anatomy->HasPainted(); }

  // ---- ModelHost ----
  bool IsSpeedUpOn() const override { return speedUp; }
  void StartSpeedUp() override;
  void RequestInstrumentPreset(int preset) override;
  void Beep() override;
  void AlarmChanged() override;

  // ---- HemHost ----
  void ShowCardiovascularPanel(bool show) override;

  // ---- InstrumentHost (the rest above) ----
  void ForgetInstrumentWindow(const InstrumentWindow* window) override;
  void InstrumentHovered() override { hoverPanel = hover::kInstrument; }
  void InstrumentClosed() override;
  int ScreenWidth() const override { return screenWidth; }
  bool NewerFrames() const override { return newerFrames; }
  void RefreshSpecialSettings() override;
  ViewHost* View() const override { return panels.view; }
  SharedRandom& Random() override { return random; }

  // ---- SpecialSettingsHost ----
  SettingsStore* Settings() const override { return settings; }
  void ForgetSpecialSettingsWindow(const SpecialSettingsPanel* window) override;
  void SpecialSettingsClosed() override;

  // ---- TimerBarHost ----
  TimerBarPosition TimerBarStartPosition() const override;
  void TimerBarClosed() override;

  // ---- Engine objects shared by the panels ----
  SharedRandom random;
  std::unique_ptr<model::CirculationModel> model;
  std::unique_ptr<doppler::DopplerSignalGenerator> generator;
  // The Doppler instrument: settings, panel record, spectral display, ring,
  // special settings, audio feed and its main-step bookkeeping.
  doppler::InstrumentState instrument;
  // The simulation timer bar: clock, texts, and where it follows the frame.
  TimerBarState timerBar;

  // The program's panels and services; set before the first tick.
  Panels panels;
  // The sound device the audio output opens at start-up; null: no audio.
  doppler::SoundDeviceFactory* soundDevices = nullptr;
  // Sonavi.ini; null: every read keeps its default, every write does nothing.
  SettingsStore* settings = nullptr;

  // ---- The context's own fields ----
  // The background picture the next ticks show (the "_wall" command).
  BackgroundRequest wallpaper;
  bool audioReady = false;
  bool audioPlaying = false;
  int requestedInterval = -1;  // ms; -1 = none
  int stepCounter = 0;
  bool orbitalInsonation = false;
  doppler::SampleVolumeSlots slots{};
  // The textbook command taken for the dispatcher; cleared by ExecuteCommand.
  std::string pendingCommand;
  std::string lastAnimationCommand;  // at most 255 characters
  std::string lastArteryCommand;     // at most 255 characters
  bool stereoEnabled = true;
  bool dopplerNoise = true;
  int embolusGain = 1;
  int embolusClip = 40000;
  int thirdTickCounter = 0;
  // An instrument preset the model asked for after a reset during a
  // demonstration (68, 70), applied by the next main step; 0 = none.
  int pendingInstrumentPreset = 0;

  // ---- Application-wide values the tick reads ----
  // The panels' visibility and first-show bookkeeping (the panel manager's).
  PanelState panelState;
  bool speedUp = false;
  int screenWidth = 0;
  int screenHeight = 0;
  bool newerFrames = true;
  bool vistaFamily = false;
  int hoverPanel = hover::kMainView;
  int wheelAccumulator = 0;
  int extraButtons = 0;
  int frameLeft = 0;
  int frameTop = 0;
  bool startUpPending = true;
  bool viewBeingDestroyed = false;

  // ---- Tick and main-step bookkeeping ----
  int splashCountdown = kSplashCountdown;
  int slowPanelCounter = 0;
  bool gatedStepSeen = false;  // a main step got past the start gate
  // The model panels' record revisions their windows last showed.
  int shownCardiovascularRevision = -1;
  int shownInterventionsRevision = -1;

  // "dep" and the displayed depth in tenths of a millimetre, to the 3D window.
  void SendDepthToInsonationWindow();

 private:
  void RouteWheel();
  void ApplyStyleToDisplay();
  // The timer bar's share of the main step: following the frame (on the
  // slower panels' steps) and the simulated clock.
  void FollowFrameWithTimerBar();
  void StepTimerBarClock();
  // The depth report, to the anatomy display and the 3D window.
  void PassDepthReport();
  // One model sub-step; returns the number of Doppler values produced.
  int RunModelSubStep(int embolusMask);
  void RunPowerWarning();
  void TakeAnimationRequest();
  void RunSpectralBatches();
  // The cardiovascular control and interventions windows, while shown,
  // follow what the model and the commands wrote into their records.
  void RefreshModelPanels();

  // Per-step buffers, so that the sub-step never allocates.
  std::array<std::int32_t, doppler::DopplerSignalGenerator::kMaxCount> sampleBlock_{};
  std::array<std::int32_t, doppler::DopplerSignalGenerator::kMaxCount> syntheticBlock_{};
  std::array<std::int32_t, doppler::DopplerSignalGenerator::kMaxEmbolusValues> embolusBlock_{};
};

}  // namespace sonavi::sim
