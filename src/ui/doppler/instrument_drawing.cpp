/*
 * Turns a picture's corner colour into transparency on an ARGB copy, leaving the source as it was.
 */
#include "doppler/instrument_drawing.h"

namespace sonavi::ui {

QImage WithKeyColourTransparent(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
  // Full alpha on both sides makes the match depend on colour alone.
  const QRgb key = keyed.pixel(0, 0) | 0xFF000000u;
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x) {
      if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
  }
  return keyed;
}

}  // namespace sonavi::ui
