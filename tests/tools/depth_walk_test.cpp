// Stepping the Doppler depth as a new user does, in the program as it
// starts (the 3D window hidden, the anatomy display's marker stepping from
// labelled point to labelled point) and with the 3D window shown (plain
// steps of 2 mm).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "anatomy/anatomy_display.h"
#include "anatomy/anatomy_picture_layout.h"
#include "headless_panels.h"
#include "model/circulation_model.h"
#include "sim/panel_manager.h"

namespace sonavi::tools {
namespace {

class Program {
 public:
  Program() { Steps(40); }
  sim::CSimContext& Context() { return *program_.context; }
  HeadlessProgram& Headless() { return program_; }
  // The instrument's displayed depth in whole millimetres, as the user reads it.
  int ShownMm() { return (Context().instrument.panel.displayDepthTenths + 5) / 10; }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Context().OnTimerTick();
  }
  // One wheel notch over the instrument, then time for an aim to land.
  void Step(int direction) {
    Context().hoverPanel = sim::hover::kInstrument;
    Context().AddWheel(static_cast<int>(static_cast<unsigned>(direction * 120) << 16));
    Steps(12);
  }
  // Steps in one direction until the depth passes end; the depths seen.
  std::vector<int> Walk(int direction, int end) {
    std::vector<int> seen{ShownMm()};
    for (int guard = 0; guard < 60 && (direction > 0 ? seen.back() < end : seen.back() > end); ++guard) {
      Step(direction);
      seen.push_back(ShownMm());
    }
    return seen;
  }

 private:
  HeadlessProgram program_;
};

// From the start depth both ways: each step goes 2 mm on, or on to the next
// labelled point along the line a few mm on, never down the whole vessel
// tree at once (each aim's depth used to step the marker on again).
TEST(DepthWalk, WithTheWindowHiddenEveryStepMovesOnAndTheM1DepthsAreReached) {
  std::set<int> m1;
  for (const int direction : {+1, -1}) {
    SCOPED_TRACE(direction > 0 ? "deeper to 90 mm" : "shallower to 30 mm");
    Program program;
    ASSERT_FALSE(program.Context().panelState.insonationWindowShown);
    ASSERT_EQ(program.ShownMm(), 50);
    const std::vector<int> seen = program.Walk(direction, direction > 0 ? 90 : 30);
    ASSERT_TRUE(direction > 0 ? seen.back() >= 90 : seen.back() <= 30);
    for (std::size_t i = 1; i < seen.size(); ++i) {
      const int moved = direction * (seen[i] - seen[i - 1]);
      EXPECT_GE(moved, 2) << "at " << seen[i - 1];
      EXPECT_LE(moved, 6) << "at " << seen[i - 1];
    }
    for (const int mm : seen) {
      if (mm >= 44 && mm <= 64) m1.insert(mm);
    }
  }
  // The M1 segment lies at 45 to 65 mm.
  EXPECT_GE(m1.size(), 4u);
}

TEST(DepthWalk, TheLeftMcaIsFoundAtItsOwnDepth) {
  Program program;
  // One step deeper from the start: still the left MCA.
  program.Step(+1);
  EXPECT_EQ(program.Context().slots[0].segment, model::seg::kMcaL);
  EXPECT_GE(program.ShownMm(), 45);
  EXPECT_LE(program.ShownMm(), 65);

  // A left click on the left MCA's distal labelled point stays on the MCA.
  anatomy::AnatomyDisplayPanel& panel = program.Headless().anatomy.panel;
  const anatomy::PicturePoint mca = anatomy::LabelledPointPosition(11);
  const double scale = panel.State().SizePercentSetting() / 100.0;
  panel.LeftClick(anatomy::kPictureLeft + static_cast<int>(std::lround(mca.x * scale)),
                  anatomy::kPictureTop + static_cast<int>(std::lround(mca.y * scale)));
  program.Steps(12);
  EXPECT_EQ(panel.State().SelectedPoint(), 11);
  EXPECT_EQ(program.Context().slots[0].segment, model::seg::kMcaL);
  EXPECT_GE(program.ShownMm(), 45);
  EXPECT_LE(program.ShownMm(), 65);
}

TEST(DepthWalk, WithTheWindowShownEvery2MmStepActs) {
  Program program;
  sim::ToggleInsonationWindow(program.Context());
  program.Steps(12);
  ASSERT_TRUE(program.Context().panelState.insonationWindowShown);
  program.Walk(-1, 30);
  const std::vector<int> seen = program.Walk(+1, 90);
  ASSERT_EQ(seen.front(), 30);
  ASSERT_EQ(seen.size(), 31u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 30 + 2 * static_cast<int>(i));
}

}  // namespace
}  // namespace sonavi::tools
