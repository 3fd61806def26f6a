// The model's panels: the interventions and cardiovascular control windows
// bound to the model's control records through real clicks and keys, the
// commands moving their controls, the rCBF image's pixels at ratio 1 and 2,
// the patient alarm's buttons, and the menu and toolbar items that show them.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "graphics/shared_graphics.h"
#include "panels/cardiovascular_window.h"
#include "panels/interventions_window.h"
#include "panels/model_panel_host.h"
#include "panels/patient_alarm_window.h"
#include "panels/rcbf_template.h"
#include "panels/rcbf_window.h"
#include "sim/command_language.h"
#include "sim/hem_language.h"
#include "sim/menu_command_ids.h"
#include "sim/panel_manager.h"
#include "sim/sim_context.h"
#include "ui/app/app_fixture.h"

namespace sonavi::ui {
namespace {

using testing::RecordingBoxes;

// Checks the model's panels at two levels. The fixtures derived from ModelPanelsTest build a
// single window over a bare context, with a recording host and recording boxes in place of the
// program; the tests on AppTest start the whole program. Data runs both ways through the control
// records: clicks and keys write a record that the model reads at a poll or beat, while commands
// and the model change the record, and Refresh carries it to the widgets. Tests of a lone window
// therefore call Refresh themselves, whereas in the program the timer ticks do it.
class RecordingHost : public ModelPanelHost {
 public:
  void PanelClosed(sim::Panel panel) override { closed.push_back(panel); }
  void SetHypoperfusionWarning(bool enabled) override { warnings.push_back(enabled); }
  void InterventionsHovered() override { ++hovers; }
  // Kept in call order, so a test can check both which panel was reported and that it was reported
  // once.
  std::vector<sim::Panel> closed;
  std::vector<bool> warnings;
  int hovers = 0;
};

class ModelPanelsTest : public ::testing::Test {
 protected:
  // Runs before any fixture's SetUp, so the windows are built on records that already hold their
  // starting values.
  ModelPanelsTest() { model().InitializeModel(); }
  model::CirculationModel& model() { return *context.model; }
  // Runs a list of commands joined by underscores, such as "baro0_abp160". It changes the model
  // but not the window; callers follow it with Refresh before they look at a control.
  void Hem(const char* list) { sim::ExecuteHemCommands(list, model(), nullptr); }

  sim::CSimContext context{1920, 1080};
  RecordingHost host;
  RecordingBoxes boxes;
};

// ---- CInterv ----

class InterventionsWindowTest : public ModelPanelsTest {
 protected:
  void SetUp() override {
    // The window works on the model and host of the base fixture, which are destroyed after it
    // because they are base members.
    window = std::make_unique<CInterv>(model(), host, boxes);
    window->Show(true);
    // A fatal failure in SetUp keeps the test body from running, so no test sends input to a
    // window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  model::InterventionControls& record() { return model().interventionsPanel; }
  void Click(QAbstractButton* button) {
    // Aims five pixels in from the left at half height, which lands on a check box's indicator.
    // Its centre may lie beyond the text, where QCheckBox ignores clicks.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
  }
  void Key(QWidget* w, Qt::Key key) {
    w->setFocus();
    QTest::keyClick(w, key);
  }
  QString Title(CInterv::Group g) const { return window->GroupBox(g)->title(); }
  std::unique_ptr<CInterv> window;
};

TEST_F(InterventionsWindowTest, StartsWithTheTextsAndPositionsOfTheDialog) {
  EXPECT_EQ(window->windowTitle(), "Interventions and Maneuvers");
  EXPECT_EQ(Title(CInterv::kRespirationGroup), "Normal Respiration");
  EXPECT_EQ(Title(CInterv::kVolumeGroup), "Volume Balance : 0%");
  // The caption of the present level from the start, no placeholder.
  EXPECT_EQ(Title(CInterv::kHeartGroup), "No Ardrenergic Stim");
  const struct {
    // The ventilation slider holds the negated pressure: -38 stands for 38 mmHg, and the range -65
    // to -20 for 65 down to 20 mmHg. The volume slider is a percentage whose 100 reads as a
    // balance of 0%.
    CInterv::Slider slider;
    int minimum, maximum, value;
  } sliders[] = {{CInterv::kVentilation, -65, -20, -38},
                 {CInterv::kVolume, 70, 130, 100},
                 {CInterv::kAdrenergic, 0, 10, 0}};
  for (const auto& s : sliders) {
    const QSlider* slider = window->SliderControl(s.slider);
    EXPECT_EQ(slider->minimum(), s.minimum);
    EXPECT_EQ(slider->maximum(), s.maximum);
    EXPECT_EQ(slider->value(), s.value);
  }
  // Stays hidden until "Force" is ticked.
  EXPECT_FALSE(window->SliderControl(CInterv::kVentilation)->isVisible());
  EXPECT_EQ(window->BolusEdit()->text(), "1");
  // Listed in the order of CInterv::Check, since the loop casts its index to that enum. A new
  // check needs a new text here, or the loop reads past the array.
  const char* texts[] = {"Left", "Right", "Inflate", "Close", "Force", "VF"};
  for (int i = 0; i < CInterv::kCheckCount; ++i) {
    EXPECT_EQ(window->CheckBox(static_cast<CInterv::Check>(i))->text(), texts[i]);
    EXPECT_FALSE(window->CheckBox(static_cast<CInterv::Check>(i))->isChecked());
  }
  EXPECT_EQ(window->InjectButton()->text(), "Inject");
  EXPECT_EQ(window->WithdrawButton()->text(), "Withdraw");
}

TEST_F(InterventionsWindowTest, EveryClickWritesItsRecordField) {
  const struct {
    // Pairs each box with its record field through a member pointer, so a box wired to a
    // neighbour's field fails under its own trace.
    CInterv::Check check;
    bool model::InterventionControls::*field;
  } cases[] = {{CInterv::kArmLeft, &model::InterventionControls::armCuffLeft},
               {CInterv::kArmRight, &model::InterventionControls::armCuffRight},
               {CInterv::kLegCuffs, &model::InterventionControls::legCuffs},
               {CInterv::kEyes, &model::InterventionControls::eyesClosed},
               {CInterv::kFibrillation, &model::InterventionControls::ventricularFibrillation},
               {CInterv::kForce, &model::InterventionControls::forceVentilation}};
  for (const auto& c : cases) {
    SCOPED_TRACE(window->CheckBox(c.check)->text().toStdString());
    // The first click sets the field and the second clears it, without a poll or Refresh between.
    // All boxes end unticked, which the steps after the loop rely on.
    Click(window->CheckBox(c.check));
    EXPECT_TRUE(record().*c.field);
    Click(window->CheckBox(c.check));
    EXPECT_FALSE(record().*c.field);
  }
  // "Force": the changed mark, the slider shown while forced, the caption.
  record().ventilationChanged = false;
  // The loop has already clicked this box twice, so the changed mark was cleared just before; what
  // is seen next comes from this click alone.
  Click(window->CheckBox(CInterv::kForce));
  EXPECT_TRUE(record().ventilationChanged);
  EXPECT_TRUE(window->SliderControl(CInterv::kVentilation)->isVisible());
  EXPECT_EQ(Title(CInterv::kRespirationGroup), "Ventilate to: 38 mmHg  EtPCO2");
  Click(window->CheckBox(CInterv::kFibrillation));
  EXPECT_EQ(Title(CInterv::kHeartGroup), "Left Ventricular Fibrillation");

  // The requests are signed: 1 injects, -1 withdraws. No poll runs between the clicks, and the
  // second request replaces the first; adding them up would give 0.
  Click(window->InjectButton());
  EXPECT_EQ(record().bolusRequest, 1);
  Click(window->WithdrawButton());
  EXPECT_EQ(record().bolusRequest, -1);
}

// Sliders moved by the keyboard stay inside their ranges, and the poll takes
// what they say.
TEST_F(InterventionsWindowTest, KeyboardMovesTheSlidersWithinTheirRanges) {
  // Brings the ventilation slider into view before keys go to it, and gives the respiration group
  // the forced caption checked below.
  Click(window->CheckBox(CInterv::kForce));
  const struct {
    // The rows run in order on the same sliders, each from where the last one left off. Volume
    // goes to 130, stays at 130 on a page up, drops to 70 and then pages up by 10 to 80, so
    // reordering the rows changes the expected values.
    CInterv::Slider slider;
    Qt::Key key;
    int expected;
    int model::InterventionControls::*field;
  } cases[] = {
      {CInterv::kVolume, Qt::Key_End, 130, &model::InterventionControls::volumeSlider},
      {CInterv::kVolume, Qt::Key_PageUp, 130, &model::InterventionControls::volumeSlider},
      {CInterv::kVolume, Qt::Key_Home, 70, &model::InterventionControls::volumeSlider},
      {CInterv::kVolume, Qt::Key_PageUp, 80, &model::InterventionControls::volumeSlider},
      {CInterv::kAdrenergic, Qt::Key_End, 10, &model::InterventionControls::adrenergicSlider},
      {CInterv::kAdrenergic, Qt::Key_Home, 0, &model::InterventionControls::adrenergicSlider},
      {CInterv::kVentilation, Qt::Key_Home, -65, &model::InterventionControls::ventilationSlider},
      {CInterv::kVentilation, Qt::Key_End, -20, &model::InterventionControls::ventilationSlider},
  };
  for (const auto& c : cases) {
    // The record must hold the new value right after the key, without a poll.
    Key(window->SliderControl(c.slider), c.key);
    EXPECT_EQ(record().*c.field, c.expected) << c.slider << " key " << c.key;
  }
  EXPECT_EQ(Title(CInterv::kRespirationGroup), "Ventilate to: 20 mmHg  EtPCO2");
  // The table left volume at 80 and adrenergic at 0, so both are sent to their upper ends again
  // before the poll reads them.
  Key(window->SliderControl(CInterv::kVolume), Qt::Key_End);
  Key(window->SliderControl(CInterv::kAdrenergic), Qt::Key_End);
  // Copies the records into the model's own values. The ventilation slider's -20 arrives as a
  // target of 20 mmHg, with the sign turned.
  model().PollInterventionsPanel();
  EXPECT_EQ(model().interventions.volumeBalance, 130);
  EXPECT_EQ(model().interventions.adrenergicLevel, 10);
  EXPECT_FLOAT_EQ(model().cerebral.targetPaco2, 20.0f);
  window->Refresh();
  // The caption shows the distance from 100: 130 reads as +30%.
  EXPECT_EQ(Title(CInterv::kVolumeGroup), "Volume Balance : +30%");
  EXPECT_EQ(Title(CInterv::kHeartGroup), "Full Catechol. Infusion");
}

TEST_F(InterventionsWindowTest, BolusBoxFollowsItsRules) {
  // Typed keys, each a change of the box as the user makes it.
  window->BolusEdit()->selectAll();
  // The old text is selected first, so the typed key replaces it instead of being added to it.
  QTest::keyClicks(window->BolusEdit(), "5");
  EXPECT_EQ(model().interventions.bolusAmount, 5);
  EXPECT_TRUE(boxes.boxes.empty());
  window->BolusEdit()->selectAll();
  // Two keys are two changes of the box, yet just one message may result, and the amount of 5
  // entered before must survive.
  QTest::keyClicks(window->BolusEdit(), "-3");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Negative Values not Allowed");
  EXPECT_EQ(boxes.boxes[0].text, "Use Withdraw to remove CSF");
  EXPECT_EQ(model().interventions.bolusAmount, 5);

  // Whole texts, as pasted.
  const struct {
    // A row gives the text, the caption of the expected message and the amount left in the model.
    QString text;
    const char* box;  // "" none
    int amount;       // afterwards, from 5
  } cases[] = {
      {"12", "Malpractice Warning", 5},
      {"-3", "Negative Values not Allowed", 5},
      {"", "", 5},
      {"abc", "", 5},
      {"1e9", "", 5},
      {"0.5", "", 5},
      {"0", "", 5},
      {"10.0", "", 10},
      {"2.5", "", 5},
      {QString(10240, QChar('7')), "Malpractice Warning", 5},
      {QString(10240, QChar('x')), "", 5},
      {" 7 ", "", 7},
      {"10.5", "Malpractice Warning", 5},
      {"1", "", 1},
  };
  // Whole values from 1 to 10 are taken, also as "10.0" or with blanks around them. Anything above
  // 10 warns, "10.5" included, and a negative number gets its own message. Zero, fractions within
  // the range and unreadable text are ignored silently. "1e9" belongs there too: it is read
  // neither as 1 nor as a huge number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(20).toStdString());
    // Starting from 5 each time tells ignored input, which leaves 5, from accepted input. The old
    // boxes are dropped before the text is set.
    model().EnterBolusAmount(5);
    boxes.boxes.clear();
    // QLineEdit reports no change when the same text is set again, so neighbouring rows must
    // differ for a row to test anything.
    window->BolusEdit()->setText(c.text);
    if (*c.box == '\0') {
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      // Fatal, because the next line indexes the first box.
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].caption, c.box);
    }
    EXPECT_EQ(model().interventions.bolusAmount, c.amount);
  }
  ASSERT_TRUE(true);
  boxes.boxes.clear();
  window->BolusEdit()->setText(QString());
  // Emptying the edit is a change too, so the record of boxes is cleared once more before typing.
  // Then "1" is in range and silent, and "12" brings the one box expected.
  boxes.boxes.clear();
  QTest::keyClicks(window->BolusEdit(), "12");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Values larger than 10ml not allowed");
}

// After a reset the box shows the 1 ml an injection then takes.
TEST_F(InterventionsWindowTest, ResetShowsTheBolusAmountAgain) {
  // The amount reaches the model from the edit itself, with no poll or Refresh.
  window->BolusEdit()->setText("6");
  ASSERT_EQ(model().interventions.bolusAmount, 6);
  // Takes the focus off the edit, so that it is not being edited when Refresh rewrites it.
  window->BolusEdit()->clearFocus();
  // Puts the model's amount back to 1 while the edit still reads 6; the Refresh after it brings
  // the two together.
  model().ResetModel();
  window->Refresh();
  EXPECT_EQ(window->BolusEdit()->text(), "1");
  EXPECT_EQ(model().interventions.bolusAmount, 1);
  // Refresh changes the text of the edit, and that must not count as an entry that raises a
  // message.
  EXPECT_TRUE(boxes.boxes.empty());
}

// Each command moves the control it names; a value beyond the slider's range
// shows at its end, the caption and the model keep the command's value, and
// the next poll does not undo it.
TEST_F(InterventionsWindowTest, CommandsMoveTheirControls) {
  // The command has wider limits than the slider. 10 is raised to 16 mmHg, still below the
  // slider's 20, so the slider rests at -20 while the caption says 16. In the same way 90 becomes
  // 75 and the slider stops at -65. The command also ticks "Force", which shows the slider.
  Hem("vent10");
  window->Refresh();
  EXPECT_TRUE(window->CheckBox(CInterv::kForce)->isChecked());
  EXPECT_TRUE(window->SliderControl(CInterv::kVentilation)->isVisible());
  EXPECT_EQ(window->SliderControl(CInterv::kVentilation)->value(), -20);
  EXPECT_EQ(Title(CInterv::kRespirationGroup), "Ventilate to: 16 mmHg  EtPCO2");
  Hem("vent90");
  window->Refresh();
  EXPECT_EQ(window->SliderControl(CInterv::kVentilation)->value(), -65);
  EXPECT_EQ(Title(CInterv::kRespirationGroup), "Ventilate to: 75 mmHg  EtPCO2");
  // A poll that read the widget's end position would turn 75 into 65; repeated polls must leave
  // the target alone.
  for (int i = 0; i < 3; ++i) model().PollInterventionsPanel();
  EXPECT_FLOAT_EQ(model().cerebral.targetPaco2, 75.0f);

  Hem("adren20");
  window->Refresh();
  // The widget can go no further than 10, but the record keeps 20. Refresh moves the slider, and
  // that move must not be written back as if the user had made it.
  EXPECT_EQ(window->SliderControl(CInterv::kAdrenergic)->value(), 10);
  for (int i = 0; i < 3; ++i) model().PollInterventionsPanel();
  // Refreshes again after the polls, so both directions have run before the level and the record
  // are checked for 20.
  window->Refresh();
  EXPECT_EQ(model().interventions.adrenergicLevel, 20);
  EXPECT_EQ(record().adrenergicSlider, 20);
  EXPECT_EQ(Title(CInterv::kHeartGroup), "Full Catechol. Infusion");

  // One list drives five controls. The eyes box follows the visual stimulus: 80 ticks it here and
  // 100 unticks it further down.
  Hem("volu125_armcl1_armcr1_legcuff1_visualstim80");
  window->Refresh();
  EXPECT_EQ(window->SliderControl(CInterv::kVolume)->value(), 125);
  EXPECT_EQ(Title(CInterv::kVolumeGroup), "Volume Balance : +25%");
  for (const CInterv::Check c : {CInterv::kArmLeft, CInterv::kArmRight, CInterv::kLegCuffs, CInterv::kEyes}) {
    EXPECT_TRUE(window->CheckBox(c)->isChecked()) << c;
  }
  Hem("armcl0_legcuff0_visualstim100");
  window->Refresh();
  EXPECT_FALSE(window->CheckBox(CInterv::kArmLeft)->isChecked());
  EXPECT_FALSE(window->CheckBox(CInterv::kLegCuffs)->isChecked());
  EXPECT_FALSE(window->CheckBox(CInterv::kEyes)->isChecked());
}

TEST_F(InterventionsWindowTest, ClosingHidesThroughTheHostAndTheMouseIsReported) {
  QTest::mouseMove(window->CheckBox(CInterv::kArmLeft));
  // The number of move events Qt delivers is not fixed, so the test asks for at least one.
  EXPECT_GT(host.hovers, 0);
  // Closing hides the window and reports its panel to the host exactly once; the window object
  // itself lives on until the fixture goes.
  window->close();
  EXPECT_FALSE(window->isVisible());
  ASSERT_EQ(host.closed.size(), 1u);
  EXPECT_EQ(host.closed[0], sim::Panel::kInterventions);
}

// ---- CCtrl ----

class CardiovascularWindowTest : public ModelPanelsTest {
 protected:
  void SetUp() override {
    // Takes just the control record and the host, not the model, so the model's influence reaches
    // this window through the record.
    window = std::make_unique<CCtrl>(model().cardiovascularPanel, host);
    window->Show(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  model::CardiovascularControls& record() { return model().cardiovascularPanel; }
  void Key(CCtrl::Slider s, Qt::Key key) {
    window->SliderControl(s)->setFocus();
    QTest::keyClick(window->SliderControl(s), key);
  }
  std::unique_ptr<CCtrl> window;
};

TEST_F(CardiovascularWindowTest, SlidersHaveTheirRangesTicksAndPositions) {
  EXPECT_EQ(window->windowTitle(), "     Central Cardiovascular Control Center");
  const struct {
    // The starting values come from the freshly initialized model, so a change of its defaults has
    // to be matched here.
    CCtrl::Slider slider;
    int minimum, maximum, tick, value;
  } cases[] = {{CCtrl::kAbp, 50, 150, 10, 96},
               {CCtrl::kHeartRate, 30, 120, 10, 72},
               {CCtrl::kContractility, 0, 250, 50, 120},
               {CCtrl::kResistance, 50, 200, 10, 100},
               {CCtrl::kVenomotors, 0, 100, 10, 50}};
  for (const auto& c : cases) {
    const QSlider* s = window->SliderControl(c.slider);
    EXPECT_EQ(s->minimum(), c.minimum) << c.slider;
    EXPECT_EQ(s->maximum(), c.maximum) << c.slider;
    EXPECT_EQ(s->tickInterval(), c.tick) << c.slider;
    EXPECT_EQ(s->value(), c.value) << c.slider;
  }
  for (int i = 0; i < CCtrl::kAutoCount; ++i) {
    EXPECT_EQ(window->AutoBox(static_cast<CCtrl::Auto>(i))->text(), "Auto");
    // All groups begin under "Auto"; the tests below count on that when a single click is to
    // switch one off.
    EXPECT_TRUE(window->AutoBox(static_cast<CCtrl::Auto>(i))->isChecked());
  }
  // Scale labels: 14 px Arial, spread evenly over the slider's width.
  const auto labels = window->findChildren<QWidget*>(QStringLiteral("scaleLabels"));
  // One set of labels for each of the five sliders, found by object name. The check is fatal
  // because the next line takes the first entry.
  ASSERT_EQ(labels.size(), 5);
  EXPECT_EQ(labels[0]->font().pixelSize(), 14);
  // The margin is cut from both ends and the rest divided evenly: (200 - 2 * 10) / 3 = 60, giving
  // 10, 70, 130 and 190. With two labels the single gap is 100 - 2 * 5 = 90, giving 5 and 95.
  EXPECT_EQ(ScaleLabels::LabelCentres(4, 200, 10), (std::vector<int>{10, 70, 130, 190}));
  EXPECT_EQ(ScaleLabels::LabelCentres(2, 100, 5), (std::vector<int>{5, 95}));
}

TEST_F(CardiovascularWindowTest, SlidersAndAutoBoxesWriteTheRecord) {
  const struct {
    // Rows on the same slider build on each other: blood pressure goes to its end at 150 and pages
    // down to 140, venomotors go to 0 and page up to 10.
    CCtrl::Slider slider;
    Qt::Key key;
    int expected;
    int model::CardiovascularControls::*field;
  } cases[] = {
      {CCtrl::kAbp, Qt::Key_End, 150, &model::CardiovascularControls::abpSetPoint},
      {CCtrl::kAbp, Qt::Key_PageDown, 140, &model::CardiovascularControls::abpSetPoint},
      {CCtrl::kHeartRate, Qt::Key_Home, 30, &model::CardiovascularControls::heartRate},
      {CCtrl::kHeartRate, Qt::Key_End, 120, &model::CardiovascularControls::heartRate},
      {CCtrl::kContractility, Qt::Key_Home, 0, &model::CardiovascularControls::contractility},
      {CCtrl::kResistance, Qt::Key_End, 200, &model::CardiovascularControls::resistance},
      {CCtrl::kVenomotors, Qt::Key_Home, 0, &model::CardiovascularControls::venomotors},
      {CCtrl::kVenomotors, Qt::Key_PageUp, 10, &model::CardiovascularControls::venomotors},
  };
  for (const auto& c : cases) {
    // "Auto" is still on here, and the slider writes its field all the same. No beat runs in this
    // test, so the model does not move the slider back.
    Key(c.slider, c.key);
    EXPECT_EQ(record().*c.field, c.expected) << c.slider << " key " << c.key;
  }
  const struct {
    CCtrl::Auto box;
    bool model::CardiovascularControls::*field;
  } autos[] = {{CCtrl::kAutoHeart, &model::CardiovascularControls::autoHeart},
               {CCtrl::kAutoResistance, &model::CardiovascularControls::autoResistance},
               {CCtrl::kAutoVenous, &model::CardiovascularControls::autoVenous}};
  for (const auto& a : autos) {
    // The boxes start ticked, so one click must clear the field.
    QTest::mouseClick(window->AutoBox(a.box), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(record().*a.field) << a.box;
  }
}

// Under "Auto" the model moves the sliders; off, the group keeps its slider
// and the model takes it at the next beat (contractility at least 20).
TEST_F(CardiovascularWindowTest, TheModelMovesAndReadsTheSliders) {
  // Set beyond the slider's maximum: a base rate of 180 has to end as 120 both in the record and
  // on the slider once the beat has started.
  model().heart.baseHeartRate = 180;
  model().BeatStart();
  window->Refresh();
  EXPECT_EQ(window->SliderControl(CCtrl::kHeartRate)->value(), 120);
  EXPECT_EQ(record().heartRate, 120);

  // The heart group leaves "Auto" before its sliders are moved; otherwise the next beat would set
  // them from the model again. The one box covers both heart rate and contractility.
  QTest::mouseClick(window->AutoBox(CCtrl::kAutoHeart), Qt::LeftButton, {}, QPoint(5, 5));
  Key(CCtrl::kContractility, Qt::Key_Home);
  Key(CCtrl::kHeartRate, Qt::Key_Home);
  // After these beats the model has taken the rate of 30 as it stands, but raised the
  // contractility of 0 to its floor of 20. The floor is not written back, so the slider still
  // shows 0.
  model().BeatStart();
  model().BeatStart();
  window->Refresh();
  EXPECT_EQ(model().heart.baseHeartRate, 30);
  EXPECT_FLOAT_EQ(model().heart.contractility, 20.0f);
  EXPECT_EQ(window->SliderControl(CCtrl::kHeartRate)->value(), 30);
  EXPECT_EQ(window->SliderControl(CCtrl::kContractility)->value(), 0);
  EXPECT_FALSE(window->AutoBox(CCtrl::kAutoHeart)->isChecked());

  // The texts of the last beat.
  std::array<std::int32_t, 4096> samples{};
  // Runs the model long enough to supply figures for the texts. The figures depend on the run, so
  // just the fixed wording around them is compared.
  for (int i = 0; i < 200; ++i) model().AdvanceModel(samples.data(), 0);
  window->Refresh();
  EXPECT_TRUE(window->AbpText()->text().startsWith("ABP: ")) << window->AbpText()->text().toStdString();
  EXPECT_TRUE(window->AbpText()->text().endsWith(" mmHg"));
  EXPECT_TRUE(window->CoText()->text().startsWith(" CO:  "));
  EXPECT_TRUE(window->CoText()->text().endsWith(" l/min"));

  // One command switches "Auto" for all groups together, on here and off in the next list.
  Hem("baro1");
  window->Refresh();
  for (int i = 0; i < CCtrl::kAutoCount; ++i)
    EXPECT_TRUE(window->AutoBox(static_cast<CCtrl::Auto>(i))->isChecked());
  Hem("baro0_abp160");
  window->Refresh();
  for (int i = 0; i < CCtrl::kAutoCount; ++i)
    EXPECT_FALSE(window->AutoBox(static_cast<CCtrl::Auto>(i))->isChecked());
  // A set point of 160 lies past the slider's end of 150; the slider stops there and the record
  // keeps the command's value.
  EXPECT_EQ(window->SliderControl(CCtrl::kAbp)->value(), 150);
  EXPECT_EQ(record().abpSetPoint, 160);  // not undone by the slider's end
  window->close();
  ASSERT_EQ(host.closed.size(), 1u);
  EXPECT_EQ(host.closed[0], sim::Panel::kCardiovascular);
}

// ---- CCBFDlg ----

class RcbfWindowTest : public ModelPanelsTest {
 protected:
  // Writes the template but makes no window, so a test can change or remove the file before it
  // calls Make.
  void SetUp() override { WriteTemplate(); }
  void WriteTemplate() {
    std::filesystem::create_directories(folder.Path());
    const panels::TemplatePicture picture = panels::DrawRcbfTemplate();
    QImage image(panels::kRcbfMapSize, panels::kRcbfMapSize, QImage::Format_RGB32);
    for (int y = 0; y < panels::kRcbfMapSize; ++y) {
      for (int x = 0; x < panels::kRcbfMapSize; ++x) {
        // The picture holds three bytes a pixel, row after row: the pixel at x = 2 in row 0 starts
        // at entry 6, followed by the green and blue entries.
        const std::size_t i = static_cast<std::size_t>((y * panels::kRcbfMapSize + x) * 3);
        image.setPixel(x, y, qRgb(picture[i], picture[i + 1], picture[i + 2]));
      }
    }
    ASSERT_TRUE(image.save(QString::fromStdString((folder.Path() / "rcbf_template.bmp").string()), "BMP"));
  }
  void Make() {
    // A second call builds the new window before the assignment destroys the old one, and the new
    // one gets the folder as it is at that time.
    window = std::make_unique<CCBFDlg>(host, folder.Path());
    window->Create(310, 368);
  }
  QImage Grab(qreal ratio) {
    // The image has the window's size times the ratio, so at ratio 2 one window unit covers two by
    // two device pixels. Callers multiply their coordinates by the ratio, since pixel() counts
    // device pixels. Rendering needs no shown window.
    QImage image(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    window->render(&image);
    // Without an alpha channel the pixels compare directly with opaque qRgb values.
    return image.convertToFormat(QImage::Format_RGB32);
  }
  static QRgb Colour(int index) { return SpectralColourTable()[index]; }
  // A map pixel in window coordinates.
  static QPoint MapPixel(int x, int y) {
    // Adds up two offsets: the image within the window and the map within the image.
    return {CCBFDlg::kImageLeft + panels::kRcbfMapLeft + x, CCBFDlg::kImageTop + panels::kRcbfMapTop + y};
  }

  testing::TempFolder folder;
  std::unique_ptr<CCBFDlg> window;
};

TEST_F(RcbfWindowTest, ScaleAndTerritoryColoursAtRatioOneAndTwo) {
  Make();
  EXPECT_EQ(window->windowTitle(), " rCBF  ml/min/100g");
  // All eight territories start with the same flow, so the later fall at the tested point can come
  // just from the one changed below.
  for (int k = 0; k < 8; ++k) model().cerebral.perfusion[static_cast<std::size_t>(k)] = 55.0f;
  window->UpdateFlows(model());
  ASSERT_TRUE(window->State().HasTemplate());
  const int before = window->State().MapIndex(105, 50);
  model().cerebral.perfusion[1] = 10.0f;  // left MCA: the right side of the picture
  window->UpdateFlows(model());
  const int after = window->State().MapIndex(105, 50);
  ASSERT_LT(after, before);
  // The same row on the other half, 22 = 127 - 105. It is read after the change, so the picture is
  // held against the state it was painted from.
  const int mirror = window->State().MapIndex(22, 50);

  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QImage shot = Grab(ratio);
    const int r = static_cast<int>(ratio);
    // The colour scale in the image's first columns, entry 128 + j / 8 for
    // row j from the bottom; every device pixel of a block alike.
    for (const int j : {0, 7, 8, 100, 191}) {
      // Window rows count downwards and the scale upwards, so row j is taken from the image's last
      // line.
      const QPoint p(CCBFDlg::kImageLeft + 10, CCBFDlg::kImageTop + panels::kRcbfImageSize - 1 - j);
      for (int dx = 0; dx < r; ++dx)
        for (int dy = 0; dy < r; ++dy)
          ASSERT_EQ(shot.pixel(p * r + QPoint(dx, dy)), Colour(128 + j / 8)) << j;
    }
    // The territory's colour after the change, and its mirror's.
    for (int dx = 0; dx < r; ++dx) {
      for (int dy = 0; dy < r; ++dy) {
        // Checks each device pixel of the enlarged map pixel; smoothing while scaling would blend
        // in neighbouring colours and fail at ratio 2.
        ASSERT_EQ(shot.pixel(MapPixel(105, 50) * r + QPoint(dx, dy)), Colour(after));
        ASSERT_EQ(shot.pixel(MapPixel(22, 50) * r + QPoint(dx, dy)), Colour(mirror));
      }
    }
    // The strip left of the image is black under its labels' gaps.
    EXPECT_EQ(shot.pixel(QPoint(CCBFDlg::kImageLeft - 17, CCBFDlg::kImageTop + 2) * r), qRgb(0, 0, 0));
    // "10" .. "80": white text on the strip.
    int white = 0;
    // Red and blue must both be high, so a plain red or plain blue pixel is not counted as text.
    for (int y = 0; y < shot.height(); ++y)
      for (int x = (CCBFDlg::kImageLeft - CCBFDlg::kLabelOffset) * r; x < CCBFDlg::kImageLeft * r; ++x)
        white += qRed(shot.pixel(x, y)) > 200 && qBlue(shot.pixel(x, y)) > 200 ? 1 : 0;
    // The area of the text grows with the square of the ratio: more than 40 pixels at ratio 1,
    // more than 160 at ratio 2.
    EXPECT_GT(white, 40 * r * r);
  }
}

TEST_F(RcbfWindowTest, AMissingOrWrongTemplateShowsTheFailureAndAnEmptyMap) {
  // Size 0 leaves the file out altogether; 64 writes a readable picture of the wrong size. Both
  // must end the same way.
  for (const int size : {0, 64}) {
    SCOPED_TRACE(size);
    // Removes the good template from SetUp, or the file of the pass before, ahead of Make.
    std::filesystem::remove(folder.Path() / "rcbf_template.bmp");
    if (size > 0) testing::WritePicture(folder.Path() / "rcbf_template.bmp", size, size, qRgb(255, 0, 0));
    Make();
    for (int k = 0; k < 8; ++k) model().cerebral.perfusion[static_cast<std::size_t>(k)] = 80.0f;
    window->UpdateFlows(model());
    EXPECT_FALSE(window->State().HasTemplate());
    const QImage shot = Grab(1.0);
    // A flow of 80 would colour the map; without a template the pixel stays at entry 128, the
    // bottom of the scale.
    EXPECT_EQ(shot.pixel(MapPixel(10, 10)), Colour(128));
    int white = 0;
    for (int y = CCBFDlg::kImageTop; y < CCBFDlg::kImageTop + panels::kRcbfImageSize; ++y)
      for (int x = CCBFDlg::kImageLeft + 30; x < CCBFDlg::kImageLeft + panels::kRcbfImageSize; ++x)
        white += qGreen(shot.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GT(white, 20);  // the failure text
  }
}

TEST_F(RcbfWindowTest, ClosingHidesThroughTheHost) {
  Make();
  window->Show(true);
  // Closing tells the host but keeps the created window; it takes the explicit Destroy below to
  // make Exists false.
  window->close();
  ASSERT_EQ(host.closed.size(), 1u);
  EXPECT_EQ(host.closed[0], sim::Panel::kRcbf);
  window->Destroy();
  EXPECT_FALSE(window->Exists());
}

// ---- CHemomsg ----

TEST_F(ModelPanelsTest, AlarmButtonsHideItAndSwitchTheWarning) {
  CHemomsg alarm(model().alarm, host);
  EXPECT_EQ(alarm.windowTitle(), " Patient Alarm");
  EXPECT_EQ(alarm.DisableButton()->toolTip(), "Switches Hypoperfusion Warning on/off");
  // The message ends in a blank and a line break, as the label must not: the text is compared
  // without them.
  model().alarm.text.Assign("Left MCA territories ischemia \r\n");
  // Set by hand so the click on OK has something to clear. The button has to hide the window and
  // reset the model's flag as well.
  model().alarm.shown = true;
  alarm.Show(true);
  EXPECT_TRUE(alarm.isVisible());
  EXPECT_EQ(alarm.Text()->text(), "Left MCA territories ischemia");
  QTest::mouseClick(alarm.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(alarm.isVisible());
  EXPECT_FALSE(model().alarm.shown);

  model().alarm.shown = true;
  alarm.Show(true);
  QTest::mouseClick(alarm.DisableButton(), Qt::LeftButton);
  EXPECT_FALSE(alarm.isVisible());
  // One report with the value false, and none from the OK button before it.
  EXPECT_EQ(host.warnings, std::vector<bool>{false});
  // Never shown while the warning is off.
  model().alarm.warningEnabled = false;
  // RecordingHost notes the switch but leaves the model alone, so the flag was cleared by hand.
  // With it off, even a direct request to show is refused.
  alarm.Show(true);
  EXPECT_FALSE(alarm.isVisible());
}

// ---- The program: panels, menu and toolbar ----

class ModelPanelsInTheProgram : public testing::AppTest {};

TEST_F(ModelPanelsInTheProgram, MenuItemsToggleThePanelsAndShowTheirMarks) {
  Start();
  CMainFrame& frame = app->Frame();
  const struct {
    int command;
    QWidget* window;
  } cases[] = {{sim::cmd::kInterventions, app->Interventions()},
               {sim::cmd::kCardiovascular, app->Cardiovascular()},
               {sim::cmd::kCbfImage, app->Rcbf()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The marks are brought up to date by this call and not by the trigger, so it comes before
    // each look at them.
    frame.UpdateCommandUi();
    EXPECT_TRUE(frame.Action(c.command)->isEnabled());
    EXPECT_FALSE(frame.Action(c.command)->isChecked());
    frame.Action(c.command)->trigger();
    frame.UpdateCommandUi();
    EXPECT_TRUE(c.window->isVisible());
    EXPECT_TRUE(frame.Action(c.command)->isChecked());
    frame.Action(c.command)->trigger();
    frame.UpdateCommandUi();
    EXPECT_FALSE(c.window->isVisible());
    EXPECT_FALSE(frame.Action(c.command)->isChecked());
  }
  // Closing a window clears its mark.
  frame.Action(sim::cmd::kCardiovascular)->trigger();
  // Closes the window without its menu item. The mark has to follow the window's real state, not a
  // count of the triggers.
  app->Cardiovascular()->close();
  frame.UpdateCommandUi();
  EXPECT_FALSE(frame.Action(sim::cmd::kCardiovascular)->isChecked());

  // The hypoperfusion warning: both items, and the alarm's own button.
  frame.UpdateCommandUi();
  EXPECT_TRUE(frame.Action(sim::cmd::kHypoperfusionWarning)->isChecked());
  // Here the host is the program itself, so the click reaches the model's flag, which the
  // recording host did not touch. Both menu items show that one flag.
  QTest::mouseClick(app->PatientAlarm()->DisableButton(), Qt::LeftButton);
  frame.UpdateCommandUi();
  EXPECT_FALSE(frame.Action(sim::cmd::kHypoperfusionWarning)->isChecked());
  EXPECT_FALSE(frame.Action(sim::cmd::kHypoperfusionWarningPatient)->isChecked());
  EXPECT_FALSE(Context().model->alarm.warningEnabled);
  // Switches the warning on again from the other item, to show that either one works for both.
  frame.Action(sim::cmd::kHypoperfusionWarningPatient)->trigger();
  frame.UpdateCommandUi();
  EXPECT_TRUE(frame.Action(sim::cmd::kHypoperfusionWarning)->isChecked());
  EXPECT_TRUE(Context().model->alarm.warningEnabled);
}

// The interventions panel exists (hidden) from start-up, so the model polls
// it: a box ticked while the window is hidden reaches the model.
TEST_F(ModelPanelsInTheProgram, TheHiddenInterventionsPanelIsPolled) {
  Start();
  ASSERT_FALSE(app->Interventions()->isVisible());
  // Ticks the box through click() while the window stays hidden, as the visibility check above
  // requires.
  app->Interventions()->CheckBox(CInterv::kArmLeft)->click();
  for (int i = 0; i < 3; ++i) Context().OnTimerTick();
  // The first entry is the left arm.
  EXPECT_TRUE(Context().model->interventions.armCuff[0]);
}

// While shown, the windows follow what the model writes at every main step:
// the heart-rate slider under the reflex and a command's slider.
TEST_F(ModelPanelsInTheProgram, ShownWindowsFollowTheModelByThemselves) {
  Start();
  sim::SetPanelVisible(Context(), sim::Panel::kCardiovascular, true);
  sim::SetPanelVisible(Context(), sim::Panel::kInterventions, true);
  // Goes straight to the model, past the windows; nothing in this test calls Refresh, so the ticks
  // alone must carry the values over.
  sim::ExecuteHemCommands("volu120", *Context().model, nullptr);
  Context().model->heart.baseHeartRate = 100;
  // The tick on which the slider moves is not fixed, so the loop stops as soon as it reads 100 and
  // gives up after 40. The check after it reports a failure.
  for (int i = 0; i < 40 && app->Cardiovascular()->SliderControl(CCtrl::kHeartRate)->value() != 100; ++i)
    Context().OnTimerTick();
  EXPECT_EQ(app->Cardiovascular()->SliderControl(CCtrl::kHeartRate)->value(), 100);
  EXPECT_EQ(app->Interventions()->SliderControl(CInterv::kVolume)->value(), 120);
  EXPECT_TRUE(app->Cardiovascular()->AbpText()->text().startsWith("ABP: "));
}

// The command words show and hide the windows: "_cbf", "_int" and "cactr".
TEST_F(ModelPanelsInTheProgram, CommandWordsShowAndHideTheWindows) {
  Start();
  // The words for the image and interventions stand in the command itself, while the one for the
  // cardiovascular window goes inside the braces of "_hem1". The digit 1 shows and 0 hides.
  sim::ExecuteCommand(Context(), "_cbf1_int1_hem1{cactr1}");
  EXPECT_TRUE(app->Rcbf()->isVisible());
  EXPECT_TRUE(app->Interventions()->isVisible());
  EXPECT_TRUE(app->Cardiovascular()->isVisible());
  sim::ExecuteCommand(Context(), "_cbf0_int0_hem1{cactr0}");
  EXPECT_FALSE(app->Rcbf()->isVisible());
  EXPECT_FALSE(app->Interventions()->isVisible());
  EXPECT_FALSE(app->Cardiovascular()->isVisible());
}

// The rCBF image is made and placed on its first showing, fed on the slow
// steps while shown.
TEST_F(ModelPanelsInTheProgram, TheRcbfImageIsMadeOnItsFirstShowingAndFed) {
  Start();
  // The object is there from the start, but its window has not been created yet.
  EXPECT_FALSE(app->Rcbf()->Exists());
  app->Frame().UpdateCommandUi();
  app->Frame().Action(sim::cmd::kCbfImage)->trigger();
  EXPECT_TRUE(app->Rcbf()->Exists());
  // Read after the first showing, so updates made by the showing itself do not count towards the
  // feed.
  const int updates = app->Rcbf()->State().Updates();
  // Feeding happens on slow steps and not on every tick, so a run of 12 has to contain at least
  // one.
  for (int i = 0; i < 12; ++i) Context().OnTimerTick();
  EXPECT_GT(app->Rcbf()->State().Updates(), updates);
}

}  // namespace
}  // namespace sonavi::ui
