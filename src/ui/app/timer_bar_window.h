#pragma once

// CWatch: the simulation timer bar, a borderless strip on the main frame's
// menu line with the SpeedUP box, the clock, RST, the active interventions
// and X. Its clock and texts are the engine's TimerBarState; the strip
// shows them and forwards its clicks to the state and its narrow host.

#include <QRect>
#include <QWidget>

#include "sim/panel_interfaces.h"
#include "sim/timer_bar.h"
#include "sim/window_hosts.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace sonavi::ui {

// Dialog units to pixels at the dialog font the layouts were made for:
// x times 1.5, y times 1.625, rounded.
QRect DialogUnitsToPixels(int x, int y, int width, int height);

class CWatch : public QWidget, public sim::TimerBarWindow {
  Q_OBJECT

 public:
  // The strip's size in dialog units.
  static constexpr int kWidthUnits = 260, kHeightUnits = 11;
  // Where the strip goes relative to the corner the frame reports.
  static constexpr int kFrameOffsetX = sim::kTimerBarFrameOffsetX;
  static constexpr int kFrameOffsetY = sim::kTimerBarFrameOffsetYNewer;

  CWatch(sim::TimerBarState& state, sim::TimerBarHost& host, QWidget* parent = nullptr);

  // ---- TimerBarWindow ----
  void Create() override;
  void Show(bool show) override;
  void MoveTo(int x, int y) override;
  void Refresh() override;
  void Destroy() override;

  QCheckBox& SpeedUpBox() const { return *speedUp_; }
  QLabel& Clock() const { return *clock_; }
  QPushButton& ResetButton() const { return *reset_; }
  QLabel& Message() const { return *message_; }
  QPushButton& CloseButton() const { return *close_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void OnSpeedUpClicked(bool checked);
  void OnReset();
  void OnClose();

  sim::TimerBarState& state_;
  sim::TimerBarHost& host_;
  QCheckBox* speedUp_;
  QLabel* clock_;
  QPushButton* reset_;
  QLabel* message_;
  QPushButton* close_;
};

}  // namespace sonavi::ui
