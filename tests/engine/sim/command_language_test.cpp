/*
 * Drives the simulator's text command interpreter with real context and model objects but with
 * fake panels that log the calls they receive. Each test passes text to ExecuteCommand, or to
 * ExecuteArteryCommand for the reports of the 3D window, then checks the context fields and the
 * logged panel calls. Tables of parameterized cases pin word priorities, accepted ranges, segment
 * codes and refused names. The last tests take the panels away and feed seeded random texts, to
 * show that limits hold and numbers stay finite. A fixture is built afresh for each test, but
 * within one test state carries over from command to command, so the order of its commands
 * matters.
 */
#include "sim/command_language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "doppler/doppler_settings.h"
#include "doppler/instrument_settings.h"
#include "engine/sim/fake_panels.h"
#include "sim/sim_context.h"

namespace sonavi::sim {
namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

// Couples a freshly initialized context to logging panels; parameterized suites derive from it to
// get the same start state and helpers.
class CommandLanguageTest : public ::testing::Test {
 protected:
  // The model is initialized before any command runs, because some commands add to its values
  // instead of replacing them. The panel entries point into fakes, so fakes has to outlive their
  // use by the context.
  CommandLanguageTest() : context(kScreenWidth, kScreenHeight) {
    context.model->InitializeModel();
    context.panels = fakes.All();
  }
  // Returns the number of effects the dispatcher counted, 0 when no word matched. Most tests
  // ignore it and look at the context or the log.
  int Run(std::string_view text) { return ExecuteCommand(context, text); }
  void Artery(std::string_view text) { ExecuteArteryCommand(context, text); }
  bool Logged(std::string_view entry) const { return fakes.log.Has(entry); }
  // Converts the stored depth setting to tenths of a millimetre, the unit used by the depth number
  // in artery reports, so that the two can be compared directly.
  int Displayed() const { return doppler::DisplayedDepthTenths(context.instrument.settings.depth); }

  // Declared first: the context may still reach its panels while it is destroyed.
  testing::FakePanels fakes;
  CSimContext context;
};

// ---- The dispatcher: panel words, offsets and the chain ----

TEST_F(CommandLanguageTest, Fft1ShowsTheInstrumentAndPassesItsListOn) {
  context.panelState.flags.instrument = false;
  // Starts from the doubled size, so the check below proves that _fft1 sets the factor back to 1.
  // The panel call logs the same factor as 10.
  context.instrument.displaySizeFactor = 2.0f;
  Run("_fft1{scale8_depth50}");
  EXPECT_TRUE(context.panelState.flags.instrument);
  EXPECT_FLOAT_EQ(context.instrument.displaySizeFactor, 1.0f);
  EXPECT_TRUE(Logged("instrument.SetSizeFactor(10)"));
  EXPECT_EQ(context.instrument.settings.prf, 8000);
  // 50 x 4 / 3 is 66.67, and the setting keeps the whole part, 66.
  EXPECT_EQ(context.instrument.settings.depth, 66);  // 50 mm x 4 / 3 us
}

TEST_F(CommandLanguageTest, Fft0HidesTheInstrumentAndStillPassesItsList) {
  context.panelState.flags.instrument = true;
  Run("_fft0{scale9}");
  EXPECT_FALSE(context.panelState.flags.instrument);
  EXPECT_EQ(context.instrument.settings.prf, 9000);
}

TEST_F(CommandLanguageTest, Fft2WidensTheInstrumentUpToTheTextbook) {
  // The page edge at 1000 leaves 600 of the 1600 screen columns free. The expected width of 575 is
  // 25 less than that.
  fakes.textbook.pageRight = 1000;
  context.panelState.flags.instrument = false;
  Run("_fft2");
  EXPECT_FLOAT_EQ(context.instrument.displaySizeFactor, 2.0f);
  EXPECT_TRUE(Logged("instrument.Resize(575,482)"));
  EXPECT_TRUE(context.panelState.flags.instrument);

  fakes.log.Clear();
  // Only the height depends on this flag: 470 instead of 482, with the width unchanged.
  context.newerFrames = false;
  Run("_fft2");
  EXPECT_TRUE(Logged("instrument.Resize(575,470)"));
}

TEST_F(CommandLanguageTest, FftSweepInTheInstrumentListSetsTheSweepCount) {
  Run("_fft1{sweep3}");
  EXPECT_EQ(context.instrument.settings.sweep, 3);
  // 5 is outside the accepted sweep counts, so the 3 set above stays; the value is dropped, not
  // clamped to the nearest count.
  Run("_fft1{sweep5}");
  EXPECT_EQ(context.instrument.settings.sweep, 3);
}

// One command text with the pi flag before and after it. Two fields are compared because a second
// word acting by mistake could change either of them.
struct ChainCase {
  std::string text;
  bool piBefore;
  bool piAfter;
  int directionAfter;  // from 0
};

class FftChain : public CommandLanguageTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(FftChain, OnlyTheFirstWordOfTheChainActs) {
  const ChainCase& c = GetParam();
  // Both fields are set explicitly, so a case such as _fftpti, which must change neither, does not
  // lean on the defaults.
  context.instrument.special.pi = c.piBefore;
  context.instrument.settings.direction = 0;
  Run(c.text);
  EXPECT_EQ(context.instrument.special.pi, c.piAfter) << c.text;
  EXPECT_EQ(context.instrument.settings.direction, c.directionAfter) << c.text;
}

// The first four texts hold one word each; the others hold two and show which wins. In
// _fftdir_fftvel the direction goes from 0 to 1 while pi stays true, because _fftvel, which would
// clear it, is never reached. The two _image texts leave both fields as they were.
INSTANTIATE_TEST_SUITE_P(
    Words, FftChain,
    ::testing::Values(ChainCase{"_fftpi", false, true, 0}, ChainCase{"_fftvel", true, false, 0},
                      ChainCase{"_fftpti", false, false, 0}, ChainCase{"_fftdir", false, false, 1},
                      // _fftdir comes before _fftpi and _fftvel in the chain.
                      ChainCase{"_fftdir_fftvel", true, true, 1},
                      // _image comes first of all.
                      ChainCase{"_image{name=pic.bmp ysize100}_fftvel", true, true, 0},
                      ChainCase{"_image{name=pic.bmp ysize100}_fftdir", false, false, 0}));

TEST_F(CommandLanguageTest, ImageWithFftvelShowsOnlyThePicture) {
  // The name ends at the space and the number after ysize becomes the second argument of the
  // picture call.
  Run("_image{name=pic.bmp ysize100}_fftvel");
  EXPECT_TRUE(Logged("textbook.ShowPicture(pic.bmp,100)"));
}

TEST_F(CommandLanguageTest, ShowDigitsOfTheMonitorsAndTheirLists) {
  Run("_wav1{sweep4}");
  EXPECT_TRUE(context.panelState.flags.waveform);
  // A panel gets the rest of the text after the opening brace, closing brace included, so finding
  // the end of the list is left to the receiver.
  EXPECT_TRUE(Logged("waveform.ExecuteCommands(sweep4})"));

  context.panelState.flags.trend = true;
  Run("_trd0{scale2}");
  EXPECT_FALSE(context.panelState.flags.trend);
  EXPECT_TRUE(Logged("trend.ExecuteCommands(scale2})"));

  // Another character leaves the panel as it is; no brace, no list.
  fakes.log.Clear();
  Run("_trd2{zero5}_wav5");
  EXPECT_FALSE(context.panelState.flags.trend);
  EXPECT_TRUE(context.panelState.flags.waveform);
  // The list is passed on although the 2 changed nothing on screen, and the tail also carries the
  // _wav5 that follows. The dispatcher still finds _wav5 by itself.
  EXPECT_TRUE(Logged("trend.ExecuteCommands(zero5}_wav5)"));
  EXPECT_TRUE(fakes.log.Of("waveform.ExecuteCommands").empty());
}

TEST_F(CommandLanguageTest, CbfAndIntTreatEveryDigitButOneAsHide) {
  Run("_cbf1_int1");
  EXPECT_TRUE(context.panelState.flags.rcbf);
  EXPECT_TRUE(context.panelState.flags.interventions);
  // Beside the textbook's right edge, level with its top.
  EXPECT_TRUE(Logged("rcbf.MoveTo(1380,0)"));
  // _int stands at the very end here, so there is no character after it to read; that too counts
  // as hide.
  Run("_cbf2_int");
  EXPECT_FALSE(context.panelState.flags.rcbf);
  EXPECT_FALSE(context.panelState.flags.interventions);
}

TEST_F(CommandLanguageTest, AniShowsTheInsonationWindowAndSetsTheDirectionForItsView) {
  context.instrument.settings.direction = 0;
  // The expected direction changes with every command in this test, 0 to 1, back to 0 and to 1
  // again, so a skipped update cannot pass unnoticed.
  Run("_ani1{view2}");
  EXPECT_TRUE(context.panelState.insonationWindowShown);
  EXPECT_TRUE(Logged("insonation.ExecuteWindowCommand(view2})"));
  EXPECT_EQ(context.instrument.settings.direction, 1);

  Run("_ani0{view3}");
  EXPECT_FALSE(context.panelState.insonationWindowShown);
  EXPECT_EQ(context.instrument.settings.direction, 0);

  // The 5 neither shows nor hides the window, which stays hidden from the command before, yet the
  // view in its list still sets the direction.
  Run("_ani5{view4}");
  EXPECT_FALSE(context.panelState.insonationWindowShown);
  EXPECT_EQ(context.instrument.settings.direction, 1);
}

TEST_F(CommandLanguageTest, HemListReachesTheModelPastTheBraceAtOffsetFive) {
  // csfvol adds to the present volume instead of replacing it, so the start value is kept for the
  // comparison.
  const float csf = context.model->cerebral.csfVolume;
  // Counting from 0, the brace of _hem1{ is at offset 5. The single value of pnoise2 decides two
  // flags, turning the pressure fluctuations off and the B waves on.
  Run("_hem1{csfvol5_pnoise2}");
  EXPECT_FLOAT_EQ(context.model->cerebral.csfVolume, csf + 5.0f);
  EXPECT_FALSE(context.model->heart.abpFluctuations);
  EXPECT_TRUE(context.model->heart.cerebralBWaves);

  // A keyword holding "vent" and "volu" is taken by "vent" alone.
  const int balance = context.model->interventions.volumeBalance;
  // Any character may stand at offset 4, here an X, as long as the brace follows it.
  Run("_hemX{ventvolu40}");
  EXPECT_TRUE(context.model->interventions.ventilationForced);
  EXPECT_EQ(context.model->interventions.volumeBalance, balance);

  // Without the brace at offset 5 the list is not read.
  Run("_hem{csfvol5}");
  // In _hem{ the brace sits at offset 4, so the volume still shows just the one addition of 5 made
  // at the start.
  EXPECT_FLOAT_EQ(context.model->cerebral.csfVolume, csf + 5.0f);
}

TEST_F(CommandLanguageTest, CactrPlacesTheControlPanelOnlyBesideAPictureArea) {
  // A height of 5 is too small to count as a picture area and 120 is enough. The same command runs
  // both times, so the height alone makes the difference.
  fakes.textbook.pictureHeight = 5;
  Run("_hem1{cactr1}");
  EXPECT_FALSE(Logged("cardiovascular.Place(1002,40,-1,-1)"));
  fakes.textbook.pictureHeight = 120;
  Run("_hem1{cactr1}");
  EXPECT_TRUE(Logged("cardiovascular.Place(1002,40,-1,-1)"));
}

TEST_F(CommandLanguageTest, AnaTestsEveryWordOnEveryToken) {
  context.panelState.flags.anatomy = true;
  // ccar3, probe9 and icast8 carry values that are not accepted and leave no call. vertrbasil1
  // holds two words and gives two highlights, segments 13 and 20, unlike the _hem list, where the
  // first match ends the token.
  Run("_ana0{ccal2_ccar3_probe9_probe7_anter3_icast8_vertrbasil1_reset_hide1}");
  EXPECT_FALSE(context.panelState.flags.anatomy);
  const std::vector<std::string> expected = {
      "anatomy.CompressCarotid(0,2)",    "anatomy.SetProbePosition(7)",    "anatomy.HighlightSegment(36,3)",
      "anatomy.HighlightSegment(13,1)",  "anatomy.HighlightSegment(20,1)", "anatomy.ResetSelections()",
      "anatomy.HidePathologyPictures(1)"};
  // Only the sub-language's own operations, not the panel manager's.
  std::vector<std::string> words;
  // Of returns the calls in the order they were made, so the comparison below checks the sequence
  // as well as the set.
  for (const std::string& e : fakes.log.Of("anatomy.")) {
    for (const char* op :
         {"anatomy.Compress", "anatomy.SetProbe", "anatomy.Highlight", "anatomy.Reset", "anatomy.Hide"}) {
      if (e.starts_with(op)) words.push_back(e);
    }
  }
  EXPECT_EQ(words, expected);

  fakes.log.Clear();
  // The show digit is not a condition for the list: with a 2 in its place, hide0 still reaches the
  // panel.
  Run("_ana2{hide0}");
  EXPECT_TRUE(Logged("anatomy.HidePathologyPictures(0)"));
}

TEST_F(CommandLanguageTest, CloseHidesTheTextbookAndCountsAsAnEffect) {
  context.panelState.flags.textbook = true;
  // The return value matters here because close is a plain word without an underscore or digit,
  // and it must still be counted.
  EXPECT_EQ(Run("close"), 1);
  EXPECT_FALSE(context.panelState.flags.textbook);
}

TEST_F(CommandLanguageTest, CountsPanelWordsAndClearsThePendingCommand) {
  // The text is put in the pending field itself, since that is the field the call has to empty.
  context.pendingCommand = "_fft1_wav1{sweep4}_ana0";
  // _fft1, the chain's _fft, _wav and _ana.
  EXPECT_EQ(Run(context.pendingCommand), 4);
  EXPECT_TRUE(context.pendingCommand.empty());
  EXPECT_TRUE(Logged("waveform.ExecuteCommands(sweep4}_ana0)"));
  EXPECT_EQ(Run("nothing here"), 0);
}

TEST_F(CommandLanguageTest, WtchShowsTheTimerBar) {
  context.panelState.flags.timerBar = false;
  Run("_wtch{_rst1}");
  EXPECT_TRUE(context.panelState.flags.timerBar);
}

// ---- Demonstrations ----

TEST_F(CommandLanguageTest, DopStartsThePulsedWaveDemonstrationAndAddsToItsVelocity) {
  // Tokens act from left to right: initpw starts the demonstration first, so velo2 already finds
  // it running.
  Run("_dop{initpw_velo2}");
  EXPECT_EQ(fakes.log.Of("demo."),
            (std::vector<std::string>{"demo.StartPulsedWave()", "demo.AddObjectVelocity(2)"}));
  // While it runs the start request becomes a stop.
  fakes.log.Clear();
  // Clearing the log does not end the demonstration started above, so the same word now finds it
  // running.
  Run("_dop{initpw}");
  EXPECT_EQ(fakes.log.Of("demo."), std::vector<std::string>{"demo.StopPulsedWave()"});
}

TEST_F(CommandLanguageTest, DopExitHasValueZeroAndEndsAtItsBrace) {
  // exit has no digits and is read as value 0. The brace closes the token, so _fftpi is not
  // swallowed by the list and the chain still sets pi.
  Run("_dop{exit}_fftpi");
  EXPECT_EQ(fakes.log.Of("demo."), std::vector<std::string>{"demo.StopAll()"});
  EXPECT_TRUE(context.instrument.special.pi);
}

TEST_F(CommandLanguageTest, DopPulsedWaveWordsActOnlyWhileItRuns) {
  Run("_dop{dddd1_dabs4000_aprf300_dprf1}");
  // The prefix demo.St covers the Start, Stop and Step calls together; demo.Set needs its own
  // check.
  EXPECT_TRUE(fakes.log.Of("demo.St").empty());
  EXPECT_TRUE(fakes.log.Of("demo.Set").empty());
  // Set directly in the fake, so no start call gets into the log that is compared below.
  fakes.demonstrations.pulsedWave = true;
  // These five tokens fill a list to its limit. dddd-1 becomes a step of -500. dabs3500 is refused
  // while 3501 passes, so the lower bound is exclusive. dprf-3 gives one step of +50, not three.
  Run("_dop{dddd-1_dabs3500_dabs3501_aprf251_dprf-3}");
  EXPECT_EQ(fakes.log.Of("demo."),
            (std::vector<std::string>{"demo.StepSampleDepth(-500)", "demo.SetSampleDepth(3501)",
                                      "demo.SetPulseInterval(251)", "demo.StepPulseInterval(50)"}));
}

TEST_F(CommandLanguageTest, DopVelpStartsTheProfileOrSwitchesItsMode) {
  Run("_dop{velp1}");
  EXPECT_EQ(fakes.log.Of("demo."), std::vector<std::string>{"demo.StartProfile()"});
  fakes.log.Clear();
  // The profile is running by now, so velp3 selects a mode instead of starting it again. 6 is not
  // an accepted mode and leaves no call.
  Run("_dop{velp3_velp6}");
  EXPECT_EQ(fakes.log.Of("demo."), std::vector<std::string>{"demo.SetProfileMode(3)"});
}

TEST_F(CommandLanguageTest, DopAngleWordsNeedTheAngleDemonstration) {
  Run("_dop{angle40_dangl5}");
  EXPECT_TRUE(fakes.log.Of("demo.").empty());
  // The same two words work as soon as initin stands before them in the same list; the check of
  // the running demonstration is made token by token.
  Run("_dop{initin_angle40_dangl5}");
  EXPECT_EQ(fakes.log.Of("demo."),
            (std::vector<std::string>{"demo.StartAngle()", "demo.SetAngle(40)", "demo.ChangeAngle(5)"}));
}

TEST_F(CommandLanguageTest, DopReadsAtMostFiveTokens) {
  // Six tokens are given. The fifth, emba6, is the last one read, so the gain ends at 6 and not at
  // 7.
  Run("_dop{emba2_emba3_emba4_emba5_emba6_emba7}");
  EXPECT_EQ(context.embolusGain, 6);
}

// Pairs a list with a function that reads one value back as an int, so that fields of the context,
// the instrument and the model fit in one table.
struct DopCase {
  std::string list;
  std::function<int(const CSimContext&)> probe;
  int expected;
};

// GoogleTest finds this overload through the namespace of DopCase, so it must stay beside the
// type. It prints the list text, since the function member has no readable form.
void PrintTo(const DopCase& c, std::ostream* os) {
  *os << c.list;
}

class DopWords : public CommandLanguageTest, public ::testing::WithParamInterface<DopCase> {};

TEST_P(DopWords, ActOnTheContextInstrumentAndModel) {
  const DopCase& c = GetParam();
  // The joined string is a temporary that lives until the end of this statement, so the view
  // passed to ExecuteCommand stays valid during the call.
  Run("_dop{" + c.list + "}");
  EXPECT_EQ(c.probe(context), c.expected) << c.list;
}

// This and the functions after it are the probes of the table below. Each returns a single value;
// flags become 0 or 1.
int RequestedFrequency(const CSimContext& c) {
  return c.instrument.requestedTransmitFrequency;
}
int Zero(const CSimContext& c) {
  return c.instrument.settings.zeroOffset;
}
int Gain(const CSimContext& c) {
  return c.embolusGain;
}
int Clip(const CSimContext& c) {
  return c.embolusClip;
}
int Sweep(const CSimContext& c) {
  return c.instrument.settings.sweep;
}
int Sound(const CSimContext& c) {
  return c.instrument.sound ? 1 : 0;
}
int Aliasing(const CSimContext& c) {
  return c.model->aliasingDemoMode;
}
int Turbulence(const CSimContext& c) {
  return c.model->turbulenceDemoMode;
}
int Murmur(const CSimContext& c) {
  return c.model->interventions.musicalMurmur;
}
int Emboli(const CSimContext& c) {
  return c.EmboliRate();
}
int Style(const CSimContext& c) {
  return c.instrument.style;
}

// Limits differ by word. freq is scaled by 100, so freq25 gives 2500, while freq9 and freq81 end
// at 0. zero-120 is clamped to -96. clip3 gives 300, and clip400 and clip401 both give 40000. Some
// lists appear twice with different probes because one word has two effects: music40 sets the
// murmur and also the turbulence mode. In urdo_gene the later word wins and the style returns to
// 0.
INSTANTIATE_TEST_SUITE_P(
    Table, DopWords,
    ::testing::Values(DopCase{"freq25", RequestedFrequency, 2500}, DopCase{"freq9", RequestedFrequency, 0},
                      DopCase{"freq81", RequestedFrequency, 0}, DopCase{"zero-120", Zero, -96},
                      DopCase{"zero30", Zero, 30}, DopCase{"sound0", Sound, 0}, DopCase{"emba99", Gain, 99},
                      DopCase{"emba100", Gain, 1}, DopCase{"clip400", Clip, 40000},
                      DopCase{"clip401", Clip, 40000}, DopCase{"clip3", Clip, 300},
                      DopCase{"sweep4", Sweep, 4}, DopCase{"sweep0", Sweep, 1}, DopCase{"nyqu", Aliasing, 2},
                      DopCase{"turb", Turbulence, 2}, DopCase{"music40", Murmur, 40},
                      DopCase{"music40", Turbulence, 2}, DopCase{"initem", Emboli, 4},
                      DopCase{"urdo", RequestedFrequency, 2000}, DopCase{"urdo", Style, 1},
                      DopCase{"urdo_gene", Style, 0}));

TEST_F(CommandLanguageTest, MusicKeepsARunningTurbulenceDemonstrationsMode) {
  // Without a running demonstration music sets the mode to 2, as the table above shows. Mode 1 is
  // chosen here so that an overwrite would be visible.
  fakes.demonstrations.turbulence = true;
  context.model->turbulenceDemoMode = 1;
  Run("_dop{music20}");
  EXPECT_EQ(context.model->turbulenceDemoMode, 1);
  EXPECT_EQ(context.model->interventions.musicalMurmur, 20);
}

TEST_F(CommandLanguageTest, BatiShowsAnimationsAndPlaysSounds) {
  // Five tokens, as many as one list may hold, give six calls, so at least one value makes more
  // than one. The whole sequence is compared, order included.
  Run("_dop{bati1_bati40_bati22_bati0_bati20}");
  EXPECT_EQ(fakes.log.Of("textbook."),
            (std::vector<std::string>{"textbook.ShowAnimation(h_bat.gif)",
                                      "textbook.ShowAnimation(h_vonkarman.gif)",
                                      "textbook.SetAnimationSpeed(10)", "textbook.PlaySound(h_bat2.wav)",
                                      "textbook.StopAnimation()", "textbook.SetAnimationSpeed(100)"}));
}

// ---- Wallpaper and textbook picture ----

TEST_F(CommandLanguageTest, WallpaperTakesItsNameAndTokens) {
  // The tokens come before the name, which runs up to the closing brace and may itself hold an
  // underscore, as z_tcd.bmp does. The zoom is stored times ten: 50 becomes 500.
  Run("_wallp{xpos10_ypos20_zoom50_delay3_name=z_tcd.bmp}");
  EXPECT_EQ(context.wallpaper.name, "z_tcd.bmp");
  EXPECT_EQ(context.wallpaper.x, 10);
  EXPECT_EQ(context.wallpaper.y, 20);
  EXPECT_EQ(context.wallpaper.zoom, 500);
  EXPECT_EQ(context.wallpaper.delay, 3);

  // Replaces the 500 left by the first command, so that a kept value can be told from a new one.
  // Both zoom500 and zoom25 are refused.
  context.wallpaper.zoom = 1000;
  Run("_wallp{zoom500_zoom25_name=z_tcd.bmp}");
  EXPECT_EQ(context.wallpaper.zoom, 1000);
}

TEST_F(CommandLanguageTest, WallpaperNameIsCutAtSixtyCharacters) {
  // A long name is shortened and used, not refused. It also shows that no file extension is
  // required.
  Run("_wallp{delay1_name=" + std::string(70, 'w') + "}");
  EXPECT_EQ(context.wallpaper.name, std::string(60, 'w'));
}

class RefusedPictures : public CommandLanguageTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedPictures, DoNothingAtAll) {
  // Several of the texts carry delay5 before the bad name. A delay still at 0 proves that the name
  // is checked before any token of the list takes effect.
  context.wallpaper.delay = 0;
  Run(GetParam());
  EXPECT_TRUE(context.wallpaper.name.empty()) << GetParam();
  EXPECT_EQ(context.wallpaper.delay, 0) << GetParam();
  EXPECT_TRUE(fakes.log.Of("textbook.ShowPicture").empty()) << GetParam();
}

// Covers parent directories, both kinds of slash, a drive colon, a control character, names that
// are too short and a missing name. The text with \x01 is split into two literals because a hex
// escape takes in every hex digit after it, and the c would otherwise become part of the escape.
INSTANTIATE_TEST_SUITE_P(Names, RefusedPictures,
                         ::testing::Values("_wallp{name=../../etc/passwd}", "_wallp{delay5_name=a/b.bmp}",
                                           "_wallp{delay5_name=a\\b.bmp}", "_wallp{delay5_name=abc}",
                                           "_wallp{delay5}", "_wallp{delay5_name=x..bmp}",
                                           std::string("_wallp{delay5_name=ab\x01"
                                                       "c.bmp}"),
                                           "_wallp{delay5_name=C:pic.bmp}", "_image{name=/abs.bmp_ysize100}",
                                           "_image{name=ab ysize100}", "_image{name=abc ysize0}",
                                           "_image{name=../up.bmp ysize100}"));

// ---- The 3D window's reports ----

TEST_F(CommandLanguageTest, ReportFillsSlotsInPatternOrder) {
  // After the side and the vessel count come groups of a code, a depth, an angle in degrees and a
  // position. ICA stands second in the text but fills slot 0, because slots follow the search
  // order and not the order of the report.
  Artery("_arteria_L 2 MCA 147 12 60 ICA 35 28 92 depth470");
  const doppler::SampleVolumeSlots& s = context.slots;
  // "ICA " is searched before "MCA ".
  EXPECT_EQ(s[0].segment, 18);
  EXPECT_FLOAT_EQ(s[0].depthFraction, 35.0f / 400.0f);
  // 57.29 is a rounded number of degrees per radian. The expectation has to use the same figure,
  // since the exact one would differ by more than the float comparison allows.
  EXPECT_FLOAT_EQ(s[0].cosine, static_cast<float>(std::cos(28 / 57.29)));
  // Dividing by 100.1 keeps the position below 1: even the largest accepted value, 100, gives
  // about 0.999.
  EXPECT_FLOAT_EQ(s[0].position, static_cast<float>(92 / 100.1));
  EXPECT_EQ(s[1].segment, 34);
  EXPECT_FLOAT_EQ(s[1].depthFraction, 147.0f / 400.0f);
  EXPECT_FLOAT_EQ(s[1].cosine, static_cast<float>(std::cos(12 / 57.29)));
  EXPECT_FLOAT_EQ(s[1].position, static_cast<float>(60 / 100.1));
  EXPECT_EQ(s[2].segment, -1);
  EXPECT_EQ(s[3].segment, -1);
  EXPECT_EQ(context.lastArteryCommand, "_arteria_L 2 MCA 147 12 60 ICA 35 28 92 depth470");
  EXPECT_FALSE(context.orbitalInsonation);
}

TEST_F(CommandLanguageTest, DepthFractionTakesTheLowNineBitsAndPositionNeedsAtMostHundred) {
  // 600 is above 511, so masking leaves 600 - 512 = 88 and a fraction of 88 / 400 = 0.22. The
  // position 101 is over the limit and falls back to the middle, 0.5.
  Artery("_arteria_L 1 MCA 600 0 101");
  EXPECT_FLOAT_EQ(context.slots[0].depthFraction, (600 & 511) / 400.0f);
  EXPECT_FLOAT_EQ(context.slots[0].cosine, 1.0f);
  EXPECT_FLOAT_EQ(context.slots[0].position, 0.5f);
}

TEST_F(CommandLanguageTest, FourVesselsFillOnlyThreeSlots) {
  // ICA is last in the text and still gets slot 0. Once three slots are filled the remaining
  // vessel is dropped, and the fourth slot keeps its empty mark, -1.
  Artery("_arteria_L 4 MCA 10 1 1 ACA 20 1 1 PCA 30 1 1 ICA 40 1 1");
  EXPECT_EQ(context.slots[0].segment, 18);
  EXPECT_EQ(context.slots[1].segment, 34);
  EXPECT_EQ(context.slots[2].segment, 36);
  EXPECT_EQ(context.slots[3].segment, -1);
}

TEST_F(CommandLanguageTest, TheNewestOfSeveralReportsFillsTheSlots) {
  // Showing the window reports the temporal view, the new approach right
  // after it reports the suboccipital one, both in the same main step.
  Artery("_arteria_L 1 MCA 26 24 89_arteria_L 1 VAEL 205 29 30 depth500");
  EXPECT_EQ(context.slots[0].segment, 54);
  EXPECT_EQ(context.slots[1].segment, -1);
  // The remembered command is the whole text from its first report on, although the slots were
  // filled from the last one.
  EXPECT_EQ(context.lastArteryCommand.find("_arteria_L 1 MCA"), 0u);
}

// A report with one vessel and what slot 0 should hold afterwards. For the cosine the sign alone
// is recorded; the case tables use an angle of 10 degrees, which is far from a cosine of zero.
struct CodeCase {
  std::string report;
  int segment;
  bool cosineNegated;
  float position;
};

class RightSideCodes : public CommandLanguageTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(RightSideCodes, FollowTheCodeAdjustments) {
  const CodeCase& c = GetParam();
  Artery(c.report);
  EXPECT_EQ(context.slots[0].segment, c.segment) << c.report;
  EXPECT_EQ(context.slots[0].cosine < 0.0f, c.cosineNegated) << c.report;
  EXPECT_FLOAT_EQ(context.slots[0].position, c.position) << c.report;
}

// Paired vessels have an even segment on the left and the next odd one on the right, as with 50
// and 51 or 52 and 53. BASA is segment 20 from either side, so the right side shows in the negated
// cosine instead. For ECCA the position chooses the segment: 61 gives the far part, while 19 gives
// segment 5 with the position replaced by 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, RightSideCodes,
    ::testing::Values(CodeCase{"_arteria_R 1 ACCP 100 10 50", 36, false, static_cast<float>(50 / 100.1)},
                      CodeCase{"_arteria_R 1 ICA 100 10 50", 19, false, static_cast<float>(50 / 100.1)},
                      CodeCase{"_arteria_R 1 BASA 100 10 50", 20, true, static_cast<float>(50 / 100.1)},
                      CodeCase{"_arteria_R 1 ACOA 100 10 50", 38, true, static_cast<float>(50 / 100.1)},
                      CodeCase{"_arteria_L 1 BASA 100 10 50", 20, false, static_cast<float>(50 / 100.1)},
                      // The common carotid: its far part, or a near end with the middle position.
                      CodeCase{"_arteria_L 1 ECCA 100 10 61", 50, false, static_cast<float>(61 / 100.1)},
                      CodeCase{"_arteria_R 1 ECCA 100 10 61", 51, false, static_cast<float>(61 / 100.1)},
                      CodeCase{"_arteria_R 1 ECCA 100 10 19", 5, false, 0.5f},
                      // The distal MCA always sits near its end.
                      CodeCase{"_arteria_L 1 MCD 100 10 10", 52, false, 0.9f},
                      CodeCase{"_arteria_R 1 MCD 100 10 10", 53, false, 0.9f},
                      // Odd codes name the far side; the right side turns them even.
                      CodeCase{"_arteria_R 1 VAAR 100 10 50", 54, false, static_cast<float>(50 / 100.1)}));

TEST_F(CommandLanguageTest, OrbitalCodesSetTheOrbitalFlagUntilTheNextReport) {
  Artery("_arteria_L 1 OPHTA 100 10 50");
  EXPECT_TRUE(context.orbitalInsonation);
  // An ordinary vessel has to clear the flag; otherwise it would stay set after the probe has left
  // the eye.
  Artery("_arteria_L 1 MCA 100 10 50");
  EXPECT_FALSE(context.orbitalInsonation);
  Artery("_arteria_R 1 EICI 100 10 50");
  EXPECT_TRUE(context.orbitalInsonation);
  EXPECT_EQ(context.slots[0].segment, 33);
}

TEST_F(CommandLanguageTest, NarrowedLumenScalesTheDepthFraction) {
  // Index 0 is the left side, matching the left report below. MCA lands in slot 1 because ICA is
  // searched first.
  context.model->pathology.mcaGrade[0] = 50;
  Artery("_arteria_L 2 MCA 200 0 50 ICA 200 0 50");
  const float lumen = context.model->RemainingLumenFraction(34);
  // Guards the test itself: with a lumen of 1 the scaled and unscaled fractions would be equal,
  // and the next check would pass without any scaling.
  ASSERT_LT(lumen, 0.99f);
  EXPECT_FLOAT_EQ(context.slots[1].depthFraction, 0.5f * lumen);
  EXPECT_FLOAT_EQ(context.slots[0].depthFraction, 0.5f);  // the ICA is not narrowed
}

TEST_F(CommandLanguageTest, EmptyReportEmptiesEverySlot) {
  Artery("_arteria_L 1 MCA 100 10 50");
  // Makes sure there was something to clear before the empty report arrives.
  ASSERT_EQ(context.slots[0].segment, 34);
  // Blanks take the place of the side letter and the count is 0. The slots do not keep their old
  // numbers but go to neutral values: cosine 1, depth 0 and the middle position.
  Artery("_arteria_  0");
  for (const doppler::SampleVolumeSlot& s : context.slots) {
    EXPECT_EQ(s.segment, -1);
    EXPECT_FLOAT_EQ(s.cosine, 1.0f);
    EXPECT_FLOAT_EQ(s.depthFraction, 0.0f);
    EXPECT_FLOAT_EQ(s.position, 0.5f);
  }
}

TEST_F(CommandLanguageTest, OverlayFlagFollowsReportsWhileTheWindowIsShown) {
  // The window is marked as shown first because the overlay flag is passed on under that
  // condition.
  context.panelState.insonationWindowShown = true;
  Artery("_arteria_L 1 MCA 100 10 50");
  EXPECT_TRUE(Logged("anatomy.SetOverlayFlag(0)"));
  fakes.log.Clear();
  Artery("dirt-");
  EXPECT_EQ(fakes.log.Of("anatomy."), std::vector<std::string>{"anatomy.SetOverlayFlag(1)"});
}

class DepthTargets : public CommandLanguageTest, public ::testing::WithParamInterface<int> {};

// Runs for targets on either side of the start depth or far from it; each must differ from the
// start by enough to cause a move.
TEST_P(DepthTargets, ReportedDepthMovesTheInstrumentWithinTenTenths) {
  const int target = GetParam();
  // Read before the report, since the command changes the same setting.
  const int before = Displayed();
  Artery("_arteria_L 1 MCA 100 10 50 depth" + std::to_string(target));
  // Ten tenths are 1 mm: a report for 300 may end anywhere from 290 to 310. The depth sent back to
  // the window is the one reached, not the one asked for.
  EXPECT_LE(std::abs(Displayed() - target), 10) << target;
  // Following the 3D window is no depth step of the user's: nothing for the
  // anatomy display's marker, and the window hears the depth reached.
  EXPECT_NE(Displayed(), before);
  EXPECT_EQ(context.instrument.pendingDepthReport, 0);
  EXPECT_TRUE(Logged("insonation.ExecuteWindowCommand(dep" + std::to_string(Displayed()) + "_)"));
}

INSTANTIATE_TEST_SUITE_P(Targets, DepthTargets, ::testing::Values(300, 700, 850));

TEST_F(CommandLanguageTest, ReportedDepthOutsideItsRangeOrFarAwayIsBounded) {
  const int before = Displayed();
  // 200 and 1200 lie outside what a report may set, so both are ignored and the depth is not
  // pulled to the nearest limit.
  Artery("_arteria_L 1 MCA 100 10 50 depth200");
  Artery("_arteria_L 1 MCA 100 10 50 depth1200");
  EXPECT_EQ(Displayed(), before);
  EXPECT_EQ(context.instrument.pendingDepthReport, 0);
}

TEST_F(CommandLanguageTest, DepthButtonsStepOncePerWordUpToSeven) {
  // The expected depth is worked out on copies with the instrument's own step function, so the
  // test does not repeat the size of a step.
  doppler::DopplerSettings expected = context.instrument.settings;
  doppler::InstrumentPanel panel = context.instrument.panel;
  for (int i = 0; i < 7; ++i) doppler::SetDepthStep(expected, panel, +1, true);
  std::string nine;
  // The words are joined without a separator; each occurrence counts as one press, and of these
  // nine the last two are lost to the limit of seven.
  for (int i = 0; i < 9; ++i) nine += "depth+";
  Artery(nine);
  EXPECT_EQ(context.instrument.settings.depth, expected.depth);
  EXPECT_EQ(context.instrument.pendingDepthReport, doppler::kDepthReportDeeper);

  // Goes on from the seven steps above, because the context also keeps its depth between the two
  // commands.
  for (int i = 0; i < 2; ++i) doppler::SetDepthStep(expected, panel, -1, true);
  Artery("depth-depth-");
  EXPECT_EQ(context.instrument.settings.depth, expected.depth);
  // A button press leaves a report for the anatomy display, unlike a depth that came from the
  // window, which leaves 0.
  EXPECT_EQ(context.instrument.pendingDepthReport, doppler::kDepthReportShallower);
}

TEST_F(CommandLanguageTest, EmptyReportStillTakesAButtonWordOfTheSameStep) {
  const int before = Displayed();
  // The button word follows the zero directly, so a report without vessels must not end the
  // reading of the text.
  Artery("_arteria_  0depth+");
  EXPECT_GT(Displayed(), before);
}

TEST_F(CommandLanguageTest, HtmOpensThePageAndShowsTheTextbook) {
  context.panelState.flags.textbook = false;
  Artery("h_tour_1.htm");
  EXPECT_TRUE(Logged("textbook.OpenPage(h_tour_1.htm)"));
  EXPECT_TRUE(context.panelState.flags.textbook);
  fakes.log.Clear();
  // The part after # is kept and handed on with the page name.
  Artery("c_willis.htm#mca");
  EXPECT_TRUE(Logged("textbook.OpenPage(c_willis.htm#mca)"));
}

class RefusedPages : public CommandLanguageTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedPages, OpenNothing) {
  // Hidden at the start, so a refused name that still brought up the textbook would show.
  context.panelState.flags.textbook = false;
  Artery(GetParam());
  EXPECT_TRUE(fakes.log.Of("textbook.").empty()) << GetParam();
  EXPECT_FALSE(context.panelState.flags.textbook) << GetParam();
}

// The word browse also opens pages, so it is tried with a path and with dots behind it and has to
// be refused like the .htm names.
INSTANTIATE_TEST_SUITE_P(Names, RefusedPages,
                         ::testing::Values("../x.htm", "/etc/x.htm", "a/b.htm", "a\\b.htm",
                                           "browse/etc/passwd", "browse..", std::string("x\x7f.htm"),
                                           "C:x.htm"));

TEST_F(CommandLanguageTest, WindowWordsTakeTheFirstMatch) {
  // Switched off first and then on, so at least one of the two commands has to change the flag
  // whatever its default.
  Artery("3doff");
  EXPECT_FALSE(context.stereoEnabled);
  Artery("3don");
  EXPECT_TRUE(context.stereoEnabled);

  // "3don" decides: the depth word is not read.
  const int before = Displayed();
  Artery("3dondepth+");
  EXPECT_EQ(Displayed(), before);

  context.panelState.insonationWindowShown = true;
  context.panelState.flags.anatomy = false;
  // In this interpreter close hides the insonation window and brings the anatomy display back; in
  // ExecuteCommand the same word hides the textbook.
  Artery("close");
  EXPECT_FALSE(context.panelState.insonationWindowShown);
  EXPECT_TRUE(context.panelState.flags.anatomy);
}

// ---- Missing panels and bad input ----

TEST_F(CommandLanguageTest, MissingPanelsSkipEveryStep) {
  // Empties every panel entry. Most of the test is that the texts below run through without
  // touching a panel that is not there.
  context.panels = Panels{};
  const std::vector<std::string> commands = {"close_fft0_fft1{scale8}_fft2_cbf1_int1_wtch{_rst1}",
                                             "_dop{initpw_velo2_bati1_sound0_urdo}",
                                             "_dop{initem_music5_gene_exit}",
                                             "_wallp{delay1_name=z_tcd.bmp}",
                                             "_image{name=pic.bmp ysize100}",
                                             "_fftdir_wav1{x}_trd1{y}_ani1{view2}_hem1{cactr1}",
                                             "_ana1{ccal2_probe1_hide1}"};
  for (const std::string& c : commands) Run(c);
  for (const char* c : {"_arteria_L 2 MCA 147 12 60 ICA 35 28 92 depth700dirt+", "h_tour_1.htm", "browse",
                        "close", "depth+", "depth-"}) {
    Artery(c);
  }
  // The context is still updated without panels. The later artery texts hold no report, so slot 0
  // keeps the ICA from the first one.
  EXPECT_EQ(context.slots[0].segment, 18);
  EXPECT_EQ(context.wallpaper.delay, 1);
}

// Looks at the four per-segment arrays and the CSF volume, and stops at the first NaN or infinity.
// Pointers are listed so that the arrays are not copied.
bool ModelIsFinite(const model::CirculationModel& m) {
  for (const model::SegmentArray* a : {&m.pressure, &m.flow, &m.velocity, &m.volume}) {
    for (const float v : *a) {
      if (!std::isfinite(v)) return false;
    }
  }
  return std::isfinite(m.cerebral.csfVolume);
}

// The segment is an integer and cannot be NaN, so the three float fields are enough.
bool SlotsAreFinite(const doppler::SampleVolumeSlots& slots) {
  for (const doppler::SampleVolumeSlot& s : slots) {
    if (!std::isfinite(s.cosine) || !std::isfinite(s.depthFraction) || !std::isfinite(s.position))
      return false;
  }
  return true;
}

// Texts made of the language's own words with random values, random bytes
// and over-long runs.
class CommandSweep {
 public:
  explicit CommandSweep(unsigned seed) : random_(seed) {}

  // About one text in four is up to 299 random bytes, one in four is 1000 to 1999 bytes long, and
  // half are built from words, which get further into the interpreter than noise does.
  std::string Next() {
    switch (Pick(4)) {
      case 0:
        return RandomBytes(Pick(300));
      case 1:
        return RandomBytes(1000 + Pick(1000));
      default:
        return WordText();
    }
  }

 private:
  // Gives 0 to n - 1; n must be at least 1, or the range would be reversed. The mapping from
  // engine to range is left to the standard library, so one seed can give other texts on another
  // platform.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Zero bytes may occur inside the text and n may be 0. The string carries its own length, so the
  // interpreter receives the full run either way.
  std::string RandomBytes(int n) {
    std::string s(static_cast<std::size_t>(n), '\0');
    for (char& c : s) c = static_cast<char>(Pick(256));
    return s;
  }

  // Besides a missing number and ordinary ones, from 0 to 9 and from -1000 to 999, it gives twenty
  // nines, too large even for 64 bits, and a number one below the smallest 32-bit int.
  std::string Value() {
    switch (Pick(5)) {
      case 0:
        return "";
      case 1:
        return std::to_string(Pick(10));
      case 2:
        return std::to_string(Pick(2000) - 1000);
      case 3:
        return "99999999999999999999";
      default:
        return "-2147483649";
    }
  }

  // Joins 1 to 12 words, about a third from the panel list and the rest from the list words.
  // Braces are drawn like any other word, so lists are often left open, closed twice or placed
  // under the wrong panel.
  std::string WordText() {
    static const std::vector<std::string> kPanelWords = {
        "close",  "_fft0{",  "_fft1{",  "_fft2{",        "_cbf1",         "_int0",
        "_wtch{", "_dop{",   "_wallp{", "_image{",       "_fftdir",       "_fftpti",
        "_fftpi", "_fftvel", "_wav1{",  "_trd0{",        "_ani1{",        "_ani0{",
        "_hem1{", "_ana1{",  "_ana0{",  "_arteria_L 3 ", "_arteria_R 2 ", "_arteria_  0",
        "dirt+",  "dirt-",   ".htm",    "browse",        "3don",          "3doff",
        "depth+", "depth-",  "depth",   "view",          "cactr1",        "name=",
        "}",      "_",       " "};
    static const std::vector<std::string> kListWords = {
        "velo",   "bati",           "dddd",      "dabs",         "aprf",  "dprf",   "freq",   "zero",
        "sound",  "vabs",           "velp",      "angle",        "dangl", "initpw", "initin", "initvp",
        "initny", "initmu",         "nyqu",      "turb",         "music", "initem", "emba",   "clip",
        "sweep",  "urdo",           "gene",      "exit",         "xpos",  "ypos",   "zoom",   "delay",
        "ysize",  "scale",          "depth",     "dir",          "ccal",  "ccar",   "probe",  "anter",
        "vertr",  "basil",          "icast",     "reset",        "hide",  "abp",    "dvol",   "baro",
        "pnoise", "icpset",         "csfp",      "csfr",         "csfq",  "vent",   "addco",  "adren",
        "volu",   "csfvol",         "case",      "acoa",         "sahml", "cadl",   "avml",   "ICA ",
        "MCA ",   "MCD ",           "ACCP",      "BASA",         "OPHTA", "ECCA",   "EICI",   "VAAR",
        "SUB",    "name=z_tcd.bmp", "name=../x", "name=/abs.bmp"};
    std::string s;
    const int parts = 1 + Pick(12);
    for (int i = 0; i < parts; ++i) {
      if (Pick(3) == 0) {
        s += kPanelWords[static_cast<std::size_t>(Pick(static_cast<int>(kPanelWords.size())))];
      } else {
        s += kListWords[static_cast<std::size_t>(Pick(static_cast<int>(kListWords.size())))];
      }
      // The value is attached without a gap, so it is read as the number of the word before it.
      s += Value();
      s += Pick(2) == 0 ? "_" : " ";
    }
    return s;
  }

  std::mt19937 random_;
};

TEST_F(CommandLanguageTest, SeededSweepOfBadInputStaysInBoundsAndFinite) {
  CommandSweep sweep(20240611u);
  // Copied before the loop, because the loop overwrites the panels on every pass.
  const Panels withFakes = context.panels;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = sweep.Next();
    // Even passes use the fakes and odd ones have no panels. The context is not reset, so each
    // text meets whatever the earlier ones left behind.
    context.panels = (i % 2 == 0) ? withFakes : Panels{};
    ExecuteCommand(context, text);
    ExecuteArteryCommand(context, text);
    // Nothing reads the log in this test; it is emptied so that it does not grow over 3000 passes.
    fakes.log.Clear();
    // Assertions are used inside the loop to stop at the first bad text. The printed index and the
    // fixed seed are enough to produce it again.
    ASSERT_TRUE(SlotsAreFinite(context.slots)) << i;
    ASSERT_LE(context.wallpaper.name.size(), 60u) << i;
    ASSERT_LE(context.lastArteryCommand.size(), static_cast<std::size_t>(kCommandChars)) << i;
    ASSERT_GE(context.instrument.settings.zeroOffset, -96) << i;
    ASSERT_LE(context.instrument.settings.zeroOffset, 96) << i;
    ASSERT_GE(context.instrument.settings.sweep, 1) << i;
    ASSERT_LE(context.instrument.settings.sweep, 4) << i;
  }
  EXPECT_TRUE(ModelIsFinite(*context.model));
  // And it keeps running on whatever the texts set.
  context.model->SetDopplerSource(nullptr);
  // Values can be finite and still extreme; stepping the model lets them spread through its
  // equations before the second check.
  for (int i = 0; i < 200; ++i) context.model->AdvanceModel(nullptr, 0);
  EXPECT_TRUE(ModelIsFinite(*context.model));
}

}  // namespace
}  // namespace sonavi::sim
