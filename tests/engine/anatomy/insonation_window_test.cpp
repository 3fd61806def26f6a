/*
 * The tests drive an InsonationWindow with command words, button calls and mouse positions, and
 * check the report text, the WindowRequests it hands out and its State(). Most use a fixture whose
 * window is already started, placed and shown, with the reports and requests of that start-up
 * drained. Step() stands for one main step, and target countdowns, idle work, delayed saves and
 * drags advance by it, so the number of Step() calls is part of what is tested. The layout
 * functions are also called directly, without a window, because they depend on nothing but their
 * arguments.
 */
#include "anatomy/insonation_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "sim/settings_store.h"

namespace sonavi::anatomy {
namespace {

// An in-memory settings store that tests can fill beforehand and inspect afterwards. A missing key
// leaves the caller's value as it was, so a default set before the read survives.
class FakeSettings : public sim::SettingsStore {
 public:
  void ReadInt(std::string_view key, int& value) const override {
    const auto it = values.find(key);
    if (it != values.end()) value = it->second;
  }
  void WriteInt(std::string_view key, int value) override { values[std::string(key)] = value; }
  // The transparent std::less<> lets find() take a string_view without building a string. Indexing
  // has no such form, which is why WriteInt makes a std::string key.
  std::map<std::string, int, std::less<>> values;
};

class Window : public ::testing::Test {
 protected:
  // Start comes first because it supplies the settings that Place and Show work with. Placing and
  // showing leave reports and requests behind; Step() and TakeRequests() remove them, so a test
  // sees only what it caused itself.
  Window() {
    window.Start(&settings);
    window.Place(2, 300);
    window.Show(true);
    Step();
    window.TakeRequests();
  }
  // One main step as the context runs it: take the report, and empty the
  // buffer when there was one.
  std::string Step() {
    // The text is copied before the buffer is cleared, so the result does not depend on the
    // buffer. ClearReport() must not follow an empty result: idle work inside TakeReport() can
    // leave words such as "dirt+" for the next step, and clearing would lose them.
    const std::string text(window.TakeReport());
    if (!text.empty()) window.ClearReport();
    return text;
  }
  // The report the last operation left, taken as the next main step would.
  std::string Command(std::string_view text) {
    // This uses up one main step. Tests that count steps from a command call
    // ExecuteWindowCommand() directly instead.
    window.ExecuteWindowCommand(text);
    return Step();
  }

  // Declared before the window, which is given a pointer to it. Members are destroyed in reverse
  // order, so the settings outlive the window.
  FakeSettings settings;
  InsonationWindow window;
};

// ---------------------------------------------------------------------------
// Start, placing and showing

TEST(WindowStart, SettingsAreReadAndLimited) {
  struct Case {
    std::map<std::string, int, std::less<>> values;
    int colourBits;
    int width, height;
    bool stereo, redLeft;
  };
  // The keys include their "=" sign. Out-of-range sizes are pulled to the nearest limit, not
  // replaced by the default: width 1000 becomes 640 and 100 becomes 400, while height 100 becomes
  // 240 and 900 becomes 640.
  const Case cases[] = {
      {{}, 32, 480, 240, false, false},
      {{{"animadx=", 1000}, {"animady=", 100}}, 32, 640, 240, false, false},
      {{{"animadx=", 100}, {"animady=", 900}}, 32, 400, 640, false, false},
      {{{"anaglyph=", 1}, {"redleft=", 1}}, 32, 480, 240, true, true},
      {{{"anaglyph=", 1}}, 15, 480, 240, true, false},
      // Too few colours for anaglyphs, whatever the settings say.
      {{{"anaglyph=", 1}}, 8, 480, 240, false, false},
  };
  for (const Case& c : cases) {
    // A fresh store and window for each case keep one case's values out of the next.
    FakeSettings settings;
    settings.values = c.values;
    InsonationWindow window;
    window.Start(&settings, c.colourBits);
    EXPECT_EQ(window.RememberedWidth(), c.width);
    EXPECT_EQ(window.RememberedHeight(), c.height);
    EXPECT_EQ(window.Stereo(), c.stereo);
    EXPECT_EQ(window.EyeCount(), c.stereo ? 2 : 1);
    EXPECT_EQ(window.RedLeft(), c.redLeft);
  }
  // A null store is accepted and leaves the built-in defaults in force, including the temporal
  // starting probe.
  InsonationWindow headless;
  headless.Start(nullptr);
  EXPECT_EQ(headless.RememberedWidth(), 480);
  EXPECT_EQ(headless.State().probe.px, -15.0f);
  EXPECT_EQ(headless.State().probe.ty, 34.0f);
  EXPECT_EQ(headless.State().probe.depth, 500);
  EXPECT_EQ(headless.CurrentApproach(), Approach::kTemporal);
  EXPECT_FALSE(headless.RightSide());
}

TEST(WindowStart, PlaceSetsUpAndShowReports) {
  InsonationWindow window;
  window.Start(nullptr);
  window.Place(2, 300);
  // With no settings to read, the requested size is the default 480 x 240. Place only queues the
  // request and a report; the window does not count as shown until Show.
  const WindowRequests placed = window.TakeRequests();
  EXPECT_TRUE(placed.place);
  EXPECT_EQ(placed.placeX, 2);
  EXPECT_EQ(placed.placeY, 300);
  EXPECT_EQ(placed.placeWidth, 480);
  EXPECT_EQ(placed.placeHeight, 240);
  EXPECT_TRUE(window.Report().View().starts_with("_arteria_L 1 MCA ")) << window.Report().View();
  EXPECT_FALSE(window.Shown());
  // Drops the report from Place, so both copies found below come from after this point.
  window.ClearReport();

  window.Show(true);
  EXPECT_TRUE(window.Shown());
  EXPECT_TRUE(window.TakeRequests().show);
  // The set-up and the show each report.
  const std::string text(window.TakeReport());
  EXPECT_EQ(text.find("_arteria_L 1 MCA "), 0u) << text;
  // Searching from index 1 skips the first copy, so a hit proves that a second report was appended
  // to it.
  EXPECT_NE(text.find("_arteria_L 1 MCA ", 1), std::string::npos) << text;
  window.ClearReport();
  window.Show(false);
  EXPECT_FALSE(window.Shown());
  EXPECT_TRUE(window.TakeRequests().hide);
}

// ---------------------------------------------------------------------------
// Layout

TEST(WindowLayout, CropOffsetsPerApproach) {
  struct Case {
    Approach approach;
    int width, height;
    int horizontal, vertical;
  };
  // At 480 x 240 the client area is 160 narrower and 300 lower than the 640 x 540 picture. How
  // much is cut at the left and top depends on the approach: Temporal takes 64 of the 160, Orbital
  // 96. Suboccipital keeps its vertical offset of 80 even at 600 high, where the picture fits.
  // Tiny differences vanish in whole pixels, as 639 x 539 shows.
  const Case cases[] = {
      {Approach::kTemporal, 480, 240, 64, 272},     {Approach::kTempPariet, 480, 240, 16, 300},
      {Approach::kOrbital, 480, 240, 96, 218},      {Approach::kSuboccipital, 480, 240, 80, 80},
      {Approach::kExtracranial, 480, 240, 80, 272}, {Approach::kTemporal, 640, 540, 0, 0},
      {Approach::kSuboccipital, 640, 600, 0, 80},   {Approach::kOrbital, 639, 539, 0, 0},
      {Approach::kOrbital, 630, 529, 6, 8},
  };
  for (const Case& c : cases) {
    const CropOffsets crop = ComputeCropOffsets(c.approach, c.width, c.height);
    EXPECT_EQ(crop.horizontal, c.horizontal) << ApproachName(c.approach) << " " << c.width;
    EXPECT_EQ(crop.vertical, c.vertical) << ApproachName(c.approach) << " " << c.height;
  }
}

TEST(WindowLayout, ViewOriginAndClipAreas) {
  struct Case {
    Approach approach;
    bool right;
    // probeY equals y0 except for Extracranial, where the probe sits 210 pixels below the view
    // origin (239 against 29).
    float x0, y0, probeY;
    // The saveUnder rectangles in this table are 400 x 480 and may reach past the client area, as
    // with right edge 652 or bottom 676. The right side mirrors the origin and probe area about
    // the width of 640: Temporal's x0 of 264 becomes 376, and its probe area 224..388 becomes
    // 252..416. Temp-Pariet's saveUnder is not such a mirror image, so its right-hand case needs
    // its own numbers.
    PixelRect probeArea, saveUnder;
  };
  // The full picture in a 640 x 540 client area.
  const Case cases[] = {
      {Approach::kTemporal, false, 264, 396, 396, {224, 276, 388, 368}, {64, 196, 464, 676}},
      {Approach::kTemporal, true, 376, 396, 396, {252, 276, 416, 368}, {176, 196, 576, 676}},
      {Approach::kTempPariet, false, 260, 392, 392, {160, 276, 388, 399}, {0, 192, 400, 672}},
      {Approach::kTempPariet, true, 380, 392, 392, {252, 276, 480, 399}, {252, 192, 652, 672}},
      {Approach::kOrbital, false, 370, 370, 370, {320, 242, 420, 380}, {170, 170, 570, 650}},
      {Approach::kSuboccipital, false, 320, 149, 149, {200, 100, 440, 209}, {120, 24, 520, 504}},
      {Approach::kExtracranial, false, 256, 29, 239, {136, 69, 376, 540}, {56, 39, 456, 519}},
  };
  auto same = [](const PixelRect& a, const PixelRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  for (const Case& c : cases) {
    const CropOffsets crop = ComputeCropOffsets(c.approach, 640, 540);
    const ApproachLayout l =
        LayOutApproach(c.approach, c.right, kDefaultPictureWidth, kDefaultPictureHeight, crop, 640, 540);
    const std::string what = std::string(ApproachName(c.approach)) + (c.right ? " right" : " left");
    EXPECT_FLOAT_EQ(l.x0, c.x0) << what;
    EXPECT_FLOAT_EQ(l.y0, c.y0) << what;
    EXPECT_FLOAT_EQ(l.probeY, c.probeY) << what;
    EXPECT_TRUE(same(l.probeArea, c.probeArea)) << what << ": " << l.probeArea.left << " " << l.probeArea.top
                                                << " " << l.probeArea.right << " " << l.probeArea.bottom;
    EXPECT_TRUE(same(l.saveUnder, c.saveUnder)) << what << ": " << l.saveUnder.left << " " << l.saveUnder.top;
  }
  // Suboccipital vessels show only in their band.
  const ApproachLayout sub =
      LayOutApproach(Approach::kSuboccipital, false, 640, 540, CropOffsets{0, 80}, 640, 540);
  EXPECT_EQ(sub.vesselArea.top, 100);
  EXPECT_EQ(sub.vesselArea.bottom, 130);
  // A deep crop pushes the probe area up against the control band and the left edge.
  const ApproachLayout cropped =
      LayOutApproach(Approach::kTemporal, false, 640, 540, CropOffsets{300, 400}, 340, 140);
  // Without a crop this area starts at left 224, top 276. Taking off 300 and 400 gives -76 and
  // -124, which are limited to 0 and to the lower edge of the control band, so that drawing stays
  // off the controls.
  EXPECT_EQ(cropped.probeArea.top, kControlBandHeight);
  EXPECT_EQ(cropped.probeArea.left, 0);
  EXPECT_EQ(cropped.saveUnder.left, 0);
  EXPECT_EQ(cropped.saveUnder.top, kControlBandHeight);
}

TEST_F(Window, SetUpUsesThePictureSizeAndClientArea) {
  EXPECT_EQ(window.Crop().horizontal, 64);
  EXPECT_EQ(window.Crop().vertical, 272);
  // The uncropped temporal origin (264, 396) less the crop (64, 272) gives (200, 124). The drag
  // and handle tests below build on this origin.
  EXPECT_FLOAT_EQ(window.State().x0, 200.0f);
  EXPECT_FLOAT_EQ(window.State().y0, 124.0f);
  // A picture 40 pixels narrower moves the origin left by half of that, from 200 to 180, and one
  // 40 pixels lower moves it up by the full 40, from 124 to 84. SetUpApproach() is called to bring
  // the new size into the layout.
  window.SetPictureSize(Approach::kTemporal, 600, 500);
  window.SetUpApproach();
  EXPECT_FLOAT_EQ(window.State().x0, 180.0f);
  EXPECT_FLOAT_EQ(window.State().y0, 84.0f);
}

TEST_F(Window, ResizeNarrowsWideWindowsAndSavesTheUsersSize) {
  // 700 is over the width limit, so a narrower size is requested and ClientWidth() already gives
  // 640. At 600 high the whole picture fits, hence no vertical crop.
  window.OnResized(700, 600, false);
  EXPECT_EQ(window.TakeRequests().resizeWidth, kMaxClientWidth);
  EXPECT_EQ(window.ClientWidth(), 640);
  EXPECT_EQ(window.Crop().vertical, 0);

  // The last argument marks a size chosen by the user. Saving waits for ten steps, so nine must
  // pass with neither a report nor a write.
  window.OnResized(500, 300, true);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Step(), "") << i;
  // count() rather than indexing, since operator[] would itself insert the key.
  EXPECT_EQ(settings.values.count("animadx="), 0u);
  // The tenth step sets the approach up again (its report comes next) and saves.
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(settings.values["animadx="], 500);
  EXPECT_EQ(settings.values["animady="], 300);
  EXPECT_TRUE(Step().starts_with("_arteria_L"));
  // The new width is 140 short of the picture's 640, and Temporal's two-fifths share of that is
  // 56.
  EXPECT_EQ(window.Crop().horizontal, 56);

  // Not saved for a size the program set.
  settings.values.clear();
  window.OnResized(450, 250, false);
  // Twelve steps go past the ten-step delay, so an empty store means no save at all and not one
  // still to come.
  for (int i = 0; i < 12; ++i) Step();
  EXPECT_TRUE(settings.values.empty());
}

// ---------------------------------------------------------------------------
// Command words

TEST_F(Window, TemporalFamilyIsRememberedAcrossApproaches) {
  Command("view1");
  EXPECT_EQ(window.CurrentApproach(), Approach::kTempPariet);
  window.RequestApproach('4');
  EXPECT_EQ(window.CurrentApproach(), Approach::kOrbital);
  // "side0" and "side1" choose the side and also leave Orbital for whichever of Temporal and
  // Temp-Pariet was used last, here Temp-Pariet.
  Command("side0");
  EXPECT_EQ(window.CurrentApproach(), Approach::kTempPariet);
  EXPECT_FALSE(window.RightSide());
  Command("side1");
  EXPECT_TRUE(window.RightSide());
  Command("initt0");  // only 1 is accepted
  EXPECT_EQ(window.CurrentApproach(), Approach::kTempPariet);
  // Goes to Temporal itself, not to the remembered family member, and resets the right side chosen
  // by "side1" to left.
  Command("initt1");
  EXPECT_EQ(window.CurrentApproach(), Approach::kTemporal);
  EXPECT_FALSE(window.RightSide());
  EXPECT_EQ(window.ComboText(), "Temporal");
}

TEST_F(Window, ViewWordsSelectApproaches) {
  struct Case {
    std::string_view command;
    Approach approach;
  };
  // Order matters: "view5" and "view0" follow "view1", so the Temp-Pariet expected for them is the
  // approach already current.
  const Case cases[] = {
      {"view2", Approach::kSuboccipital}, {"view3", Approach::kOrbital},
      {"view4", Approach::kExtracranial}, {"view1", Approach::kTempPariet},
      {"view5", Approach::kTempPariet},   {"view0", Approach::kTempPariet},
  };
  for (const Case& c : cases) {
    Command(c.command);
    EXPECT_EQ(window.CurrentApproach(), c.approach) << c.command;
  }
  EXPECT_TRUE(window.TakeRequests().bringToFront);
}

TEST_F(Window, ApproachGroupsKeepTheirProbe) {
  Command("dep450");
  Command("wtemp-10");
  // A copy, not a reference, because State() changes with the approach and these values are
  // compared after the return.
  const ProbeState temporal = window.State().probe;
  EXPECT_EQ(temporal.px, -10.0f);
  EXPECT_EQ(temporal.depth, 450);

  // Orbital has a probe of its own, starting at depth 500. A change of group restores a different
  // probe, and its depth is reported at the end of the text.
  const std::string orbital = Command("view3");
  EXPECT_TRUE(orbital.ends_with(" depth500")) << orbital;
  EXPECT_EQ(window.State().probe.px, 0.0f);
  EXPECT_EQ(window.State().probe.tx, 10.0f);

  const std::string back = Command("initt1");
  EXPECT_TRUE(back.ends_with(" depth450")) << back;
  EXPECT_EQ(window.State().probe.px, temporal.px);
  EXPECT_EQ(window.State().probe.py, temporal.py);
  EXPECT_EQ(window.State().probe.tx, temporal.tx);
  EXPECT_EQ(window.State().probe.ty, temporal.ty);
  EXPECT_EQ(window.State().probe.depth, 450);
  // Within the temporal family the probe stays where it is.
  EXPECT_EQ(Command("view1").find("depth"), std::string::npos);
}

TEST_F(Window, DepAndFlushEndTheCommand) {
  // "dep" is carried out and stops the scan, so "wtemp-30" after it is never reached and px keeps
  // its starting -15.
  EXPECT_EQ(Command("dep600_wtemp-30"), "_arteria_  0");
  EXPECT_EQ(window.State().probe.depth, 600);
  EXPECT_EQ(window.State().probe.px, -15.0f);

  window.DepthPlusButton();
  // "flush" throws away the waiting "depth+" and also ends the command, so "dep700" has no effect
  // and the depth stays 600.
  window.ExecuteWindowCommand("flush_dep700");
  EXPECT_TRUE(window.Report().Empty());
  EXPECT_EQ(window.State().probe.depth, 600);

  // With "dep" last, both words take effect.
  EXPECT_TRUE(Command("wtemp-30_dep500").starts_with("_arteria_"));
  EXPECT_EQ(window.State().probe.px, -30.0f);
  EXPECT_EQ(window.State().probe.depth, 500);
  Command("wtemp60");  // out of range
  EXPECT_EQ(window.State().probe.px, -30.0f);
}

TEST_F(Window, WindowEffectsBecomeRequests) {
  Command("threed1_beep");
  // Requests are collected apart from the report text, so they are still there after the step
  // inside Command().
  WindowRequests r = window.TakeRequests();
  EXPECT_TRUE(window.Stereo());
  EXPECT_TRUE(r.bringToFront);
  EXPECT_TRUE(r.centreOnOwner);
  EXPECT_TRUE(r.stereoChanged);
  EXPECT_TRUE(r.fullRedraw);
  Command("threed0");
  EXPECT_FALSE(window.Stereo());
}

TEST_F(Window, AtMost32TokensAndTheFirst255Characters) {
  std::string tokens;
  for (int i = 0; i < 31; ++i) tokens += "x_";
  // The 31 fillers make "view2" the 32nd token, the last one accepted. One more filler below
  // pushes "view3" out, and the approach stays Suboccipital.
  Command(tokens + "view2");
  EXPECT_EQ(window.CurrentApproach(), Approach::kSuboccipital);
  Command(tokens + "x_view3");  // the 33rd token
  EXPECT_EQ(window.CurrentApproach(), Approach::kSuboccipital);

  // A keyword that runs past character 255 is cut there.
  Command("x_" + std::string(240, 'a') + "view3");
  EXPECT_EQ(window.CurrentApproach(), Approach::kOrbital);
  Command("x_" + std::string(250, 'a') + "view4");
  EXPECT_EQ(window.CurrentApproach(), Approach::kOrbital);
}

// ---------------------------------------------------------------------------
// Target and approach requests

TEST_F(Window, TargetAimsOnTheThirdStepAfterItsToken) {
  // Called directly because Command() would use up the first of the three steps. The token leaves
  // no report of its own; the aim produces it when the countdown ends.
  window.ExecuteWindowCommand("*ACA40}");
  EXPECT_TRUE(window.Report().Empty());
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(Step(), "");
  const std::string aimed = Step();
  EXPECT_TRUE(aimed.starts_with("_arteria_L 1 ACA ")) << aimed;
  EXPECT_NE(aimed.find(" depth"), std::string::npos) << aimed;
}

TEST_F(Window, TargetAimsOnTheFifthStepAfterAnApproachRequest) {
  // The request starts a five-step countdown, and the target token that follows does not shorten
  // it to three.
  window.RequestApproach('3');
  EXPECT_TRUE(window.RightSide());
  window.ExecuteWindowCommand("*ACA40}");
  // The set-up's own report goes first.
  EXPECT_TRUE(Step().starts_with("_arteria_R "));
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(Step(), "") << i;
  const std::string aimed = Step();
  EXPECT_TRUE(aimed.starts_with("_arteria_R ")) << aimed;
  EXPECT_NE(aimed.find(" ACA "), std::string::npos) << aimed;
}

TEST_F(Window, ApproachRequests) {
  // Already there: nothing at all.
  window.RequestApproach('2');
  EXPECT_TRUE(window.Report().Empty());
  EXPECT_EQ(window.State().target.countdown, 0);

  struct Case {
    char c;
    Approach approach;
    bool right;
  };
  // The cases run in sequence on one window, each starting from the state the previous one left.
  // '8' follows a right-sided request and still ends on the left, and 'x' follows '2', so it is
  // expected to leave things as they are.
  const Case cases[] = {
      {'5', Approach::kOrbital, true},       {'B', Approach::kExtracranial, false},
      {'7', Approach::kExtracranial, true},  {'C', Approach::kExtracranial, true},
      {'8', Approach::kSuboccipital, false}, {'2', Approach::kTemporal, false},
      {'x', Approach::kTemporal, false},     {'1', Approach::kTemporal, true},
  };
  for (const Case& c : cases) {
    window.RequestApproach(c.c);
    EXPECT_EQ(window.CurrentApproach(), c.approach) << c.c;
    EXPECT_EQ(window.RightSide(), c.right) << c.c;
    Step();
  }
  // The window is shown: it comes to the front.
  EXPECT_TRUE(window.TakeRequests().bringToFront);
}

TEST_F(Window, SuboccipitalRequestsAlwaysRestartTheCountdown) {
  window.RequestApproach('8');
  Step();
  // One step took the set-up's report and five more let the countdown run out. The ASSERT then
  // makes sure that the 5 seen below comes from the repeated request.
  for (int i = 0; i < 5; ++i) Step();
  ASSERT_EQ(window.State().target.countdown, 0);
  window.RequestApproach('8');
  EXPECT_EQ(window.State().target.countdown, 5);
  // Same flag word: no new set-up and no report.
  EXPECT_TRUE(window.Report().Empty());
}

// ---------------------------------------------------------------------------
// Controls and idle work

TEST_F(Window, ManualAdjustmentIsReportedWhenIdle) {
  // The button puts in its own word at once. The "dirt+" notice waits for an idle step, appears on
  // the step after it, and is given once, not on later idle steps.
  window.DepthPlusButton();
  EXPECT_EQ(Step(), "depth+");
  EXPECT_EQ(Step(), "");  // idle: "dirt+" goes in
  EXPECT_EQ(Step(), "dirt+");
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(Step(), "");

  // A successful aim clears it.
  window.ExecuteWindowCommand("*MCA50}");
  Step();
  Step();
  // The aim falls on the third step after the token. It clears the flag, but "dirt-" again needs
  // one idle step before it shows up.
  EXPECT_TRUE(Step().starts_with("_arteria_"));
  EXPECT_FALSE(window.ManualAdjustment());
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(Step(), "dirt-");
}

TEST_F(Window, ButtonsPutTheirWords) {
  window.DepthMinusButton();
  window.DepthPlusButton();
  // Depth words are appended to each other in the order pressed. The help and close words replace
  // what is waiting, so the "depth+" pressed before each of them does not appear.
  EXPECT_EQ(Step(), "depth-depth+");
  window.DepthPlusButton();
  window.HelpButton();
  EXPECT_EQ(Step(), "h_tour_1.htm");
  window.DepthPlusButton();
  window.CloseBox();
  EXPECT_EQ(Step(), "close");
}

TEST_F(Window, NextApproachAndComboSelection) {
  // The button cycles through five approaches. Starting from Temporal, the fifth press comes back
  // to it.
  const Approach order[] = {Approach::kTempPariet, Approach::kOrbital, Approach::kSuboccipital,
                            Approach::kExtracranial, Approach::kTemporal};
  for (Approach a : order) {
    window.NextApproachButton();
    EXPECT_EQ(window.CurrentApproach(), a);
    EXPECT_TRUE(window.ManualAdjustment());
    Step();
  }
  window.SelectComboText("Orbital");
  EXPECT_EQ(window.CurrentApproach(), Approach::kTemporal);  // applied by the idle work
  // The report is empty, yet this same step applies the selection. The set-up's report then waits
  // for the next step.
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(window.CurrentApproach(), Approach::kOrbital);
  // The idle work runs only on a step that finds the report empty.
  auto settle = [this] {
    // Stops at the first empty step, which is the one that applies the selection. The limit of
    // five keeps a report that never ran dry from looping forever.
    for (int i = 0; i < 5 && !Step().empty(); ++i) {
    }
  };
  window.SelectComboText("Temp-Pariet");
  settle();
  EXPECT_EQ(window.CurrentApproach(), Approach::kTempPariet);
  window.SelectComboText("Suboccipital");
  settle();
  EXPECT_EQ(window.CurrentApproach(), Approach::kSuboccipital);
  // No side under Suboccipital.
  window.SelectSide(true);
  EXPECT_FALSE(window.RightSide());
  window.SelectComboText("Temporal");
  settle();
  EXPECT_EQ(window.CurrentApproach(), Approach::kTemporal);
  window.SelectSide(true);
  EXPECT_TRUE(window.RightSide());
  EXPECT_TRUE(window.TakeRequests().focusToWindow);
}

TEST_F(Window, StereoBoxesSaveTheirSettings) {
  window.SetRedLeftCheckBox(true);  // hidden while stereo is off: nothing saved
  EXPECT_EQ(settings.values.count("redleft="), 0u);
  window.DepthPlusButton();
  window.SetStereoCheckBox(true);
  // The "depth+" pressed just before must not come ahead of "3don", so a pending depth word does
  // not survive the stereo change.
  EXPECT_TRUE(Step().starts_with("3don_arteria_L "));
  EXPECT_EQ(settings.values["anaglyph="], 1);
  window.SetRedLeftCheckBox(false);
  EXPECT_EQ(settings.values["redleft="], 0);
  window.SetStereoCheckBox(false);
  EXPECT_TRUE(Step().starts_with("3doff"));
  EXPECT_EQ(settings.values["anaglyph="], 0);
}

TEST(WindowStereo, LowColourDepthWarnsOnce) {
  InsonationWindow window;
  // 15 bits still allow stereo but call for a warning. Taking the requests after the first use
  // clears the flag, so the second check can only see a new warning.
  window.Start(nullptr, 15);
  window.SetStereoCheckBox(true);
  EXPECT_TRUE(window.TakeRequests().stereoWarning);
  window.SetStereo(false);
  window.SetStereoCheckBox(true);
  EXPECT_FALSE(window.TakeRequests().stereoWarning);
}

// ---------------------------------------------------------------------------
// Probe drags

TEST_F(Window, HandlesLieOnTheProbe) {
  // Tilt (0, 34): the beam steps 1.36 pixels down per millimetre.
  const ScreenPoint move = window.MoveHandle();
  // Origin (200, 124) plus the starting probe position (-15, 0).
  EXPECT_FLOAT_EQ(move.x, 185.0f);
  EXPECT_FLOAT_EQ(move.y, 124.0f);
  const ScreenPoint tilt = window.TiltHandle();
  EXPECT_NEAR(tilt.x, 185.0f, 1e-4);
  // The tilt handle lies 31 mm along the beam: 31 x 1.36 is 42.16, so it sits at about y = 166.
  EXPECT_NEAR(tilt.y, 124.0f + 31.0f * 1.36f, 0.01f);

  EXPECT_EQ(window.HandleNear(185, 166), ProbeHandle::kTilt);
  EXPECT_EQ(window.HandleNear(185, 150), ProbeHandle::kTilt);  // near both: tilt first
  // 12 right and about 12 below is some 17 pixels away and counts; 15 right and 14 below is about
  // 20 and does not. Away from the tilt handle, the move handle reaches 40 pixels: x = 145 is
  // exactly 40 from 185 and is taken, 144 is not.
  EXPECT_EQ(window.HandleNear(197, 178), ProbeHandle::kTilt);
  EXPECT_EQ(window.HandleNear(200, 180), ProbeHandle::kNone);
  EXPECT_EQ(window.HandleNear(205, 186), ProbeHandle::kNone);  // inside the square, outside the circle
  EXPECT_EQ(window.HandleNear(185, 90), ProbeHandle::kMove);
  EXPECT_EQ(window.HandleNear(145, 124), ProbeHandle::kMove);
  EXPECT_EQ(window.HandleNear(144, 124), ProbeHandle::kNone);
}

TEST_F(Window, TiltDragFollowsTheMouseOncePerStep) {
  ASSERT_EQ(window.BeginDrag(185, 166), DragMode::kTilt);
  // Half a unit of tilt per pixel: 10 right takes tx from 0 to 5, and 4 down takes ty from 34 to
  // 36.
  EXPECT_TRUE(window.DragTo(195, 170));
  EXPECT_FLOAT_EQ(window.State().probe.tx, 5.0f);
  EXPECT_FLOAT_EQ(window.State().probe.ty, 36.0f);
  EXPECT_TRUE(window.Report().View().starts_with("_arteria_"));
  // No tick since: not acted on now, but at the next main step, so that the
  // probe ends where the mouse did.
  EXPECT_FALSE(window.DragTo(175, 170));
  EXPECT_TRUE(window.DragPending());
  EXPECT_FLOAT_EQ(window.State().probe.tx, 5.0f);
  Step();
  EXPECT_FALSE(window.DragPending());
  // Measured from the last point acted on: 195 to 175 is 20 pixels left, so tx falls by 10, from 5
  // to -5.
  EXPECT_FLOAT_EQ(window.State().probe.tx, -5.0f);
  // Where the last event already was: not acted on.
  EXPECT_FALSE(window.DragTo(175, 170));
  Step();
  EXPECT_TRUE(window.DragTo(176, 170));
  EXPECT_FLOAT_EQ(window.State().probe.tx, -4.5f);
  Step();
  EXPECT_TRUE(window.DragTo(176, 400));
  // 230 pixels down would add 115 to 36; the tilt stops at 75.
  EXPECT_FLOAT_EQ(window.State().probe.ty, 75.0f);  // kept within the tilt range
  window.EndDrag();
  EXPECT_EQ(window.Drag(), DragMode::kNone);
  EXPECT_FALSE(window.DragTo(100, 100));
}

TEST_F(Window, TiltDragIsMirroredOnTheRight) {
  window.SelectSide(true);
  Step();
  const ScreenPoint tilt = window.TiltHandle();
  // The cast drops the fraction of a pixel. That does no harm, since the grip only has to be near
  // the handle and the drag counts distance from its starting point.
  const int x = static_cast<int>(tilt.x), y = static_cast<int>(tilt.y);
  ASSERT_EQ(window.BeginDrag(x, y), DragMode::kTilt);
  EXPECT_TRUE(window.DragTo(x + 10, y));
  // On the right side x runs the other way, so the same 10 pixels to the right lower tx by 5.
  EXPECT_FLOAT_EQ(window.State().probe.tx, -5.0f);
}

TEST_F(Window, MoveDragCarriesTheTiltAndStaysInTheGroupsLimits) {
  ASSERT_EQ(window.BeginDrag(185, 124), DragMode::kMove);
  EXPECT_TRUE(window.DragTo(195, 129));
  // A reference, so the checks further down see the values after each later drag.
  const ProbeState& p = window.State().probe;
  // The position follows the mouse pixel for pixel: 10 right takes px from -15 to -5, and 5 down
  // takes py from 0 to 5.
  EXPECT_FLOAT_EQ(p.px, -5.0f);
  EXPECT_FLOAT_EQ(p.py, 5.0f);
  // m = 250 / depth = 0.5 at depth 500.
  EXPECT_FLOAT_EQ(p.tx, 5.0f);
  EXPECT_FLOAT_EQ(p.ty, 36.5f);
  EXPECT_TRUE(window.ManualAdjustment());

  Step();
  EXPECT_TRUE(window.DragTo(500, 0));
  EXPECT_FLOAT_EQ(p.px, 40.0f);
  EXPECT_FLOAT_EQ(p.py, -60.0f);
  // The tilt follows the distance the probe really moved, not the mouse. The mouse went 305 right
  // and 129 up, but the limits let px gain only 45 and py lose only 65, so tx rises by 22.5 and ty
  // falls by 32.5.
  EXPECT_FLOAT_EQ(p.tx, 5.0f + 0.5f * 45.0f);
  EXPECT_FLOAT_EQ(p.ty, 36.5f - 0.5f * 65.0f);
  window.EndDrag();

  // At 40 mm and less the tilt follows by 0.42.
  Command("dep400");
  const ScreenPoint move = window.MoveHandle();
  // Copied by value, because p.tx changes during the drag below.
  const float tx = p.tx;
  ASSERT_EQ(window.BeginDrag(static_cast<int>(move.x), static_cast<int>(move.y)), DragMode::kMove);
  Step();
  EXPECT_TRUE(window.DragTo(static_cast<int>(move.x) - 10, static_cast<int>(move.y)));
  EXPECT_FLOAT_EQ(p.px, 30.0f);
  // At depth 400, 250 / 400 would give 0.625; the factor is held at 0.42, so 10 pixels to the left
  // take 4.2 off tx.
  EXPECT_FLOAT_EQ(p.tx, tx - 4.2f);
}

// ---------------------------------------------------------------------------
// Projection

TEST_F(Window, ProjectionPerSideAndView) {
  const float x0 = window.State().x0, y0 = window.State().y0;
  // From the temporal side the third coordinate does not shift the point, so 99 leaves no trace in
  // x or y. It counts only for depth, where 100 becomes 100 - 180 = -80.
  ScreenPoint p = window.Project(10, -20, 99);
  EXPECT_FLOAT_EQ(p.x, x0 + 10);
  EXPECT_FLOAT_EQ(p.y, y0 - 20);
  EXPECT_FLOAT_EQ(window.DepthCoordinate(0, 0, 100), -80.0f);

  Command("side1");
  p = window.Project(10, -20, 99);
  // The right side mirrors x about the origin. x0 is read again here because the change of side
  // moves it.
  EXPECT_FLOAT_EQ(p.x, window.State().x0 - 10);

  Command("view1");  // Temp-Pariet looks from -0.4, 0.3
  const InsonationState& s = window.State();
  p = window.Project(0, 0, 100);
  // The turned view makes depth shift the point: 100 units move it about 39 pixels left and 30
  // down. In return, 10 units sideways change the depth coordinate by about 3.9, from -180 to
  // about -176.1.
  EXPECT_NEAR(p.x, s.x0 + 100 * std::sin(-0.4f), 1e-3);
  EXPECT_NEAR(p.y, s.y0 + 100 * std::sin(0.3f), 1e-3);
  EXPECT_NEAR(window.DepthCoordinate(10, 0, 0), -10 * std::sin(-0.4f) - 180, 1e-3);
}

}  // namespace
}  // namespace sonavi::anatomy
