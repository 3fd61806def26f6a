#pragma once

// The two monitors as the simulation context sees them (sim::TrendMonitor,
// sim::WaveformMonitor): each holds its engine state and hands what a call
// drew to its window. The program's windows, sonavi-sim and the tests are
// the windows.

#include <string_view>

#include "monitors/trend_monitor_state.h"
#include "monitors/waveform_monitor_state.h"
#include "sim/panel_interfaces.h"

namespace sonavi::monitors {

// A monitor's window as its panel uses it.
class MonitorWindow : public MonitorHost {
 public:
  // Makes the window; false when it cannot be made.
  virtual bool CreateWindow() { return true; }
  // Moves the window; a width below 0 keeps the width. Sizes are client sizes.
  virtual void PlaceWindow(int x, int y, int width, int height) = 0;
  virtual void ShowWindow(bool show) = 0;
  virtual void ActivateWindow() {}
  virtual void DestroyWindow() {}
};

// Hands a drawing with something in it to the window, when there is one.
inline void DrawOn(MonitorWindow* window, const MonitorDrawing& drawing) {
  if (window != nullptr && (drawing.count > 0 || drawing.overflowed)) window->Draw(drawing);
}

class TrendMonitorPanel : public sim::TrendMonitor {
 public:
  static constexpr int kPlacedHeight = 400;

  explicit TrendMonitorPanel(MonitorWindow* window = nullptr) : window_(window) { state_.SetHost(window); }
  void SetWindow(MonitorWindow* window) {
    window_ = window;
    state_.SetHost(window);
  }
  TrendMonitorState& State() { return state_; }
  const TrendMonitorState& State() const { return state_; }

  void Create() override;
  void PlaceAt(int x, int y) override;
  void Show(bool show) override;
  void LayoutTrend() override;
  void SetArterialPaco2(float paco2) override { state_.SetArterialPaco2(paco2); }
  void SetInsonatedSegment(const model::InsonatedSegmentRecord& record) override {
    state_.SetInsonatedSegment(record);
  }
  void MarkBeat() override { state_.MarkBeat(); }
  void RecordSample(const model::ModelSample& sample) override { Draw(state_.RecordSample(sample)); }
  std::array<int, 3> ChannelSelections() const override { return state_.ChannelSelections(); }
  void SetPolarity(float polarity) override { state_.SetPolarity(polarity); }
  sim::MonitorChannelSet Channels() const override { return state_.Channels(); }
  float AngleCosine() const override { return state_.AngleCosine(); }
  void ExecuteCommands(std::string_view list) override { Draw(state_.ExecuteCommands(list)); }
  void Destroy() override;

  void Draw(const MonitorDrawing& drawing) { DrawOn(window_, drawing); }

 private:
  MonitorWindow* window_ = nullptr;
  TrendMonitorState state_;
};

class WaveformMonitorPanel : public sim::WaveformMonitor {
 public:
  static constexpr int kPlaceX = 1, kPlaceY = 300, kPlacedHeight = 400;

  WaveformMonitorPanel(int screenWidth, MonitorWindow* window = nullptr)
      : window_(window), screenWidth_(screenWidth) {
    state_.SetHost(window);
  }
  void SetWindow(MonitorWindow* window) {
    window_ = window;
    state_.SetHost(window);
  }
  WaveformMonitorState& State() { return state_; }
  const WaveformMonitorState& State() const { return state_; }

  bool Create() override;
  bool Exists() const override { return exists_; }
  void PlaceWaveWindow() override;
  void Show(bool show) override;
  void SetActive() override;
  void LayoutWave() override;
  bool SkipRequested() const override { return state_.SkipRequested(); }
  void ClearSkipRequest() override { state_.ClearSkipRequest(); }
  void SetNewBeat() override { state_.SetNewBeat(); }
  void RecordWaveSample(const model::ModelSample& sample) override { Draw(state_.RecordWaveSample(sample)); }
  void SetPolarity(float polarity) override { state_.SetPolarity(polarity); }
  void SetAngleCosine(float cosine) override { state_.SetAngleCosine(cosine); }
  void AdoptChannels(const sim::TrendMonitor& trend) override { state_.AdoptChannels(trend.Channels()); }
  void ExecuteCommands(std::string_view list) override { Draw(state_.ExecuteCommands(list)); }
  void Destroy() override;

  void Draw(const MonitorDrawing& drawing) { DrawOn(window_, drawing); }

 private:
  MonitorWindow* window_ = nullptr;
  WaveformMonitorState state_;
  int screenWidth_ = 0;
  bool exists_ = false;
  bool placed_ = false;
};

}  // namespace sonavi::monitors
