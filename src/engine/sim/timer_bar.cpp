#include "sim/timer_bar.h"

#include <array>
#include <cstdint>

namespace sonavi::sim {

namespace {

// Room for the longest intervention list, so that copying it once per
// simulated second never allocates.
constexpr std::size_t kMessageCapacity = 128;

// Writes n (at most 59) as decimal at out; returns the characters written.
int PutTwoDigitsAtMost(char* out, int n, bool leadingZero) {
  if (n >= 10 || leadingZero) {
    out[0] = static_cast<char>('0' + n / 10);
    out[1] = static_cast<char>('0' + n % 10);
    return 2;
  }
  out[0] = static_cast<char>('0' + n);
  return 1;
}

}  // namespace

TimerBarState::TimerBarState() {
  clockText_.reserve(8);
  messageText_.reserve(kMessageCapacity);
}

bool TimerBarState::UpdateClock(int t) {
  if (t == lastTime_) return false;
  lastTime_ = t;
  // A clock set back (a model restarted behind the reference) shows 0:00
  // until it passes the reference again.
  std::int64_t elapsed = static_cast<std::int64_t>(t) - referenceTime_;
  if (elapsed < 0) elapsed = 0;
  const int seconds = static_cast<int>(elapsed % 60);
  const int minutes = static_cast<int>(elapsed % 3600 / 60);

  std::array<char, 8> text{};
  int n = 0;
  text[n++] = ' ';
  n += PutTwoDigitsAtMost(&text[n], minutes, false);
  text[n++] = ':';
  n += PutTwoDigitsAtMost(&text[n], seconds, true);
  text[n++] = ' ';
  // "m:ss " is padded to six characters in front; "mm:ss " already has them.
  const int start = n < 7 ? 0 : 1;
  clockText_.assign(&text[start], static_cast<std::size_t>(n - start));

  if (pendingRequest_ == kSpeedUpBoxClear) speedUp_ = 0;
  if (pendingRequest_ == kSpeedUpBoxSet) speedUp_ = 1;
  pendingRequest_ = kSpeedUpBoxNoRequest;
  return true;
}

void TimerBarState::RequestSpeedUpBox(int request) {
  if (request == kSpeedUpBoxClear || request == kSpeedUpBoxSet) pendingRequest_ = request;
}

void TimerBarState::Reset() {
  referenceTime_ = lastTime_;
  UpdateClock(lastTime_);  // shows nothing new until the second changes
}

bool TimerBarState::ExecuteCommandText(std::string_view text) {
  if (text.find(kTimerBarResetWord) == std::string_view::npos) return false;
  Reset();
  return true;
}

int TimerBarState::SetSpeedUpFromBox(int boxValue) {
  speedUp_ = boxValue != 0 ? 1 : 0;
  return speedUp_;
}

int TimerBarState::ToggleSpeedUp() {
  speedUp_ = speedUp_ != 0 ? 0 : 1;
  return speedUp_;
}

bool TimerBarState::MoveTo(int x, int y) {
  if (!visible_) return false;
  if (placed_ && x == x_ && y == y_) return false;
  placed_ = true;
  x_ = x;
  y_ = y;
  return true;
}

void TimerBarState::SetPosition(int x, int y) {
  placed_ = true;
  x_ = x;
  y_ = y;
}

TimerBarPosition TimerBarPositionForFrame(int frameLeft, int frameTop, bool newerFrames, bool vistaFamily) {
  TimerBarPosition p;
  p.x = frameLeft + kTimerBarFrameOffsetX + (vistaFamily ? kTimerBarVistaExtraX : 0);
  p.y = frameTop + (vistaFamily ? kTimerBarFrameOffsetYVista
                                : (newerFrames ? kTimerBarFrameOffsetYNewer : kTimerBarFrameOffsetY));
  return p;
}

TimerBarState::FrameCheck TimerBarState::FollowFrame(int frameLeft, int frameTop, bool newerFrames,
                                                     bool vistaFamily) {
  FrameCheck check;
  if (frameLeft == lastFrameLeft_ && frameTop == lastFrameTop_) return check;
  lastFrameLeft_ = frameLeft;
  lastFrameTop_ = frameTop;
  check.frameMoved = true;
  check.position = TimerBarPositionForFrame(frameLeft, frameTop, newerFrames, vistaFamily);
  check.moveWindow = MoveTo(check.position.x, check.position.y);
  return check;
}

bool TimerBarState::TakeSecondChange(int second) {
  if (second == lastClockSecond_) return false;
  lastClockSecond_ = second;
  return true;
}

}  // namespace sonavi::sim
