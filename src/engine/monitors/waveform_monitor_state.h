#pragma once

// WaveformMonitorState: the waveform monitor ("Hemodynamic Analysis") as
// engine state. Beat-resolved traces of the trend monitor's channels sweep
// from left to right, one column per sweep divisor of model sub-steps, and
// restart at the left edge, wiping the old trace one column ahead. Nothing
// is kept: what the sweep leaves or a repaint clears is gone. A per-beat
// value panel right of the sweep shows each beat's channel means, as the
// trend monitor's panel does.
//
// Every recording call, control and command returns what it drew; no
// allocation while recording.

#include <array>
#include <string_view>

#include "doppler/scale_rules.h"
#include "model/circulation_model.h"
#include "monitors/monitor_channels.h"

namespace sonavi::monitors {

struct ControlRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct WaveControls {
  // SCALE "--", "+", ZERO "--", "+", SWEEP "--", "+".
  std::array<ControlRect, 6> buttons{};
  std::array<ControlRect, 3> captions{};  // "SCALE", "ZERO", "SWEEP"
};

class WaveformMonitorState {
 public:
  static constexpr int kLeft = 38, kTop = 1;
  static constexpr int kMinWidth = 256, kMinHeight = 128;
  static constexpr int kMaxWidth = 4096, kMaxHeight = 4096;
  static constexpr int kPanelWidth = 64;
  // Control ids.
  static constexpr int kScaleDown = 1091, kScaleUp = 1090, kZeroDown = 1027, kZeroUp = 1028;
  static constexpr int kSweepDown = 1029, kSweepUp = 1030;
  static constexpr std::array<int, 6> kButtonIds{kScaleDown, kScaleUp,   kZeroDown,
                                                 kZeroUp,    kSweepDown, kSweepUp};
  static constexpr std::array<std::string_view, 6> kButtonTexts{"--", "+", "--", "+", "--", "+"};
  static constexpr std::array<std::string_view, 3> kCaptionTexts{"SCALE", "ZERO", "SWEEP"};

  explicit WaveformMonitorState(MonitorHost* host = nullptr) : host_(host) { Reset(); }
  void SetHost(MonitorHost* host) { host_ = host; }

  // Every default; accumulators and values 0.
  void Reset();

  // ---- From the simulation context ----
  void SetPolarity(float polarity) { polarity_ = polarity < 0.0f ? -1.0f : 1.0f; }
  void SetAngleCosine(float cosine) { cosine_ = cosine; }
  void AdoptChannels(const ChannelSet& set);
  void SetNewBeat() { newBeat_ = true; }
  const MonitorDrawing& RecordWaveSample(const model::ModelSample& sample);

  // ---- Layout and paint ----
  void EnableLayout() { layoutEnabled_ = true; }
  bool LayoutEnabled() const { return layoutEnabled_; }
  // The client size the window has; taken as at least the minimum and at
  // most the cap.
  void SetClientSize(int width, int height);
  const MonitorDrawing& Layout();
  const MonitorDrawing& Paint();
  bool SkipRequested() const { return skipRequest_; }
  void ClearSkipRequest() { skipRequest_ = false; }

  // ---- Controls and commands ----
  const MonitorDrawing& Button(int id);
  const MonitorDrawing& ExecuteCommands(std::string_view list);

  // ---- What the window draws ----
  doppler::ValueScale ValueScale() const;
  doppler::TimeRuler TimeRuler() const;
  PanelTexts Panel() const;
  WaveControls Controls() const;

  // ---- Read access ----
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  int Right() const { return width_ - 1; }
  int PanelLeft() const { return width_ - 1 - kPanelWidth; }
  int Bottom() const { return height_ - 53; }
  int Baseline() const { return Bottom() - zeroOffset_; }
  int X() const { return x_; }
  int Divisor() const { return divisor_; }
  float Scale() const { return scale_; }
  int ZeroOffset() const { return zeroOffset_; }
  double PixelsPerUnit() const;
  float AngleCosine() const { return cosine_; }
  const ChannelSet& Channels() const { return channels_; }
  float ColumnValue(int slot) const { return columnValue_[static_cast<std::size_t>(slot)]; }
  float CurrentValue(int slot) const { return current_[static_cast<std::size_t>(slot)]; }

 private:
  void DrawColumn();
  void BeatEnd();
  void RedrawValueScale();
  void PaintInto();

  MonitorHost* host_ = nullptr;
  MonitorDrawing drawing_;

  ChannelSet channels_;
  float cosine_ = 1.0f;
  float polarity_ = 1.0f;
  std::array<float, kSlotCount> columnSum_{};
  int columnCount_ = 0;
  std::array<float, kSlotCount> columnValue_{};
  std::array<int, kSlotCount> lastY_{};
  std::array<float, kSlotCount> beatSum_{};
  int beatCount_ = 0;
  std::array<float, kSlotCount> current_{};
  bool beatSeen_ = false;
  bool newBeat_ = false;
  int divisor_ = 1;
  int x_ = kLeft + 1;
  float scale_ = 0.5f;
  int zeroOffset_ = 50;
  int width_ = kMinWidth, height_ = kMinHeight;
  int laidOutWidth_ = 0, laidOutHeight_ = 0;
  bool layoutEnabled_ = false;
  bool laidOut_ = false;
  bool skipRequest_ = false;
};

// The scale steps both monitors' SCALE buttons take.
float ScaleStepDown(float scale);
float ScaleStepUp(float scale);

}  // namespace sonavi::monitors
