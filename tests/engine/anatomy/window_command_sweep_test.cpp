// Random command texts, approach requests and mouse drags through the 3D
// window: nothing may fault (the sanitizers watch) and the report never
// outgrows its buffer.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <string_view>

#include "anatomy/animation_requests.h"
#include "anatomy/insonation_window.h"

namespace sonavi::anatomy {
namespace {

constexpr std::array<std::string_view, 12> kWords = {"flush", "dep",   "threed", "beep",  "initt", "view",
                                                     "side",  "wtemp", "*ACA",   "*ECCA", "*MCa",  "*OPHTA"};

// Every draw, for texts, choices and numbers alike, comes from the one engine in random_. An added
// or removed draw therefore shifts everything generated after it, and a failing round number then
// points to different input.
class CommandGenerator {
 public:
  explicit CommandGenerator(unsigned seed) : random_(seed) {}

  // The last shape starts with 1 to 300 separators, so its list opens with empty tokens. With 200
  // of them both words start beyond the 128 searched characters.
  std::string Next() {
    switch (Pick(4)) {
      case 0:
        return RandomBytes(Pick(80));
      case 1:
        return WordList(1 + Pick(6));
      case 2:
        // Over-long: past the 255 characters that count and the 128 the tokeniser searches.
        return WordList(1 + Pick(40)) + RandomBytes(1000 + Pick(500));
      default:
        return std::string(1 + Pick(300), '_') + WordList(2);
    }
  }
  // n must be above 0, since it is the divisor. The remainder is taken unsigned, so the result
  // lies in 0..n-1 and can serve as an index.
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  // Mixes small values of either sign (-100..99), 0..1399, the whole int range and negatives only.
  // The last case subtracts 1 after negating, giving -2147483647..-1, so the arithmetic cannot
  // overflow.
  int Value() {
    switch (Pick(4)) {
      case 0:
        return Pick(200) - 100;
      case 1:
        return Pick(1400);
      case 2:
        return static_cast<int>(random_());
      default:
        return -static_cast<int>(random_() % 2147483647u) - 1;
    }
  }

 private:
  std::string RandomBytes(int n) {
    std::string text;
    // All 256 byte values can occur, including NUL inside the text and bytes that are negative
    // where char is signed.
    for (int i = 0; i < n; ++i) text += static_cast<char>(random_() & 0xFF);
    return text;
  }
  std::string WordList(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      // About one separator in eight is a brace, and about one word in five goes without a number,
      // as in "dep-40_view}beep7".
      if (i > 0) text += Pick(8) == 0 ? '}' : '_';
      text += kWords[static_cast<std::size_t>(Pick(static_cast<int>(kWords.size())))];
      if (Pick(5) != 0) text += std::to_string(Value());
    }
    return text;
  }

  std::mt19937 random_;
};

TEST(WindowCommandSweep, RandomInputKeepsTheWindowSound) {
  CommandGenerator generate(20240611u);
  InsonationWindow window;
  window.Start(nullptr);
  window.Place(2, 300);
  window.Show(true);
  for (int round = 0; round < 3000; ++round) {
    window.ExecuteWindowCommand(generate.Next());
    ASSERT_LE(window.Report().Length(), kReportCapacity) << round;
    // Picks 4 and 5 reach the default, so about a third of the rounds run the command alone.
    switch (generate.Pick(6)) {
      case 0:
        window.RequestApproach(static_cast<char>(generate.Pick(256)));
        break;
      case 1: {
        const ScreenPoint at = generate.Pick(2) == 0 ? window.TiltHandle() : window.MoveHandle();
        // Converting NaN, infinity or a value outside int's range to int is undefined, so the
        // first two are kept from the casts below.
        if (std::isfinite(at.x) && std::isfinite(at.y)) {
          window.BeginDrag(static_cast<int>(at.x), static_cast<int>(at.y));
          window.DragTo(generate.Value(), generate.Value());
          window.EndDrag();
        }
        break;
      }
      case 2:
        // Widths and heights run from -100 to 1899, which covers zero and negative sizes.
        window.OnResized(generate.Pick(2000) - 100, generate.Pick(2000) - 100, generate.Pick(2) == 0);
        break;
      case 3:
        for (int i = 0; i < 20; ++i) window.DepthPlusButton();
        break;
      default:
        break;
    }
    ASSERT_LE(window.Report().Length(), kReportCapacity) << round;
    // Not every step empties the buffer, so appends pile up as they would
    // when the context skips a step.
    const std::string_view taken = window.TakeReport();
    ASSERT_LE(taken.size(), static_cast<std::size_t>(kReportCapacity)) << round;
    if (generate.Pick(3) != 0) window.ClearReport();

    const InsonationState& s = window.State();
    // A NaN tilt fails here as well, because a comparison with NaN is false.
    ASSERT_LE(std::fabs(s.probe.tx), kMaxTilt) << round;
    ASSERT_LE(std::fabs(s.probe.ty), kMaxTilt) << round;
    ASSERT_LE(s.vessels.count, kMaxVessels);
    window.TakeRequests();
  }
}

TEST(WindowCommandSweep, AnimationLookUpsForAnyPointAndPosition) {
  std::mt19937 random(7u);
  for (int i = 0; i < 2000; ++i) {
    // The cast makes about half the draws negative and % keeps the sign, so points run from -249
    // to 149 and positions from -39 to 19.
    const int point = static_cast<int>(random()) % 200 - 50;
    const int position = static_cast<int>(random()) % 30 - 10;
    for (AnimationLookUp mode : {AnimationLookUp::kOwnWindow, AnimationLookUp::kCurrentWindow}) {
      const AnimationText text = LookUpAnimation(point, mode, position);
      ASSERT_LE(text.length, kMaxAnimationTextChars);
      // A point inside the range may have a text or none; only its length is checked.
      if (point < 0 || point >= kLabelledPointCount) {
        ASSERT_TRUE(text.Empty());
      }
    }
  }
}

TEST(ReportBufferLimits, AnAppendThatDoesNotFitDropsTheOlderReports) {
  ReportBuffer report;
  for (int i = 0; i < 42; ++i) report.Append("depth+");
  EXPECT_EQ(report.Length(), 252);
  // The 43rd would be cut to "dep": the newest report comes whole instead.
  report.Append("_arteria_L 1 MCA 147 12 60");
  EXPECT_EQ(report.View(), "_arteria_L 1 MCA 147 12 60");
  // A single text longer than the buffer is cut at its end.
  report.Append(std::string(300, 'x'));
  EXPECT_EQ(report.Length(), kReportCapacity);
  EXPECT_EQ(report.View(), std::string(kReportCapacity, 'x'));
  // The smallest int is written as a difference because 2147483648 does not fit an int. The buffer
  // is full here, so the number's 11 characters replace the older text; after "close" they fit and
  // are appended.
  report.AppendInt(-2147483647 - 1);
  EXPECT_EQ(report.View(), "-2147483648");
  report.Assign("close");
  EXPECT_EQ(report.View(), "close");
  report.AppendInt(-2147483647 - 1);
  EXPECT_EQ(report.View(), "close-2147483648");
}

}  // namespace
}  // namespace sonavi::anatomy
