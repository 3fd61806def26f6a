/*
 * Passes the simulation context's calls on both to a monitor's engine state and to the window
 * showing it. The window may be null: its calls are then skipped, while the state is still reset,
 * sized and laid out.
 */
#include "monitors/monitor_panels.h"

#include <algorithm>

namespace sonavi::monitors {

void TrendMonitorPanel::Create() {
  state_.Reset();
  if (window_ != nullptr) window_->CreateWindow();
}

void TrendMonitorPanel::PlaceAt(int x, int y) {
  // The width stays the window's own.
  if (window_ != nullptr) window_->PlaceWindow(x, y, -1, kPlacedHeight);
  state_.SetClientSize(state_.ClientWidth(), kPlacedHeight);
  state_.Placed();
}

void TrendMonitorPanel::Show(bool show) {
  if (window_ != nullptr) window_->ShowWindow(show);
}

void TrendMonitorPanel::LayoutTrend() {
  state_.EnableLayout();
  Draw(state_.Layout());
}

void TrendMonitorPanel::Destroy() {
  if (window_ != nullptr) window_->DestroyWindow();
}

bool WaveformMonitorPanel::Create() {
  // Without a window the monitor counts as existing; if the window cannot be made, the state is
  // not reset.
  exists_ = window_ == nullptr || window_->CreateWindow();
  if (exists_) state_.Reset();
  return exists_;
}

void WaveformMonitorPanel::PlaceWaveWindow() {
  // Half the screen wide on the first placement only.
  const int width = placed_ ? -1 : std::max(WaveformMonitorState::kMinWidth, screenWidth_ / 2 - 10);
  // A 1920-pixel screen gives 950 unless kMinWidth is larger; later calls pass -1.
  placed_ = true;
  if (window_ != nullptr) window_->PlaceWindow(kPlaceX, kPlaceY, width, kPlacedHeight);
  // The -1 means "keep" only to the window, so the state gets its current width again.
  state_.SetClientSize(width > 0 ? width : state_.ClientWidth(), kPlacedHeight);
}

void WaveformMonitorPanel::Show(bool show) {
  if (window_ != nullptr) window_->ShowWindow(show);
}

void WaveformMonitorPanel::SetActive() {
  if (window_ != nullptr) window_->ActivateWindow();
}

void WaveformMonitorPanel::LayoutWave() {
  state_.EnableLayout();
  Draw(state_.Layout());
}

void WaveformMonitorPanel::Destroy() {
  if (window_ != nullptr) window_->DestroyWindow();
  exists_ = false;
}

}  // namespace sonavi::monitors
