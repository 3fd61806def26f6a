/*
 * Drives one TimerBarState per test through clock updates, resets, speed-up requests and moves,
 * with no window behind it. UpdateClock takes the model's time in seconds and reports whether it
 * differs from the last one. Only such a change rewrites the clock text and carries out a pending
 * speed-up request, so a reset or a request shows its effect one update later. Box, menu and
 * position calls take effect at once.
 */
#include "sim/timer_bar.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

namespace sonavi::sim {
namespace {

struct ClockCase {
  int elapsed;
  std::string_view text;
};

// Each row starts from a new bar, which already holds time 0. A row with 0 elapsed seconds would
// therefore fail the ASSERT_TRUE on UpdateClock.
class ClockTextTable : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTextTable, ShowsMinutesAndSecondsInSixCharacters) {
  TimerBarState bar;
  ASSERT_TRUE(bar.UpdateClock(GetParam().elapsed));
  EXPECT_EQ(bar.ClockText(), GetParam().text);
}

// INT_MAX is 2147483647; whole hours take away 2147482800 of it, and the 847 seconds left are
// 14:07.
INSTANTIATE_TEST_SUITE_P(Elapsed, ClockTextTable,
                         ::testing::Values(ClockCase{1, " 0:01 "}, ClockCase{59, " 0:59 "},
                                           ClockCase{65, " 1:05 "}, ClockCase{600, "10:00 "},
                                           ClockCase{754, "12:34 "}, ClockCase{3599, "59:59 "},
                                           // Hours are dropped.
                                           ClockCase{3600, " 0:00 "}, ClockCase{3605, " 0:05 "},
                                           ClockCase{INT_MAX, "14:07 "}));

TEST(TimerBar, StartsEmptyAndIgnoresAnUnchangedSecond) {
  TimerBarState bar;
  EXPECT_TRUE(bar.ClockText().empty());
  EXPECT_FALSE(bar.UpdateClock(0));  // the time it starts with
  EXPECT_TRUE(bar.ClockText().empty());
  ASSERT_TRUE(bar.UpdateClock(7));
  bar.RequestSpeedUpBox(kSpeedUpBoxSet);
  EXPECT_FALSE(bar.UpdateClock(7));
  EXPECT_EQ(bar.ClockText(), " 0:07 ");
  EXPECT_EQ(bar.PendingSpeedUpRequest(), kSpeedUpBoxSet);  // waits for the next second
}

// Reset stores the clock time, here 100, as the reference and not the shown count, so a second
// reset in the same second changes nothing. The old text 1:40 stays until the time differs; then
// 101 - 100 gives 0:01.
TEST(TimerBar, ResetTwiceWithinOneSecondShowsTheNewCountFromTheNextSecond) {
  TimerBarState bar;
  bar.UpdateClock(100);
  bar.Reset();
  bar.Reset();
  EXPECT_EQ(bar.ClockText(), " 1:40 ");
  EXPECT_EQ(bar.ReferenceTime(), 100);
  EXPECT_FALSE(bar.UpdateClock(100));
  EXPECT_EQ(bar.ClockText(), " 1:40 ");
  ASSERT_TRUE(bar.UpdateClock(101));
  EXPECT_EQ(bar.ClockText(), " 0:01 ");
}

TEST(TimerBar, CommandResetsOnlyOnItsWord) {
  TimerBarState bar;
  bar.UpdateClock(30);
  EXPECT_FALSE(bar.ExecuteCommandText("_rst0}"));
  EXPECT_EQ(bar.ReferenceTime(), 0);
  // The text after "_wtch{" of "_wtch{_rst1}".
  EXPECT_TRUE(bar.ExecuteCommandText("_rst1}"));
  EXPECT_EQ(bar.ReferenceTime(), 30);
  bar.UpdateClock(95);
  // Counted from the reference 30 that the command stored: 95 - 30 = 65 seconds.
  EXPECT_EQ(bar.ClockText(), " 1:05 ");
}

TEST(TimerBar, ClockSetBehindTheResetShowsZeroAndNeverOverflows) {
  TimerBarState bar;
  bar.UpdateClock(500);
  bar.Reset();
  bar.UpdateClock(20);  // the model started again
  EXPECT_EQ(bar.ClockText(), " 0:00 ");
  bar.UpdateClock(INT_MIN);
  bar.Reset();
  bar.UpdateClock(INT_MAX);  // 2^32 - 1 seconds later
  // 4294967295 seconds do not fit in a 32-bit int. Less the whole hours they leave 1695 seconds,
  // which is 28:15.
  EXPECT_EQ(bar.ClockText(), "28:15 ");
}

TEST(TimerBar, SpeedUpEndedByTheModelClearsTheBoxAtTheNextClockUpdate) {
  TimerBarState bar;
  EXPECT_EQ(bar.SetSpeedUpFromBox(1), 1);
  bar.UpdateClock(10);
  bar.RequestSpeedUpBox(kSpeedUpBoxClear);
  EXPECT_EQ(bar.SpeedUp(), 1);  // not before the clock moves on
  bar.UpdateClock(11);
  EXPECT_EQ(bar.SpeedUp(), 0);
  EXPECT_EQ(bar.PendingSpeedUpRequest(), kSpeedUpBoxNoRequest);

  bar.RequestSpeedUpBox(kSpeedUpBoxSet);
  bar.RequestSpeedUpBox(7);  // not a request: the pending one stays
  bar.UpdateClock(12);
  EXPECT_EQ(bar.SpeedUp(), 1);
}

TEST(TimerBar, BoxAndMenuSetTheSpeedUpFlag) {
  TimerBarState bar;
  EXPECT_EQ(bar.ToggleSpeedUp(), 1);
  EXPECT_EQ(bar.ToggleSpeedUp(), 0);
  EXPECT_EQ(bar.SetSpeedUpFromBox(1), 1);
  EXPECT_EQ(bar.SetSpeedUpFromBox(0), 0);
  EXPECT_EQ(bar.SpeedUp(), 0);
}

TEST(TimerBar, MovesOnlyWhenShownAndElsewhere) {
  TimerBarState bar;
  EXPECT_FALSE(bar.MoveTo(232, 22));  // not shown yet
  bar.SetVisible(true);
  EXPECT_TRUE(bar.MoveTo(232, 22));
  EXPECT_FALSE(bar.MoveTo(232, 22));
  EXPECT_TRUE(bar.MoveTo(240, 22));
  bar.SetPosition(10, 10);
  // SetPosition replaced the stored position with (10, 10), so the place of the last move counts
  // as elsewhere again.
  EXPECT_TRUE(bar.MoveTo(240, 22));
  bar.Close();
  EXPECT_FALSE(bar.Visible());
  EXPECT_FALSE(bar.MoveTo(300, 30));
}

TEST(TimerBar, KeepsTheMessageText) {
  TimerBarState bar;
  bar.SetMessageText("CCA Compression    Eyes Closed    ");
  EXPECT_EQ(bar.MessageText(), "CCA Compression    Eyes Closed    ");
  bar.SetMessageText("");
  EXPECT_TRUE(bar.MessageText().empty());
}

}  // namespace
}  // namespace sonavi::sim
