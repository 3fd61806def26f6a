#pragma once

// TrendMonitorState: the trend monitor ("Trend Monitor") as engine state.
// Each heart beat yields a mean per channel; every sweep sub-steps one column
// of the means is stored in the rings (4096 columns, about 5.7 hours at the
// default 5 s a column) and drawn. On top: readings of all channels with the
// CO2 reactivity of the velocity, and a day chart of one velocity a day for
// up to four vessels. The Stop box freezes the picture while recording goes
// on; the cursor readout measures the frozen picture.
//
// Every recording call, control and command returns what it drew; boxes and
// beeps go through the host. No allocation while recording.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "doppler/scale_rules.h"
#include "model/circulation_model.h"
#include "monitors/monitor_channels.h"
#include "monitors/waveform_monitor_state.h"

namespace sonavi::monitors {

struct CurvePoint {
  int x = 0, y = 0;
};

struct TrendControls {
  std::array<ControlRect, 6> buttons{};  // as the waveform's
  std::array<ControlRect, 3> captions{};
  std::array<ControlRect, 3> selectors{};  // each with a list 256 high
  ControlRect stop;
  ControlRect scrollBar;
  bool scrollBarShown = false;
};

struct ScrollBarState {
  int range = 0;  // 0 .. range
  int page = 0;
  int position = 0;
};

struct TableText {
  int x = 0, y = 0;
  ValueText text;
  Colour colour{};
};

// The readings table: cleared from (x0, y0) to (x1, y1), then the texts.
struct ReadingsTexts {
  static constexpr int kCapacity = 4 * kSlotCount;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int count = 0;
  std::array<TableText, kCapacity> texts{};
  int lineX = 0, lineY = 0;
  model::FixedText<64> line;  // the reactivity line, empty when none
  Colour lineColour{};
};

struct DaySeriesPoints {
  int count = 0;
  std::array<CurvePoint, 31> points{};
  Colour colour{};
};

struct DayChartPoints {
  std::array<DaySeriesPoints, 4> series{};
};

struct CursorReadout {
  bool inside = false;
  int x = 0, y1 = 0, y2 = 0;  // the two lines' left and tops
  model::FixedText<32> line1, line2;
};

// A column as the export reads it.
struct TrendColumn {
  double time = 0.0;  // model seconds since recording began
  std::array<int, kSlotCount> codes{};
  std::array<float, kSlotCount> values{};
};

class TrendMonitorState {
 public:
  static constexpr int kLeft = 39, kTop = 1;
  static constexpr int kRingSize = 4096;
  static constexpr int kMinWidth = 464, kMinHeight = 128;
  static constexpr int kMaxWidth = 4096, kMaxHeight = 4096;
  static constexpr int kStartWidth = 560, kStartHeight = 400;
  static constexpr int kPanelWidth = 64;
  static constexpr int kStopId = 1036, kScrollBarId = 1200;
  static constexpr std::array<int, 3> kSelectorIds{1007, 1008, 1009};
  static constexpr int kDays = 31, kSeries = 4, kReadings = 4;
  // The texts the selector lists offer.
  static constexpr std::array<std::string_view, 10> kSelectorList{
      "pCO2", "EtCO2", "ABP", "ICP", "CVR", "CPO", "HR", "sys ch 1", "dia ch 1", "(off)"};
  static constexpr std::array<std::string_view, 11> kThirdSelectorList{
      "pCO2", "EtCO2", "ABP", "ICP", "CVR", "CPO", "HR", "sys Ch 1", "dia Ch 1", "Vcsf", "(off)"};

  enum class Scroll { kLineLeft, kLineRight, kPageLeft, kPageRight, kThumb };

  explicit TrendMonitorState(MonitorHost* host = nullptr) : host_(host) { Reset(); }
  void SetHost(MonitorHost* host) { host_ = host; }

  // Every default of a new window.
  void Reset();

  // ---- From the simulation context ----
  void SetArterialPaco2(float paco2) { paco2_ = paco2; }
  // Slot 0 and the angle cosine follow the insonated-segment record only
  // while it names a segment (1 or above).
  void SetInsonatedSegment(const model::InsonatedSegmentRecord& record);
  void SetPolarity(float polarity) { polarity_ = polarity < 0.0f ? -1.0f : 1.0f; }
  void MarkBeat() { newBeat_ = true; }
  const MonitorDrawing& RecordSample(const model::ModelSample& sample);
  std::array<int, 3> ChannelSelections() const { return {codes_[1], codes_[2], codes_[3]}; }
  ChannelSet Channels() const;
  float AngleCosine() const { return cosine_; }

  // ---- Layout and paint ----
  void EnableLayout() { layoutEnabled_ = true; }
  bool LayoutEnabled() const { return layoutEnabled_; }
  void SetClientSize(int width, int height);
  // At placement: the last plotted y of slots 0 to 3 on the baseline.
  void Placed();
  const MonitorDrawing& Layout();
  const MonitorDrawing& Paint();

  // ---- Controls and commands ----
  const MonitorDrawing& Button(int id);
  // A selector's text changed (typed or chosen); slot = 0, 1, 2.
  const MonitorDrawing& SetSelectorText(int selector, std::string_view text);
  const MonitorDrawing& SetStop(bool checked);
  const MonitorDrawing& ScrollBy(Scroll action, int thumbPosition = 0);
  const MonitorDrawing& ExecuteCommands(std::string_view list);
  CursorReadout Readout(int x, int y) const;

  // ---- What the window draws ----
  doppler::ValueScale ValueScale() const;
  doppler::TimeRuler TimeRuler() const;
  PanelTexts Panel() const;
  ReadingsTexts Readings() const;
  DayChartPoints DayChart() const;
  TrendControls Controls() const;
  ScrollBarState ScrollBar() const;
  // The polyline of a slot as the last redraw drew it; the number of points.
  int CurvePoints(int slot, std::span<CurvePoint> out) const;
  // The last column of slot 0 the last redraw drew (its baseline dots run to it).

  // ---- Read access ----
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  int Right() const { return width_ - 2; }
  int TrendRight() const { return width_ - 2 - kPanelWidth; }
  int Bottom() const { return height_ - (scrollShown_ ? 66 : 52); }
  int Baseline() const { return Bottom() - zeroOffset_; }
  int CurveTop() const { return curveTop_; }
  double PixelsPerUnit() const;
  int Code(int slot) const { return codes_[static_cast<std::size_t>(slot)]; }
  std::string_view SelectorText(int selector) const {
    return selectors_[static_cast<std::size_t>(selector)].View();
  }
  const Label& SlotLabel(int slot) const { return labels_[static_cast<std::size_t>(slot)]; }
  float BeatMean(int slot) const { return beatMean_[static_cast<std::size_t>(slot)]; }
  float CurrentValue(int slot) const { return current_[static_cast<std::size_t>(slot)]; }
  // The value a slot shows: the cpre value and the CVR worked out.
  float ShownValue(int slot) const;
  bool BeatEndedLastSample() const { return beatEnded_; }
  int X() const { return x_; }
  int FrozenColumn() const { return frozen_; }
  int RingIndex() const { return ringIndex_; }
  int WrapCount() const { return wrapCount_; }
  int FirstVisible() const { return firstVisible_; }
  bool ScrollBarShown() const { return scrollShown_; }
  int Sweep() const { return sweep_; }
  float Scale() const { return scale_; }
  int ZeroOffset() const { return zeroOffset_; }
  bool Stopped() const { return stop_; }
  bool Held() const { return hold_; }
  int FreezeCountdown() const { return freezeCountdown_; }
  float Cpre() const { return cpre_; }
  int ReadingCount() const { return readingCount_; }
  float Reading(int n, int slot) const {
    return readings_[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(slot)];
  }
  // The CO2 reactivity of the table (%/mmHg); false when it shows none.
  bool Reactivity(float& value) const;
  int DayCount() const { return dayCount_; }
  int CurrentSeries() const { return currentSeries_; }
  int SeriesCode(int s) const { return seriesCode_[static_cast<std::size_t>(s)]; }
  float DayValue(int s, int day) const {
    return dayValues_[static_cast<std::size_t>(s)][static_cast<std::size_t>(day)];
  }
  int MeasurementCountdown() const { return measureCountdown_; }
  float RingValue(int slot, int index) const {
    return rings_[static_cast<std::size_t>(slot)][static_cast<std::size_t>(index & (kRingSize - 1))];
  }
  // Stored columns, oldest first (at most the ring), and one of them.
  int StoredColumns() const { return wrapCount_ > 0 ? kRingSize : ringIndex_; }
  TrendColumn StoredColumn(int i) const;

 private:
  void ApplyChannelLabels();
  void BeatEnd();
  void NewColumn(const std::array<float, kSlotCount>& sample);
  void RedrawTrend();
  void DrawValuePanel();
  void DrawReadingsTable();
  void DrawDayChart();
  void PaintInto();
  void LayoutInto();
  void TakeReading(int n);
  void SetBarPosition(int position);
  int LastCurvePoint(int slot, CurvePoint& last) const;
  void Warn(std::string_view caption, std::string_view text);
  void Beep() {
    if (host_ != nullptr) host_->Beep();
  }
  int CurveLow() const { return curveTop_ + 1; }

  MonitorHost* host_ = nullptr;
  MonitorDrawing drawing_;
  bool boxOpen_ = false;

  // Channels.
  std::array<int, kSlotCount> codes_{};
  std::array<Label, kSlotCount> labels_{};
  std::array<Label, 3> selectors_{};
  std::array<float, kSlotCount> beatSum_{};
  std::array<float, kSlotCount> beatMean_{};
  std::array<float, kSlotCount> current_{};
  std::array<int, kSlotCount> lastY_{};
  std::array<std::array<float, kRingSize>, kSlotCount> rings_{};
  std::array<double, kRingSize> columnTime_{};
  std::array<std::array<std::uint8_t, kSlotCount>, kRingSize> columnCodes_{};

  // Scalars.
  int subSteps_ = 0;
  bool newBeat_ = false;
  bool beatEnded_ = false;
  float cosine_ = 1.0f;
  float polarity_ = 1.0f;
  float paco2_ = 0.0f;
  float cpre_ = 0.0f;
  float cvrNormaliser_ = 55.0f;
  bool cvrRequest_ = false;
  bool stop_ = false;
  bool hold_ = false;
  int freezeCountdown_ = -1;
  int selectorRequest_ = -1;
  int sweep_ = 500;
  int columnCountdown_ = 500;
  int ringIndex_ = 0;
  int wrapCount_ = 0;
  int firstVisible_ = 0;
  int barPosition_ = 0;
  float scale_ = 0.5f;
  int zeroOffset_ = 50;
  std::array<std::array<float, kSlotCount>, kReadings> readings_{};
  int readingCount_ = 0;
  int dayCount_ = 0;
  int dayStep_ = 32;
  int currentSeries_ = 0;
  std::array<int, kSeries> seriesCode_{};
  std::array<std::array<float, kDays + 1>, kSeries> dayValues_{};
  int measureCountdown_ = 0;
  std::uint64_t recordedSubSteps_ = 0;

  // Geometry.
  int width_ = kStartWidth, height_ = kStartHeight;
  int curveTop_ = kTop;
  int x_ = kLeft + 1;
  int frozen_ = kLeft + 1;
  int rightmost_ = kLeft + 1;
  int redrawEnd_ = kLeft + 1;
  // The ring as the last redraw walked it.
  int redrawFirst_ = 0;
  int redrawNewest_ = 0;
  int redrawWrapped_ = 0;
  bool scrollShown_ = false;
  bool layoutEnabled_ = false;
};

}  // namespace sonavi::monitors
