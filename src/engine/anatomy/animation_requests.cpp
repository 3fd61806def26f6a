/*
 * Turns a labelled point and a probe position into a request text by table lookup. One constant
 * table holds, for each point, its own window and up to two windows that reach it, with a target
 * token per window. LookUpAnimation settles which window applies and passes it to
 * AnimationTextForWindow, which finds the token and joins the pieces of the text. Nothing is kept
 * between calls, and a point or window out of range yields an empty text, not an error.
 */
#include "anatomy/animation_requests.h"

namespace sonavi::anatomy {

namespace {

// The index is the probe position, and the window numbers in kPoints use the same numbering, so
// reordering this list changes the selector written for every point.
constexpr std::array<char, kProbePositionCount> kSelectors = {'2', '3', '8', '4', '5', '6', '7', 'B', 'C'};

// Own window of a point: a probe position, none, or (near the midline) the
// left transtemporal window from position 0 and the right one otherwise.
constexpr int kNoWindow = -1;
// LookUpAnimation must turn this into 0 or 1 before the table search, because
// AnimationTextForWindow answers a negative window with an empty text.
constexpr int kZeroOrOne = -2;

// One window that reaches a point. A default entry has window -1 and no token, so it matches no
// valid probe position.
struct Reach {
  int window = kNoWindow;
  std::string_view token;
};

// A point reached from a single window leaves its second entry at the default, and a point with no
// request leaves both.
struct LabelledPoint {
  int own = kNoWindow;
  std::array<Reach, 2> reach{};
};

// In the order of the anatomy display's point list. Seen from the opposite
// temporal window a point goes by the far-side names of the 3D window.
constexpr std::array<LabelledPoint, kLabelledPointCount> kPoints = {{
    {kZeroOrOne, {{{0, "*ACCD99"}, {1, "*ACID99"}}}},  // 0
    {kZeroOrOne, {{{0, "*ACID99"}, {1, "*ACCD99"}}}},
    {kZeroOrOne, {{{0, "*ACCP60"}, {1, "*ACA60"}}}},
    {kZeroOrOne, {{{0, "*ACA60"}, {1, "*ACCP60"}}}},
    {kZeroOrOne, {{{0, "*ACCP50"}, {1, "*ACA50"}}}},
    {kZeroOrOne, {{{0, "*ACA50"}, {1, "*ACCP50"}}}},
    {1, {{{1, "*MCa30"}}}},
    {1, {{{0, "*ACCP40"}, {1, "*ACA40"}}}},
    {0, {{{0, "*ACA40"}, {1, "*ACCP40"}}}},
    {0, {{{0, "*MCa30"}}}},
    {1, {{{0, "*MCC40"}, {1, "*MCA90"}}}},  // 10
    {0, {{{0, "*MCA90"}, {1, "*MCC40"}}}},
    {1, {{{0, "*MCC70"}, {1, "*MCD40"}}}},
    {0, {{{0, "*MCD40"}, {1, "*MCC70"}}}},
    {1, {{{1, "*MCD90"}}}},
    {1, {{{1, "*ACA20"}}}},
    {0, {{{0, "*ACA20"}, {1, "*MCD90"}}}},
    {0, {{{0, "*MCD90"}}}},
    {1, {{{0, "*MCC20"}, {1, "*MCA40"}}}},
    {0, {{{0, "*MCA40"}, {1, "*MCC20"}}}},
    {1, {{{0, "*ACCP0"}, {1, "*ICA95"}}}},  // 20
    {0, {{{0, "*ICA95"}, {1, "*ACCP0"}}}},
    {1, {{{1, "*MCb40"}}}},
    {0, {{{0, "*MCb40"}}}},
    {1, {{{1, "*ICA50"}}}},
    {0, {{{0, "*ICA50"}}}},
    {1, {{{1, "*PCOA50"}}}},
    {0, {{{0, "*PCOA50"}}}},
    {kNoWindow, {}},
    {kNoWindow, {}},
    {4, {{{4, "*OPHTA60"}}}},  // 30
    {1, {{{0, "*PCCP95"}, {1, "*PCA95"}}}},
    {0, {{{0, "*PCA95"}, {1, "*PCCP95"}}}},
    {3, {{{3, "*OPHTA60"}}}},
    {4, {{{4, "*ICA60"}}}},
    {3, {{{3, "*ICA60"}}}},
    {kZeroOrOne, {{{0, "*PCCP60"}, {1, "*PCA60"}}}},
    {kZeroOrOne, {{{0, "*PCA60"}, {1, "*PCCP60"}}}},
    {4, {{{4, "*OPHTA0"}}}},
    {1, {{{0, "*PCCD15"}, {1, "*PCID15"}}}},
    {0, {{{0, "*PCID15"}, {1, "*PCCD15"}}}},  // 40
    {3, {{{3, "*OPHTA0"}}}},
    {kZeroOrOne, {{{0, "*PCA0"}, {1, "*PCA0"}}}},
    {4, {{{4, "*EICI30"}}}},
    {3, {{{3, "*EICI30"}}}},
    {1, {{{0, "*PCCD80"}, {1, "*PCID80"}}}},
    {0, {{{0, "*PCID80"}, {1, "*PCCD80"}}}},
    {2, {{{2, "*BASA80"}}}},
    {2, {{{2, "*BASA40"}}}},
    {2, {{{2, "*BASA0"}}}},
    {2, {{{2, "*VACR10"}}}},  // 50
    {2, {{{2, "*VACL10"}}}},
    {6, {{{6, "*EICB85"}}}},
    {2, {{{2, "*PICR20"}}}},
    {2, {{{2, "*PICL20"}}}},
    {5, {{{5, "*EICB85"}}}},
    {2, {{{2, "*VAER60"}}}},
    {2, {{{2, "*VAEL60"}}}},
    {2, {{{2, "*VAER20"}}}},
    {2, {{{2, "*VAEL20"}}}},
    {6, {{{6, "*EICB50"}}}},  // 60
    {5, {{{5, "*EICB50"}}}},
    {2, {{{2, "*VAAR80"}}}},
    {2, {{{2, "*VAAL80"}}}},
    {2, {{{2, "*VAAR30"}}}},
    {2, {{{2, "*VAAL30"}}}},
    {6, {{{6, "*EICB5"}}}},
    {5, {{{5, "*EICB5"}}}},
    {6, {{{6, "*EECA95"}}}},
    {5, {{{5, "*EECA95"}}}},
    {6, {{{6, "*EICS50"}}}},  // 70
    {5, {{{5, "*EICS50"}}}},
    {6, {{{6, "*EECA50"}}}},
    {5, {{{5, "*EECA50"}}}},
    {6, {{{6, "*EICS0"}}}},
    {5, {{{5, "*EICS0"}}}},
    {6, {{{6, "*ECCA70"}}}},
    {5, {{{5, "*ECCA70"}}}},
    {kNoWindow, {}},
    {8, {{{8, "*ECCA0"}}}},
    {7, {{{7, "*ECCA0"}}}},  // 80
    {8, {{{8, "*EAXI100"}}}},
    {7, {{{7, "*EAXI100"}}}},
    {8, {{{8, "*ESUB30"}}}},
    {7, {{{7, "*ESUB30"}}}},
}};

// Appends part and cuts it off at 127 characters. The array has one more place, so the terminator
// below fits even when the text is full.
void Put(AnimationText& out, std::string_view part) {
  for (char c : part) {
    if (out.length >= kMaxAnimationTextChars) break;
    out.text[static_cast<std::size_t>(out.length++)] = c;
  }
  out.text[static_cast<std::size_t>(out.length)] = '\0';
}

}  // namespace

char SelectorOfProbePosition(int position) {
  if (position < 0 || position >= kProbePositionCount) return '\0';
  return kSelectors[static_cast<std::size_t>(position)];
}

int ProbePositionOfSelector(char selector) {
  for (int i = 0; i < kProbePositionCount; ++i) {
    if (kSelectors[static_cast<std::size_t>(i)] == selector) return i;
  }
  return -1;
}

// Point 7 seen from window 0 gives " _ani2{*ACCP40}", and from window 1 " _ani3{*ACA40}", since
// the row holds a token for each side.
AnimationText AnimationTextForWindow(int point, int window) {
  AnimationText out;
  if (point < 0 || point >= kLabelledPointCount || window < 0 || window >= kProbePositionCount) return out;
  for (const Reach& reach : kPoints[static_cast<std::size_t>(point)].reach) {
    if (reach.window != window || reach.token.empty()) continue;
    // The view passed to Put has length 1, so the terminator of this array does not end up inside
    // the text.
    const char selector[2] = {SelectorOfProbePosition(window), '\0'};
    Put(out, " _ani");
    Put(out, std::string_view(selector, 1));
    Put(out, "{");
    Put(out, reach.token);
    Put(out, "}");
    break;
  }
  return out;
}

AnimationText LookUpAnimation(int point, AnimationLookUp mode, int currentProbePosition) {
  if (point < 0 || point >= kLabelledPointCount) return {};
  if (mode == AnimationLookUp::kCurrentWindow) return AnimationTextForWindow(point, currentProbePosition);
  int own = kPoints[static_cast<std::size_t>(point)].own;
  // Any position other than 0 counts as the right window. Point 0 gives "*ACCD99" at position 0,
  // but "*ACID99" at position 1 or 5.
  if (own == kZeroOrOne) own = currentProbePosition == 0 ? 0 : 1;
  // A point without a window passes -1 on here and gets the empty text from the range check there.
  return AnimationTextForWindow(point, own);
}

}  // namespace sonavi::anatomy
