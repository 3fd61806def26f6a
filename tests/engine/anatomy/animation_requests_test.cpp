/*
 * Checks the animation text that a point and a probe position yield in two look-up modes, and the
 * selector character that ties each text to a window. Two helpers copy a look-up result into a
 * string, so that one table of cases can compare both modes. A sweep over points and windows then
 * checks the form and number of the texts, and the last test runs the selector mapping in both
 * directions, including input outside its range.
 */
#include "anatomy/animation_requests.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace sonavi::anatomy {
namespace {

std::string Own(int point, int position) {
  return std::string(LookUpAnimation(point, AnimationLookUp::kOwnWindow, position).View());
}
std::string Current(int point, int position) {
  return std::string(LookUpAnimation(point, AnimationLookUp::kCurrentWindow, position).View());
}

TEST(AnimationRequests, LookUpInBothModes) {
  struct Case {
    int point;
    int position;
    std::string_view own;
    std::string_view current;
  };
  // The last two rows for point 7 show that a position out of range empties only the
  // current-window result; its own-window text stays the same.
  const Case cases[] = {
      // Clicking shows a point from its own window; stepping from the current one.
      {7, 0, " _ani3{*ACA40}", " _ani2{*ACCP40}"},
      {8, 1, " _ani2{*ACA40}", " _ani3{*ACCP40}"},
      // Near the midline the own window is the left temporal one from 0, else the right.
      {42, 0, " _ani2{*PCA0}", " _ani2{*PCA0}"},
      {42, 1, " _ani3{*PCA0}", " _ani3{*PCA0}"},
      {42, 5, " _ani3{*PCA0}", ""},
      {0, 0, " _ani2{*ACCD99}", " _ani2{*ACCD99}"},
      {0, 4, " _ani3{*ACID99}", ""},
      // Not reached from the current window.
      {6, 0, " _ani3{*MCa30}", ""},
      {47, 2, " _ani8{*BASA80}", " _ani8{*BASA80}"},
      {33, 3, " _ani4{*OPHTA60}", " _ani4{*OPHTA60}"},
      {55, 0, " _ani6{*EICB85}", ""},
      {80, 7, " _aniB{*ECCA0}", " _aniB{*ECCA0}"},
      {84, 0, " _aniB{*ESUB30}", ""},
      {81, 8, " _aniC{*EAXI100}", " _aniC{*EAXI100}"},
      // No request at all.
      {28, 0, "", ""},
      {29, 1, "", ""},
      {78, 8, "", ""},
      {-1, 0, "", ""},
      {85, 0, "", ""},
      {7, 9, " _ani3{*ACA40}", ""},
      {7, -1, " _ani3{*ACA40}", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Own(c.point, c.position), c.own) << c.point << " from " << c.position;
    EXPECT_EQ(Current(c.point, c.position), c.current) << c.point << " from " << c.position;
  }
}

TEST(AnimationRequests, TableHolds107DistinctTexts) {
  // The set drops repeats, so the final size counts distinct texts, not the pairs of point and
  // window that have one.
  std::set<std::string> texts;
  for (int point = 0; point < kLabelledPointCount; ++point) {
    for (int window = 0; window < kProbePositionCount; ++window) {
      const AnimationText text = AnimationTextForWindow(point, window);
      if (text.Empty()) continue;
      EXPECT_LE(text.length, kMaxAnimationTextChars);
      EXPECT_EQ(text.text[text.length], '\0');
      // The selector names the window the text was asked for.
      EXPECT_EQ(ProbePositionOfSelector(text.View()[5]), window) << text.View();
      texts.emplace(text.View());
    }
  }
  EXPECT_EQ(texts.size(), 107u);
}

TEST(AnimationRequests, SelectorsAndProbePositions) {
  // The index is the probe position: position 2 has '8' and position 3 has '4', so the order is
  // not numeric.
  const std::string_view selectors = "2384567BC";
  for (int position = 0; position < kProbePositionCount; ++position) {
    EXPECT_EQ(SelectorOfProbePosition(position), selectors[position]);
    EXPECT_EQ(ProbePositionOfSelector(selectors[position]), position);
  }
  EXPECT_EQ(SelectorOfProbePosition(9), '\0');
  EXPECT_EQ(SelectorOfProbePosition(-1), '\0');
  // 'b' shows that case matters, since 'B' belongs to position 7. '\0' is what a bad position
  // returns, and it must not map back to a position.
  for (char c : {'0', '1', '9', 'A', 'D', 'b', '\0'}) EXPECT_EQ(ProbePositionOfSelector(c), -1) << c;
}

}  // namespace
}  // namespace sonavi::anatomy
