#include "app/sonavi_view.h"

// [SECTION] Construction, timer and shut-down
// [SECTION] Background picture and painting
// [SECTION] ViewHost
// [SECTION] Command handlers
// [SECTION] Update rules

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

#include "app/menu_commands.h"
#include "app/message_boxes.h"
#include "app/startup_timings.h"
#include "graphics/shared_graphics.h"
#include "sim/panel_manager.h"
#include "sim/settings_file.h"
#include "sim/sim_context.h"

#ifndef SONAVI_VERSION_TEXT
#define SONAVI_VERSION_TEXT "unknown"
#endif

namespace sonavi::ui {

namespace {

constexpr int kStartPictureBottomMargin = 100;
constexpr int kMinReducedSide = 10;  // pictures this small or smaller are not fitted in that direction
constexpr int kStereoMinBitsPerPixel = 16;

// Respiration amplitudes of the levels Off, Light, Moderate and Strong.
constexpr float kRespirationAmplitudes[] = {0.0f, 10.0f, 20.0f, 40.0f};
constexpr int kMurmurOnLevel = 40;
constexpr int kMurmurOffAbove = 9;
constexpr int kPresetSpeedUpSeconds = 30;

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The commands that toggle a panel, ticked while it is visible and enabled
// once the panel exists.
struct PanelCommand {
  int command;
  sim::Panel panel;
};
constexpr PanelCommand kPanelCommands[] = {
    {cmd::kSimulationTimer, sim::Panel::kTimerBar},
    {cmd::kWaveformMonitor, sim::Panel::kWaveform},
    {cmd::kTrendMonitor, sim::Panel::kTrend},
    {cmd::kCbfImage, sim::Panel::kRcbf},
    {cmd::kAnatomyDisplay, sim::Panel::kAnatomy},
    {cmd::kCardiovascular, sim::Panel::kCardiovascular},
    {cmd::kInterventions, sim::Panel::kInterventions},
    {cmd::kHypoperfusionWarning, sim::Panel::kPatientAlarm},
    {cmd::kHypoperfusionWarningPatient, sim::Panel::kPatientAlarm},
    {cmd::kTextbook, sim::Panel::kTextbook},
    {cmd::kSpecialSettings, sim::Panel::kSpecialSettings},
};

const PanelCommand* FindPanelCommand(int command) {
  for (const PanelCommand& p : kPanelCommands) {
    if (p.command == command) return &p;
  }
  return nullptr;
}

bool PanelExists(const sim::Panels& panels, sim::Panel panel) {
  switch (panel) {
    case sim::Panel::kInstrument:
      return panels.instrument != nullptr;
    case sim::Panel::kAnatomy:
      return panels.anatomy != nullptr;
    case sim::Panel::kTextbook:
      return panels.textbook != nullptr;
    case sim::Panel::kWaveform:
      return panels.waveform != nullptr;
    case sim::Panel::kTrend:
      return panels.trend != nullptr;
    case sim::Panel::kRcbf:
      return panels.rcbf != nullptr;
    case sim::Panel::kCardiovascular:
      return panels.cardiovascular != nullptr;
    case sim::Panel::kInterventions:
      return panels.interventions != nullptr;
    case sim::Panel::kSpecialSettings:
      return panels.specialSettings != nullptr;
    case sim::Panel::kTimerBar:
      return panels.timerBar != nullptr;
    case sim::Panel::kPatientAlarm:
      return panels.patientAlarm != nullptr;
  }
  return false;
}

// Patient preset codes of the Patient menu.
int PresetOfCommand(int command) {
  return command - cmd::kFemale25 + 2;
}

}  // namespace

// [SECTION] Construction, timer and shut-down

CSonaviView::CSonaviView(sim::CSimContext& context, SharedGraphics& graphics, MessageBoxes& boxes,
                         QWidget* parent)
    : QWidget(parent), context_(context), graphics_(graphics), boxes_(boxes) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  context_.random.Seed(kRandomSeed);

  // The first tick starts the simulation; it then sets the running period.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &CSonaviView::OnTick);
  timer_.start(sim::kStartTimerMs);

  if (const QScreen* screen = QGuiApplication::primaryScreen();
      screen != nullptr && screen->depth() < kStereoMinBitsPerPixel) {
    context_.stereoEnabled = false;
  }
}

CSonaviView::~CSonaviView() {
  ShutDown();
  if (context_.panels.view == this) context_.panels.view = nullptr;
}

void CSonaviView::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  context_.BeginDestroy();
  timer_.stop();
  context_.ShutDownPanels();
}

void CSonaviView::OnTick() {
  startup_timings::NoteFirstTick();
  context_.OnTimerTick();
  // The instrument freezes and unfreezes by itself; the view shows its frozen spectrum.
  const bool frozen = context_.instrument.settings.frozen != 0;
  if (frozen != frozenShown_) {
    frozenShown_ = frozen;
    update();
  }
}

// [SECTION] Background picture and painting

int CSonaviView::FitZoom(int x, int y, int width, int height, int zoom, int screenWidth, int screenHeight) {
  // 64-bit products: a large zoom times a large picture must not wrap.
  const auto scaled = [&](int side) { return static_cast<std::int64_t>(side) * zoom / 1000; };
  if (x + scaled(width) > screenWidth && width > kMinReducedSide) {
    zoom = static_cast<int>(static_cast<std::int64_t>(screenWidth - x) * 1000 / width);
  }
  if (y + scaled(height) > screenHeight && height > kMinReducedSide) {
    zoom = static_cast<int>(static_cast<std::int64_t>(screenHeight - y) * 1000 / height);
  }
  // A picture placed past the screen's edge is not drawn rather than drawn mirrored.
  return std::max(zoom, 0);
}

bool CSonaviView::LoadBackground(std::string_view name, int x, int y, int zoom) {
  QImage image;
  if (!graphics_.LoadPicture(name, image)) return false;
  background_.image = std::move(image);
  background_.name.assign(name);
  background_.x = x;
  background_.y = y;
  background_.zoom = FitZoom(x, y, background_.image.width(), background_.image.height(), zoom,
                             context_.screenWidth, context_.screenHeight);
  return true;
}

void CSonaviView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter);
}

void CSonaviView::Render(QPainter& painter) {
  painter.fillRect(rect(), graphics_.ObjectsCreated() ? graphics_.BackgroundBrush() : QBrush(Qt::black));

  if (context_.startUpPending && background_.name != sim::kStartPicture) {
    QImage probe;
    if (graphics_.LoadPicture(sim::kStartPicture, probe)) {
      const int x = std::max(0, (context_.screenWidth - probe.width()) / 2);
      const int y = std::max(0, (context_.screenHeight - probe.height() - kStartPictureBottomMargin) / 2);
      LoadBackground(sim::kStartPicture, x, y, 1000);
    }
  }

  if (!background_.image.isNull() && background_.zoom > 0) {
    const QRect target(
        background_.x, background_.y,
        static_cast<int>(static_cast<std::int64_t>(background_.image.width()) * background_.zoom / 1000),
        static_cast<int>(static_cast<std::int64_t>(background_.image.height()) * background_.zoom / 1000));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, background_.zoom != 1000);
    painter.drawImage(target, background_.image);
  }

  if (context_.instrument.settings.frozen != 0) DrawFrozenSpectrum(painter);
}

void CSonaviView::DrawFrozenSpectrum(QPainter& painter) const {
  const doppler::SpectralDisplay& display = *context_.instrument.display;
  const int width = std::clamp(display.Geometry().width, 0, doppler::SpectralDisplay::kMaxWidth);
  if (width <= 0 || !graphics_.PaletteLoaded()) return;
  constexpr int kRows = doppler::SpectralDisplay::kImageHeight;
  QImage image = graphics_.MakeIndexImage(width, kRows);
  // Row 0 of the display's image is the lowest line on screen.
  for (int y = 0; y < kRows; ++y) {
    const std::uint8_t* source =
        display.Pixels().data() + (kRows - 1 - y) * doppler::SpectralDisplay::kImageWidth;
    std::copy_n(source, width, image.scanLine(y));
  }
  const QRect target(kFrozenX, kFrozenY, width * kFrozenZoomPercent / 100, kRows * kFrozenZoomPercent / 100);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, image);
}

void CSonaviView::mouseMoveEvent(QMouseEvent* event) {
  context_.hoverPanel = sim::hover::kMainView;
  event->accept();
}

// [SECTION] ViewHost

bool CSonaviView::SetTimerInterval(int milliseconds) {
  if (milliseconds <= 0) return false;
  timer_.start(milliseconds);
  return timer_.isActive();
}

void CSonaviView::ShowBackground(std::string_view pictureName, int x, int y, int zoomPerMille) {
  if (LoadBackground(pictureName, x, y, zoomPerMille)) update();
}

void CSonaviView::CreateSharedObjects() {
  if (!graphics_.ObjectsCreated()) graphics_.CreateSharedObjects();
}

void CSonaviView::Beep() {
  QApplication::beep();
}

void CSonaviView::ShowWarning(std::string_view caption, std::string_view text) {
  boxes_.Warning(this, ToQString(caption), ToQString(text));
}

bool CSonaviView::AskYesNo(std::string_view caption, std::string_view text) {
  return boxes_.AskYesNo(this, ToQString(caption), ToQString(text));
}

// [SECTION] Command handlers

void CSonaviView::OnCommand(int command) {
  sim::CSimContext& c = context_;
  model::CirculationModel& model = *c.model;
  sim::AnatomyDisplay* anatomy = c.panels.anatomy;
  // Commands of missing panels do nothing (their items are disabled).
  if (!UpdateCommand(command).enabled) {
    switch (command) {
      case cmd::kFileOpen:
      case cmd::kFileSave:
      case cmd::kFileSaveAs:
        break;  // answered below, even though disabled
      default:
        return;
    }
  }

  if (const PanelCommand* p = FindPanelCommand(command)) {
    sim::TogglePanel(c, p->panel);
    return;
  }
  switch (command) {
    case cmd::kUninstall:
      RunUninstaller();
      break;
    case cmd::kDopplerSpectra:
      // The first time it starts the simulation, afterwards it toggles the instrument.
      c.StartSimulation();
      break;
    case cmd::kInsonation:
      sim::ToggleInsonationWindow(c);
      break;
    case cmd::kAnatomyHide:
      anatomy->PostRequest(1, 0);
      break;
    case cmd::kAnatomy50:
      anatomy->PostRequest(100, 0);
      break;
    case cmd::kAnatomy75:
      anatomy->PostRequest(150, 0);
      break;
    case cmd::kAnatomy100:
      anatomy->PostRequest(200, 0);
      break;
    case cmd::kPathologyList:
      anatomy->TogglePathologyList();
      break;
    case cmd::kPathologyImages:
      anatomy->HidePathologyPictures(anatomy->PathologyPicturesShown());
      break;
    case cmd::kArteryId:
      anatomy->ToggleArteryLabels();
      break;
    case cmd::kResetSimulation:
      // The model resets at its next beat start.
      model.resetRequest = 1;
      break;
    case cmd::kSpeedUp:
      c.SetSpeedUp(c.timerBar.ToggleSpeedUp() != 0);
      if (c.panels.timerBar != nullptr) c.panels.timerBar->Refresh();
      break;
    case cmd::kDopplerNoise:
      c.dopplerNoise = !c.dopplerNoise;
      break;
    case cmd::kRespirationOff:
    case cmd::kRespirationLight:
    case cmd::kRespirationModerate:
    case cmd::kRespirationStrong:
      model.heart.respirationAmplitude = kRespirationAmplitudes[command - cmd::kRespirationOff];
      break;
    case cmd::kCerebralBWaves:
      model.heart.cerebralBWaves = !model.heart.cerebralBWaves;
      break;
    case cmd::kAbpFluctuations:
      model.heart.abpFluctuations = !model.heart.abpFluctuations;
      break;
    case cmd::kRespiratoryFluctuations:
      model.heart.respiratoryFluctuations = !model.heart.respiratoryFluctuations;
      break;
    case cmd::kCyclesAllOff:
    case cmd::kCyclesAllOn: {
      const bool on = command == cmd::kCyclesAllOn;
      model.heart.cerebralBWaves = on;
      model.heart.abpFluctuations = on;
      model.heart.respiratoryFluctuations = on;
      break;
    }
    case cmd::kNoEmboli:
    case cmd::kFewEmboli:
    case cmd::kFrequentEmboli:
    case cmd::kVeryFrequentEmboli:
      c.SetEmboliRate(command - cmd::kNoEmboli);
      break;
    case cmd::kMusicalMurmurs:
      model.SetMusicalMurmur(model.interventions.musicalMurmur > kMurmurOffAbove ? 0 : kMurmurOnLevel);
      break;
    case cmd::kFemale25:
    case cmd::kMale25:
    case cmd::kFemale40:
    case cmd::kMale50:
    case cmd::kFemale65:
    case cmd::kMale65:
      // Reset first, then a timed speed-up run lets the new patient settle.
      model.SetPatient(PresetOfCommand(command) | model::CirculationModel::kResetBit, kPresetSpeedUpSeconds);
      break;
    case cmd::kPaletteColour:
    case cmd::kPaletteGrayscale:
    case cmd::kPaletteInvGrayscale:
    case cmd::kPaletteInvColour: {
      const int style = command == cmd::kPaletteColour         ? 0
                        : command == cmd::kPaletteGrayscale    ? 1
                        : command == cmd::kPaletteInvGrayscale ? 2
                                                               : 3;
      c.instrument.display->SetColourStyle(style);
      if (redrawInstrument_) redrawInstrument_();
      break;
    }
    case cmd::kStereoscopic: {
      const bool on = !c.panels.insonation->StereoOn();
      c.panels.insonation->ExecuteWindowCommand(on ? "threed1" : "threed0");
      break;
    }
    case cmd::kGenericInstrument:
      c.instrument.style = 0;
      sim::ApplyPanel(c, sim::Panel::kInstrument);
      update();
      break;
    case cmd::kZaVadevud:
      sim::ShowForFirstTcdInstrument(c);
      update();
      break;
    case cmd::kPicture:
      ShowBackground(kDopplerPortrait, kPictureX, kPictureY, 1000);
      break;
    case cmd::kFilePrint:
      PrintView(false);
      break;
    case cmd::kFilePrintPreview:
      PrintView(true);
      break;
    case cmd::kFileOpen:
      NotImplemented(kFileOpenCaption);
      break;
    case cmd::kFileSave:
      NotImplemented(kFileSaveCaption);
      break;
    case cmd::kFileSaveAs:
      NotImplemented(kFileSaveAsCaption);
      break;
    case cmd::kAbout:
      ShowAbout();
      break;
    default:
      break;
  }
}

void CSonaviView::NotImplemented(std::string_view caption) {
  boxes_.Warning(this, ToQString(caption), ToQString(kNotImplementedText));
}

void CSonaviView::RunUninstaller() {
  if (boxes_.AskYesNoCancel(this, ToQString(kUninstallCaption), ToQString(kUninstallQuestion)) !=
      Answer::kYes)
    return;
  // Removal belongs to the package manager; the program deletes nothing itself.
  const QString folder = QString::fromStdString(sim::ProgramFolder());
  const QString text =
      QStringLiteral(
          "Sonavi does not remove itself, and nothing has been deleted.\n\n"
          "If Sonavi was installed as a package, remove it with your system's package manager "
          "(for example: sudo apt remove sonavi).\n\n"
          "A copy built from source is removed by deleting its program folder:\n") +
      (folder.isEmpty() ? QStringLiteral("(the folder of the sonavi program)") : folder);
  boxes_.Information(this, ToQString(kUninstallCaption), text);
}

void CSonaviView::ShowAbout() {
  const QString text = QStringLiteral(
                           "<p><b>Sonavi</b> version %1</p>"
                           "<p>A real-time simulator of transcranial Doppler ultrasound and the cerebral "
                           "circulation, for learning TCD examinations.</p>")
                           .arg(QStringLiteral(SONAVI_VERSION_TEXT));
  boxes_.About(this, ToQString(kAboutCaption), text);
}

void CSonaviView::PrintView(bool preview) {
  if (preview) {
    QImage page(size(), QImage::Format_RGB32);
    page.fill(Qt::black);
    {
      QPainter painter(&page);
      Render(painter);
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(&dialog);
    label->setPixmap(
        QPixmap::fromImage(page.scaled(page.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    layout->addWidget(label);
    dialog.exec();
    return;
  }
  const QString file = QFileDialog::getSaveFileName(
      this, QStringLiteral("Print to PDF"), QStringLiteral("Sonavi.pdf"), QStringLiteral("PDF (*.pdf)"));
  if (file.isEmpty()) return;
  QPdfWriter writer(file);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageOrientation(QPageLayout::Landscape);
  QPainter painter(&writer);
  const double scale = std::min(static_cast<double>(writer.width()) / std::max(width(), 1),
                                static_cast<double>(writer.height()) / std::max(height(), 1));
  painter.scale(scale, scale);
  Render(painter);
}

// [SECTION] Update rules

CommandState CSonaviView::UpdateCommand(int command) const {
  const sim::CSimContext& c = context_;
  const model::CirculationModel& model = *c.model;
  const sim::AnatomyDisplay* anatomy = c.panels.anatomy;
  const auto ticked = [](bool checked, bool enabled = true) { return CommandState{enabled, true, checked}; };
  const auto anatomySize = [&](int percent) {
    return anatomy != nullptr && c.flags.anatomy && anatomy->SizePercent() == percent;
  };
  const bool pathologyPictures = anatomy != nullptr && anatomy->PathologyPicturesShown();

  if (const PanelCommand* p = FindPanelCommand(command)) {
    return ticked(sim::PanelVisible(c, p->panel), PanelExists(c.panels, p->panel));
  }
  switch (command) {
    case cmd::kUninstall:
    case cmd::kExit:
    case cmd::kAbout:
    case cmd::kResetSimulation:
    case cmd::kCyclesAllOff:
    case cmd::kCyclesAllOn:
    case cmd::kPicture:
      return {};
    case cmd::kDopplerSpectra:
      return ticked(c.flags.instrument);
    case cmd::kInsonation:
      return ticked(c.insonationWindowShown,
                    c.panels.insonation != nullptr && c.panels.insonation->CanShow());
    case cmd::kAnatomyHide:
      return ticked(!c.flags.anatomy, anatomy != nullptr);
    case cmd::kAnatomy50:
      return ticked(anatomySize(100), anatomy != nullptr);
    case cmd::kAnatomy75:
      return ticked(anatomySize(150), pathologyPictures);
    case cmd::kAnatomy100:
      return ticked(anatomySize(200), pathologyPictures);
    case cmd::kPathologyList:
      return ticked(anatomy != nullptr && anatomy->PathologyListShown(), pathologyPictures);
    case cmd::kPathologyImages:
      return ticked(pathologyPictures, anatomy != nullptr);
    case cmd::kArteryId:
      return ticked(anatomy != nullptr && anatomy->ArteryLabelsShown(), anatomy != nullptr);
    case cmd::kSpeedUp:
      return ticked(c.SpeedUp());
    case cmd::kDopplerNoise:
      return ticked(c.dopplerNoise);
    case cmd::kRespirationOff:
    case cmd::kRespirationLight:
    case cmd::kRespirationModerate:
    case cmd::kRespirationStrong:
      return ticked(model.heart.respirationAmplitude ==
                    kRespirationAmplitudes[command - cmd::kRespirationOff]);
    case cmd::kCerebralBWaves:
      return ticked(model.heart.cerebralBWaves);
    case cmd::kAbpFluctuations:
      return ticked(model.heart.abpFluctuations);
    case cmd::kRespiratoryFluctuations:
      return ticked(model.heart.respiratoryFluctuations);
    case cmd::kNoEmboli:
    case cmd::kFewEmboli:
    case cmd::kFrequentEmboli:
    case cmd::kVeryFrequentEmboli:
      return ticked(c.EmboliRate() == command - cmd::kNoEmboli);
    case cmd::kMusicalMurmurs:
      return ticked(model.interventions.musicalMurmur != 0);
    case cmd::kFemale25:
    case cmd::kMale25:
    case cmd::kFemale40:
    case cmd::kMale50:
    case cmd::kFemale65:
    case cmd::kMale65:
      return ticked(model.patientCode == PresetOfCommand(command));
    case cmd::kPaletteColour:
      return ticked(c.instrument.display->ColourStyleIndex() == 0);
    case cmd::kPaletteGrayscale:
      return ticked(c.instrument.display->ColourStyleIndex() == 1);
    case cmd::kPaletteInvGrayscale:
      return ticked(c.instrument.display->ColourStyleIndex() == 2);
    case cmd::kPaletteInvColour:
      return ticked(c.instrument.display->ColourStyleIndex() == 3);
    case cmd::kStereoscopic:
      return ticked(c.panels.insonation != nullptr && c.panels.insonation->StereoOn(),
                    c.panels.insonation != nullptr && c.panels.insonation->CanShow());
    case cmd::kGenericInstrument:
      return ticked(c.instrument.style == 0);
    case cmd::kZaVadevud:
      return ticked(c.instrument.style == 1);
    case cmd::kFilePrint:
    case cmd::kFilePrintPreview:
      return {c.flags.waveform || c.instrument.settings.frozen != 0, false, false};
    case cmd::kSecondFftDisplay:
    case cmd::kAutoregulationIndex:
    case cmd::kToolbarSpare1:
    case cmd::kToolbarSpare2:
    case cmd::kFileNew:
    case cmd::kFileOpen:
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
      return {false, false, false};
    default:
      return {false, false, false};
  }
}

}  // namespace sonavi::ui
