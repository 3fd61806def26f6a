#include "doppler/spectral_display.h"

#include <algorithm>

#include "doppler/doppler_settings.h"
#include "doppler/number_text.h"
#include "doppler/sample_ring.h"
#include "model/shared_random.h"

namespace sonavi::doppler {
namespace {

constexpr int kEvenMask = SampleRing::kEvenMask;
constexpr int kIndexMask = SampleRing::kIndexMask;
constexpr int kColumnMask = SpectralDisplay::kImageWidth - 1;
constexpr int kStripMask = 0x3F8;  // column AND kStripMask: the start of its strip
constexpr int kRows = SpectralDisplay::kImageHeight;

// Geometry of the two instrument styles.
constexpr int kGenericLeft = 96;
constexpr int kGenericTop = 2;
constexpr int kZaVadevudLeft = 12;
constexpr int kZaVadevudTop = 8;
constexpr int kZaVadevudRight = 292;
constexpr float kZaVadevudStretch = 1.75f;
constexpr int kDoubleStretchHeight = 437;  // window height from which the display is stretched 2x
constexpr int kTripleStretchHeight = 634;  // and above which 3x
constexpr int kWidthMargin = 7;            // not kept free in 'ZaVadevud'

// Column rendering.
constexpr int kBaselineRow = 96;         // row of bin 1 at zero offset 0
constexpr int kAwayRowShift = 3;         // the baseline moves three rows with "Away"
constexpr int kZaVadevudBinBase = 24;    // random low codes beside zero frequency
constexpr int kLegendFirstCode = 8;      // the legend shows codes 8..55, four rows each
constexpr int kLegendStripFirst = 1010;  // the legend strip copied when the sweep wraps
constexpr int kLegendStripColumns = 13;

// Strips and outline.
constexpr int kTimePerDelayColumn = 20;  // the outline runs trunc(T) / 20 columns behind the spectrum

// Scales.
constexpr int kScaleBoxWidth = 94;  // the velocity scale's box, left of the display
constexpr int kRulerHeight = 20;

// Rows on screen per bin: 192 rows hold 128 bins.
constexpr float kRowsPerBin = 1.5f;

int WrapRow(int r) {
  if (r < 0) return kRows - 1;
  if (r > kRows - 1) return 0;
  return r;
}

int DivisorOf(const DopplerSettings& settings) {
  return settings.columnStepDivisor > 1 ? settings.columnStepDivisor : 1;
}

// Ring values consumed per column: the column step, divided in slow motion.
int ColumnAdvance(const DopplerSettings& settings) {
  return settings.columnStep / DivisorOf(settings);
}

}  // namespace

// Black everywhere but the last column, which the legend covers once the
// instrument applies its first colour map.
SpectralDisplay::SpectralDisplay() {
  for (int row = 0; row < kImageHeight; ++row)
    for (int column = 0; column < kImageWidth - 1; ++column)
      image_[row * kImageWidth + column] = kPaletteBlack;
  map_ = BuildColourMap(colourStyle_, attenuation_);
  RelayoutDisplay(0, 0);
}

// ---- Colours ----

void SpectralDisplay::SetColourStyle(int style) {
  colourStyle_ = style >= 0 && style < kColourStyleCount ? style : 0;
  map_ = BuildColourMap(colourStyle_, attenuation_);
  DrawLegend();
}

void SpectralDisplay::SetAttenuation(int attenuation) {
  attenuation_ = attenuation;
  map_ = BuildColourMap(colourStyle_, attenuation_);
  DrawLegend();
}

void SpectralDisplay::DrawLegend() {
  for (int r = 0; r < kImageHeight; ++r) {
    const std::uint8_t index = map_[kLegendFirstCode + r / 4];
    for (int column = kLegendFirstColumn; column < kImageWidth; ++column)
      image_[r * kImageWidth + column] = index;
  }
}

// ---- Layout ----

void SpectralDisplay::RelayoutDisplay(int clientWidth, int windowHeight) {
  DisplayGeometry g;
  if (instrumentStyle_ == kZaVadevudStyle) {
    g.left = kZaVadevudLeft;
    g.top = kZaVadevudTop;
    g.verticalStretch = kZaVadevudStretch;
    g.right = kZaVadevudRight;
    g.width = (g.right - g.left) / kStripWidth * kStripWidth;
  } else {
    g.left = kGenericLeft;
    g.top = kGenericTop;
    g.verticalStretch =
        windowHeight > kTripleStretchHeight ? 3.0f : (windowHeight >= kDoubleStretchHeight ? 2.0f : 1.0f);
    g.right = clientWidth - 1;
    g.width = (g.right - g.left - kWidthMargin) / kStripWidth * kStripWidth;
  }
  // The image has room for 952 spectral columns before the legend; a wider
  // window keeps the display at that width and draws its right edge there.
  if (g.width > kMaxWidth) {
    g.width = kMaxWidth;
    g.right = g.left + kMaxWidth + (instrumentStyle_ == kZaVadevudStyle ? 0 : kWidthMargin);
  }
  if (g.width < 0) g.width = 0;
  g.height = static_cast<int>(static_cast<float>(kImageHeight) * g.verticalStretch);
  g.bottom = g.top + g.height;
  geometry_ = g;
  layoutPending_ = true;
}

void SpectralDisplay::ApplyInstrumentStyle(int instrumentStyle, int clientWidth, int windowHeight) {
  instrumentStyle_ = instrumentStyle == kZaVadevudStyle ? kZaVadevudStyle : kGenericStyle;
  SetColourStyle(instrumentStyle_ == kZaVadevudStyle ? static_cast<int>(ColourStyle::kGrayscale)
                                                     : static_cast<int>(ColourStyle::kColor));
  RelayoutDisplay(clientWidth, windowHeight);
  currentColumn_ = 0;
  lastDrawnColumn_ = 0;
}

int SpectralDisplay::BaselineY(int zeroOffset) const {
  return (geometry_.top + geometry_.bottom) / 2 +
         static_cast<int>(static_cast<float>(1 - zeroOffset) * geometry_.verticalStretch);
}

void SpectralDisplay::ResetReadIndex(int writeIndex, int columnStep) {
  readIndex_ = (writeIndex - columnStep) & kEvenMask;
}

// ---- Columns ----

void RenderSpectralColumn(SpectralArray& codes, const ColourMap& map, int zeroOffset, int direction,
                          bool textured, SharedRandom& random, SpectralColumn& rows) {
  if (textured) {
    codes[1] = (random.Next() & 15) + kZaVadevudBinBase;
    codes[127] = (random.Next() & 15) + kZaVadevudBinBase;
  }
  const auto put = [&rows](int row, int index) {
    rows[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(index);
  };
  const int step = direction == 1 ? -1 : 1;
  int r = kBaselineRow + zeroOffset - (direction == 1 ? kAwayRowShift : 0);
  // 64 pairs of bins, three rows each: bin j, then two rows that blend it
  // into bins j + 1 and j + 2. Bins 65..127 wrap round from the top to just
  // below the baseline. The last pair blends into bins 0 and 1.
  for (int j = 1; j < kSpectrumPoints; j += 2) {
    const int next = codes[(j + 1) & (kSpectrumPoints - 1)];
    const int afterNext = codes[(j + 2) & (kSpectrumPoints - 1)];
    r = WrapRow(r);
    put(r, map[codes[j]]);
    r += step;
    r = WrapRow(r);
    put(r, map[(codes[j] + 2 * next + 1) / 3]);
    r += step;
    r = WrapRow(r);
    put(r, map[(afterNext + 2 * next + 1) / 3]);
    r += step;
  }
  if (textured) {
    // Grey texture at the bottom and along the baseline.
    put(0, 178 + (random.Next() & 3));
    put(1, 172 + (random.Next() & 3));
    put(2, 166 + (random.Next() & 3));
    put(3, 162 + (random.Next() & 3));
    r -= step;
    r = WrapRow(r);
    put(r, 172 + (random.Next() & 3));
    r -= step;
    r = WrapRow(r);
    put(r, 167 + (random.Next() & 3));
  }
}

float SpectralDisplay::ComputeColumn(const SampleRing& ring, int ringEnd, int c,
                                     const DopplerSettings& settings, SpecialSettings& special,
                                     SharedRandom& random) {
  AssembleSpectralInput(ring, ringEnd, settings, inPhase_, quadrature_);
  ComputeSpectrum(inPhase_, quadrature_);
  RenderSpectralColumn(quadrature_, map_, settings.zeroOffset, settings.direction,
                       instrumentStyle_ == kZaVadevudStyle, random, column_);
  for (int row = 0; row < kImageHeight; ++row)
    image_[row * kImageWidth + c] = column_[static_cast<std::size_t>(row)];
  return estimator_.EstimateEnvelope(quadrature_, settings, special);
}

// ---- The batch ----

OutlinePen SpectralDisplay::Pen() const {
  if (geometry_.verticalStretch > 1.0f) return OutlinePen::kWide;
  return colourStyle_ >= 2 ? OutlinePen::kInverse : OutlinePen::kColour;
}

int SpectralDisplay::OutlineY(float estimate, int baselineY) const {
  const int y = baselineY - static_cast<int>(estimate * geometry_.verticalStretch * kRowsPerBin);
  return std::clamp(y, geometry_.top + 2, geometry_.bottom - 2);
}

int SpectralDisplay::OutlineDelay(const SpecialSettings& special) const {
  return special.time / kTimePerDelayColumn;
}

ColumnCopy SpectralDisplay::LegendStripCopy() const {
  return {kLegendStripFirst, kLegendStripColumns, geometry_.right - kLegendStripColumns, geometry_.top + 1,
          geometry_.height};
}

// A strip goes to the screen once the sweep is more than a strip past it;
// after a wrap (the sweep behind the next strip) the strips still owed up to
// the right edge follow at once. The wrap is told by c < a: a display
// narrower than about 100 columns would otherwise stop drawing after its
// first sweep.
void SpectralDisplay::DrawStrips(int c, const DopplerSettings& settings, const SpecialSettings& special) {
  int& a = lastDrawnColumn_;
  if (!(c - a > kStripWidth || c < a)) return;
  const int baselineY = BaselineY(settings.zeroOffset);
  const int delay = OutlineDelay(special);
  for (int repeat = 0; repeat < kStripWidth && (c < a || (c != 0 && c - a > kStripWidth)); ++repeat) {
    if (batch_.stripCount == SpectralBatch::kStripCapacity) break;
    StripDraw& strip = batch_.strips[batch_.stripCount++];
    const int first = a;
    strip.firstColumn = first;
    strip.x = geometry_.left + first + 1;
    strip.y = geometry_.top + 1;
    strip.height = geometry_.height;
    a = (a + kStripWidth) & kStripMask;
    if (a >= geometry_.width) a = 0;
    strip.outline = outline_;
    if (!outline_) continue;
    strip.pen = Pen();
    int x = std::max(geometry_.left + first - delay, geometry_.left + 1);
    strip.points[0] = {x, lastOutlineY_};
    strip.firstSegment = kStripWidth;
    for (int k = 0; k < kStripWidth; ++k) {
      x += 1;
      const int y = OutlineY(envelope_[(first + k) & kColumnMask], baselineY);
      strip.points[k + 1] = {x, y};
      if (x > geometry_.left + 2 && strip.firstSegment == kStripWidth) strip.firstSegment = k;
      lastOutlineY_ = y;
    }
  }
}

const SpectralBatch& SpectralDisplay::AdvanceSpectralDisplay(const SampleRing& ring,
                                                             const DopplerSettings& settings,
                                                             SpecialSettings& special, bool beatReported,
                                                             SharedRandom& random) {
  batch_.frozen = false;
  batch_.layoutApplied = layoutPending_;
  batch_.digitsShown = false;
  batch_.stripCount = 0;
  batch_.legend = false;
  layoutPending_ = false;
  estimator_.ReadSettings(special);
  if (settings.frozen != 0) {
    batch_.frozen = true;
    return batch_;
  }
  if (beatReported && instrumentStyle_ == kGenericStyle) {
    batch_.digits = estimator_.ShowBeatDigits(special, geometry_.left, geometry_.top, geometry_.bottom);
    batch_.digitsShown = true;
  }
  const int advance = ColumnAdvance(settings);
  for (int i = 0; i < kColumnsPerBatch; ++i) {
    int& c = currentColumn_;
    envelope_[c] = ComputeColumn(ring, readIndex_, c, settings, special, random);
    estimator_.CountColumn();
    readIndex_ = (readIndex_ + advance) & kEvenMask;
    if (c % kStripWidth == 0) DrawStrips(c, settings, special);
    c = (c + 1) & kColumnMask;
    if (c >= geometry_.width) {
      c = 0;
      if (instrumentStyle_ == kGenericStyle) {
        batch_.legend = true;
        batch_.legendStrip = LegendStripCopy();
      }
    }
  }
  return batch_;
}

// ---- Freeze ----

void SpectralDisplay::SetReplayStart(const SampleRing& ring, DopplerSettings& settings) {
  if (settings.columnStepDivisor < 1) settings.columnStepDivisor = 1;
  replayStart_ =
      (ring.writeIndex - geometry_.width * settings.columnStep / settings.columnStepDivisor) & kIndexMask;
}

void SpectralDisplay::Recompute(const SampleRing& ring, const DopplerSettings& settings,
                                SpecialSettings& special, SharedRandom& random) {
  const int advance = ColumnAdvance(settings);
  int position = (replayStart_ - kWarmUpColumns * settings.columnStep) & kEvenMask;
  const int end = (geometry_.width + 4) & kColumnMask;
  // The first passes all render column 0: they only warm up the estimator.
  // Its estimates arrive two columns late and are stored two columns back.
  for (int pass = 0;; ++pass) {
    const int i = pass < kWarmUpColumns ? 0 : pass - (kWarmUpColumns - 1);
    if (i >= end) break;
    position = (position + advance) & kEvenMask;
    const float estimate = ComputeColumn(ring, position, i, settings, special, random);
    if (i >= 2) envelope_[i - 2] = estimate;
  }
}

bool SpectralDisplay::ToggleFreeze(const SampleRing& ring, DopplerSettings& settings,
                                   SpecialSettings& special, SharedRandom& random) {
  if (settings.frozen == 0) {
    settings.frozen = 1;
    SetReplayStart(ring, settings);
    Recompute(ring, settings, special, random);
  } else {
    settings.frozen = 0;
    // The recomputed columns added to the beat's sums but not to its count.
    estimator_.ResetBeat();
  }
  currentColumn_ = 0;
  lastDrawnColumn_ = 0;
  return settings.frozen != 0;
}

void SpectralDisplay::RecomputeFrozen(const SampleRing& ring, DopplerSettings& settings,
                                      SpecialSettings& special, SharedRandom& random) {
  if (settings.frozen == 0) return;
  SetReplayStart(ring, settings);
  Recompute(ring, settings, special, random);
}

// ---- Painting ----

const FullRedraw& SpectralDisplay::RedrawSpectrum(const DopplerSettings& settings,
                                                  const SpecialSettings& special) {
  FullRedraw& r = redraw_;
  r.spectrum = {0, std::max(geometry_.width - 1, 0), geometry_.left + 1, geometry_.top + 1, geometry_.height};
  r.legend = instrumentStyle_ == kGenericStyle;
  r.legendStrip = LegendStripCopy();
  r.outline = outline_;
  r.pen = Pen();
  r.pointCount = 0;
  r.firstSegment = 0;
  if (!outline_) return r;
  const int baselineY = BaselineY(settings.zeroOffset);
  const int x0 = geometry_.left - OutlineDelay(special) + 1;
  const int count = std::clamp(geometry_.width, 0, kImageWidth);
  r.firstSegment = count;
  for (int k = 0; k < count; ++k) {
    r.points[k] = {x0 + k, OutlineY(envelope_[k], baselineY)};
    if (x0 + k > geometry_.left && r.firstSegment == count) r.firstSegment = k;
  }
  r.pointCount = count;
  return r;
}

SpectrumScales SpectralDisplay::Scales(const DopplerSettings& settings, int sizeFactor) const {
  SpectrumScales scales;
  const DisplayGeometry& g = geometry_;
  const double span = kSpectrumPoints * static_cast<double>(settings.velocityPerBin);
  const double pixelsPerUnit = span > 0.0 ? g.height / span : 0.0;
  scales.velocity = BuildValueScale({g.left - kScaleBoxWidth, g.top, g.left, g.bottom}, span,
                                    BaselineY(settings.zeroOffset), pixelsPerUnit, sizeFactor);
  // One column is one model sub-step, 10 ms; the ruler counts those.
  const double columns = static_cast<double>(g.width) / DivisorOf(settings);
  scales.time =
      BuildTimeRuler({g.left - kScaleBoxWidth, g.bottom + 1, g.right + 1, g.bottom + 1 + kRulerHeight},
                     g.left, columns, 100, 100, kSecondsUnitText);
  scales.separator = {g.left - kScaleBoxWidth + 1, g.bottom - 1, g.right, g.bottom + 1};
  return scales;
}

CursorReadout SpectralDisplay::ReadCursor(int x, int y, const DopplerSettings& settings) const {
  CursorReadout readout;
  readout.frozen = settings.frozen != 0;
  if (!readout.frozen) return readout;
  const DisplayGeometry& g = geometry_;
  readout.inside = x > g.left && x < g.right && y > g.top && y < g.bottom;
  if (!readout.inside) return readout;
  // Pixels per bin are 1.5 rows times the vertical stretch, as for the
  // outline and the velocity scale.
  readout.velocity = static_cast<float>(BaselineY(settings.zeroOffset) - y) * settings.velocityPerBin /
                     (kRowsPerBin * g.verticalStretch);
  readout.text.Assign(kReadoutPrefix);
  AppendFixed(readout.text, readout.velocity, 5, 1);
  readout.text.Append(kReadoutUnit);
  return readout;
}

}  // namespace sonavi::doppler
