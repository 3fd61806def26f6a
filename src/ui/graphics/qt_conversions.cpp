/*
 * Turns the engine's pixel buffers into QImages: one function builds a new RGB image, the other
 * overwrites a range of columns in an existing index image. Both check sizes before copying, and
 * input that does not fit yields a null image or leaves the target unchanged.
 */
#include "graphics/qt_conversions.h"

#include <algorithm>
#include <cstring>

namespace sonavi::ui {

QImage ToQImage(const graphics::DecodedImage& decoded) {
  if (decoded.Empty() || decoded.pixels.size() != static_cast<std::size_t>(decoded.width) *
                                                      static_cast<std::size_t>(decoded.height)) {
    return {};
  }
  QImage image(decoded.width, decoded.height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < decoded.height; ++y) {
    std::copy_n(decoded.pixels.data() + static_cast<std::size_t>(y) * decoded.width, decoded.width,
                reinterpret_cast<QRgb*>(image.scanLine(y)));
  }
  return image;
}

void CopyBottomUpIndexColumns(std::span<const std::uint8_t> pixels, int rowBytes, int first, int count,
                              QImage& image) {
  if (image.format() != QImage::Format_Indexed8 || rowBytes <= 0) return;
  const int width = std::min(image.width(), rowBytes);
  first = std::clamp(first, 0, width);
  // With width 1024, first 1000 and count 100, only 24 columns remain, so no row copy runs past
  // either image.
  count = std::clamp(count, 0, width - first);
  const int rows = image.height();
  if (count == 0 || pixels.size() < static_cast<std::size_t>(rows) * static_cast<std::size_t>(rowBytes))
    return;
  for (int row = 0; row < rows; ++row) {
    std::memcpy(image.scanLine(rows - 1 - row) + first,
                pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes) + first,
                static_cast<std::size_t>(count));
  }
}

}  // namespace sonavi::ui
