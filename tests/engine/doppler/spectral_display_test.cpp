// The spectral image as engine data: colours, geometry, column rendering,
// the batch and its strips, freezing and the cursor read-out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "doppler/doppler_settings.h"
#include "doppler/sample_ring.h"
#include "doppler/spectral_display.h"
#include "model/shared_random.h"

namespace sonavi::doppler {
namespace {

// ---- Colours ----

TEST(SpectralDisplayColours, PaletteScalesTheColourTablesButNotTheGreys) {
  const SpectralPalette palette = BuildSpectralPalette();
  const auto at = [&palette](int index) { return palette[index - kSpectralPaletteFirst]; };
  EXPECT_EQ(at(128), (PaletteColour{0, 0, 0}));
  EXPECT_EQ(at(132), (PaletteColour{0, 0, 229}));
  EXPECT_EQ(at(142), (PaletteColour{229, 207, 0}));
  EXPECT_EQ(at(143), (PaletteColour{229, 178, 0}));
  EXPECT_EQ(at(161), (PaletteColour{8, 8, 8}));
  EXPECT_EQ(at(190), (PaletteColour{240, 240, 240}));
  EXPECT_EQ(at(191), (PaletteColour{255, 255, 255}));
  EXPECT_EQ(at(192), (PaletteColour{229, 229, 229}));
  EXPECT_EQ(at(207), (PaletteColour{90, 0, 28}));
}

TEST(SpectralDisplayColours, ColourMapStepsEveryTwoCodesAboveTheAttenuation) {
  const struct {
    int style, attenuation;
    int firstStep;  // the first code that leaves the darkest entry
    int darkest, brightest;
  } cases[] = {
      {0, 0, 3, 128, 151},                            // steps from code 3
      {0, 8, 11, 128, 151}, {0, 200, 203, 128, 128},  // every code 4..123 black
      {1, 8, 11, 160, 191}, {2, 8, 11, 191, 160},    {3, 0, 3, 192, 207}, {3, 200, 203, 192, 192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << ", attenuation " << c.attenuation);
    const ColourMap map = BuildColourMap(c.style, c.attenuation);
    const ColourRamp& ramp = kColourRamps[c.style];
    for (int e = 0; e < c.firstStep; ++e) ASSERT_EQ(map[e], c.darkest) << e;
    for (int e = c.firstStep; e < 256 && c.firstStep < 124; ++e) {
      // one step for every two codes, to the end of the ramp
      const int expected =
          std::clamp(ramp.first + ramp.step * ((e - c.firstStep) / 2 + 1), ramp.lowest, ramp.highest);
      ASSERT_EQ(map[e], expected) << e;
    }
    EXPECT_EQ(map[123], c.attenuation >= 121 ? c.darkest : c.brightest);
    for (int e = 0; e < 256; ++e) {
      EXPECT_GE(map[e], ramp.lowest) << e;
      EXPECT_LE(map[e], ramp.highest) << e;
    }
  }
}

TEST(SpectralDisplayColours, LegendShowsCodes8To55FourRowsEach) {
  auto display = std::make_unique<SpectralDisplay>();
  display->SetColourStyle(3);
  display->SetAttenuation(0);
  const ColourMap& map = display->Map();
  for (int row = 0; row < SpectralDisplay::kImageHeight; ++row)
    for (int column = SpectralDisplay::kLegendFirstColumn; column < SpectralDisplay::kImageWidth; ++column)
      ASSERT_EQ(display->Pixel(column, row), map[8 + row / 4]) << column << ", " << row;
  EXPECT_EQ(display->Pixel(0, 0), kPaletteBlack);
  EXPECT_EQ(display->Pixel(959, 191), kPaletteBlack);
}

// ---- Geometry ----

TEST(SpectralDisplayGeometry, FromWindowSizeAndStyle) {
  const struct {
    int style, clientWidth, windowHeight;
    DisplayGeometry g;
  } cases[] = {
      {0, 800, 289, {96, 2, 799, 194, 696, 192, 1.0f}},
      {0, 800, 436, {96, 2, 799, 194, 696, 192, 1.0f}},
      {0, 800, 437, {96, 2, 799, 386, 696, 384, 2.0f}},
      {0, 800, 634, {96, 2, 799, 386, 696, 384, 2.0f}},
      {0, 800, 635, {96, 2, 799, 578, 696, 576, 3.0f}},
      {1, 374, 400, {12, 8, 292, 344, 280, 336, 1.75f}},
      // The image has room for 952 spectral columns (and the four a recompute
      // draws past them) before the legend: a wider window ends the display there.
      {0, 1600, 289, {96, 2, 1055, 194, 952, 192, 1.0f}},
      {0, 100, 289, {96, 2, 99, 194, 0, 192, 1.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "style " << c.style << ", " << c.clientWidth << " x " << c.windowHeight);
    auto display = std::make_unique<SpectralDisplay>();
    display->ApplyInstrumentStyle(c.style, c.clientWidth, c.windowHeight);
    const DisplayGeometry& g = display->Geometry();
    EXPECT_EQ(g.left, c.g.left);
    EXPECT_EQ(g.top, c.g.top);
    EXPECT_EQ(g.right, c.g.right);
    EXPECT_EQ(g.bottom, c.g.bottom);
    EXPECT_EQ(g.width, c.g.width);
    EXPECT_EQ(g.height, c.g.height);
    EXPECT_EQ(g.verticalStretch, c.g.verticalStretch);
    EXPECT_EQ(display->ColourStyleIndex(), c.style == 1 ? 1 : 0);
    EXPECT_TRUE(display->LayoutPending());
  }
}

TEST(SpectralDisplayGeometry, BaselineFollowsTheZeroOffset) {
  auto display = std::make_unique<SpectralDisplay>();
  display->ApplyInstrumentStyle(0, 800, 289);
  EXPECT_EQ(display->BaselineY(-24), 123);
  EXPECT_EQ(display->BaselineY(-96), 195);  // at the bottom edge
  EXPECT_EQ(display->BaselineY(96), 3);     // at the top edge
  display->ApplyInstrumentStyle(0, 800, 500);
  EXPECT_EQ(display->BaselineY(-24), 194 + 50);
}

// ---- Column rendering ----

// With a colour map that passes codes through, the rows read back the codes
// (and their blends) they were drawn from.
class SpectralDisplayColumn : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int e = 0; e < 256; ++e) identity[e] = static_cast<std::uint8_t>(e);
    for (int j = 0; j < kSpectrumPoints; ++j) codes[j] = j;
  }
  SpectralColumn Render(int zeroOffset, int direction) {
    SpectralArray c = codes;
    SpectralColumn rows{};
    RenderSpectralColumn(c, identity, zeroOffset, direction, false, random, rows);
    return rows;
  }
  ColourMap identity{};
  SpectralArray codes{};
  SharedRandom random;
};

TEST_F(SpectralDisplayColumn, BinsRunFromTheBaselineRowAndWrap) {
  const struct {
    const char* name;
    int zeroOffset, direction;
    int firstRow;  // bin 1
    int step;
  } cases[] = {
      {"zero 0", 0, 0, 96, +1},
      {"zero -24", -24, 0, 72, +1},
      {"zero -96: baseline at the bottom", -96, 0, 0, +1},
      {"zero +96: row 192 wraps to 0", 96, 0, 0, +1},
      {"away", 0, 1, 93, -1},
      {"away, zero -96: row -3 wraps to the top", -96, 1, 191, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SpectralColumn rows = Render(c.zeroOffset, c.direction);
    const auto row = [&c](int k) { return ((c.firstRow + c.step * k) % 192 + 192) % 192; };
    for (int p = 0; p < 64; ++p) {
      const int j = 2 * p + 1;
      const int next = (j + 1) & 127, afterNext = (j + 2) & 127;
      ASSERT_EQ(rows[row(3 * p)], j) << j;
      ASSERT_EQ(rows[row(3 * p + 1)], (j + 2 * next + 1) / 3) << j;
      ASSERT_EQ(rows[row(3 * p + 2)], (afterNext + 2 * next + 1) / 3) << j;
    }
  }
  // The last pair blends bin 127 into bins 0 and 1: (127 + 0 + 1) / 3 and (1 + 0 + 1) / 3.
  const SpectralColumn rows = Render(0, 0);
  EXPECT_EQ(rows[93], 127);
  EXPECT_EQ(rows[94], 42);
  EXPECT_EQ(rows[95], 0);
  EXPECT_EQ(Render(-96, 0), Render(96, 0));
}

TEST_F(SpectralDisplayColumn, ZaVadevudTextureUsesEightRandomNumbers) {
  SpectralArray c = codes;
  SpectralColumn rows{};
  SharedRandom expected = random;
  RenderSpectralColumn(c, identity, 0, 0, true, random, rows);
  for (int i = 0; i < 8; ++i) expected.Next();
  EXPECT_EQ(random.State(), expected.State());
  EXPECT_GE(c[1], 24);
  EXPECT_LE(c[1], 39);
  EXPECT_GE(c[127], 24);
  EXPECT_LE(c[127], 39);
  EXPECT_EQ(rows[96], c[1]);
  const int bottom[4][2] = {{178, 181}, {172, 175}, {166, 169}, {162, 165}};
  for (int r = 0; r < 4; ++r) {
    EXPECT_GE(rows[r], bottom[r][0]) << r;
    EXPECT_LE(rows[r], bottom[r][1]) << r;
  }
  // The last two rows drawn, just below the baseline.
  EXPECT_GE(rows[95], 172);
  EXPECT_LE(rows[95], 175);
  EXPECT_GE(rows[94], 167);
  EXPECT_LE(rows[94], 170);
}

// ---- The batch ----

// A ring holding a complex tone: a = A cos, b = -A sin puts it at bin
// `bin` (toward the probe) at decimation 1.
void FillTone(SampleRing& ring, int bin, double amplitude, int firstSample = 0) {
  for (int k = firstSample; k < SampleRing::kSize / 2; ++k) {
    const double angle = 2.0 * std::numbers::pi * bin * k / kSpectrumPoints;
    ring.values[2 * k] = static_cast<std::int16_t>(std::lround(amplitude * std::cos(angle)));
    ring.values[(2 * k - 1) & SampleRing::kIndexMask] =
        static_cast<std::int16_t>(std::lround(-amplitude * std::sin(angle)));
  }
}

class SpectralDisplayBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    display = std::make_unique<SpectralDisplay>();
    ring = std::make_unique<SampleRing>();
    display->ApplyInstrumentStyle(0, 800, 289);  // width 696, right 799
    // The tones below reach code 106 at their bin and 86 beside it: this
    // attenuation leaves only the tone's own row at the top of the map.
    display->SetAttenuation(90);
    settings.velocityPerBin = 2.146f;
    settings.zeroOffset = 0;
  }
  const SpectralBatch& Batch(bool beat = false) {
    return display->AdvanceSpectralDisplay(*ring, settings, special, beat, random);
  }
  // The row of the column's brightest pixel.
  int BrightestRow(int column) const {
    int best = 0;
    for (int r = 1; r < SpectralDisplay::kImageHeight; ++r)
      if (display->Pixel(column, r) > display->Pixel(column, best)) best = r;
    return best;
  }

  std::unique_ptr<SpectralDisplay> display;
  std::unique_ptr<SampleRing> ring;
  DopplerSettings settings;
  SpecialSettings special;
  SharedRandom random;
};

TEST_F(SpectralDisplayBatch, RendersEightColumnsFromTheReadIndex) {
  FillTone(*ring, 9, 2000.0);
  display->ResetReadIndex(20001, settings.columnStep);
  EXPECT_EQ(display->ReadIndex(), 19860);
  const SpectralBatch& batch = Batch();
  EXPECT_TRUE(batch.layoutApplied);
  EXPECT_FALSE(Batch().layoutApplied);
  EXPECT_EQ(display->ReadIndex(), (19860 + 16 * 140) & SampleRing::kEvenMask);
  EXPECT_EQ(display->CurrentColumn(), 16);
  // Bin 9 is pair 4, rows 96 + 12.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(BrightestRow(c), 108) << c;
  EXPECT_EQ(display->Pixel(16, 108), kPaletteBlack);
}

// A 696-column display: the batch of columns 688..695 reaches the right
// edge, wraps to column 0 and copies the legend strip; the strips still
// owed (680 and 688) follow in the next batch.
TEST_F(SpectralDisplayBatch, BatchAtTheRightEdgeWrapsAndDrawsTheLegendStrip) {
  FillTone(*ring, 9, 2000.0);
  for (int i = 0; i < 86; ++i) {
    const SpectralBatch& b = Batch();
    ASSERT_FALSE(b.legend) << i;
  }
  EXPECT_EQ(display->CurrentColumn(), 688);
  const SpectralBatch& edge = Batch();
  EXPECT_EQ(display->CurrentColumn(), 0);
  EXPECT_TRUE(edge.legend);
  EXPECT_EQ(edge.legendStrip.firstColumn, 1010);
  EXPECT_EQ(edge.legendStrip.count, 13);
  EXPECT_EQ(edge.legendStrip.x, 786);
  ASSERT_EQ(edge.stripCount, 1);
  EXPECT_EQ(edge.strips[0].firstColumn, 672);
  EXPECT_EQ(edge.strips[0].x, 96 + 672 + 1);
  EXPECT_EQ(edge.strips[0].y, 3);
  EXPECT_EQ(edge.strips[0].height, 192);
  for (int c = 0; c < 696; ++c) ASSERT_EQ(BrightestRow(c), 108) << c;
  for (int c = 696; c < SpectralDisplay::kLegendFirstColumn; ++c)
    ASSERT_EQ(display->Pixel(c, 108), kPaletteBlack) << c;

  const SpectralBatch& next = Batch();
  EXPECT_FALSE(next.legend);
  ASSERT_EQ(next.stripCount, 2);
  EXPECT_EQ(next.strips[0].firstColumn, 680);
  EXPECT_EQ(next.strips[1].firstColumn, 688);
  EXPECT_EQ(display->LastDrawnColumn(), 0);
  EXPECT_EQ(display->CurrentColumn(), 8);
}

// A 24-column display: every sweep after the first still sends its strips
// (the one before the wrap with the columns after it).
TEST_F(SpectralDisplayBatch, NarrowDisplayKeepsDrawingStrips) {
  display->RelayoutDisplay(128, 289);
  ASSERT_EQ(display->Geometry().width, 24);
  FillTone(*ring, 9, 2000.0);
  std::vector<int> firstColumns;
  for (int i = 0; i < 12; ++i) {
    const SpectralBatch& b = Batch();
    for (int s = 0; s < b.stripCount; ++s) firstColumns.push_back(b.strips[s].firstColumn);
  }
  EXPECT_EQ(firstColumns, (std::vector<int>{0, 8, 16, 0, 8, 16, 0, 8, 16, 0}));
}

// The outline of a strip starts at the last outline point, the smoothing
// delay (T 40: 2 columns) to the left, and draws only right of left + 2.
TEST_F(SpectralDisplayBatch, StripOutlineFollowsTheEnvelope) {
  FillTone(*ring, 9, 2000.0);
  Batch();
  Batch();
  const SpectralBatch& b = Batch();  // at column 16, 8 columns past its end, the first strip is drawn
  ASSERT_EQ(b.stripCount, 1);
  const StripDraw& strip = b.strips[0];
  EXPECT_TRUE(strip.outline);
  EXPECT_EQ(strip.pen, OutlinePen::kColour);
  EXPECT_EQ(strip.points[0].x, 97);  // left + 0 - 2, at least left + 1
  EXPECT_EQ(strip.firstSegment, 1);  // the first point right of left + 2 is x 99
  const int baseline = display->BaselineY(0);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(strip.points[k + 1].x, 98 + k);
    const int y = baseline - static_cast<int>(display->EnvelopeValues()[k] * 1.5f);
    EXPECT_EQ(strip.points[k + 1].y, std::clamp(y, 4, 192)) << k;
  }
}

TEST_F(SpectralDisplayBatch, FrozenBatchComputesNothing) {
  settings.frozen = 1;
  const int before = display->ReadIndex();
  const SpectralBatch& b = Batch(true);
  EXPECT_TRUE(b.frozen);
  EXPECT_FALSE(b.digitsShown);
  EXPECT_EQ(display->CurrentColumn(), 0);
  EXPECT_EQ(display->ReadIndex(), before);
}

// ---- Freeze ----

// The ring holds silence except its newest 200 columns' worth, a tone at
// bin 9: freezing recomputes the whole width from the ring, the silent part
// as the noise floor (black).
TEST_F(SpectralDisplayBatch, FreezingRecomputesEveryColumnFromTheRing) {
  ring->writeIndex = 100001;
  FillTone(*ring, 9, 2000.0);
  for (int i = 0; i <= (100001 - 200 * 140) / 2; ++i) {
    ring->values[2 * i] = 0;
    ring->values[(2 * i - 1) & SampleRing::kIndexMask] = 0;
  }
  for (int i = 100001; i < SampleRing::kSize; ++i) ring->values[i] = 0;
  settings.columnStepDivisor = 0;
  for (int i = 0; i < 5; ++i) Batch();

  EXPECT_TRUE(display->ToggleFreeze(*ring, settings, special, random));
  EXPECT_EQ(settings.frozen, 1);
  EXPECT_EQ(settings.columnStepDivisor, 1);
  EXPECT_EQ(display->ReplayStart(), (100001 - 696 * 140) & SampleRing::kIndexMask);
  EXPECT_EQ(display->CurrentColumn(), 0);
  EXPECT_EQ(display->LastDrawnColumn(), 0);
  // Five passes warm up from 5 column steps back; column c then shows the
  // block that ends c column steps after the replay start.
  for (int c = 0; c < 696; ++c) {
    const int end = (display->ReplayStart() & SampleRing::kEvenMask) + c * 140;
    if (end < 100001 - 200 * 140 - 2) {
      ASSERT_EQ(display->Pixel(c, 108), kPaletteBlack) << c;
    } else if (end - 256 > 100001 - 200 * 140 && end < 100001) {
      ASSERT_EQ(BrightestRow(c), 108) << c;
    }
  }
  const FullRedraw& redraw = display->RedrawSpectrum(settings, special);
  EXPECT_EQ(redraw.spectrum.firstColumn, 0);
  EXPECT_EQ(redraw.spectrum.count, 695);
  EXPECT_EQ(redraw.spectrum.x, 97);
  EXPECT_TRUE(redraw.legend);
  EXPECT_EQ(redraw.pointCount, 696);
  EXPECT_EQ(redraw.points[0].x, 95);
  EXPECT_EQ(redraw.firstSegment, 2);

  EXPECT_FALSE(display->ToggleFreeze(*ring, settings, special, random));
  EXPECT_EQ(settings.frozen, 0);
}

// The recompute draws four columns past the width; at the widest layout
// they stay clear of the legend.
TEST_F(SpectralDisplayBatch, FreezingAtTheWidestLayoutKeepsTheLegend) {
  display->RelayoutDisplay(1600, 289);
  FillTone(*ring, 9, 2000.0);
  const SpectralDisplay::Image before = display->Pixels();
  display->ToggleFreeze(*ring, settings, special, random);
  for (int row = 0; row < SpectralDisplay::kImageHeight; ++row)
    for (int column = SpectralDisplay::kLegendFirstColumn; column < SpectralDisplay::kImageWidth; ++column)
      ASSERT_EQ(display->Pixel(column, row), before[row * SpectralDisplay::kImageWidth + column]) << column;
  EXPECT_EQ(BrightestRow(951), 108);
}

// The recompute runs the estimator over hundreds of stored columns without
// counting them for the beat; unfreezing starts a fresh beat, so the first
// digits after it average the live columns only.
TEST_F(SpectralDisplayBatch, DigitsAfterUnfreezingAverageTheLiveColumns) {
  FillTone(*ring, 20, 4000.0);
  special.smoothing = false;
  for (int i = 0; i < 4; ++i) Batch();
  display->ToggleFreeze(*ring, settings, special, random);
  display->ToggleFreeze(*ring, settings, special, random);
  for (int i = 0; i < 3; ++i) Batch();
  double sum = 0.0;
  for (int c = 0; c < 24; ++c) sum += display->EnvelopeValues()[c] * settings.velocityPerBin;
  ASSERT_GT(sum, 0.0);
  const SpectralBatch& b = Batch(true);
  ASSERT_TRUE(b.digitsShown);
  EXPECT_NEAR(b.digits.mean, sum / 24, 1e-3);
}

// ---- Read-out and scales ----

TEST_F(SpectralDisplayBatch, CursorReadsTheVelocityWhileFrozen) {
  EXPECT_FALSE(display->ReadCursor(300, 84, settings).frozen);
  settings.frozen = 1;
  // Baseline 99 at zero offset 0; 15 pixels are 10 bins of 2.146 cm/s.
  CursorReadout r = display->ReadCursor(300, 84, settings);
  EXPECT_TRUE(r.inside);
  EXPECT_FLOAT_EQ(r.velocity, 21.46f);
  EXPECT_EQ(r.text.View(), "V: 21.5cm/s");
  r = display->ReadCursor(300, 129, settings);
  EXPECT_EQ(r.text.View(), "V:-42.9cm/s");
  for (const auto& [x, y] :
       {std::pair{96, 100}, std::pair{799, 100}, std::pair{300, 2}, std::pair{300, 194}}) {
    r = display->ReadCursor(x, y, settings);
    EXPECT_FALSE(r.inside) << x << ", " << y;
    EXPECT_TRUE(r.text.Empty());
  }
  // Twice as tall: 30 pixels are the same 10 bins.
  display->RelayoutDisplay(800, 500);
  r = display->ReadCursor(300, display->BaselineY(0) - 30, settings);
  EXPECT_FLOAT_EQ(r.velocity, 21.46f);
}

TEST_F(SpectralDisplayBatch, ScalesTakeTheDisplaysBoxes) {
  const SpectrumScales s = display->Scales(settings, 1);
  EXPECT_EQ(s.velocity.box.x0, 2);
  EXPECT_EQ(s.velocity.box.x1, 96);
  EXPECT_EQ(s.velocity.box.y1, 194);
  EXPECT_EQ(s.velocity.labelStep, 50);
  EXPECT_EQ(s.time.frame.x0, 2);
  EXPECT_EQ(s.time.frame.y0, 195);
  EXPECT_EQ(s.time.frame.x1, 800);
  EXPECT_EQ(s.time.labelCount, 7);  // 0..6 s over 6.96 s
  EXPECT_EQ(s.time.unit.text.View(), " Sec");
  EXPECT_EQ(s.separator.x0, 3);
  EXPECT_EQ(s.separator.y0, 193);
  EXPECT_EQ(s.separator.y1, 195);
  settings.columnStepDivisor = 4;  // slow motion: a quarter of the time across
  EXPECT_EQ(display->Scales(settings, 1).time.labelCount, 2);
}

}  // namespace
}  // namespace sonavi::doppler
