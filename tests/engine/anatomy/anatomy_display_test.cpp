/*
 * Drives the anatomy display's state without a window: clicks, mouse moves and posted requests go
 * in, and flags for repainting, refitting, showing or hiding come back. Two other outputs are
 * watched, the code and value pairs queued in the circulation model and an animation text that
 * stays pending until it is taken. Since both build up across steps, tests empty them or take them
 * before checking the next step. The last group checks the picture layout by itself, comparing hot
 * spots, probe positions and labelled points with the vessel lines and with the animation texts.
 */
#include "anatomy/anatomy_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anatomy/anatomy_picture_layout.h"
#include "anatomy/animation_requests.h"
#include "model/circulation_model.h"

namespace sonavi::anatomy {
namespace {

using model::CirculationModel;
using V = PictureVessel;

// Stands in for the user: it gives the same answer to each question until a test changes it, and
// keeps the texts so that tests can check both what was asked and that nothing was.
class ScriptedAnswers : public YesNoQuestions {
 public:
  bool AskYesNo(std::string_view caption, std::string_view text) override {
    // An EXPECT is used because the fatal ASSERT form can't be used in a function that returns a
    // value.
    EXPECT_EQ(caption, kMalpracticeCaption);
    asked.emplace_back(text);
    return answer;
  }
  bool answer = true;
  std::vector<std::string> asked;
};

// Member order matters here. The model is built from random, and the display gets pointers to
// model and answers, so those have to be constructed before it and destroyed after it.
class AnatomyDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display.Create(true, true);
    display.SetShown(true);
    // Empties anything left pending by the set-up, so that a text seen later comes from the test's
    // own steps.
    display.TakeAnimationRequest();
  }
  // Client pixels of a picture position at the 100 % size.
  static std::pair<int, int> Client(float x, float y) {
    // Holds only at 100 %, where one picture unit is one pixel and just the picture's offset is
    // added. Tests that enlarge the display can't use it for their clicks.
    return {static_cast<int>(std::lround(x)) + kPictureLeft, static_cast<int>(std::lround(y)) + kPictureTop};
  }
  DisplayActions RightClickAt(int x, int y) {
    const auto [cx, cy] = Client(static_cast<float>(x), static_cast<float>(y));
    return display.RightClick(cx, cy);
  }
  DisplayActions LeftClickAt(PicturePoint p, bool insonationShown = false) {
    const auto [cx, cy] = Client(p.x, p.y);
    return display.LeftClick(cx, cy, insonationShown);
  }
  std::vector<std::array<int, 2>> Queue() const {
    std::vector<std::array<int, 2>> out;
    // Only the first queueCount entries count; setting the count to 0 is how a test empties the
    // queue.
    for (int i = 0; i < model.pathology.queueCount; ++i) out.push_back(model.pathology.queue[i]);
    return out;
  }
  // The picture point inside row `row` of the open list (-1 the heading).
  PicturePoint ListRow(int row) const {
    // Uses the list's current position and row height, so the list has to be opened first. Row 7
    // with rows of 24 lies at kOptionListTop + 8 * 24 + 12, the middle of the row; row -1 cancels
    // the + 1 and gives the heading.
    const OptionListState& list = display.OptionList();
    return {static_cast<float>(list.x + 10),
            static_cast<float>(kOptionListTop + (row + 1) * list.rowHeight + list.rowHeight / 2)};
  }
  // Copies the text because the view refers to a temporary that is gone when the statement ends.
  // Taking also empties the request, so a second call gives an empty string.
  std::string Animation() { return std::string(display.TakeAnimationRequest().View()); }

  SharedRandom random;
  CirculationModel model{random};
  ScriptedAnswers answers;
  AnatomyDisplayState display{&model, &answers};
};

// ---- Option lists ----

TEST_F(AnatomyDisplayTest, RightClickOpensEachArterysListBesideTheClick) {
  struct Expect {
    int code, count, rowHeight;
  };
  // Looked up by code, so the order of the hot spots doesn't matter. The two codes of a left and
  // right pair, such as 34 and 35, share their count and row height; 38 and 20 stand alone.
  const Expect expects[] = {{35, 8, 24}, {34, 8, 24}, {29, 8, 24}, {28, 8, 24}, {49, 5, 24},
                            {48, 5, 24}, {5, 5, 32},  {4, 5, 32},  {13, 5, 32}, {12, 5, 32},
                            {37, 4, 32}, {36, 4, 32}, {38, 6, 32}, {27, 4, 32}, {26, 4, 32},
                            {69, 4, 34}, {68, 4, 34}, {9, 4, 36},  {8, 4, 36},  {20, 5, 40}};
  for (const HotSpot& spot : HotSpots()) {
    const auto e = std::find_if(std::begin(expects), std::end(expects),
                                [&](const Expect& x) { return x.code == spot.code; });
    // Fatal, because e is dereferenced below. A hot spot added to the layout without a row in this
    // table stops the test here.
    ASSERT_NE(e, std::end(expects)) << spot.code;
    EXPECT_TRUE(RightClickAt(spot.x, spot.y).repaint);
    const OptionListState& list = display.OptionList();
    EXPECT_TRUE(list.open);
    EXPECT_EQ(list.arteryCode, spot.code);
    EXPECT_EQ(list.optionCount, e->count) << spot.code;
    EXPECT_EQ(list.rowHeight, e->rowHeight) << spot.code;
    // The list opens on the half away from the click: a spot at x = 106 puts it at 200, one at 194
    // puts it at 4. Spots at 149 fall on the 200 side.
    EXPECT_EQ(list.x, spot.x <= 150 ? 200 : 4) << spot.code;
    EXPECT_EQ(display.HighlightedArtery(), spot.code);
  }
  // The right MCA opens its list on the far side, the left MCA on this side.
  RightClickAt(106, 40);
  EXPECT_EQ(display.OptionList().x, 200);
  RightClickAt(194, 40);
  EXPECT_EQ(display.OptionList().x, 4);
  // Away from every hot spot nothing opens.
  AnatomyDisplayState fresh;
  // A new state is needed because the shared display still has the list from the last click open.
  fresh.SetShown(true);
  fresh.RightClick(150 + kPictureLeft, 200 + kPictureTop);
  EXPECT_FALSE(fresh.OptionList().open);
}

TEST_F(AnatomyDisplayTest, ChoosingAnOptionPostsItsValueToThePathologyQueue) {
  struct Case {
    HotSpot spot;
    int row;  // -1 the heading
    int code, value;
  };
  // The posted code is not always the code of the spot: spot 29 posts to 19 and spot 28 to 18,
  // while the others post to their own.
  const Case cases[] = {
      {{106, 40, 35}, 7, 35, 150},  // "Severe Stenosis": above 100 is a focal stenosis
      {{194, 40, 34}, 2, 34, 35},   {{101, 155, 29}, 6, 19, 90},  // the ICA posts 18 and 19
      {{198, 155, 28}, 7, 18, 100}, {{149, 28, 38}, 4, 38, 4},   {{88, 258, 13}, 3, 13, 3},
      {{207, 286, 8}, 2, 8, 75},    {{149, 89, 20}, -1, 20, 0},  // the heading counts as the first option
  };
  for (const Case& c : cases) {
    // Empties the queue so that the single entry checked below belongs to this case.
    model.pathology.queueCount = 0;
    RightClickAt(c.spot.x, c.spot.y);
    // The row's position is worked out after the right click, since the list's side and row height
    // depend on the artery just clicked.
    const DisplayActions a = LeftClickAt(ListRow(c.row));
    EXPECT_TRUE(a.repaint);
    EXPECT_FALSE(display.OptionList().open);
    ASSERT_EQ(Queue().size(), 1u) << c.spot.code;
    EXPECT_EQ(Queue()[0], (std::array<int, 2>{c.code, c.value})) << c.spot.code;
  }
}

TEST_F(AnatomyDisplayTest, HoveringTheListTracksTheRowAndTheLabelsKeepTheirSpaces) {
  RightClickAt(106, 40);
  const auto [hx, hy] = Client(ListRow(-1).x, ListRow(-1).y);
  // A freshly opened list already has the heading as its hovered row, so moving onto it changes
  // nothing and asks for no redraw.
  EXPECT_FALSE(display.MouseMove(hx, hy).redrawList);  // already -1
  const auto [rx, ry] = Client(ListRow(1).x, ListRow(1).y);
  EXPECT_TRUE(display.MouseMove(rx, ry).redrawList);
  EXPECT_EQ(display.OptionList().hovered, 1);
  // Labels are compared exactly, with doubled, leading and trailing spaces; trimming them in the
  // tables would fail here.
  EXPECT_EQ(OptionListOf(ArteryKind::kMca).labels[1], "Light  Spasm");
  EXPECT_EQ(OptionListOf(ArteryKind::kIca).labels[2], "50%  ");
  EXPECT_EQ(OptionListOf(ArteryKind::kPcoa).labels[0], "Missing     ");
  EXPECT_EQ(OptionListOf(ArteryKind::kIca).heading, " %  Stenosis");
  EXPECT_EQ(OptionListOf(ArteryKind::kSubclavian).labels[3], "Severe Stenosis");
}

TEST_F(AnatomyDisplayTest, ClassesFollowTheModelEveryOtherEightCalls) {
  // Side 1 shows up under the odd code of a pair and side 0 under the even one: this change is
  // read back below as code 35, the one for side 0 of the ICA as code 28.
  model.SetMcaDisease(1, 150);      // focal 50 %: "Severe Stenosis"
  model.SetIcaStenosis(0, 90);      // stored folded as 80
  model.SetVertebralDisease(1, 3);  // "Prox. Stenosis"
  model.SetCommunicatingArtery(CirculationModel::Link::kAcoa, 5);
  model.SetAvm(0, 2);
  model.SetCcaStenosis(1, 45);  // between the options: the next one up
  // Calls 0 .. 7 do not refresh, call 8 does.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(display.ProcessRequests().actions.repaint) << i;
  // After eight calls the class is still the initial 0 although the model has changed; the ninth
  // call brings in all the changes at once.
  EXPECT_EQ(display.PathologyClass(35), 0);
  EXPECT_TRUE(display.ProcessRequests().actions.repaint);
  EXPECT_EQ(display.PathologyClass(35), 7);
  EXPECT_EQ(display.PathologyClass(28), 6);  // "90%" as chosen
  EXPECT_EQ(display.PathologyClass(13), 3);
  EXPECT_EQ(display.PathologyClass(38), 5);
  EXPECT_EQ(display.PathologyClass(68), 2);
  // The 45 set above matches no option exactly and is shown as row 2, the next higher one.
  EXPECT_EQ(display.PathologyClass(5), 2);
  EXPECT_EQ(display.PathologyClass(26), 2);  // the model's default "Normal"
  // Code 21 has no hot spot and no option list, which is reported as -1 and not as row 0.
  EXPECT_EQ(display.PathologyClass(21), -1);
  // The list opens on the current class.
  RightClickAt(106, 40);
  EXPECT_EQ(display.OptionList().current, 7);
}

// ---- Carotid compression ----

TEST_F(AnatomyDisplayTest, CompressingBothSidesAsksFirstAndNoRefuses) {
  // Side 0 is the left carotid and side 1 the right, both here and in Compressed.
  const PictureRect left = CompressionButton(0), right = CompressionButton(1);
  display.LeftClick(left.left + 5 + kPictureLeft, left.top + 5 + kPictureTop, false);
  EXPECT_TRUE(display.Compressed(0));
  // The first side alone raises no question, because the model has no spasm and the other side is
  // free.
  EXPECT_TRUE(answers.asked.empty());
  answers.answer = false;
  const DisplayActions a =
      display.LeftClick(right.left + 5 + kPictureLeft, right.top + 5 + kPictureTop, false);
  // A refusal still asks for a repaint and a refresh of the controls, even though the compression
  // state stays as it was.
  EXPECT_TRUE(a.repaint && a.refreshControls);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0], kBothSidesQuestion);
  EXPECT_FALSE(display.Compressed(1));
  // Codes 2 and 3 go with compressing side 0 and side 1, codes 240 and 241 with releasing them.
  // The refused right side therefore leaves 241, its release, and no 3.
  EXPECT_EQ(Queue(), (std::vector<std::array<int, 2>>{{2, 0}, {241, 0}}));
}

TEST_F(AnatomyDisplayTest, VasospasmAsksBeforeACompressionAndTheWordsSwitchIt) {
  model.SetMcaDisease(0, 45);
  // Brings the classes up to date at once instead of going through nine ProcessRequests calls; the
  // question depends on the spasm being known to the display.
  display.RefreshPathologyClasses();
  // The second argument chooses the action: 0 compresses, 1 releases and 2 toggles.
  display.CompressCarotid(1, 0);
  ASSERT_EQ(answers.asked, (std::vector<std::string>{std::string(kVasospasmQuestion)}));
  EXPECT_TRUE(display.Compressed(1));  // answered Yes
  display.CompressCarotid(1, 2);       // toggle: off, no question
  display.CompressCarotid(0, 1);       // off stays off
  EXPECT_EQ(answers.asked.size(), 1u);
  EXPECT_FALSE(display.Compressed(1));
  // In order: compress side 1, toggle it off, release side 0. Releasing a side that was already
  // free still queues its code.
  EXPECT_EQ(Queue(), (std::vector<std::array<int, 2>>{{3, 0}, {241, 0}, {240, 0}}));
  // Without anyone to ask, a compression that needs a question is refused.
  AnatomyDisplayState unattended(&model, nullptr);
  unattended.RefreshPathologyClasses();
  unattended.CompressCarotid(0, 0);
  EXPECT_FALSE(unattended.Compressed(0));
}

// ---- Requests, showing and sizing ----

TEST_F(AnatomyDisplayTest, SizeRequestsShowAHiddenDisplayAndTheQueueHoldsSeven) {
  for (const int size : {100, 150, 200}) {
    // Hiding before each size makes the size request do two jobs, showing the window and fitting
    // it.
    display.PostRequest(kRequestHide);
    EXPECT_TRUE(display.ProcessRequests().actions.hide);
    EXPECT_EQ(display.SizePercent(), 0);
    display.PostRequest(size);
    const DisplayActions a = display.ProcessRequests().actions;
    EXPECT_TRUE(a.show && a.refit && a.repaint) << size;
    EXPECT_TRUE(display.Shown());
    EXPECT_EQ(display.SizePercent(), size);
    // The picture scales but the frame does not: at 150 % the window is 300 * 150 / 100 + 5 = 455
    // wide and 540 + 25 = 565 high.
    EXPECT_EQ(display.WindowWidth(), 300 * size / 100 + 5);
    EXPECT_EQ(display.WindowHeight(), 360 * size / 100 + 25);
  }
  // Request 2 re-fits and shows a visible display, hides a hidden one.
  display.PostRequest(kRequestRefreshList);
  EXPECT_TRUE(display.ProcessRequests().actions.show);
  // Close hides the display directly, without a request, so the next refresh request finds it
  // hidden.
  display.Close();
  display.PostRequest(kRequestRefreshList);
  EXPECT_TRUE(display.ProcessRequests().actions.hide);

  // Nine angles, 60 to 68, meet a queue of seven. The newest are dropped, which leaves 60 to 66.
  for (int i = 0; i < 9; ++i) display.PostRequest(kRequestAngle, 60 + i);
  EXPECT_EQ(display.PendingRequestCount(), 7);
  display.ProcessRequests();
  // Each ProcessRequests call handles one request, oldest first, so the cosine is that of 60
  // degrees and six requests remain.
  EXPECT_NEAR(display.DrawnAngleCosine(), 0.5f, 1e-5f);
  EXPECT_EQ(display.PendingRequestCount(), 6);
  while (display.PendingRequestCount() > 0) display.ProcessRequests();
  EXPECT_NEAR(display.DrawnAngleCosine(), std::cos(66 * 3.14159265 / 180), 1e-5);  // 67 and 68 were dropped
}

TEST_F(AnatomyDisplayTest, HidingThePathologyPicturesLimitsTheSizeAndSilencesHints) {
  // Starts at 200 % so that the fall back to 100 % can be seen when the pictures are hidden.
  display.PostRequest(200);
  display.ProcessRequests();
  EXPECT_TRUE(display.LargerSizesEnabled());
  const DisplayActions a = display.HidePathologyPictures(true);
  EXPECT_TRUE(a.refit);
  EXPECT_FALSE(display.LargerSizesEnabled());
  EXPECT_FALSE(display.PathologyPicturesShown());
  EXPECT_EQ(display.SizePercent(), 100);
  // Five pixels more than the 360 + 25 of an ordinary 100 % window.
  EXPECT_EQ(display.WindowHeight(), 360 + 30);
  // Relies on the order of the hot spot table: entry 16 has to be an MCA spot, as the hint text
  // below confirms.
  const HotSpot mca = HotSpots()[16];
  display.MouseMove(mca.x + kPictureLeft, mca.y + kPictureTop);
  EXPECT_TRUE(display.Hint().empty());
  display.TogglePathologyPictures();
  // The same position that gave no hint while the pictures were hidden gives one now, so the
  // silence came from the hidden pictures and not from a missed spot.
  EXPECT_TRUE(display.MouseMove(mca.x + kPictureLeft, mca.y + kPictureTop).redrawHint);
  EXPECT_EQ(display.Hint(), "Right-click: Menu MCA Disease ");
  const PicturePoint probe = ProbePositionPoint(2);
  display.MouseMove(static_cast<int>(probe.x) + kPictureLeft, static_cast<int>(probe.y) + kPictureTop);
  EXPECT_EQ(display.Hint(), "Left-click: Suboccipital  ");
  const PictureRect button = CompressionButton(1);
  // The bottom row belongs to the button: the edges of the rectangle count as inside.
  display.MouseMove(button.left + kPictureLeft, button.bottom + kPictureTop);
  EXPECT_EQ(display.Hint(), kCompressHint);
}

TEST(AnatomyDisplayLifecycle, TheFirstShowingLeavesTheProbeWhereTheProgramStartsIt) {
  // At start-up the geometry's own report sets the sample volume; a snap of
  // the marker would send the 3D window's probe elsewhere.
  AnatomyDisplayState display;
  // This test doesn't use the fixture, whose SetUp has already used up the first showing.
  display.Create(true, true);
  // Placed exactly on point 19, so a snap at the first showing would have a point to select and
  // would leave a request behind.
  display.SetMarker(LabelledPointPosition(19));
  EXPECT_FALSE(display.SetShown(true).redrawProbe);
  EXPECT_TRUE(display.TakeAnimationRequest().Empty());
  display.Close();
  // Only from the second showing on does the marker snap, which asks for a probe redraw and leaves
  // the text for point 19.
  EXPECT_TRUE(display.SetShown(true).redrawProbe);
  EXPECT_EQ(std::string(display.TakeAnimationRequest().View()), " _ani2{*MCA40}");
}

TEST(AnatomyDisplayLifecycle, CreationMessagesAndTheFirstPaint) {
  AnatomyDisplayState display;
  // With both loads reported as failed there are two messages, in a fixed order; a later
  // successful Create starts again with none.
  const CreationMessages failed = display.Create(false, false);
  ASSERT_EQ(failed.count, 2);
  EXPECT_EQ(failed.texts[0], "Bitmap Load fail");
  EXPECT_EQ(failed.texts[1], "Bitmap Load Error");
  EXPECT_EQ(display.Create(true, true).count, 0);
  EXPECT_FALSE(display.HasPainted());
  ASSERT_TRUE(display.BeginRepaint());
  // The first BeginRepaint stays in force until EndRepaint, and only that call marks the display
  // as painted.
  EXPECT_FALSE(display.BeginRepaint());  // repaints do not nest
  display.EndRepaint();
  EXPECT_TRUE(display.HasPainted());
  EXPECT_FLOAT_EQ(display.LabelPositions()[0].x, ArteryLabels()[0].position.x);
  // A full redraw re-fits and repaints on the next call.
  display.RefreshPicture(true);
  const DisplayActions a = display.ProcessRequests().actions;
  EXPECT_TRUE(a.refit && a.repaint);
  // The full redraw is used up by one call; otherwise each later call would re-fit the window
  // again.
  EXPECT_FALSE(display.ProcessRequests().actions.refit);
}

// ---- The angle demonstration's beam ----

float AngleDegrees(PicturePoint a, PicturePoint b) {
  // Using atan2 on cross and dot product works for vectors of any length. For (1, 0) and (1, 1)
  // both are 1, giving 45 degrees; the absolute value drops the turning direction, so results run
  // from 0 to 180.
  const float dot = a.x * b.x + a.y * b.y;
  const float cross = a.x * b.y - a.y * b.x;
  return std::abs(std::atan2(cross, dot)) * 180.0f / 3.14159265f;
}

// Gives a direction of length 1. The two points must differ, since the distance between them is
// the divisor.
PicturePoint Towards(PicturePoint from, PicturePoint to) {
  const float d = Distance(from, to);
  return {(to.x - from.x) / d, (to.y - from.y) / d};
}

TEST_F(AnatomyDisplayTest, TheBeamMeetsTheVesselAtTheDrawnAngleFromTheProbesSide) {
  EXPECT_FALSE(display.Beam().shown);
  for (const int position : {0, 2, 3, 5, 8}) {
    // The click selects both the probe position and its vessel point; the beam is then expected to
    // pass through that point.
    LeftClickAt(ProbePositionPoint(position));
    const int point = display.SelectedPoint();
    const PicturePoint m = LabelledPointPosition(point);
    const PicturePoint probe = ProbePositionPoint(position);
    // The vessel's own direction at the marker, from the layout.
    const LabelledPointPlacement at = PlacementOfLabelledPoint(point);
    // The direction is taken from 2 % before to 2 % after the marker, clamped to the ends of the
    // vessel. At 0 % it runs from 0 to 2, so the two points still differ.
    const PicturePoint vessel = Towards(PointAlong(at.vessel, std::max(0.0f, at.percent - 2)),
                                        PointAlong(at.vessel, std::min(100.0f, at.percent + 2)));
    for (const int degrees : {10, 45, 60, 85}) {
      display.PostRequest(kRequestAngle, degrees);
      EXPECT_TRUE(display.ProcessRequests().actions.redrawProbe);
      const InsonationBeam beam = display.Beam();
      ASSERT_TRUE(beam.shown);
      EXPECT_EQ(beam.degrees, degrees);
      EXPECT_LT(Distance(beam.through, m), 1e-3f);
      const float axisOff = AngleDegrees(beam.axis, vessel);
      // The axis may run either way along the vessel, so an angle near 180 is as good as one near
      // 0. The 8 degrees leave room for curvature, as the vessel's direction here is taken from a
      // short chord.
      EXPECT_TRUE(axisOff < 8.0f || axisOff > 172.0f) << position << " " << degrees;
      EXPECT_NEAR(AngleDegrees(Towards(m, beam.from), beam.axis), degrees, 0.5f) << position;
      // On through the marker, straight on.
      EXPECT_NEAR(AngleDegrees(Towards(beam.from, m), Towards(m, beam.to)), 0.0f, 0.5f) << position;
      // Both ends have to stay within the picture, even at 10 degrees, where the beam runs almost
      // along the vessel.
      for (const PicturePoint q : {beam.from, beam.to}) {
        EXPECT_TRUE(q.x >= 0 && q.x <= kPictureWidth && q.y >= 0 && q.y <= kPictureHeight) << position;
      }
    }
    // At the angle the probe already has, the beam leaves from the probe.
    const int natural = static_cast<int>(std::lround(
        std::min(AngleDegrees(Towards(m, probe), vessel), 180.0f - AngleDegrees(Towards(m, probe), vessel))));
    // The natural angle is folded to at most 90 degrees, so 130 becomes 50, because the vessel has
    // no preferred direction. Rounding it to whole degrees moves the beam by up to half a degree,
    // which the 1.5 below allows for.
    display.PostRequest(kRequestAngle, natural);
    display.ProcessRequests();
    EXPECT_LT(AngleDegrees(Towards(m, display.Beam().from), Towards(m, probe)), 1.5f) << position;

    display.PostRequest(kRequestAngleReset);
    EXPECT_TRUE(display.ProcessRequests().actions.redrawProbe);
    EXPECT_FALSE(display.Beam().shown);
    // Sent twice on purpose: the second reset finds no beam to remove.
    display.PostRequest(kRequestAngleReset);
    EXPECT_FALSE(display.ProcessRequests().actions.redrawProbe);  // no change, no redraw
  }
}

// ---- Picking labelled points and probe positions ----

TEST_F(AnatomyDisplayTest, PickingAPointRequestsItsOwnWindow) {
  // The starting position matters: the pick below has to move the probe from 0 to 1, the window
  // that point 7 belongs to.
  ASSERT_EQ(display.ProbePosition(), 0);
  LeftClickAt(LabelledPointPosition(7));
  EXPECT_EQ(display.ProbePosition(), 1);
  EXPECT_EQ(display.SelectedPoint(), 7);
  EXPECT_EQ(display.OverlayFlag(), 1);
  // ProcessRequests hands over the pending animation text along with its actions, so nothing is
  // left to take on the next line.
  EXPECT_EQ(std::string(display.ProcessRequests().animation.View()), " _ani3{*ACA40}");
  EXPECT_TRUE(display.TakeAnimationRequest().Empty());

  // Point 42 keeps the target PCA0, but the window in the text depends on where the probe was:
  // _ani2 from position 0 and _ani3 from the positions in the loop.
  display.SetProbePosition(0);
  LeftClickAt(LabelledPointPosition(42));
  EXPECT_EQ(Animation(), " _ani2{*PCA0}");
  for (const int position : {1, 2, 5, 8}) {
    display.SetProbePosition(position);
    LeftClickAt(LabelledPointPosition(42));
    EXPECT_EQ(Animation(), " _ani3{*PCA0}") << position;
  }

  // Point 28 carries no request: nothing changes.
  display.SetProbePosition(4);
  // Cleared beforehand because a successful pick sets the flag to 1; a 0 at the end then shows
  // that the click had no effect.
  display.SetOverlayFlag(0);
  const DisplayActions a = LeftClickAt(LabelledPointPosition(28));
  EXPECT_FALSE(a.Any());
  EXPECT_TRUE(display.TakeAnimationRequest().Empty());
  EXPECT_EQ(display.ProbePosition(), 4);
  EXPECT_EQ(display.OverlayFlag(), 0);
}

TEST_F(AnatomyDisplayTest, PickingAProbePositionSelectsItsVesselPoint) {
  for (int position = 0; position < kProbePositionCount; ++position) {
    // Reset in each round so that a 1 found below comes from this click and not from the one
    // before.
    display.SetOverlayFlag(0);
    // One position is clicked with the insonation shown, which has to leave the overlay flag at 0.
    const bool insonationShown = position == 3;
    LeftClickAt(ProbePositionPoint(position), insonationShown);
    EXPECT_EQ(display.ProbePosition(), position);
    const int point = ProbePositionVesselPoint(position);
    EXPECT_EQ(display.SelectedPoint(), point);
    // The expected text comes from the look-up itself, so this checks that the click uses the
    // right point and position, not the wording.
    EXPECT_EQ(display.TakeAnimationRequest().View(),
              LookUpAnimation(point, AnimationLookUp::kOwnWindow, position).View());
    EXPECT_EQ(display.OverlayFlag(), insonationShown ? 0 : 1) << position;
  }
}

// ---- Marker stepping ----

class MarkerStepping : public AnatomyDisplayTest {
 protected:
  // A marker one step short of point along the line from the probe.
  void PlaceOneStepBefore(int point) {
    // The step of 10/6 picture units is turned into a fraction of the distance to the probe: at a
    // distance of 100 it is about 0.0167, which puts the marker 1.67 units short of the point.
    const PicturePoint probe = ProbePositionPoint(display.ProbePosition());
    const PicturePoint target = LabelledPointPosition(point);
    const float d = Distance(probe, target);
    const float back = 10.0f / 6.0f / d;
    display.SetMarker({target.x - (target.x - probe.x) * back, target.y - (target.y - probe.y) * back});
  }
};

TEST_F(MarkerStepping, ADeeperStepLandsOnThePointSeenFromTheCurrentWindow) {
  // Clears the selected point first, since stepping passes over the point that is already
  // selected.
  display.ResetSelections();
  PlaceOneStepBefore(7);
  EXPECT_TRUE(display.DepthStepped(+1).redrawProbe);
  EXPECT_EQ(display.SelectedPoint(), 7);
  EXPECT_EQ(display.ProbePosition(), 0);
  // Point 7 was ACA40 when picked in its own window. A step keeps the probe at position 0, so the
  // same point gets the text for the view from the other side.
  EXPECT_EQ(Animation(), " _ani2{*ACCP40}");
  EXPECT_LT(Distance(display.Marker(), LabelledPointPosition(7)), 1e-3f);
}

TEST_F(MarkerStepping, PointsTheWindowCannotReachAreSkippedAndAFailedStepReturns) {
  display.ResetSelections();
  PlaceOneStepBefore(6);  // the right MCA branch: no text from the left window
  // Remembered because a failed step has to put the marker back here; without that, repeated
  // failures would let it drift along the beam.
  const PicturePoint start = display.Marker();
  EXPECT_FALSE(display.DepthStepped(+1).Any());
  EXPECT_NE(display.SelectedPoint(), 6);
  EXPECT_TRUE(display.TakeAnimationRequest().Empty());
  EXPECT_FLOAT_EQ(display.Marker().x, start.x);
  EXPECT_FLOAT_EQ(display.Marker().y, start.y);
}

TEST_F(MarkerStepping, TheSelectedPointIsPassedOverAndShowingSnaps) {
  // Sitting on point 19 (left MCA, 40 %), deeper steps move on to the next
  // point along the beam instead of re-selecting 19.
  display.SetMarker(LabelledPointPosition(19));
  // Snapping, unlike stepping, takes the nearest point whether or not it is selected already.
  display.SnapMarker();
  EXPECT_EQ(display.SelectedPoint(), 19);
  EXPECT_EQ(Animation(), " _ani2{*MCA40}");
  display.DepthStepped(+1);
  EXPECT_NE(display.SelectedPoint(), 19);
  // Rules out passing the check above merely by clearing the selection.
  EXPECT_GE(display.SelectedPoint(), 0);
  EXPECT_FALSE(display.TakeAnimationRequest().Empty());
  // Showing the display again snaps to the nearest point, the selected one
  // included.
  const int selected = display.SelectedPoint();
  display.Close();
  EXPECT_TRUE(display.SetShown(true).redrawProbe);
  EXPECT_EQ(display.SelectedPoint(), selected);
  EXPECT_FALSE(display.TakeAnimationRequest().Empty());
}

// ---- The picture layout ----

TEST(AnatomyPictureLayout, HotSpotsLieOnTheArteriesTheyName) {
  for (const HotSpot& spot : HotSpots()) {
    const PicturePoint p{static_cast<float>(spot.x), static_cast<float>(spot.y)};
    // These two codes are sites with a centre and a radius, not vessels with a centre line, so the
    // distance to an artery doesn't apply to them.
    if (spot.code == 68 || spot.code == 69) {
      const auto& sites = AvmSites();
      const auto site =
          std::find_if(sites.begin(), sites.end(), [&](const AvmSite& s) { return s.code == spot.code; });
      ASSERT_NE(site, sites.end());
      EXPECT_LT(Distance(p, site->centre), site->radius) << spot.code;
    } else {
      EXPECT_LE(DistanceToArtery(spot.code, p), 3.0f) << spot.code << " at " << spot.x << "," << spot.y;
    }
    // The index is found by pointer difference, which works only because spot is a reference into
    // the table. The check also makes sure that no other hot spot takes a click on this one.
    EXPECT_EQ(NearestHotSpot(spot.x, spot.y), static_cast<int>(&spot - HotSpots().data()));
  }
}

TEST(AnatomyPictureLayout, CompressionButtonsSitBesideTheirCommonCarotid) {
  for (int side = 0; side < 2; ++side) {
    const PictureRect button = CompressionButton(side);
    const PicturePoint site = CompressionSite(side);
    const V cca = side == 0 ? V::kCcaLeft : V::kCcaRight;
    // The compression site lies on the common carotid's centre line, and the button is level with
    // it, within its top and bottom.
    EXPECT_LT(DistanceToCentreLine(cca, site), 0.5f);
    EXPECT_GE(site.y, static_cast<float>(button.top));
    EXPECT_LE(site.y, static_cast<float>(button.bottom));
    // Lateral to the carotid, on its side of the picture.
    if (side == 0) {
      EXPECT_GT(static_cast<float>(button.left), site.x);
    } else {
      EXPECT_LT(static_cast<float>(button.right), site.x);
    }
    EXPECT_EQ(CompressionButtonAt(button.left, button.top), side);
    // One pixel past the right edge is no longer the button.
    EXPECT_EQ(CompressionButtonAt(button.right + 1, button.top), -1);
  }
}

bool AnySampleInside(V vessel, std::span<const PicturePoint> region) {
  // Takes 51 samples along the vessel, so a stretch inside the region that falls between two of
  // them is not seen.
  for (int percent = 0; percent <= 100; percent += 2) {
    if (PolygonContains(region, PointAlong(vessel, static_cast<float>(percent)))) return true;
  }
  return false;
}

TEST(AnatomyPictureLayout, ProbePositionsLieOnTheirAcousticWindows) {
  for (int position = 0; position < kProbePositionCount; ++position) {
    const PicturePoint probe = ProbePositionPoint(position);
    EXPECT_TRUE(PolygonContains(ProbeWindowRegion(position), probe)) << position;
    // The position is cut to whole pixels, as a click would be, and still has to find its own
    // circle.
    EXPECT_EQ(NearestProbePosition(static_cast<int>(probe.x), static_cast<int>(probe.y)), position);
    // Every labelled point stays pickable outside the probe circles.
    for (int point = 0; point < kLabelledPointCount; ++point) {
      EXPECT_GE(Distance(probe, LabelledPointPosition(point)), kProbePickRadius) << position << " " << point;
    }
  }
  using O = PictureOutline;
  // Temporal: on the squama, lateral to the MCA's end, at its height.
  EXPECT_EQ(ProbeWindowRegion(0).data(), OutlinePolygon(O::kTemporalSquamaLeft).data());
  // Comparing data() asks for the very same polygon in memory, not just one with equal points.
  EXPECT_EQ(ProbeWindowRegion(1).data(), OutlinePolygon(O::kTemporalSquamaRight).data());
  EXPECT_GT(ProbePositionPoint(0).x, PointAlong(V::kMcaLowerBranchLeft, 100).x);
  EXPECT_LT(ProbePositionPoint(1).x, PointAlong(V::kMcaLowerBranchRight, 100).x);
  EXPECT_LT(std::abs(ProbePositionPoint(1).y - PointAlong(V::kMcaRight, 50).y), 20.0f);
  // Suboccipital: on the foramen magnum, below the vertebral confluence.
  EXPECT_EQ(ProbeWindowRegion(2).data(), OutlinePolygon(O::kForamenMagnum).data());
  // Picture y grows downwards, so a larger y means lower on the picture.
  EXPECT_GT(ProbePositionPoint(2).y, PointAlong(V::kBasilar, 0).y);
  // Orbital: the orbit over the ophthalmic artery and the siphon.
  EXPECT_EQ(ProbeWindowRegion(3).data(), OutlinePolygon(O::kOrbitLeft).data());
  EXPECT_EQ(ProbeWindowRegion(4).data(), OutlinePolygon(O::kOrbitRight).data());
  EXPECT_TRUE(AnySampleInside(V::kOphthalmicLeft, ProbeWindowRegion(3)));
  EXPECT_TRUE(AnySampleInside(V::kOphthalmicRight, ProbeWindowRegion(4)));
  EXPECT_TRUE(AnySampleInside(V::kSiphonLeft, ProbeWindowRegion(3)));
  EXPECT_TRUE(AnySampleInside(V::kSiphonRight, ProbeWindowRegion(4)));
  // Extracranial: the neck over the carotid of that side.
  EXPECT_TRUE(AnySampleInside(V::kCcaLeft, ProbeWindowRegion(5)));
  EXPECT_TRUE(AnySampleInside(V::kCcaRight, ProbeWindowRegion(6)));
  // Makes sure the left neck region doesn't reach across to the right carotid; a region over the
  // whole neck would pass the two checks above.
  EXPECT_FALSE(AnySampleInside(V::kCcaRight, ProbeWindowRegion(5)));
  // Clavicular: above the clavicle of that side.
  for (const auto& [position, clavicle] : {std::pair{7, O::kClavicleLeft}, std::pair{8, O::kClavicleRight}}) {
    const PicturePoint probe = ProbePositionPoint(position);
    // The whole outline is tested, not just its middle, so the probe is above even the highest
    // point of the clavicle.
    for (const PicturePoint& c : OutlinePolygon(clavicle)) EXPECT_GT(c.y, probe.y) << position;
    // Position 7, the left side, lies on the picture's right half and position 8 on its left half.
    EXPECT_EQ(probe.x > 150, position == 7);
  }
}

// The picture vessel a target token names, seen from window.
struct Named {
  // Filled from an animation text and compared with the placement in the layout, so percent has to
  // be in the same 0 to 100 scale as there.
  V vessel;
  float percent;
};

bool ParseToken(std::string_view text, int& window, std::string& name, int& percent) {
  // " _ani" selector "{*" name percent "}"
  if (text.size() < 10 || text.substr(0, 5) != " _ani" || text.substr(6, 2) != "{*") return false;
  // For " _ani2{*MCA40}" the selector is '2', the rest without the closing brace is "MCA40", and
  // the digits at its end split it into the name MCA and the percentage 40.
  window = ProbePositionOfSelector(text[5]);
  std::string_view rest = text.substr(8, text.size() - 9);
  std::size_t digits = rest.size();
  while (digits > 0 && rest[digits - 1] >= '0' && rest[digits - 1] <= '9') --digits;
  name = std::string(rest.substr(0, digits));
  percent = std::atoi(std::string(rest.substr(digits)).c_str());
  // A selector that belongs to no probe position gives a negative window and makes the parse fail.
  return window >= 0;
}

Named PictureVesselOfToken(int window, const std::string& name, int percent) {
  const bool leftWindow = window == 0 || window == 3 || window == 5 || window == 7;
  // These names mean the vessel across the midline. ACCP seen from window 0, on the left, is
  // therefore the right ACA, the same vessel that window 1 calls ACA, which is how point 7 can
  // carry both texts.
  const bool farSide = name == "ACCP" || name == "ACCD" || name == "MCC" || name == "PCCP" || name == "PCCD";
  bool left = leftWindow != farSide;
  std::string base = name;
  // From this window the side comes from the last letter: VACL becomes the left VAC, and an ending
  // other than L means right. BASA is left whole because it has no side and would lose part of its
  // name.
  if (window == 2 && name != "BASA") {  // suboccipital names end in their side
    left = name.back() == 'L';
    base = name.substr(0, name.size() - 1);
  }
  const auto pick = [&](V l, V r) { return Named{left ? l : r, static_cast<float>(percent)}; };
  // Several names can stand for one picture vessel, with the percentage telling where along it the
  // point lies.
  if (base == "ACA" || base == "ACID" || base == "ACCP" || base == "ACCD")
    return pick(V::kAcaLeft, V::kAcaRight);
  if (base == "MCA" || base == "MCC") return pick(V::kMcaLeft, V::kMcaRight);
  if (base == "MCD") return pick(V::kMcaDistalLeft, V::kMcaDistalRight);
  // Case matters: MCa and MCb are the two branches, MCA is the trunk.
  if (base == "MCa") return pick(V::kMcaUpperBranchLeft, V::kMcaUpperBranchRight);
  if (base == "MCb") return pick(V::kMcaLowerBranchLeft, V::kMcaLowerBranchRight);
  // Has to come before the general ICA line: through the orbital windows the same name means the
  // siphon.
  if (base == "ICA" && (window == 3 || window == 4)) return pick(V::kSiphonLeft, V::kSiphonRight);
  if (base == "ICA") return pick(V::kIcaTerminalLeft, V::kIcaTerminalRight);
  if (base == "EICI") return pick(V::kIcaPetrousLeft, V::kIcaPetrousRight);
  if (base == "OPHTA") return pick(V::kOphthalmicLeft, V::kOphthalmicRight);
  if (base == "PCOA") return pick(V::kPcoaLeft, V::kPcoaRight);
  if (base == "PCA" || base == "PCCP") return pick(V::kP1Left, V::kP1Right);
  if (base == "PCID" || base == "PCCD") return pick(V::kP2Left, V::kP2Right);
  if (base == "BASA") return {V::kBasilar, static_cast<float>(percent)};
  if (base == "VAA") return pick(V::kVertebralAtlasLeft, V::kVertebralAtlasRight);
  if (base == "VAE") return pick(V::kVertebralDuralLeft, V::kVertebralDuralRight);
  if (base == "VAC") return pick(V::kVertebralIntraLeft, V::kVertebralIntraRight);
  if (base == "PIC") return pick(V::kPicaLeft, V::kPicaRight);
  if (base == "ECCA") return pick(V::kCcaLeft, V::kCcaRight);
  if (base == "EICS") return pick(V::kIcaBulbLeft, V::kIcaBulbRight);
  if (base == "EICB") return pick(V::kIcaCervicalLeft, V::kIcaCervicalRight);
  if (base == "EECA") return pick(V::kEcaLeft, V::kEcaRight);
  if (base == "ESUB") return pick(V::kSubclavianLeft, V::kSubclavianRight);
  if (base == "EAXI") return pick(V::kAxillaryLeft, V::kAxillaryRight);
  // Records the failure without stopping. The kCount returned matches no real vessel, so the
  // caller's comparison fails too and the remaining points are still checked.
  ADD_FAILURE() << "unknown vessel " << name;
  return {V::kCount, 0};
}

TEST(AnatomyPictureLayout, EachLabelledPointLiesWhereItsTokenPoints) {
  for (int point = 0; point < kLabelledPointCount; ++point) {
    const PicturePoint p = LabelledPointPosition(point);
    const LabelledPointPlacement placement = PlacementOfLabelledPoint(point);
    EXPECT_LT(DistanceToCentreLine(placement.vessel, p), 0.01f) << point;
    // A point has to be the nearest to its own position, so no two points may share a place.
    EXPECT_EQ(NearestLabelledPoint(p), point);
    const AnimationText text = LookUpAnimation(point, AnimationLookUp::kOwnWindow, 0);
    if (text.Empty()) {
      // Only these three points may lack a text; any other empty look-up is an error in the table.
      EXPECT_TRUE(point == 28 || point == 29 || point == 78) << point;
      continue;
    }
    int window = -1, percent = -1;
    std::string name;
    ASSERT_TRUE(ParseToken(text.View(), window, name, percent)) << text.View();
    const Named named = PictureVesselOfToken(window, name, percent);
    EXPECT_EQ(placement.vessel, named.vessel) << point << " " << text.View();
    EXPECT_EQ(placement.percent, named.percent) << point << " " << text.View();
    // Mirror pairs: the same place on the other side, across the midline.
    const int mate = point ^ 1;
    const LabelledPointPlacement other = PlacementOfLabelledPoint(mate);
    // The mirror check applies only where both points name the same vessel at the same percentage
    // and it has a side. Other neighbours in the numbering are not a left and right pair.
    if (CentreLine(placement.vessel).side != PictureSide::kMidline &&
        CentreLine(other.vessel).name == CentreLine(placement.vessel).name &&
        other.percent == placement.percent) {
      EXPECT_NE(CentreLine(other.vessel).side, CentreLine(placement.vessel).side) << point;
      // The midline is at x = 150, so the mirror image of x is 300 - x: 106 goes with 194. The 10
      // units allow for vessels drawn not quite alike on the two sides.
      EXPECT_NEAR(LabelledPointPosition(mate).x, 300.0f - p.x, 10.0f) << point;
      EXPECT_NEAR(LabelledPointPosition(mate).y, p.y, 10.0f) << point;
    }
  }
  // Radiological convention: the patient's right on the picture's left.
  for (const VesselCentreLine& line : CentreLines()) {
    // Midline vessels have no side to check, and the brachiocephalic is exempt from the rule.
    if (line.side == PictureSide::kMidline || line.vessel == V::kBrachiocephalic) continue;
    const PicturePoint mid = PointAlong(line.vessel, 50);
    // Compares two truth values, so it fails both for a right vessel drawn on the right half and
    // for a left one drawn on the left.
    EXPECT_EQ(mid.x < 150, line.side == PictureSide::kRight) << line.name;
  }
}

}  // namespace
}  // namespace sonavi::anatomy
