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
};

}  // namespace sonavi::sim
