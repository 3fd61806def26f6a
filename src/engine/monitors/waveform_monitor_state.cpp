/*
 * Turns model sub-steps into a sweeping trace and per-beat mean values. Each sample is added to
 * two running sums: one closes after a set number of sub-steps and draws a column, the other
 * closes when a beat was flagged and refreshes the value panel. Channels, angle and the beat flag
 * must be set before the sample they apply to. Recording, layout, paint, buttons and commands
 * share one drawing list, cleared at the start of each such call, so a returned list holds only
 * until the next one.
 */
#include "monitors/waveform_monitor_state.h"

#include <algorithm>
#include <cmath>

#include "base/tokeniser.h"

namespace sonavi::monitors {

namespace {

constexpr int kButtonWidth = 24, kButtonHeight = 15;
constexpr int kCaptionWidth = 51, kCaptionHeight = 14;
// Each caption spans its pair of buttons: the first pair runs from 3 to 30 + 24 = 54, which is 3 +
// 51.
constexpr std::array<int, 6> kButtonX{3, 30, 60, 87, 117, 144};
constexpr std::array<int, 3> kCaptionX{3, 60, 117};
constexpr int kMaxDivisorByButton = 16;
constexpr int kMaxTokens = 32;
// The sweep restarts this far left of the right edge.
constexpr int kRestartGap = 65;

// A substring test, so a longer keyword that contains the word matches too.
bool Contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

}  // namespace

// Works in sixteenths and takes off a third when that divides evenly, else a quarter: 2.0 is 32,
// then 24, 16, 12, 8, 6. From 6 the result 4 falls below 5 and becomes 0.125.
float ScaleStepDown(float scale) {
  // The limits come before the cast because converting an out-of-range float to int is undefined;
  // fmax also turns a NaN into 0.
  int a = static_cast<int>(std::fmin(std::fmax(static_cast<double>(scale), 0.0), 64.0) * 16.0);
  if (a <= 4) return 0.125f;
  a -= a % 3 != 0 ? a / 4 : a / 3;
  return a < 5 ? 0.125f : static_cast<float>(a) / 16.0f;
}

// Climbs 2, 3, 4, 6, 8, 12, 16, 24, 32 sixteenths, adding a third when that divides evenly, else a
// half. The way down skips 4 and 3, so the two are not exact inverses there.
float ScaleStepUp(float scale) {
  int a = static_cast<int>(std::fmin(std::fmax(static_cast<double>(scale), 0.0), 64.0) * 16.0);
  if (a >= 32) return 2.0f;
  // Below the smallest step (a command's scale) the next step is the smallest.
  if (a < 2) return 0.125f;
  a += a % 3 != 0 ? a / 2 : a / 3;
  return a < 32 ? static_cast<float>(a) / 16.0f : 2.0f;
}

// Client size, host and layout flags survive a reset.
void WaveformMonitorState::Reset() {
  channels_ = ChannelSet{};
  cosine_ = 1.0f;
  polarity_ = 1.0f;
  columnSum_.fill(0.0f);
  columnCount_ = 0;
  columnValue_.fill(0.0f);
  beatSum_.fill(0.0f);
  beatCount_ = 0;
  current_.fill(0.0f);
  beatSeen_ = false;
  newBeat_ = false;
  divisor_ = 1;
  x_ = kLeft + 1;
  scale_ = 0.5f;
  zeroOffset_ = 50;
  // Must follow the zero offset, which the baseline is computed from.
  lastY_.fill(Baseline());
  drawing_.Clear();
}

void WaveformMonitorState::AdoptChannels(const ChannelSet& set) {
  channels_ = set;
  // Slots 4 to 7 are never drawn.
  for (int k = 4; k < kSlotCount; ++k) channels_.codes[static_cast<std::size_t>(k)] = kOff;
}

double WaveformMonitorState::PixelsPerUnit() const {
  const int height = Bottom() - kTop;
  // The scale is in units per pixel, so the result is close to 1 / scale: 74 rows at 0.5 give 74 /
  // 36.5, about 2.03. A span of 0 yields 1 instead of a division by zero.
  const double span = (height - 1) * static_cast<double>(scale_);
  return span > 0.0 ? height / span : 1.0;
}

void WaveformMonitorState::SetClientSize(int width, int height) {
  width_ = std::clamp(width, kMinWidth, kMaxWidth);
  height_ = std::clamp(height, kMinHeight, kMaxHeight);
}

const MonitorDrawing& WaveformMonitorState::RecordWaveSample(const model::ModelSample& sample) {
  drawing_.Clear();
  const float velocityFactor = cosine_ * polarity_;
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    float v = sample.values[i];
    // Slot 0 is corrected for angle and polarity whatever its code; other slots only when they
    // carry a velocity.
    if (k == 0 || IsVelocityCode(channels_.codes[i])) v *= velocityFactor;
    columnSum_[i] += v;
    beatSum_[i] += v;
  }
  ++columnCount_;
  ++beatCount_;
  // Tested after the sums, so the sample that arrives with the beat flag still counts towards the
  // beat it ends.
  if (newBeat_) {
    newBeat_ = false;
    BeatEnd();
  }
  // The divisor can shrink in mid-column, hence >= and a mean over the real count: 12 sub-steps
  // gathered at 16, then a change to 8, close at the next sample with 13.
  if (columnCount_ >= divisor_) {
    for (std::size_t i = 0; i < kSlotCount; ++i) {
      columnValue_[i] = columnSum_[i] / static_cast<float>(columnCount_);
      columnSum_[i] = 0.0f;
    }
    columnCount_ = 0;
    DrawColumn();
  }
  return drawing_;
}

void WaveformMonitorState::BeatEnd() {
  // As the trend monitor's beat means: a beat of one sub-step carries over.
  if (beatCount_ <= 1) return;
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    float mean = beatSum_[i] / static_cast<float>(beatCount_);
    const int c = channels_.codes[i];
    // Only the panel value is replaced here; the trace keeps plotting the sampled channel.
    if (k > 0 && (c == code::kCapnogram || c == code::kEndTidalCo2)) mean = channels_.arterialPaco2;
    if (k > 0 && c == code::kCpre) mean = channels_.cpreValue;
    current_[i] = mean;
    beatSum_[i] = 0.0f;
  }
  beatCount_ = 0;
  beatSeen_ = true;
  drawing_.Add(DrawKind::kValuePanel);
}

void WaveformMonitorState::DrawColumn() {
  const double ppu = PixelsPerUnit();
  const int bottom = Bottom(), baseline = Baseline();
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (channels_.codes[i] == kOff) continue;
    const int y = PlotY(columnValue_[i], ppu, baseline, kTop + 1, bottom - 1);
    // The first column has no left neighbour, so no line is drawn back to the end of the previous
    // sweep.
    if (x_ > kLeft + 1) drawing_.Add(DrawKind::kLine, x_ - 1, lastY_[i], x_, y, ChannelColour(k));
    if (k == 0 && (x_ & 1) != 0) drawing_.Add(DrawKind::kPixel, x_, baseline, x_, baseline, kBaselineGrey);
    lastY_[i] = y;
  }
  ++x_;
  // At width 256 the right edge is 255, so columns run from 39 to 189 and stay clear of the panel
  // at 191.
  if (x_ >= Right() - kRestartGap) x_ = kLeft + 1;
  drawing_.Add(DrawKind::kLine, x_, kTop + 1, x_, bottom - 1, kBlack);
}

const MonitorDrawing& WaveformMonitorState::Layout() {
  drawing_.Clear();
  if (!layoutEnabled_) return drawing_;
  // A layout of a new size leaves the rest of the main step out; the first
  // of the run does not.
  if (laidOut_ && (width_ != laidOutWidth_ || height_ != laidOutHeight_)) skipRequest_ = true;
  laidOut_ = true;
  laidOutWidth_ = width_;
  laidOutHeight_ = height_;
  drawing_.Add(DrawKind::kLayout);
  PaintInto();
  return drawing_;
}

const MonitorDrawing& WaveformMonitorState::Paint() {
  drawing_.Clear();
  PaintInto();
  return drawing_;
}

// The black fill also covers the panel area, so the panel has to come after it. The sweep position
// is left alone, and the trace goes on from there.
void WaveformMonitorState::PaintInto() {
  drawing_.Add(DrawKind::kValueScale);
  drawing_.Add(DrawKind::kFill, kLeft, kTop, Right(), Bottom(), kBlack);
  drawing_.Add(DrawKind::kTimeRuler);
  if (beatSeen_) drawing_.Add(DrawKind::kValuePanel);
}

// Leaves out the time ruler, which depends on neither scale nor zero offset.
void WaveformMonitorState::RedrawValueScale() {
  drawing_.Add(DrawKind::kValueScale);
  drawing_.Add(DrawKind::kFill, kLeft, kTop, Right(), Bottom(), kBlack);
  if (beatSeen_) drawing_.Add(DrawKind::kValuePanel);
}

const MonitorDrawing& WaveformMonitorState::Button(int id) {
  drawing_.Clear();
  switch (id) {
    case kScaleDown:
      scale_ = ScaleStepDown(scale_);
      break;
    case kScaleUp:
      scale_ = ScaleStepUp(scale_);
      break;
    case kZeroDown:
      zeroOffset_ -= 10;
      break;
    case kZeroUp:
      zeroOffset_ += 10;
      break;
    case kSweepDown:
      if (divisor_ >= kMaxDivisorByButton) {
        divisor_ = kMaxDivisorByButton;
        return drawing_;
      }
      // A command may have set a divisor that is no power of two: 12 doubles to 24 and is held at
      // 16, and halving 3 gives 1.
      divisor_ = std::min(divisor_ * 2, kMaxDivisorByButton);
      x_ = kLeft + 1;
      break;
    case kSweepUp:
      if (divisor_ <= 1) {
        divisor_ = 1;
        return drawing_;
      }
      divisor_ /= 2;
      x_ = kLeft + 1;
      break;
    default:
      return drawing_;
  }
  // Zero offsets have no limit; the baseline is kept in int range.
  zeroOffset_ = std::clamp(zeroOffset_, -1000000, 1000000);
  PaintInto();
  return drawing_;
}

const MonitorDrawing& WaveformMonitorState::ExecuteCommands(std::string_view list) {
  drawing_.Clear();
  if (host_ != nullptr) host_->Beep();
  // The tests below are independent, so one keyword can trigger several of them.
  for (int k = 0; k < kMaxTokens; ++k) {
    const base::Token token = base::Tokenise(k, list);
    const std::string_view w = token.keyword;
    const int n = token.value;
    if (Contains(w, "scale") && n >= 51 && n <= 499) {
      const int height = Bottom() - kTop;
      if (height > 50) {
        // The number is the span wanted over the full height: 173 on 346 rows gives 0.5.
        scale_ = static_cast<float>(n) / static_cast<float>(height);
        RedrawValueScale();
      }
    }
    if (Contains(w, "zero") && n >= -99 && n <= 199) {
      zeroOffset_ = n;
      RedrawValueScale();
    }
    if (Contains(w, "sweep") && n >= 1 && n <= 64) {
      divisor_ = n;
      PaintInto();
    }
    // "setctrl", "stim" and "freeze" are accepted and do nothing here.
    if (Contains(w, "cpre")) PaintInto();
    // Moves the sweep without clearing anything. Even 38 + 100 = 138 lies before the restart
    // column of the narrowest window, 190.
    if (Contains(w, "reset") && n >= 0 && n <= 100) x_ = kLeft + n;
    if (!token.more) break;
  }
  return drawing_;
}

doppler::ValueScale WaveformMonitorState::ValueScale() const {
  const int bottom = Bottom();
  const doppler::ScaleBox box{kLeft - 36, kTop, kLeft + 1, bottom};
  // The same span as in PixelsPerUnit, so the scale marks agree with the plotted curves.
  const double span = (bottom - kTop - 1) * static_cast<double>(scale_);
  return doppler::BuildValueScale(box, span, Baseline(), PixelsPerUnit(), 1);
}

doppler::TimeRuler WaveformMonitorState::TimeRuler() const {
  const int bottom = Bottom();
  const doppler::ScaleBox box{kLeft - 36, bottom - 1, Right(), bottom + 20};
  // Counted in sub-steps, since a column holds as many as the divisor: 216 columns at 4 span 864.
  const double span = static_cast<double>(Right() - kLeft - 1) * divisor_;
  return doppler::BuildTimeRuler(box, kLeft, span, 100, 100, " Sec");
}

PanelTexts WaveformMonitorState::Panel() const {
  PanelTexts panel;
  panel.x0 = PanelLeft();
  panel.y0 = kTop;
  panel.x1 = Right();
  panel.y1 = Bottom();
  if (!beatSeen_) return panel;
  for (int k = 0; k < kSlotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const int c = channels_.codes[i];
    if (c == kOff) continue;
    // Entries are packed, so a slot that is off leaves no gap.
    PanelEntry& e = panel.entries[static_cast<std::size_t>(panel.count++)];
    float value = current_[i];
    if (k > 0 && c == code::kCpre) value = channels_.cpreValue;
    if (k > 0 && c == code::kCvr) {
      const float v0 = std::fabs(current_[0]);
      // Slot 1's mean over slot 0's, scaled by the normaliser: 90 x 55 / 50 = 99. Magnitudes of 1
      // or less show 0, which keeps the quotient from blowing up near zero flow.
      value = v0 > 1.0f ? current_[1] * std::fabs(channels_.cvrNormaliser) / v0 : 0.0f;
    }
    e.label = k == 0 ? Label(model::CirculationModel::SegmentName(c)) : channels_.labels[i];
    e.value = FormatValue(value);
    e.unit = k == 0 ? std::string_view(" cm/s") : UnitOf(c);
    e.colour = ChannelColour(k);
  }
  LayOutPanel(panel);
  return panel;
}

WaveControls WaveformMonitorState::Controls() const {
  WaveControls c;
  for (std::size_t i = 0; i < c.buttons.size(); ++i) {
    c.buttons[i] = {kButtonX[i], height_ - 31, kButtonWidth, kButtonHeight};
  }
  for (std::size_t i = 0; i < c.captions.size(); ++i) {
    c.captions[i] = {kCaptionX[i], height_ - 15, kCaptionWidth, kCaptionHeight};
  }
  return c;
}

}  // namespace sonavi::monitors
