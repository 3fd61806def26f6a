#include "graphics/shared_palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "doppler/spectral_palette.h"
#include "graphics/bitmap_file.h"

namespace sonavi::graphics {
namespace {

TEST(SharedBitmapDescription, HeaderDescribesTheSpectrumImage) {
  const SharedBitmapDescription d = BuildSharedBitmapDescription();
  const auto bytes = d.Bytes();
  // As a header-less file with its 1024 × 192 rows behind it, it reads back
  // with the same header and table.
  std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
  file.resize(file.size() + kSharedBitmapWidth * kSharedBitmapHeight, 128);
  const auto packed = ReadBitmapBytes(file);
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(packed->header.width, 1024);
  EXPECT_EQ(packed->header.height, 192);
  EXPECT_EQ(packed->header.planes, 1);
  EXPECT_EQ(packed->header.bitCount, 8);
  EXPECT_EQ(packed->header.compression, kCompressionRgb);
  EXPECT_EQ(packed->header.xPixelsPerMetre, 4000);
  EXPECT_EQ(packed->header.yPixelsPerMetre, 4000);
  EXPECT_EQ(packed->colours, std::vector<std::uint8_t>(bytes.begin() + 40, bytes.end()));
  // Image size and colours used stay 0 in the description itself.
  for (int at : {20, 21, 22, 23, 32, 33, 34, 35}) EXPECT_EQ(bytes[at], 0) << at;
}

TEST(SharedBitmapDescription, SpectralColoursSitAt128To207AndTheRestIsBlack) {
  const SharedBitmapDescription d = BuildSharedBitmapDescription();
  const doppler::SpectralPalette palette = doppler::BuildSpectralPalette();
  const auto argb = d.ColourTableArgb();
  for (int i = 0; i < kSharedColourCount; ++i) {
    SCOPED_TRACE(i);
    if (i >= 128 && i <= 207) {
      const RgbColour c = palette[i - 128];
      EXPECT_EQ(d.colours[i], (ColourEntry{c.b, c.g, c.r, 0}));
    } else {
      EXPECT_EQ(d.colours[i], ColourEntry{});
    }
  }
  // (255, 64, 0) at 90 % brightness: red first in the 32-bit form, blue
  // first in the stored entry.
  EXPECT_EQ(argb[128 + 17], 0xFFE53900u);
  EXPECT_EQ(d.Bytes()[40 + 4 * (128 + 17)], 0);
  EXPECT_EQ(d.Bytes()[40 + 4 * (128 + 17) + 2], 229);
  EXPECT_EQ(argb[191], 0xFFFFFFFFu);
  EXPECT_EQ(argb[0], 0xFF000000u);
}

}  // namespace
}  // namespace sonavi::graphics
