/*
 * Checks the helpers that turn monitor selections and model values into what a monitor shows:
 * selection words become channel codes and units, numbers become short texts or pixel rows, and
 * labels and scales are kept within bounds. The helpers are called directly with no monitor behind
 * them, so each table row stands for itself, except in the scale test, where each step starts from
 * the last result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "monitors/monitor_channels.h"
#include "monitors/waveform_monitor_state.h"

namespace sonavi::monitors {
namespace {

// Matching is case-sensitive, so "etco2" gives 255 like any unknown word, while several words may
// share one code.
TEST(MonitorChannels, SelectionWordsGiveCodeAndUnit) {
  struct Case {
    const char* text;
    int code;
    const char* unit;
  };
  const Case cases[] = {
      {"pCO2", 66, " mmHg"},     {"EtCO2", 73, " mmHg"},    {"ABP", 64, " mmHg"},    {"MAP", 64, " mmHg"},
      {"Pcca", 4, " mmHg"},      {"ICP", 65, " mmHg"},      {"CVR", 62, " %"},       {"CPO", 72, " mmHg"},
      {"sys ch 1", 56, " cm/s"}, {"dia Ch 1", 57, " cm/s"}, {"HR", 70, " /min"},     {"Qv", 60, " ml"},
      {"CBV", 60, " ml"},        {"Vcsf", 61, " ml"},       {"(off)", 255, " mmHg"}, {"junk", 255, " mmHg"},
      {"", 255, " mmHg"},        {"etco2", 255, " mmHg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectionCode(c.text), c.code) << c.text;
    if (c.code != 255) {
      EXPECT_EQ(UnitOf(c.code), c.unit) << c.text;
    }
  }
}

TEST(MonitorChannels, ValuesFormatAndNeverReachAnIntUnchecked) {
  EXPECT_EQ(FormatValue(99.8f).View(), "100");
  EXPECT_EQ(FormatValue(99.7f).View(), "99.7");
  EXPECT_EQ(FormatValue(-120.4f).View(), "-120");
  EXPECT_EQ(FormatValue(-5.26f).View(), "-5.3");
  EXPECT_EQ(FormatValue(std::numeric_limits<float>::quiet_NaN()).View(), "--");
  EXPECT_EQ(FormatValue(std::numeric_limits<float>::infinity()).View(), "--");
  EXPECT_EQ(FormatValue(1e30f).View(), "--");
  // baseline 300, limits 2 .. 340
  EXPECT_EQ(PlotY(std::numeric_limits<float>::quiet_NaN(), 2.0, 300, 2, 340), 300);
  EXPECT_EQ(PlotY(std::numeric_limits<float>::infinity(), 2.0, 300, 2, 340), 2);
  EXPECT_EQ(PlotY(-1e38f, 1e10, 300, 2, 340), 340);
  // Rows count downwards: 300 - 10.6 × 2 = 278.8, which rounds to 279.
  EXPECT_EQ(PlotY(10.6f, 2.0, 300, 2, 340), 279);
}

TEST(MonitorChannels, LabelsAreCutAtACharacterBoundary) {
  std::string text(30, 'a');
  text += "\xC3\xA9\xC3\xA9";  // two e-acute, two bytes each
  const Label label = CutLabel(text);
  // The first accented letter would need bytes 31 and 32; it is dropped whole, not split.
  EXPECT_EQ(label.View(), std::string(30, 'a'));
  EXPECT_EQ(CutLabel("EtCO2").View(), "EtCO2");
}

TEST(MonitorChannels, ScaleStepsRunBothWays) {
  const float up[] = {0.125f, 0.1875f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.0f};
  float s = 0.125f;
  for (std::size_t i = 1; i < std::size(up); ++i) {
    s = ScaleStepUp(s);
    EXPECT_FLOAT_EQ(s, up[i]) << i;
  }
  // Going down is not the mirror of going up: 0.375 falls straight to 0.125. The repeated last
  // entry checks that the scale stays at its end.
  const float down[] = {2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.375f, 0.125f, 0.125f};
  s = 2.0f;
  for (std::size_t i = 1; i < std::size(down); ++i) {
    s = ScaleStepDown(s);
    EXPECT_FLOAT_EQ(s, down[i]) << i;
  }
  // A command's scale below the smallest step goes up to the smallest, not to 0.
  EXPECT_FLOAT_EQ(ScaleStepUp(0.02f), 0.125f);
}

}  // namespace
}  // namespace sonavi::monitors
