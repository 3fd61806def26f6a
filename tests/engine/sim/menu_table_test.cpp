// The menu table without a screen: for each command, how its item looks,
// what running it asks of the panels and the screen, and how its item looks
// afterwards.

#include "sim/menu_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anatomy/anatomy_display.h"
#include "engine/sim/fake_panels.h"
#include "sim/panel_manager.h"
#include "sim/sim_context.h"

namespace sonavi::sim {
namespace {

// The menu posts the display's own request codes.
static_assert(AnatomyDisplay::kHideRequest == anatomy::kRequestHide);
// The two names must stay one value: code that posts the display's constant and code that compares
// with the anatomy module's would otherwise disagree while both still compile. A mismatch stops
// the build here, before a test can run.
static_assert(AnatomyDisplay::kRedrawRequest == anatomy::kRequestNone);

// Holds a simulation context whose panels are recording fakes, plus a fake menu host that writes
// to the fakes' own log. Panel calls and host calls therefore land in a single list, and a test
// can check their order across both.
class MenuTableTest : public ::testing::Test {
 protected:
  // gtest calls this once per test. The tests that loop over many commands call Reset again
  // themselves, so that no command inherits the state the previous one left.
  void SetUp() override { Reset(); }
  void Reset() {
    // The fakes come first: the host is built on their log and the context takes its panels from
    // them.
    fakes = std::make_unique<testing::FakePanels>();
    host = std::make_unique<testing::FakeMenuHost>(fakes->log);
    context = std::make_unique<CSimContext>(1280, 1024);
    // The context only points at the fakes, so a test can null a single entry, as the rcbf and
    // anatomy rows do, to stand for a panel that does not exist.
    context->panels = fakes->All();
  }
  // Asks the menu table afresh on each call, so the same expression serves before and after a
  // command.
  CommandState State(int command) const { return MenuCommandState(*context, command); }

  // Declared before the host and the context, so it is destroyed after them and the log and panels
  // outlive their users.
  std::unique_ptr<testing::FakePanels> fakes;
  std::unique_ptr<testing::FakeMenuHost> host;
  std::unique_ptr<CSimContext> context;
};

using Check = std::function<bool(const CSimContext&)>;

// One row of the table test. Trailing fields may be left out, but an empty calls list is still an
// expectation: the command must then make no panel or host call at all, as with the doppler noise
// row.
struct MenuCase {
  const char* name;
  int command;
  // Brings the fresh fakes and context into the row's starting state. Calls logged here do not
  // count, as the log is cleared afterwards.
  std::function<void(MenuTableTest&, testing::FakePanels&, CSimContext&)> setUp;
  CommandState before;
  // The panel and host calls the command makes, in order.
  std::vector<std::string> calls;
  // How the item looks afterwards; none: as before.
  std::optional<CommandState> after = std::nullopt;
  // What the command did to the engine; null: nothing to check.
  Check done = nullptr;
};

// The flags are, in order: can be chosen, carries a check mark, is checked. Whole states are
// compared, so kOff and kPlain differ although neither is checked.
constexpr CommandState kOn{true, true, true}, kOff{true, true, false};
// A greyed item that still carries a check mark, such as a panel toggle whose panel is missing.
constexpr CommandState kGreyedOff{false, true, false};
// Items without a check mark, for commands that act once, such as reset. kGreyed is also the
// answer for a command that has no row.
constexpr CommandState kPlain{true, false, false}, kGreyed{false, false, false};

// For rows that start from the state Reset leaves. The loop calls setUp without testing it, so a
// row needs a real function here, not null.
void Nothing(MenuTableTest&, testing::FakePanels&, CSimContext&) {}

TEST_F(MenuTableTest, EachCommandActsAndItsItemFollows) {
  // The rows are built once while Reset replaces the fakes and context for each of them, so the
  // lambdas capture nothing and get the current objects as arguments. Values to trace: the anatomy
  // items for 50% and 100% post sizes 100 and 200, and a murmur of 5 goes to 40 and stays checked,
  // while 40 goes to 0 and loses its check.
  const std::vector<MenuCase> cases = {
      // Panel toggles (the panel table's commands).
      {"trend monitor", cmd::kTrendMonitor, Nothing, kOff, {"trend.LayoutTrend()", "trend.Show(1)"}, kOn},
      {"timer bar", cmd::kSimulationTimer, Nothing, kOn, {"timerBar.Show(0)"}, kOff},
      {"missing panel is greyed and does nothing",
       cmd::kCbfImage,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.panels.rcbf = nullptr; },
       kGreyedOff,
       {},
       kGreyedOff,
       [](const CSimContext& c) { return !c.panelState.flags.rcbf; }},
      {"hypoperfusion warning from the Patient menu",
       cmd::kHypoperfusionWarningPatient,
       Nothing,
       kOn,
       {"alarm.Show(0)"},
       kOff,
       [](const CSimContext& c) { return !c.panelState.flags.patientAlarm; }},
      // Commands of their own rows.
      {"3D window",
       cmd::kInsonation,
       Nothing,
       kOff,
       {"insonation.InitializeOnce()", "insonation.Show(1)", "anatomy.Show(0)", "anatomy.PostRequest(0)"},
       kOn,
       [](const CSimContext& c) { return !c.panelState.flags.anatomy; }},
      {"3D window that cannot show",
       cmd::kInsonation,
       [](MenuTableTest&, testing::FakePanels& f, CSimContext&) { f.insonation.canShow = false; },
       kGreyedOff,
       {}},
      {"stereo on", cmd::kStereoscopic, Nothing, kOff, {"insonation.ExecuteWindowCommand(threed1)"}},
      {"anatomy hide", cmd::kAnatomyHide, Nothing, kOff, {"anatomy.PostRequest(1)"}},
      {"anatomy 50% at size 100",
       cmd::kAnatomy50,
       [](MenuTableTest&, testing::FakePanels& f, CSimContext&) { f.anatomy.size = 100; },
       kOn,
       {"anatomy.PostRequest(100)"}},
      {"anatomy 75% greyed without pathology pictures",
       cmd::kAnatomy75,
       [](MenuTableTest&, testing::FakePanels& f, CSimContext&) { f.anatomy.pictures = false; },
       kGreyedOff,
       {}},
      {"anatomy 100% with pathology pictures",
       cmd::kAnatomy100,
       [](MenuTableTest&, testing::FakePanels& f, CSimContext&) { f.anatomy.pictures = true; },
       kOff,
       {"anatomy.PostRequest(200)"},
       kOn},
      {"pathology images off",
       cmd::kPathologyImages,
       [](MenuTableTest&, testing::FakePanels& f, CSimContext&) { f.anatomy.pictures = true; },
       kOn,
       {"anatomy.HidePathologyPictures(1)"},
       kOff},
      {"artery labels", cmd::kArteryId, Nothing, kOff, {"anatomy.ToggleArteryLabels()"}, kOn},
      {"anatomy items without the display",
       cmd::kPathologyImages,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.panels.anatomy = nullptr; },
       kGreyedOff,
       {}},
      {"speed-up", cmd::kSpeedUp, Nothing, kOff, {"timerBar.Refresh()"}, kOn},
      {"doppler noise", cmd::kDopplerNoise, Nothing, kOn, {}, kOff},
      {"reset",
       cmd::kResetSimulation,
       Nothing,
       kPlain,
       {},
       kPlain,
       [](const CSimContext& c) { return c.model->resetRequest == 1; }},
      {"respiration strong",
       cmd::kRespirationStrong,
       Nothing,
       kOff,
       {},
       kOn,
       [](const CSimContext& c) { return c.model->heart.respirationAmplitude == 40.0f; }},
      {"cerebral B-waves keep the ABP fluctuations",
       cmd::kCerebralBWaves,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.model->heart.abpFluctuations = true; },
       kOff,
       {},
       kOn,
       [](const CSimContext& c) { return c.model->heart.abpFluctuations; }},
      {"ABP fluctuations off",
       cmd::kAbpFluctuations,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.model->SetFluctuations(3); },
       kOn,
       {},
       kOff,
       [](const CSimContext& c) { return c.model->heart.cerebralBWaves; }},
      {"all cycles on",
       cmd::kCyclesAllOn,
       Nothing,
       kPlain,
       {},
       kPlain,
       [](const CSimContext& c) {
         const auto& h = c.model->heart;
         // The item is plain before and after, so only the model can show that the command worked.
         return h.abpFluctuations && h.cerebralBWaves && h.respiratoryFluctuations;
       }},
      {"all cycles off",
       cmd::kCyclesAllOff,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) {
         // The value 3 turns on both the ABP fluctuations and the cerebral B-waves; the ABP row
         // above relies on the same.
         c.model->SetFluctuations(3);
         // Set by hand so that all three cycles start on; otherwise the check on this one could
         // pass without the command having cleared it.
         c.model->heart.respiratoryFluctuations = true;
       },
       kPlain,
       {},
       kPlain,
       [](const CSimContext& c) {
         const auto& h = c.model->heart;
         return !h.abpFluctuations && !h.cerebralBWaves && !h.respiratoryFluctuations;
       }},
      {"emboli frequent from a stenosed ICA",
       cmd::kFrequentEmboli,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.model->SetIcaStenosis(1, 80); },
       kOff,
       {},
       kOn,
       [](const CSimContext& c) { return c.EmboliRate() == 2; }},
      {"emboli without a source say why the next beat drops them",
       cmd::kVeryFrequentEmboli,
       Nothing,
       kOff,
       {"host.ShowStatus(" + std::string(kEmboliNeedSourceText) + ")"},
       kOn,
       [](const CSimContext& c) { return c.EmboliRate() == 3; }},
      {"an occluded ICA is no source",
       cmd::kFewEmboli,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.model->SetIcaStenosis(0, 100); },
       kOff,
       {"host.ShowStatus(" + std::string(kEmboliNeedSourceText) + ")"},
       kOn,
       [](const CSimContext& c) { return c.EmboliRate() == 1; }},
      {"murmurs at 5 go to 40",
       cmd::kMusicalMurmurs,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.model->SetMusicalMurmur(5); },
       kOn,
       {},
       kOn,
       [](const CSimContext& c) { return c.model->interventions.musicalMurmur == 40; }},
      {"murmurs at 40 go to 0",
       cmd::kMusicalMurmurs,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.model->SetMusicalMurmur(40); },
       kOn,
       {},
       kOff},
      {"patient preset",
       cmd::kMale50,
       Nothing,
       kOff,
       {},
       kOn,
       [](const CSimContext& c) { return c.model->patientCode == 5 && c.model->speedUpCountdown == 30; }},
      {"palette",
       cmd::kPaletteInvColour,
       Nothing,
       kOff,
       {"host.RedrawInstrument()"},
       kOn,
       [](const CSimContext& c) { return c.instrument.display->ColourStyleIndex() == 3; }},
      {"generic instrument",
       cmd::kGenericInstrument,
       Nothing,
       kOn,
       {"instrument.Show(0)", "host.RepaintView()"}},
      {"first TCD instrument",
       cmd::kZaVadevud,
       Nothing,
       kOff,
       {"anatomy.Show(0)", "anatomy.PostRequest(0)", "instrument.StyleChanged()", "instrument.ShowEvents(0)",
        "instrument.Show(1)", "host.RepaintView()"},
       kOn},
      {"picture", cmd::kPicture, Nothing, kPlain, {"host.ShowPicture(z_doppler.bmp,300,280,1000)"}},
      // The screen's commands.
      {"print greyed", cmd::kFilePrint, Nothing, kGreyed, {}},
      {"print with the waveform monitor",
       cmd::kFilePrint,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.panelState.flags.waveform = true; },
       kPlain,
       {"host.PrintView(0)"}},
      {"preview while frozen",
       cmd::kFilePrintPreview,
       [](MenuTableTest&, testing::FakePanels&, CSimContext& c) { c.instrument.settings.frozen = 1; },
       kPlain,
       {"host.PrintView(1)"}},
      {"file open answers though greyed",
       cmd::kFileOpen,
       Nothing,
       kGreyed,
       {"host.ShowNotImplemented(FILE OPEN)"}},
      {"file save as answers though greyed",
       cmd::kFileSaveAs,
       Nothing,
       kGreyed,
       {"host.ShowNotImplemented(FILE SAVE AS)"}},
      {"uninstall", cmd::kUninstall, Nothing, kPlain, {"host.RunUninstaller()"}},
      {"about", cmd::kAbout, Nothing, kPlain, {"host.ShowAbout()"}},
      {"always greyed", cmd::kAutoregulationIndex, Nothing, kGreyed, {}},
  };
  for (const MenuCase& c : cases) {
    // All rows share one test and the EXPECTs carry on after a failure, so the name is what tells
    // which row failed.
    SCOPED_TRACE(c.name);
    Reset();
    c.setUp(*this, *fakes, *context);
    // Must follow setUp and precede the first State call: from here on, a call logged by merely
    // reading the item would also fail the comparison below.
    fakes->log.Clear();
    EXPECT_EQ(State(c.command), c.before);
    // Runs even when the item is greyed, since some greyed commands still answer, such as file
    // open. The result is not checked here; the tests below do that.
    ExecuteMenuCommand(*context, *host, c.command);
    // Compares the whole list, so an extra, missing or reordered call fails.
    EXPECT_EQ(fakes->log.entries, c.calls);
    EXPECT_EQ(State(c.command), c.after.value_or(c.before));
    // An empty std::function tests false; calling it would throw.
    if (c.done) {
      EXPECT_TRUE(c.done(*context));
    }
  }
}

// Every panel's toggle command, whether generic or a row of its own, shows
// the panel from hidden and hides it again, and its item follows the panel.
TEST_F(MenuTableTest, EveryPanelCommandTogglesItsPanel) {
  // Walks the panel table itself, so a row added there is tested without a change here.
  for (const PanelDescriptor& row : PanelTable()) {
    for (const int command : row.commands) {
      // A 0 is no command: the last test shows that it is not taken, so the toggle checks would
      // fail on it. Doppler spectra has its own test, because its first use starts the simulation.
      if (command == 0 || command == cmd::kDopplerSpectra) continue;  // start-up first
      SCOPED_TRACE(command);
      Reset();
      // Some panels, such as the timer bar, start shown. Hiding them through the panel manager
      // gives every command the same starting point.
      if (PanelVisible(*context, row.panel)) SetPanelVisible(*context, row.panel, false);
      // Fatal on purpose: from a shown panel the toggle would run the other way and the checks
      // below would mislead.
      ASSERT_FALSE(PanelVisible(*context, row.panel));
      EXPECT_FALSE(State(command).checked);
      EXPECT_TRUE(ExecuteMenuCommand(*context, *host, command));
      EXPECT_TRUE(PanelVisible(*context, row.panel));
      EXPECT_TRUE(State(command).checked);
      ExecuteMenuCommand(*context, *host, command);
      EXPECT_FALSE(PanelVisible(*context, row.panel));
    }
  }
}

// The same command does two things, depending on startUpPending. On a fresh context it runs the
// start-up, which already leaves the instrument shown, so the item is on after one command; the
// second command finds nothing pending and hides the instrument.
TEST_F(MenuTableTest, DopplerSpectraStartsTheSimulationThenTogglesTheInstrument) {
  EXPECT_EQ(State(cmd::kDopplerSpectra), kOff);
  ExecuteMenuCommand(*context, *host, cmd::kDopplerSpectra);
  EXPECT_FALSE(context->startUpPending);
  EXPECT_EQ(State(cmd::kDopplerSpectra), kOn);
  ExecuteMenuCommand(*context, *host, cmd::kDopplerSpectra);
  EXPECT_EQ(State(cmd::kDopplerSpectra), kOff);
}

TEST_F(MenuTableTest, CommandsOfNoRowAreGreyedAndNotTaken) {
  // Covers zero, a number well past kExit, and two named commands that have no row in the menu
  // table.
  for (const int command : {0, cmd::kExit + 1000, cmd::kSecondFftDisplay, cmd::kFileNew}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(State(command), kGreyed);
    // False tells the caller that the command was not taken, which the greyed state alone does
    // not: file open is greyed yet answers.
    EXPECT_FALSE(ExecuteMenuCommand(*context, *host, command));
  }
  // Checked once after the loop. There is no Reset in between, so a call made by any of the
  // commands would still be in the log.
  EXPECT_TRUE(fakes->log.entries.empty());
}

}  // namespace
}  // namespace sonavi::sim
