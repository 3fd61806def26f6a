#pragma once

// What the simulation context, the command language, the panel manager and
// the menu rely on of a panel, written once per panel interface and run
// against every implementation of it: the recording stand-ins of the engine
// tests, the headless ones of sonavi-sim and the program's own windows.
// A test program instantiates a contract with its rigs:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Engine, AnatomyDisplayContract, ::testing::Types<HeadlessRig>,
//                                  RigNames);
//
// Each rig names itself (kName) for the test names.
// Every rig owns a simulation context of a 1920 x 1080 screen whose panels
// are the stand-ins of fake_panels.h except the one under test, so that the
// start-up and the main step reach it as they reach the real one.
//
// [SECTION] Anatomy display
// [SECTION] 3D insonation window
// [SECTION] Instrument window
// [SECTION] Trend monitor
// [SECTION] Waveform monitor
// [SECTION] Textbook
// [SECTION] View host
// [SECTION] rCBF image

#include <gtest/gtest.h>

#include <string>

#include "anatomy/anatomy_display.h"
#include "anatomy/animation_requests.h"
#include "engine/sim/fake_panels.h"
#include "sim/panel_interfaces.h"
#include "sim/panel_manager.h"
#include "sim/sim_context.h"

namespace sonavi::sim::testing {

struct RigNames {
  template <typename Rig>
  static std::string GetName(int) {
    return Rig::kName;
  }
};

// The client pixel of labelled point 42 (on the PCA) at 100 %: a left click
// there asks for the 3D window's approach to it.
inline std::pair<int, int> PcaPointClient() {
  const anatomy::PicturePoint p = anatomy::LabelledPointPosition(42);
  return {static_cast<int>(p.x + 0.5f) + anatomy::kPictureLeft,
          static_cast<int>(p.y + 0.5f) + anatomy::kPictureTop};
}

// ---------------------------------------------------------------------------
// [SECTION] Anatomy display
//
// A rig provides Context(), Display(), Settle() (lets a screen paint what is
// pending) and PickPoint() (the user's left click on labelled point 42).

template <typename Rig>
class AnatomyDisplayContract : public ::testing::Test {
 protected:
  void Start() {
    rig.Context().OnTimerTick();
    rig.Settle();
  }
  // The main steps that take the display's requests.
  void MainSteps(int n) {
    for (int i = 0; i < n; ++i) {
      rig.Context().OnTimerTick();
      rig.Settle();
    }
  }
  Rig rig;
};

TYPED_TEST_SUITE_P(AnatomyDisplayContract);

// The model runs only once the display has painted; once open, the gate stays
// open whatever the display is asked to do.
TYPED_TEST_P(AnatomyDisplayContract, StartUpOpensTheMainStepGateForGood) {
  this->Start();
  AnatomyDisplay& display = this->rig.Display();
  ASSERT_TRUE(display.HasPainted());
  this->MainSteps(2);
  EXPECT_GT(this->rig.Context().model->modelCallCount, 0u);
  display.RefreshPicture(true);
  display.Show(false);
  display.PostRequest(0, 0);
  display.Show(true);
  display.HidePathologyPictures(true);
  this->MainSteps(1);
  EXPECT_TRUE(display.HasPainted());
}

// The main step takes the pending request once; a second take finds none.
TYPED_TEST_P(AnatomyDisplayContract, AnAnimationRequestIsHandedOutOnce) {
  this->Start();
  AnatomyDisplay& display = this->rig.Display();
  display.TakeAnimationRequest();
  this->rig.PickPoint();
  const std::string request = display.TakeAnimationRequest();
  EXPECT_NE(request.find("_ani"), std::string::npos) << request;
  EXPECT_EQ(display.TakeAnimationRequest(), "");
}

// The menu's check marks read what its items switched: "Pathology Images"
// toggles through HidePathologyPictures(PathologyPicturesShown()).
TYPED_TEST_P(AnatomyDisplayContract, MenuStateFollowsWhatTheMenuSwitched) {
  this->Start();
  AnatomyDisplay& display = this->rig.Display();
  const bool list = display.PathologyListShown(), labels = display.ArteryLabelsShown();
  display.TogglePathologyList();
  display.ToggleArteryLabels();
  EXPECT_EQ(display.PathologyListShown(), !list);
  EXPECT_EQ(display.ArteryLabelsShown(), !labels);
  display.TogglePathologyList();
  display.ToggleArteryLabels();
  EXPECT_EQ(display.PathologyListShown(), list);
  EXPECT_EQ(display.ArteryLabelsShown(), labels);
  for (const bool hide : {true, false, true}) {
    display.HidePathologyPictures(display.PathologyPicturesShown());
    EXPECT_EQ(display.PathologyPicturesShown(), !hide) << hide;
  }
}

// The size items post the size percentage; after the main step has taken the
// request the display is shown at that size, and the hide item leaves 0.
TYPED_TEST_P(AnatomyDisplayContract, SizeRequestsTakeEffectByTheNextMainStep) {
  this->Start();
  AnatomyDisplay& display = this->rig.Display();
  for (const int percent : {150, 200, 100}) {
    display.PostRequest(percent, 0);
    this->MainSteps(1);
    EXPECT_EQ(display.SizePercent(), percent);
  }
  display.PostRequest(anatomy::kRequestHide, 0);
  this->MainSteps(1);
  EXPECT_EQ(display.SizePercent(), 0);
}

REGISTER_TYPED_TEST_SUITE_P(AnatomyDisplayContract, StartUpOpensTheMainStepGateForGood,
                            AnAnimationRequestIsHandedOutOnce, MenuStateFollowsWhatTheMenuSwitched,
                            SizeRequestsTakeEffectByTheNextMainStep);

// ---------------------------------------------------------------------------
// [SECTION] 3D insonation window
//
// A rig provides Context(), Window() and ProduceReport() (something that
// makes the window report what the sample volume finds).

template <typename Rig>
class InsonationWindowContract : public ::testing::Test {
 protected:
  Rig rig;
};

TYPED_TEST_SUITE_P(InsonationWindowContract);

// The panel manager counts the window as shown only when Show(true) says so,
// and the menu greys the item by CanShow.
TYPED_TEST_P(InsonationWindowContract, ShowSucceedsExactlyWhenTheWindowCanShow) {
  this->rig.Context().OnTimerTick();
  InsonationWindowPanel& window = this->rig.Window();
  window.InitializeOnce();
  window.InitializeOnce();
  EXPECT_EQ(window.Show(true), window.CanShow());
  EXPECT_TRUE(window.Show(false));
}

// The main step reads the report, executes it, then empties it: whatever
// the window held, the next read after ClearReport is empty until the window
// has something new to say.
TYPED_TEST_P(InsonationWindowContract, ClearReportEmptiesTheReport) {
  this->rig.Context().OnTimerTick();
  InsonationWindowPanel& window = this->rig.Window();
  window.ExecuteWindowCommand("dep500_");
  window.TakeReport();
  window.ClearReport();
  EXPECT_EQ(window.TakeReport(), "");
}

// What the window reports the context runs as artery reports.
TYPED_TEST_P(InsonationWindowContract, ReportsAreArteryReports) {
  this->rig.Context().OnTimerTick();
  InsonationWindowPanel& window = this->rig.Window();
  this->rig.ProduceReport();
  const std::string report = window.TakeReport();
  EXPECT_NE(report.find("_arteria_"), std::string::npos) << report;
  window.ClearReport();
}

REGISTER_TYPED_TEST_SUITE_P(InsonationWindowContract, ShowSucceedsExactlyWhenTheWindowCanShow,
                            ClearReportEmptiesTheReport, ReportsAreArteryReports);

// ---------------------------------------------------------------------------
// [SECTION] Instrument window
//
// A rig provides Context(), Window() and Settle().

template <typename Rig>
class InstrumentWindowContract : public ::testing::Test {
 protected:
  Rig rig;
};

TYPED_TEST_SUITE_P(InstrumentWindowContract);

// Start-up makes, places and shows the window; the special settings are then
// placed right of it.
TYPED_TEST_P(InstrumentWindowContract, StartUpLeavesAWindowWithARightEdge) {
  CSimContext& context = this->rig.Context();
  context.OnTimerTick();
  this->rig.Settle();
  InstrumentWindow& window = this->rig.Window();
  EXPECT_GT(window.RightEdge(), 0);
  window.PlaceAt(0, context.instrument.top);
  EXPECT_GT(window.RightEdge(), 0);
}

// Every operation the context and the command language call while the
// simulation runs is taken in any order, hidden or shown, and up to the
// shut-down's release and destruction.
TYPED_TEST_P(InstrumentWindowContract, TakesEveryCallFromStartUpToShutDown) {
  CSimContext& context = this->rig.Context();
  context.OnTimerTick();
  InstrumentWindow& window = this->rig.Window();
  for (const bool shown : {true, false, true}) {
    window.Show(shown);
    doppler::InstrumentEvents events;
    events.redraw = doppler::redraw::kTexts | doppler::redraw::kLayout;
    window.ShowEvents(events);
    window.RefreshSoundControl();
    window.HideDepthPrfWarning();
    for (int i = 0; i < 3; ++i) context.OnTimerTick();
    this->rig.Settle();
  }
  context.instrument.style = 1;
  context.ApplyInstrumentStyle();
  context.OnTimerTick();
  context.instrument.style = 0;
  context.ApplyInstrumentStyle();
  context.OnTimerTick();
  this->rig.Settle();
  EXPECT_GT(window.RightEdge(), 0);
  context.ShutDownPanels();
  EXPECT_EQ(context.panels.instrument, nullptr);
}

REGISTER_TYPED_TEST_SUITE_P(InstrumentWindowContract, StartUpLeavesAWindowWithARightEdge,
                            TakesEveryCallFromStartUpToShutDown);

// ---------------------------------------------------------------------------
// [SECTION] Trend monitor
//
// A rig provides Context(), Trend() and Settle().

template <typename Rig>
class TrendMonitorContract : public ::testing::Test {
 protected:
  Rig rig;
};

TYPED_TEST_SUITE_P(TrendMonitorContract);

// Recording runs hidden and shown, whatever the commands ask; the selections
// handed to the model are monitor codes (255 off) at every step, and the
// waveform monitor takes over a channel set whose slot 0 names a vessel.
TYPED_TEST_P(TrendMonitorContract, TakesEveryCallFromStartUpToShutDown) {
  CSimContext& context = this->rig.Context();
  context.OnTimerTick();
  TrendMonitor& trend = this->rig.Trend();
  for (const bool shown : {true, false, true}) {
    trend.Show(shown);
    trend.LayoutTrend();
    trend.ExecuteCommands("EtCO2_HR3_junk7_read1_sweep20_scale600");
    for (int i = 0; i < 30; ++i) context.OnTimerTick();
    this->rig.Settle();
    for (const int code : trend.ChannelSelections()) {
      EXPECT_GE(code, 0);
      EXPECT_LE(code, 255);
    }
    const MonitorChannelSet set = trend.Channels();
    EXPECT_NE(set.codes[0], 0);
    for (int k = 4; k < MonitorChannelSet::kSlots; ++k)
      EXPECT_EQ(set.codes[static_cast<std::size_t>(k)], 255);
  }
  context.ShutDownPanels();
  EXPECT_EQ(context.panels.trend, nullptr);
}

REGISTER_TYPED_TEST_SUITE_P(TrendMonitorContract, TakesEveryCallFromStartUpToShutDown);

// ---------------------------------------------------------------------------
// [SECTION] Waveform monitor
//
// A rig provides Context(), Waveform() and Settle(); its context has a trend
// monitor.

template <typename Rig>
class WaveformMonitorContract : public ::testing::Test {
 protected:
  Rig rig;
};

TYPED_TEST_SUITE_P(WaveformMonitorContract);

// Shown by the panel manager, the monitor records every sub-step while shown
// and takes its commands; a layout's skip request is cleared by the next main
// step; the shut-down forgets it.
TYPED_TEST_P(WaveformMonitorContract, TakesEveryCallFromFirstShowingToShutDown) {
  CSimContext& context = this->rig.Context();
  context.OnTimerTick();
  WaveformMonitor& wave = this->rig.Waveform();
  SetPanelVisible(context, Panel::kWaveform, true);
  ASSERT_TRUE(wave.Exists());
  for (const bool shown : {true, false, true}) {
    SetPanelVisible(context, Panel::kWaveform, shown);
    wave.ExecuteCommands("sweep4_zero20_junk3_scale600_reset10");
    wave.LayoutWave();
    for (int i = 0; i < 30; ++i) context.OnTimerTick();
    this->rig.Settle();
    EXPECT_FALSE(wave.SkipRequested());
  }
  context.ShutDownPanels();
  EXPECT_EQ(context.panels.waveform, nullptr);
}

REGISTER_TYPED_TEST_SUITE_P(WaveformMonitorContract, TakesEveryCallFromFirstShowingToShutDown);

// ---------------------------------------------------------------------------
// [SECTION] Textbook
//
// A rig provides Context(), Textbook(), Settle() and QueueCommand(text)
// (the textbook queues a command as a click on a command link does). Its
// program folder holds at least the contents page's pages.

template <typename Rig>
class TextbookContract : public ::testing::Test {
 protected:
  Rig rig;
};

TYPED_TEST_SUITE_P(TextbookContract);

// Start-up places the textbook against the right screen edge with its page
// area below the toolbar, and the picture area moves the page area down.
TYPED_TEST_P(TextbookContract, StartUpPlacesTheWindowAndThePageArea) {
  this->rig.Context().OnTimerTick();
  this->rig.Settle();
  TextbookPanel& textbook = this->rig.Textbook();
  EXPECT_EQ(textbook.Left() + textbook.Width(), this->rig.Context().screenWidth);
  EXPECT_EQ(textbook.PageTop(), 36);
  EXPECT_EQ(textbook.PageRight(), textbook.Width() - 6 - 19);
  EXPECT_EQ(textbook.PictureHeight(), 0);
  textbook.SetPictureHeight(120);
  EXPECT_EQ(textbook.PictureHeight(), 120);
  EXPECT_EQ(textbook.PageTop(), 156);
  textbook.SetPictureHeight(0);
  EXPECT_EQ(textbook.PageTop(), 36);
}

// A queued command is taken by the next main step and dispatched; the queue
// is then empty.
TYPED_TEST_P(TextbookContract, AQueuedCommandIsTakenOnce) {
  this->rig.Context().OnTimerTick();
  this->rig.Settle();
  this->rig.QueueCommand("@_hem1{vent50}");
  EXPECT_EQ(this->rig.Textbook().TakePendingCommand(), "@_hem1{vent50}");
  EXPECT_EQ(this->rig.Textbook().TakePendingCommand(), "");
}

// Pages, pictures and sounds that are not there leave the textbook working.
TYPED_TEST_P(TextbookContract, MissingFilesChangeNothing) {
  this->rig.Context().OnTimerTick();
  this->rig.Settle();
  TextbookPanel& textbook = this->rig.Textbook();
  textbook.OpenPage("no_such_page.htm");
  EXPECT_FALSE(textbook.LoadAreaPicture("no_such_picture.bmp"));
  textbook.ShowAnimation("no_such.gif");
  textbook.PlaySound("no_such.wav");
  textbook.DrawAreaPicture();
  textbook.ScrollPage(40);
  textbook.LayoutPage();
  textbook.ExtraButton(1);
  EXPECT_EQ(textbook.PageTop(), 36);
  EXPECT_EQ(textbook.TakePendingCommand(), "");
}

REGISTER_TYPED_TEST_SUITE_P(TextbookContract, StartUpPlacesTheWindowAndThePageArea, AQueuedCommandIsTakenOnce,
                            MissingFilesChangeNothing);

// ---------------------------------------------------------------------------
// [SECTION] View host
//
// A rig provides Context(), View(), Answer(bool yes) (false when it cannot
// give that answer) and Warnings() (the warning boxes shown so far).

template <typename Rig>
class ViewHostContract : public ::testing::Test {
 protected:
  Rig rig;
};

TYPED_TEST_SUITE_P(ViewHostContract);

// Start-up arms the run timer through the view; a working timer shows no
// "Cannot Install Timer" warning, and the demonstrations' periods re-arm it.
TYPED_TEST_P(ViewHostContract, TheTimerArmsAtStartUpAndAtEveryPeriod) {
  this->rig.Context().OnTimerTick();
  EXPECT_EQ(this->rig.Warnings(), 0);
  ViewHost& view = this->rig.View();
  for (const int ms : {40, 20, 80}) EXPECT_TRUE(view.SetTimerInterval(ms)) << ms;
}

// The power warning reduces the power only on Yes: the answer the user gave
// is the one returned.
TYPED_TEST_P(ViewHostContract, AskYesNoReturnsTheAnswerGiven) {
  ViewHost& view = this->rig.View();
  int asked = 0;
  for (const bool yes : {true, false}) {
    if (!this->rig.Answer(yes)) continue;
    ++asked;
    EXPECT_EQ(view.AskYesNo("Malpractice Warning", "Do you want to reduce power?"), yes) << yes;
  }
  EXPECT_GT(asked, 0);
}

// A background that cannot be loaded is no failure of the program: the old
// one stays and the run goes on.
TYPED_TEST_P(ViewHostContract, AMissingBackgroundKeepsTheRunGoing) {
  CSimContext& context = this->rig.Context();
  context.OnTimerTick();
  this->rig.View().ShowBackground("no_such_picture.bmp", 300, 0, 1000);
  const auto before = context.model->modelCallCount;
  for (int i = 0; i < 3; ++i) context.OnTimerTick();
  EXPECT_GT(context.model->modelCallCount, before);
}

REGISTER_TYPED_TEST_SUITE_P(ViewHostContract, TheTimerArmsAtStartUpAndAtEveryPeriod,
                            AskYesNoReturnsTheAnswerGiven, AMissingBackgroundKeepsTheRunGoing);

// ---------------------------------------------------------------------------
// [SECTION] rCBF image
//
// A rig provides Context(), Image() and Settle().

template <typename Rig>
class RcbfImageContract : public ::testing::Test {
 protected:
  Rig rig;
};

TYPED_TEST_SUITE_P(RcbfImageContract);

// The window is made on its first showing, not before; showing, hiding, the
// slow steps' updates and a move beside the textbook are taken in any
// order, and the shut-down destroys it and forgets it.
TYPED_TEST_P(RcbfImageContract, MadeOnItsFirstShowingAndTakenUpToShutDown) {
  CSimContext& context = this->rig.Context();
  context.OnTimerTick();
  RcbfImage& image = this->rig.Image();
  EXPECT_FALSE(image.Exists());
  for (const bool shown : {true, false, true}) {
    SetPanelVisible(context, Panel::kRcbf, shown);
    EXPECT_TRUE(image.Exists());
    for (int i = 0; i < 12; ++i) context.OnTimerTick();
    this->rig.Settle();
  }
  image.MoveTo(700, 40);
  image.UpdateFlows(*context.model);
  this->rig.Settle();
  EXPECT_TRUE(PanelVisible(context, Panel::kRcbf));
  context.ShutDownPanels();
  EXPECT_EQ(context.panels.rcbf, nullptr);
}

REGISTER_TYPED_TEST_SUITE_P(RcbfImageContract, MadeOnItsFirstShowingAndTakenUpToShutDown);

}  // namespace sonavi::sim::testing
