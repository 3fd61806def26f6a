// The menu and toolbar commands: what each does to the engine, how its item
// looks (the update rules), the frame's menu, toolbar and status bar.

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/main_frame.h"
#include "app/menu_commands.h"
#include "app/sonavi_view.h"
#include "app_fixture.h"
#include "sim/panel_manager.h"

namespace sonavi::ui {
namespace {

using testing::AppTest;

// One row of the rule table: a change made to a fresh program and the state the command's item
// must then have.
struct RuleCase {
  const char* name;
  int command;
  // Takes the fixture as an argument, so the lambdas in the table need no capture and can reach
  // the context and the fixture's own anatomy display.
  std::function<void(AppTest&)> setUp;
  CommandState expected;
};

class MenuRules : public AppTest {
 protected:
  // Asks the view for the rule directly, so no QAction and no earlier update of the frame plays a
  // part.
  CommandState Rule(int command) { return app->View().UpdateCommand(command); }
};

TEST_F(MenuRules, ItemsFollowTheEngineState) {
  // The three flags are: enabled, carries a mark, mark set. An item without a mark, such as reset,
  // has false in the second place, which differs from an unticked one.
  const CommandState on{true, true, true}, off{true, true, false};
  const CommandState greyedOff{false, true, false};
  const CommandState plain{true, false, false}, greyed{false, false, false};
  // Rows with an empty set-up pin the state of a program just made: patient 3, the colour palette,
  // noise on, the timer bar shown. The others change one thing, or two where the anatomy display
  // is involved, and name the item that must react.
  const std::vector<RuleCase> cases = {
      {"murmurs off", cmd::kMusicalMurmurs, [](AppTest&) {}, off},
      {"murmurs on", cmd::kMusicalMurmurs, [](AppTest& t) { t.Context().model->SetMusicalMurmur(5); }, on},
      {"noise on by default", cmd::kDopplerNoise, [](AppTest&) {}, on},
      {"respiration off", cmd::kRespirationOff, [](AppTest&) {}, on},
      {"respiration strong", cmd::kRespirationStrong,
       [](AppTest& t) { t.Context().model->heart.respirationAmplitude = 40.0f; }, on},
      {"respiration light not at 40", cmd::kRespirationLight,
       [](AppTest& t) { t.Context().model->heart.respirationAmplitude = 40.0f; }, off},
      {"emboli rate 2", cmd::kFrequentEmboli, [](AppTest& t) { t.Context().SetEmboliRate(2); }, on},
      {"no emboli at rate 2", cmd::kNoEmboli, [](AppTest& t) { t.Context().SetEmboliRate(2); }, off},
      {"patient 3 current", cmd::kMale25, [](AppTest&) {}, on},
      {"patient 6 not current", cmd::kFemale65, [](AppTest&) {}, off},
      {"colour palette", cmd::kPaletteColour, [](AppTest&) {}, on},
      {"inverse colour palette", cmd::kPaletteInvColour,
       [](AppTest& t) { t.Context().instrument.display->SetColourStyle(3); }, on},
      {"generic instrument", cmd::kGenericInstrument, [](AppTest&) {}, on},
      {"speed-up", cmd::kSpeedUp, [](AppTest& t) { t.Context().SetSpeedUp(true); }, on},
      {"timer bar shown", cmd::kSimulationTimer, [](AppTest&) {}, on},
      {"special settings hidden", cmd::kSpecialSettings, [](AppTest&) {}, off},
      {"reset has no mark", cmd::kResetSimulation, [](AppTest&) {}, plain},
      {"print greyed", cmd::kFilePrint, [](AppTest&) {}, greyed},
      {"print while frozen", cmd::kFilePrint, [](AppTest& t) { t.Context().instrument.settings.frozen = 1; },
       plain},
      {"print with the waveform monitor", cmd::kFilePrintPreview,
       [](AppTest& t) { t.Context().panelState.flags.waveform = true; }, plain},
      {"file new always greyed", cmd::kFileNew, [](AppTest&) {}, greyed},
      {"file open always greyed", cmd::kFileOpen, [](AppTest&) {}, greyed},
      {"autoregulation always greyed", cmd::kAutoregulationIndex, [](AppTest&) {}, greyed},
      // The panels made at start-up, and their items when one is missing.
      {"waveform monitor missing", cmd::kWaveformMonitor,
       [](AppTest& t) { t.Context().panels.waveform = nullptr; }, greyedOff},
      {"trend monitor missing", cmd::kTrendMonitor, [](AppTest& t) { t.Context().panels.trend = nullptr; },
       greyedOff},
      {"waveform monitor made", cmd::kWaveformMonitor, [](AppTest&) {}, off},
      {"trend monitor made", cmd::kTrendMonitor, [](AppTest&) {}, off},
      {"CBF image hidden", cmd::kCbfImage, [](AppTest&) {}, off},
      {"cardiovascular control hidden", cmd::kCardiovascular, [](AppTest&) {}, off},
      {"interventions hidden", cmd::kInterventions, [](AppTest&) {}, off},
      {"hypoperfusion warning on", cmd::kHypoperfusionWarning, [](AppTest&) {}, on},
      {"textbook missing", cmd::kTextbook, [](AppTest& t) { t.Context().panels.textbook = nullptr; },
       CommandState{false, true, true}},
      // The 3D window exists from the start, hidden, in mono.
      {"insonation hidden", cmd::kInsonation, [](AppTest&) {}, off},
      {"stereo off", cmd::kStereoscopic, [](AppTest&) {}, off},
      {"insonation shown", cmd::kInsonation,
       [](AppTest& t) { t.Context().panelState.insonationWindowShown = true; }, on},
      {"anatomy 75% missing", cmd::kAnatomy75, [](AppTest& t) { t.Context().panels.anatomy = nullptr; },
       greyedOff},
      {"pathology images missing", cmd::kPathologyImages,
       [](AppTest& t) { t.Context().panels.anatomy = nullptr; }, greyedOff},
      // The anatomy display once it exists.
      {"50% at size 100", cmd::kAnatomy50, [](AppTest& t) { t.Context().panels.anatomy = &t.anatomy; }, on},
      {"75% greyed without pathology pictures", cmd::kAnatomy75,
       [](AppTest& t) {
         // The display stays at size 100 here, so this row isolates the missing pictures: they
         // grey the 75% item, while the next row shows that the 50% item stays enabled.
         t.anatomy.pictures = false;
         t.Context().panels.anatomy = &t.anatomy;
       },
       greyedOff},
      {"50% not greyed without pathology pictures", cmd::kAnatomy50,
       [](AppTest& t) {
         // The tick stays as well: size 100 still matches the 50% item.
         t.anatomy.pictures = false;
         t.Context().panels.anatomy = &t.anatomy;
       },
       on},
      {"100% at size 200", cmd::kAnatomy100,
       [](AppTest& t) {
         // Sizes are twice the percentage: 100 belongs to the 50% item, 150 to 75% and 200 to
         // 100%.
         t.anatomy.size = 200;
         t.Context().panels.anatomy = &t.anatomy;
       },
       on},
      {"hide ticked when the display is hidden", cmd::kAnatomyHide,
       [](AppTest& t) {
         t.Context().panels.anatomy = &t.anatomy;
         // The display object still exists; the panel flag alone makes it count as hidden and
         // moves the tick to the hide item.
         t.Context().panelState.flags.anatomy = false;
       },
       on},
      {"no size ticked while hidden", cmd::kAnatomy50,
       [](AppTest& t) {
         t.Context().panels.anatomy = &t.anatomy;
         // The size is still 100, which would tick the 50% item if the display were shown.
         t.Context().panelState.flags.anatomy = false;
       },
       off},
      {"pathology list greyed without pictures", cmd::kPathologyList,
       [](AppTest& t) {
         // Here the list itself depends on the pictures, so it is greyed like the 75% item.
         t.anatomy.pictures = false;
         t.Context().panels.anatomy = &t.anatomy;
       },
       greyedOff},
  };
  for (const RuleCase& c : cases) {
    // Adds the row's name to a failure, which would otherwise point to the same line for each row.
    SCOPED_TRACE(c.name);
    // Each case starts from a program just made.
    anatomy.size = 100;
    // The anatomy display belongs to the fixture and outlives the program made for a row, so what
    // an earlier row changed in it is undone by hand.
    anatomy.pictures = true;
    // Must come before the set-up, which changes the context of the new program.
    MakeApp();
    c.setUp(*this);
    EXPECT_EQ(Rule(c.command), c.expected);
  }
}

class MenuActions : public AppTest {
 protected:
  // Goes through the view's command handler without a menu or toolbar action, so a test can also
  // give a command whose item is greyed, such as file open.
  void Command(int command) { app->View().OnCommand(command); }
  // Fetched from the context at each call rather than kept, so it follows the program that is
  // current.
  model::CirculationModel& Model() { return *Context().model; }
};

TEST_F(MenuActions, MusicalMurmursSwitchesBetweenZeroAndForty) {
  // Starts from a value that is neither end of the switch. The first command turns 5 into 40 and
  // not into 0; the second turns 40 into 0.
  Model().SetMusicalMurmur(5);
  Command(cmd::kMusicalMurmurs);
  EXPECT_EQ(Model().interventions.musicalMurmur, 40);
  Command(cmd::kMusicalMurmurs);
  EXPECT_EQ(Model().interventions.musicalMurmur, 0);
}

TEST_F(MenuActions, PhysiologyCommandsActOnTheModel) {
  Command(cmd::kRespirationModerate);
  EXPECT_EQ(Model().heart.respirationAmplitude, 20.0f);
  // The rule reads the same amplitude the command has just set, so the tick follows without a
  // separate record of the choice.
  EXPECT_TRUE(app->View().UpdateCommand(cmd::kRespirationModerate).checked);

  Command(cmd::kCerebralBWaves);
  EXPECT_TRUE(Model().heart.cerebralBWaves);
  // One cycle's command must leave the other cycles alone.
  EXPECT_FALSE(Model().heart.abpFluctuations);
  Command(cmd::kCyclesAllOn);
  EXPECT_TRUE(Model().heart.abpFluctuations && Model().heart.cerebralBWaves &&
              Model().heart.respiratoryFluctuations);
  // Acts as a switch: the cycle was on after the command for all, so this turns it off. The other
  // two stay on, which gives the command for all off something to do.
  Command(cmd::kAbpFluctuations);
  EXPECT_FALSE(Model().heart.abpFluctuations);
  Command(cmd::kCyclesAllOff);
  EXPECT_FALSE(Model().heart.cerebralBWaves || Model().heart.respiratoryFluctuations);

  // The rate becomes 3 although no stenosis has been set: a missing source leads to a message but
  // does not stop the command.
  Command(cmd::kVeryFrequentEmboli);
  EXPECT_EQ(Context().EmboliRate(), 3);
  Command(cmd::kDopplerNoise);
  // Noise is on in a new program, so one command switches it off.
  EXPECT_FALSE(Context().dopplerNoise);
  Command(cmd::kResetSimulation);
  // No tick runs in this test, so the request is still there to be read.
  EXPECT_EQ(Model().resetRequest, 1);
}

TEST_F(MenuActions, EmboliWithoutASourceSayWhyInTheStatusBar) {
  QStatusBar* bar = app->Frame().statusBar();
  app->View().OnCommand(cmd::kFrequentEmboli);
  EXPECT_EQ(bar->currentMessage().toStdString(), std::string(sim::kEmboliNeedSourceText));
  // Without this the first text would still stand in the bar, and the check for an empty message
  // could not tell what the second command did.
  bar->clearMessage();
  // A stenosis of 80 gives the emboli their source, so the same command now sets the rate without
  // a message.
  Context().model->SetIcaStenosis(0, 80);
  app->View().OnCommand(cmd::kFrequentEmboli);
  EXPECT_TRUE(bar->currentMessage().isEmpty());
  EXPECT_EQ(Context().EmboliRate(), 2);
}

TEST_F(MenuActions, PatientPresetResetsAndRunsFastForThirtySeconds) {
  Command(cmd::kFemale65);
  // A new program starts with patient 3, so code 6 shows that the command took effect; the two
  // ticks below move with it.
  EXPECT_EQ(Model().patientCode, 6);
  EXPECT_TRUE(Context().SpeedUp());
  // The count is read before any tick and so still has its full starting value.
  EXPECT_EQ(Model().speedUpCountdown, 30);
  EXPECT_TRUE(app->View().UpdateCommand(cmd::kFemale65).checked);
  EXPECT_FALSE(app->View().UpdateCommand(cmd::kMale25).checked);
}

TEST_F(MenuActions, SpectralPaletteRedrawsTheInstrument) {
  int redraws = 0;
  // Puts a counter in place of the view's redraw hook. It captures a local by reference, so no
  // palette command may run after this body ends.
  app->View().SetInstrumentRedraw([&] { ++redraws; });
  Command(cmd::kPaletteInvGrayscale);
  // Of the style numbers, 1 is grayscale, 2 inverse grayscale and 3, in the rule table, inverse
  // colour.
  EXPECT_EQ(Context().instrument.display->ColourStyleIndex(), 2);
  Command(cmd::kPaletteGrayscale);
  EXPECT_EQ(Context().instrument.display->ColourStyleIndex(), 1);
  // One redraw for each of the two commands: a palette change must not wait for the next batch,
  // nor draw twice.
  EXPECT_EQ(redraws, 2);
}

TEST_F(MenuActions, InstrumentStylesGoThroughThePanelManager) {
  // Start-up must be over first, as it shows the instrument and the anatomy display; the hiding
  // checked below needs a display that is shown.
  Start();
  Command(cmd::kZaVadevud);
  EXPECT_EQ(Context().instrument.style, 1);
  // The style is held in two places, the instrument and its settings, and a change must reach
  // both.
  EXPECT_EQ(Context().instrument.settings.instrumentStyle, 1);
  EXPECT_TRUE(Context().panelState.flags.instrument);
  EXPECT_FALSE(Context().panelState.flags.anatomy);  // the emulation hides the anatomy display
  Command(cmd::kGenericInstrument);
  EXPECT_EQ(Context().instrument.settings.instrumentStyle, 0);
  EXPECT_TRUE(app->View().UpdateCommand(cmd::kGenericInstrument).checked);
}

TEST_F(MenuActions, AnatomyItemsPostTheirRequests) {
  // Replaces the program's display with the fixture's, which writes each request to the log
  // checked below.
  Context().panels.anatomy = &anatomy;
  Command(cmd::kAnatomy75);
  Command(cmd::kAnatomyHide);
  // The request for a size carries the size itself, 150 for 75%, while 1 stands for hide.
  EXPECT_TRUE(log.Has("anatomy.PostRequest(150)"));
  EXPECT_TRUE(log.Has("anatomy.PostRequest(1)"));
  Command(cmd::kPathologyImages);
  // The command switched the pictures off, and the 100% item is greyed as a result, by the same
  // rule as in the table.
  EXPECT_FALSE(anatomy.pictures);
  EXPECT_FALSE(app->View().UpdateCommand(cmd::kAnatomy100).enabled);
  // The first command turns the item on, and the rule shows it as ticked.
  Command(cmd::kArteryId);
  EXPECT_TRUE(app->View().UpdateCommand(cmd::kArteryId).checked);
}

TEST_F(MenuActions, FileCommandsAnswerNotImplemented) {
  for (const auto& [command, caption] :
       {std::pair{cmd::kFileOpen, "FILE OPEN"}, std::pair{cmd::kFileSave, "FILE SAVE"},
        std::pair{cmd::kFileSaveAs, "FILE SAVE AS"}}) {
    // The list of boxes grows over the whole test, so it is emptied for the count of one to hold
    // in each round.
    boxes.boxes.clear();
    Command(command);
    // An ASSERT, because the lines after it index the first box.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, "warning");
    EXPECT_EQ(boxes.boxes[0].caption, caption);
    EXPECT_EQ(boxes.boxes[0].text, "Not Implemented");
  }
}

TEST_F(MenuActions, UninstallAsksAndOnYesOnlyExplains) {
  // The answer is set before the command, since the box takes it at the moment it is asked.
  boxes.answer = Answer::kNo;
  Command(cmd::kUninstall);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, " Sonavi Uninstaller");
  EXPECT_EQ(boxes.boxes[0].text, " Do you want to remove Sonavi from your Computer?");

  boxes.answer = Answer::kYes;
  Command(cmd::kUninstall);
  // The boxes add up over both commands: one question answered with no, one answered with yes,
  // then the explanation. That makes three, with the explanation at index 2.
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[2].kind, "information");
  EXPECT_NE(boxes.boxes[2].text.find("package manager"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(SettingsPath()));  // nothing was deleted
}

TEST_F(MenuActions, AboutNamesTheProgramAndItsVersion) {
  Command(cmd::kAbout);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].kind, "about");
  EXPECT_NE(boxes.boxes[0].text.find("Sonavi"), std::string::npos);
  // Compares with the version the build defines, so a new version needs no change here.
  EXPECT_NE(boxes.boxes[0].text.find(SONAVI_VERSION_TEXT), std::string::npos);
}

TEST_F(MenuActions, StartWritesTheVistaKeyAsZero) {
  // The program made by the fixture is still running, so the key must already be in the file and
  // not wait for the exit.
  std::ifstream file(SettingsPath());
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("ms_vista=0"), std::string::npos);
}

TEST(MenuTexts, PromptsSplitIntoStatusTextAndTooltip) {
  // A prompt holds the status text, a line break and the tooltip. Leading blanks and closing signs
  // belong to the text and are kept as they are.
  EXPECT_EQ(StatusText(CommandPrompt(cmd::kDopplerSpectra)), " FFT display");
  EXPECT_EQ(TooltipText(CommandPrompt(cmd::kDopplerSpectra)), "Show Doppler FFT display");
  EXPECT_EQ(StatusText(CommandPrompt(cmd::kExit)), "Quit the application;");
  EXPECT_EQ(TooltipText(CommandPrompt(cmd::kExit)), "Exit");
  // Without "\n" the prompt is both.
  EXPECT_EQ(StatusText(CommandPrompt(cmd::kDopplerNoise)), "Background noise in Doppler Instrument");
  EXPECT_EQ(TooltipText(CommandPrompt(cmd::kDopplerNoise)), "Background noise in Doppler Instrument");
}

class FrameTest : public AppTest {};

TEST_F(FrameTest, ToolbarFollowsTheUpdateRules) {
  CMainFrame& frame = app->Frame();
  // Rebuilds the command list from what the toolbar shows, with 0 for a separator as in
  // ToolbarButtons(), so one comparison covers the buttons, their order and the gaps.
  std::vector<int> order;
  for (QAction* action : frame.ToolBar().actions()) {
    if (action->isSeparator()) {
      order.push_back(0);
      continue;
    }
    for (const int command : ToolbarButtons()) {
      // Skips the zeros, which are separators and have no action to look up.
      if (command != 0 && frame.Action(command) == action) order.push_back(command);
    }
  }
  EXPECT_EQ(order, std::vector<int>(ToolbarButtons().begin(), ToolbarButtons().end()));

  frame.UpdateCommandUi();
  // Enabled and unticked: the instrument exists but is not shown before the first tick.
  EXPECT_TRUE(frame.Action(cmd::kDopplerSpectra)->isEnabled());
  EXPECT_FALSE(frame.Action(cmd::kDopplerSpectra)->isChecked());
  EXPECT_FALSE(frame.Action(cmd::kFilePrint)->isEnabled());
  EXPECT_FALSE(frame.Action(cmd::kFileNew)->isEnabled());
  // The program's anatomy display exists from the start.
  EXPECT_TRUE(frame.Action(cmd::kAnatomyDisplay)->isEnabled());

  Start();
  // Freezing the instrument is what enables printing; it was greyed above.
  Context().instrument.settings.frozen = 1;
  // Needed again, as the actions still show the state of the update before Start().
  frame.UpdateCommandUi();
  EXPECT_TRUE(frame.Action(cmd::kDopplerSpectra)->isChecked());  // start-up shows the instrument
  EXPECT_TRUE(frame.Action(cmd::kFilePrint)->isEnabled());
  EXPECT_TRUE(frame.Action(cmd::kAnatomyDisplay)->isEnabled());
  EXPECT_TRUE(frame.Action(cmd::kAnatomyDisplay)->isChecked());
}

TEST_F(FrameTest, StatusBarAndTexts) {
  CMainFrame& frame = app->Frame();
  EXPECT_EQ(frame.MessagePane().text(), "Ready");
  for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
    // The labels are found by object name, which is the same as the text they show.
    const auto* label = frame.statusBar()->findChild<QLabel*>(indicator);
    ASSERT_NE(label, nullptr) << indicator;
    EXPECT_EQ(label->text(), indicator);
  }
  EXPECT_TRUE(frame.windowTitle().contains("TCD"));
  // The blanks at the ends are part of the prompts and must match exactly.
  EXPECT_EQ(frame.Action(cmd::kWaveformMonitor)->statusTip(), "Waveform Monitoring ");
  EXPECT_EQ(frame.Action(cmd::kWaveformMonitor)->toolTip(), " Waveform Monitoring and Analysis");
  EXPECT_EQ(frame.Action(cmd::kDopplerSpectra)->statusTip(), " FFT display");
  // The frame starts at the top left corner and leaves 32 pixels of the screen height free.
  EXPECT_EQ(frame.geometry(), QRect(0, 0, kScreenWidth, kScreenHeight - 32));
}

TEST_F(FrameTest, ToolbarAndStatusBarItemsToggleThem) {
  CMainFrame& frame = app->Frame();
  frame.Action(cmd::kToggleToolbar)->trigger();
  // Uses isHidden() and not isVisible(): a child of a window that is not shown counts as invisible
  // even when nobody has hidden it.
  EXPECT_TRUE(frame.ToolBar().isHidden());
  // The tick must follow the bar in the same step; no update of the commands runs in between.
  EXPECT_FALSE(frame.Action(cmd::kToggleToolbar)->isChecked());
  frame.Action(cmd::kToggleToolbar)->trigger();
  EXPECT_FALSE(frame.ToolBar().isHidden());
  EXPECT_TRUE(frame.Action(cmd::kToggleToolbar)->isChecked());
  frame.Action(cmd::kToggleStatusBar)->trigger();
  EXPECT_TRUE(frame.statusBar()->isHidden());
}

// At scale factor 2 the frame's icons take their double-size pictures: the
// toolbar's @2x files, and for the about box's 64-pixel icon (the window
// icon at 64) the 128-pixel one. Each file in its own colour tells which
// one is drawn.
TEST_F(AppTest, IconsTakeTheirDoubleSizePicturesAtScaleFactorTwo) {
  const std::filesystem::path icons = folder.Path() / "icons";
  std::filesystem::create_directories(icons / "window");
  std::filesystem::create_directories(icons / "toolbar");
  // The return type must be void, since ASSERT_TRUE returns without a value. A failure leaves just
  // this lambda, not the test.
  const auto save = [](const std::filesystem::path& file, int size, QRgb colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
  };
  save(icons / "window" / "sonavi_32.png", 32, qRgb(200, 0, 0));
  save(icons / "window" / "sonavi_64.png", 64, qRgb(0, 200, 0));
  save(icons / "window" / "sonavi_128.png", 128, qRgb(0, 0, 200));
  save(icons / "toolbar" / "about.png", 24, qRgb(200, 200, 0));
  save(icons / "toolbar" / "about@2x.png", 48, qRgb(0, 200, 200));
  // The program is made again after the files are written, so that its icons are built from these
  // pictures.
  MakeApp();
  const CMainFrame& frame = app->Frame();

  // 64 logical pixels at scale 2 are 128 real ones. The point (64, 64) is the middle of the
  // picture, and its blue comes from the 128-pixel file; the 64-pixel file scaled up would be
  // green.
  const QPixmap about = frame.windowIcon().pixmap(QSize(64, 64), 2.0);
  EXPECT_EQ(about.size(), QSize(128, 128));
  EXPECT_EQ(about.toImage().pixel(64, 64), qRgb(0, 0, 200));
  EXPECT_EQ(frame.windowIcon().pixmap(QSize(64, 64), 1.0).toImage().pixel(32, 32), qRgb(0, 200, 0));

  const QAction* button = frame.Action(cmd::kAbout);
  ASSERT_NE(button, nullptr);
  // 24 * 2 = 48, so the picture must come from the file with the @2x suffix, which Qt uses for
  // double-size versions. Its colour differs from that of the plain file.
  const QPixmap sharp = button->icon().pixmap(QSize(24, 24), 2.0);
  EXPECT_EQ(sharp.size(), QSize(48, 48));
  EXPECT_EQ(sharp.toImage().pixel(24, 24), qRgb(0, 200, 200));
}

}  // namespace
}  // namespace sonavi::ui
