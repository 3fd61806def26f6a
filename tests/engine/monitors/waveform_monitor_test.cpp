#include <gtest/gtest.h>

#include "engine/monitors/monitor_fixture.h"
#include "monitors/waveform_monitor_state.h"

namespace sonavi::monitors {
namespace {

using testing::LineEnds;
using testing::RecordingHost;
using testing::Sample;
using W = WaveformMonitorState;

// A shown waveform monitor of 600 x 400: plot bottom 347, baseline 297.
class WaveformTest : public ::testing::Test {
 protected:
  WaveformTest() : wave(&host) {
    wave.SetClientSize(600, 400);
    wave.EnableLayout();
    wave.Layout();
  }
  // n sub-steps of one sample; the drawings' lines of slot 0's colour.
  std::vector<std::pair<int, int>> Feed(const model::ModelSample& s, int n) {
    std::vector<std::pair<int, int>> all;
    for (int i = 0; i < n; ++i) {
      const auto ends = LineEnds(wave.RecordWaveSample(s), ChannelColour(0));
      all.insert(all.end(), ends.begin(), ends.end());
    }
    return all;
  }
  RecordingHost host;
  W wave;
};

TEST_F(WaveformTest, SevenColumnsPerTickAtEachDivisor) {
  EXPECT_EQ(wave.X(), 39);
  Feed(Sample(10), 7);
  EXPECT_EQ(wave.X(), 46);
  wave.Button(W::kSweepDown);  // divisor 2, restart at the left
  EXPECT_EQ(wave.Divisor(), 2);
  EXPECT_EQ(wave.X(), 39);
  Feed(Sample(10), 14);
  EXPECT_EQ(wave.X(), 46);
}

TEST_F(WaveformTest, ColumnsDrawAtComputedPointsWipeAheadAndDotTheBaseline) {
  // 0.5 units a pixel: pixels per unit 346 / 172.5.
  const double ppu = wave.PixelsPerUnit();
  Feed(Sample(10), 1);  // x 39: no line from the left edge
  const MonitorDrawing& d = wave.RecordWaveSample(Sample(20));
  const int y = wave.Baseline() - static_cast<int>(20 * ppu);
  ASSERT_GE(d.count, 3);
  EXPECT_EQ(d.ops[0].kind, DrawKind::kLine);
  EXPECT_EQ(d.ops[0].x0, 39);
  EXPECT_EQ(d.ops[0].y0, wave.Baseline() - static_cast<int>(10 * ppu));
  EXPECT_EQ(d.ops[0].x1, 40);
  EXPECT_EQ(d.ops[0].y1, y);
  // The wipe one column ahead, top + 1 to bottom - 1, black.
  const DrawOp& wipe = d.ops[static_cast<std::size_t>(d.count - 1)];
  EXPECT_EQ(wipe.kind, DrawKind::kLine);
  EXPECT_EQ(wipe.x0, 41);
  EXPECT_EQ(wipe.y0, 2);
  EXPECT_EQ(wipe.y1, wave.Bottom() - 1);
  EXPECT_EQ(wipe.colour, kBlack);
  // x 40 is even: no dot; x 41 odd: a grey dot on the baseline.
  EXPECT_FALSE(d.Has(DrawKind::kPixel));
  const MonitorDrawing& odd = wave.RecordWaveSample(Sample(20));
  ASSERT_TRUE(odd.Has(DrawKind::kPixel));
  for (int i = 0; i < odd.count; ++i) {
    if (odd.ops[static_cast<std::size_t>(i)].kind != DrawKind::kPixel) continue;
    EXPECT_EQ(odd.ops[static_cast<std::size_t>(i)].x0, 41);
    EXPECT_EQ(odd.ops[static_cast<std::size_t>(i)].y0, wave.Baseline());
    EXPECT_EQ(odd.ops[static_cast<std::size_t>(i)].colour, kBaselineGrey);
  }
}

TEST_F(WaveformTest, SweepRestartsAtRightMinus65Unjoined) {
  // right 599: the sweep restarts when x reaches 534.
  const auto ends = Feed(Sample(10), 534 - 39);
  EXPECT_EQ(wave.X(), 39);
  EXPECT_EQ(ends.back().first, 533);
  // The first column after the restart draws no connecting line.
  EXPECT_TRUE(Feed(Sample(10), 1).empty());
  EXPECT_EQ(Feed(Sample(10), 1).size(), 1u);
}

TEST_F(WaveformTest, OffSlotsAndSlotsFourToSevenAreNotDrawn) {
  ChannelSet set;
  set.codes = {34, 255, 70, 255, 64, 64, 64, 64};
  wave.AdoptChannels(set);
  model::ModelSample s = Sample(10, 20, 30, 40);
  for (int k = 4; k < 8; ++k) s.values[static_cast<std::size_t>(k)] = 50;
  wave.RecordWaveSample(s);
  const MonitorDrawing& d = wave.RecordWaveSample(s);
  EXPECT_EQ(LineEnds(d, ChannelColour(0)).size(), 1u);
  EXPECT_EQ(LineEnds(d, ChannelColour(1)).size(), 0u);
  EXPECT_EQ(LineEnds(d, ChannelColour(2)).size(), 1u);
  EXPECT_EQ(LineEnds(d, ChannelColour(3)).size(), 0u);
  for (int k = 4; k < 8; ++k) EXPECT_EQ(LineEnds(d, ChannelColour(k)).size(), 0u) << k;
}

TEST_F(WaveformTest, PolarityAndCosineTurnTheVelocityAndTheBeatExtremes) {
  ChannelSet set;
  set.codes = {34, 56, 255, 255, 255, 255, 255, 255};
  wave.AdoptChannels(set);
  wave.SetAngleCosine(0.5f);
  wave.SetPolarity(-1.0f);
  wave.RecordWaveSample(Sample(40, 40));
  EXPECT_FLOAT_EQ(wave.ColumnValue(0), -20.0f);
  // sys takes the cosine and the polarity as slot 0 does: one scale.
  EXPECT_FLOAT_EQ(wave.ColumnValue(1), -20.0f);
  const MonitorDrawing& d = wave.RecordWaveSample(Sample(40, 40));
  const auto ends = LineEnds(d, ChannelColour(0));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_GT(ends[0].second, wave.Baseline());  // below the baseline
}

TEST_F(WaveformTest, PerBeatPanelShowsTheBeatMeansWithTheTrendsSubstitutions) {
  ChannelSet set;
  set.codes = {34, 73, 72, 70, 255, 255, 255, 255};
  set.labels[1].Assign("EtCO2");
  set.labels[2].Assign("CPO");
  set.labels[3].Assign("HR");
  set.arterialPaco2 = 41.0f;
  set.cpreValue = 12.0f;
  wave.AdoptChannels(set);
  EXPECT_EQ(wave.Panel().count, 0);  // black until the first beat
  for (int i = 0; i < 10; ++i) wave.RecordWaveSample(Sample(i < 5 ? 50.0f : 70.0f, 7.0f, 0.0f, 72.0f));
  wave.SetNewBeat();
  const MonitorDrawing& d = wave.RecordWaveSample(Sample(60, 7, 0, 72));
  EXPECT_TRUE(d.Has(DrawKind::kValuePanel));
  const PanelTexts p = wave.Panel();
  ASSERT_EQ(p.count, 4);
  EXPECT_EQ(p.entries[0].label.View(), "MCA L");
  EXPECT_EQ(p.entries[0].value.View(), "60.0");
  EXPECT_EQ(p.entries[0].unit, " cm/s");
  EXPECT_EQ(p.entries[1].value.View(), "41.0");
  EXPECT_EQ(p.entries[2].value.View(), "12.0");
  EXPECT_EQ(p.entries[3].value.View(), "72.0");
  EXPECT_EQ(p.entries[3].unit, " /min");
  EXPECT_EQ(p.x0, wave.PanelLeft());
  // A beat of one sub-step carries over into the next.
  wave.SetNewBeat();
  EXPECT_FALSE(wave.RecordWaveSample(Sample(0)).Has(DrawKind::kValuePanel));
  EXPECT_EQ(wave.Panel().entries[0].value.View(), "60.0");
}

TEST_F(WaveformTest, ButtonsAndCommands) {
  // SWEEP: 1, 2, 4, 8, 16 and back; at the limits nothing happens, no beep.
  const int down[] = {2, 4, 8, 16, 16};
  for (int d : down) {
    wave.Button(W::kSweepDown);
    EXPECT_EQ(wave.Divisor(), d);
  }
  const int up[] = {8, 4, 2, 1, 1};
  for (int d : up) {
    wave.Button(W::kSweepUp);
    EXPECT_EQ(wave.Divisor(), d);
  }
  // ZERO has no limit.
  for (int i = 0; i < 40; ++i) wave.Button(W::kZeroUp);
  EXPECT_EQ(wave.ZeroOffset(), 450);
  EXPECT_EQ(host.beeps, 0);
  // Commands: out-of-range values ignored word by word, the rest executed.
  wave.ExecuteCommands("sweep0_sweep65_zero-100_zero200_scale50_reset5");
  EXPECT_EQ(wave.Divisor(), 1);
  EXPECT_EQ(wave.ZeroOffset(), 450);
  EXPECT_FLOAT_EQ(wave.Scale(), 0.5f);
  EXPECT_EQ(wave.X(), 43);
  EXPECT_EQ(host.beeps, 1);
  wave.ExecuteCommands("sweep64_zero-99_scale346");
  EXPECT_EQ(wave.Divisor(), 64);
  EXPECT_EQ(wave.ZeroOffset(), -99);
  EXPECT_FLOAT_EQ(wave.Scale(), 1.0f);
  EXPECT_EQ(host.beeps, 2);
  const MonitorDrawing& d = wave.ExecuteCommands("zero199");
  EXPECT_TRUE(d.Has(DrawKind::kValueScale));
  EXPECT_TRUE(d.Has(DrawKind::kFill));
}

TEST_F(WaveformTest, ALayoutSkipsTheMainStepOnlyWhenTheSizeChanged) {
  EXPECT_FALSE(wave.SkipRequested());  // the first layout of the run
  wave.Layout();
  EXPECT_FALSE(wave.SkipRequested());
  wave.SetClientSize(700, 400);
  wave.Layout();
  EXPECT_TRUE(wave.SkipRequested());
  wave.ClearSkipRequest();
  // Sizes: the minimum and the cap.
  wave.SetClientSize(10, 10);
  EXPECT_EQ(wave.ClientWidth(), 256);
  EXPECT_EQ(wave.ClientHeight(), 128);
  wave.SetClientSize(100000, 100000);
  EXPECT_EQ(wave.ClientWidth(), 4096);
}

}  // namespace
}  // namespace sonavi::monitors
