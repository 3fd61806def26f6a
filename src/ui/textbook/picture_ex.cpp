/*
 * Loads a picture as a still image or as a list of decoded GIF frames and composes it into shown_,
 * the one image that painting reads. Loading first unloads, which joins the worker before player_
 * or still_ changes. While the worker runs it alone uses player_: Run composes a frame, Publish
 * copies it under mutex_ and PostUpdate asks the user-interface thread to repaint. After
 * StopPicture has joined the worker, the user-interface thread may change player_ again.
 */
#include "picture_ex.h"

#include <QFile>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "graphics/gif_file.h"

namespace sonavi::ui {

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

// The frame as Qt decodes its stand-alone GIF, in 0xAARRGGBB; empty when
// Qt cannot decode it or gives another size.
std::vector<std::uint32_t> DecodeFrame(const std::vector<std::uint8_t>& gif, int width, int height) {
  std::vector<std::uint32_t> pixels;
  if (gif.empty() || width < 1 || height < 1) return pixels;
  // fromRawData does not copy, so gif has to outlive bytes; it does, as the decoding ends within
  // this call.
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(gif.data()), static_cast<qsizetype>(gif.size()));
  QImage image = QImage::fromData(bytes, "GIF");
  if (image.isNull() || image.width() != width || image.height() != height) return pixels;
  image = image.convertToFormat(QImage::Format_ARGB32);
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width, image.constScanLine(y),
                static_cast<std::size_t>(width) * sizeof(std::uint32_t));
  }
  return pixels;
}

}  // namespace

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent), background_(palette().color(QPalette::Window)) {
  // Painting must therefore cover the whole control; PrepareSurface resizes it to the same size as
  // shown_.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CPictureEx::~CPictureEx() {
  // The worker uses this object's members, and destroying a std::thread that is still joinable
  // would terminate the program.
  UnloadPicture();
}

bool CPictureEx::LoadPictureFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureFileBytes) {
    UnloadPicture();
    return false;
  }
  // Asks for one byte more than the limit, so a file that grew after the size check is still
  // noticed and refused.
  const QByteArray bytes = file.read(kMaxPictureFileBytes + 1);
  if (bytes.size() > kMaxPictureFileBytes) {
    UnloadPicture();
    return false;
  }
  return LoadPictureData(bytes);
}

bool CPictureEx::LoadPictureData(const QByteArray& bytes) {
  UnloadPicture();
  const bool ok = graphics::HasGifSignature(Bytes(bytes)) ? LoadGif(bytes) : LoadStill(bytes, QSize());
  if (!ok) {
    // A failed LoadGif may already have set isGif_ and fileBackground_; unloading resets them.
    UnloadPicture();
    return false;
  }
  loaded_ = true;
  return true;
}

bool CPictureEx::LoadGif(const QByteArray& bytes) {
  isGif_ = true;
  const std::span<const std::uint8_t> fileBytes = Bytes(bytes);
  const graphics::GifReadResult read = graphics::ReadGif(fileBytes);
  if (!read.Ok()) return false;
  const graphics::GifFile& gif = read.file;
  fileBackground_ = QColor::fromRgb(gif.backgroundColour);
  const QSize screen(gif.screenWidth, gif.screenHeight);
  if (screen.isEmpty()) return false;
  // Passes the header's screen size on, so the control takes that size and not the decoded
  // image's.
  if (gif.frames.size() == 1) return LoadStill(bytes, screen);

  std::vector<graphics::AnimationFrame> frames;
  frames.reserve(gif.frames.size());
  for (const graphics::GifFrameRecord& record : gif.frames) {
    // Records without an image are dropped, as are undecodable ones below, so several records can
    // still end up as a single frame; DrawPicture has a branch for that.
    if (!record.hasImage) continue;
    std::vector<std::uint32_t> pixels =
        DecodeFrame(graphics::StandAloneGifFrame(fileBytes, gif, record), record.width, record.height);
    if (pixels.empty()) continue;  // a frame Qt cannot decode is skipped
    graphics::AnimationFrame frame;
    frame.left = record.left;
    frame.top = record.top;
    frame.width = record.width;
    frame.height = record.height;
    frame.delay = record.delay;
    frame.disposal = record.disposal;
    frame.pixels = std::move(pixels);
    frames.push_back(std::move(frame));
  }
  if (frames.empty()) return false;
  player_.Load(screen.width(), screen.height(), gif.backgroundColour, std::move(frames));
  PrepareSurface(screen);
  return true;
}

bool CPictureEx::LoadStill(const QByteArray& bytes, QSize screen) {
  QImage image = QImage::fromData(bytes);
  if (image.isNull()) return false;
  if (screen.isEmpty()) screen = image.size();
  if (screen.width() > graphics::kMaxGifSide || screen.height() > graphics::kMaxGifSide) return false;
  still_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  PrepareSurface(screen);
  return true;
}

void CPictureEx::PrepareSurface(QSize size) {
  screen_ = size;
  resize(size);
  // Replaces the file's background colour, given to Load, with the control's own. It has to
  // precede the Fill, which uses the player's background.
  player_.SetBackground(background_.rgb() | 0xFF000000u);
  if (player_.FrameCount() > 0) player_.Fill(player_.Background());
  // Publish copies 4-byte pixels straight into this image, hence the 32-bit format and the exact
  // screen size.
  QImage surface(size, QImage::Format_RGB32);
  surface.fill(background_);
  std::lock_guard lock(mutex_);
  shown_ = std::move(surface);
}

void CPictureEx::SetBackgroundColour(const QColor& colour) {
  background_ = colour;
  // A running worker owns player_, so the colour is then only remembered, and PrepareSurface
  // passes it on at the next load.
  if (!IsThreadRunning()) player_.SetBackground(colour.rgb() | 0xFF000000u);
}

void CPictureEx::SetPlaybackSpeed(int speed) {
  speed_.store(std::clamp(speed, graphics::kMinPlaybackSpeed, graphics::kMaxPlaybackSpeed),
               std::memory_order_relaxed);
}

void CPictureEx::DrawPicture() {
  if (!loaded_) return;
  // Assigning to worker_ while it still holds a thread would terminate the program, so the old one
  // is joined first.
  StopPicture();
  playing_ = false;
  if (IsAnimatedPicture()) {
    exit_.store(false);
    worker_ = std::thread([this] { Run(); });
    playing_ = true;
    return;
  }
  if (!still_.isNull()) {
    std::lock_guard lock(mutex_);
    QPainter painter(&shown_);
    // The target is the logical screen, so a still of another pixel size is scaled to it.
    painter.drawImage(QRect(QPoint(0, 0), screen_), still_);
  } else if (player_.FrameCount() == 1) {
    // Of several graphic blocks only one decoded: shown where it belongs.
    player_.ShowFrame();
    Publish();
  }
  update();
}

void CPictureEx::StopPicture() {
  if (!worker_.joinable()) return;
  {
    // The flag is set under the mutex so that it cannot change between the worker's test of it and
    // its going to sleep; the wake-up would be lost and the join would last the whole frame delay.
    // The lock is released before join because the worker may need it to finish.
    std::lock_guard lock(mutex_);
    exit_.store(true);
  }
  wake_.notify_all();
  worker_.join();
  exit_.store(false);
}

void CPictureEx::UnloadPicture() {
  playing_ = false;
  // Comes before the clearing below, as the worker may still be reading player_.
  StopPicture();
  player_.Clear();
  still_ = QImage();
  {
    std::lock_guard lock(mutex_);
    shown_ = QImage();
  }
  loaded_ = false;
  isGif_ = false;
  screen_ = QSize();
  fileBackground_ = Qt::white;
  published_.store(0);
  update();
}

QImage CPictureEx::ShownImage() const {
  std::lock_guard lock(mutex_);
  return shown_.copy();
}

void CPictureEx::Run() {
  player_.Begin();
  while (!exit_.load()) {
    if (player_.ShowFrame()) Publish();
    if (exit_.load()) break;
    const std::chrono::milliseconds wait(player_.FrameWaitMs(speed_.load(std::memory_order_relaxed)));
    {
      std::unique_lock lock(mutex_);
      // Returns true only when a stop was requested; a timeout gives false and a spurious wake-up
      // goes on waiting. Breaking here skips Advance, so the player stays on the frame being
      // shown.
      if (wake_.wait_for(lock, wait, [this] { return exit_.load(); })) break;
    }
    player_.Advance();
  }
}

void CPictureEx::Publish() {
  {
    std::lock_guard lock(mutex_);
    const std::vector<std::uint32_t>& surface = player_.Surface();
    const int w = player_.Width();
    // Keeps the row copies inside shown_ should its size differ from the player's.
    if (shown_.width() == w && shown_.height() == player_.Height()) {
      for (int y = 0; y < player_.Height(); ++y) {
        std::memcpy(shown_.scanLine(y), surface.data() + static_cast<std::size_t>(y) * w,
                    static_cast<std::size_t>(w) * sizeof(std::uint32_t));
      }
    }
  }
  published_.fetch_add(1, std::memory_order_relaxed);
  PostUpdate();
}

void CPictureEx::PostUpdate() {
  // One queued repaint at a time; a frame finished meanwhile is drawn by it.
  if (updatePending_.exchange(true)) return;
  // QWidget::update belongs to the user-interface thread, so the worker only queues the call. If
  // three frames finish before the event loop gets to it, one repaint shows the third.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before update, so a frame published from now on queues a repaint of its own.
        updatePending_.store(false);
        update();
      },
      Qt::QueuedConnection);
}

void CPictureEx::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Held while drawing, so the worker cannot overwrite the image halfway through.
  std::lock_guard lock(mutex_);
  if (shown_.isNull()) {
    painter.fillRect(event->rect(), background_);
    return;
  }
  painter.drawImage(QRect(QPoint(0, 0), screen_), shown_);
}

}  // namespace sonavi::ui
