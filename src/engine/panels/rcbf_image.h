#pragma once

// The rCBF image's engine state: the territory template classified into
// weight codes, the 128 x 128 map of the eight per-beat perfusions, its
// smoothing, the palette-index image of 192 x 192 pixels (bottom row first)
// with the colour scale in its first 24 columns, and the six values printed
// on it. The window only draws the index image through the shared colour
// table and prints the values; sonavi-sim writes the same image to a file.
//
// Map coordinates: x 0..127 left to right, y 0..127 top to bottom (frontal
// at the top). The right hemisphere is drawn on the left (x < 64).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace sonavi::panels {

inline constexpr int kRcbfMapSize = 128;
inline constexpr int kRcbfImageSize = 192;  // the index image, square
// Where the map lies in the index image (and the template in the panel):
// 44 columns from the left edge, 32 rows below the top.
inline constexpr int kRcbfMapLeft = 44;
inline constexpr int kRcbfMapTop = 32;
// The colour scale: the first 24 columns, each entry 8 rows high.
inline constexpr int kRcbfScaleColumns = 24;
inline constexpr int kRcbfScaleRowsPerEntry = 8;
inline constexpr int kRcbfPaletteFirst = 128;
inline constexpr int kRcbfPaletteEntries = 24;  // 128..151
inline constexpr int kRcbfPaletteLast = kRcbfPaletteFirst + kRcbfPaletteEntries - 1;
inline constexpr int kRcbfValuePerEntry = 250;  // map units per palette step
inline constexpr int kRcbfSmoothingLimit = 8000;

// Weight codes of the template's colour classes.
inline constexpr int kCodeBackground = 0;
inline constexpr int kCodeBlue = 1000;
inline constexpr int kCodeGreen = 2000;
inline constexpr int kCodeOther = 3000;
inline constexpr int kCodeRed = 4000;

// The text the window shows in place of the map when the template picture
// is missing or not 128 x 128.
inline constexpr std::string_view kRcbfTemplateFailureText = "Error in bitmap creation";

// The weight code of one template pixel as drawn (components 0..255).
int ClassifyTemplatePixel(int r, int g, int b);

// The map value of a pixel before smoothing: trunc(perfusion / 50 x code),
// 0 for negative or non-finite perfusions, at most 65535.
int RawMapValue(float perfusion, int code);

// The palette index of a smoothed map value.
int RcbfPaletteIndex(int value);

// Territory of a map pixel: 0 ACA, 1 MCA, 2 PCA; side 0 left, 1 right, in
// the order of the model's perfusion arrays (index = side * 4 + territory).
struct MapTerritory {
  int territory = 1;
  int side = 0;
  int PerfusionIndex() const { return side * 4 + territory; }
};
MapTerritory TerritoryOfPixel(int x, int y);

// One printed value: its text position in index-image pixels from the top
// left of the image, and the value (truncated).
struct RcbfPrintedValue {
  int x = 0;
  int y = 0;
  int value = 0;
};

class RcbfImageState {
 public:
  using Indices = std::array<std::uint8_t, kRcbfImageSize * kRcbfImageSize>;
  using Map = std::array<std::uint16_t, kRcbfMapSize * kRcbfMapSize>;
  using Codes = std::array<std::uint16_t, kRcbfMapSize * kRcbfMapSize>;
  // The printed values: MCA, ACA, PCA of the left hemisphere, then of the right.
  using Values = std::array<RcbfPrintedValue, 6>;

  // The colour scale in the first 24 columns, entry 128 elsewhere.
  RcbfImageState();

  // Classifies a template picture given as rows of RGB bytes, top row first.
  // A picture that is not 128 x 128 (or whose bytes are short) leaves no
  // template: false, every code 0, so the map stays empty.
  bool ClassifyTemplate(std::span<const std::uint8_t> rgb, int width, int height);
  bool HasTemplate() const { return hasTemplate_; }
  int CodeAt(int x, int y) const { return codes_[Index(x, y)]; }

  // Copies the eight per-beat perfusions (ACA, MCA, PCA, brainstem; left
  // then right) and recomputes the map, its smoothing, the image and the values.
  void Update(const std::array<float, 8>& perfusion);
  int Updates() const { return updates_; }

  const std::array<float, 8>& Perfusion() const { return perfusion_; }
  // The smoothed map value and the palette index of a map pixel.
  int MapValue(int x, int y) const { return map_[Index(x, y)]; }
  int MapIndex(int x, int y) const { return IndexAtImage(kRcbfMapLeft + x, kRcbfMapTop + y); }
  // The index image, bottom row first, and one pixel of it by image column
  // and row from the top.
  const Indices& Image() const { return image_; }
  int IndexAtImage(int column, int rowFromTop) const {
    return image_[static_cast<std::size_t>((kRcbfImageSize - 1 - rowFromTop) * kRcbfImageSize + column)];
  }
  const Values& PrintedValues() const { return values_; }

 private:
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y * kRcbfMapSize + x); }
  void Smooth();

  Codes codes_{};
  Map map_{};
  Indices image_{};
  Values values_{};
  std::array<float, 8> perfusion_{};
  bool hasTemplate_ = false;
  int updates_ = 0;
};

}  // namespace sonavi::panels
