#include "sim/screen_placement.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace sonavi::sim {

std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
  return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

struct PlacementCase {
  const char* what;
  ScreenRect window;
  ScreenRect screen;
  ScreenRect expected;
};

class KeepOnScreenTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(KeepOnScreenTable, MovesTheWindowOntoTheAreaAsLittleAsNeeded) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(KeepOnScreen(c.window, c.screen), c.expected) << c.what;
}

// A 1920 x 1080 screen whose task bar takes the bottom 40 pixels.
constexpr ScreenRect kFullHd{0, 0, 1920, 1040};

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepOnScreenTable,
    ::testing::Values(
        PlacementCase{"already on the screen", {0, 84, 1064, 289}, kFullHd, {0, 84, 1064, 289}},
        PlacementCase{"touching the bottom edge", {1, 295, 605, 745}, kFullHd, {1, 295, 605, 745}},
        // The anatomy display at 100 % below the instrument.
        PlacementCase{"anatomy display off the bottom", {1, 371, 605, 745}, kFullHd, {1, 295, 605, 745}},
        PlacementCase{"off the right edge", {1500, 10, 600, 300}, kFullHd, {1320, 10, 600, 300}},
        PlacementCase{"off both edges", {1800, 900, 400, 400}, kFullHd, {1520, 640, 400, 400}},
        PlacementCase{"left of and above the area", {-30, -5, 200, 100}, kFullHd, {0, 0, 200, 100}},
        // Larger than the area: the title bar stays reachable.
        PlacementCase{"anatomy display at 200 %", {1, 371, 1210, 1490}, kFullHd, {1, 0, 1210, 1490}},
        PlacementCase{"wider than the area", {300, 20, 2500, 100}, kFullHd, {0, 20, 2500, 100}},
        // A second screen right of the first, with a bar along its top.
        PlacementCase{"second screen", {2900, 900, 500, 400}, {1920, 30, 1280, 994}, {2700, 624, 500, 400}},
        PlacementCase{"moved onto the second screen's area",
                      {1900, 0, 300, 200},
                      {1920, 30, 1280, 994},
                      {1920, 30, 300, 200}},
        PlacementCase{
            "no overflow at the limits", {INT_MAX - 10, INT_MIN, 100, 100}, kFullHd, {1820, 0, 100, 100}}));

}  // namespace
}  // namespace sonavi::sim
