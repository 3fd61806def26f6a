#include "doppler/instrument_layout.h"

#include <gtest/gtest.h>

#include "doppler/instrument_state.h"

namespace sonavi::doppler {
namespace {

struct LayoutCase {
  const char* what;
  InstrumentLayoutInputs inputs;
  InstrumentWindowSize expected;
};

class InstrumentLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InstrumentLayoutTable, SizesTheWindowForItsStyleAndScreen) {
  const LayoutCase& c = GetParam();
  const InstrumentWindowSize size = InstrumentWindowLayout(c.inputs);
  EXPECT_EQ(size.windowWidth, c.expected.windowWidth) << c.what;
  EXPECT_EQ(size.windowHeight, c.expected.windowHeight) << c.what;
  EXPECT_EQ(size.clientWidth, c.expected.clientWidth) << c.what;
  EXPECT_EQ(size.clientHeight, c.expected.clientHeight) << c.what;
}

// inputs: style, screen width, textbook width, newer frames, stretched, display bottom.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstrumentLayoutTable,
    ::testing::Values(
        // 1280 + 24 - 477 - 8 = 819 pixels up to the textbook.
        LayoutCase{"generic, 1280 screen", {0, 1280, 477, true, false, 0}, {819, 289, 811, 240}},
        LayoutCase{"generic, widest textbook", {0, 1280, 640, true, false, 0}, {656, 289, 648, 240}},
        LayoutCase{"generic, older frames", {0, 1280, 477, false, false, 0}, {819, 279, 811, 240}},
        LayoutCase{"generic, stretched", {0, 1280, 477, true, true, 0}, {819, 481, 811, 432}},
        // The display holds 952 columns: a wider screen adds nothing.
        LayoutCase{"generic, 1920 screen", {0, 1920, 477, true, false, 0}, {1064, 289, 1056, 240}},
        LayoutCase{"generic, tiny screen", {0, 400, 640, true, false, 0}, {168, 289, 160, 240}},
        LayoutCase{"'ZaVadevud'", {1, 1920, 477, true, false, 0}, {380, 432, 372, 383}},
        LayoutCase{"'ZaVadevud', older frames", {1, 1920, 477, false, false, 0}, {380, 432, 372, 393}},
        // The depth gauge 50 pixels under the display must fit.
        LayoutCase{"'ZaVadevud', tall display", {1, 1920, 477, true, false, 400}, {380, 499, 372, 450}}));

// The engine lays the display out before the window exists; the window later
// lays it out for its own client area. Both must give the same display.
TEST(InstrumentLayout, TheEngineLaysTheDisplayOutForTheWindowsClientArea) {
  for (const int screenWidth : {1024, 1280, 1600, 1920}) {
    InstrumentState state;
    state.ApplyStyleToDisplay(screenWidth, kInstrumentTextbookDefault, true);
    const DisplayGeometry before = state.display->Geometry();

    InstrumentLayoutInputs inputs;
    inputs.screenWidth = screenWidth;
    const InstrumentWindowSize size = InstrumentWindowLayout(inputs);
    state.display->RelayoutDisplay(size.clientWidth, size.windowHeight);
    const DisplayGeometry& after = state.display->Geometry();
    EXPECT_EQ(before.right, after.right) << screenWidth;
    EXPECT_EQ(before.width, after.width) << screenWidth;
    EXPECT_EQ(before.height, after.height) << screenWidth;
    EXPECT_LE(after.right, size.clientWidth - 1) << screenWidth;
  }
}

}  // namespace
}  // namespace sonavi::doppler
