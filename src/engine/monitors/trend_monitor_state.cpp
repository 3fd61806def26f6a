/*
 * Turns a stream of model samples, 100 per second, into a scrolling trend, a table of readings and
 * a day chart, and answers with draw commands instead of drawing itself. RecordSample sums the
 * samples, BeatEnd turns the sums into means, and NewColumn stores and draws one ring column every
 * sweep_ samples. Methods that return drawing_ clear it first; helpers such as PaintInto and
 * RedrawTrend only append, so they rely on that. Selector texts, the CVR request and the Stop box
 * are just noted when they arrive and take effect at a later sample or beat end.
 */
#include "monitors/trend_monitor_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/tokeniser.h"

namespace sonavi::monitors {

namespace {

constexpr int kMaxTokens = 32;
constexpr int kButtonWidth = 24, kButtonHeight = 15;
constexpr int kCaptionWidth = 51, kCaptionHeight = 14;
constexpr std::array<int, 6> kButtonX{3, 30, 60, 87, 117, 144};
constexpr std::array<int, 3> kCaptionX{3, 60, 117};
constexpr std::array<int, 3> kSelectorX{177, 255, 333};
constexpr int kSelectorWidth = 72, kSelectorListHeight = 256;
constexpr int kStopX = 411, kStopWidth = 48;
// Pixels left free at the right edge when the sweep reaches it and the picture moves on; the next
// column is then drawn this far from the edge.
constexpr int kJump = 64;
constexpr int kWipeAhead = 10;
constexpr int kLineScroll = 16, kPageScrollShort = 100;
constexpr int kTableRow = 16;
constexpr int kSubStepsPerSecond = 100;
constexpr double kSecondsPerSubStep = 0.01;
constexpr Colour kTableLineColour{255, 255, 255};

constexpr std::string_view kSelectorWords[] = {"pCO", "EtCO", "ABP", "MAP",   "CVR",
                                               "ICP", "CPO",  "HR",  "(off)", "Vcsf"};

bool Contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// The mask works as a modulo only while kRingSize is a power of two. Negative indices come out
// right too: -1 gives kRingSize - 1.
int Wrap(int index) {
  return index & (TrendMonitorState::kRingSize - 1);
}

}  // namespace

// The plot and the ring start in step: x_ at kLeft + 1 stands for ring position 0, and NewColumn
// advances both before it stores, so the first recorded column is position 1. No selector request
// is left pending, so the codes set here hold until one is made.
void TrendMonitorState::Reset() {
  codes_ = {34, kOff, kOff, 64, kOff, kOff, kOff, kOff};
  for (Label& l : labels_) l.Clear();
  labels_[3].Assign("ABP");
  selectors_[0].Assign("ABP");
  selectors_[1].Assign("(off)");
  selectors_[2].Assign("(off)");
  beatSum_.fill(0.0f);
  beatMean_.fill(0.0f);
  current_.fill(0.0f);
  for (auto& ring : rings_) ring.fill(0.0f);
  columnTime_.fill(0.0);
  for (auto& c : columnCodes_) c.fill(static_cast<std::uint8_t>(kOff));
  subSteps_ = 0;
  newBeat_ = false;
  beatEnded_ = false;
  cosine_ = 1.0f;
  polarity_ = 1.0f;
  cpre_ = 0.0f;
  cvrNormaliser_ = 55.0f;
  cvrRequest_ = false;
  stop_ = hold_ = false;
  freezeCountdown_ = -1;
  selectorRequest_ = -1;
  // Samples per column: 500 at 100 samples a second is one column every 5 s.
  sweep_ = 500;
  columnCountdown_ = 500;
  ringIndex_ = wrapCount_ = firstVisible_ = barPosition_ = 0;
  scale_ = 0.5f;
  zeroOffset_ = 50;
  for (auto& r : readings_) r.fill(0.0f);
  readingCount_ = 0;
  dayCount_ = 0;
  dayStep_ = 32;
  currentSeries_ = 0;
  seriesCode_.fill(-1);
  for (auto& d : dayValues_) d.fill(0.0f);
  measureCountdown_ = 0;
  recordedSubSteps_ = 0;
  curveTop_ = kTop;
  x_ = frozen_ = rightmost_ = redrawEnd_ = kLeft + 1;
  redrawNewest_ = 0;
  scrollShown_ = false;
  lastY_.fill(Baseline());
  drawing_.Clear();
}

void TrendMonitorState::SetInsonatedSegment(const model::InsonatedSegmentRecord& record) {
  // A record that names no segment (the generator writes it only above a
  // depth fraction) would show segment 0 at no velocity: it is kept.
  if (record.segment < 1) return;
  codes_[0] = record.segment;
  if (std::isfinite(record.cosine)) cosine_ = record.cosine;
}

ChannelSet TrendMonitorState::Channels() const {
  ChannelSet set;
  set.codes = codes_;
  set.labels = labels_;
  set.angleCosine = cosine_;
  set.arterialPaco2 = paco2_;
  set.cpreValue = cpre_;
  set.cvrNormaliser = cvrNormaliser_;
  return set;
}

// The plot covers (height - 1) * scale_ units, so scale_ is in units per pixel. With a height of
// 201 and a scale of 0.5 the span is 100 units and the result 2.01 pixels per unit. A span of zero
// or less gives 1, which keeps callers such as Readout from dividing by zero.
double TrendMonitorState::PixelsPerUnit() const {
  const int height = Bottom() - kTop;
  const double span = (height - 1) * static_cast<double>(scale_);
  return span > 0.0 ? height / span : 1.0;
}

void TrendMonitorState::SetClientSize(int width, int height) {
  width_ = std::clamp(width, kMinWidth, kMaxWidth);
  height_ = std::clamp(height, kMinHeight, kMaxHeight);
}

// NewColumn starts each line at lastY_, so the next line of slots 0 to 3 now starts from the
// present baseline and not from a y of the former size.
void TrendMonitorState::Placed() {
  for (int k = 0; k < 4; ++k) lastY_[static_cast<std::size_t>(k)] = Baseline();
}

// ---- Recording ----

const MonitorDrawing& TrendMonitorState::RecordSample(const model::ModelSample& sample) {
  drawing_.Clear();
  beatEnded_ = false;
  ++recordedSubSteps_;
  // 1. The freeze countdown.
  if (freezeCountdown_ > 0 && --freezeCountdown_ == 0) {
    hold_ = stop_ = true;
    drawing_.Add(DrawKind::kStopBox);
    freezeCountdown_ = -1;
  }
  // 2. Values; the velocities corrected by the angle and the direction.
  std::array<float, kSlotCount> v{};
  const float factor = cosine_ * polarity_;
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    v[i] = sample.values[i];
    // Slot 0 holds a segment number and is a velocity whatever its code; the other slots are
    // corrected only when their code says so.
    if (k == 0 || IsVelocityCode(codes_[i])) v[i] *= factor;
  }
  // 3. The selectors.
  if (selectorRequest_ >= 0) ApplyChannelLabels();
  // 4. Resume after Stop.
  if (hold_ && !stop_) {
    frozen_ = x_;
    hold_ = false;
    RedrawTrend();
  }
  // 5. The beat accumulators.
  for (std::size_t i = 0; i < kSlotCount; ++i) beatSum_[i] += v[i];
  ++subSteps_;
  // 6. The beat end.
  if (newBeat_) {
    newBeat_ = false;
    BeatEnd();
  }
  // 7. The column clock, in trend mode.
  if (dayCount_ == 0 && --columnCountdown_ <= 0) NewColumn(v);
  return drawing_;
}

// Copies all three selector texts to slots 1 to 3, whichever of them changed. It runs at the start
// of a sample, so codes and labels do not change between the steps that use them.
void TrendMonitorState::ApplyChannelLabels() {
  for (int i = 0; i < 3; ++i) {
    const auto slot = static_cast<std::size_t>(i + 1);
    const Label& text = selectors_[static_cast<std::size_t>(i)];
    codes_[slot] = SelectionCode(text.View());
    labels_[slot] = text;
  }
  selectorRequest_ = -1;
}

void TrendMonitorState::BeatEnd() {
  beatEnded_ = true;
  // With a single sample since the last beat end, the sums and the count are kept and run on into
  // the next beat, and the old means stand.
  if (subSteps_ > 1) {
    for (int k = 0; k < kSlotCount; ++k) {
      const auto i = static_cast<std::size_t>(k);
      float mean = beatSum_[i] / static_cast<float>(subSteps_);
      const int c = codes_[i];
      // These channels show a set value and not an average. Slot 0 is left out because its code is
      // a segment number, which must not be read as a channel code.
      if (k > 0 && (c == code::kCapnogram || c == code::kEndTidalCo2)) mean = paco2_;
      if (k > 0 && c == code::kCpre) mean = cpre_;
      beatMean_[i] = mean;
      beatSum_[i] = 0.0f;
    }
    subSteps_ = 0;
    // While the display is held the panel keeps its old values; the means above are still updated,
    // so recording goes on.
    if (!hold_) {
      for (std::size_t i = 0; i < 4; ++i) current_[i] = beatMean_[i];
      DrawValuePanel();
    }
    if (cvrRequest_) {
      // The CVR reads 100 % at this beat; flow away from the probe counts by its magnitude.
      if (std::fabs(beatMean_[1]) > 1.0f) cvrNormaliser_ = std::fabs(beatMean_[0]) * 100.0f / beatMean_[1];
      cvrRequest_ = false;
    }
  }
  // 2. The day measurement.
  if (measureCountdown_ > 0) {
    if (--measureCountdown_ == 0) {
      const auto s = static_cast<std::size_t>(currentSeries_);
      dayValues_[s][static_cast<std::size_t>(dayCount_)] = beatMean_[0];
      // A value taken for a series makes it shown.
      seriesCode_[s] = codes_[0];
      DrawDayChart();
    }
  } else if (measureCountdown_ < 0) {
    measureCountdown_ = 0;
  }
  // 3. The hold flag follows the Stop box.
  hold_ = stop_;
}

// Advances the sweep by one pixel and the ring by one position. Columns are stored even while the
// display is held; only the drawing is skipped. The work at the right edge must come before the
// ring advances, because its redraw ends with the old newest column and the new one is joined to
// it afterwards.
void TrendMonitorState::NewColumn(const std::array<float, kSlotCount>& sample) {
  ++x_;
  rightmost_ = std::max(rightmost_, x_);
  // A changed sweep_ is picked up here, so the column under way still finishes at its old length.
  columnCountdown_ = sweep_;
  const bool drawing = !hold_;
  const int trendRight = TrendRight();
  if (x_ >= trendRight) {
    if (!scrollShown_) {
      scrollShown_ = true;
      LayoutInto();
    }
    if (!stop_) {
      // The column the sweep draws next shows the ring position after the newest.
      int first = Wrap(kLeft - trendRight + ringIndex_ + kJump + 2);
      // Before the first wrap a negative start would fold to the far end of the ring, where
      // nothing has been recorded yet.
      if (wrapCount_ == 0 && kLeft - trendRight + ringIndex_ + kJump + 2 < 0) first = 0;
      firstVisible_ = first;
      // The bar counts from the oldest column, which after a wrap is the one behind the newest.
      // SetBarPosition does the reverse.
      barPosition_ = wrapCount_ > 0 ? Wrap(first - ringIndex_ - 1) : first;
      drawing_.Add(DrawKind::kScrollBar);
    }
    x_ = trendRight - kJump;
    if (x_ <= kLeft) x_ = kLeft + 1;
    if (drawing) {
      frozen_ = x_;
      // Starts below curveTop_ to spare the readings table, as the wipe further down does.
      drawing_.Add(DrawKind::kFill, x_, curveTop_ + 1, trendRight, Bottom() - 1, kBlack);
      RedrawTrend();
    }
  }
  if (x_ + kWipeAhead < trendRight && drawing) {
    // Clears one pixel column ahead of the sweep, so old curves vanish before the new ones reach
    // them.
    drawing_.Add(DrawKind::kLine, x_ + kWipeAhead, curveTop_ + 1, x_ + kWipeAhead, Bottom() - 1, kBlack);
  }
  // Advanced before the values are stored, so ringIndex_ always names the newest column.
  // wrapCount_ rises when position 0 comes round, and from then on the ring is full.
  ringIndex_ = Wrap(ringIndex_ + 1);
  if (ringIndex_ == 0) ++wrapCount_;
  if (drawing) frozen_ = x_;
  // The column's values: the capnogram as it is now, the others as beat means.
  const auto r = static_cast<std::size_t>(ringIndex_);
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    rings_[i][r] = codes_[i] == code::kCapnogram ? sample[i] : beatMean_[i];
  }
  // A second pass, because the ratio needs slots 0 and 1 of this same column already in the ring.
  // With a flow of 1 or less the plain beat mean stays.
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (codes_[i] == code::kCvr) {
      const float v0 = std::fabs(rings_[0][r]);
      if (v0 > 1.0f) rings_[i][r] = rings_[1][r] * cvrNormaliser_ / v0;
    }
    // The code is stored with each column, so that after a channel change TrendCsv can tell which
    // values belong to the present channel.
    columnCodes_[r][i] = static_cast<std::uint8_t>(std::clamp(codes_[i], 0, 255));
  }
  columnTime_[r] = static_cast<double>(recordedSubSteps_) * kSecondsPerSubStep;
  if (!drawing) return;
  const double ppu = PixelsPerUnit();
  const int baseline = Baseline(), low = CurveLow(), high = Bottom() - 1;
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (codes_[i] == kOff) continue;
    // The line runs from the previous column's y to this one, so lastY_ must match what is on the
    // screen; RedrawTrend sets it again after each redraw.
    const int y = PlotY(rings_[i][r], ppu, baseline, low, high);
    drawing_.Add(DrawKind::kLine, x_ - 1, lastY_[i], x_, y, ChannelColour(k));
    lastY_[i] = y;
  }
  // Only odd x get a dot, which makes the baseline dotted.
  if ((x_ & 1) != 0) drawing_.Add(DrawKind::kPixel, x_, baseline, x_, baseline, kBaselineGrey);
}

// ---- Redraws ----

int TrendMonitorState::CurvePoints(int slot, std::span<CurvePoint> out) const {
  if (slot < 0 || slot >= kSlotCount || codes_[static_cast<std::size_t>(slot)] == kOff) return 0;
  const auto i = static_cast<std::size_t>(slot);
  // Before the ring wrapped, nothing lies beyond the newest column.
  if (redrawWrapped_ == 0 && redrawFirst_ > redrawNewest_) return 0;
  const double ppu = PixelsPerUnit();
  const int baseline = Baseline(), low = CurveLow(), high = Bottom() - 1;
  int n = 0;
  int pos = redrawFirst_;
  for (int j = kLeft + 1; j <= redrawEnd_ && n < static_cast<int>(out.size()); ++j) {
    out[static_cast<std::size_t>(n++)] = {
        j, PlotY(rings_[i][static_cast<std::size_t>(pos)], ppu, baseline, low, high)};
    if (pos == redrawNewest_) break;  // the newest stored column
    pos = Wrap(pos + 1);
  }
  return n;
}

// Clears the plot and asks for all curves again, or for the day chart in day mode. The command
// carries no points; CurvePoints supplies them later from the limits saved here.
void TrendMonitorState::RedrawTrend() {
  if (dayCount_ > 0) {
    DrawDayChart();
    return;
  }
  frozen_ = std::min(frozen_, Right());
  drawing_.Add(DrawKind::kFill, kLeft, kTop, TrendRight() + 1, Bottom(), kBlack);
  // While stopped the curves end at the column where the picture froze, though x_ may have moved
  // on. The cap at kRingSize points keeps the walk from showing a position twice.
  redrawEnd_ = std::min(stop_ ? frozen_ : x_, kLeft + kRingSize);
  redrawFirst_ = firstVisible_;
  redrawNewest_ = ringIndex_;
  redrawWrapped_ = wrapCount_;
  std::array<CurvePoint, 1> last{};
  // Each slot's last y and the rightmost column follow the polyline's end.
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (codes_[i] == kOff) continue;
    const int n = LastCurvePoint(k, last[0]);
    if (n > 0) {
      lastY_[i] = last[0].y;
      if (k == 0) rightmost_ = std::max(rightmost_, last[0].x);
    }
  }
  drawing_.Add(DrawKind::kRedrawCurves);
  if (readingCount_ >= 1) DrawReadingsTable();
  drawing_.Add(DrawKind::kStopBox);
}

// Must stop at the same column as CurvePoints, otherwise the next line of the sweep would not join
// the drawn curve. It does not check for an off slot; the caller has done so.
int TrendMonitorState::LastCurvePoint(int slot, CurvePoint& last) const {
  // The walk of CurvePoints without its points.
  const auto i = static_cast<std::size_t>(slot);
  if (redrawWrapped_ == 0 && redrawFirst_ > redrawNewest_) return 0;
  int n = 0;
  int pos = redrawFirst_;
  int j = kLeft + 1;
  int lastPos = pos;
  for (; j <= redrawEnd_; ++j) {
    ++n;
    lastPos = pos;
    if (pos == redrawNewest_) break;
    pos = Wrap(pos + 1);
  }
  if (n == 0) return 0;
  // The first point lies at kLeft + 1, so the nth lies at kLeft + n.
  last = {kLeft + n, PlotY(rings_[i][static_cast<std::size_t>(lastPos)], PixelsPerUnit(), Baseline(),
                           CurveLow(), Bottom() - 1)};
  return n;
}

void TrendMonitorState::DrawValuePanel() {
  drawing_.Add(DrawKind::kValuePanel);
}

// The ratio is worked out from the held panel values with the same formula NewColumn uses, so
// panel and curve agree at a beat. With a flow of 1 or less it falls back to the slot's own mean.
float TrendMonitorState::ShownValue(int slot) const {
  const auto i = static_cast<std::size_t>(slot);
  const int c = codes_[i];
  if (slot > 0 && c == code::kCpre) return cpre_;
  if (slot > 0 && c == code::kCvr) {
    const float v0 = std::fabs(current_[0]);
    return v0 > 1.0f ? current_[1] * cvrNormaliser_ / v0 : current_[i];
  }
  return current_[i];
}

PanelTexts TrendMonitorState::Panel() const {
  PanelTexts panel;
  panel.x0 = TrendRight();
  panel.y0 = kTop;
  panel.x1 = Right();
  panel.y1 = Bottom();
  if (dayCount_ > 0) {
    for (int s = 0; s < kSeries; ++s) {
      const int c = seriesCode_[static_cast<std::size_t>(s)];
      // A series code is -1 when unused, 0 when chosen by "chan" but not yet measured, and the
      // segment number once measured. Only the last has a value and a name to show.
      if (c <= 0) continue;
      PanelEntry& e = panel.entries[static_cast<std::size_t>(panel.count++)];
      e.label = Label(model::CirculationModel::SegmentName(c));
      e.value = FormatValue(dayValues_[static_cast<std::size_t>(s)][static_cast<std::size_t>(dayCount_)]);
      e.unit = " cm/s";
      e.colour = ChannelColour(s);
    }
  } else {
    for (int k = 0; k < kSlotCount; ++k) {
      const int c = codes_[static_cast<std::size_t>(k)];
      if (c == kOff) continue;
      PanelEntry& e = panel.entries[static_cast<std::size_t>(panel.count++)];
      e.label =
          k == 0 ? Label(model::CirculationModel::SegmentName(c)) : labels_[static_cast<std::size_t>(k)];
      e.value = FormatValue(ShownValue(k));
      e.unit = k == 0 ? std::string_view(" cm/s") : UnitOf(c);
      e.colour = ChannelColour(k);
    }
  }
  LayOutPanel(panel);
  return panel;
}

// ---- Readings ----

void TrendMonitorState::TakeReading(int n) {
  if (hold_) {
    Beep();
    return;
  }
  if (n == 0) {
    for (auto& r : readings_) r.fill(0.0f);
    readingCount_ = 0;
    curveTop_ = kTop;
    PaintInto();
    return;
  }
  if (n < 0 || n > kReadings) return;
  if (readingCount_ < n - 1) {
    Warn(" Procedure Error", "Please make a control reading first");
    return;
  }
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    readings_[static_cast<std::size_t>(n - 1)][i] = codes_[i] == kOff ? 0.0f : current_[i];
  }
  readingCount_ = n;
  DrawReadingsTable();
}

// Percent change of flow per unit of CO2 change between the two readings. Flow 60 to 75 with CO2
// 40 to 45 gives 25 % / 5 = 5. It returns false and leaves value alone without exactly two
// readings, without an EtCO2 slot, or when the CO2 change is 2 or less; if several slots carry
// EtCO2, the last one counts.
bool TrendMonitorState::Reactivity(float& value) const {
  if (readingCount_ != 2) return false;
  int j = -1;
  for (int k = 1; k < kSlotCount; ++k) {
    if (codes_[static_cast<std::size_t>(k)] == code::kEndTidalCo2) j = k;
  }
  if (j < 0) return false;
  const double dCo2 = static_cast<double>(readings_[1][static_cast<std::size_t>(j)]) -
                      readings_[0][static_cast<std::size_t>(j)];
  // Written as a negation so that a NaN difference is refused as well.
  if (!(std::fabs(dCo2) > 2.0)) return false;
  // Flow away from the probe reads negative: the velocities count by their magnitude.
  const double v1 = std::fabs(static_cast<double>(readings_[0][0]));
  const double v2 = std::fabs(static_cast<double>(readings_[1][0]));
  const double base = v1 < 1.0 ? 1.0 : v1;
  const double r = (v2 - v1) / base * 100.0 / dCo2;
  if (!std::isfinite(r)) return false;
  value = static_cast<float>(r);
  return true;
}

ReadingsTexts TrendMonitorState::Readings() const {
  ReadingsTexts t;
  t.x0 = kLeft + 1;
  t.y0 = kTop + 1;
  t.x1 = TrendRight();
  t.y1 = kTop + 50;
  if (readingCount_ < 1) return t;
  int rows = 0;
  for (int n = 0; n < readingCount_; ++n) {
    const int x = kLeft + 40 + 100 * n;
    int y = kTop + 2;
    int row = 0;
    for (int k = 0; k < kSlotCount; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (k != 0 && codes_[i] != code::kEndTidalCo2) continue;
      if (t.count < ReadingsTexts::kCapacity) {
        t.texts[static_cast<std::size_t>(t.count++)] = {
            x, y, FormatOneDecimal(readings_[static_cast<std::size_t>(n)][i]), ChannelColour(k)};
      }
      y += kTableRow;
      ++row;
    }
    // Rows are counted even when the text list is full, so the height below stays right.
    rows = std::max(rows, row);
  }
  if (readingCount_ == 2) {
    t.lineX = kLeft + 40;
    t.lineY = kTop + 2 + kTableRow * rows;
    t.lineColour = kTableLineColour;
    bool etco2 = false;
    for (int k = 1; k < kSlotCount; ++k)
      etco2 = etco2 || codes_[static_cast<std::size_t>(k)] == code::kEndTidalCo2;
    float r = 0.0f;
    if (!etco2) {
      t.line.Assign(" Select EtCO2 to calculate CO2 reactivity ");
    } else if (Reactivity(r)) {
      t.line.Format("CO2 Reactivity : %.2f %%/mmHg", static_cast<double>(r));
    } else {
      t.line.Assign(" Too small stimulus to calculate ");
    }
  }
  // At least 50 high. One EtCO2 slot and the result line make 2 + 16 * 3 = 50; a second EtCO2 slot
  // raises it to 66.
  t.y1 = std::max(t.y1, kTop + 2 + kTableRow * (rows + (t.line.Empty() ? 0 : 1)));
  return t;
}

// Counts the rows as Readings() does: the velocity, one per EtCO2 slot, and the result line once
// there are two readings. curveTop_ then keeps the sweep's wipes out of the table, so a change to
// either count needs the other changed too.
void TrendMonitorState::DrawReadingsTable() {
  if (readingCount_ < 1) return;
  int rows = 1;
  for (int k = 1; k < kSlotCount; ++k)
    rows += codes_[static_cast<std::size_t>(k)] == code::kEndTidalCo2 ? 1 : 0;
  if (readingCount_ == 2) ++rows;
  curveTop_ = std::min(kTop + 2 + kTableRow * rows, Bottom() - 2);
  drawing_.Add(DrawKind::kReadingsTable);
}

// ---- Day chart ----

void TrendMonitorState::DrawDayChart() {
  drawing_.Add(DrawKind::kFill, kLeft, kTop, Right(), Bottom(), kBlack);
  drawing_.Add(DrawKind::kDayChart);
  drawing_.Add(DrawKind::kValuePanel);
}

DayChartPoints TrendMonitorState::DayChart() const {
  DayChartPoints chart;
  const double ppu = PixelsPerUnit();
  int enabled = 0;
  for (int s = 0; s < kSeries; ++s) {
    if (seriesCode_[static_cast<std::size_t>(s)] < 0) continue;
    ++enabled;
    DaySeriesPoints& series = chart.series[static_cast<std::size_t>(s)];
    series.colour = ChannelColour(s);
    // Each series in use is shifted 2 pixels more than the one before, so equal values on the same
    // day do not hide each other: 2, 4, 6 and so on.
    const int o = 2 * enabled;
    for (int day = 1; day <= dayCount_; ++day) {
      const int x = kLeft + day * dayStep_;
      if (x > Right()) break;
      const float v = dayValues_[static_cast<std::size_t>(s)][static_cast<std::size_t>(day)];
      // Zero stands for a day without a measurement and leaves no point.
      if (v == 0.0f) continue;
      series.points[static_cast<std::size_t>(series.count++)] = {
          x + o, PlotY(v, ppu, Baseline(), kTop + 1, Bottom() - 1)};
    }
  }
  return chart;
}

// ---- Layout, paint, scales ----

const MonitorDrawing& TrendMonitorState::Layout() {
  drawing_.Clear();
  if (layoutEnabled_) LayoutInto();
  return drawing_;
}

void TrendMonitorState::LayoutInto() {
  drawing_.Add(DrawKind::kLayout);
  if (scrollShown_) drawing_.Add(DrawKind::kScrollBar);
  PaintInto();
  // Asks the next sample to apply the selector texts. After Reset, with the selectors untouched,
  // this puts "ABP" in slot 1 and "(off)" in slots 2 and 3.
  selectorRequest_ = 0;
}

const MonitorDrawing& TrendMonitorState::Paint() {
  drawing_.Clear();
  PaintInto();
  return drawing_;
}

// The fill reaches Right() and so wipes the value panel too, which is why the panel comes last.
// The caller must have cleared drawing_ if it wants a list of its own.
void TrendMonitorState::PaintInto() {
  drawing_.Add(DrawKind::kValueScale);
  drawing_.Add(DrawKind::kFill, kLeft, kTop, Right(), Bottom(), kBlack);
  drawing_.Add(DrawKind::kTimeRuler);
  RedrawTrend();
  DrawValuePanel();
}

doppler::ValueScale TrendMonitorState::ValueScale() const {
  const int bottom = Bottom();
  const doppler::ScaleBox box{kLeft - 36, kTop, kLeft + 1, bottom};
  const double span = (bottom - kTop - 1) * static_cast<double>(scale_);
  return doppler::BuildValueScale(box, span, Baseline(), PixelsPerUnit(), 1);
}

doppler::TimeRuler TrendMonitorState::TimeRuler() const {
  const int bottom = Bottom();
  const doppler::ScaleBox box{kLeft - 36, bottom - 1, Right(), bottom + 20};
  if (dayCount_ > 0) {
    // A real span, so that every tick sits under its day.
    const double span = static_cast<double>(Right() - kLeft) / dayStep_;
    return doppler::BuildTimeRuler(box, kLeft, span, 1, 1, "Day");
  }
  // The width in hundredths of a minute: 600 pixels at 500 samples each are 3000 s, and 600 * 500
  // / 60 = 5000, or 50 minutes.
  const double span = static_cast<double>(Right() - kLeft) * sweep_ / 60.0;
  return doppler::BuildTimeRuler(box, kLeft, span, 100, sweep_ < 120 ? 60 : 100, " Min");
}

TrendControls TrendMonitorState::Controls() const {
  TrendControls c;
  // Everything is placed from the lower edge, so a new height moves the controls without changing
  // their sizes.
  const int h = height_;
  for (std::size_t i = 0; i < c.buttons.size(); ++i)
    c.buttons[i] = {kButtonX[i], h - 30, kButtonWidth, kButtonHeight};
  for (std::size_t i = 0; i < c.captions.size(); ++i) {
    c.captions[i] = {kCaptionX[i], h - 14, kCaptionWidth, kCaptionHeight};
  }
  for (std::size_t i = 0; i < c.selectors.size(); ++i) {
    c.selectors[i] = {kSelectorX[i], h - 30, kSelectorWidth, kSelectorListHeight};
  }
  c.stop = {kStopX, h - 30, kStopWidth, kButtonHeight};
  c.scrollBar = {3, h - 45, width_ - 5, 14};
  c.scrollBarShown = scrollShown_;
  return c;
}

ScrollBarState TrendMonitorState::ScrollBar() const {
  ScrollBarState s;
  s.range = wrapCount_ > 0 ? kRingSize : ringIndex_;
  s.page = TrendRight() - kLeft;
  s.position = barPosition_;
  return s;
}

// Position 0 is the oldest column. After a wrap that is the ring position behind the newest;
// before it the ring starts at 0, and the first visible column is kept from passing the newest.
void TrendMonitorState::SetBarPosition(int position) {
  barPosition_ = std::max(0, position);
  firstVisible_ = wrapCount_ > 0 ? Wrap(ringIndex_ + 1 + barPosition_) : std::min(barPosition_, ringIndex_);
  drawing_.Add(DrawKind::kScrollBar);
}

// ---- Controls ----

const MonitorDrawing& TrendMonitorState::Button(int id) {
  drawing_.Clear();
  switch (id) {
    case WaveformMonitorState::kScaleDown:
      scale_ = ScaleStepDown(scale_);
      break;
    case WaveformMonitorState::kScaleUp:
      scale_ = ScaleStepUp(scale_);
      break;
    case WaveformMonitorState::kZeroDown:
      // The limits keep repeated presses from overflowing the integer.
      zeroOffset_ = std::max(zeroOffset_ - 10, -1000000);
      break;
    case WaveformMonitorState::kZeroUp:
      zeroOffset_ = std::min(zeroOffset_ + 10, 1000000);
      break;
    case WaveformMonitorState::kSweepDown:
      if (dayCount_ > 0) {
        if (dayStep_ > 16)
          dayStep_ = 16;
        else
          Beep();
      } else if (sweep_ < 400) {
        // Going down the steps from 20 are 40, 80, 160, 320 and 500; from 400 upwards it only
        // beeps and nothing is repainted.
        sweep_ = std::min(sweep_ * 2, 500);
      } else {
        Beep();
        return drawing_;
      }
      break;
    case WaveformMonitorState::kSweepUp:
      if (dayCount_ > 0) {
        if (dayStep_ < 32)
          dayStep_ = 32;
        else
          Beep();
      } else if (sweep_ > 20) {
        // Going up the steps from 500 are 250, 125, 62, 31 and 20, where it stops.
        sweep_ = sweep_ >= 30 ? std::max(sweep_ / 2, 20) : 20;
      } else {
        Beep();
        return drawing_;
      }
      break;
    default:
      return drawing_;
  }
  PaintInto();
  return drawing_;
}

const MonitorDrawing& TrendMonitorState::SetSelectorText(int selector, std::string_view text) {
  drawing_.Clear();
  if (selector < 0 || selector >= 3) return drawing_;
  selectors_[static_cast<std::size_t>(selector)] = CutLabel(text);
  // The slot's code and label change at the next sample, not here.
  selectorRequest_ = 0;
  return drawing_;
}

const MonitorDrawing& TrendMonitorState::SetStop(bool checked) {
  drawing_.Clear();
  // Ticking the box only sets the flag, and the display is held from the next beat end. Clearing
  // it repaints at once up to x_, and the next sample ends the hold.
  stop_ = checked;
  if (!stop_) PaintInto();
  return drawing_;
}

const MonitorDrawing& TrendMonitorState::ScrollBy(Scroll action, int thumbPosition) {
  drawing_.Clear();
  if (!scrollShown_) return drawing_;
  const int w = std::max(64, TrendRight() - kLeft);
  // The furthest start that still leaves a full view: with 1000 columns before a wrap and a view
  // of 500 it is 500. A history shorter than the view gives 0.
  const int limit = std::max(0, (wrapCount_ > 0 ? kRingSize - 1 : ringIndex_) - w);
  int p = barPosition_;
  switch (action) {
    case Scroll::kLineLeft:
      p = std::max(0, p - kLineScroll);
      break;
    case Scroll::kLineRight:
      p = std::min(limit, p + kLineScroll);
      break;
    // A page moves 100 columns less than the view, so a view of 500 moves by 400 and the two pages
    // overlap.
    case Scroll::kPageLeft:
      p = std::max(0, p - (w - kPageScrollShort));
      break;
    case Scroll::kPageRight:
      p = std::min(limit, p + (w - kPageScrollShort));
      break;
    case Scroll::kThumb:
      p = std::clamp(thumbPosition, 0, std::max(limit, 0));
      break;
  }
  SetBarPosition(p);
  RedrawTrend();
  return drawing_;
}

CursorReadout TrendMonitorState::Readout(int x, int y) const {
  CursorReadout r;
  r.x = kLeft + 4;
  r.y1 = Bottom() - 28;
  r.y2 = Bottom() - 16;
  if (!stop_) return r;
  // Over the curves, not the panel.
  if (!(y > kTop && y < Bottom() && x > kLeft && x < TrendRight())) return r;
  r.inside = true;
  r.line1.Format("Y:%s   ", FormatOneDecimal((Baseline() - y) / PixelsPerUnit()).CStr());
  // Seconds from the left edge of the plot: 100 pixels at a sweep of 500 give 500.0.
  r.line2.Format("T:%s   ",
                 FormatOneDecimal(static_cast<double>(x - kLeft) * sweep_ / kSubStepsPerSecond).CStr());
  return r;
}

// Hands the pending commands to the host first, so drawing_ is empty when it returns and the
// caller's list starts afresh. Without a host, or with a box already open, the warning is dropped
// and drawing_ is left as it was.
void TrendMonitorState::Warn(std::string_view caption, std::string_view text) {
  if (host_ == nullptr || boxOpen_) return;  // never a second box on top
  // What was drawn so far is shown before the box; ticks run inside it.
  host_->Draw(drawing_);
  drawing_.Clear();
  boxOpen_ = true;
  host_->Warning(caption, text);
  boxOpen_ = false;
  // Ticks run during the box leave their own commands here, which must not go out with the
  // caller's list.
  drawing_.Clear();
}

// ---- Commands ----

const MonitorDrawing& TrendMonitorState::ExecuteCommands(std::string_view list) {
  drawing_.Clear();
  // The list is the caller's: copied, since a box runs ticks that may change it.
  char copy[2 * base::kTokenSearchLimit + 1];
  const std::size_t n = std::min(list.size(), sizeof copy - 1);
  std::memcpy(copy, list.data(), n);
  copy[n] = '\0';
  const std::string_view words(copy, n);
  if (measureCountdown_ > 0)
    Warn("Please wait until Previous Reading has been Taken!", "Measurements in Progress");

  bool selectorChanged = false;
  bool repaint = false;
  for (int k = 0; k < kMaxTokens; ++k) {
    const base::Token token = base::Tokenise(k, words);
    const std::string_view w = token.keyword;
    const int v = token.value;
    // 1. Selector words.
    bool selectorWord = false;
    for (std::string_view s : kSelectorWords) selectorWord = selectorWord || Contains(w, s);
    if (selectorWord && v >= 2 && v <= 4) {
      char text[64];
      // Leaves room for the digits added below, which turn "pCO" and "EtCO" into pCO2 and EtCO2.
      std::size_t len = std::min(w.size(), sizeof text - 3);
      std::memcpy(text, w.data(), len);
      if (Contains(w, "pCO")) text[len++] = '2';
      if (Contains(w, "EtCO")) text[len++] = '2';
      // Values 2 to 4 pick the selectors: 3 sets the second one, which ApplyChannelLabels copies
      // to slot 2.
      selectors_[static_cast<std::size_t>(v - 2)] = CutLabel(std::string_view(text, len));
      selectorChanged = true;
      if (readingCount_ > 0) repaint = true;
      // Readings are kept by slot, so after a channel change they could belong to another
      // quantity.
      readingCount_ = 0;
      curveTop_ = kTop;
      if (Contains(w, "CPO")) repaint = true;
    }
    // 2, 3. Scale and zero: the scale, the plot and what it holds are redrawn.
    if (Contains(w, "scale") && v >= 51 && v <= 499 && Bottom() - kTop > 50) {
      // The value is the span in units over the plot height: 100 on a height of 200 gives 0.5
      // units per pixel.
      scale_ = static_cast<float>(v) / static_cast<float>(Bottom() - kTop);
      repaint = true;
    }
    if (Contains(w, "zero") && v >= -99 && v <= 199) {
      zeroOffset_ = v;
      repaint = true;
    }
    if (Contains(w, "sweep") && v >= 10 && v <= 400) {
      sweep_ = v;
      repaint = true;
    }
    // Carried out at the next beat end, when fresh means are there to divide.
    if (Contains(w, "setctrl")) cvrRequest_ = true;
    if (Contains(w, "cpre")) {
      if (v >= -49 && v <= 79) cpre_ = static_cast<float>(v);
      repaint = true;
    }
    if (Contains(w, "read") && v >= 0 && v <= kReadings) TakeReading(v);
    if (Contains(w, "day") && v >= 0 && v <= kDays) {
      // Day 0 goes back to the trend and drops all day values and series; any other day keeps
      // them, so measurements add up from day to day.
      dayCount_ = v;
      if (dayCount_ == 0) {
        for (auto& d : dayValues_) d.fill(0.0f);
        measureCountdown_ = 0;
        currentSeries_ = 0;
        seriesCode_.fill(-1);
      }
      repaint = true;
    }
    if (Contains(w, "chan")) {
      // A value out of range keeps the current series but still marks it as in use.
      if (v >= 1 && v <= kSeries) currentSeries_ = v - 1;
      int& c = seriesCode_[static_cast<std::size_t>(currentSeries_)];
      if (c < 0) c = 0;
    }
    // The count is in beat ends, and 1 and 2 are raised to 3, so at least the beat under way and
    // the one after it pass before a mean is taken.
    if (Contains(w, "delay") && v >= 0 && v <= 10) {
      // In trend mode there is no day to take a value for.
      measureCountdown_ = dayCount_ == 0 ? 0 : (v == 1 || v == 2 ? 3 : v);
    }
    // Moves only the drawing position; the ring and its times run on.
    if (Contains(w, "reset") && v >= 0 && v <= 100) x_ = kLeft + v;
    if (Contains(w, "freeze")) {
      if (v < 1) {
        // Clearing both flags here releases the display at once, without the redraw that
        // RecordSample makes when it finds Stop cleared.
        stop_ = hold_ = false;
        drawing_.Add(DrawKind::kStopBox);
      } else {
        // Seconds to samples: 5 becomes 500. The value is capped first so that the product cannot
        // overflow.
        freezeCountdown_ = std::min(v, INT_MAX / 100) * 100;
      }
    }
    if (!token.more) break;
  }
  if (selectorChanged) {
    selectorRequest_ = 0;
    drawing_.Add(DrawKind::kSelectors);
  }
  if (repaint) PaintInto();
  return drawing_;
}

// ---- Stored columns ----

TrendColumn TrendMonitorState::StoredColumn(int i) const {
  TrendColumn c;
  const int index = wrapCount_ > 0 ? Wrap(ringIndex_ + 1 + i) : Wrap(i + 1);
  const auto r = static_cast<std::size_t>(index);
  c.time = columnTime_[r];
  for (std::size_t k = 0; k < kSlotCount; ++k) {
    c.codes[k] = columnCodes_[r][k];
    c.values[k] = rings_[k][r];
  }
  return c;
}

}  // namespace sonavi::monitors
