// The painted spectrum: a tone written into the sample ring shows in the
// palette's colours at its rows above the baseline and black elsewhere;
// ZERO moves it, GAIN darkens it, a frozen display is recomputed at once;
// the outline, legend strip, velocity scale with its marker and arrow, the
// time ruler, and sharpness at device pixel ratio 2.

#include <QPainter>

#include <filesystem>
#include <fstream>
#include <vector>

#include "doppler/instrument_drawing.h"
#include "engine/graphics/bmp_builder.h"
#include "graphics/shared_graphics.h"
#include "ui/doppler/instrument_fixture.h"

namespace sonavi::ui {
namespace {

using testing::FillTone;
namespace id = control;

constexpr int kToneBin = 9;  // pair 4: rows 12 above the baseline row
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

class SpectrumViewTest : public testing::InstrumentWindowFixture {
 protected:
  void SetUp() override {
    InstrumentWindowFixture::SetUp();
    table = SpectralColourTable();
    // Attenuation 90: of the tone (code 106 at its bin, 86 beside it) only
    // its own rows leave black.
    for (int i = 0; i < 41; ++i) Click(id::kGainDown);
    ASSERT_EQ(context->instrument.settings.attenuation, 90);
    context->instrument.special.showOutline = false;
    FillTone(*context->instrument.ring, kToneBin, 2000.0);
    context->instrument.ring->writeIndex = 20001;
  }

  // Screen position of image column c, row r (stretch 1).
  QPoint At(int c, int r) const { return {Geometry().left + 1 + c, Geometry().top + 1 + 191 - r}; }
  int ToneRow() const { return 96 + context->instrument.settings.zeroOffset + 12; }
  QRgb Expected(int c, int r) const { return table[context->instrument.display->Pixel(c, r)]; }
  // Columns left of the legend strip, which covers the display's last ones.
  int VisibleColumns() const {
    return std::min(Geometry().width - 1, Geometry().right - 13 - Geometry().left - 1);
  }

  // Columns first..last - 1 show the image through the colour table; the
  // tone's row is bright and rows more than 3 away are black.
  void ExpectToneColumns(const QImage& shot, int first, int last, int toneRow) {
    ASSERT_LT(first, last);
    for (int c = first; c < last; ++c) {
      for (int r = 0; r < 192; ++r) {
        ASSERT_EQ(shot.pixel(At(c, r)), Expected(c, r)) << "column " << c << ", row " << r;
        if (std::abs(r - toneRow) > 3) {
          ASSERT_EQ(shot.pixel(At(c, r)), kBlack) << c << ", " << r;
        }
      }
      ASSERT_GE(context->instrument.display->Pixel(c, toneRow), 134) << c;
    }
  }

  QList<QRgb> table;
};

TEST_F(SpectrumViewTest, ToneShowsAtItsRowsAboveTheBaseline) {
  RunBatches(12);
  const int drawn = context->instrument.display->LastDrawnColumn();
  ASSERT_GE(drawn, 80);
  const QImage shot = Grab();
  ExpectToneColumns(shot, 0, drawn, ToneRow());
  // 13 pixels above the baseline: bin 9 of 1.5 rows, from the row above it.
  const int baseline = context->instrument.display->BaselineY(context->instrument.settings.zeroOffset);
  EXPECT_EQ(At(0, ToneRow()).y(), baseline - 13);
  // Not yet drawn: black.
  EXPECT_EQ(shot.pixel(At(drawn + 8, ToneRow())), kBlack);
}

TEST_F(SpectrumViewTest, ZeroMovesTheToneAndGainDarkensIt) {
  RunBatches(12);
  // Columns computed before the click keep the old rows.
  const int computed = context->instrument.display->CurrentColumn();
  const int oldRow = ToneRow();
  Click(id::kZeroUp);  // the baseline 8 rows up
  RunBatches(12);
  int drawn = context->instrument.display->LastDrawnColumn();
  QImage shot = Grab();
  ExpectToneColumns(shot, 0, computed, oldRow);
  ExpectToneColumns(shot, computed, drawn, oldRow + 8);
  EXPECT_EQ(At(0, oldRow + 8).y(), At(0, oldRow).y() - 8);

  // The tone's code 106 is at the darkest entry from attenuation 104 on.
  for (int i = 0; i < 7; ++i) Click(id::kGainDown);
  ASSERT_EQ(context->instrument.settings.attenuation, 104);
  const int dark = context->instrument.display->CurrentColumn();
  RunBatches(12);
  drawn = context->instrument.display->LastDrawnColumn();
  shot = Grab();
  for (int c = dark; c < drawn; ++c)
    for (int r = 0; r < 192; ++r) ASSERT_EQ(shot.pixel(At(c, r)), kBlack) << c << ", " << r;
  // Earlier columns keep their colours.
  EXPECT_NE(shot.pixel(At(10, oldRow)), kBlack);
}

TEST_F(SpectrumViewTest, FrozenDisplayIsRecomputedAtOnce) {
  RunBatches(4);
  Click(id::kFreeze);
  const int width = VisibleColumns() + 1;
  QImage shot = Grab();
  ExpectToneColumns(shot, 0, width - 1, ToneRow());
  EXPECT_EQ(window->FrozenSnapshot().pixel(At(100, ToneRow())), shot.pixel(At(100, ToneRow())));

  Click(id::kZeroDown);  // -32: the whole display moves down 8 rows
  shot = Grab();
  ExpectToneColumns(shot, 0, width - 1, ToneRow());
  EXPECT_EQ(ToneRow(), 96 - 32 + 12);
  EXPECT_EQ(window->FrozenSnapshot().pixel(At(100, ToneRow())), shot.pixel(At(100, ToneRow())));

  // GAIN while frozen recomputes with the new colour map: all black.
  for (int i = 0; i < 8; ++i) Click(id::kGainDown);
  shot = Grab();
  for (int c = 0; c < width - 1; c += 7) ASSERT_EQ(shot.pixel(At(c, ToneRow())), kBlack) << c;
}

TEST_F(SpectrumViewTest, OutlineIsDrawnOverTheStrips) {
  context->instrument.special.showOutline = true;
  RunBatches(12);
  const int drawn = context->instrument.display->LastDrawnColumn();
  const QImage shot = Grab();
  const doppler::DisplayGeometry& g = Geometry();
  const int baseline = context->instrument.display->BaselineY(context->instrument.settings.zeroOffset);
  // The colour table's brightest entry is 229 grey: pure white is the outline.
  for (int x = g.left + 24; x < g.left + drawn - 4; ++x) {
    bool outline = false;
    for (int y = g.top + 2; y < baseline; ++y) outline = outline || shot.pixel(x, y) == kWhite;
    ASSERT_TRUE(outline) << x;
  }
}

TEST_F(SpectrumViewTest, LegendStripScaleAndRuler) {
  const QImage shot = Grab();
  const doppler::DisplayGeometry& g = Geometry();
  const doppler::ColourMap& map = context->instrument.display->Map();
  // The legend strip: codes 8 to 55 from bottom to top, four rows each.
  for (int k = 0; k < 13; ++k)
    for (int r = 0; r < 192; ++r)
      ASSERT_EQ(shot.pixel(g.right - 13 + k, g.top + 1 + 191 - r), table[map[8 + r / 4]]) << k << ", " << r;

  // The velocity scale: a white box with a black frame, the zero tick at
  // the baseline and its label just left of it.
  const int baseline = context->instrument.display->BaselineY(context->instrument.settings.zeroOffset);
  for (int y = g.top + 60; y < g.bottom - 10; ++y) {
    ASSERT_EQ(shot.pixel(g.left - 94, y), kBlack) << y;
    ASSERT_EQ(shot.pixel(g.left - 93, y), kWhite) << y;
    ASSERT_EQ(shot.pixel(g.left, y), kBlack) << y;
  }
  EXPECT_EQ(shot.pixel(g.left - 3, baseline), kBlack);
  EXPECT_EQ(shot.pixel(g.left - 3, baseline + 3), kWhite);
  bool label = false;
  for (int y = baseline - 6; y <= baseline + 4; ++y)
    for (int x = g.left - 14; x <= g.left - 4; ++x) label = label || qGray(shot.pixel(x, y)) < 100;
  EXPECT_TRUE(label);

  // The time ruler: a tick at the display's left edge below it.
  EXPECT_EQ(shot.pixel(g.left, g.bottom + 4), kBlack);
  EXPECT_EQ(shot.pixel(g.left + 1, g.bottom + 4), kWhite);
}

// The baseline marker at the baseline and the arrow of the flow direction
// above or below it; the sheet's key colour lets the white box show through.
TEST_F(SpectrumViewTest, BaselineMarkerAndArrowFromTheMarkerSheet) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sonavi_spectrum_markers";
  std::filesystem::create_directories(folder);
  // Magenta key; a 4 x 4 block in the middle of each cell: green marker,
  // red "Twrd" arrow, blue "Away" arrow.
  const QRgb blocks[3] = {qRgb(0, 200, 0), qRgb(220, 0, 0), qRgb(0, 0, 220)};
  graphics::testing::BmpLayout layout;
  layout.width = 3 * kMarkerCell;
  layout.height = kMarkerCell;
  for (int row = kMarkerCell - 1; row >= 0; --row) {  // bottom-up
    for (int x = 0; x < layout.width; ++x) {
      const int k = x % kMarkerCell;
      const bool block = row >= 6 && row <= 9 && k >= 6 && k <= 9;
      const QRgb c = block ? blocks[x / kMarkerCell] : qRgb(255, 0, 255);
      layout.pixels.insert(layout.pixels.end(),
                           {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                            static_cast<std::uint8_t>(qRed(c))});
    }
  }
  const std::vector<std::uint8_t> bytes = graphics::testing::BuildBmp(layout);
  std::ofstream(folder / std::string(kScaleMarkersPicture), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  window->LoadPictures(folder);
  std::filesystem::remove_all(folder);

  const doppler::DisplayGeometry& g = Geometry();
  const int baseline = context->instrument.display->BaselineY(context->instrument.settings.zeroOffset);
  const QPoint marker(g.left - 42 + 7, baseline - 8 + 7);
  QImage shot = Grab();
  EXPECT_EQ(shot.pixel(marker), blocks[0]);
  EXPECT_EQ(shot.pixel(marker + QPoint(-4, 0)), kWhite);      // the key colour is not drawn
  EXPECT_EQ(shot.pixel(marker + QPoint(0, -16)), blocks[1]);  // "Twrd": above
  EXPECT_EQ(shot.pixel(marker + QPoint(0, 16)), kWhite);
  Click(id::kDirection);
  shot = Grab();
  EXPECT_EQ(shot.pixel(marker), blocks[0]);
  EXPECT_EQ(shot.pixel(marker + QPoint(0, 16)), blocks[2]);  // "Away": below
  EXPECT_EQ(shot.pixel(marker + QPoint(0, -16)), kWhite);
  Click(id::kZeroUp);
  shot = Grab();
  EXPECT_EQ(shot.pixel(marker + QPoint(0, -8)), blocks[0]);
}

// Drawn at device pixel ratio 2, a 1-pixel line covers exactly two device
// pixels and every spectrum pixel a 2 x 2 block of its colour.
TEST_F(SpectrumViewTest, StaysSharpAtDevicePixelRatio2) {
  RunBatches(12);
  QImage image(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2.0);
  image.fill(Qt::transparent);
  window->render(&image);
  const QImage shot = image.convertToFormat(QImage::Format_RGB32);
  const doppler::DisplayGeometry& g = Geometry();
  for (int y = 2 * (g.top + 60); y < 2 * (g.bottom - 10); ++y) {
    const int x0 = 2 * (g.left - 94);
    ASSERT_NE(shot.pixel(x0 - 1, y), kBlack) << y;
    ASSERT_EQ(shot.pixel(x0, y), kBlack) << y;
    ASSERT_EQ(shot.pixel(x0 + 1, y), kBlack) << y;
    ASSERT_EQ(shot.pixel(x0 + 2, y), kWhite) << y;
  }
  for (int c = 0; c < context->instrument.display->LastDrawnColumn(); c += 5) {
    for (int r = ToneRow() - 4; r <= ToneRow() + 4; ++r) {
      const QPoint p = At(c, r) * 2;
      const QRgb expected = Expected(c, r);
      ASSERT_EQ(shot.pixel(p), expected) << c << ", " << r;
      ASSERT_EQ(shot.pixel(p + QPoint(1, 0)), expected) << c << ", " << r;
      ASSERT_EQ(shot.pixel(p + QPoint(0, 1)), expected) << c << ", " << r;
      ASSERT_EQ(shot.pixel(p + QPoint(1, 1)), expected) << c << ", " << r;
    }
  }
}

}  // namespace
}  // namespace sonavi::ui
