#include "app/sonavi_app.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QWheelEvent>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "anatomy/anatomy_window.h"
#include "app/main_frame.h"
#include "app/sonavi_view.h"
#include "app/startup_timings.h"
#include "app/timer_bar_window.h"
#include "base/program_folder.h"
#include "doppler/instrument_window.h"
#include "doppler/special_settings_window.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "insonation/insonation_3d_window.h"
#include "monitors/monitor_panels.h"
#include "monitors/trend_window.h"
#include "monitors/wave_window.h"
#include "panels/cardiovascular_window.h"
#include "panels/interventions_window.h"
#include "panels/model_panel_host.h"
#include "panels/patient_alarm_window.h"
#include "panels/rcbf_window.h"
#include "platform/sdl_sound_device_factory.h"
#include "platform/wave_player.h"
#include "sim/settings_file.h"
#include "sim/sim_context.h"
#include "sim/user_settings.h"
#include "textbook/tour_window.h"

namespace sonavi::ui {

namespace {

// The platform's wheel parameter: the signed rotation (120 a notch) in the
// upper 16 bits.
int WheelParameter(int rotation) {
  const int clamped = std::clamp(rotation, -32768, 32767);
  return static_cast<int>(static_cast<unsigned>(clamped) << 16);
}

// The self-pipe of the termination signals: the handler only writes a byte,
// the event loop reads it. Made once; both ends close on exec.
int gSignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

void SetTerminationHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

CSonaviApp::CSonaviApp(AppOptions options)
    : boxes_(options.boxes != nullptr ? options.boxes : &defaultBoxes_) {
  startup_timings::NoteProgramStart();
  // An installed copy makes the user's settings file from the template on
  // its first run, and the folder of the user's contents page.
  std::filesystem::path settingsPath = options.settingsFile;
  std::string settingsProblem;
  if (settingsPath.empty()) {
    const base::ProgramLocations& where = base::CurrentLocations();
    settingsPath = where.settingsFile;
    if (where.mode == base::RunMode::kInstalled) {
      sim::UserSettings prepared = sim::PrepareUserSettings(where.settingsFile, where.settingsTemplate);
      settingsPath = prepared.file;
      settingsProblem = std::move(prepared.problem);
      sim::MakeUserFolder(where.contentsFile);
    }
  }
  settings_ = std::make_unique<sim::SettingsFile>(settingsPath);
  settings_->SetBeepHandler([] { QApplication::beep(); });
  // The settings tell of their first problem once, whether it came up in
  // preparing the user's file or later. The box waits for the event loop: a
  // problem can come up inside a tick, and at start-up the frame is not
  // there yet.
  const auto tellSettingsProblem = [this](const QString& text) {
    if (settingsProblemTold_) return;
    settingsProblemTold_ = true;
    QMetaObject::invokeMethod(
        this, [this, text] { boxes_->Warning(nullptr, QStringLiteral("Sonavi"), text); },
        Qt::QueuedConnection);
  };
  settings_->SetProblemHandler([this, tellSettingsProblem](sim::SettingsProblem problem) {
    tellSettingsProblem(QString::fromStdString(sim::SettingsProblemText(problem, settings_->Path())));
  });
  if (!settingsProblem.empty()) tellSettingsProblem(QString::fromStdString(settingsProblem));
  // Never read; kept for the settings file's other readers.
  settings_->WriteInt(sim::kMsVista.key, 0);

  QSize screen = options.screenSize;
  if (screen.isEmpty()) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    screen = primary != nullptr ? primary->availableGeometry().size() : QSize(1024, 768);
  }

  if (options.soundDevices == nullptr) sdlSound_ = std::make_unique<platform::SdlSoundDeviceFactory>();

  graphics_ = std::make_unique<SharedGraphics>([this](std::string_view caption, std::string_view text) {
    boxes_->Warning(nullptr, ToQString(caption), ToQString(text));
  });
  if (!options.imageFolder.empty()) graphics_->SetImageFolder(options.imageFolder);

  // The context and its engine objects exist before any window.
  context_ = std::make_unique<sim::CSimContext>(screen.width(), screen.height());
  context_->settings = settings_.get();
  context_->soundDevices = options.soundDevices != nullptr
                               ? options.soundDevices
                               : static_cast<doppler::SoundDeviceFactory*>(sdlSound_.get());

  frame_ = std::make_unique<CMainFrame>(*context_, *graphics_, *boxes_,
                                        options.iconFolder.empty() ? IconFolder() : options.iconFolder);
  timerBar_ = std::make_unique<CWatch>(context_->timerBar, *context_, frame_.get());
  instrument_ = std::make_unique<CFFT>(context_->instrument, *context_);
  specialSettings_ = std::make_unique<CHR>(context_->instrument.special, *context_);
  anatomyPanel_ = std::make_unique<anatomy::AnatomyDisplayPanel>(*context_);
  anatomy_ = std::make_unique<CAnatomy>(*anatomyPanel_);
  anatomy_->SetMessageBoxes(boxes_);
  std::filesystem::path programFolder = options.programFolder;
  if (programFolder.empty() && !options.imageFolder.empty()) {
    std::filesystem::path images = options.imageFolder;
    if (!images.has_filename()) images = images.parent_path();  // "Images/"
    programFolder = images.parent_path();
  }
  if (programFolder.empty()) programFolder = base::ProgramFolder();
  tour_ = std::make_unique<CTour>(*context_, programFolder);
  // An installed copy writes its contents page into the user's data folder.
  if (options.programFolder.empty() && options.imageFolder.empty()) {
    tour_->State().SetContentsFile(base::ContentsFilePath());
  }
  tour_->SetMessageBoxes(boxes_);
  tour_->SetIconFolder(options.iconFolder.empty() ? IconFolder() : options.iconFolder);
  tour_->SetSoundPlayer([this](const std::filesystem::path& file) {
    if (sdlSound_) platform::WavePlayer(sdlSound_->Device()).PlayWave(file.string());
  });

  sim::Panels& panels = context_->panels;
  panels.view = &frame_->View();
  panels.instrument = instrument_.get();
  panels.timerBar = timerBar_.get();
  panels.specialSettings = specialSettings_.get();
  panels.anatomy = anatomyPanel_.get();
  // The model's panels: windows over the model's control records, made at
  // start-up and hidden (the rCBF image's window counts as made on its first
  // showing).
  modelPanelHost_ = std::make_unique<ContextPanelHost>(*context_);
  interventions_ = std::make_unique<CInterv>(*context_->model, *modelPanelHost_, *boxes_);
  cardiovascular_ = std::make_unique<CCtrl>(context_->model->cardiovascularPanel, *modelPanelHost_);
  rcbf_ = std::make_unique<CCBFDlg>(*modelPanelHost_);
  patientAlarm_ = std::make_unique<CHemomsg>(context_->model->alarm, *modelPanelHost_);
  panels.interventions = interventions_.get();
  panels.cardiovascular = cardiovascular_.get();
  panels.rcbf = rcbf_.get();
  panels.patientAlarm = patientAlarm_.get();
  insonation_ = std::make_unique<C3D>(settings_.get(), frame_.get());
  insonation_->SetMessageBoxes(boxes_);
  if (!options.imageFolder.empty()) insonation_->SetPictureFolder(options.imageFolder);
  insonation_->SetHoverHandler([this] { context_->hoverPanel = sim::hover::kInsonationWindow; });
  panels.textbook = &tour_->Panel();
  panels.insonation = insonation_.get();
  // The demonstrations draw over the textbook's picture area.
  demonstrationHost_ = std::make_unique<sim::ContextDemonstrationHost>(*context_);
  demonstrations_ = std::make_unique<sim::DemonstrationState>(*demonstrationHost_);
  demonstrationHost_->frameDrawn = [this] {
    if (tour_) tour_->DemonstrationFrameChanged();
  };
  tour_->SetDemonstrationFrame(&demonstrations_->Frame());
  panels.demonstrations = demonstrations_.get();
  trendPanel_ = std::make_unique<monitors::TrendMonitorPanel>();
  trend_ = std::make_unique<CSumm>(*trendPanel_, *context_);
  trend_->SetMessageBoxes(boxes_);
  panels.trend = trendPanel_.get();
  waveformPanel_ = std::make_unique<monitors::WaveformMonitorPanel>(screen.width());
  waveform_ = std::make_unique<CWave>(*waveformPanel_, *context_);
  waveform_->SetMessageBoxes(boxes_);
  panels.waveform = waveformPanel_.get();
  frame_->View().SetInstrumentRedraw([this] {
    if (instrument_) instrument_->RedrawAll();
  });

  qApp->installEventFilter(this);
}

CSonaviApp::~CSonaviApp() {
  if (signalNotifier_) SetTerminationHandler(SIG_DFL);
  qApp->removeEventFilter(this);
  // The simulation stops and the panels' windows go while every panel still exists.
  frame_->View().ShutDown();
  context_->panels = {};
  if (tour_) tour_->SetDemonstrationFrame(nullptr);
  demonstrations_.reset();
  demonstrationHost_.reset();
  tour_.reset();
  waveform_.reset();
  waveformPanel_.reset();
  trend_.reset();
  trendPanel_.reset();
  patientAlarm_.reset();
  rcbf_.reset();
  cardiovascular_.reset();
  interventions_.reset();
  modelPanelHost_.reset();
  insonation_.reset();
  anatomy_.reset();
  anatomyPanel_.reset();
  specialSettings_.reset();
  instrument_.reset();
  timerBar_.reset();
  frame_.reset();
  context_.reset();
}

CSonaviView& CSonaviApp::View() const {
  return frame_->View();
}

void CSonaviApp::Show() {
  frame_->showMaximized();
}

void CSonaviApp::EndOnTerminationSignals() {
  if (signalNotifier_) return;
  if (gSignalPipe[0] < 0 && ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalNotifier_ = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
  connect(signalNotifier_.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[64];
    while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    // The next signal is not waited for.
    SetTerminationHandler(SIG_DFL);
    frame_->close();
  });
  SetTerminationHandler(OnTerminationSignal);
}

bool CSonaviApp::eventFilter(QObject* watched, QEvent* event) {
  // Taken where the platform delivers them, on the window, so that an event
  // passed on from a widget to its parent counts once.
  if (!watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::Wheel: {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      if (wheel->angleDelta().y() != 0) context_->AddWheel(WheelParameter(wheel->angleDelta().y()));
      break;
    }
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::BackButton) context_->extraButtons = sim::kFirstExtraButton;
      if (press->button() == Qt::ForwardButton) context_->extraButtons = sim::kSecondExtraButton;
      break;
    }
    case QEvent::MouseMove:
      ReportHover(watched, static_cast<QMouseEvent*>(event)->position());
      break;
    default:
      break;
  }
  return false;
}

void CSonaviApp::ReportHover(QObject* window, const QPointF& position) {
  // Other windows report their own codes.
  if (frame_->windowHandle() != window) return;
  const QWidget* view = &frame_->View();
  const QWidget* under = frame_->childAt(position.toPoint());
  const bool overView = under != nullptr && (under == view || view->isAncestorOf(under));
  context_->hoverPanel = overView ? sim::hover::kMainView : sim::hover::kMainFrame;
}

}  // namespace sonavi::ui
