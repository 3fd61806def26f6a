/*
 * Builds Qt drawing objects from the engine's tables and holds one set of them for the windows to
 * share. The constructor fills the colour table, the picture folder and the channel pens, then
 * publishes the instance. CreateSharedObjects has to run after that, since the other pens, the
 * brushes, the fonts and the strip stay default objects until then. Whether the colour table is
 * complete decides how the strip is decoded, and picture loading goes through one helper with or
 * without an instance.
 */
#include "graphics/shared_graphics.h"

#include <QMessageBox>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>

#include "graphics/qt_conversions.h"

namespace sonavi::ui {

namespace {

SharedGraphics* current = nullptr;

void ShowWarningBox(std::string_view caption, std::string_view text) {
  QMessageBox::warning(nullptr, ToQString(caption), ToQString(text));
}

// folder/name as an image; false leaves image as it was.
bool ReadPicture(const std::filesystem::path& folder, std::string_view name, QImage& image) {
  graphics::PictureSlot slot;
  if (graphics::LoadBitmapFile(folder, name, slot) == 0) return false;
  QImage loaded = ToQImage(slot.image);
  if (loaded.isNull()) return false;
  image = std::move(loaded);
  return true;
}

}  // namespace

QList<QRgb> SpectralColourTable() {
  const auto table = graphics::BuildSharedBitmapDescription().ColourTableArgb();
  QList<QRgb> colours;
  colours.reserve(static_cast<qsizetype>(table.size()));
  for (const std::uint32_t argb : table) colours.push_back(static_cast<QRgb>(argb));
  return colours;
}

QPen SharedQPen(graphics::SharedPen pen) {
  const graphics::PenStyle& style = graphics::Pen(pen);
  QPen q(ToQColor(style.colour));
  q.setWidth(style.width);
  q.setCapStyle(Qt::FlatCap);
  q.setJoinStyle(Qt::MiterJoin);
  return q;
}

QFont SharedQFont(graphics::SharedFont font, int pixelScale) {
  const graphics::FontStyle& style = graphics::Font(font);
  QFont q(ToQString(style.face));
  // The tables give the character height in pixels, whatever the screen.
  q.setPixelSize(style.height * std::max(pixelScale, 1));
  q.setWeight(static_cast<QFont::Weight>(std::clamp(style.weight, 1, 1000)));
  // Where the face itself is missing, a face of the same kind stands in.
  q.setStyleHint(style.face == graphics::kFixedFontFace ? QFont::TypeWriter : QFont::SansSerif);
  return q;
}

QImage LoadSharedPicture(std::string_view name, const std::optional<std::filesystem::path>& folder) {
  QImage image;
  if (folder) {
    // A failed load leaves image null, which is then the result; a given folder has no fallback to
    // the shared one.
    ReadPicture(*folder, name, image);
  } else if (const SharedGraphics* shared = SharedGraphics::Current()) {
    shared->LoadPicture(name, image);
  } else {
    ReadPicture(graphics::ImageFolder(), name, image);
  }
  return image;
}

SharedGraphics::SharedGraphics(MessageHandler messages) : messages_(std::move(messages)) {
  if (!messages_) messages_ = ShowWarningBox;
  colourTable_ = SpectralColourTable();
  if (!PaletteLoaded()) {
    messages_(graphics::kSystemErrorCaption, graphics::kFailedPaletteLoadText);
    // An empty table keeps PaletteLoaded() false from here on, so CreateSharedObjects decodes the
    // strip directly to colours instead of to indices.
    colourTable_.clear();
  }
  imageFolder_ = graphics::ImageFolder();
  for (std::size_t i = 0; i < channelPens_.size(); ++i) {
    QPen pen(ToQColor(graphics::kChannelColours[i]));
    pen.setWidth(graphics::kChannelPenWidth);
    channelPens_[i] = pen;
  }
  current = this;
}

SharedGraphics::~SharedGraphics() {
  // A later instance may have replaced this one as current; it then stays published.
  if (current == this) current = nullptr;
}

SharedGraphics* SharedGraphics::Current() {
  return current;
}

QImage SharedGraphics::MakeIndexImage(int width, int height) const {
  // A side of zero or less becomes 1, because a QImage of such a size would be null. The fill is
  // needed as new pixels are uninitialised.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Indexed8);
  image.setColorTable(colourTable_);
  image.fill(0);
  return image;
}

void SharedGraphics::CreateSharedObjects() {
  for (std::size_t i = 0; i < graphics::kSharedPenCount; ++i) {
    pens_[i] = SharedQPen(static_cast<graphics::SharedPen>(i));
  }
  for (std::size_t i = 0; i < graphics::kSharedBrushCount; ++i) {
    brushes_[i] = QBrush(ToQColor(graphics::kSharedBrushColours[i]));
  }
  for (std::size_t i = 0; i < graphics::kSharedFontCount; ++i) {
    fonts_[i] = SharedQFont(static_cast<graphics::SharedFont>(i));
  }

  if (const auto bitmap = graphics::ReadBitmapFile(imageFolder_ / std::string(kStripPictureName))) {
    // Drawn through the shared colour table, so that it always shows the
    // program's palette.
    if (const auto indexed = graphics::DecodeIndexBitmap(*bitmap); indexed && PaletteLoaded()) {
      QImage image(indexed->width, indexed->height, QImage::Format_Indexed8);
      image.setColorTable(colourTable_);
      // Row by row, because QImage pads each Indexed8 line to a multiple of four bytes while the
      // decoded indices are packed: a width of 30 takes 32 bytes a line.
      for (int y = 0; y < indexed->height; ++y) {
        std::copy_n(indexed->indices.data() + static_cast<std::size_t>(y) * indexed->width, indexed->width,
                    image.scanLine(y));
      }
      strip_ = image.convertToFormat(QImage::Format_RGB32);
    } else {
      strip_ = ToQImage(graphics::DecodeBitmap(*bitmap));
    }
  }
  created_ = true;
}

const QPen& SharedGraphics::ChannelPen(int channel) const {
  return channelPens_[static_cast<std::size_t>(std::clamp(channel, 0, graphics::kChannelCount - 1))];
}

void SharedGraphics::CopyFromStrip(QPainter& painter, int x, int y, int width, int height, int sourceX,
                                   int sourceY) const {
  // Clipping can move the source's corner, and the target moves with it: sourceX -2 with x 50
  // starts at strip column 0 and lands at 52. Without a loaded strip its rectangle is empty and
  // nothing is drawn.
  const QRect source = QRect(sourceX, sourceY, width, height).intersected(strip_.rect());
  if (source.isEmpty()) return;
  painter.drawImage(QPoint(x + source.x() - sourceX, y + source.y() - sourceY), strip_, source);
}

void SharedGraphics::DrawSunkenFrame(QPainter& painter, const QRect& rect) {
  // QRect::right() is left + width - 1, so for left 10 and width 20 the side lines stand at 9 and
  // 30. The light lines are drawn second and take the bottom left and top right corners.
  const int left = rect.left() - 1, top = rect.top() - 1;
  const int right = rect.right() + 1, bottom = rect.bottom() + 1;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(ToQColor(graphics::kSunkenFrameDark), 1));
  painter.drawLine(left, top, right, top);
  painter.drawLine(left, top, left, bottom);
  painter.setPen(QPen(ToQColor(graphics::kSunkenFrameLight), 1));
  painter.drawLine(left, bottom, right, bottom);
  painter.drawLine(right, top, right, bottom);
  painter.restore();
}

void SharedGraphics::DrawStoredFrame(QPainter& painter) const {
  // A default rectangle is null, so nothing is drawn until SetFrameRectangle gives one.
  if (frameRect_.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(frameRect_);
  painter.setPen(QPen(Qt::white, 1));
  // With a one pixel pen drawRect reaches right() + 1 and bottom() + 1, so the white lines cover
  // the black right and bottom sides exactly.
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
  return ReadPicture(imageFolder_, name, image);
}

}  // namespace sonavi::ui
