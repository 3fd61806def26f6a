/*
 * Checks how showing, hiding, saving and restoring the simulator's panels turns into calls on the
 * panel windows and changes to the shared panel state. Fake panels append a text entry for a call
 * they receive. A test sets flags directly on the context, runs one or more panel functions, then
 * compares the log, and usually the flags as well. Comparing the whole log pins down the order of
 * calls and also proves that no extra call was made. Tests with several phases clear the log in
 * between, so later expectations cover the last phase alone.
 */
#include "sim/panel_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sim/fake_panels.h"
#include "sim/sim_context.h"

namespace sonavi::sim {
namespace {

using Log = std::vector<std::string>;

// A new context starts with the anatomy display flagged visible and the instrument, trend and
// waveform flagged hidden. Several tests rely on this without setting it, so changing those
// defaults changes their expected logs.
class PanelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = std::make_unique<CSimContext>(1280, 1024);
    context->panels = fakes.All();
  }

  // Declared before the context so that it is destroyed after it: the context holds pointers to
  // these fakes.
  testing::FakePanels fakes;
  std::unique_ptr<CSimContext> context;
};

TEST_F(PanelManagerTest, ShowingTheAnatomyDisplayHidesThe3dWindowFirst) {
  context->panelState.insonationWindowShown = true;
  context->panelState.flags.anatomy = false;
  SetPanelVisible(*context, Panel::kAnatomy, true);
  // The first two entries come from closing the 3D window, which redraws the anatomy picture in
  // full. The last three are the anatomy display's own showing.
  EXPECT_EQ(fakes.log.entries, (Log{"insonation.Show(0)", "anatomy.RefreshPicture(1)", "anatomy.Show(1)",
                                    "anatomy.RefreshPicture(0)", "anatomy.PostRequest(0)"}));
  EXPECT_FALSE(context->panelState.insonationWindowShown);
}

TEST_F(PanelManagerTest, HidingTheAnatomyDisplayPostsARedrawRequest) {
  TogglePanel(*context, Panel::kAnatomy);
  EXPECT_EQ(fakes.log.entries, (Log{"anatomy.Show(0)", "anatomy.PostRequest(0)"}));
  EXPECT_FALSE(context->panelState.flags.anatomy);
}

TEST_F(PanelManagerTest, Showing3dWindowClearsTheAnatomyFlag) {
  ToggleInsonationWindow(*context);
  // The 3D window is shown before the anatomy display is hidden, so that a failed showing can
  // still leave the anatomy display in place.
  EXPECT_EQ(fakes.log.entries, (Log{"insonation.InitializeOnce()", "insonation.Show(1)", "anatomy.Show(0)",
                                    "anatomy.PostRequest(0)"}));
  EXPECT_TRUE(context->panelState.insonationWindowShown);
  EXPECT_FALSE(context->panelState.flags.anatomy);

  // Back: the anatomy picture is redrawn in full; its flag stays as the
  // caller leaves it.
  fakes.log.Clear();
  ToggleInsonationWindow(*context);
  // No anatomy.Show(1) here: closing the 3D window redraws the picture but does not make the
  // anatomy display visible again.
  EXPECT_EQ(fakes.log.entries, (Log{"insonation.Show(0)", "anatomy.RefreshPicture(1)"}));
  EXPECT_FALSE(context->panelState.insonationWindowShown);

  // The initialisation runs on the first showing only.
  fakes.log.Clear();
  ToggleInsonationWindow(*context);
  EXPECT_EQ(fakes.log.Count("insonation.InitializeOnce()"), 0);
}

// As a row of the panel table the 3D window is shown and hidden only by
// its toggle: asking for the state it is in does nothing.
TEST_F(PanelManagerTest, The3dWindowRowGoesThroughItsToggle) {
  SetPanelVisible(*context, Panel::kInsonation, true);
  SetPanelVisible(*context, Panel::kInsonation, true);
  EXPECT_TRUE(PanelVisible(*context, Panel::kInsonation));
  EXPECT_EQ(fakes.log.Count("insonation.Show(1)"), 1);
  TogglePanel(*context, Panel::kInsonation);
  SetPanelVisible(*context, Panel::kInsonation, false);
  EXPECT_FALSE(PanelVisible(*context, Panel::kInsonation));
  EXPECT_EQ(fakes.log.Count("insonation.Show(0)"), 1);
  ApplyPanel(*context, Panel::kInsonation);  // nothing: no flag to apply
  // The three entries are InitializeOnce, Show(1) and Show(0); the repeated requests and the apply
  // added none.
  EXPECT_EQ(fakes.log.Of("insonation.").size(), 3u);
}

TEST_F(PanelManagerTest, AFailedShowOfThe3dWindowKeepsTheAnatomyDisplay) {
  // The fake still logs the Show(1) call but reports that it failed.
  fakes.insonation.showWorks = false;
  ToggleInsonationWindow(*context);
  EXPECT_EQ(fakes.log.entries,
            (Log{"insonation.InitializeOnce()", "insonation.Show(1)", "anatomy.RefreshPicture(1)"}));
  // After the failure the picture is redrawn as if the window had been closed, and neither flag
  // changes.
  EXPECT_FALSE(context->panelState.insonationWindowShown);
  EXPECT_TRUE(context->panelState.flags.anatomy);
}

TEST_F(PanelManagerTest, SaveAndHideWithTheInstrumentExcludedRecordsItAndRestoreShowsWhatWasVisible) {
  context->panelState.flags.instrument = true;
  context->panelState.flags.trend = true;
  context->panelState.flags.specialSettings = true;
  context->panelState.flags.anatomy = false;
  context->panelState.insonationWindowShown = true;
  // A true entry lets SaveAndHide hide that panel; a false one leaves it on the screen.
  PanelGroupRecord mask;
  mask.fill(true);
  mask[0] = false;  // the instrument stays
  PanelGroupRecord saved{};

  SaveAndHide(*context, mask, saved);
  // Four entries are true for the four panels visible beforehand. Entry 0 is among them although
  // its mask entry is false: the mask limits what is hidden, not what is recorded.
  EXPECT_EQ(saved, (PanelGroupRecord{true, false, false, false, true, false, true, true}));
  EXPECT_TRUE(context->panelState.flags.instrument);
  EXPECT_FALSE(context->panelState.flags.trend);
  EXPECT_FALSE(context->panelState.flags.specialSettings);
  EXPECT_FALSE(context->panelState.insonationWindowShown);
  EXPECT_FALSE(fakes.log.Has("instrument.Show(0)"));
  EXPECT_EQ(fakes.log.Of("trend."), (Log{"trend.Show(0)"}));

  fakes.log.Clear();
  // The flags were set directly above, so this is the first real showing of these panels. That is
  // why the layout, placement and initialisation calls appear in the log.
  RestorePanels(*context, saved);
  // The visible instrument is left alone; the others come back in order.
  EXPECT_EQ(fakes.log.entries, (Log{"trend.LayoutTrend()", "trend.Show(1)", "special.Place(764,75,-1,-1)",
                                    "special.Show(1)", "insonation.InitializeOnce()", "insonation.Show(1)"}));
  EXPECT_TRUE(context->panelState.flags.trend);
  EXPECT_TRUE(context->panelState.flags.specialSettings);
  EXPECT_TRUE(context->panelState.insonationWindowShown);
  // Since the anatomy display was already hidden, bringing back the 3D window logs no
  // anatomy.Show(0).
  EXPECT_FALSE(context->panelState.flags.anatomy);
  EXPECT_FALSE(context->panelState.flags.waveform);
  EXPECT_FALSE(context->panelState.flags.rcbf);
}

TEST_F(PanelManagerTest, RestoreShowsAHiddenInstrument) {
  PanelGroupRecord saved{};
  saved[0] = true;
  RestorePanels(*context, saved);
  // The anatomy display is visible at this point and logs nothing: restoring shows the recorded
  // panels but does not hide the others.
  EXPECT_EQ(fakes.log.entries, (Log{"instrument.Show(1)"}));
}

TEST_F(PanelManagerTest, TrendMonitorLaysItselfOutOnItsFirstShowingOnly) {
  TogglePanel(*context, Panel::kTrend);
  TogglePanel(*context, Panel::kTrend);
  TogglePanel(*context, Panel::kTrend);
  EXPECT_EQ(fakes.log.entries,
            (Log{"trend.LayoutTrend()", "trend.Show(1)", "trend.Show(0)", "trend.Show(1)"}));
}

TEST_F(PanelManagerTest, WaveformMonitorIsMadeOnItsFirstShowing) {
  TogglePanel(*context, Panel::kWaveform);
  TogglePanel(*context, Panel::kWaveform);
  TogglePanel(*context, Panel::kWaveform);
  // Creation, placing and layout happen once, while SetActive comes before Show(1) on both
  // showings.
  EXPECT_EQ(fakes.log.entries, (Log{"waveform.Create()", "waveform.PlaceWaveWindow()", "waveform.SetActive()",
                                    "waveform.LayoutWave()", "waveform.Show(1)", "waveform.Show(0)",
                                    "waveform.SetActive()", "waveform.Show(1)"}));
}

TEST_F(PanelManagerTest, AWaveformMonitorThatCannotBeMadeIsForgotten) {
  fakes.waveform.createWorks = false;
  SetPanelVisible(*context, Panel::kWaveform, true);
  // Clearing the pointer is what keeps the later toggle and main step from reaching a monitor that
  // was never made.
  EXPECT_EQ(context->panels.waveform, nullptr);
  EXPECT_FALSE(context->panelState.flags.waveform);
  // Later showings and main steps leave it alone.
  fakes.log.Clear();
  TogglePanel(*context, Panel::kWaveform);
  context->StartSimulation();
  context->RunMainStep();
  EXPECT_TRUE(fakes.log.Of("waveform.").empty());
}

TEST_F(PanelManagerTest, RcbfImageIsMadeAtItsPlaceAndFilledWhenShown) {
  SetPanelVisible(*context, Panel::kRcbf, true);
  SetPanelVisible(*context, Panel::kRcbf, false);
  // The position is passed to Create, so no separate placing call follows. The flows are filled in
  // after the image is shown.
  EXPECT_EQ(fakes.log.entries,
            (Log{"rcbf.Create(310,368)", "rcbf.Show(1)", "rcbf.UpdateFlows()", "rcbf.Show(0)"}));
}

TEST_F(PanelManagerTest, PanelsArePlacedOnTheirFirstShowing) {
  // The first pass logs a placing and a showing for three panels, the second only three showings:
  // nine entries. Unlike the 3D window, these panels get Show(1) again even when already visible.
  for (int i = 0; i < 2; ++i) {
    SetPanelVisible(*context, Panel::kCardiovascular, true);
    SetPanelVisible(*context, Panel::kInterventions, true);
    SetPanelVisible(*context, Panel::kTextbook, true);
  }
  EXPECT_EQ(fakes.log.entries,
            (Log{"cardiovascular.Place(840,74,200,580)", "cardiovascular.Show(1)",
                 "interventions.Place(806,70,-1,-1)", "interventions.Show(1)", "textbook.PlaceTextbook()",
                 "textbook.Show(1)", "cardiovascular.Show(1)", "interventions.Show(1)", "textbook.Show(1)"}));
}

TEST_F(PanelManagerTest, APanelWithoutAWindowIsNeitherPlacedNorShown) {
  fakes.cardiovascular.exists = false;
  SetPanelVisible(*context, Panel::kCardiovascular, true);
  EXPECT_TRUE(fakes.log.entries.empty());
  // The attempt without a window must not use up the first showing, or the panel would later
  // appear without having been placed.
  fakes.cardiovascular.exists = true;
  SetPanelVisible(*context, Panel::kCardiovascular, true);
  EXPECT_TRUE(fakes.log.Has("cardiovascular.Place(840,74,200,580)"));
}

TEST_F(PanelManagerTest, TheModelLanguageShowsTheCardiovascularPanelWithFocus) {
  context->ShowCardiovascularPanel(true);
  // Focus comes only with this route; SetPanelVisible shows the same panel without it.
  EXPECT_EQ(fakes.log.entries, (Log{"cardiovascular.Place(840,74,200,580)", "cardiovascular.Show(1)",
                                    "cardiovascular.Focus()"}));
  EXPECT_TRUE(context->panelState.flags.cardiovascular);
  fakes.log.Clear();
  context->ShowCardiovascularPanel(false);
  EXPECT_EQ(fakes.log.entries, (Log{"cardiovascular.Show(0)"}));
}

TEST_F(PanelManagerTest, TimerBarStateFollowsItsWindow) {
  SetPanelVisible(*context, Panel::kTimerBar, true);
  EXPECT_TRUE(context->timerBar.Visible());
  TogglePanel(*context, Panel::kTimerBar);
  EXPECT_FALSE(context->timerBar.Visible());
  EXPECT_EQ(fakes.log.entries, (Log{"timerBar.Show(1)", "timerBar.Show(0)"}));
}

TEST_F(PanelManagerTest, DisablingTheHypoperfusionWarningClosesAnOpenAlarm) {
  model::CirculationModel& m = *context->model;
  m.cerebral.storedIschemiaBits = 4;  // an alarm condition is pending
  m.alarm.shown = true;
  TogglePanel(*context, Panel::kPatientAlarm);
  EXPECT_FALSE(m.alarm.shown);
  EXPECT_EQ(fakes.log.entries, (Log{"alarm.Show(0)"}));
  fakes.log.Clear();
  // The stored bits are still set, so enabling the warning reopens the alarm at once, without
  // waiting for a main step.
  TogglePanel(*context, Panel::kPatientAlarm);
  EXPECT_TRUE(m.alarm.shown);
  EXPECT_EQ(fakes.log.entries, (Log{"alarm.Show(1)"}));
}

TEST_F(PanelManagerTest, TheFirstTcdInstrumentHidesTheOthersAndSwitchesStyle) {
  context->panelState.flags.instrument = true;
  context->panelState.flags.trend = true;
  context->panelState.flags.cardiovascular = true;
  ShowForFirstTcdInstrument(*context);
  // The visible panels are hidden before the instrument changes style. The instrument gets Show(1)
  // although its flag was already set.
  EXPECT_EQ(fakes.log.entries,
            (Log{"cardiovascular.Show(0)", "trend.Show(0)", "anatomy.Show(0)", "anatomy.PostRequest(0)",
                 "instrument.StyleChanged()", "instrument.ShowEvents(0)", "instrument.Show(1)"}));
  EXPECT_EQ(context->instrument.settings.instrumentStyle, 1);
  EXPECT_EQ(context->instrument.settings.prf, 5000);
  EXPECT_EQ(context->instrument.display->InstrumentStyle(), doppler::SpectralDisplay::kZaVadevudStyle);
  EXPECT_FALSE(context->panelState.flags.anatomy);

  // Back to the generic instrument through the flag's apply.
  fakes.log.Clear();
  // This is only the requested style; the settings and the spectral display take it over when the
  // panel is applied.
  context->instrument.style = 0;
  ApplyPanel(*context, Panel::kInstrument);
  EXPECT_EQ(context->instrument.settings.instrumentStyle, 0);
  EXPECT_EQ(context->instrument.display->InstrumentStyle(), doppler::SpectralDisplay::kGenericStyle);
  EXPECT_GT(context->instrument.display->Geometry().width, 600);
  EXPECT_EQ(fakes.log.entries,
            (Log{"instrument.StyleChanged()", "instrument.ShowEvents(0)", "instrument.Show(1)"}));
}

TEST_F(PanelManagerTest, ResumingTheSimulationLayout) {
  context->panelState.flags.anatomy = false;
  context->panelState.flags.trend = true;
  context->panelState.flags.waveform = false;
  ResumeSimulationLayout(*context);
  // The 3D window was not open, so there is no full redraw before the anatomy display is shown.
  // The waveform monitor, already hidden, logs nothing.
  EXPECT_EQ(fakes.log.entries, (Log{"anatomy.Show(1)", "anatomy.RefreshPicture(0)", "anatomy.PostRequest(0)",
                                    "instrument.Show(1)", "trend.Show(0)"}));
  EXPECT_TRUE(context->panelState.flags.anatomy);
  EXPECT_TRUE(context->panelState.flags.instrument);
  EXPECT_FALSE(context->panelState.flags.trend);
}

}  // namespace
}  // namespace sonavi::sim
