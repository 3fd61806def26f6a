/*
 * Keeps a fixed-size, borderless tool window in step with the engine's timer state. Clicks go to
 * the state first and then, for the box and the close button, to the host; the reset click ends in
 * Refresh instead, which copies the state back into the widgets. Qt's show and hide events, not
 * Show itself, tell the state whether the strip is visible.
 */
#include "app/timer_bar_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "graphics/qt_conversions.h"
#include "graphics/window_placement.h"

namespace sonavi::ui {

namespace {

constexpr int kFontPixels = 11;

}  // namespace

QRect DialogUnitsToPixels(int x, int y, int width, int height) {
  // Adding half the divisor before dividing rounds halves up for non-negative units: 43 across
  // gives 130 / 2 = 65 pixels, 10 down gives 134 / 8 = 16.
  const auto horizontal = [](int units) { return (units * 3 + 1) / 2; };
  const auto vertical = [](int units) { return (units * 13 + 4) / 8; };
  return QRect(horizontal(x), vertical(y), horizontal(width), vertical(height));
}

CWatch::CWatch(sim::TimerBarState& state, sim::TimerBarHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), state_(state), host_(host) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(DialogUnitsToPixels(0, 0, kWidthUnits, kHeightUnits).size());
  QFont font = this->font();
  font.setPixelSize(kFontPixels);
  setFont(font);

  speedUp_ = new QCheckBox(ToQString(sim::kTimerBarSpeedUpText), this);
  speedUp_->setLayoutDirection(Qt::RightToLeft);  // the text left of the box
  speedUp_->setGeometry(DialogUnitsToPixels(2, 0, 43, 10));
  speedUp_->setFocusPolicy(Qt::NoFocus);
  // The strip is 65 pixels wide at this place: a narrow gap keeps the text whole.
  speedUp_->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));

  clock_ = new QLabel(ToQString(sim::kTimerBarClockPlaceholder), this);
  clock_->setGeometry(DialogUnitsToPixels(48, 1, 22, 9));

  reset_ = new QPushButton(ToQString(sim::kTimerBarResetText), this);
  reset_->setFlat(true);
  reset_->setGeometry(DialogUnitsToPixels(71, 0, 18, 10));

  message_ = new QLabel(this);
  message_->setGeometry(DialogUnitsToPixels(96, 0, 149, 10));

  close_ = new QPushButton(ToQString(sim::kTimerBarCloseText), this);
  close_->setGeometry(DialogUnitsToPixels(249, 1, 10, 9));
  close_->setFocusPolicy(Qt::NoFocus);

  connect(speedUp_, &QCheckBox::clicked, this, &CWatch::OnSpeedUpClicked);
  connect(reset_, &QPushButton::clicked, this, &CWatch::OnReset);
  connect(close_, &QPushButton::clicked, this, &CWatch::OnClose);
}

void CWatch::Create() {
  // On the menu line until the main step moves it after the frame.
  const sim::TimerBarPosition at = host_.TimerBarStartPosition();
  MoveOnScreen(*this, QPoint(at.x, at.y));
  state_.SetPosition(at.x, at.y);
  Refresh();
}

void CWatch::Show(bool show) {
  setVisible(show);
}

void CWatch::MoveTo(int x, int y) {
  MoveOnScreen(*this, QPoint(x, y));
}

void CWatch::Refresh() {
  const sim::TimerBarState& state = state_;
  // setChecked does not emit clicked, so a refresh does not come back through OnSpeedUpClicked.
  speedUp_->setChecked(state.SpeedUp() != 0);
  clock_->setText(state.ClockText().empty() ? ToQString(sim::kTimerBarClockPlaceholder)
                                            : ToQString(state.ClockText()));
  message_->setText(ToQString(state.MessageText()));
}

void CWatch::Destroy() {
  hide();
}

void CWatch::showEvent(QShowEvent* event) {
  state_.SetVisible(true);
  // The other two buttons refuse the focus, so the keyboard goes to the reset button.
  reset_->setFocus();
  QWidget::showEvent(event);
}

void CWatch::hideEvent(QHideEvent* event) {
  // Hidden with its frame (minimised) is still "shown" for the program.
  if (!event->spontaneous()) state_.SetVisible(false);
  QWidget::hideEvent(event);
}

void CWatch::OnSpeedUpClicked(bool checked) {
  // The host is told what the state returns, which need not match the box.
  host_.SetSpeedUp(state_.SetSpeedUpFromBox(checked ? 1 : 0) != 0);
}

void CWatch::OnReset() {
  state_.Reset();
  Refresh();
}

void CWatch::OnClose() {
  // The state is closed before the host hears of it, so the order of these two calls matters to
  // whatever the host then reads.
  state_.Close();
  host_.TimerBarClosed();
}

}  // namespace sonavi::ui
