#include "doppler/instrument_drawing.h"

#include <QPixmap>

#include <cstring>

#include "graphics/bitmap_file.h"
#include "sim/settings_file.h"

namespace sonavi::ui {

QColor ToQColor(const graphics::RgbColour& colour) {
  return QColor(colour.r, colour.g, colour.b);
}

QFont SharedQFont(graphics::SharedFont font, int pixelScale) {
  const graphics::FontStyle& style = graphics::Font(font);
  QFont q(ToQString(style.face));
  q.setPixelSize(style.height * (pixelScale > 1 ? pixelScale : 1));
  QFont::Weight weight = QFont::Normal;
  if (style.weight >= graphics::kFontWeightBold) {
    weight = QFont::Bold;
  } else if (style.weight >= graphics::kFontWeightSemibold) {
    weight = QFont::DemiBold;
  }
  q.setWeight(weight);
  q.setStyleHint(style.face == graphics::kFixedFontFace ? QFont::TypeWriter : QFont::SansSerif);
  return q;
}

QPen SharedQPen(graphics::SharedPen pen) {
  const graphics::PenStyle& style = graphics::Pen(pen);
  QPen q(ToQColor(style.colour));
  q.setWidth(style.width);
  q.setCapStyle(Qt::FlatCap);
  q.setJoinStyle(Qt::MiterJoin);
  return q;
}

QList<QRgb> SpectralColourTable() {
  const auto table = graphics::BuildSharedBitmapDescription().ColourTableArgb();
  QList<QRgb> colours;
  colours.reserve(static_cast<qsizetype>(table.size()));
  for (const std::uint32_t argb : table) colours.push_back(static_cast<QRgb>(argb));
  return colours;
}

QImage LoadPicture(std::string_view name, const std::optional<std::filesystem::path>& folder) {
  graphics::PictureSlot slot;
  if (graphics::LoadBitmapFile(folder, name, slot) == 0 || slot.image.Empty()) return {};
  const graphics::DecodedImage& image = slot.image;
  QImage picture(image.width, image.height, QImage::Format_ARGB32);
  if (picture.isNull()) return {};
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(picture.scanLine(y), image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                static_cast<std::size_t>(image.width) * sizeof(std::uint32_t));
  }
  return picture;
}

QImage WithKeyColourTransparent(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = keyed.pixel(0, 0) | 0xFF000000u;
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x) {
      if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
  }
  return keyed;
}

QIcon WindowIcon(std::string_view stem) {
  QIcon icon;
  for (const char* size : {"_32.png", "_64.png"}) {
    const QString file = ToQString(sim::ProgramFolder()) + ToQString(stem) + QString::fromLatin1(size);
    if (const QPixmap pixmap(file); !pixmap.isNull()) icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace sonavi::ui
