/*
 * Builds the 8-bit bitmap description and turns it into two forms: the packed bytes of header plus
 * colour table, and 32-bit ARGB values for index images. The builder fills the header and copies
 * the spectral palette into part of the table; both conversions only read the result.
 */
#include "graphics/shared_palette.h"

namespace sonavi::graphics {

SharedBitmapDescription BuildSharedBitmapDescription() {
  SharedBitmapDescription d;
  d.header.headerSize = kInfoHeaderBytes;
  d.header.width = kSharedBitmapWidth;
  d.header.height = kSharedBitmapHeight;
  d.header.planes = 1;
  d.header.bitCount = 8;
  d.header.compression = kCompressionRgb;
  d.header.imageSize = 0;
  d.header.xPixelsPerMetre = kSharedBitmapPixelsPerMetre;
  d.header.yPixelsPerMetre = kSharedBitmapPixelsPerMetre;
  d.header.coloursUsed = 0;
  d.header.coloursImportant = 0;
  const doppler::SpectralPalette palette = doppler::BuildSpectralPalette();
  for (int k = 0; k < doppler::kSpectralPaletteSize; ++k) {
    const RgbColour c = palette[k];
    // The palette gives red first, the entry stores blue first. Entries outside the palette's
    // range keep their black default.
    d.colours[doppler::kSpectralPaletteFirst + k] = {c.b, c.g, c.r, 0};
  }
  return d;
}

std::array<std::uint8_t, kInfoHeaderBytes + 4 * kSharedColourCount> SharedBitmapDescription::Bytes() const {
  std::array<std::uint8_t, kInfoHeaderBytes + 4 * kSharedColourCount> out{};
  const auto head = EncodeInfoHeader(header);
  std::size_t at = 0;
  for (std::uint8_t b : head) out[at++] = b;
  for (const ColourEntry& e : colours) {
    // With a 40-byte header, entry 128 starts at byte 40 + 4 * 128 = 552.
    out[at++] = e.blue;
    out[at++] = e.green;
    out[at++] = e.red;
    out[at++] = e.reserved;
  }
  return out;
}

std::array<std::uint32_t, kSharedColourCount> SharedBitmapDescription::ColourTableArgb() const {
  std::array<std::uint32_t, kSharedColourCount> table{};
  for (int i = 0; i < kSharedColourCount; ++i) {
    const ColourEntry& e = colours[i];
    table[i] = kOpaqueBlack | (std::uint32_t{e.red} << 16) | (std::uint32_t{e.green} << 8) | e.blue;
  }
  return table;
}

}  // namespace sonavi::graphics
