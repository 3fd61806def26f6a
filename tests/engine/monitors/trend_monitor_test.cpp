#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/monitors/monitor_fixture.h"
#include "monitors/trend_export.h"
#include "monitors/trend_monitor_state.h"

namespace sonavi::monitors {
namespace {

using testing::LineEnds;
using testing::RecordingHost;
using testing::Sample;
using T = TrendMonitorState;

// A shown trend monitor of 560 x 400: left 39, trend right 494, bottom 348.
class TrendTest : public ::testing::Test {
 protected:
  TrendTest() : trend(&host) {
    trend.EnableLayout();
    trend.Layout();
  }
  // n sub-steps of one sample, the last with a beat.
  void Beat(const model::ModelSample& s, int n = 10) {
    for (int i = 1; i < n; ++i) trend.RecordSample(s);
    trend.MarkBeat();
    trend.RecordSample(s);
  }
  // Sub-steps until the ring holds `columns` more columns; beats every 10.
  void Columns(int columns, float v0 = 50.0f, float v1 = 90.0f) {
    const int target = trend.RingIndex() + columns + trend.WrapCount() * T::kRingSize;
    int i = 0;
    while (trend.RingIndex() + trend.WrapCount() * T::kRingSize < target) {
      if (++i % 10 == 0) trend.MarkBeat();
      trend.RecordSample(Sample(v0, v1));
    }
  }
  RecordingHost host;
  T trend;
};

TEST_F(TrendTest, BeatMeansCarryOverABeatOfOneSubStep) {
  Beat(Sample(55, 100));
  EXPECT_EQ(trend.Code(1), 64);  // "ABP" after the first evaluation
  EXPECT_EQ(trend.Code(3), 255);
  EXPECT_FLOAT_EQ(trend.CurrentValue(0), 55.0f);
  EXPECT_FLOAT_EQ(trend.CurrentValue(1), 100.0f);
  trend.MarkBeat();
  trend.RecordSample(Sample(0));  // one sub-step: nothing happens, the sums run on
  EXPECT_FLOAT_EQ(trend.CurrentValue(0), 55.0f);
  Beat(Sample(40), 4);
  EXPECT_FLOAT_EQ(trend.CurrentValue(0), 32.0f);
}

TEST_F(TrendTest, Co2ChannelsPlotAndShowTheirOwnValues) {
  trend.ExecuteCommands("pCO2_EtCO3");
  trend.SetArterialPaco2(40.0f);
  for (int i = 1; i <= 500; ++i) {
    if (i % 50 == 0) trend.MarkBeat();
    trend.RecordSample(Sample(50, static_cast<float>(i), static_cast<float>(i)));
  }
  EXPECT_EQ(trend.Code(1), 66);
  EXPECT_EQ(trend.Code(2), 73);
  ASSERT_EQ(trend.RingIndex(), 1);
  // pCO2 plots the capnogram of the column's last sub-step, shows the arterial pCO2.
  EXPECT_FLOAT_EQ(trend.RingValue(1, 1), 500.0f);
  EXPECT_FLOAT_EQ(trend.CurrentValue(1), 40.0f);
  // EtCO2 plots and shows the arterial pCO2.
  EXPECT_FLOAT_EQ(trend.RingValue(2, 1), 40.0f);
  EXPECT_FLOAT_EQ(trend.CurrentValue(2), 40.0f);
}

TEST_F(TrendTest, CvrReadsHundredAtTheReferenceAndByMagnitude) {
  trend.ExecuteCommands("CVR3");
  Beat(Sample(55, 100));
  EXPECT_EQ(trend.Code(2), 62);
  EXPECT_FLOAT_EQ(trend.ShownValue(2), 100.0f);
  Beat(Sample(50, 90));
  EXPECT_FLOAT_EQ(trend.ShownValue(2), 99.0f);
  trend.ExecuteCommands("setctrl");
  Beat(Sample(50, 90));
  EXPECT_FLOAT_EQ(trend.ShownValue(2), 100.0f);
  // Flow away from the probe: the same resistance, not a negative one.
  trend.SetPolarity(-1.0f);
  Beat(Sample(50, 90));
  EXPECT_FLOAT_EQ(trend.ShownValue(2), 100.0f);
  EXPECT_EQ(trend.Panel().entries[2].unit, " %");
}

TEST_F(TrendTest, ColumnsEveryFiveSecondsAndEveryFifthOfASecond) {
  for (int i = 0; i < 499; ++i) trend.RecordSample(Sample(1));
  EXPECT_EQ(trend.RingIndex(), 0);
  trend.RecordSample(Sample(1));
  EXPECT_EQ(trend.RingIndex(), 1);
  trend.ExecuteCommands("sweep20");
  for (int i = 0; i < 500; ++i) trend.RecordSample(Sample(1));
  EXPECT_EQ(trend.RingIndex(), 2);  // the countdown of the running column
  for (int i = 0; i < 40; ++i) trend.RecordSample(Sample(1));
  EXPECT_EQ(trend.RingIndex(), 4);
  // SWEEP buttons: 20 is the fastest, 500 the slowest, each limit beeps.
  trend.Button(WaveformMonitorState::kSweepUp);
  EXPECT_EQ(host.beeps, 1);
  const int down[] = {40, 80, 160, 320, 500};
  for (int s : down) {
    trend.Button(WaveformMonitorState::kSweepDown);
    EXPECT_EQ(trend.Sweep(), s);
  }
  trend.Button(WaveformMonitorState::kSweepDown);
  EXPECT_EQ(host.beeps, 2);
  const int up[] = {250, 125, 62, 31, 20};
  for (int s : up) {
    trend.Button(WaveformMonitorState::kSweepUp);
    EXPECT_EQ(trend.Sweep(), s);
  }
}

TEST_F(TrendTest, TheTraceJumpsLeftAndTheScrollBarShowsBelowThePlot) {
  trend.ExecuteCommands("sweep20");
  EXPECT_EQ(trend.Bottom(), 348);
  Columns(454 - 1);
  EXPECT_EQ(trend.X(), 493);
  EXPECT_FALSE(trend.ScrollBarShown());
  const int newestBefore = trend.RingIndex();
  Columns(1);
  EXPECT_TRUE(trend.ScrollBarShown());
  EXPECT_TRUE(trend.Controls().scrollBarShown);
  EXPECT_EQ(trend.Bottom(), 334);
  EXPECT_EQ(trend.X(), 430);
  // Column 40 + i shows ring position first + i; the new column shows the newest.
  EXPECT_EQ((trend.FirstVisible() + (430 - 40)) % T::kRingSize, newestBefore + 1);
}

TEST_F(TrendTest, ARepaintReproducesWhatTheSweepDrew) {
  trend.ExecuteCommands("sweep20_HR3");
  std::map<int, int> live0, live1;
  std::vector<CurvePoint> afterJump(T::kRingSize);
  int afterJumpCount = 0;
  int jumps = 0;
  for (int i = 1; i <= 20 * 600; ++i) {
    if (i % 13 == 0) trend.MarkBeat();
    const float v = 60.0f + 40.0f * std::sin(static_cast<float>(i) / 300.0f);
    const MonitorDrawing& d = trend.RecordSample(Sample(v, 200.0f - v, 75.0f - v / 4));
    if (d.Has(DrawKind::kRedrawCurves)) {
      ++jumps;
      live0.clear();
      live1.clear();
      afterJumpCount = trend.CurvePoints(0, afterJump);
    }
    for (auto [x, y] : LineEnds(d, ChannelColour(0))) live0[x] = y;
    for (auto [x, y] : LineEnds(d, ChannelColour(2))) live1[x] = y;
  }
  ASSERT_GE(jumps, 2);
  trend.Paint();
  std::vector<CurvePoint> points(T::kRingSize);
  const int n = trend.CurvePoints(0, points);
  ASSERT_GT(n, 0);
  // Every slot stops at the newest stored column, the current one.
  EXPECT_EQ(points[static_cast<std::size_t>(n - 1)].x, trend.X());
  std::vector<CurvePoint> hr(T::kRingSize);
  const int m = trend.CurvePoints(2, hr);  // HR in the second box
  EXPECT_EQ(m, n);
  for (int i = 0; i < n; ++i) {
    const CurvePoint p = points[static_cast<std::size_t>(i)];
    if (const auto it = live0.find(p.x); it != live0.end()) {
      EXPECT_EQ(p.y, it->second) << "column " << p.x;
    } else {
      // Drawn by the jump's redraw.
      ASSERT_LT(i, afterJumpCount);
      EXPECT_EQ(p.y, afterJump[static_cast<std::size_t>(i)].y) << "column " << p.x;
    }
    if (const auto it = live1.find(p.x); it != live1.end()) {
      EXPECT_EQ(hr[static_cast<std::size_t>(i)].y, it->second);
    }
  }
}

TEST_F(TrendTest, TheRingWrapsAndTheScrollBarRunsOldestFirst) {
  trend.ExecuteCommands("sweep10");
  Columns(T::kRingSize + 5);
  EXPECT_EQ(trend.WrapCount(), 1);
  EXPECT_EQ(trend.StoredColumns(), T::kRingSize);
  EXPECT_EQ(trend.ScrollBar().range, T::kRingSize);
  trend.ScrollBy(T::Scroll::kThumb, 0);
  EXPECT_EQ(trend.FirstVisible(), (trend.RingIndex() + 1) % T::kRingSize);
  trend.ScrollBy(T::Scroll::kLineRight);
  EXPECT_EQ(trend.ScrollBar().position, 16);
  trend.ScrollBy(T::Scroll::kLineLeft);
  trend.ScrollBy(T::Scroll::kLineLeft);
  EXPECT_EQ(trend.ScrollBar().position, 0);
  // The oldest stored column is the first the export writes.
  EXPECT_NEAR(trend.StoredColumn(1).time - trend.StoredColumn(0).time, 0.1, 1e-9);
}

TEST_F(TrendTest, ScrollingBeforeTheBarExistsDoesNothing) {
  Columns(3);
  const int first = trend.FirstVisible();
  EXPECT_EQ(trend.ScrollBy(T::Scroll::kPageRight).count, 0);
  EXPECT_EQ(trend.FirstVisible(), first);
}

TEST_F(TrendTest, StopHoldsThePictureWhileRecordingGoesOn) {
  trend.ExecuteCommands("sweep20");
  Columns(1);
  Beat(Sample(50, 90), 20);
  trend.SetStop(true);
  Beat(Sample(70, 90), 20);  // the hold flag follows at this beat
  EXPECT_TRUE(trend.Held());
  const int ring = trend.RingIndex();
  const int frozen = trend.FrozenColumn();
  Beat(Sample(80, 90), 40);
  EXPECT_FLOAT_EQ(trend.CurrentValue(0), 70.0f);  // the panel stands still
  EXPECT_EQ(trend.RingIndex(), ring + 2);         // the rings advance
  EXPECT_EQ(trend.FrozenColumn(), frozen);
  EXPECT_TRUE(LineEnds(trend.RecordSample(Sample(80)), ChannelColour(0)).empty());
  // Unchecking repaints; the next sub-step redraws up to the current column.
  EXPECT_TRUE(trend.SetStop(false).Has(DrawKind::kValueScale));
  const MonitorDrawing& resume = trend.RecordSample(Sample(80));
  EXPECT_TRUE(resume.Has(DrawKind::kRedrawCurves));
  EXPECT_FALSE(trend.Held());
  EXPECT_EQ(trend.FrozenColumn(), trend.X());
  // freeze n stops after n seconds, freeze0 resumes at once.
  trend.ExecuteCommands("freeze3");
  EXPECT_EQ(trend.FreezeCountdown(), 300);
  bool shown = false;
  for (int i = 0; i < 300; ++i) shown = trend.RecordSample(Sample(80)).Has(DrawKind::kStopBox) || shown;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(trend.Stopped());
  EXPECT_TRUE(trend.Held());
  EXPECT_EQ(trend.FreezeCountdown(), -1);
  trend.ExecuteCommands("freeze0");
  EXPECT_FALSE(trend.Stopped());
  EXPECT_FALSE(trend.Held());
  trend.ExecuteCommands("freeze2147483647");
  EXPECT_GT(trend.FreezeCountdown(), 0);
}

TEST_F(TrendTest, TheReadoutMeasuresTheFrozenCurves) {
  EXPECT_FALSE(trend.Readout(139, 100).inside);  // only while stopped
  trend.SetStop(true);
  const CursorReadout r = trend.Readout(139, 100);
  ASSERT_TRUE(r.inside);
  EXPECT_EQ(r.line2.View(), "T:500.0   ");
  EXPECT_EQ(r.y1, trend.Bottom() - 28);
  EXPECT_EQ(std::string(r.line1.View()).rfind("Y:", 0), 0u);
  EXPECT_FALSE(trend.Readout(39, 100).inside);   // on the left edge
  EXPECT_FALSE(trend.Readout(500, 100).inside);  // over the panel
  EXPECT_FALSE(trend.Readout(139, trend.Bottom()).inside);
}

// Readings of 60 and 81 cm/s at 38 and 45 mmHg EtCO2.
class ReadingsTest : public TrendTest {
 protected:
  void Read(float velocity, float co2, int n) {
    trend.SetArterialPaco2(co2);
    Beat(Sample(velocity), 10);
    trend.ExecuteCommands("read" + std::to_string(n));
  }
};

TEST_F(ReadingsTest, OutOfOrderReadingsAreRefused) {
  trend.ExecuteCommands("EtCO2");
  Read(60, 38, 2);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], " Procedure Error|Please make a control reading first");
  EXPECT_EQ(trend.ReadingCount(), 0);
  Read(60, 38, 1);
  Read(60, 38, 3);
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(trend.ReadingCount(), 1);
  Read(61, 38, 1);  // overwrites the control reading
  EXPECT_EQ(trend.ReadingCount(), 1);
  EXPECT_FLOAT_EQ(trend.Reading(1, 0), 61.0f);
}

TEST_F(ReadingsTest, ReactivityOfTwoReadingsEitherDirection) {
  for (float sign : {1.0f, -1.0f}) {
    trend.ExecuteCommands("read0_EtCO2");
    trend.SetPolarity(sign);
    Read(60, 38, 1);
    Read(81, 45, 2);
    float r = 0.0f;
    ASSERT_TRUE(trend.Reactivity(r)) << sign;
    EXPECT_NEAR(r, 5.0f, 1e-4f);
    EXPECT_EQ(trend.Readings().line.View(), "CO2 Reactivity : 5.00 %/mmHg");
  }
  // The table survives a repaint, and the curves stay below it.
  const MonitorDrawing& d = trend.Paint();
  EXPECT_TRUE(d.Has(DrawKind::kReadingsTable));
  EXPECT_EQ(trend.CurveTop(), T::kTop + 2 + 16 * 3);
  const ReadingsTexts t = trend.Readings();
  ASSERT_EQ(t.count, 4);
  EXPECT_EQ(t.texts[0].text.View(), "-60.0");
  EXPECT_EQ(t.texts[1].text.View(), "38.0");
  EXPECT_EQ(t.texts[2].x, T::kLeft + 140);
}

TEST_F(ReadingsTest, ReactivityNeedsEtco2AndAStimulusAboveTwo) {
  Read(60, 38, 1);
  Read(81, 45, 2);
  EXPECT_EQ(trend.Readings().line.View(), " Select EtCO2 to calculate CO2 reactivity ");
  trend.ExecuteCommands("EtCO2");
  EXPECT_EQ(trend.ReadingCount(), 0);  // a selector command resets the readings
  Read(60, 38, 1);
  Read(81, 40, 2);
  EXPECT_EQ(trend.Readings().line.View(), " Too small stimulus to calculate ");
  // read while held beeps and takes nothing.
  trend.SetStop(true);
  Beat(Sample(60));
  const int beeps = host.beeps;
  trend.ExecuteCommands("read3");
  EXPECT_EQ(host.beeps, beeps + 1);
  EXPECT_EQ(trend.ReadingCount(), 2);
}

TEST_F(TrendTest, SelectorWordsFillTheBoxesTheirNumberNames) {
  trend.ExecuteCommands("pCO3_EtCO2_Vcsf4_ABP5");
  EXPECT_EQ(trend.SelectorText(0), "EtCO2");
  EXPECT_EQ(trend.SelectorText(1), "pCO2");
  EXPECT_EQ(trend.SelectorText(2), "Vcsf");
  trend.RecordSample(Sample(0));
  EXPECT_EQ(trend.Code(1), 73);
  EXPECT_EQ(trend.Code(2), 66);
  EXPECT_EQ(trend.Code(3), 61);
  EXPECT_EQ(trend.SlotLabel(3).View(), "Vcsf");
  // A typed text is cut to the label's capacity before its code is derived.
  trend.SetSelectorText(0, std::string(40, 'x') + "HR");
  trend.RecordSample(Sample(0));
  EXPECT_EQ(trend.Code(1), 255);
  EXPECT_EQ(trend.SelectorText(0).size(), 31u);
}

TEST_F(TrendTest, DayChart) {
  // delay in trend mode takes nothing.
  trend.ExecuteCommands("delay3");
  EXPECT_EQ(trend.MeasurementCountdown(), 0);
  trend.ExecuteCommands("day1_chan1_delay1");
  EXPECT_EQ(trend.DayCount(), 1);
  EXPECT_EQ(trend.SeriesCode(0), 0);
  EXPECT_EQ(trend.MeasurementCountdown(), 3);
  // A command while a measurement is pending shows the box and still runs.
  trend.ExecuteCommands("sweep30");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "Please wait until Previous Reading has been Taken!|Measurements in Progress");
  EXPECT_EQ(trend.Sweep(), 30);
  const int ring = trend.RingIndex();
  Beat(Sample(50));
  Beat(Sample(50));
  EXPECT_FLOAT_EQ(trend.DayValue(0, 1), 0.0f);
  Beat(Sample(64));
  EXPECT_FLOAT_EQ(trend.DayValue(0, 1), 64.0f);
  EXPECT_EQ(trend.SeriesCode(0), 34);
  EXPECT_EQ(trend.RingIndex(), ring);  // the column clock stands still
  const DayChartPoints chart = trend.DayChart();
  ASSERT_EQ(chart.series[0].count, 1);
  EXPECT_EQ(chart.series[0].points[0].x, T::kLeft + 32 + 2);
  const PanelTexts panel = trend.Panel();
  ASSERT_EQ(panel.count, 1);
  EXPECT_EQ(panel.entries[0].label.View(), "MCA L");
  EXPECT_EQ(panel.entries[0].value.View(), "64.0");
  // A value for a series never chosen with chan shows it.
  trend.ExecuteCommands("day2_chan5");
  EXPECT_EQ(trend.CurrentSeries(), 0);
  trend.ExecuteCommands("chan2_delay3");
  trend.ExecuteCommands("delay0");
  EXPECT_EQ(trend.MeasurementCountdown(), 0);
  // day0 ends the chart, clears the series and the pending measurement.
  trend.ExecuteCommands("delay4_day0");
  EXPECT_EQ(trend.DayCount(), 0);
  EXPECT_EQ(trend.MeasurementCountdown(), 0);
  EXPECT_EQ(trend.SeriesCode(0), -1);
  EXPECT_FLOAT_EQ(trend.DayValue(0, 1), 0.0f);
  trend.ExecuteCommands("day0");
  EXPECT_EQ(trend.SeriesCode(1), -1);
}

TEST_F(TrendTest, ABoxRunsTicksButNeverASecondBox) {
  trend.ExecuteCommands("EtCO2");
  host.onBox = [&] {
    for (int i = 0; i < 20; ++i) trend.RecordSample(Sample(50));
    trend.ExecuteCommands("read2");  // would open a second box
  };
  trend.ExecuteCommands("read2_sweep40");
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(trend.Sweep(), 40);  // the rest of the list still ran
}

TEST_F(TrendTest, TheInsonatedSegmentRecordIsUsedOnlyWhenItNamesASegment) {
  EXPECT_FLOAT_EQ(trend.AngleCosine(), 1.0f);
  trend.SetInsonatedSegment({0, 0.0f});
  EXPECT_EQ(trend.Code(0), 34);
  EXPECT_FLOAT_EQ(trend.AngleCosine(), 1.0f);
  trend.SetInsonatedSegment({35, 0.8f});
  EXPECT_EQ(trend.Code(0), 35);
  EXPECT_FLOAT_EQ(trend.AngleCosine(), 0.8f);
  EXPECT_EQ(trend.Channels().codes[0], 35);
}

TEST_F(TrendTest, TheCsvReadsBackToTheRings) {
  trend.ExecuteCommands("sweep20_HR3");
  // The first column after the running countdown of 500, then every 20.
  for (int i = 1; i <= 500 + 20 * 49; ++i) {
    if (i % 7 == 0) trend.MarkBeat();
    trend.RecordSample(Sample(50.0f + static_cast<float>(i % 97) / 7.0f, 90.0f - static_cast<float>(i % 31)));
  }
  std::istringstream csv(TrendCsv(trend));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "time_s,MCA L (cm/s),ABP (mmHg),HR (/min)");
  int row = 0;
  while (std::getline(csv, line)) {
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, ',');
    EXPECT_NEAR(std::stod(field), 5.0 + 0.2 * row, 1e-9);
    for (int slot : {0, 1, 2}) {
      std::getline(fields, field, ',');
      EXPECT_EQ(std::stof(field), trend.RingValue(slot, row + 1)) << row << " " << slot;
    }
    ++row;
  }
  EXPECT_EQ(row, 50);
  EXPECT_EQ(row, trend.StoredColumns());
}

TEST_F(TrendTest, CommandsIgnoreOutOfRangeValuesWordByWord) {
  trend.ExecuteCommands(
      "sweep9_sweep401_zero-100_zero200_scale50_cpre80_read5_day32_delay11_reset101_zero-99");
  EXPECT_EQ(trend.Sweep(), 500);
  EXPECT_EQ(trend.ZeroOffset(), -99);
  EXPECT_FLOAT_EQ(trend.Scale(), 0.5f);
  EXPECT_FLOAT_EQ(trend.Cpre(), 0.0f);
  EXPECT_EQ(trend.ReadingCount(), 0);
  EXPECT_EQ(trend.DayCount(), 0);
  EXPECT_EQ(trend.X(), 40);
  // ZERO buttons have no limit.
  for (int i = 0; i < 40; ++i) trend.Button(WaveformMonitorState::kZeroDown);
  EXPECT_EQ(trend.ZeroOffset(), -499);
}

}  // namespace
}  // namespace sonavi::monitors
