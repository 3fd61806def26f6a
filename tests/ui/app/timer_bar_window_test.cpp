// The simulation timer bar: the clock after simulated seconds, RST, the
// SpeedUP box with the "SpeedUp" menu item, X.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/main_frame.h"
#include "app/menu_commands.h"
#include "app/timer_bar_window.h"
#include "app_fixture.h"

namespace sonavi::ui {
namespace {

using testing::AppTest;

// Drives the strip through its own buttons, the frame's menu actions and the simulation context,
// and checks that they agree. Tests that need a running clock call Start first, then set the
// model's call count and run one main step, in which the strip takes over the new time. The clock
// and the SpeedUP box follow the model when the second changes, so some checks expect the old
// state to linger.
class TimerBarTest : public AppTest {
 protected:
  CWatch& Bar() { return app->TimerBar(); }
  // One main step at the model's simulated second.
  void StepAtSecond(int second) {
    // A hundred model calls make one simulated second, so second 65 is written as call 6500.
    Context().model->modelCallCount = static_cast<std::uint32_t>(second) * 100;
    Context().RunMainStep();
  }
};

TEST(DialogUnits, ConvertAtOneAndAHalfByOneAndFiveEighths) {
  // A unit is 1.5 pixels across and 1.625 down, rounded to the nearest pixel: 11 gives 17.875 and
  // so 18. Below, 71 gives 106.5, which goes up to 107.
  EXPECT_EQ(DialogUnitsToPixels(0, 0, 260, 11), QRect(0, 0, 390, 18));
  EXPECT_EQ(DialogUnitsToPixels(71, 0, 18, 10), QRect(107, 0, 27, 16));
}

TEST_F(TimerBarTest, StripIsABorderlessToolWindowOnTheFrame) {
  EXPECT_EQ(Bar().size(), QSize(390, 18));
  EXPECT_TRUE(Bar().windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(Bar().parentWidget(), &app->Frame());
  EXPECT_EQ(Bar().Clock().text(), "Static");
  EXPECT_EQ(Context().panels.timerBar, &Bar());
}

TEST_F(TimerBarTest, ClockShowsMinutesAndSecondsAndRstRestartsIt) {
  Start();
  EXPECT_FALSE(Bar().isHidden());
  EXPECT_EQ(Bar().Clock().text(), "Static");
  StepAtSecond(65);
  EXPECT_EQ(Bar().Clock().text(), " 1:05 ");
  StepAtSecond(754);
  EXPECT_EQ(Bar().Clock().text(), "12:34 ");

  // The clock then counts from second 754, so 755 reads 0:01. A second click within the same
  // second makes no difference.
  QTest::mouseClick(&Bar().ResetButton(), Qt::LeftButton);
  QTest::mouseClick(&Bar().ResetButton(), Qt::LeftButton);
  EXPECT_EQ(Bar().Clock().text(), "12:34 ");  // until the second changes
  StepAtSecond(755);
  EXPECT_EQ(Bar().Clock().text(), " 0:01 ");
}

TEST_F(TimerBarTest, SpeedUpBoxAndMenuItemAgree) {
  Start();
  CMainFrame& frame = app->Frame();
  QAction* item = frame.Action(cmd::kSpeedUp);
  ASSERT_NE(item, nullptr);

  Bar().SpeedUpBox().click();
  EXPECT_TRUE(Context().SpeedUp());
  frame.UpdateCommandUi();
  EXPECT_TRUE(item->isChecked());

  item->trigger();
  EXPECT_FALSE(Context().SpeedUp());
  EXPECT_FALSE(Bar().SpeedUpBox().isChecked());
  EXPECT_FALSE(item->isChecked());

  item->trigger();
  EXPECT_TRUE(Context().SpeedUp());
  EXPECT_TRUE(Bar().SpeedUpBox().isChecked());
}

TEST_F(TimerBarTest, SpeedUpEndedByTheModelClearsTheBoxAtTheNextSecond) {
  Start();
  Bar().SpeedUpBox().click();
  // One count is left, so the tick below uses it up. Call 99900 lies in second 999; the step at
  // 1200 then brings a new second.
  Context().model->speedUpCountdown = 1;
  Context().model->modelCallCount = 99900;  // keeps the next tick's steps inside one second
  Context().OnTimerTick();
  EXPECT_FALSE(Context().SpeedUp());
  EXPECT_TRUE(Bar().SpeedUpBox().isChecked());
  StepAtSecond(1200);
  EXPECT_FALSE(Bar().SpeedUpBox().isChecked());
}

TEST_F(TimerBarTest, XHidesTheStripAndTheMenuShowsItAgain) {
  Start();
  QTest::mouseClick(&Bar().CloseButton(), Qt::LeftButton);
  EXPECT_TRUE(Bar().isHidden());
  EXPECT_FALSE(Context().panelState.flags.timerBar);
  EXPECT_FALSE(Context().timerBar.Visible());
  app->Frame().UpdateCommandUi();
  EXPECT_FALSE(app->Frame().Action(cmd::kSimulationTimer)->isChecked());

  app->Frame().Action(cmd::kSimulationTimer)->trigger();
  EXPECT_FALSE(Bar().isHidden());
  EXPECT_TRUE(Context().panelState.flags.timerBar);
}

}  // namespace
}  // namespace sonavi::ui
