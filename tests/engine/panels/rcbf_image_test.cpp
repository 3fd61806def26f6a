// The rCBF image's engine state: the template's colour classes, the map of
// the territories, the palette steps, the smoothing's saturation, the colour
// scale, and the picture our template gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "panels/rcbf_image.h"
#include "panels/rcbf_template.h"

namespace sonavi::panels {
namespace {

// A template of one colour everywhere.
std::vector<std::uint8_t> Uniform(TemplateColour c) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < kRcbfMapSize * kRcbfMapSize; ++i) rgb.insert(rgb.end(), {c.r, c.g, c.b});
  return rgb;
}

std::array<float, 8> All(float perfusion) {
  std::array<float, 8> p{};
  p.fill(perfusion);
  return p;
}

TEST(RcbfTemplateClasses, ColoursGiveTheirCodes) {
  const struct {
    int r, g, b, code;
  } cases[] = {
      {0, 0, 255, kCodeBlue},     {0, 10, 75, kCodeBlue},      {0, 10, 74, kCodeOther},  // b - g > 64
      {0, 255, 0, kCodeGreen},    {10, 51, 0, kCodeGreen},     {10, 50, 0, kCodeOther},  // g - r > 40
      {255, 0, 0, kCodeRed},      {101, 0, 0, kCodeRed},       {100, 0, 0, kCodeOther},  // r - g > 100
      {255, 255, 0, kCodeOther},  {255, 255, 255, kCodeOther}, {4, 4, 4, kCodeOther},
      {3, 3, 3, kCodeBackground}, {0, 0, 0, kCodeBackground},  {2, 3, 6, kCodeBackground},
      {0, 200, 255, kCodeGreen},  // blue first: b - g = 55 is not blue, g - r = 200 is green
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyTemplatePixel(c.r, c.g, c.b), c.code) << c.r << "," << c.g << "," << c.b;
  }
  // The template's own colours.
  EXPECT_EQ(ClassifyTemplatePixel(kTemplateBlue.r, kTemplateBlue.g, kTemplateBlue.b), kCodeBlue);
  EXPECT_EQ(ClassifyTemplatePixel(kTemplateGreen.r, kTemplateGreen.g, kTemplateGreen.b), kCodeGreen);
  EXPECT_EQ(ClassifyTemplatePixel(kTemplateYellow.r, kTemplateYellow.g, kTemplateYellow.b), kCodeOther);
  EXPECT_EQ(ClassifyTemplatePixel(kTemplateRed.r, kTemplateRed.g, kTemplateRed.b), kCodeRed);
}

TEST(RcbfMapValues, PerfusionAndCodeGiveValueAndPaletteStep) {
  const struct {
    float perfusion;
    int code, value, index;
  } cases[] = {
      {50.0f, kCodeGreen, 2000, 136}, {0.0f, kCodeRed, 0, 128},     {50.0f, kCodeBackground, 0, 128},
      {10.0f, kCodeBlue, 200, 128},   {12.5f, kCodeBlue, 250, 129}, {72.0f, kCodeOther, 4320, 145},
      {301.0f, kCodeRed, 24080, 151}, {-20.0f, kCodeRed, 0, 128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RawMapValue(c.perfusion, c.code), c.value) << c.perfusion << " x " << c.code;
    EXPECT_EQ(RcbfPaletteIndex(c.value), c.index) << c.value;
  }
  // The last step and what lies beyond it.
  EXPECT_EQ(RcbfPaletteIndex(5749), 150);
  EXPECT_EQ(RcbfPaletteIndex(5750), 151);
  EXPECT_EQ(RcbfPaletteIndex(8000), 151);
  // A perfusion the model should never give still makes a value.
  EXPECT_EQ(RawMapValue(std::numeric_limits<float>::quiet_NaN(), kCodeRed), 0);
  EXPECT_EQ(RawMapValue(std::numeric_limits<float>::infinity(), kCodeRed), 0);
  EXPECT_EQ(RawMapValue(1e30f, kCodeRed), 65535);
}

TEST(RcbfMapTerritories, RegionsFollowTheMirroredFormulas) {
  const struct {
    int x, y, territory, side;
  } cases[] = {
      {64, 0, 0, 0},   {63, 0, 0, 1},                    // ACA at the front, each side of the midline
      {64, 39, 0, 0},  {64, 40, 1, 0},                   // the ACA's depth at the midline
      {94, 29, 0, 0},  {94, 30, 1, 0},                   // d = 30: ACA when y < 30
      {127, 18, 0, 0}, {127, 19, 1, 0},                  // far lateral: the ACA reaches 19 rows down
      {0, 25, 1, 1},   {64, 75, 1, 0},  {64, 76, 2, 0},  // PCA behind y 75 ...
      {91, 100, 2, 0}, {92, 100, 1, 0},                  // ... within 27 of the midline
      {37, 100, 2, 1}, {36, 100, 1, 1},
  };
  for (const auto& c : cases) {
    const MapTerritory t = TerritoryOfPixel(c.x, c.y);
    EXPECT_EQ(t.territory, c.territory) << c.x << "," << c.y;
    EXPECT_EQ(t.side, c.side) << c.x << "," << c.y;
  }
}

class RcbfImageTest : public ::testing::Test {
 protected:
  RcbfImageState state;
};

TEST_F(RcbfImageTest, TheScaleFillsTheFirstColumnsFromTheBottomUp) {
  for (int row = 0; row < kRcbfImageSize; ++row) {
    const int fromBottom = kRcbfImageSize - 1 - row;
    for (int column : {0, 11, 23}) {
      EXPECT_EQ(state.IndexAtImage(column, row), 128 + fromBottom / 8) << column << "," << row;
    }
    EXPECT_EQ(state.IndexAtImage(24, row), 128);
    EXPECT_EQ(state.IndexAtImage(kRcbfImageSize - 1, row), 128);
  }
}

// Away from the edges of a uniform template the smoothing gives back the
// value; the edges (the filter starts at 0 on every line) and the limit of
// 8000 make the rest.
TEST_F(RcbfImageTest, UniformTemplatesGiveTheirPaletteSteps) {
  const struct {
    TemplateColour colour;
    float perfusion;
    int centreIndex;
  } cases[] = {
      {{0, 255, 0}, 50.0f, 136},                             // 2000
      {{255, 0, 0}, 0.0f, 128},                              // nothing
      {{255, 0, 0}, 301.0f, 151},                            // 24080, limited to 8000
      {{255, 0, 0}, 3000.0f, 151}, {{0, 0, 0}, 80.0f, 128},  // background
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(state.ClassifyTemplate(Uniform(c.colour), kRcbfMapSize, kRcbfMapSize));
    state.Update(All(c.perfusion));
    EXPECT_EQ(state.MapIndex(64, 64), c.centreIndex) << c.perfusion;
    for (int y = 0; y < kRcbfMapSize; ++y) {
      for (int x = 0; x < kRcbfMapSize; ++x) {
        ASSERT_LE(state.MapValue(x, y), kRcbfSmoothingLimit);
        ASSERT_GE(state.MapIndex(x, y), 128);
        ASSERT_LE(state.MapIndex(x, y), 151);
      }
    }
  }
  // The scale survives every update.
  EXPECT_EQ(state.IndexAtImage(5, 0), 151);
  EXPECT_EQ(state.IndexAtImage(5, kRcbfImageSize - 1), 128);
}

TEST_F(RcbfImageTest, APictureOfTheWrongSizeLeavesAnEmptyMap) {
  for (const auto& [width, height] :
       std::vector<std::pair<int, int>>{{0, 0}, {127, 128}, {128, 64}, {256, 256}}) {
    const std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3), 255);
    EXPECT_FALSE(state.ClassifyTemplate(rgb, width, height));
    EXPECT_FALSE(state.HasTemplate());
    state.Update(All(80.0f));
    EXPECT_EQ(state.MapIndex(64, 64), 128);
    EXPECT_EQ(state.MapIndex(10, 100), 128);
  }
  // Too few bytes for its size.
  EXPECT_FALSE(state.ClassifyTemplate(std::vector<std::uint8_t>(100, 255), kRcbfMapSize, kRcbfMapSize));
}

// The map after the update is the raw map put through the line filter
// line by line: columns top to bottom, rows left to right, rows right to left.
TEST(RcbfSmoothing, IsTheLineFilterInItsThreePasses) {
  const TemplatePicture picture = DrawRcbfTemplate();
  RcbfImageState state;
  ASSERT_TRUE(state.ClassifyTemplate(picture, kRcbfMapSize, kRcbfMapSize));
  const std::array<float, 8> perfusion = {35.0f, 62.0f, 48.0f, 50.0f, 41.0f, 12.0f, 350.0f, 50.0f};
  state.Update(perfusion);

  constexpr int n = kRcbfMapSize;
  std::vector<int> map(static_cast<std::size_t>(n * n));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      map[static_cast<std::size_t>(y * n + x)] = RawMapValue(
          perfusion[static_cast<std::size_t>(TerritoryOfPixel(x, y).PerfusionIndex())], state.CodeAt(x, y));
  auto line = [&](int start, int step) {
    float s = 0.0f, y = 0.0f;
    for (int k = 0; k < n; ++k) {
      int& v = map[static_cast<std::size_t>(start + k * step)];
      s += 0.25f * (static_cast<float>(v) - y);
      y += 0.25f * (s - 0.9f * y);
      y = std::min(std::max(y, 0.0f), 8000.0f);
      v = static_cast<int>(y);
    }
  };
  for (int x = 0; x < n; ++x) line(x, n);
  for (int y = 0; y < n; ++y) line(y * n, 1);
  for (int y = 0; y < n; ++y) line(y * n + n - 1, -1);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      ASSERT_EQ(state.MapValue(x, y), map[static_cast<std::size_t>(y * n + x)]) << x << "," << y;
      ASSERT_EQ(state.MapIndex(x, y), RcbfPaletteIndex(state.MapValue(x, y))) << x << "," << y;
    }
  }
}

// Our template: symmetric, the four classes on black, the rim outside the
// green band, red cortex and nuclei inside.
TEST(RcbfTemplatePicture, HasTheFourClassesInTheirPlacesSymmetrically) {
  const TemplatePicture picture = DrawRcbfTemplate();
  RcbfImageState state;
  ASSERT_TRUE(state.ClassifyTemplate(picture, kRcbfMapSize, kRcbfMapSize));
  std::map<int, int> counts;
  for (int y = 0; y < kRcbfMapSize; ++y) {
    for (int x = 0; x < kRcbfMapSize; ++x) {
      ++counts[state.CodeAt(x, y)];
      ASSERT_EQ(state.CodeAt(x, y), state.CodeAt(kRcbfMapSize - 1 - x, y)) << x << "," << y;
    }
  }
  for (const int code : {kCodeBackground, kCodeBlue, kCodeGreen, kCodeOther, kCodeRed}) {
    EXPECT_GT(counts[code], 400) << code;
  }
  EXPECT_GT(counts[kCodeOther], counts[kCodeRed]);  // yellow filling
  // Corners black; from the lateral edge inward along the middle row: black,
  // about 2 px of blue, about 6 px of green, then cortex or filling.
  EXPECT_EQ(state.CodeAt(0, 0), kCodeBackground);
  EXPECT_EQ(state.CodeAt(127, 127), kCodeBackground);
  const int y = 72;
  int x = 127;
  while (x > 0 && state.CodeAt(x, y) == kCodeBackground) --x;
  int blue = 0, green = 0;
  while (x > 0 && state.CodeAt(x, y) == kCodeBlue) ++blue, --x;
  while (x > 0 && state.CodeAt(x, y) == kCodeGreen) ++green, --x;
  EXPECT_GE(blue, 1);
  EXPECT_LE(blue, 3);
  EXPECT_GE(green, 5);
  EXPECT_LE(green, 8);
  EXPECT_NE(state.CodeAt(x, y), kCodeBackground);
  // Red in the frontal, lateral and occipital cortex and in the middle.
  auto anyRed = [&](int x0, int x1, int y0, int y1) {
    for (int yy = y0; yy <= y1; ++yy)
      for (int xx = x0; xx <= x1; ++xx)
        if (state.CodeAt(xx, yy) == kCodeRed) return true;
    return false;
  };
  EXPECT_TRUE(anyRed(50, 77, 8, 30));     // frontal
  EXPECT_TRUE(anyRed(100, 127, 55, 80));  // lateral
  EXPECT_TRUE(anyRed(50, 77, 100, 127));  // occipital
  EXPECT_TRUE(anyRed(70, 95, 45, 80));    // central nuclei
}

// A territory's perfusion colours its own region: the left MCA low, its
// region (the right side of the picture) darker than the mirror region.
TEST(RcbfTemplatePicture, ALowTerritoryDarkensItsRegion) {
  const TemplatePicture picture = DrawRcbfTemplate();
  RcbfImageState state;
  ASSERT_TRUE(state.ClassifyTemplate(picture, kRcbfMapSize, kRcbfMapSize));
  std::array<float, 8> p = All(55.0f);
  p[1] = 12.0f;  // left MCA
  state.Update(p);
  long left = 0, right = 0;
  for (int y = 45; y < 75; ++y) {
    for (int x = 100; x < 120; ++x) {
      left += state.MapIndex(x, y) - 128;
      right += state.MapIndex(kRcbfMapSize - 1 - x, y) - 128;
    }
  }
  EXPECT_LT(left * 3, right);
  // The ACA and PCA of that side are untouched.
  EXPECT_EQ(state.MapIndex(70, 20), state.MapIndex(57, 20));
  EXPECT_EQ(state.PrintedValues()[0].value, 12);  // left MCA
  EXPECT_EQ(state.PrintedValues()[3].value, 55);  // right MCA
  // The left hemisphere's values stand on the right half, the right's on the left.
  EXPECT_GT(state.PrintedValues()[0].x, kRcbfMapLeft + kRcbfMapSize / 2);
  EXPECT_LT(state.PrintedValues()[3].x, kRcbfMapLeft + kRcbfMapSize / 2);
}

}  // namespace
}  // namespace sonavi::panels
