// The value-scale and time-ruler rules for the boxes the spectral display
// and the monitors give them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doppler/scale_rules.h"

namespace sonavi::doppler {
namespace {

struct Label {
  int x, y;
  std::string text;
  bool operator==(const Label&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Label& l) {
  return os << "(" << l.x << ", " << l.y << " '" << l.text << "')";
}

std::vector<Label> Labels(const ValueScale& s) {
  std::vector<Label> out;
  for (int i = 0; i < s.labelCount; ++i)
    out.push_back({s.labels[i].rightX, s.labels[i].y, std::string(s.labels[i].text.View())});
  return out;
}
std::vector<Label> Labels(const TimeRuler& r) {
  std::vector<Label> out;
  for (int i = 0; i < r.labelCount; ++i)
    out.push_back({r.labels[i].x, r.labels[i].y, std::string(r.labels[i].text.View())});
  return out;
}

// The spectral display's velocity scale at 2 MHz and PRF 7000: a box from
// x = 2 to 96 over the display (y 2..194), 128 bins of 2.146 cm/s, the
// baseline at 123 (zero offset -24): 0.699 pixels per cm/s.
TEST(ScaleRulesValueScale, DopplerScaleTicksEvery10AndLabelsEvery50) {
  const double span = 128 * 2.146;
  const ValueScale s = BuildValueScale({2, 2, 96, 194}, span, 123, 192 / span, 1);
  EXPECT_EQ(s.tickStep, 10);
  EXPECT_EQ(s.labelStep, 50);
  // From 170 cm/s (y 5) down to -100 (y 192); 180 and -110 fall outside.
  ASSERT_EQ(s.tickCount, 28);
  EXPECT_EQ(s.ticks[0].value, 170);
  EXPECT_EQ(s.ticks[0].y, 5);
  EXPECT_EQ(s.ticks[0].length, 4);
  EXPECT_EQ(s.ticks[27].value, -100);
  EXPECT_EQ(s.ticks[27].y, 192);
  EXPECT_EQ(s.ticks[27].length, 6);
  // -100 is too close to the bottom for its label.
  EXPECT_EQ(Labels(s),
            (std::vector<Label>{
                {92, 12, "150"}, {92, 47, "100"}, {92, 82, "50"}, {92, 116, "0"}, {92, 150, "-50"}}));
}

TEST(ScaleRulesValueScale, StepsFollowThePixelsPerUnit) {
  const struct {
    double pixelsPerUnit;
    int tick, label;
  } cases[] = {{0.3, 50, 100}, {0.5, 10, 50}, {0.9, 10, 50}, {1.0, 10, 20}, {2.0, 10, 20}, {2.5, 10, 10}};
  for (const auto& c : cases) {
    const ValueScale s = BuildValueScale({0, 0, 36, 400}, 1000.0, 300, c.pixelsPerUnit, 1);
    EXPECT_EQ(s.tickStep, c.tick) << c.pixelsPerUnit;
    EXPECT_EQ(s.labelStep, c.label) << c.pixelsPerUnit;
    for (int i = 0; i < s.tickCount; ++i) {
      EXPECT_EQ(s.ticks[i].value % c.tick, 0);
      EXPECT_EQ(s.ticks[i].length, s.ticks[i].value % c.label == 0 ? 6 : 4);
    }
  }
}

// A monitor's scale (box x 4..41, plot 20..220, baseline 170, 2.5 pixels per
// unit) with the label offsets doubled at display size factor 2.
TEST(ScaleRulesValueScale, MonitorBoxAndDoubledLabelOffsets) {
  const ValueScale s = BuildValueScale({4, 20, 41, 220}, 199 * 0.4, 170, 200 / (199 * 0.4), 2);
  EXPECT_EQ(s.tickStep, 10);
  EXPECT_EQ(s.labelStep, 10);
  // 60 (y 20) and -20 (y 220) fall on the frame.
  EXPECT_EQ(Labels(s), (std::vector<Label>{{33, 31, "50"},
                                           {33, 56, "40"},
                                           {33, 81, "30"},
                                           {33, 106, "20"},
                                           {33, 131, "10"},
                                           {33, 156, "0"},
                                           {33, 181, "-10"}}));
  EXPECT_EQ(s.ticks[0].value, 50);
  EXPECT_EQ(s.ticks[s.tickCount - 1].value, -10);
}

// The spectrum's time ruler for a 696-column display from x = 96 to 799:
// 1.01 pixels per 10 ms, a tick every 100 ms, longer every 0.5 s and a label
// every second.
TEST(ScaleRulesTimeRuler, SpectrumRulerLabelsWholeSeconds) {
  const TimeRuler r = BuildTimeRuler({2, 195, 800, 215}, 96, 696.0, 100, 100, " Sec");
  EXPECT_EQ(r.frame.y1, 216);
  EXPECT_EQ(r.tickSpacing, 10);
  EXPECT_EQ(r.longSpacing, 50);
  ASSERT_EQ(r.tickCount, 70);
  EXPECT_EQ(r.ticks[0].x, 96);
  EXPECT_EQ(r.ticks[69].x, 792);
  for (int i = 0; i < r.tickCount; ++i) EXPECT_EQ(r.ticks[i].length, i % 5 == 0 ? 6 : 4) << i;
  EXPECT_EQ(Labels(r), (std::vector<Label>{{93, 200, "0"},
                                           {194, 200, "1"},
                                           {295, 200, "2"},
                                           {396, 200, "3"},
                                           {497, 200, "4"},
                                           {598, 200, "5"},
                                           {699, 200, "6"}}));
  EXPECT_EQ(r.unit.x, 57);
  EXPECT_EQ(r.unit.y, 199);
  EXPECT_EQ(r.unit.text.View(), " Sec");
}

TEST(ScaleRulesTimeRuler, SpacingsForOtherSpans) {
  const struct {
    const char* name;
    ScaleBox box;
    int origin;
    double span;
    int unitRatio, labelUnits;
    int tick, longer;
    std::vector<std::string> firstLabels;
    int unitX;
  } cases[] = {
      // The waveform monitor at sweep divisor 16: 1/16 pixel per 10 ms.
      {"waveform, divisor 16",
       {4, 300, 640, 320},
       40,
       599.0 * 16,
       100,
       100,
       500,
       1000,
       {"0", "10", "20", "30"},
       5},
      // The trend monitor at sweep 60: whole minutes from units of seconds.
      {"trend, seconds", {4, 300, 640, 320}, 40, 600.0, 100, 60, 10, 50, {"0", "1", "2", "3"}, 5},
      // Day chart: every day labelled.
      {"days", {100, 300, 640, 320}, 140, 30.0, 1, 1, 1, 1, {"0", "1", "2", "3"}, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TimeRuler r = BuildTimeRuler(c.box, c.origin, c.span, c.unitRatio, c.labelUnits, "u");
    EXPECT_EQ(r.tickSpacing, c.tick);
    EXPECT_EQ(r.longSpacing, c.longer);
    std::vector<std::string> labels;
    for (int i = 0; i < r.labelCount && i < 4; ++i) labels.emplace_back(r.labels[i].text.View());
    EXPECT_EQ(labels, c.firstLabels);
    EXPECT_EQ(r.unit.x, c.unitX);
    for (int i = 0; i < r.tickCount; ++i) {
      EXPECT_GE(r.ticks[i].x, c.box.x0);
      EXPECT_LT(r.ticks[i].x, c.box.x1);
    }
  }
}

// D x a / b = 1 x 60 / 100 rounds to 0 on a ruler with more than 5 pixels
// per unit: every tick is a longer one (and nothing divides by zero).
TEST(ScaleRulesTimeRuler, LongerTickSpacingThatRoundsToZero) {
  const TimeRuler r = BuildTimeRuler({4, 300, 640, 320}, 40, 60.0, 100, 60, " Min");
  EXPECT_EQ(r.tickSpacing, 1);
  ASSERT_GT(r.tickCount, 0);
  for (int i = 0; i < r.tickCount; ++i) EXPECT_EQ(r.ticks[i].length, 6);
}

}  // namespace
}  // namespace sonavi::doppler
