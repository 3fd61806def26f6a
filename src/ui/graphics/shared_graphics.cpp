#include "graphics/shared_graphics.h"

#include <QMessageBox>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace sonavi::ui {

namespace {

SharedGraphics* current = nullptr;

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowWarningBox(std::string_view caption, std::string_view text) {
  QMessageBox::warning(nullptr, ToQString(caption), ToQString(text));
}

QList<QRgb> BuildColourTable() {
  const auto table = graphics::BuildSharedBitmapDescription().ColourTableArgb();
  QList<QRgb> colours;
  colours.reserve(static_cast<qsizetype>(table.size()));
  for (const std::uint32_t argb : table) colours.push_back(static_cast<QRgb>(argb));
  return colours;
}

}  // namespace

SharedGraphics::SharedGraphics(MessageHandler messages) : messages_(std::move(messages)) {
  if (!messages_) messages_ = ShowWarningBox;
  colourTable_ = BuildColourTable();
  if (!PaletteLoaded()) {
    messages_(graphics::kSystemErrorCaption, graphics::kFailedPaletteLoadText);
    colourTable_.clear();
  }
  imageFolder_ = graphics::ImageFolder();
  for (std::size_t i = 0; i < channelPens_.size(); ++i) {
    QPen pen(ToColour(graphics::kChannelColours[i]));
    pen.setWidth(graphics::kChannelPenWidth);
    channelPens_[i] = pen;
  }
  current = this;
}

SharedGraphics::~SharedGraphics() {
  if (current == this) current = nullptr;
}

SharedGraphics* SharedGraphics::Current() {
  return current;
}

QImage SharedGraphics::MakeIndexImage(int width, int height) const {
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Indexed8);
  image.setColorTable(colourTable_);
  image.fill(0);
  return image;
}

void SharedGraphics::CreateSharedObjects() {
  for (std::size_t i = 0; i < graphics::kSharedPenCount; ++i) {
    const graphics::PenStyle& style = graphics::kSharedPens[i];
    QPen pen(ToColour(style.colour));
    pen.setWidth(style.width);
    pens_[i] = pen;
  }
  for (std::size_t i = 0; i < graphics::kSharedBrushCount; ++i) {
    brushes_[i] = QBrush(ToColour(graphics::kSharedBrushColours[i]));
  }
  for (std::size_t i = 0; i < graphics::kSharedFontCount; ++i) {
    const graphics::FontStyle& style = graphics::kSharedFonts[i];
    QFont font(ToQString(style.face));
    // The tables give the character height in pixels, whatever the screen.
    font.setPixelSize(style.height);
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    fonts_[i] = font;
  }

  if (const auto bitmap = graphics::ReadBitmapFile(imageFolder_ / std::string(kStripPictureName))) {
    // Drawn through the shared colour table, so that it always shows the
    // program's palette.
    if (const auto indexed = graphics::DecodeIndexBitmap(*bitmap); indexed && PaletteLoaded()) {
      QImage image(indexed->width, indexed->height, QImage::Format_Indexed8);
      image.setColorTable(colourTable_);
      for (int y = 0; y < indexed->height; ++y) {
        std::copy_n(indexed->indices.data() + static_cast<std::size_t>(y) * indexed->width, indexed->width,
                    image.scanLine(y));
      }
      strip_ = image.convertToFormat(QImage::Format_RGB32);
    } else {
      strip_ = ToImage(graphics::DecodeBitmap(*bitmap));
    }
  }
  created_ = true;
}

const QPen& SharedGraphics::ChannelPen(int channel) const {
  return channelPens_[static_cast<std::size_t>(std::clamp(channel, 0, graphics::kChannelCount - 1))];
}

void SharedGraphics::CopyFromStrip(QPainter& painter, int x, int y, int width, int height, int sourceX,
                                   int sourceY) const {
  const QRect source = QRect(sourceX, sourceY, width, height).intersected(strip_.rect());
  if (source.isEmpty()) return;
  painter.drawImage(QPoint(x + source.x() - sourceX, y + source.y() - sourceY), strip_, source);
}

void SharedGraphics::DrawSunkenFrame(QPainter& painter, const QRect& rect) {
  const int left = rect.left() - 1, top = rect.top() - 1;
  const int right = rect.right() + 1, bottom = rect.bottom() + 1;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(ToColour(graphics::kSunkenFrameDark), 1));
  painter.drawLine(left, top, right, top);
  painter.drawLine(left, top, left, bottom);
  painter.setPen(QPen(ToColour(graphics::kSunkenFrameLight), 1));
  painter.drawLine(left, bottom, right, bottom);
  painter.drawLine(right, top, right, bottom);
  painter.restore();
}

void SharedGraphics::DrawStoredFrame(QPainter& painter) const {
  if (frameRect_.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(frameRect_);
  painter.setPen(QPen(Qt::white, 1));
  const QRect& r = frameRect_;
  painter.drawLine(r.left(), r.bottom() + 1, r.right() + 1, r.bottom() + 1);
  painter.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom() + 1);
  painter.restore();
}

QImage SharedGraphics::CaptureArea(QWidget& widget, int x, int y, int width, int height) const {
  if (width <= 0 || height <= 0) {
    messages_({}, graphics::kCaptureCreationErrorText);
    return {};
  }
  return widget.grab(QRect(x, y, width, height)).toImage();
}

bool SharedGraphics::LoadPicture(std::string_view name, QImage& image) const {
  graphics::PictureSlot slot;
  if (graphics::LoadBitmapFile(imageFolder_, name, slot) == 0) return false;
  QImage loaded = ToImage(slot.image);
  if (loaded.isNull()) return false;
  image = std::move(loaded);
  return true;
}

QImage SharedGraphics::ToImage(const graphics::DecodedImage& decoded) {
  if (decoded.Empty() || decoded.pixels.size() != static_cast<std::size_t>(decoded.width) *
                                                      static_cast<std::size_t>(decoded.height)) {
    return {};
  }
  QImage image(decoded.width, decoded.height, QImage::Format_RGB32);
  for (int y = 0; y < decoded.height; ++y) {
    std::copy_n(decoded.pixels.data() + static_cast<std::size_t>(y) * decoded.width, decoded.width,
                reinterpret_cast<QRgb*>(image.scanLine(y)));
  }
  return image;
}

}  // namespace sonavi::ui
