/*
 * Checks the rules that tie the instrument's settings together: depth against PRF, the factors
 * derived from frequency and period, and the limits of the controls. Settings hold the numeric
 * state and the panel holds what is shown, so most calls take both and return events such as a
 * warning, a beep or a depth report. The fixture initialises the instrument before its tests,
 * which therefore start from depth 64 and PRF 7000, while the scale factor tests work on bare
 * settings. Many steps inside a test build on the state left by the step before, so their order
 * matters.
 */
#include "doppler/instrument_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "doppler/doppler_settings.h"

namespace sonavi::doppler {
namespace {

// The instrument as the program has it once its window is initialised.
class InstrumentSettingsTest : public ::testing::Test {
 protected:
  // The events of this first initialisation are kept because a later call would return its own;
  // one test checks that starting up gives no warning and no depth report.
  void SetUp() override { initEvents = InitializeInstrument(settings, panel); }

  // Rounds tenths of a millimetre to the nearest millimetre: depth 67 gives 502 tenths and shows
  // 50, depth 73 gives 547 and shows 55.
  int DisplayedMm() const { return (DisplayedDepthTenths(settings.depth) + 5) / 10; }

  DopplerSettings settings;
  InstrumentPanel panel;
  InstrumentEvents initEvents;
};

TEST(InstrumentScaleFactors, FollowTransmitFrequencyPeriodAndDecimation) {
  DopplerSettings s;
  // Nothing has initialised these settings, so the period is set by hand, while the frequency of
  // 2000 and the decimation of 1 come from the defaults.
  s.prfPeriodUs = 142;
  UpdateScaleFactors(s);
  EXPECT_NEAR(s.velocityPerBin, 2.146, 0.0005);
  EXPECT_NEAR(s.binsPerVelocity, 2000.0 * 142 / 609375, 1e-6);
  // The murmur factor is 2000 x period / 609375 whatever the frequency.
  EXPECT_NEAR(s.murmurFactor, 2000.0 * 142 / 609375, 1e-6);
  s.transmitFrequency = 4000;
  // Decimation enters velocityPerBin only. With 4000, 142 and 2 it is 609375 / 1136000 = 0.536,
  // while binsPerVelocity stays at 0.932, so the two are reciprocals only at decimation 1.
  s.decimation = 2;
  UpdateScaleFactors(s);
  EXPECT_NEAR(s.velocityPerBin, 609375.0 / (4000 * 142 * 2), 1e-5);
  EXPECT_NEAR(s.binsPerVelocity, 4000.0 * 142 / 609375, 1e-6);
  EXPECT_NEAR(s.murmurFactor, 2000.0 * 142 / 609375, 1e-6);
}

TEST(InstrumentScaleFactors, DisplayedDepthIsSevenAndAHalfTenthsPerMicrosecond) {
  EXPECT_EQ(DisplayedDepthTenths(62), 465);
  EXPECT_EQ(DisplayedDepthTenths(98), 735);
  // Covers the eight-bit depth range. Odd depths lose their half tenth to integer division: 67 x
  // 15 / 2 is 502, not 502.5.
  for (int depth = 0; depth < 256; ++depth) EXPECT_EQ(DisplayedDepthTenths(depth), depth * 15 / 2) << depth;
}

TEST_F(InstrumentSettingsTest, InitialisationStartsAt48MmAndPrf7000) {
  EXPECT_EQ(settings.depth, 64);
  EXPECT_EQ(DisplayedMm(), 48);
  EXPECT_EQ(panel.depthText, " 48 ");
  EXPECT_EQ(settings.prf, 7000);
  EXPECT_EQ(settings.prfPeriodUs, 142);
  EXPECT_EQ(settings.columnStep, 140);
  EXPECT_NEAR(settings.velocityPerBin, 2.146, 0.0005);
  EXPECT_EQ(settings.inputGain, 16);
  EXPECT_EQ(settings.decimation, 1);
  EXPECT_FLOAT_EQ(settings.outputPower, 1.0f);
  EXPECT_EQ(panel.powerLabel, "TIC 1.0");
  EXPECT_EQ(panel.frequencyLabel, "2.0MHz");
  EXPECT_EQ(panel.depthStepTenths, 20);
  EXPECT_EQ(panel.audioSlider[0], 50);
  EXPECT_EQ(initEvents.warning, DepthPrfWarning::kNone);
  EXPECT_EQ(initEvents.depthReport, 0);
  // A second initialisation keeps the depth already shown.
  SetDepthStep(settings, panel, +1, true);
  InitializeInstrument(settings, panel);
  EXPECT_EQ(DisplayedMm(), 50);
}

TEST_F(InstrumentSettingsTest, DepthStepsToTheNextMultipleOfTwoMillimetres) {
  // Start-up's own step: 48 -> 50 mm, then the DEPTH "+" button: 52 mm.
  InstrumentEvents e = SetDepthStep(settings, panel, +1, true);
  // The step aims at 500 tenths and takes the nearest whole microsecond: 67 gives 502 and 66 gives
  // 495, so 67 wins. The next target, 520, lies nearest to 69, which gives 517 and still shows as
  // 52.
  EXPECT_EQ(settings.depth, 67);
  EXPECT_EQ(DisplayedMm(), 50);
  EXPECT_EQ(e.depthReport, kDepthReportDeeper);
  e = SetDepthStep(settings, panel, +1, true);
  EXPECT_EQ(settings.depth, 69);
  EXPECT_EQ(DisplayedMm(), 52);
  EXPECT_EQ(panel.depthText, " 52 ");
  e = SetDepthStep(settings, panel, -1, true);
  EXPECT_EQ(DisplayedMm(), 50);
  EXPECT_EQ(e.depthReport, kDepthReportShallower);
  // With false as the last argument the depth still moves, from 50 to 48 mm, but no report is
  // raised.
  EXPECT_EQ(SetDepthStep(settings, panel, -1, false).depthReport, 0);
  EXPECT_EQ(DisplayedMm(), 48);
}

TEST_F(InstrumentSettingsTest, DepthIsLimitedByThePrf) {
  SetPrf(settings, panel, 6000);  // 12288 Hz: period 81 us
  ASSERT_EQ(settings.prf, 12288);
  ASSERT_EQ(settings.prfPeriodUs, 81);
  for (int i = 0; i < 3; ++i) {
    // Three steps reach 54 mm, which is 72 us and just inside the limit of 73. The fourth aims at
    // 56 mm, about 75 us, and is cut to 73, so the display stops at 55, off the 2 mm grid.
    ASSERT_EQ(SetDepthStep(settings, panel, +1, true).warning, DepthPrfWarning::kNone);
  }
  EXPECT_EQ(DisplayedMm(), 54);
  const InstrumentEvents e = SetDepthStep(settings, panel, +1, true);
  EXPECT_EQ(settings.depth, 73);  // 81 - 8
  EXPECT_EQ(DisplayedMm(), 55);
  EXPECT_EQ(e.warning, DepthPrfWarning::kDepthLimited);
  EXPECT_EQ(DepthPrfWarningText(e.warning), "Depth Limited \r\n\r\nUse Lower PRF (Scale)");
  EXPECT_TRUE(e.beep);
  EXPECT_EQ(e.depthReport, 0);  // a limited depth is not reported
  EXPECT_EQ(panel.warningCountdown, kWarningCountdown);
}

TEST_F(InstrumentSettingsTest, ShallowerThanZeroWrapsInEightBitsAndIsLimited) {
  // 2 us is 1.5 mm, so the first step down lands on the multiple 0 and only the second one goes
  // below it.
  settings.depth = 2;
  SetDepthStep(settings, panel, -1, true);
  EXPECT_EQ(settings.depth, 0);
  // Below 0: the target -2.0 mm is nearest at -3 us, kept as 253 and then
  // cut to the deepest depth PRF 7000 allows.
  const InstrumentEvents e = SetDepthStep(settings, panel, -1, true);
  EXPECT_EQ(settings.depth, settings.prfPeriodUs - 8);
  EXPECT_EQ(e.warning, DepthPrfWarning::kDepthLimited);
}

TEST_F(InstrumentSettingsTest, PrfStepsAndLimits) {
  struct Case {
    int prf;
    int delta;
    int depth;
    int expected;
    bool warning;
  };
  // A PRF is accepted when its period is at least the depth plus 8 us. In the last row 10000 Hz
  // would give 100 us where 108 are needed, so the PRF drops to 9259.
  const Case cases[] = {
      {12000, 1000, 64, 12288, false},  // 0x3000, not 12000
      {5000, -1000, 64, 4096, false},   // 0x1000, not 4000
      {7000, -1000, 64, 6000, false},
      {9000, 1000, 100, 9259, true},  // 1000000 / 108
  };
  for (const Case& c : cases) {
    settings.prf = c.prf;
    settings.depth = c.depth;
    const InstrumentEvents e = SetPrf(settings, panel, c.delta);
    EXPECT_EQ(settings.prf, c.expected) << c.prf << " " << c.delta;
    // The cases write prf directly and leave the period of the previous row in place, so this also
    // shows that SetPrf derives the period again.
    EXPECT_EQ(settings.prfPeriodUs, 1000000 / c.expected);
    EXPECT_EQ(e.warning == DepthPrfWarning::kPrfLimited, c.warning) << c.prf;
    // The division by 100 comes first and truncates: 12288 gives 122 x 2 = 244. The cap of 256
    // takes effect from PRF 12900 upward.
    EXPECT_EQ(settings.columnStep, c.expected / 100 * 2 > 256 ? 256 : c.expected / 100 * 2);
  }
  EXPECT_EQ(DepthPrfWarningText(DepthPrfWarning::kPrfLimited), "Scale (PRF) Limited \r\n\r\nUse Lower Depth");
  settings.depth = 64;
  // Continues from the 9259 of the last case. At depth 64 the PRF of 8259 needs no limiting, and
  // its period of 121 us must also reach the scale factors.
  SetPrf(settings, panel, -1000);
  EXPECT_EQ(settings.prfPeriodUs, 1000000 / 8259);
  EXPECT_NEAR(settings.velocityPerBin, 609375.0 / (2000.0 * settings.prfPeriodUs), 1e-5);
}

TEST_F(InstrumentSettingsTest, WarningWindowHidesAfter25Batches) {
  settings.depth = 100;
  SetPrf(settings, panel, 3000);
  ASSERT_EQ(panel.shownWarning, DepthPrfWarning::kPrfLimited);
  // The calls before the last one return false. The call that ends the countdown returns true once
  // and clears the warning, and later calls return false again.
  for (int batch = 1; batch < kWarningCountdown; ++batch)
    ASSERT_FALSE(AdvanceWarningCountdown(panel)) << batch;
  EXPECT_TRUE(AdvanceWarningCountdown(panel));
  EXPECT_EQ(panel.shownWarning, DepthPrfWarning::kNone);
  EXPECT_FALSE(AdvanceWarningCountdown(panel));
}

TEST_F(InstrumentSettingsTest, ZeroGainAndDirection) {
  settings.zeroOffset = 92;
  // The step moves by 4 from 92 and by 6 from -90, so both directions end at a magnitude of 96.
  StepZeroOffset(settings, +1);
  EXPECT_EQ(settings.zeroOffset, 96);
  settings.zeroOffset = -90;
  StepZeroOffset(settings, -1);
  EXPECT_EQ(settings.zeroOffset, -96);

  settings.attenuation = 1;
  // The beep sounds when the attenuation arrives at 0 as well as when it is already there.
  // Lowering the gain from 0 adds 2, so going up from 1 stops at 0 instead of passing it.
  InstrumentEvents e = StepGain(settings, +1);  // "+" lowers the attenuation
  EXPECT_EQ(settings.attenuation, 0);
  EXPECT_TRUE(e.beep);
  e = StepGain(settings, +1);
  EXPECT_EQ(settings.attenuation, 0);
  EXPECT_TRUE(e.beep);
  e = StepGain(settings, -1);
  EXPECT_EQ(settings.attenuation, 2);
  EXPECT_FALSE(e.beep);

  ToggleDirection(settings);
  EXPECT_EQ(settings.direction, 1);
  ToggleDirection(settings);
  EXPECT_EQ(settings.direction, 0);
  SetDirection(settings, 1);  // "Away"
  EXPECT_EQ(settings.direction, 1);
}

TEST_F(InstrumentSettingsTest, OutputPowerWarnsOnceAbove2Point5) {
  // The labels fit a press that turns x into 1.1x + 0.02: 1.0 becomes 1.12, then 1.252, and after
  // eight presses 2.372. The ninth gives 2.629 and triggers the warning.
  const char* labels[] = {"TIC 1.1", "TIC 1.3", "TIC 1.4", "TIC 1.6",
                          "TIC 1.7", "TIC 1.9", "TIC 2.1", "TIC 2.4"};
  for (const char* label : labels) {
    EXPECT_FALSE(StepOutputPower(settings, panel, +1).powerWarning);
    EXPECT_EQ(panel.powerLabel, label);
  }
  // Ninth press: 2.63 exceeds 2.5; the box shows once and the power becomes 2.49.
  InstrumentEvents e = StepOutputPower(settings, panel, +1);
  EXPECT_TRUE(e.powerWarning);
  EXPECT_FLOAT_EQ(settings.outputPower, 2.49f);
  EXPECT_EQ(panel.powerLabel, "TIC 2.5");
  EXPECT_EQ(kPowerWarningCaption, " WARNING");
  EXPECT_EQ(kPowerWarningText, "Exceeding FDA Power Recommendations");
  // The warning is spent after its first showing, so this press passes 2.5 unhindered: 2.49 x 1.1
  // + 0.02 = 2.759.
  e = StepOutputPower(settings, panel, +1);
  EXPECT_FALSE(e.powerWarning);
  EXPECT_NEAR(settings.outputPower, 2.759, 1e-5);

  settings.outputPower = 1.0f;
  // Downward the result fits 0.9x - 0.02, here 0.88, and the label has two decimals. From a tiny
  // power that would turn negative, so the value is held at 0.00001.
  StepOutputPower(settings, panel, -1);
  EXPECT_EQ(panel.powerLabel, "TIC 0.88");
  settings.outputPower = 0.00001f;
  StepOutputPower(settings, panel, -1);
  EXPECT_FLOAT_EQ(settings.outputPower, 0.00001f);
  EXPECT_EQ(SignalStrengthOfPower(settings.outputPower), 15);
  EXPECT_EQ(SignalStrengthOfPower(1.0f), 5000);
}

TEST_F(InstrumentSettingsTest, TransmitFrequencyStopsAtItsEnds) {
  // Two steps lead from 2000 to 1000; the other two must leave both the frequency and its index at
  // the lower end.
  for (int i = 0; i < 4; ++i) StepTransmitFrequency(settings, -1);
  EXPECT_EQ(settings.transmitFrequency, 1000);
  EXPECT_EQ(settings.frequencyIndex, 0);
  const InstrumentEvents e = StepTransmitFrequency(settings, +1);
  EXPECT_EQ(settings.transmitFrequency, 1500);
  EXPECT_TRUE(e.redraw & redraw::kLayout);  // factors and texts follow at the next batch
  for (int i = 0; i < 6; ++i) StepTransmitFrequency(settings, +1);
  EXPECT_EQ(settings.transmitFrequency, 8000);
  RefreshInstrumentTexts(settings, panel);
  EXPECT_EQ(panel.frequencyLabel, "8.0MHz");
  // Only the frequency is changed here, not its index, so the label must be built from
  // transmitFrequency.
  settings.transmitFrequency = 1500;
  RefreshInstrumentTexts(settings, panel);
  EXPECT_EQ(panel.frequencyLabel, "1.5MHz");
}

TEST_F(InstrumentSettingsTest, ZaVadevudStyleAndItsPrfButtons) {
  // Set before the style changes so that the volume read back afterwards shows it was carried
  // over.
  SetAudioVolume(settings, panel, 80);
  SetInstrumentStyle(settings, panel, 1);
  EXPECT_EQ(settings.instrumentStyle, 1);
  EXPECT_EQ(settings.prf, 5000);
  EXPECT_EQ(settings.prfPeriodUs, 200);
  EXPECT_EQ(settings.zeroOffset, -20);
  EXPECT_EQ(panel.depthStepTenths, 30);
  EXPECT_EQ(panel.placement.y, 64);
  EXPECT_EQ(AudioVolume(settings, panel), 80);  // the slider position came across

  // Depth in 3 mm steps; the gauge marker follows, 40..192 right of the display's left edge.
  SetDepthStep(settings, panel, +1, true);
  EXPECT_EQ(DisplayedDepthTenths(settings.depth) / 10 % 3, 0);
  // Example: 510 tenths give (510 - 150) / 4 = 90.
  EXPECT_EQ(panel.gaugeMarkerOffset, (DisplayedDepthTenths(settings.depth) - 150) / 4);
  // 10 us is 75 tenths, which would put the marker at a negative offset, so it is held at its
  // lower end of 40.
  settings.depth = 10;
  RefreshInstrumentTexts(settings, panel);
  EXPECT_EQ(panel.gaugeMarkerOffset, 40);

  SelectZaVadevudPrf(settings, panel, true);
  EXPECT_EQ(settings.prf, 10000);
  EXPECT_EQ(settings.zeroOffset, -55);
  SelectZaVadevudPrf(settings, panel, false);
  EXPECT_EQ(settings.prf, 5000);
  EXPECT_EQ(settings.zeroOffset, -20);

  SetInstrumentStyle(settings, panel, 0);
  EXPECT_EQ(settings.prf, 7000);
  EXPECT_EQ(panel.depthStepTenths, 20);
  EXPECT_EQ(panel.placement.y, 76);
  EXPECT_EQ(settings.zeroOffset, -20);  // the generic style keeps the baseline
}

TEST_F(InstrumentSettingsTest, CommandWords) {
  // Words are separated by underscores and the list ends with a brace. Unlike the buttons, the
  // depth word truncates: 500 / 7.5 = 66.7 becomes 66, where a step to 50 mm gives 67.
  ExecuteInstrumentCommands("scale8_depth50}", settings, panel);
  EXPECT_EQ(settings.prf, 8000);
  EXPECT_EQ(settings.depth, 66);

  // 74 mm: 98 us, shown as 74; PRF 8000 allows it (period 125).
  InstrumentEvents e = ExecuteInstrumentCommands("depth74}", settings, panel);
  EXPECT_EQ(settings.depth, 98);
  EXPECT_EQ(panel.depthText, " 74 ");
  EXPECT_EQ(e.warning, DepthPrfWarning::kNone);
  // A depth that changed is reported so the sample volume follows it.
  EXPECT_EQ(e.depthReport, kDepthReportDeeper);
  EXPECT_EQ(ExecuteInstrumentCommands("depth74}", settings, panel).depthReport, 0);
  EXPECT_EQ(ExecuteInstrumentCommands("depth60}", settings, panel).depthReport, kDepthReportShallower);
  // Returns the depth to 98 us, on which the limit of 98 + 8 = 106 us below depends.
  ExecuteInstrumentCommands("depth74}", settings, panel);
  // At PRF 12000 (period 83) the same depth is limited.
  ExecuteInstrumentCommands("scale12}", settings, panel);
  EXPECT_EQ(settings.prf, 1000000 / 106);
  // The warning raised by the scale word is still in the returned events after the depth word has
  // run.
  e = ExecuteInstrumentCommands("scale14_depth74}", settings, panel);
  EXPECT_EQ(e.warning, DepthPrfWarning::kPrfLimited);  // the PRF gives way to the depth

  // Out of range: ignored.
  const DopplerSettings before = settings;
  // These values lie just outside the accepted ranges, whose ends 14, 74 and -95 are taken
  // elsewhere in this test. The zero word thus stops at 95, although the step buttons reach 96.
  ExecuteInstrumentCommands("scale5_scale15_depth25_depth75_zero96_zero-96_dir2_sweep3}", settings, panel);
  EXPECT_EQ(settings.prf, before.prf);
  EXPECT_EQ(settings.depth, before.depth);
  EXPECT_EQ(settings.zeroOffset, before.zeroOffset);
  EXPECT_EQ(settings.direction, before.direction);
  EXPECT_EQ(settings.sweep, before.sweep);

  ExecuteInstrumentCommands("zero-95_dir1_dir1}", settings, panel);
  EXPECT_EQ(settings.zeroOffset, -95);
  EXPECT_EQ(settings.direction, 1);  // set, not toggled twice
  ExecuteInstrumentCommands("dir0}", settings, panel);
  EXPECT_EQ(settings.direction, 0);
}

TEST_F(InstrumentSettingsTest, CommandsReadAtMost32Tokens) {
  std::string list;
  for (int i = 0; i < 32; ++i) list += "x_";
  // This is the 33rd word, so it is not read and the baseline stays at -24. The shorter list below
  // shows that unknown words are skipped without ending the reading.
  list += "zero40}";
  ExecuteInstrumentCommands(list, settings, panel);
  EXPECT_EQ(settings.zeroOffset, -24);
  ExecuteInstrumentCommands("x_x_zero40}", settings, panel);
  EXPECT_EQ(settings.zeroOffset, 40);
}

}  // namespace
}  // namespace sonavi::doppler
