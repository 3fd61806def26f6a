#pragma once

// The engine's plain values as Qt values: UTF-8 texts, colours, decoded
// pictures, and the spectral display's bottom-up index rows.

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/bitmap_file.h"
#include "graphics/shared_palette.h"

namespace sonavi::ui {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor ToQColor(const graphics::RgbColour& colour) {
  return QColor(colour.r, colour.g, colour.b);
}

// A decoded picture (0xAARRGGBB, top row first) as an RGB32 image; a null
// image when it is empty or its pixels do not fill its size.
QImage ToQImage(const graphics::DecodedImage& decoded);

// Copies columns first .. first + count - 1 of an 8-bit index image whose
// row 0 is the lowest line on screen (rowBytes bytes a row, at least
// image.height() rows) into the same columns of image, whose row 0 is the
// top line. Columns outside either image are left out.
void CopyBottomUpIndexColumns(std::span<const std::uint8_t> pixels, int rowBytes, int first, int count,
                              QImage& image);

}  // namespace sonavi::ui
