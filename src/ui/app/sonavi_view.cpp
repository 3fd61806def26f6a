#include "app/sonavi_view.h"

// [SECTION] Construction, timer and shut-down
// [SECTION] Background picture and painting
// [SECTION] ViewHost
// [SECTION] Commands and MenuHost

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/about_box.h"
#include "app/menu_commands.h"
#include "app/message_boxes.h"
#include "app/startup_timings.h"
#include "app/uninstaller.h"
#include "app/view_printing.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "sim/command_language.h"
#include "sim/sim_context.h"

namespace sonavi::ui {

namespace {

constexpr int kStartPictureBottomMargin = 100;
constexpr int kMinReducedSide = 10;  // pictures this small or smaller are not fitted in that direction
constexpr int kStereoMinBitsPerPixel = 16;
constexpr int kStatusNoteMilliseconds = 10000;  // how long a passing note stays

}  // namespace

// [SECTION] Construction, timer and shut-down

CSonaviView::CSonaviView(sim::CSimContext& context, SharedGraphics& graphics, MessageBoxes& boxes,
                         QWidget* parent)
    : QWidget(parent), context_(context), graphics_(graphics), boxes_(boxes) {
  // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent would
  // miss plain hovering.
  setMouseTracking(true);
  // Qt no longer clears the widget before painting, so Render must fill the whole area first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  context_.random.Seed(kRandomSeed);

  // The first tick starts the simulation; it then sets the running period.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &CSonaviView::OnTick);
  timer_.start(sim::kStartTimerMs);

  // With no primary screen the stereo setting stays as it was.
  if (const QScreen* screen = QGuiApplication::primaryScreen();
      screen != nullptr && screen->depth() < kStereoMinBitsPerPixel) {
    context_.stereoEnabled = false;
  }
}

CSonaviView::~CSonaviView() {
  ShutDown();
  // Cleared only if it still points here, so a view registered later keeps its place.
  if (context_.panels.view == this) context_.panels.view = nullptr;
}

void CSonaviView::ShutDown() {
  if (shutDown_) return;
  // Set before the work starts, so a nested or second call, such as the destructor's, returns at
  // once.
  shutDown_ = true;
  context_.BeginDestroy();
  timer_.stop();
  context_.ShutDownPanels();
}

void CSonaviView::OnTick() {
  startup_timings::NoteFirstTick();
  context_.OnTimerTick();
  // A command text from the environment, once start-up is done and the
  // anatomy display has painted, which lets the model run: the CPU
  // measurement opens its panels with it ("_cbf1_int1_hem1{cactr1}"). Run
  // earlier, a command that shows the 3D window in the anatomy display's
  // place would keep the model waiting for that first paint.
  if (!startCommandRun_ && !context_.startUpPending && context_.StartGateOpen()) {
    startCommandRun_ = true;
    if (const char* command = std::getenv("SONAVI_START_COMMAND"); command != nullptr && *command != '\0')
      sim::ExecuteCommand(context_, command);
  }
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
  // At x = 100 a picture 1000 wide on a screen 800 wide drops from zoom 1000 to 700 * 1000 / 1000
  // = 700. The size test also keeps a zero width out of the division.
  if (x + scaled(width) > screenWidth && width > kMinReducedSide) {
    zoom = static_cast<int>(static_cast<std::int64_t>(screenWidth - x) * 1000 / width);
  }
  // Starts from the zoom already reduced for the width, so the smaller limit wins and one zoom
  // keeps the proportions.
  if (y + scaled(height) > screenHeight && height > kMinReducedSide) {
    zoom = static_cast<int>(static_cast<std::int64_t>(screenHeight - y) * 1000 / height);
  }
  // A picture placed past the screen's edge is not drawn rather than drawn mirrored.
  return std::max(zoom, 0);
}

bool CSonaviView::LoadBackground(std::string_view name, int x, int y, int zoom) {
  QImage image;
  // Loaded into a local image first, so a failure leaves the old picture, name and position
  // untouched.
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

  // The name test keeps the start picture from being loaded again on every paint while start-up is
  // pending.
  if (context_.startUpPending && background_.name != sim::kStartPicture) {
    QImage probe;
    if (graphics_.LoadPicture(sim::kStartPicture, probe)) {
      const int x = std::max(0, (context_.screenWidth - probe.width()) / 2);
      // The margin is taken off before halving: a picture 600 high on a screen 768 high gets y =
      // (768 - 600 - 100) / 2 = 34, leaving 134 below it. A picture too large for this starts at
      // 0.
      const int y = std::max(0, (context_.screenHeight - probe.height() - kStartPictureBottomMargin) / 2);
      LoadBackground(sim::kStartPicture, x, y, 1000);
    }
  }

  if (!background_.image.isNull() && background_.zoom > 0) {
    const QRect target(
        background_.x, background_.y,
        static_cast<int>(static_cast<std::int64_t>(background_.image.width()) * background_.zoom / 1000),
        static_cast<int>(static_cast<std::int64_t>(background_.image.height()) * background_.zoom / 1000));
    // Smoothing is needed only when the picture is scaled; at 1000 it is drawn pixel for pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, background_.zoom != 1000);
    painter.drawImage(target, background_.image);
  }

  // Drawn last, so the spectrum lies on top of the picture.
  if (context_.instrument.settings.frozen != 0) DrawFrozenSpectrum(painter);
}

void CSonaviView::DrawFrozenSpectrum(QPainter& painter) const {
  const doppler::SpectralDisplay& display = *context_.instrument.display;
  const int width = std::clamp(display.Geometry().width, 0, doppler::SpectralDisplay::kMaxWidth);
  // The pixels are palette indices, so nothing can be drawn before the palette is loaded.
  if (width <= 0 || !graphics_.PaletteLoaded()) return;
  constexpr int kRows = doppler::SpectralDisplay::kImageHeight;
  QImage image = graphics_.MakeIndexImage(width, kRows);
  CopyBottomUpIndexColumns(display.Pixels(), doppler::SpectralDisplay::kImageWidth, 0, width, image);
  const QRect target(kFrozenX, kFrozenY, width * kFrozenZoomPercent / 100, kRows * kFrozenZoomPercent / 100);
  // Smoothing may still be on from the background picture; without it the doubled pixels keep hard
  // edges.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, image);
}

void CSonaviView::mouseMoveEvent(QMouseEvent* event) {
  context_.hoverPanel = sim::hover::kMainView;
  event->accept();
}

// [SECTION] ViewHost

bool CSonaviView::SetTimerInterval(int milliseconds) {
  // A zero interval would make QTimer fire whenever the event loop is idle, so it is refused and
  // the current timing stays.
  if (milliseconds <= 0) return false;
  // Starting a running timer restarts it with the new interval.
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

// [SECTION] Commands and MenuHost

void CSonaviView::OnCommand(int command) {
  sim::ExecuteMenuCommand(context_, *this, command);
}

CommandState CSonaviView::UpdateCommand(int command) const {
  return sim::MenuCommandState(context_, command);
}

void CSonaviView::PrintView(bool preview) {
  // Paper and preview go through the same Render as the screen, so they show the same content.
  const ViewRenderer render = [this](QPainter& painter) { Render(painter); };
  if (preview) {
    ShowPrintPreview(*this, render);
  } else {
    PrintWithDialog(*this, render);
  }
}

void CSonaviView::ShowAbout() {
  ShowAboutBox(boxes_, this);
}

void CSonaviView::RunUninstaller() {
  // The qualifier is needed because the member of the same name hides the free function.
  ui::RunUninstaller(boxes_, this);
}

void CSonaviView::ShowNotImplemented(std::string_view caption) {
  boxes_.Warning(this, ToQString(caption), ToQString(kNotImplementedText));
}

void CSonaviView::ShowPicture(std::string_view pictureName, int x, int y, int zoomPerMille) {
  ShowBackground(pictureName, x, y, zoomPerMille);
}

void CSonaviView::RedrawInstrument() {
  // Empty until SetInstrumentRedraw is called, and calling an empty std::function would throw.
  if (redrawInstrument_) redrawInstrument_();
}

void CSonaviView::RepaintView() {
  // Only queues a paint event, so several requests in a row can merge into one.
  update();
}

void CSonaviView::ShowStatus(std::string_view text) {
  if (auto* frame = qobject_cast<QMainWindow*>(window()); frame != nullptr) {
    frame->statusBar()->showMessage(ToQString(text), kStatusNoteMilliseconds);
  }
}

}  // namespace sonavi::ui
