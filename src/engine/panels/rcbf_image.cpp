#include "panels/rcbf_image.h"

#include <algorithm>
#include <cmath>

namespace sonavi::panels {

namespace {

constexpr int kHalf = kRcbfMapSize / 2;
constexpr float kPerfusionPerUnitWeight = 50.0f;  // ml/min/100 g that give a pixel its full code
constexpr int kMaxRawValue = 65535;

// Where the values are printed, as map pixels (top left of the text). The
// left hemisphere's stand near the right side of the map; the right
// hemisphere's mirror them, for a text about 20 pixels wide.
constexpr int kTextWidth = 20;
struct TextPlace {
  int x, y;
};
constexpr TextPlace kLeftMca{100, 58}, kLeftAca{70, 10}, kLeftPca{72, 104};

RcbfPrintedValue Printed(TextPlace p, bool mirrored, float perfusion) {
  const int x = mirrored ? kRcbfMapSize - p.x - kTextWidth : p.x;
  const float v = std::isfinite(perfusion) ? perfusion : 0.0f;
  return {kRcbfMapLeft + x, kRcbfMapTop + p.y, static_cast<int>(std::clamp(v, -99999.0f, 99999.0f))};
}

}  // namespace

int ClassifyTemplatePixel(int r, int g, int b) {
  if (b - g > 64) return kCodeBlue;
  if (g - r > 40) return kCodeGreen;
  if (r - g > 100) return kCodeRed;
  if ((r + g + b) / 3 > 3) return kCodeOther;
  return kCodeBackground;
}

int RawMapValue(float perfusion, int code) {
  if (!(perfusion > 0.0f) || !std::isfinite(perfusion)) return 0;
  const double value = static_cast<double>(perfusion) / kPerfusionPerUnitWeight * code;
  return value >= kMaxRawValue ? kMaxRawValue : static_cast<int>(value);
}

int RcbfPaletteIndex(int value) {
  const int step = value / kRcbfValuePerEntry;
  if (step > kRcbfPaletteEntries - 1) return kRcbfPaletteLast;
  return kRcbfPaletteFirst + std::max(step, 0);
}

MapTerritory TerritoryOfPixel(int x, int y) {
  const int d = std::abs(x - kHalf);
  MapTerritory t;
  t.side = x < kHalf ? 1 : 0;  // the right hemisphere is drawn on the left
  t.territory = y < 40 - d / 3 ? 0 : 1;
  if (y > 75 && d < 28) t.territory = 2;
  return t;
}

RcbfImageState::RcbfImageState() {
  for (int row = 0; row < kRcbfImageSize; ++row) {
    // Rows are counted from the bottom, as the image stores them.
    const auto entry = static_cast<std::uint8_t>(kRcbfPaletteFirst + row / kRcbfScaleRowsPerEntry);
    std::uint8_t* line = image_.data() + static_cast<std::size_t>(row * kRcbfImageSize);
    std::fill(line, line + kRcbfScaleColumns, entry);
    std::fill(line + kRcbfScaleColumns, line + kRcbfImageSize, static_cast<std::uint8_t>(kRcbfPaletteFirst));
  }
}

bool RcbfImageState::ClassifyTemplate(std::span<const std::uint8_t> rgb, int width, int height) {
  codes_.fill(kCodeBackground);
  hasTemplate_ = width == kRcbfMapSize && height == kRcbfMapSize &&
                 rgb.size() >= static_cast<std::size_t>(kRcbfMapSize) * kRcbfMapSize * 3;
  if (!hasTemplate_) return false;
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    codes_[i] = static_cast<std::uint16_t>(ClassifyTemplatePixel(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
  }
  return true;
}

void RcbfImageState::Update(const std::array<float, 8>& perfusion) {
  perfusion_ = perfusion;
  ++updates_;

  // The map: each pixel's territory perfusion weighted by its template code.
  for (int y = 0; y < kRcbfMapSize; ++y) {
    for (int x = 0; x < kRcbfMapSize; ++x) {
      const std::size_t i = Index(x, y);
      const float p = perfusion_[static_cast<std::size_t>(TerritoryOfPixel(x, y).PerfusionIndex())];
      map_[i] = static_cast<std::uint16_t>(RawMapValue(p, codes_[i]));
    }
  }
  Smooth();

  for (int y = 0; y < kRcbfMapSize; ++y) {
    std::uint8_t* line = image_.data() +
                         static_cast<std::size_t>((kRcbfImageSize - 1 - (kRcbfMapTop + y)) * kRcbfImageSize) +
                         kRcbfMapLeft;
    for (int x = 0; x < kRcbfMapSize; ++x)
      line[x] = static_cast<std::uint8_t>(RcbfPaletteIndex(map_[Index(x, y)]));
  }

  // MCA, ACA, PCA: left hemisphere, then right.
  values_ = {Printed(kLeftMca, false, perfusion_[1]), Printed(kLeftAca, false, perfusion_[0]),
             Printed(kLeftPca, false, perfusion_[2]), Printed(kLeftMca, true, perfusion_[5]),
             Printed(kLeftAca, true, perfusion_[4]),  Printed(kLeftPca, true, perfusion_[6])};
}

void RcbfImageState::Smooth() {
  // The second-order filter of the images, restarted at every line: columns
  // top to bottom, then rows left to right, then rows right to left. The
  // lines of a pass are independent, so each pass steps all 128 of them
  // together (one state per line): the same arithmetic per line as one line
  // after the other, without waiting on each step's result.
  constexpr int n = kRcbfMapSize;
  std::array<float, n> s{}, y{};
  auto step = [&](int line, std::uint16_t& pixel) {
    float& sl = s[static_cast<std::size_t>(line)];
    float& yl = y[static_cast<std::size_t>(line)];
    sl += 0.25f * (static_cast<float>(pixel) - yl);
    yl += 0.25f * (sl - 0.9f * yl);
    yl = std::min(std::max(yl, 0.0f), static_cast<float>(kRcbfSmoothingLimit));
    pixel = static_cast<std::uint16_t>(yl);
  };
  // Columns: line x, steps down the rows.
  for (int row = 0; row < n; ++row) {
    for (int x = 0; x < n; ++x) step(x, map_[Index(x, row)]);
  }
  // Rows left to right, then right to left: line y, steps along the columns.
  s.fill(0.0f);
  y.fill(0.0f);
  for (int x = 0; x < n; ++x) {
    for (int row = 0; row < n; ++row) step(row, map_[Index(x, row)]);
  }
  s.fill(0.0f);
  y.fill(0.0f);
  for (int x = n - 1; x >= 0; --x) {
    for (int row = 0; row < n; ++row) step(row, map_[Index(x, row)]);
  }
}

}  // namespace sonavi::panels
