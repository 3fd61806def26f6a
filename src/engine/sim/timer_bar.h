#pragma once

// The simulation timer bar's state: the simulated time since the last reset
// of its clock, the list of active interventions, the SpeedUP box, and
// whether the strip is shown. The window (a borderless strip on the main
// frame's menu line) reads this state and forwards its button clicks here.

#include <string>
#include <string_view>

namespace sonavi::sim {

// The strip's own texts.
inline constexpr std::string_view kTimerBarSpeedUpText = "SpeedUP";
inline constexpr std::string_view kTimerBarResetText = "RST";
inline constexpr std::string_view kTimerBarCloseText = "X";
// What the clock shows before its first update.
inline constexpr std::string_view kTimerBarClockPlaceholder = "Static";
// In a command text after "_wtch{": reset the clock.
inline constexpr std::string_view kTimerBarResetWord = "_rst1";

// Where the strip sits relative to the main frame's top-left corner: 232
// pixels right (270 more on the Vista family), 22 pixels down (30 with newer
// frames, 27 on the Vista family).
inline constexpr int kTimerBarFrameOffsetX = 232;
inline constexpr int kTimerBarVistaExtraX = 270;
inline constexpr int kTimerBarFrameOffsetY = 22;
inline constexpr int kTimerBarFrameOffsetYNewer = 30;
inline constexpr int kTimerBarFrameOffsetYVista = 27;

struct TimerBarPosition {
  int x = 0;
  int y = 0;
};

// The strip's place for a main frame whose top-left corner is (frameLeft, frameTop).
TimerBarPosition TimerBarPositionForFrame(int frameLeft, int frameTop, bool newerFrames, bool vistaFamily);

// Requests for the SpeedUP box, applied at the next clock update.
inline constexpr int kSpeedUpBoxNoRequest = 0;
inline constexpr int kSpeedUpBoxClear = 1;
inline constexpr int kSpeedUpBoxSet = 2;

class TimerBarState {
 public:
  TimerBarState();

  // t: simulated time in whole seconds. Nothing happens while t equals the
  // last time shown. Otherwise builds the clock text for the time since the
  // last reset (minutes and seconds; hours are dropped) and applies a pending
  // SpeedUP request. Returns true when the controls must be refreshed.
  bool UpdateClock(int t);

  // kSpeedUpBoxClear or kSpeedUpBoxSet; other values are ignored.
  void RequestSpeedUpBox(int request);

  // RST: the clock counts from the last time shown; the text changes from the
  // next change of the simulated second on.
  void Reset();

  // The text after "_wtch{": resets the clock when it contains "_rst1".
  // Returns whether it did.
  bool ExecuteCommandText(std::string_view text);

  // A click on the SpeedUP box with its new value (0 or 1). Returns the value
  // for the speed-up flag.
  int SetSpeedUpFromBox(int boxValue);
  // The "SpeedUp" menu item: inverts the box. Returns the new flag value.
  int ToggleSpeedUp();

  // X: the strip is hidden (not destroyed).
  void Close() { visible_ = false; }
  // The window reports being shown or hidden.
  void SetVisible(bool visible) { visible_ = visible; }

  // The model's list of active interventions, copied before the clock update.
  void SetMessageText(std::string_view text) { messageText_.assign(text); }

  // Whether the window must move to (x, y): never while hidden or when it is
  // already there. On true the new position is taken as the window's.
  bool MoveTo(int x, int y);
  // The window reports where it was placed by other means.
  void SetPosition(int x, int y);

  // The main step's check of the main frame (every 11th step).
  struct FrameCheck {
    bool frameMoved = false;  // the frame moved since the last check
    bool moveWindow = false;  // the window must move to position
    TimerBarPosition position;
  };
  FrameCheck FollowFrame(int frameLeft, int frameTop, bool newerFrames, bool vistaFamily);
  // True once per change of the simulated whole second (the clock and the
  // message text are then updated).
  bool TakeSecondChange(int second);

  int LastTime() const { return lastTime_; }
  int ReferenceTime() const { return referenceTime_; }
  // Empty until the first update; the window shows the placeholder then.
  const std::string& ClockText() const { return clockText_; }
  const std::string& MessageText() const { return messageText_; }
  int SpeedUp() const { return speedUp_; }
  bool Visible() const { return visible_; }
  int PendingSpeedUpRequest() const { return pendingRequest_; }

 private:
  int lastTime_ = 0;       // simulated seconds last shown
  int referenceTime_ = 0;  // simulated seconds at the last reset
  std::string clockText_;
  std::string messageText_;
  int speedUp_ = 0;
  bool visible_ = false;
  int pendingRequest_ = kSpeedUpBoxNoRequest;
  bool placed_ = false;
  int x_ = 0;
  int y_ = 0;
  int lastFrameLeft_ = -1;
  int lastFrameTop_ = -1;
  int lastClockSecond_ = -1;
};

}  // namespace sonavi::sim
