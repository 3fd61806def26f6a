// The timer bar following the main frame, and the once-per-second clock gate.
#include <gtest/gtest.h>

#include "sim/timer_bar.h"

namespace sonavi::sim {
namespace {

struct FrameCase {
  bool newerFrames;
  bool vistaFamily;
  TimerBarPosition expected;  // for a frame corner at (100, 50)
};

class TimerBarFrameTable : public ::testing::TestWithParam<FrameCase> {};

TEST_P(TimerBarFrameTable, SitsOnTheMenuLineOfEachFrameStyle) {
  const FrameCase& c = GetParam();
  const TimerBarPosition p = TimerBarPositionForFrame(100, 50, c.newerFrames, c.vistaFamily);
  EXPECT_EQ(p.x, c.expected.x);
  EXPECT_EQ(p.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(Styles, TimerBarFrameTable,
                         ::testing::Values(FrameCase{true, false, {332, 80}},
                                           FrameCase{false, false, {332, 72}},
                                           FrameCase{true, true, {602, 77}},
                                           FrameCase{false, true, {602, 77}}));

TEST(TimerBarFrame, MovesTheShownStripOnlyWhenTheFrameMoved) {
  TimerBarState bar;
  bar.SetVisible(true);
  TimerBarState::FrameCheck check = bar.FollowFrame(10, 20, true, false);
  EXPECT_TRUE(check.frameMoved);
  EXPECT_TRUE(check.moveWindow);
  EXPECT_EQ(check.position.x, 242);
  EXPECT_EQ(check.position.y, 50);

  check = bar.FollowFrame(10, 20, true, false);
  EXPECT_FALSE(check.frameMoved);
  EXPECT_FALSE(check.moveWindow);

  // Hidden, the frame's move is still noted but the strip stays.
  bar.Close();
  check = bar.FollowFrame(40, 20, true, false);
  EXPECT_TRUE(check.frameMoved);
  EXPECT_FALSE(check.moveWindow);
  EXPECT_FALSE(bar.FollowFrame(40, 20, true, false).frameMoved);
}

TEST(TimerBarFrame, TakesEachSimulatedSecondOnce) {
  TimerBarState bar;
  EXPECT_TRUE(bar.TakeSecondChange(0));  // the first step of the run updates the clock
  EXPECT_FALSE(bar.TakeSecondChange(0));
  EXPECT_TRUE(bar.TakeSecondChange(1));
  EXPECT_FALSE(bar.TakeSecondChange(1));
  EXPECT_TRUE(bar.TakeSecondChange(0));  // after a model reset the clock goes back
}

}  // namespace
}  // namespace sonavi::sim
