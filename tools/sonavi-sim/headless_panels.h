#pragma once

// The panels sonavi-sim needs to run the simulation context without a
// screen: a main view that only remembers what it was asked, the anatomy
// display's engine state (its first showing opens the main step's start gate), an instrument that hands
// each spectral batch on, and a trend monitor through which the runner sees every model call and beat. The 3D
// window's engine state is anatomy::HeadlessInsonationWindow.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anatomy/anatomy_display_panel.h"
#include "anatomy/insonation_window_panel.h"
#include "doppler/manual_sound_buffer.h"
#include "monitors/monitor_panels.h"
#include "panels/rcbf_image.h"
#include "sim/demonstrations.h"
#include "sim/menu_table.h"
#include "sim/panel_interfaces.h"
#include "sim/sim_context.h"
#include "sim/textbook_panel.h"
#include "textbook/headless_textbook.h"
#include "textbook/textbook_state.h"

namespace sonavi::tools {

class HeadlessView : public sim::ViewHost {
 public:
  bool SetTimerInterval(int milliseconds) override;
  void ShowBackground(std::string_view, int, int, int) override {}
  void CreateSharedObjects() override {}
  void Beep() override { ++beeps; }
  void ShowWarning(std::string_view caption, std::string_view text) override;
  // Nobody answers: No.
  bool AskYesNo(std::string_view caption, std::string_view text) override;

  int interval = 0;
  int beeps = 0;
  std::vector<std::string> messages;  // boxes the program would have shown
};

// The menu's screen side without a screen: what would have been shown is
// written down as a note; printing, the About box and the uninstaller do
// nothing else.
class HeadlessMenuHost : public sim::MenuHost {
 public:
  explicit HeadlessMenuHost(std::vector<std::string>& notes) : notes_(notes) {}
  void PrintView(bool) override { notes_.push_back("the menu asked to print the view"); }
  void ShowAbout() override { notes_.push_back("the menu asked for the About box"); }
  void RunUninstaller() override { notes_.push_back("the menu asked for the uninstaller"); }
  void ShowNotImplemented(std::string_view caption) override {
    notes_.push_back("not implemented: " + std::string(caption));
  }
  void ShowPicture(std::string_view, int, int, int) override {}
  void RedrawInstrument() override {}
  void RepaintView() override {}
  void ShowStatus(std::string_view text) override { notes_.push_back("status bar: " + std::string(text)); }

 private:
  std::vector<std::string>& notes_;
};

// The anatomy display's engine state with nobody at the screen: a shown
// window counts as painted at once, and the malpractice questions are
// answered Yes, so the anatomy words act as they do for a user who says Yes.
class HeadlessAnatomy : private anatomy::AnatomyDisplayHost {
 public:
  // boxes: where the questions asked are written, with their answer.
  HeadlessAnatomy(sim::CSimContext& context, std::vector<std::string>& boxes)
      : panel(context, this), boxes_(boxes) {}
  HeadlessAnatomy(const HeadlessAnatomy&) = delete;
  HeadlessAnatomy& operator=(const HeadlessAnatomy&) = delete;

  anatomy::AnatomyDisplayPanel panel;

 private:
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  anatomy::PictureLoad LoadPicture() override { return {true, true}; }
  void ShowMessage(std::string_view) override {}
  void Repaint(const anatomy::DisplayActions& actions) override;
  void PlaceAt(int, int) override {}
  void ShowWindow(bool show) override;
  void Paint();

  std::vector<std::string>& boxes_;
  bool shown_ = false;
};

class HeadlessInstrument : public sim::InstrumentWindow {
 public:
  void Create() override {}
  void PlaceAt(int, int) override {}
  void Show(bool) override {}
  void SetSizeFactor(float) override {}
  void Resize(int, int) override {}
  void ShowEvents(const doppler::InstrumentEvents&) override {}
  void StyleChanged() override {}
  void ShowBatch(const doppler::SpectralBatch& batch) override;
  void RefreshSoundControl() override {}
  int RightEdge() const override { return 760; }
  void ReleaseResources() override {}
  void Destroy() override {}

  int batches = 0;  // batches since the runner last looked
  bool digitsSeen = false;
  doppler::BeatDigits digits;  // of the last beat the digits panel showed
};

// The trend monitor's engine state with no window: what it draws goes
// nowhere, its beeps and boxes are counted with the view's. The runner sees
// every model call and beat through the hooks.
class HeadlessMonitorWindow : public monitors::MonitorWindow {
 public:
  explicit HeadlessMonitorWindow(HeadlessView& view) : view_(view) {}
  void PlaceWindow(int, int, int, int) override {}
  void ShowWindow(bool) override {}
  void Draw(const monitors::MonitorDrawing&) override {}
  void Beep() override { view_.Beep(); }
  void Warning(std::string_view caption, std::string_view text) override { view_.ShowWarning(caption, text); }

 private:
  HeadlessView& view_;
};

class HeadlessTrend : public monitors::TrendMonitorPanel {
 public:
  explicit HeadlessTrend(HeadlessView& view) : window_(view) { SetWindow(&window_); }
  HeadlessTrend(const HeadlessTrend&) = delete;
  HeadlessTrend& operator=(const HeadlessTrend&) = delete;

  void MarkBeat() override {
    TrendMonitorPanel::MarkBeat();
    if (onBeat) onBeat();
  }
  void RecordSample(const model::ModelSample& sample) override {
    TrendMonitorPanel::RecordSample(sample);
    if (onSample) onSample();
    if (onBeatMeans && State().BeatEndedLastSample()) onBeatMeans();
  }

  std::function<void()> onSample;     // after every model call
  std::function<void()> onBeat;       // when the model reports a beat
  std::function<void()> onBeatMeans;  // after the call whose beat ended

 private:
  HeadlessMonitorWindow window_;
};

// The waveform monitor's engine state with no window.
class HeadlessWaveform : public monitors::WaveformMonitorPanel {
 public:
  HeadlessWaveform(HeadlessView& view, int screenWidth) : WaveformMonitorPanel(screenWidth), window_(view) {
    SetWindow(&window_);
  }
  HeadlessWaveform(const HeadlessWaveform&) = delete;
  HeadlessWaveform& operator=(const HeadlessWaveform&) = delete;

 private:
  HeadlessMonitorWindow window_;
};

// The rCBF image's engine state over our template picture, fed as the
// program's window is: on its showings and on the slower panels' steps.
class HeadlessRcbf : public sim::RcbfImage {
 public:
  HeadlessRcbf();
  bool Exists() const override { return exists_; }
  void Create(int, int) override { exists_ = true; }
  void MoveTo(int, int) override {}
  void Show(bool) override {}
  void UpdateFlows(const model::CirculationModel& model) override { state.Update(model.cerebral.perfusion); }
  void Destroy() override { exists_ = false; }

  panels::RcbfImageState state;

 private:
  bool exists_ = false;
};

// The patient alarm: how often the model opened it.
class HeadlessAlarm : public sim::PatientAlarmPanel {
 public:
  void Show(bool show) override { shows += show ? 1 : 0; }
  int shows = 0;
};

// The cardiovascular control and interventions panels: their controls are
// the model's records, which the model reads whether or not anyone looks.
template <typename Role>
class HeadlessSimplePanel : public Role {
 public:
  bool Exists() const override { return true; }
  void Place(int, int, int, int) override {}
  void Show(bool) override {}
  void Focus() override {}
  void Refresh() override {}
};

// The textbook with fixed metrics and nobody at the screen, on the pages of
// a program folder; settings go to the context's settings file when it has
// one. Every command the context takes from it is kept, in order.
class HeadlessTextbook : private textbook::HeadlessTextbookHost::Store {
 public:
  HeadlessTextbook(sim::CSimContext& context, const std::string& programFolder)
      : state(host, programFolder), panel(*this), context_(context) {
    host.store = this;
  }
  HeadlessTextbook(const HeadlessTextbook&) = delete;
  HeadlessTextbook& operator=(const HeadlessTextbook&) = delete;

  // The name of the page shown ("Sonavi.htm" for the contents), empty
  // before the first.
  std::string PageName() const;

  textbook::HeadlessTextbookHost host{1920, 1080};
  textbook::TextbookState state;
  std::vector<std::string> commands;  // taken by the context

  class Panel : public sim::TextbookStatePanel {
   public:
    explicit Panel(HeadlessTextbook& owner) : TextbookStatePanel(owner.state, owner.host), owner_(owner) {}
    std::string TakePendingCommand() override {
      std::string command = TextbookStatePanel::TakePendingCommand();
      if (!command.empty()) owner_.commands.push_back(command);
      return command;
    }

   private:
    HeadlessTextbook& owner_;
  };
  Panel panel;

 private:
  void Read(std::string_view key, int& value) const override;
  void Write(std::string_view key, int value) override;
  std::map<std::string, int, std::less<>> memory_;
  sim::CSimContext& context_;
};

// The program as it starts on a 1920 x 1080 screen, with the panels above
// and a sound card whose clock the caller turns, all wired into the context.
struct HeadlessProgram {
  HeadlessProgram() : context(std::make_unique<sim::CSimContext>(1920, 1080)) {
    context->panels.view = &view;
    context->panels.anatomy = &anatomy.panel;
    context->panels.insonation = &insonation;
    context->panels.instrument = &instrument;
    context->panels.trend = &trend;
    context->panels.rcbf = &rcbf;
    context->panels.patientAlarm = &alarm;
    context->panels.cardiovascular = &cardiovascular;
    context->panels.interventions = &interventions;
    context->panels.waveform = &waveform;
    context->soundDevices = &sound;
    context->panels.demonstrations = &demonstrations;
  }
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  // Declared first, so it outlives the panels it points to.
  std::unique_ptr<sim::CSimContext> context;
  HeadlessView view;
  HeadlessAnatomy anatomy{*context, view.messages};
  HeadlessMenuHost menus{view.messages};
  anatomy::HeadlessInsonationWindow insonation{true};
  HeadlessInstrument instrument;
  HeadlessTrend trend{view};
  HeadlessWaveform waveform{view, 1920};
  HeadlessRcbf rcbf;
  HeadlessAlarm alarm;
  HeadlessSimplePanel<sim::CardiovascularControlPanel> cardiovascular;
  HeadlessSimplePanel<sim::InterventionsPanel> interventions;
  doppler::ManualSoundDeviceFactory sound;
  // The Doppler demonstrations: their state keeps the last frame drawn.
  sim::ContextDemonstrationHost demonstrationHost{*context};
  sim::DemonstrationState demonstrations{demonstrationHost};
  // The textbook on the pages of a program folder, when one is given; made
  // before the start-up, which opens its contents page.
  std::unique_ptr<HeadlessTextbook> textbook;
  void EnableTextbook(const std::string& programFolder) {
    textbook = std::make_unique<HeadlessTextbook>(*context, programFolder);
    context->panels.textbook = &textbook->panel;
  }
  // One timer tick, and the sound card plays the 80 ms of it: with the
  // card's clock pacing it, the model keeps real time.
  void Tick() {
    context->OnTimerTick();
    if (doppler::ManualSoundBuffer* buffer = sound.buffer(); buffer != nullptr)
      buffer->AdvanceFrames(buffer->Frequency() * 80 / 1000);
  }
};

}  // namespace sonavi::tools
