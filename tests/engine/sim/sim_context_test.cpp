/*
 * Runs a simulation context against recording fakes and checks the calls it makes on its panels,
 * in order and with arguments, together with the state left in the model, the instrument and the
 * sample ring. The fixture builds a context and hands it the fakes; the first timer tick then
 * performs start-up, and later ticks or direct main steps do the work under test. Most
 * expectations read one shared call log, so a test clears it, directly or through a helper, before
 * the step whose calls it wants to see alone. Tables of cases cover limits and timing rules, and
 * some counters are preset so that a rare event falls on the very next step. Sound comes from
 * manual devices whose play position the test sets, which keeps pacing independent of real time.
 */
#include "sim/sim_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "doppler/manual_sound_buffer.h"
#include "engine/sim/fake_panels.h"

namespace sonavi::sim {
namespace {

using testing::FakePanels;

// The 120 sits above the low 16 bits, so one notch is 7864320 and an int holds the sum of 273 of
// them but not of 274.
constexpr int kNotch = 120 * 65536;  // one wheel notch upward, as the platform reports it

// Settings held in memory, so a test decides which keys exist.
class FakeSettings : public SettingsStore {
 public:
  // A missing key leaves the value untouched, so the default the caller put there survives. The
  // table rows without a stored width depend on this.
  void ReadInt(std::string_view key, int& value) const override {
    if (const auto it = values.find(std::string(key)); it != values.end()) value = it->second;
  }
  void WriteInt(std::string_view key, int value) override { values[std::string(key)] = value; }
  std::map<std::string, int> values;
};

// A sound system without a driver.
class NoDriverFactory : public doppler::SoundDeviceFactory {
 public:
  doppler::SoundDeviceError CreateDevice() override { return doppler::SoundDeviceError::kNoDriver; }
  bool SetNormalCooperation() override { return true; }
  // Leaves the failure argument as the caller set it; the null result is the only sign here.
  std::unique_ptr<doppler::SoundBuffer> CreateBuffer(doppler::SoundBufferFailure&) override {
    return nullptr;
  }
  void ReleaseDevice() override {}
};

class SimContextTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(1280, 1024); }

  // Builds a fresh context on the same fakes, so whatever a test has set on the fakes stays in
  // force. The panels must be handed over before the first tick because start-up already calls
  // them. Anything else set on the earlier context, such as settings or sound devices, is lost.
  void Make(int width, int height) {
    context = std::make_unique<CSimContext>(width, height);
    context->panels = fakes.All();
  }

  // The first tick: start-up and one main step. The log starts empty after it.
  void StartUp() {
    context->OnTimerTick();
    fakes.log.Clear();
  }

  // Main steps run by one tick (each step lets the textbook idle once).
  int StepsOfOneTick() {
    // Limits the count to this tick. Entries from earlier ticks are gone afterwards, so a test has
    // to read them first.
    fakes.log.Clear();
    context->OnTimerTick();
    return fakes.log.Count("textbook.IdleWork()");
  }

  // Returns the log up to and including the first entry equal to the given one. If that entry was
  // not logged, the whole log comes back, and a failing comparison then shows everything that
  // happened.
  std::vector<std::string> EntriesUpTo(std::string_view last) const {
    std::vector<std::string> out;
    for (const std::string& e : fakes.log.entries) {
      out.push_back(e);
      if (e == last) break;
    }
    return out;
  }

  // Reads the depth at the moment of the call, so a test must call it after the step that changes
  // the depth. A displayed depth of 502 tenths of a millimetre gives dep502_.
  std::string DepthCommand() const {
    return "insonation.ExecuteWindowCommand(dep" +
           std::to_string(doppler::DisplayedDepthTenths(context->instrument.settings.depth)) + "_)";
  }

  // Declared before the context so that it is destroyed after it; the context works on these fakes
  // for its whole life.
  FakePanels fakes;
  std::unique_ptr<CSimContext> context;
};

// ---- Start-up ----

TEST_F(SimContextTest, StartUpCreatesPlacesAndShowsInOrder) {
  context->OnTimerTick();
  const std::vector<std::string> expected = {
      "view.CreateSharedObjects()",
      "insonation.Create()",
      "timerBar.Create()",
      "timerBar.Show(1)",
      "instrument.Create()",
      "instrument.PlaceAt(0,84)",
      "instrument.ShowEvents(0)",
      "anatomy.Create()",
      "anatomy.PlaceAt(1,371)",
      "anatomy.Show(1)",
      "textbook.Create()",
      "trend.Create()",
      "trend.PlaceAt(20,320)",
      "textbook.SetTextbookWidth(600,992)",
      "textbook.Show(1)",
      "textbook.Activate()",
      "textbook.BuildContents()",
      "textbook.OpenPage(Sonavi.htm)",
      "instrument.ShowEvents(0)",
      "insonation.ExecuteWindowCommand(dep502_)",  // the geometry learns the start depth
      "insonation.Show(0)",
      "view.Beep()",
      "view.SetTimerInterval(80)",
      "instrument.Show(1)",
  };
  // The same tick goes on into a main step, so the comparison stops at the entry that ends
  // start-up.
  EXPECT_EQ(EntriesUpTo("instrument.Show(1)"), expected);
  EXPECT_FALSE(context->startUpPending);
  EXPECT_TRUE(context->panelState.flags.instrument);
  EXPECT_TRUE(context->panelState.flags.textbook);
  // The instrument starts at 50 mm: 48 from its initialisation, one step deeper here.
  EXPECT_EQ((doppler::DisplayedDepthTenths(context->instrument.settings.depth) + 5) / 100, 5);
  // The model has already run, which shows that the first tick does not stop after start-up.
  EXPECT_GT(context->model->modelCallCount, 0u);
  // "Doppler Spectra" after start-up only toggles the instrument.
  fakes.log.Clear();
  // The instrument is visible by now, so the toggle hides it, and the single log entry proves that
  // nothing is created or placed a second time.
  context->StartSimulation();
  EXPECT_EQ(fakes.log.entries, std::vector<std::string>{"instrument.Show(0)"});
}

// A timer that cannot be installed is not fatal: the warning comes between the timer request and
// the showing of the instrument, which still happens.
TEST_F(SimContextTest, StartUpWarnsWhenTheTimerCannotBeInstalledAndGoesOn) {
  fakes.view.timerWorks = false;
  context->OnTimerTick();
  const std::vector<std::string> tail = {"view.SetTimerInterval(80)",
                                         "view.ShowWarning( SYSTEM ERROR|Cannot Install Timer)",
                                         "instrument.Show(1)"};
  const std::vector<std::string> got = EntriesUpTo("instrument.Show(1)");
  // Stops here on a short log, as the iterator arithmetic below would otherwise step before the
  // beginning.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()), tail);
}

// The rows fit limits of 320 and 640 pixels: a stored 300 becomes 320, a stored 700 becomes 640,
// and 500 is kept.
struct TextbookWidthCase {
  int screenWidth;
  int stored;  // exploredx=; -1 = no key
  int width;
};

// The fixture already derives from testing::Test, so the parameter is mixed in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class TextbookWidthTable : public SimContextTest, public ::testing::WithParamInterface<TextbookWidthCase> {};

TEST_P(TextbookWidthTable, ComesFromTheSettingsWithinLimits) {
  const TextbookWidthCase c = GetParam();
  // Has to come before the settings are attached, because it replaces the context they are
  // attached to.
  Make(c.screenWidth, 1024);
  FakeSettings settings;
  if (c.stored >= 0) settings.values["exploredx="] = c.stored;
  context->settings = &settings;
  // Ticks directly instead of calling StartUp, which would clear the width call from the log.
  context->OnTimerTick();
  EXPECT_TRUE(fakes.log.Has("textbook.SetTextbookWidth(" + std::to_string(c.width) + ",992)"));
}

INSTANTIATE_TEST_SUITE_P(Widths, TextbookWidthTable,
                         ::testing::Values(TextbookWidthCase{1280, -1, 600}, TextbookWidthCase{1920, -1, 640},
                                           TextbookWidthCase{600, -1, 320}, TextbookWidthCase{1280, 500, 500},
                                           TextbookWidthCase{1280, 300, 320},
                                           TextbookWidthCase{1280, 700, 640}));

// A failed device costs one warning and leaves audio marked not ready, while start-up runs on to
// showing the instrument.
TEST_F(SimContextTest, AudioThatCannotOpenIsReportedAndLeftOut) {
  NoDriverFactory devices;
  context->soundDevices = &devices;
  context->OnTimerTick();
  EXPECT_TRUE(fakes.log.Has("view.ShowWarning( Audio System Error|Audio Driver Not Found)"));
  EXPECT_FALSE(context->audioReady);
  EXPECT_TRUE(fakes.log.Has("instrument.Show(1)"));
}

TEST_F(SimContextTest, AudioStartsOnTheFirstStepThatReachesTheModel) {
  doppler::ManualSoundDeviceFactory devices;
  context->soundDevices = &devices;
  // Keeps the first tick from reaching the model. The device is opened in start-up, but its buffer
  // stays silent until a step gets as far as the model.
  fakes.anatomy.painted = false;
  context->OnTimerTick();
  ASSERT_TRUE(context->audioReady);
  ASSERT_NE(devices.buffer(), nullptr);
  EXPECT_FALSE(devices.buffer()->IsPlaying());
  fakes.anatomy.painted = true;
  context->OnTimerTick();
  EXPECT_TRUE(devices.buffer()->IsPlaying());
  EXPECT_TRUE(context->audioPlaying);
}

// ---- The tick ----

TEST_F(SimContextTest, NoModelWorkBeforeTheAnatomyDisplayHasPainted) {
  // An unpainted anatomy display holds back the model and the spectral columns, while the textbook
  // still gets its idle work.
  fakes.anatomy.painted = false;
  for (int i = 0; i < 5; ++i) context->OnTimerTick();
  EXPECT_EQ(context->model->modelCallCount, 0u);
  EXPECT_GT(fakes.log.Count("textbook.IdleWork()"), 0);
  EXPECT_FALSE(fakes.log.Has("instrument.ShowBatch()"));
  fakes.anatomy.painted = true;
  // Makes the next tick run a single main step. It is the sixth tick, a multiple of three, and
  // with two main steps the model would be called 14 times instead of 7.
  context->thirdTickCounter = 0;
  context->OnTimerTick();
  EXPECT_EQ(context->model->modelCallCount, static_cast<unsigned>(kSubStepsPerMainStep));
}

// There is no StartUp call here, so tick 1 is the start-up tick itself and counts as the first of
// three.
TEST_F(SimContextTest, WithoutAudioEveryThirdTickRunsOneMoreStep) {
  std::vector<int> steps;
  for (int tick = 1; tick <= 9; ++tick) steps.push_back(StepsOfOneTick());
  EXPECT_EQ(steps, (std::vector<int>{1, 1, 2, 1, 1, 2, 1, 1, 2}));
}

struct ExtraStepCase {
  int lagBytes;  // play position behind the next write when the step feeds
  int steps;
};

class ExtraStepTable : public SimContextTest, public ::testing::WithParamInterface<ExtraStepCase> {};

// Covers both ends of the accepted lag: 1000 bytes asks for an extra step, 8000 and 59000 do not,
// and 61000 does again.
TEST_P(ExtraStepTable, AShortStreamAddsOneStep) {
  doppler::ManualSoundDeviceFactory devices;
  context->soundDevices = &devices;
  StartUp();
  // Three ticks span a full period of the third-tick rule, so the rows expecting one step also
  // show that this rule rests while sound is running.
  for (int tick = 0; tick < 3; ++tick) {
    // The mask wraps the position into a buffer of 131072 bytes. A write position of 500 with a
    // lag of 1000 gives -500, which becomes 130572.
    const int position = (context->instrument.audio.WritePositionBytes() - GetParam().lagBytes) & 0x1FFFF;
    devices.buffer()->SetPlayPosition(position);
    EXPECT_EQ(StepsOfOneTick(), GetParam().steps) << "tick " << tick;
    // The request is used up within the tick; left standing, it would add a step to the next tick
    // whatever the lag.
    EXPECT_FALSE(context->instrument.audio.ExtraStepRequested());
  }
}

INSTANTIATE_TEST_SUITE_P(Lags, ExtraStepTable,
                         ::testing::Values(ExtraStepCase{1000, 2}, ExtraStepCase{8000, 1},
                                           ExtraStepCase{59000, 1}, ExtraStepCase{61000, 2}));

struct SpeedUpCase {
  int clearedAtStep;  // the flag is cleared at the start of this main step; 0 = never
  int steps;
  unsigned modelCalls;
};

class SpeedUpTable : public SimContextTest, public ::testing::WithParamInterface<SpeedUpCase> {};

// A tick in speed-up runs up to 20 loop steps and then the ordinary step. Spectral columns return
// with the step in which the flag is cleared: for a clearing at step 5 of 6, steps 5 and 6 show
// one batch each, so the count is 6 - 5 + 1 = 2.
TEST_P(SpeedUpTable, StopsAfterTheStepThatSawTheFlagCleared) {
  const SpeedUpCase c = GetParam();
  StartUp();
  // Keeps the extra third-tick step out of the counts.
  context->thirdTickCounter = 0;
  int step = 0;
  // Idle work comes at the start of a main step, before the number of sub-steps is chosen.
  // Clearing the flag here therefore already gives that same step 7 sub-steps instead of 24.
  fakes.textbook.onIdleWork = [&] {
    if (++step == c.clearedAtStep) context->SetSpeedUp(false);
  };
  context->SetSpeedUp(true);
  // Start-up has called the model already, so only the difference is compared.
  const unsigned before = context->model->modelCallCount;
  EXPECT_EQ(StepsOfOneTick(), c.steps);
  EXPECT_EQ(context->model->modelCallCount - before, c.modelCalls);
  // No spectral columns in speed-up.
  EXPECT_EQ(fakes.log.Count("instrument.ShowBatch()"),
            c.clearedAtStep == 0 ? 0 : c.steps - c.clearedAtStep + 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, SpeedUpTable,
                         ::testing::Values(
                             // 20 steps of the loop and the ordinary step, all of 24 sub-steps.
                             SpeedUpCase{0, 21, 21 * 24},
                             // Cleared in the loop's first step: that step and the ordinary one.
                             SpeedUpCase{1, 2, 7 + 7}, SpeedUpCase{5, 6, 4 * 24 + 7 + 7},
                             // Cleared in the ordinary step after the loop.
                             SpeedUpCase{21, 21, 20 * 24 + 7}));

// The end of a timed speed-up also has to clear the box in the timer bar. The context does this by
// leaving a request there, which is what the two pending values check.
TEST_F(SimContextTest, ATimedSpeedUpEndsAtTheEndOfTheTick) {
  StartUp();
  context->StartSpeedUp();
  EXPECT_TRUE(context->SpeedUp());
  EXPECT_EQ(context->timerBar.PendingSpeedUpRequest(), kSpeedUpBoxSet);
  // Shortens the countdown so that a single tick uses it up.
  context->model->speedUpCountdown = 1;
  context->OnTimerTick();
  EXPECT_FALSE(context->SpeedUp());
  EXPECT_EQ(context->timerBar.PendingSpeedUpRequest(), kSpeedUpBoxClear);
  EXPECT_EQ(context->model->speedUpCountdown, 0);
}

// An empty list of calls means the request must not touch the timer at all.
struct IntervalCase {
  int requested;
  std::vector<std::string> calls;
};

class IntervalTable : public SimContextTest, public ::testing::WithParamInterface<IntervalCase> {};

// The second tick shows that a request is dropped once handled: 40 sets the timer once, not twice,
// and 0 goes back to -1, meaning nothing pending, without a call.
TEST_P(IntervalTable, IsAppliedOnceAndZeroOnlyClears) {
  // Takes the timer call of start-up out of the log, which would otherwise count as a further
  // call.
  StartUp();
  context->RequestTimerInterval(GetParam().requested);
  context->OnTimerTick();
  context->OnTimerTick();
  EXPECT_EQ(fakes.log.Of("view.SetTimerInterval"), GetParam().calls);
  EXPECT_EQ(context->requestedInterval, -1);
}

INSTANTIATE_TEST_SUITE_P(Requests, IntervalTable,
                         ::testing::Values(IntervalCase{0, {}}, IntervalCase{-1, {}},
                                           IntervalCase{40, {"view.SetTimerInterval(40)"}},
                                           IntervalCase{20, {"view.SetTimerInterval(20)"}}));

// A delay of 1 shows the picture on the first tick and 2 on the second; 0 means nothing is
// waiting, not that it is shown at once.
struct WallpaperCase {
  int delay;
  int shownOnTick;  // 0 = not within three ticks
};

class WallpaperTable : public SimContextTest, public ::testing::WithParamInterface<WallpaperCase> {};

TEST_P(WallpaperTable, ShowsWhenTheDelayRunsOut) {
  StartUp();
  context->wallpaper.name = "z_willis.bmp";
  context->wallpaper.x = 300;
  context->wallpaper.y = 20;
  context->wallpaper.zoom = 500;
  context->wallpaper.delay = GetParam().delay;
  int shownOn = 0;
  for (int tick = 1; tick <= 3; ++tick) {
    // Cleared on each pass so that an entry can be tied to its tick.
    fakes.log.Clear();
    context->OnTimerTick();
    if (fakes.log.Has("view.ShowBackground(z_willis.bmp,300,20,500)")) {
      EXPECT_EQ(shownOn, 0) << "shown twice";
      shownOn = tick;
    }
  }
  EXPECT_EQ(shownOn, GetParam().shownOnTick);
}

INSTANTIATE_TEST_SUITE_P(Delays, WallpaperTable,
                         ::testing::Values(WallpaperCase{1, 1}, WallpaperCase{2, 2}, WallpaperCase{0, 0}));

// The rows fit the screen height less 820, held at zero: 1024 gives 204, 820 gives 0, and 700
// gives 0 where the difference would be -120.
struct SplashCase {
  int screenHeight;
  int pictureY;
};

class SplashTable : public SimContextTest, public ::testing::WithParamInterface<SplashCase> {};

// The ticks match a countdown from 40 that loses one per tick: the eighth tick brings it to 32 and
// lowers the PRF, and the fortieth brings it to 0 and shows the picture.
TEST_P(SplashTable, LowersThePrfOnceAndShowsTheBackgroundPicture) {
  Make(1280, GetParam().screenHeight);
  fakes.anatomy.painted = false;  // the countdown does not need the model
  // Start-up is part of tick 1, so the log must not be cleared with StartUp here; that would use
  // up a tick and shift the numbering.
  for (int tick = 1; tick <= 7; ++tick) context->OnTimerTick();
  EXPECT_EQ(context->instrument.settings.prf, 7000);
  context->OnTimerTick();  // the countdown reaches 32
  EXPECT_EQ(context->instrument.settings.prf, 6000);
  fakes.log.Clear();
  for (int tick = 9; tick <= 39; ++tick) context->OnTimerTick();
  EXPECT_TRUE(fakes.log.Of("view.ShowBackground").empty());
  context->OnTimerTick();
  EXPECT_EQ(fakes.log.Of("view.ShowBackground"),
            std::vector<std::string>{"view.ShowBackground(z_tcd.bmp,300," +
                                     std::to_string(GetParam().pictureY) + ",1000)"});
  // One tick beyond the end shows that neither the picture nor the PRF change is repeated.
  context->OnTimerTick();
  EXPECT_EQ(fakes.log.Of("view.ShowBackground").size(), 1u);
  EXPECT_EQ(context->instrument.settings.prf, 6000);
}

INSTANTIATE_TEST_SUITE_P(Screens, SplashTable,
                         ::testing::Values(SplashCase{1024, 204}, SplashCase{820, 0}, SplashCase{700, 0}));

// ---- The mouse wheel ----

struct WheelCase {
  std::vector<int> notches;  // +1 up, -1 down, in arrival order
  int hover;
  int depthSteps;  // +1 one step deeper, -1 shallower, 0 none
  std::vector<std::string> scrolls;
};

// Only the sign of the sum matters. Three notches up and one down leave two up, yet the depth
// moves one step; two notches up scroll the textbook by -40, and one down scrolls it by 40.
class WheelTable : public SimContextTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTable, ActsOnceOnTheSumOfTheNotches) {
  const WheelCase c = GetParam();
  StartUp();
  // The expectation is worked out on copies with the same depth function the context is measured
  // against, so the test need not know the size of a step.
  doppler::DopplerSettings expected = context->instrument.settings;
  doppler::InstrumentPanel expectedPanel = context->instrument.panel;
  if (c.depthSteps != 0) doppler::SetDepthStep(expected, expectedPanel, c.depthSteps, true);

  // Decides who receives the wheel: the depth control for the instrument and the two displays, the
  // page for the textbook, and nobody for the main view.
  context->hoverPanel = c.hover;
  for (int notch : c.notches) context->AddWheel(notch * kNotch);
  context->OnTimerTick();
  EXPECT_EQ(context->instrument.settings.depth, expected.depth);
  EXPECT_EQ(fakes.log.Of("textbook.ScrollPage"), c.scrolls);
  // The sum is dropped even when it is zero or nothing reacts to it, so old notches cannot act
  // later on another panel.
  EXPECT_EQ(context->wheelAccumulator, 0);
  // A depth step is announced to the 3D window by the next main step.
  EXPECT_EQ(fakes.log.Has(DepthCommand()), c.depthSteps != 0);
  EXPECT_EQ(fakes.log.Has("anatomy.DepthStepped(" + std::to_string(c.depthSteps) + ")"), c.depthSteps != 0);
}

INSTANTIATE_TEST_SUITE_P(Notches, WheelTable,
                         ::testing::Values(WheelCase{{+1, +1, +1, -1}, hover::kInstrument, +1, {}},
                                           WheelCase{{+1, -1, -1}, hover::kInsonationWindow, -1, {}},
                                           WheelCase{{-1, -1, -1, -1}, hover::kAnatomyDisplay, -1, {}},
                                           WheelCase{{+1, -1}, hover::kAnatomyDisplay, 0, {}},
                                           WheelCase{
                                               {+1, +1}, hover::kTextbook, 0, {"textbook.ScrollPage(-40)"}},
                                           WheelCase{{-1}, hover::kTextbook, 0, {"textbook.ScrollPage(40)"}},
                                           WheelCase{{+1}, hover::kMainView, 0, {}}));

TEST_F(SimContextTest, WheelSumSaturatesInsteadOfOverflowing) {
  // No tick runs in this test, so nothing empties the sum. The 274th notch would pass INT_MAX, and
  // 400 go well beyond it.
  for (int i = 0; i < 400; ++i) context->AddWheel(kNotch);
  EXPECT_EQ(context->wheelAccumulator, INT_MAX);
  // Crossing the whole int range takes 547 notches, so 800 are enough to reach the lower limit
  // from the upper one.
  for (int i = 0; i < 800; ++i) context->AddWheel(-kNotch);
  EXPECT_EQ(context->wheelAccumulator, INT_MIN);
}

// ---- The main step ----

// Until the insonated-segment record names a segment, the model keeps the
// vessel it records; a record that names one is taken.
TEST_F(SimContextTest, TheInsonatedSegmentRecordCountsOnlyWhenItNamesASegment) {
  StartUp();
  context->model->insonatedSegment = 34;
  // A record with segment 0 names nothing; taking it over would wipe out the 34 set above.
  context->model->insonated = {0, 0.0f};
  // The record is looked at only in the work done every 11th step, so the counter is set to make
  // the next step that one.
  context->slowPanelCounter = kSlowPanelPeriod - 1;
  context->RunMainStep();
  EXPECT_NE(context->model->insonatedSegment, 0);
  context->model->insonated = {35, 0.9f};
  context->slowPanelCounter = kSlowPanelPeriod - 1;
  context->RunMainStep();
  EXPECT_EQ(context->model->insonatedSegment, 35);
}

// Sets up work for many branches of one main step at once, so that their relative order shows in a
// single log. A new call in the step has to be entered at its place in the expected list.
TEST_F(SimContextTest, MainStepCallsThePanelsInItsOrder) {
  StartUp();
  fakes.waveform.exists = true;
  context->panelState.flags.waveform = true;
  context->panelState.flags.rcbf = true;
  fakes.rcbf.exists = true;
  context->slowPanelCounter = kSlowPanelPeriod - 1;  // this step is the 11th
  context->instrument.pendingDepthReport = doppler::kDepthReportDeeper;
  context->extraButtons = kFirstExtraButton;
  context->hoverPanel = hover::kTextbook;
  context->AddWheel(kNotch);
  // The request is split at the brace: the 3D window receives what follows it, closing brace
  // included, and the whole text without its leading blank is remembered as the last command.
  fakes.anatomy.animationRequest = " _ani2{*ACCP40}";
  fakes.log.Clear();

  context->RunMainStep();

  // Built after the step has run, because the depth command in it reads the current depth.
  std::vector<std::string> expected = {
      "textbook.ScrollPage(-40)",  // the wheel
      "textbook.IdleWork()",
      "trend.SetArterialPaco2()",
      "textbook.ExtraButton(1)",
      "timerBar.MoveTo(232,30)",  // every 11th step, the frame having moved
      "textbook.Activate()",
      "trend.SetInsonatedSegment()",
      "anatomy.DepthStepped(1)",  // the depth report
      DepthCommand(),
      "rcbf.UpdateFlows()",
      "trend.SetPolarity(1)",
      "waveform.SetPolarity(1)",
      "waveform.AdoptChannels()",
  };
  // Every sub-step records one waveform sample and then one trend sample, so the two alternate
  // seven times and do not come in two blocks.
  for (int i = 0; i < kSubStepsPerMainStep; ++i) {
    expected.push_back("waveform.RecordWaveSample()");
    expected.push_back("trend.RecordSample()");
  }
  for (std::string_view e :
       {"anatomy.RefreshInstrumentOnAnatomyChange()", "anatomy.TakeAnimationRequest()",
        "insonation.RequestApproach(2)", "insonation.ExecuteWindowCommand(*ACCP40})",
        "textbook.TakePendingCommand()", "insonation.TakeReport()", "instrument.ShowBatch()"}) {
    expected.emplace_back(e);
  }
  // Filters a copy, since the moment of a beat depends on the state of the model and would make
  // the list unsteady.
  std::vector<std::string> got = fakes.log.entries;
  // Beats come when the heart says so.
  std::erase_if(got,
                [](const std::string& e) { return e == "trend.MarkBeat()" || e == "waveform.SetNewBeat()"; });
  EXPECT_EQ(got, expected);
  EXPECT_EQ(context->lastAnimationCommand, "_ani2{*ACCP40}");
  // Buttons and depth report are used up by the step; if they stayed set, the next step would
  // announce them again.
  EXPECT_EQ(context->extraButtons, 0);
  EXPECT_EQ(context->instrument.pendingDepthReport, 0);
}

TEST_F(SimContextTest, SweepRunsOneBatchPerCountAndFeedsTheRing) {
  StartUp();
  // The next write starts at the first odd index: an even 10 moves to 11, and an odd 11 stays. The
  // index then advances by 7 column steps, not by three times that, so the sweep multiplies the
  // batches shown and not the samples made.
  const int before = context->instrument.ring->writeIndex;
  context->instrument.settings.sweep = 3;
  context->RunMainStep();
  EXPECT_EQ(fakes.log.Count("instrument.ShowBatch()"), 3);
  // Seven sub-steps of one column step each, from the first odd index on.
  EXPECT_EQ(
      context->instrument.ring->writeIndex,
      ((before & 0x1FFFE) + 1 + kSubStepsPerMainStep * context->instrument.settings.columnStep) & 0x1FFFF);
}

TEST_F(SimContextTest, ExtraButtonsReachOnlyAVisibleTextbookAndAreClearedWhenRead) {
  StartUp();
  context->extraButtons = kFirstExtraButton | kSecondExtraButton;
  context->RunMainStep();
  EXPECT_EQ(fakes.log.Of("textbook.ExtraButton"),
            (std::vector<std::string>{"textbook.ExtraButton(1)", "textbook.ExtraButton(2)"}));
  EXPECT_EQ(context->extraButtons, 0);

  // With the textbook hidden, the step still clears the button bits. Showing the textbook again
  // therefore does not deliver an old press.
  context->panelState.flags.textbook = false;
  context->extraButtons = kSecondExtraButton;
  fakes.log.Clear();
  context->RunMainStep();
  context->panelState.flags.textbook = true;
  context->RunMainStep();
  EXPECT_TRUE(fakes.log.Of("textbook.ExtraButton").empty());
}

TEST_F(SimContextTest, AWaveformLayoutSkipEndsTheStepBeforeTheModel) {
  StartUp();
  // The step takes back the request and returns early, so the model is not called and its count
  // stays the same.
  fakes.waveform.skipRequest = true;
  const unsigned calls = context->model->modelCallCount;
  context->RunMainStep();
  EXPECT_EQ(fakes.log.entries, (std::vector<std::string>{"textbook.IdleWork()", "trend.SetArterialPaco2()",
                                                         "waveform.ClearSkipRequest()"}));
  EXPECT_EQ(context->model->modelCallCount, calls);
}

TEST_F(SimContextTest, ANoiseChangeEndsTheStepAfterTheModel) {
  StartUp();
  // The value now differs from the one in the model. The step hands it over and ends before
  // drawing; the next step finds both equal and draws again.
  context->dopplerNoise = false;
  context->RunMainStep();
  EXPECT_FALSE(context->model->dopplerNoise);
  EXPECT_FALSE(fakes.log.Has("instrument.ShowBatch()"));
  fakes.log.Clear();
  context->RunMainStep();
  EXPECT_TRUE(fakes.log.Has("instrument.ShowBatch()"));
}

TEST_F(SimContextTest, OutputPowerReachesTheSignalPath) {
  StartUp();
  context->instrument.settings.outputPower = 0.25f;
  context->RunMainStep();
  // The strength is derived from the power during the step, so a change of power needs no separate
  // call to reach the model.
  EXPECT_EQ(context->model->signalStrength, doppler::SignalStrengthOfPower(0.25f));
}

TEST_F(SimContextTest, TheProfileDemonstrationWritesItsOwnSamples) {
  StartUp();
  fakes.demonstrations.profile = true;
  context->RunMainStep();
  const int w = context->instrument.ring->writeIndex;
  const int n = kSubStepsPerMainStep * context->instrument.settings.columnStep;
  // The newest sample lies just before the write index, so the loop walks backwards over exactly
  // the samples of this one step.
  for (int i = 1; i <= n; ++i) ASSERT_EQ(context->instrument.ring->At(w - i), 1000) << i;
}

TEST_F(SimContextTest, SlotsAndCosinesGoToTheGenerator) {
  doppler::SampleVolumeSlots slots;
  slots[0] = {model::seg::kMcaL, 0.9f, 0.8f, 0.6f};
  slots[2] = {model::seg::kAcaL, 0.7f, 0.3f, 0.5f};
  context->SetSampleVolumeSlots(slots);
  EXPECT_EQ(context->generator->Slot(2).segment, model::seg::kAcaL);
  // Sets the cosine of all four slots, including those left at their defaults, and does not touch
  // their segments.
  context->SetSlotCosines(0.5f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(context->generator->Slot(i).cosine, 0.5f);
  EXPECT_EQ(context->generator->Slot(0).segment, model::seg::kMcaL);
}

// The range is 0 to 4: -3 is raised to 0 and 9 is lowered to 4.
TEST_F(SimContextTest, EmboliRateIsClamped) {
  for (const auto& [rate, kept] : std::vector<std::pair<int, int>>{{-3, 0}, {2, 2}, {4, 4}, {9, 4}}) {
    context->SetEmboliRate(rate);
    EXPECT_EQ(context->EmboliRate(), kept) << rate;
  }
}

// ---- Embolus injection ----

struct EmbolusCase {
  int gain;
  int clip;
  int value;   // every added value
  int result;  // ring value 100 after the addition
};

class EmbolusTable : public SimContextTest, public ::testing::WithParamInterface<EmbolusCase> {};

// The result is the old value plus gain times the added value, then the clip. With gain 3 and clip
// 1000, 500 gives 1600 and is cut to 1000, while 200 gives 700. With gain 2, -5000 gives -9900,
// which the clip leaves although it lies below -1000.
TEST_P(EmbolusTable, AddsBeforeTheWriteIndexWithGainAndClip) {
  const EmbolusCase c = GetParam();
  context->instrument.ring->values.fill(100);
  // The six values fall on indexes -11 to -6, which are entries 131061 to 131066 of the ring.
  context->instrument.ring->writeIndex = 9;  // the values wrap round the end of the ring
  context->embolusGain = c.gain;
  context->embolusClip = c.clip;
  const std::vector<std::int32_t> values(6, c.value);
  context->InjectEmbolus(values.data(), 6);
  // The first lands 14 + n before the write index, the last 15 before it.
  for (int i = 9 - 14 - 6; i <= 9 - 15; ++i) EXPECT_EQ(context->instrument.ring->At(i), c.result) << i;
  // The entries on both sides of the six must keep their 100; this one lies just before the first.
  EXPECT_EQ(context->instrument.ring->At(9 - 14 - 7), 100);
  for (int i = 9 - 14; i < 9; ++i) EXPECT_EQ(context->instrument.ring->At(i), 100) << i;
}

INSTANTIATE_TEST_SUITE_P(GainAndClip, EmbolusTable,
                         ::testing::Values(EmbolusCase{1, 40000, 1000, 1100},
                                           // The default clip leaves loud values alone.
                                           EmbolusCase{1, 40000, 31000, 31100},
                                           EmbolusCase{1, 30000, 31000, 31100},
                                           // Below 30000 the clip limits from above only.
                                           EmbolusCase{1, 29999, 31000, 29999},
                                           EmbolusCase{3, 1000, 500, 1000}, EmbolusCase{3, 1000, 200, 700},
                                           EmbolusCase{2, 1000, -5000, -9900}));

// Runs main steps with the embolus mask forced before each; returns the ring.
std::vector<std::int16_t> RingAfterEmboli(int mask) {
  // A fresh set of fakes and a fresh context for each call, so two runs differ only in the mask.
  // Comparing their rings relies on the random draws repeating from one new context to the next.
  FakePanels fakes;
  auto context = std::make_unique<CSimContext>(1280, 1024);
  context->panels = fakes.All();
  context->OnTimerTick();
  context->SetEmboliRate(4);
  doppler::SampleVolumeSlots slots;
  slots[0] = {model::seg::kMcaL, 0.98f, 0.8f, 0.6f};
  context->SetSampleVolumeSlots(slots);
  // A high gain makes an injected embolus stand out in the ring.
  context->embolusGain = 20;
  for (int i = 0; i < 30; ++i) {
    context->model->pathology.emboliMask = mask;
    context->RunMainStep();
  }
  // Copies the ring, as the context that owns it ends with this function.
  return {context->instrument.ring->values.begin(), context->instrument.ring->values.end()};
}

TEST(EmbolusDraw, OnlyADrawThatHitsSevenInjects) {
  // Masks 8 and 16 draw as often as 7 but can never give 7.
  const std::vector<std::int16_t> never = RingAfterEmboli(8);
  // Masking with 8 leaves 0 or 8, and with 16 leaves 0 or 16. Equal rings show that the mask alone
  // does not disturb the sequence of draws, so the difference for mask 7 comes from an injection.
  EXPECT_EQ(RingAfterEmboli(16), never);
  EXPECT_NE(RingAfterEmboli(7), never);
}

// ---- The orbital power warning ----

class PowerWarningTest : public SimContextTest {
 protected:
  // The conditions are set after start-up, so its main step does not count and the counter begins
  // at zero with the first step of the test.
  void SetUp() override {
    SimContextTest::SetUp();
    StartUp();
    context->orbitalInsonation = true;
    context->instrument.settings.outputPower = 1.0f;
  }
  static constexpr std::string_view kQuestion =
      "view.AskYesNo(Malpractice Warning|Exceeding FDA Power Recommendations\r\n\r\nDo you want to reduce "
      "power?)";
};

// A warning sets the counter back to 50, not to 0. It appears when the counter reaches 101, so the
// first comes at step 101 and the next ones 51 steps later, at 152 and 203. The fake answers no,
// which keeps the power high and the warnings coming.
TEST_F(PowerWarningTest, NeedsMoreThan100StepsFirstAndMoreThan50After) {
  std::vector<int> warnedAt;
  for (int step = 1; step <= 205; ++step) {
    fakes.log.Clear();
    context->RunMainStep();
    if (fakes.log.Has(std::string(kQuestion))) warnedAt.push_back(step);
  }
  EXPECT_EQ(warnedAt, (std::vector<int>{101, 152, 203}));
}

TEST_F(PowerWarningTest, CountsOnlyConsecutiveQualifyingSteps) {
  // Brings the counter to 100, the highest value that does not warn yet, so one more qualifying
  // step would ask.
  for (int step = 0; step < 100; ++step) context->RunMainStep();
  context->instrument.settings.outputPower = 0.56f;  // not above the limit
  context->RunMainStep();
  EXPECT_EQ(context->instrument.powerWarningCounter, 0);
  context->instrument.settings.outputPower = 1.0f;
  // High power without orbital insonation does not qualify either: the counter stays at 0 instead
  // of going to 1.
  context->orbitalInsonation = false;
  context->RunMainStep();
  EXPECT_EQ(context->instrument.powerWarningCounter, 0);
  EXPECT_FALSE(fakes.log.Has(std::string(kQuestion)));
}

struct PowerReductionCase {
  float power;
  int steps;  // instrument steps down
};

class PowerReductionTable : public PowerWarningTest,
                            public ::testing::WithParamInterface<PowerReductionCase> {};

// The expected power is found by stepping a copy down with the instrument's own function, which
// keeps the result on the steps of the control.
TEST_P(PowerReductionTable, YesLowersThePowerStepByStep) {
  fakes.view.answerYes = true;
  context->instrument.settings.outputPower = GetParam().power;
  doppler::DopplerSettings expected = context->instrument.settings;
  // Needed only as an argument of the stepping function; its contents are not checked.
  doppler::InstrumentPanel panel;
  for (int i = 0; i < GetParam().steps; ++i) doppler::StepOutputPower(expected, panel, -1);

  // The next step makes it 101 and asks at once.
  context->instrument.powerWarningCounter = 100;
  context->RunMainStep();
  EXPECT_EQ(fakes.log.Count(kQuestion), 1);
  EXPECT_FLOAT_EQ(context->instrument.settings.outputPower, expected.outputPower);
  EXPECT_EQ(context->instrument.powerWarningCounter, 50);
  // The lowered power must reach the model in the same step, not one step later.
  EXPECT_EQ(context->model->signalStrength, doppler::SignalStrengthOfPower(expected.outputPower));
}

INSTANTIATE_TEST_SUITE_P(Powers, PowerReductionTable,
                         ::testing::Values(PowerReductionCase{1.0f, 5},  // 0.88 ... 0.5086
                                           PowerReductionCase{5.0f, 10}));

// Asking does not change anything by itself; only a yes lowers the power.
TEST_F(PowerWarningTest, NoAnswerKeepsThePower) {
  context->instrument.powerWarningCounter = 100;
  context->RunMainStep();
  EXPECT_EQ(fakes.log.Count(kQuestion), 1);
  EXPECT_FLOAT_EQ(context->instrument.settings.outputPower, 1.0f);
}

// An open message box keeps the timer running, so ticks arrive while the step that opened it has
// not returned. The fake imitates this by ticking from inside the question.
TEST_F(PowerWarningTest, TicksInsideTheOpenBoxOpenNoSecondOne) {
  int depth = 0;
  fakes.view.duringQuestion = [&] {
    if (++depth > 1) return;  // a second box would end here
    // Eighty ticks are more than the 51 steps between two warnings, so a counter that went on
    // inside the box would open a second one.
    for (int i = 0; i < 80; ++i) context->OnTimerTick();
  };
  context->instrument.powerWarningCounter = 100;
  const unsigned before = context->model->modelCallCount;
  context->RunMainStep();
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(fakes.log.Count(kQuestion), 1);
  // The nested steps ran, and neither counted nor reset.
  EXPECT_GT(context->model->modelCallCount - before, 80u * kSubStepsPerMainStep);
  // The outer step sets this value after the box closes; nested steps that counted would have left
  // a different one.
  EXPECT_EQ(context->instrument.powerWarningCounter, 50);
}

// ---- Shut-down ----

TEST_F(SimContextTest, ShutDownClosesAudioAndDestroysThePanelsInOrder) {
  doppler::ManualSoundDeviceFactory devices;
  context->soundDevices = &devices;
  StartUp();
  // The two optional windows must be marked as existing, since shut-down destroys only windows
  // that were made.
  fakes.rcbf.exists = true;
  fakes.waveform.exists = true;
  context->BeginDestroy();
  context->ShutDownPanels();
  EXPECT_FALSE(context->instrument.audio.AudioReady());
  EXPECT_FALSE(context->audioReady);
  EXPECT_EQ(
      fakes.log.entries,
      (std::vector<std::string>{"timerBar.Destroy()", "instrument.ReleaseResources()", "instrument.Destroy()",
                                "rcbf.Destroy()", "anatomy.Destroy()", "textbook.Destroy()",
                                "insonation.Destroy()", "waveform.Destroy()", "trend.Destroy()"}));
  fakes.log.Clear();
  // After shut-down, a late tick and a second shut-down must not touch the destroyed panels, so
  // the log has to stay empty.
  context->OnTimerTick();
  context->ShutDownPanels();
  EXPECT_TRUE(fakes.log.entries.empty());
}

// In the fakes, the flow and waveform windows do not exist unless a test says so, while start-up
// creates the trend window.
TEST_F(SimContextTest, ShutDownSkipsWindowsThatWereNeverMade) {
  StartUp();
  context->ShutDownPanels();
  EXPECT_FALSE(fakes.log.Has("rcbf.Destroy()"));
  EXPECT_FALSE(fakes.log.Has("waveform.Destroy()"));
  EXPECT_TRUE(fakes.log.Has("trend.Destroy()"));
}

// ---- Model hosts ----

TEST_F(SimContextTest, TheModelsAlarmAndBeepReachThePanels) {
  // AlarmChanged carries no value of its own; the shown state is read from the model, so it has to
  // be set before the call.
  context->model->alarm.shown = true;
  context->AlarmChanged();
  context->Beep();
  EXPECT_EQ(fakes.log.entries, (std::vector<std::string>{"alarm.Show(1)", "view.Beep()"}));
}

TEST_F(SimContextTest, AModelPresetRequestIsAppliedByTheNextStep) {
  StartUp();
  // The request is only stored here. The next main step applies it and forgets it, and because the
  // log is not cleared between the two steps, a count of 1 covers both.
  context->RequestInstrumentPreset(70);
  context->RunMainStep();
  EXPECT_EQ(fakes.log.Of("demo.ApplyInstrumentPreset"),
            std::vector<std::string>{"demo.ApplyInstrumentPreset(70)"});
  context->RunMainStep();
  EXPECT_EQ(fakes.log.Count("demo.ApplyInstrumentPreset(70)"), 1);
}

}  // namespace
}  // namespace sonavi::sim
