// Picture file bytes into the bitmap reader and the decoders. Checks that an
// accepted file holds every row its header promises, that its packed block
// reads back as the same picture, and that the decoded forms agree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "graphics/bitmap_file.h"

namespace {

using namespace sonavi::graphics;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<PackedBitmap> packed = ReadBitmapBytes(std::span<const std::uint8_t>(data, size));
  if (!packed) return 0;
  const BitmapInfoHeader& h = packed->header;
  const std::uint64_t rows = h.height < 0 ? -static_cast<std::int64_t>(h.height) : h.height;
  Check(packed->pixels.size() == BitmapRowBytes(h.width, h.bitCount) * rows);
  Check(packed->pixels.size() == h.imageSize);
  Check(packed->colours.size() == 4 * std::size_t{h.coloursUsed});

  const DecodedImage image = DecodeBitmap(*packed);
  Check(image.width == h.width && static_cast<std::uint64_t>(image.height) == rows);
  Check(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height);
  for (std::uint32_t p : image.pixels) Check((p >> 24) == 0xFF);

  // The block is itself a header-less file of the same picture.
  const std::vector<std::uint8_t> block = packed->Block();
  const std::optional<PackedBitmap> again = ReadBitmapBytes(block);
  Check(again.has_value());
  Check(again->header == h && again->colours == packed->colours && again->pixels == packed->pixels);
  Check(again->hasColourMasks == packed->hasColourMasks && again->colourMasks == packed->colourMasks);

  if (const std::optional<DecodedIndexImage> index = DecodeIndexBitmap(*packed)) {
    Check(h.bitCount <= 8 && index->indices.size() == image.pixels.size());
    for (std::size_t i = 0; i < index->indices.size(); ++i) {
      const std::uint8_t k = index->indices[i];
      Check(image.pixels[i] == (k < index->colourTable.size() ? index->colourTable[k] : kOpaqueBlack));
    }
  } else {
    Check(h.bitCount > 8);
  }

  DecodedImage mirrored = image;
  MirrorImage(mirrored);
  if (image.width > 0) Check(mirrored.At(0, 0) == image.At(image.width - 1, 0));
  MirrorImage(mirrored);
  Check(mirrored.pixels == image.pixels);
  return 0;
}
