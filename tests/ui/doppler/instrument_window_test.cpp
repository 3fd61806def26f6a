// The instrument window: its controls and what they do to the instrument,
// the two styles, freezing with the read-out, the digits after a beat, the
// warnings, the speaker button and closing.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "doppler/depth_prf_warning_window.h"
#include "doppler/instrument_drawing.h"
#include "engine/graphics/bmp_builder.h"
#include "sim/panel_manager.h"
#include "ui/doppler/instrument_fixture.h"

namespace sonavi::ui {
namespace {

using testing::FillTone;
namespace id = control;

// Drives the instrument window the way a user does, by clicking its controls, moving its sliders
// and sending mouse moves, and then checks what reached the instrument settings, the labels and
// the painted pixels. The fixture's Start builds a fresh context and window for each test, so the
// expected numbers count from the start-up values. Buttons act on the context at once, while the
// spectrum, the digits and the warning countdown move on when RunBatches or the context's main
// step runs, so tests that look at these run them first. Beeps and power warnings go to the fake
// panels' log, which Start leaves empty.
class InstrumentWindowTest : public testing::InstrumentWindowFixture {
 protected:
  QLabel* Label(int controlId) const { return dynamic_cast<QLabel*>(window->Control(controlId)); }
  QSlider* Slider(int controlId) const { return dynamic_cast<QSlider*>(window->Control(controlId)); }
  int DepthTenths() const { return doppler::DisplayedDepthTenths(context->instrument.settings.depth); }
  void SelectZaVadevud() { sim::ShowForFirstTcdInstrument(*context); }
  void SelectGeneric() {
    context->instrument.style = 0;
    sim::ApplyPanel(*context, sim::Panel::kInstrument);
  }
  void MoveMouse(QPoint at) {
    // The position is in the spectrum widget's own coordinates, the same in which the tests
    // compute baselines and columns. No button is held, and Qt passes such a move on only to a
    // widget with mouse tracking enabled. sendEvent delivers it before returning, so the read-out
    // can be checked right after the call.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), window->Spectrum()->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->Spectrum(), &move);
  }
};

// Start-up has made 50 mm at PRF 7000, zero offset -24, attenuation 8,
// 2 MHz, TIC 1.0.
TEST_F(InstrumentWindowTest, StartsAsTheGenericInstrument) {
  EXPECT_TRUE(window->windowTitle().startsWith(" Ultrasound Doppler Instrument"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(context->panelState.flags.instrument);
  // The display stops at the 952 columns the image holds.
  EXPECT_EQ(window->size(), QSize(1056, 240));
  EXPECT_EQ(Geometry().width, 952);
  EXPECT_EQ(Geometry().verticalStretch, 1.0f);
  EXPECT_EQ(window->pos(), QPoint(0, context->instrument.top));
  EXPECT_EQ(Label(id::kPowerLabel)->text(), "TIC 1.0");
  EXPECT_EQ(Label(id::kFrequencyLabel)->text(), "2.0MHz");
  EXPECT_EQ(Label(id::kDepthLabel)->text(), "DEPTH");
  EXPECT_EQ(window->ReadoutText(), "V=");
  EXPECT_EQ(Slider(id::kAudioSlider)->value(), 50);
  EXPECT_EQ(Slider(id::kAudioSlider)->maximum(), 100);
  EXPECT_EQ(Slider(id::kAudioSlider)->tickInterval(), 10);
  // isVisible also needs the window itself to be shown. The check of the window above is thus what
  // gives the second loop its force: in a hidden window each control would count as not visible.
  for (const int generic : {id::kDepthDeeper, id::kScaleUp, id::kFreeze, id::kSpeaker, id::kAudioSlider}) {
    EXPECT_TRUE(window->Control(generic)->isVisible()) << generic;
  }
  for (const int other : {id::kToward, id::kAway, id::kFiveKiloHertz, id::kTenKiloHertz, id::kZaVadevudDeeper,
                          id::kZaVadevudAudioSlider, id::kChannel1, id::kChannel2}) {
    EXPECT_FALSE(window->Control(other)->isVisible()) << other;
  }
  // The controls sit below the time ruler.
  EXPECT_GT(window->Control(id::kFreeze)->geometry().top(), Geometry().bottom + 21);
  EXPECT_LE(window->Control(id::kFreeze)->geometry().bottom(), window->height());
}

// One row of a button table: the ids in clicks are pressed in order, then expect looks at the
// result. The context and the window are handed to it as arguments because each case gets newly
// built ones, so a row must not hold on to objects from before its own start.
struct ButtonCase {
  const char* name;
  std::vector<int> clicks;
  std::function<void(const sim::CSimContext&, const CFFT&)> expect;
};

// One click (or a short sequence) from the started instrument, each case on
// a fresh start.
TEST_F(InstrumentWindowTest, GenericButtonsOperateTheInstrument) {
  const auto label = [](const CFFT& w, int controlId) {
    return dynamic_cast<QLabel*>(w.Control(controlId))->text();
  };
  const ButtonCase cases[] = {
      {"DEPTH --: 48 mm, reported shallower",
       {id::kDepthShallower},
       [](const sim::CSimContext& c, const CFFT&) {
         EXPECT_EQ(c.instrument.panel.depthText.View(), " 48 ");
         EXPECT_EQ(c.instrument.pendingDepthReport, doppler::kDepthReportShallower);
       }},
      {"DEPTH +: 52 mm, reported deeper",
       {id::kDepthDeeper},
       [](const sim::CSimContext& c, const CFFT&) {
         EXPECT_EQ(c.instrument.panel.depthText.View(), " 52 ");
         EXPECT_EQ(c.instrument.pendingDepthReport, doppler::kDepthReportDeeper);
       }},
      {"DIR toggles",
       {id::kDirection},
       [](const sim::CSimContext& c, const CFFT&) { EXPECT_EQ(c.instrument.settings.direction, 1); }},
      {"DIR twice",
       {id::kDirection, id::kDirection},
       [](const sim::CSimContext& c, const CFFT&) { EXPECT_EQ(c.instrument.settings.direction, 0); }},
      {"SCALE --",
       {id::kScaleDown},
       [](const sim::CSimContext& c, const CFFT&) {
         EXPECT_EQ(c.instrument.settings.prf, 6000);
         EXPECT_EQ(c.instrument.settings.columnStep, 120);
       }},
      {"SCALE +",
       {id::kScaleUp},
       [](const sim::CSimContext& c, const CFFT&) { EXPECT_EQ(c.instrument.settings.prf, 8000); }},
      {"ZERO --",
       {id::kZeroDown},
       [](const sim::CSimContext& c, const CFFT&) { EXPECT_EQ(c.instrument.settings.zeroOffset, -32); }},
      {"ZERO +",
       {id::kZeroUp},
       [](const sim::CSimContext& c, const CFFT&) { EXPECT_EQ(c.instrument.settings.zeroOffset, -16); }},
      {"GAIN -- raises the attenuation",
       {id::kGainDown},
       [](const sim::CSimContext& c, const CFFT&) { EXPECT_EQ(c.instrument.settings.attenuation, 10); }},
      {"GAIN + lowers it",
       {id::kGainUp},
       [](const sim::CSimContext& c, const CFFT&) {
         // A press changes the attenuation by 2, against the gain: 8 - 2 = 6 here, 8 + 2 = 10 for
         // the button above.
         EXPECT_EQ(c.instrument.settings.attenuation, 6);
         // The colour map follows: codes up to 8 are black.
         EXPECT_EQ(c.instrument.display->Map()[8], 128);
         EXPECT_NE(c.instrument.display->Map()[9], 128);
       }},
      {"TIC --",
       {id::kPowerDown},
       [&label](const sim::CSimContext& c, const CFFT& w) {
         EXPECT_NEAR(c.instrument.settings.outputPower, 0.88f, 1e-5f);
         // Below 1.0 the label has two decimals, from 1.0 on it has one: 0.88 is shown in full,
         // while 1.12 appears as 1.1.
         EXPECT_EQ(label(w, id::kPowerLabel), "TIC 0.88");
       }},
      {"TIC +",
       {id::kPowerUp},
       [&label](const sim::CSimContext& c, const CFFT& w) {
         EXPECT_NEAR(c.instrument.settings.outputPower, 1.12f, 1e-5f);
         EXPECT_EQ(label(w, id::kPowerLabel), "TIC 1.1");
       }},
      {"2MHz -- stops at 1.0 MHz",
       {id::kFrequencyDown, id::kFrequencyDown, id::kFrequencyDown},
       [](const sim::CSimContext& c, const CFFT&) {
         EXPECT_EQ(c.instrument.settings.frequencyIndex, 0);
         EXPECT_EQ(c.instrument.settings.transmitFrequency, 1000);
       }},
      {"2MHz +",
       {id::kFrequencyUp},
       [](const sim::CSimContext& c, const CFFT&) {
         EXPECT_EQ(c.instrument.settings.transmitFrequency, 3000);
       }},
      {"Freeze",
       {id::kFreeze},
       [](const sim::CSimContext& c, const CFFT& w) {
         EXPECT_EQ(c.instrument.settings.frozen, 1);
         EXPECT_TRUE(dynamic_cast<QAbstractButton*>(w.Control(id::kFreeze))->isChecked());
       }},
      {"Freeze twice",
       {id::kFreeze, id::kFreeze},
       [](const sim::CSimContext& c, const CFFT& w) {
         EXPECT_EQ(c.instrument.settings.frozen, 0);
         EXPECT_TRUE(w.FrozenSnapshot().isNull());
       }},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp has already started one instrument, yet each case starts again so that its clicks
    // count from the start-up values and not from what the previous case left. Start destroys both
    // windows before it replaces the context they refer to.
    Start();
    for (const int control : c.clicks) Click(control);
    c.expect(*context, *window);
  }
}

TEST_F(InstrumentWindowTest, ZaVadevudButtonsOperateTheInstrument) {
  const ButtonCase cases[] = {
      {"Away",
       {id::kAway},
       [](const sim::CSimContext& c, const CFFT&) { EXPECT_EQ(c.instrument.settings.direction, 1); }},
      {"Away, Twrd",
       {id::kAway, id::kToward},
       [](const sim::CSimContext& c, const CFFT& w) {
         EXPECT_EQ(c.instrument.settings.direction, 0);
         EXPECT_TRUE(dynamic_cast<QAbstractButton*>(w.Control(id::kToward))->isChecked());
         EXPECT_FALSE(dynamic_cast<QAbstractButton*>(w.Control(id::kAway))->isChecked());
       }},
      {"10kHz",
       {id::kTenKiloHertz},
       [](const sim::CSimContext& c, const CFFT&) {
         EXPECT_EQ(c.instrument.settings.prf, 10000);
         // The zero offset goes with the chosen PRF: 10 kHz brings -55, and going back to 5 kHz
         // brings -20, so the next case checks that both values return together.
         EXPECT_EQ(c.instrument.settings.zeroOffset, -55);
       }},
      {"10kHz, 5 kHz",
       {id::kTenKiloHertz, id::kFiveKiloHertz},
       [](const sim::CSimContext& c, const CFFT& w) {
         EXPECT_EQ(c.instrument.settings.prf, 5000);
         EXPECT_EQ(c.instrument.settings.zeroOffset, -20);
         EXPECT_TRUE(dynamic_cast<QAbstractButton*>(w.Control(id::kFiveKiloHertz))->isChecked());
       }},
      // Steps of 3.0 mm from 50 mm.
      {"--",
       {id::kZaVadevudShallower},
       [](const sim::CSimContext& c, const CFFT&) {
         EXPECT_EQ(c.instrument.panel.depthText.View(), " 48 ");
       }},
      {"+",
       {id::kZaVadevudDeeper},
       [](const sim::CSimContext& c, const CFFT&) {
         EXPECT_EQ(c.instrument.panel.depthText.View(), " 54 ");
         EXPECT_EQ(c.instrument.pendingDepthReport, doppler::kDepthReportDeeper);
       }},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    SelectZaVadevud();
    // The style switch may leave a report pending. Clearing it makes sure that a report found
    // after the clicks comes from the clicks.
    context->instrument.pendingDepthReport = 0;
    for (const int control : c.clicks) Click(control);
    c.expect(*context, *window);
  }
}

TEST_F(InstrumentWindowTest, AudioSlidersSetTheVolumeOfTheirStyle) {
  Slider(id::kAudioSlider)->setValue(70);
  // AudioVolume goes by the current style, so the same call follows the generic slider here and
  // the other style's slider after the switch.
  EXPECT_EQ(doppler::AudioVolume(context->instrument.settings, context->instrument.panel), 70);
  SelectZaVadevud();
  // The new style's slider takes the other one's position.
  EXPECT_EQ(Slider(id::kZaVadevudAudioSlider)->value(), 70);
  Slider(id::kZaVadevudAudioSlider)->setValue(20);
  EXPECT_EQ(context->instrument.panel.audioSlider[1], 20);
  EXPECT_EQ(doppler::AudioVolume(context->instrument.settings, context->instrument.panel), 20);
  SelectGeneric();
  EXPECT_EQ(Slider(id::kAudioSlider)->value(), 20);
}

TEST_F(InstrumentWindowTest, StyleSwitchChangesControlsGeometryAndColours) {
  SelectZaVadevud();
  EXPECT_EQ(context->instrument.settings.instrumentStyle, 1);
  EXPECT_EQ(window->pos(), QPoint(1, 64));
  // 380 x 432 with its frame, tall enough for the depth gauge.
  EXPECT_EQ(window->size(), QSize(372, 394));
  EXPECT_EQ(Geometry().left, 12);
  EXPECT_EQ(Geometry().right, 292);
  EXPECT_EQ(Geometry().verticalStretch, 1.75f);
  EXPECT_EQ(context->instrument.display->ColourStyleIndex(), 1);
  EXPECT_EQ(context->instrument.settings.prf, 5000);
  for (const int shown : {id::kToward, id::kAway, id::kFiveKiloHertz, id::kTenKiloHertz,
                          id::kZaVadevudShallower, id::kZaVadevudDeeper, id::kZaVadevudAudioSlider}) {
    EXPECT_TRUE(window->Control(shown)->isVisible()) << shown;
    EXPECT_GT(window->Control(shown)->geometry().left(), Geometry().right) << shown;
  }
  for (const int hidden :
       {id::kDepthDeeper, id::kFreeze, id::kSpeaker, id::kAudioSlider, id::kReadout, id::kPowerLabel}) {
    EXPECT_FALSE(window->Control(hidden)->isVisible()) << hidden;
  }

  // The depth gauge's marker: 50 mm, then 54 mm after "+".
  const doppler::DisplayGeometry g = Geometry();
  const int markerY = g.bottom + 42;
  const auto markerX = [&] { return g.left + context->instrument.panel.gaugeMarkerOffset; };
  // The marker moves one pixel for each 0.4 mm above 15.0 mm. The displayed 50 mm are 50.2 mm, so
  // it stands (502 - 150) / 4 = 88 pixels right of the left edge at 12, which is x = 100.
  EXPECT_EQ(markerX(), g.left + (502 - 150) / 4);
  QImage shot = Grab();
  EXPECT_EQ(shot.pixel(markerX(), markerY), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(markerX() + 12, markerY), qRgb(255, 255, 255));
  Click(id::kZaVadevudDeeper);
  shot = Grab();
  EXPECT_EQ(markerX(), g.left + (540 - 150) / 4);
  EXPECT_EQ(shot.pixel(markerX(), markerY), qRgb(0, 0, 0));
  // At 54.0 mm the integer division gives 390 / 4 = 97, nine pixels further right than before. The
  // white pixel checked here is at offset 87, right beside the marker's old place at 88.
  EXPECT_EQ(shot.pixel(markerX() - 10, markerY), qRgb(255, 255, 255));

  SelectGeneric();
  EXPECT_EQ(window->pos(), QPoint(1, 76));
  EXPECT_EQ(window->size(), QSize(1056, 240));
  EXPECT_EQ(Geometry().left, 96);
  EXPECT_EQ(context->instrument.display->ColourStyleIndex(), 0);
  EXPECT_TRUE(window->Control(id::kFreeze)->isVisible());
  EXPECT_FALSE(window->Control(id::kToward)->isVisible());
}

// Placed near the screen's corner, the window moves up and left just enough
// to stay on the available area; a warning beside it stays on it too.
TEST_F(InstrumentWindowTest, PlacementKeepsTheWindowsOnTheScreen) {
  const QRect area = window->screen()->availableGeometry();
  // The space left here is far too small for a window 1056 pixels wide and 240 high, so both
  // coordinates have to be pulled back.
  window->PlaceAt(area.right() - 100, area.bottom() - 50);
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                    << frame.height();
  // QRect's right and bottom name the last pixel inside the rectangle, so equal values mean that
  // the frame touches the edges without a gap. Moving the window further than needed would fail
  // here, although it would pass the contains check.
  EXPECT_EQ(frame.right(), area.right());
  EXPECT_EQ(frame.bottom(), area.bottom());

  window->PlaceAt(10, 20);
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(10, 20));

  CNyquist* warning = window->DepthPrfWarningWindow();
  warning->ShowWarning("Depth Limited", QPoint(area.right() - 5, area.bottom() - 5));
  EXPECT_TRUE(area.contains(warning->frameGeometry()));
}

TEST_F(InstrumentWindowTest, FreezeReadsOutTheVelocityUnderTheMouse) {
  // The tone gives the display a spectrum to freeze. The velocity read later comes from the height
  // of the mouse and not from the tone: the tone sits at bin 9, while the first reading is 10
  // bins.
  FillTone(*context->instrument.ring, 9, 2000.0);
  RunBatches(4);
  const int baseline = context->instrument.display->BaselineY(context->instrument.settings.zeroOffset);

  // Live: the field is left alone.
  MoveMouse(QPoint(300, baseline - 15));
  EXPECT_EQ(window->ReadoutText(), "V=");
  EXPECT_EQ(context->hoverPanel, sim::hover::kInstrument);

  Click(id::kFreeze);
  ASSERT_EQ(context->instrument.settings.frozen, 1);
  EXPECT_FALSE(window->FrozenSnapshot().isNull());
  MoveMouse(QPoint(300, baseline - 15));
  const doppler::CursorReadout expected =
      context->instrument.display->ReadCursor(300, baseline - 15, context->instrument.settings);
  EXPECT_TRUE(window->ReadoutText().startsWith("V:"));
  EXPECT_EQ(window->ReadoutText().toStdString(), expected.text.View());
  EXPECT_EQ(window->ReadoutText(), "V: 21.5cm/s");  // 10 bins of 2.146 cm/s
  EXPECT_EQ(window->Spectrum()->cursor().shape(), Qt::CrossCursor);
  MoveMouse(QPoint(300, baseline + 30));
  // Thirty pixels are 20 bins at 1.5 pixels each, so the value is 20 x 2.146 = 42.9 cm/s, negative
  // because the mouse is below the baseline.
  EXPECT_EQ(window->ReadoutText(), "V:-42.9cm/s");

  // Over the scale: outside the spectrum.
  MoveMouse(QPoint(50, baseline));
  // The generic display starts at column 96, so column 50 is to its left. The text is emptied
  // there, not put back to the "V=" of live operation.
  EXPECT_EQ(window->ReadoutText(), "");
  EXPECT_EQ(window->Spectrum()->cursor().shape(), Qt::ArrowCursor);

  Click(id::kFreeze);
  EXPECT_EQ(context->instrument.settings.frozen, 0);
  EXPECT_TRUE(window->FrozenSnapshot().isNull());
}

TEST_F(InstrumentWindowTest, ClosingUnfreezesAndHides) {
  Click(id::kFreeze);
  // The fixture's pointer owns the window, so closing has to hide it and not delete it: the checks
  // below go on using it.
  window->close();
  EXPECT_EQ(context->instrument.settings.frozen, 0);
  EXPECT_FALSE(context->panelState.flags.instrument);
  EXPECT_FALSE(window->isVisible());
  // The window lives on and comes back through the panel manager.
  sim::TogglePanel(*context, sim::Panel::kInstrument);
  EXPECT_TRUE(window->isVisible());
}

// The digits panel is empty until a beat is reported; then the mean (with
// "Vmean") and the systolic and diastolic values appear in it.
TEST_F(InstrumentWindowTest, DigitsPanelShowsTheBeatAfterABeat) {
  FillTone(*context->instrument.ring, 20, 4000.0);
  RunBatches(6);
  const doppler::DisplayGeometry g = Geometry();
  // With the left edge at 96 this covers columns 6 to 55 and 80 rows, ending 40 pixels short of
  // the display so that no spectrum pixel is counted as a digit.
  const QRect digits(6, g.top + 50, g.left - 40 - 6, 80);
  const auto darkPixels = [&digits](const QImage& shot) {
    int n = 0;
    for (int y = digits.top(); y <= digits.bottom(); ++y)
      for (int x = digits.left(); x <= digits.right(); ++x) n += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    return n;
  };
  EXPECT_FALSE(window->Spectrum()->HasDigits());
  EXPECT_EQ(darkPixels(Grab()), 0);
  // RunBatches passes the beat flag on with the first batch of a run, so a single batch is enough
  // to report a beat.
  RunBatches(1, true);
  EXPECT_TRUE(window->Spectrum()->HasDigits());
  QImage shot = Grab();
  EXPECT_GT(darkPixels(shot), 40);
  // "Vmean" 20 pixels below the mean, "S:" and "D:" below that.
  const auto darkIn = [&shot](QRect r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 100) return true;
    return false;
  };
  EXPECT_TRUE(darkIn(QRect(9, g.top + 70, 30, 14)));
  EXPECT_TRUE(darkIn(QRect(6, g.top + 92, 10, 12)));
  EXPECT_TRUE(darkIn(QRect(6, g.top + 104, 10, 12)));
  // With Syst/Diast off only the mean remains.
  context->instrument.special.systDiast = false;
  RunBatches(1, true);
  // darkIn holds shot by reference, so after this assignment the two checks below look at the new
  // picture.
  shot = Grab();
  EXPECT_TRUE(darkIn(QRect(9, g.top + 70, 30, 14)));
  // Twenty-four rows from 92 cover both the "S:" line and the "D:" line, which begins at 104.
  EXPECT_FALSE(darkIn(QRect(6, g.top + 92, 10, 24)));
}

TEST_F(InstrumentWindowTest, PowerWarningShowsOnceAndSetsTheLimit) {
  for (int i = 0; i < 8; ++i) Click(id::kPowerUp);
  EXPECT_FALSE(fakes.log.Has("view.ShowWarning", true));
  Click(id::kPowerUp);  // the ninth press passes 2.5
  EXPECT_EQ(fakes.log.Count("view.ShowWarning( WARNING|Exceeding FDA Power Recommendations)"), 1);
  // The power is put just under the limit instead of at the value the press would have reached,
  // and the label rounds 2.49 to 2.5.
  EXPECT_FLOAT_EQ(context->instrument.settings.outputPower, 2.49f);
  EXPECT_EQ(Label(id::kPowerLabel)->text(), "TIC 2.5");
  Click(id::kPowerUp);
  // This press starts from the 2.49 set with the warning and passes 2.5 without a second message.
  // Its step is 0.269, against 0.12 at a power of 1.0, so the step grows with the power.
  EXPECT_NEAR(context->instrument.settings.outputPower, 2.759f, 1e-4f);
  EXPECT_EQ(fakes.log.Count("view.ShowWarning( WARNING|Exceeding FDA Power Recommendations)"), 1);
}

TEST_F(InstrumentWindowTest, GainAtZeroBeeps) {
  // Four presses of 2 use up the starting attenuation of 8 exactly. No beep is due until a press
  // asks for less than 0.
  for (int i = 0; i < 4; ++i) Click(id::kGainUp);
  EXPECT_EQ(context->instrument.settings.attenuation, 0);
  EXPECT_FALSE(fakes.log.Has("view.Beep()"));
  Click(id::kGainUp);
  EXPECT_EQ(context->instrument.settings.attenuation, 0);
  EXPECT_TRUE(fakes.log.Has("view.Beep()"));
}

// At PRF 12288 the deepest depth is 73 us; the step past it is limited and
// announced in the warning window, which the display batches close after 25.
TEST_F(InstrumentWindowTest, DepthLimitOpensTheWarningWindowUntilItsCountdownEnds) {
  context->RunMainStep();  // the first step only settles the model's noise setting
  while (context->instrument.settings.prf < doppler::kPrfMax) Click(id::kScaleUp);
  CNyquist* warning = window->DepthPrfWarningWindow();
  // The limit of ten presses keeps the loop from running forever should the warning not open; the
  // assertion after it then ends the test.
  for (int i = 0; i < 10 && !warning->isVisible(); ++i) Click(id::kDepthDeeper);
  ASSERT_TRUE(warning->isVisible());
  EXPECT_EQ(context->instrument.settings.depth, 73);
  EXPECT_EQ(warning->windowTitle(), " Depth - PRF Warning");
  EXPECT_EQ(warning->Text(), "Depth Limited \n\nUse Lower PRF (Scale)");
  EXPECT_EQ(warning->pos(), window->pos() + QPoint(96 + 32, 2 + 64));
  EXPECT_TRUE(fakes.log.Has("view.Beep()"));

  // One count goes with each main step: after 24 steps the warning must still be open, and the
  // 25th closes it.
  for (int i = 0; i < doppler::kWarningCountdown - 1; ++i) context->RunMainStep();
  EXPECT_TRUE(warning->isVisible());
  context->RunMainStep();
  EXPECT_FALSE(warning->isVisible());
}

TEST_F(InstrumentWindowTest, SpeakerShowsItsTwoPicturesAndMutes) {
  // Without pictures the button has no face but still works.
  EXPECT_TRUE(dynamic_cast<QToolButton*>(window->Control(id::kSpeaker))->icon().isNull());
  Click(id::kSpeaker);
  EXPECT_TRUE(context->instrument.panel.muted);
  Click(id::kSpeaker);
  EXPECT_FALSE(context->instrument.panel.muted);

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sonavi_instrument_pictures";
  std::filesystem::create_directories(folder);
  const auto write = [&folder](std::string_view name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    graphics::testing::BmpLayout layout;
    layout.width = 4;
    layout.height = 4;
    // BMP stores a pixel as blue, green, red. Four pixels take 12 bytes, a multiple of four, so
    // the rows need no padding.
    for (int i = 0; i < 16; ++i) layout.pixels.insert(layout.pixels.end(), {b, g, r});
    const std::vector<std::uint8_t> bytes = graphics::testing::BuildBmp(layout);
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before LoadPictures reads it.
    std::ofstream(folder / std::string(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(kSpeakerOnPicture, 0, 200, 0);
  write(kSpeakerOffPicture, 200, 0, 0);
  window->LoadPictures(folder);
  auto* speaker = dynamic_cast<QToolButton*>(window->Control(id::kSpeaker));
  const auto face = [speaker] { return speaker->icon().pixmap(QSize(4, 4)).toImage().pixel(1, 1); };
  EXPECT_EQ(face(), qRgb(0, 200, 0));
  Click(id::kSpeaker);
  EXPECT_EQ(face(), qRgb(200, 0, 0));
  Click(id::kSpeaker);
  EXPECT_EQ(face(), qRgb(0, 200, 0));

  // Muted by the "sound" command: the speaker shows it, and a click turns the sound on.
  context->instrument.sound = false;
  // The flag was set directly in the context and not through a control, so the window has to be
  // told to update the button's face.
  window->RefreshSoundControl();
  EXPECT_EQ(face(), qRgb(200, 0, 0));
  Click(id::kSpeaker);
  // Sound off and muted are separate flags, and either one gives the red face. A click while the
  // sound is off turns the sound on and leaves muted false, where a plain toggle of muted would
  // have kept the instrument silent.
  EXPECT_TRUE(context->instrument.sound);
  EXPECT_FALSE(context->instrument.panel.muted);
  EXPECT_EQ(face(), qRgb(0, 200, 0));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sonavi::ui
