// The monitor windows offscreen: what the engine states draw lands at the
// computed pixels of the backing image, at device pixel ratio 1 and 2; the
// panels' and the readings table's texts and the day chart's squares show;
// closing clears the panel flag; the picture and the trends are written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "monitors/trend_window.h"
#include "monitors/wave_window.h"
#include "sim/panel_table.h"
#include "sim/sim_context.h"
#include "ui/app/app_fixture.h"

namespace sonavi::ui {
namespace {

using testing::RecordingBoxes;
using testing::TempFolder;

model::ModelSample Sample(float v0, float v1 = 0.0f) {
  model::ModelSample s;
  s.values[0] = v0;
  s.values[1] = v1;
  return s;
}

QColor Slot(int k) {
  const monitors::Colour c = monitors::ChannelColour(k);
  return QColor(c.r, c.g, c.b);
}

// The colour of client pixel (x, y); at ratio 2 all four device pixels must agree.
QColor ClientPixel(const QImage& image, int x, int y) {
  const int r = static_cast<int>(image.devicePixelRatio());
  const QRgb first = image.pixel(x * r, y * r);
  for (int dy = 0; dy < r; ++dy) {
    for (int dx = 0; dx < r; ++dx) {
      if (image.pixel(x * r + dx, y * r + dy) != first) return QColor(1, 2, 3);  // not sharp
    }
  }
  return QColor(first);
}

// Client pixels of a colour inside a rectangle.
int CountColour(const QImage& image, const QRect& client, const QColor& colour) {
  const int r = static_cast<int>(image.devicePixelRatio());
  int n = 0;
  for (int y = client.top() * r; y <= client.bottom() * r; ++y) {
    for (int x = client.left() * r; x <= client.right() * r; ++x)
      n += image.pixel(x, y) == colour.rgb() ? 1 : 0;
  }
  return n;
}

class MonitorWindowsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    trend = std::make_unique<CSumm>(trendPanel, context);
    trend->SetMessageBoxes(&boxes);
    wave = std::make_unique<CWave>(wavePanel, context);
    wave->SetMessageBoxes(&boxes);
    // As the panel manager shows them.
    trendPanel.Create();
    trendPanel.PlaceAt(20, 320);
    trendPanel.Show(true);
    trendPanel.LayoutTrend();
    wavePanel.Create();
    wavePanel.PlaceWaveWindow();
    wavePanel.Show(true);
    wavePanel.LayoutWave();
    QApplication::processEvents();
    trend->SetPixelRatio(GetParam());
    wave->SetPixelRatio(GetParam());
  }
  void TearDown() override {
    wave.reset();
    trend.reset();
  }

  sim::CSimContext context{1920, 1080};
  RecordingBoxes boxes;
  monitors::TrendMonitorPanel trendPanel;
  monitors::WaveformMonitorPanel wavePanel{1920};
  std::unique_ptr<CSumm> trend;
  std::unique_ptr<CWave> wave;
};

TEST_P(MonitorWindowsTest, TrendTracesWipeAndPanelLandWhereTheStateSays) {
  const monitors::TrendMonitorState& s = trend->State();
  ASSERT_EQ(trend->Backing().devicePixelRatio(), GetParam());
  ASSERT_EQ(trend->Backing().width(), s.ClientWidth() * GetParam());
  trendPanel.ExecuteCommands("sweep20");
  for (int i = 1; i <= 500 + 20 * 30; ++i) {
    if (i % 10 == 0) trendPanel.MarkBeat();
    trendPanel.RecordSample(Sample(40.0f + static_cast<float>(i % 200) / 10.0f, 90.0f));
  }
  const QImage& image = trend->Backing();
  const int x = s.X();
  const int y0 = monitors::PlotY(s.RingValue(0, s.RingIndex()), s.PixelsPerUnit(), s.Baseline(),
                                 s.CurveTop() + 1, s.Bottom() - 1);
  EXPECT_EQ(ClientPixel(image, x, y0), Slot(0));
  const int y1 = monitors::PlotY(90.0f, s.PixelsPerUnit(), s.Baseline(), s.CurveTop() + 1, s.Bottom() - 1);
  EXPECT_EQ(ClientPixel(image, x, y1), Slot(1));
  // The wipe ten columns ahead, black from top to bottom.
  for (int y = s.CurveTop() + 1; y < s.Bottom(); y += 37)
    EXPECT_EQ(ClientPixel(image, x + 10, y), QColor(0, 0, 0));
  // The value panel: grey frame, the channels' texts in their colours.
  EXPECT_EQ(ClientPixel(image, s.TrendRight(), s.Bottom() - 5), QColor(100, 100, 100));
  const QRect panel(s.TrendRight() + 1, s.kTop + 1, s.Right() - s.TrendRight() - 2, s.Bottom() - s.kTop - 2);
  EXPECT_GT(CountColour(image, panel, Slot(0)), 20);
  EXPECT_GT(CountColour(image, panel, Slot(1)), 20);
  // A repaint draws the same curves.
  trend->SetPixelRatio(GetParam());
  EXPECT_EQ(ClientPixel(trend->Backing(), x, y0), Slot(0));
}

TEST_P(MonitorWindowsTest, ReadingsTableAndDayChartShow) {
  const monitors::TrendMonitorState& s = trend->State();
  trendPanel.ExecuteCommands("EtCO2");
  trendPanel.SetArterialPaco2(38.0f);
  for (int i = 1; i <= 20; ++i) {
    if (i % 10 == 0) trendPanel.MarkBeat();
    trendPanel.RecordSample(Sample(60.0f));
  }
  trendPanel.ExecuteCommands("read1");
  trendPanel.SetArterialPaco2(45.0f);
  for (int i = 1; i <= 20; ++i) {
    if (i % 10 == 0) trendPanel.MarkBeat();
    trendPanel.RecordSample(Sample(81.0f));
  }
  trendPanel.ExecuteCommands("read2");
  const QRect table(s.kLeft + 40, s.kTop + 2, 200, 30);
  EXPECT_GT(CountColour(trend->Backing(), table, Slot(0)), 10);
  EXPECT_GT(CountColour(trend->Backing(), table, Slot(1)), 10);
  const QRect line(s.kLeft + 40, s.kTop + 34, 300, 15);
  EXPECT_GT(CountColour(trend->Backing(), line, QColor(255, 255, 255)), 10);
  // It survives a SCALE press.
  trend->Button(1)->click();
  EXPECT_GT(CountColour(trend->Backing(), table, Slot(0)), 10);

  trendPanel.ExecuteCommands("day1_chan1_delay3");
  for (int b = 0; b < 3; ++b) {
    for (int i = 1; i <= 10; ++i) {
      if (i == 10) trendPanel.MarkBeat();
      trendPanel.RecordSample(Sample(64.0f));
    }
  }
  const monitors::DayChartPoints chart = s.DayChart();
  ASSERT_EQ(chart.series[0].count, 1);
  const monitors::CurvePoint p = chart.series[0].points[0];
  EXPECT_EQ(ClientPixel(trend->Backing(), p.x - 2, p.y), Slot(0));
  EXPECT_EQ(ClientPixel(trend->Backing(), p.x + 2, p.y + 2), Slot(0));
  EXPECT_EQ(ClientPixel(trend->Backing(), p.x, p.y), QColor(0, 0, 0));  // an outline
}

TEST_P(MonitorWindowsTest, WaveformSweepWipeAndBeatPanel) {
  const monitors::WaveformMonitorState& s = wave->State();
  wavePanel.AdoptChannels(trendPanel);
  for (int i = 0; i < 30; ++i) wavePanel.RecordWaveSample(Sample(static_cast<float>(20 + i)));
  const int x = s.X() - 1;  // the last column drawn
  const int y = monitors::PlotY(s.ColumnValue(0), s.PixelsPerUnit(), s.Baseline(), 2, s.Bottom() - 1);
  EXPECT_EQ(ClientPixel(wave->Backing(), x, y), Slot(0));
  EXPECT_EQ(ClientPixel(wave->Backing(), s.X(), y), QColor(0, 0, 0));  // wiped one column ahead
  // Slot 3 (ABP, 0 here) along the baseline, under the dots where they meet.
  EXPECT_EQ(ClientPixel(wave->Backing(), x, s.Baseline() - 1), QColor(0, 0, 0));
  wavePanel.SetNewBeat();
  wavePanel.RecordWaveSample(Sample(50.0f));
  const QRect panel(s.PanelLeft() + 1, 2, 62, s.Bottom() - 3);
  EXPECT_GT(CountColour(wave->Backing(), panel, Slot(0)), 20);
  // SWEEP "--" restarts the sweep at the left on a cleared plot.
  wave->Button(4)->click();
  EXPECT_EQ(s.Divisor(), 2);
  EXPECT_EQ(ClientPixel(wave->Backing(), x, y), QColor(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Ratio, MonitorWindowsTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "x" + std::to_string(p.param);
                         });

class MonitorWindowsFilesTest : public MonitorWindowsTest {};

TEST_P(MonitorWindowsFilesTest, ClosingClearsTheFlagAndTheFilesAreWritten) {
  EXPECT_EQ(trend->windowTitle(), QStringLiteral("Trend Monitor"));
  EXPECT_EQ(wave->windowTitle(), QStringLiteral("Hemodynamic Analysis"));
  context.panelState.flags.trend = true;
  context.panelState.flags.waveform = true;
  trend->close();
  wave->close();
  EXPECT_FALSE(context.panelState.flags.trend);
  EXPECT_FALSE(context.panelState.flags.waveform);
  // The selectors and the Stop box reach the state.
  trend->Selector(1)->setEditText(QStringLiteral("HR"));
  trendPanel.RecordSample(Sample(1));
  EXPECT_EQ(trend->State().Code(2), 70);
  trend->StopBox()->setChecked(true);
  EXPECT_TRUE(trend->State().Stopped());

  TempFolder folder;
  const QString png = QString::fromStdString((folder.Path() / "trend.png").string());
  ASSERT_TRUE(trend->SavePicture(png));
  const QImage saved(png);
  EXPECT_EQ(saved.size(), trend->Backing().size());
  const QString csv = QString::fromStdString((folder.Path() / "trend.csv").string());
  ASSERT_TRUE(trend->ExportTrends(csv));
  std::ifstream in(csv.toStdString());
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "time_s,MCA L (cm/s),ABP (mmHg),HR (/min)");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "trend.csv.tmp"));
  // An unwritable place: false and a box.
  EXPECT_FALSE(trend->ExportTrends(QStringLiteral("/nonexistent-folder/trend.csv")));
  EXPECT_FALSE(wave->SavePicture(QStringLiteral("/nonexistent-folder/wave.png")));
  EXPECT_EQ(boxes.boxes.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Ratio, MonitorWindowsFilesTest, ::testing::Values(1));

}  // namespace
}  // namespace sonavi::ui
