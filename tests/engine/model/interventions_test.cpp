// The interventions panel's poll, the maneuver commands and the panel's captions.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "model_fixture.h"

namespace sonavi::model::testing {
namespace {

// Stands in for the program around the model and counts what the model asks of it. Nothing here
// turns speedUp off again, so after the first start the model finds speed-up on for the rest of
// the test.
class FakeHost : public ModelHost {
 public:
  bool IsSpeedUpOn() const override { return speedUp; }
  void StartSpeedUp() override {
    speedUp = true;
    ++speedUpStarts;
  }
  void Beep() override { ++beeps; }
  bool speedUp = false;
  int speedUpStarts = 0;
  int beeps = 0;
};

// Every test here starts from an initialised model with this host attached. Tests act either
// through the panel's fields, as a user would, or through the model's command methods, and then
// compare the two sides.
class Interventions : public ModelTest {
 protected:
  // The base SetUp has to come first because it creates the model that SetHost is called on.
  // Attaching the host after InitializeModel also keeps start-up out of the counters.
  void SetUp() override {
    ModelTest::SetUp();
    model->SetHost(&host);
  }
  // Calls the poll directly without advancing the model, so an exact number of polls can be tested
  // with no simulated time passing.
  void Poll(int times) {
    for (int k = 0; k < times; ++k) model->PollInterventionsPanel();
  }
  // Returns a reference, so an assignment through it changes the model's own panel just as a moved
  // control would.
  InterventionControls& panel() { return model->interventionsPanel; }

  FakeHost host;
};

// A command, then several polls: what the command set must still hold.
struct PersistCase {
  // Serves as the label in failure messages; holds is evaluated twice, once before and once after
  // the polls.
  std::string name;
  std::function<void(CirculationModel&)> command;
  std::function<bool(const CirculationModel&)> holds;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const PersistCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandsSurviveThePoll : public Interventions, public ::testing::WithParamInterface<PersistCase> {};

// The poll carries control positions into the model, so a command that changed the model but left
// its control at the old position would be undone by the next poll.
TEST_P(CommandsSurviveThePoll, EffectStaysAfterPolls) {
  const PersistCase& c = GetParam();
  c.command(*model);
  ASSERT_TRUE(c.holds(*model)) << c.name << " right after the command";
  // The ASSERT before this line separates the two failures: a command that did not work stops
  // there, and one that the poll reverts fails below.
  Poll(5);
  EXPECT_TRUE(c.holds(*model)) << c.name << " after the polls";
}

// No name generator is passed, so the generated test names end in an index and the case names may
// contain spaces. The vent10 case asks for 10 and expects 16, the lowest target the command
// grants.
INSTANTIATE_TEST_SUITE_P(
    InterventionCommands, CommandsSurviveThePoll,
    ::testing::Values(PersistCase{"vent75", [](CirculationModel& m) { m.ForceVentilation(75); },
                                  [](const CirculationModel& m) {
                                    // The slider holds the target with its sign reversed, so 75
                                    // mmHg stands at -75. The caption shows the positive value.
                                    return m.cerebral.targetPaco2 == 75.0f &&
                                           m.interventions.ventilationForced &&
                                           m.interventionsPanel.ventilationSlider == -75 &&
                                           m.interventionsPanel.ventilationSliderShown &&
                                           m.interventionsPanel.ventilationCaption ==
                                               "Ventilate to: 75 mmHg  EtPCO2";
                                  }},
                      PersistCase{"vent10", [](CirculationModel& m) { m.ForceVentilation(10); },
                                  [](const CirculationModel& m) { return m.cerebral.targetPaco2 == 16.0f; }},
                      PersistCase{"adren20", [](CirculationModel& m) { m.SetAdrenergic(20); },
                                  [](const CirculationModel& m) {
                                    return m.interventions.adrenergicLevel == 20 &&
                                           m.interventionsPanel.adrenergicSlider == 20 &&
                                           m.interventionsPanel.heartStimCaption == "Full Catechol. Infusion";
                                  }},
                      PersistCase{"volu120", [](CirculationModel& m) { m.SetVolumeBalance(120); },
                                  [](const CirculationModel& m) {
                                    // The balance is a percentage with 100 as normal, so 120 reads
                                    // as +20% in the caption.
                                    return m.interventions.volumeBalance == 120 &&
                                           m.interventionsPanel.volumeCaption == "Volume Balance : +20%";
                                  }},
                      PersistCase{"visualstim60", [](CirculationModel& m) { m.SetVisualStimulation(60); },
                                  [](const CirculationModel& m) {
                                    // The command takes percent and the model keeps a fraction.
                                    // The comparison is exact: 60 divided by 100 in float gives
                                    // 0.6f, while a product with 0.01f can land one step beside
                                    // it.
                                    return m.cerebral.visualStimulation == 0.6f &&
                                           m.interventionsPanel.eyesClosed;
                                  }},
                      PersistCase{"visualstim120", [](CirculationModel& m) { m.SetVisualStimulation(120); },
                                  [](const CirculationModel& m) {
                                    return m.cerebral.visualStimulation == 1.2f &&
                                           !m.interventionsPanel.eyesClosed;
                                  }},
                      PersistCase{"legcuff1", [](CirculationModel& m) { m.SetLegCuffs(1); },
                                  [](const CirculationModel& m) { return m.interventions.legCuffs; }},
                      PersistCase{"armcr1", [](CirculationModel& m) { m.SetArmCuff(1, true); },
                                  [](const CirculationModel& m) {
                                    // Checking the other index as well catches a command that
                                    // inflates both cuffs.
                                    return m.interventions.armCuff[1] && !m.interventions.armCuff[0];
                                  }},
                      PersistCase{"armcl0 after on",
                                  [](CirculationModel& m) {
                                    // The poll between the two commands lets the panel process the
                                    // inflated cuff first, so the release has to hold against a
                                    // state the poll has already seen.
                                    m.SetArmCuff(0, true);
                                    m.PollInterventionsPanel();
                                    m.SetArmCuff(0, false);
                                  },
                                  [](const CirculationModel& m) { return !m.interventions.armCuff[0]; }}));

// The set point on the panel is the source here: a command that wrote just heart.abpTarget would
// lose its value at the next pass of the slow loop.
TEST_F(Interventions, AbpCommandSurvivesTheSlowLoop) {
  model->SetAbpTarget(40);
  EXPECT_EQ(model->cardiovascularPanel.abpSetPoint, 40);
  RunSeconds(0.5);  // the slow loop reads the target back from the slider
  EXPECT_FLOAT_EQ(model->heart.abpTarget, 40.0f);
}

TEST_F(Interventions, ForceBoxSetsAndReleasesTheVentilationTarget) {
  panel().forceVentilation = true;
  // The test raises the change flag itself together with the box, and the poll clears it again, as
  // checked below.
  panel().ventilationChanged = true;
  panel().ventilationSlider = -50;
  Poll(1);
  EXPECT_FLOAT_EQ(model->cerebral.targetPaco2, 50.0f);
  EXPECT_TRUE(model->interventions.ventilationForced);
  EXPECT_EQ(panel().ventilationCaption.View(), "Ventilate to: 50 mmHg  EtPCO2");
  EXPECT_FALSE(panel().ventilationChanged);

  // Moving the slider while forced.
  panel().ventilationSlider = -30;
  // The change flag is still clear here, so this poll shows that a forced target follows the
  // slider without it.
  Poll(1);
  EXPECT_FLOAT_EQ(model->cerebral.targetPaco2, 30.0f);

  panel().forceVentilation = false;
  panel().ventilationChanged = true;
  Poll(1);
  // Releasing the box returns to 38, not to the last forced value of 30, although the slider still
  // stands at -30.
  EXPECT_FLOAT_EQ(model->cerebral.targetPaco2, 38.0f);
  EXPECT_FALSE(model->interventions.ventilationForced);
  EXPECT_EQ(panel().ventilationCaption.View(), "Normal Respiration");
}

TEST_F(Interventions, FibrillationEndsAfter150Polls) {
  panel().ventricularFibrillation = true;
  // Refreshes the captions without a poll, so the 150 polls counted below start from zero.
  model->RefreshInterventionCaptions();
  EXPECT_EQ(panel().heartStimCaption.View(), "Left Ventricular Fibrillation");
  // Checks both sides of the limit: after 149 polls the state is still on, and the next one ends
  // it in the model and on the panel.
  Poll(149);
  EXPECT_TRUE(model->interventions.ventricularFibrillation);
  EXPECT_TRUE(panel().ventricularFibrillation);
  Poll(1);
  EXPECT_FALSE(model->interventions.ventricularFibrillation);
  EXPECT_FALSE(panel().ventricularFibrillation);
  // The counter must return to zero, or a second episode would be cut short by the polls of the
  // first.
  EXPECT_EQ(model->interventions.fibrillationPolls, 0);
  EXPECT_EQ(panel().heartStimCaption.View(), "No Ardrenergic Stim");
}

// RunSeconds returns the number of beats started. The 150 polls span about 12 s, so the box clears
// roughly 7 s into the last window of 10 s and leaves about 3 s for beats to return.
TEST_F(Interventions, FibrillationStopsTheBeats) {
  RunSeconds(2.0);
  panel().ventricularFibrillation = true;
  RunSeconds(1.0);  // the running beat ends
  EXPECT_EQ(RunSeconds(4.0), 0);
  EXPECT_GT(RunSeconds(10.0), 0);  // the box cleared itself after 12 s
}

TEST_F(Interventions, PanelSlidersReapplyThePreset) {
  UsePatient(3);
  // Taken after the preset has been applied, so the later check measures the shift against this
  // patient's own set point: adrenergic level 10 adds 15.
  const int abp = model->cardiovascularPanel.abpSetPoint;
  panel().adrenergicSlider = 10;
  Poll(1);
  EXPECT_EQ(model->interventions.adrenergicLevel, 10);
  EXPECT_EQ(model->cardiovascularPanel.abpSetPoint, abp + 15);
  EXPECT_EQ(panel().heartStimCaption.View(), "Full Catechol. Infusion");

  panel().volumeSlider = 80;
  Poll(1);
  EXPECT_EQ(model->interventions.volumeBalance, 80);
  EXPECT_EQ(panel().volumeCaption.View(), "Volume Balance : -20%");
  // Moving the sliders must not change which patient is selected.
  EXPECT_EQ(model->patientCode, 3);
}

// The box alone drives the value in both directions; no change flag is set, and opening the eyes
// restores exactly the normal 1.0.
TEST_F(Interventions, EyesBoxSetsTheVisualStimulation) {
  panel().eyesClosed = true;
  Poll(1);
  EXPECT_FLOAT_EQ(model->cerebral.visualStimulation, 0.8f);
  panel().eyesClosed = false;
  Poll(1);
  EXPECT_FLOAT_EQ(model->cerebral.visualStimulation, 1.0f);
}

// The cases depend on their order because a refused entry keeps the previous amount: 12 and -3
// leave the 5 in place, and 11 leaves the 1. An entry of 0 raises no box but keeps the amount too.
TEST_F(Interventions, BolusUsesTheAcceptedAmount) {
  struct Case {
    int typed, box, amount;
  };
  // 0 accepted, 1 "Negative Values not Allowed", 2 "Malpractice Warning".
  const Case cases[] = {{5, 0, 5}, {12, 2, 5}, {-3, 1, 5}, {0, 0, 5}, {10, 0, 10}, {1, 0, 1}, {11, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(model->EnterBolusAmount(c.typed), c.box) << c.typed;
    EXPECT_EQ(model->interventions.bolusAmount, c.amount) << c.typed;
  }

  model->EnterBolusAmount(4);
  const float csf = model->cerebral.csfVolume;
  // The request's sign gives the direction: 1 adds the 4 entered above to the CSF volume and -1
  // takes it out again. The poll resets the request to 0, which keeps one press from being applied
  // twice.
  panel().bolusRequest = 1;
  Poll(1);
  EXPECT_FLOAT_EQ(model->cerebral.csfVolume, csf + 4.0f);
  EXPECT_EQ(panel().bolusRequest, 0);
  Poll(1);  // one bolus per press
  EXPECT_FLOAT_EQ(model->cerebral.csfVolume, csf + 4.0f);
  panel().bolusRequest = -1;
  Poll(1);
  EXPECT_FLOAT_EQ(model->cerebral.csfVolume, csf);
}

TEST_F(Interventions, ReleasingInflatedThighCuffsDropsTheLowerBody) {
  model->volume[seg::kLowerBody] = 5.0f;
  const float tone = model->heart.smoothedVenousTone;
  // The release acts on the change from inflated to released, so the same call on an empty cuff
  // must leave volume and tone alone.
  model->SetLegCuffs(0);  // not inflated: nothing to release
  EXPECT_FLOAT_EQ(model->volume[seg::kLowerBody], 5.0f);
  EXPECT_FLOAT_EQ(model->heart.smoothedVenousTone, tone);

  panel().legCuffs = true;
  Poll(1);
  EXPECT_TRUE(model->interventions.legCuffs);
  panel().legCuffs = false;
  Poll(1);
  EXPECT_FALSE(model->interventions.legCuffs);
  // The volume was 5 before the release, so it ends 45 lower and may go below zero.
  EXPECT_FLOAT_EQ(model->volume[seg::kLowerBody], -40.0f);
  EXPECT_FLOAT_EQ(model->heart.smoothedVenousTone, tone - 4.0f);
}

TEST_F(Interventions, ThighCuffReleaseDropsTheArterialPressure) {
  UsePatient(3);
  // Lets the pressure settle before the cuffs go on, so that the drop measured later comes from
  // the release.
  RunSeconds(20.0);
  model->SetLegCuffs(1);
  RunSeconds(10.0);
  const float before = model->heart.meanAorticPressure;
  model->SetLegCuffs(0);
  float lowest = before;
  // Steps 300 calls of 10 ms, or 3 s, by hand instead of using RunSeconds, because the lowest
  // pressure on the way counts; a recovery by the end would otherwise hide the dip.
  for (int k = 0; k < 300; ++k) {
    model->AdvanceModel(nullptr, 0);
    lowest = std::min(lowest, model->heart.meanAorticPressure);
  }
  EXPECT_LT(lowest, before - 5.0f);
}

TEST_F(Interventions, ActiveManeuversAreListedInOrder) {
  FixedText<256> text;
  model->DescribeActiveInterventions(text);
  EXPECT_TRUE(text.Empty());

  model->SetCcaCompression(1, true);
  model->SetVisualStimulation(98);  // below 0.99 counts as closed eyes
  model->SetArmCuff(0, true);
  model->SetLegCuffs(1);
  model->SetAdrenergic(3);
  model->DescribeActiveInterventions(text);
  // The trailing spaces belong to the expected text: the first four entries end in four spaces and
  // the catecholamine entry in three.
  EXPECT_EQ(text.View(),
            "CCA Compression    Eyes Closed    Arm Cuff Inflated    Thigh Cuffs Inflated    "
            "Catecholamine Infusion   ");

  model->SetCcaCompression(1, false);
  model->SetVisualStimulation(100);
  model->SetAdrenergic(0);
  // The same text object is passed again, so the call has to replace the old content and not
  // append to it.
  model->DescribeActiveInterventions(text);
  EXPECT_EQ(text.View(), "Arm Cuff Inflated    Thigh Cuffs Inflated    ");
}

// The volume state stands between the thigh cuffs and the catecholamines
// once the balance is more than 10 % off.
TEST_F(Interventions, VolumeStateIsListedBeyondTenPercent) {
  // Both limits are strict: 110 and 90 list nothing, while 111 and 89 are the first values that
  // do.
  const struct {
    int volume;
    const char* text;
  } cases[] = {{100, ""},
               {110, ""},
               {111, "Hypervolemic Therapy   "},
               {130, "Hypervolemic Therapy   "},
               {90, ""},
               {89, "Patient Hypovolemic   "},
               {70, "Patient Hypovolemic   "}};
  FixedText<256> text;
  for (const auto& c : cases) {
    model->SetVolumeBalance(c.volume);
    model->DescribeActiveInterventions(text);
    EXPECT_EQ(text.View(), c.text) << c.volume;
  }
  model->SetVolumeBalance(120);
  model->SetLegCuffs(1);
  model->SetAdrenergic(2);
  model->DescribeActiveInterventions(text);
  EXPECT_EQ(text.View(), "Thigh Cuffs Inflated    Hypervolemic Therapy   Catecholamine Infusion   ");
}

TEST_F(Interventions, CaptionsFollowTheControls) {
  struct Case {
    int adrenergic;
    bool fibrillation;
    const char* caption;
  };
  // The caption changes at levels 2 and 7, and each step is tested on both sides. Fibrillation
  // takes precedence over the level, as the two cases with 7 show.
  const Case cases[] = {{0, false, "No Ardrenergic Stim"},     {1, false, "No Ardrenergic Stim"},
                        {2, false, "Mod. Catechol. Infusion"}, {6, false, "Mod. Catechol. Infusion"},
                        {7, false, "Full Catechol. Infusion"}, {7, true, "Left Ventricular Fibrillation"}};
  for (const Case& c : cases) {
    panel().adrenergicSlider = c.adrenergic;
    panel().ventricularFibrillation = c.fibrillation;
    // Works from the panel's fields alone, so no poll is needed to carry the new positions into
    // the model first.
    model->RefreshInterventionCaptions();
    EXPECT_EQ(panel().heartStimCaption.View(), c.caption) << c.adrenergic;
  }
  for (auto [position, caption] :
       {std::pair{100, "Volume Balance : 0%"}, std::pair{130, "Volume Balance : +30%"},
        std::pair{70, "Volume Balance : -30%"}}) {
    panel().volumeSlider = position;
    model->RefreshInterventionCaptions();
    EXPECT_EQ(panel().volumeCaption.View(), caption);
  }
  EXPECT_EQ(panel().ventilationCaption.View(), "Normal Respiration");
}

// Large arguments set the pressure and small ones step it. The 15 in the last case counts as a
// pressure: as a step from 200 it would end at the upper limit, not at 20.
TEST_F(Interventions, ForcedPressureSteps) {
  struct Case {
    int n;
    float forced;
    int beeps;
    float venousTone;  // after the call; -99 = unchanged
  };
  const float tone = model->heart.venousTone;
  // Each case starts from the pressure the previous one left, and the beeps add up. Where the tone
  // follows, it is a tenth of the pressure, so 152 gives 15.2.
  const Case cases[] = {
      {150, 150, 0, 15},    // forced and the venous tone follows
      {5, 155, 0, 15.5f},   // small steps nudge it
      {-3, 152, 0, 15.2f},  //
      {250, 200, 1, -99},   // limited at 200 with a beep, venous tone untouched
      {8, 200, 2, -99},     // 208 limited again
      {15, 20, 3, 2},       // limited at 20 with a beep
  };
  float expectedTone = tone;
  for (const Case& c : cases) {
    model->ForcePressure(c.n);
    // A case marked -99 keeps the expectation of the case before it, so the tone must still be
    // 15.2 after both limited calls at 200.
    if (c.venousTone != -99) expectedTone = c.venousTone;
    EXPECT_FLOAT_EQ(model->interventions.forcedPressure, c.forced) << c.n;
    EXPECT_EQ(host.beeps, c.beeps) << c.n;
    EXPECT_FLOAT_EQ(model->heart.venousTone, expectedTone) << c.n;
    // Tone and target have to agree, otherwise the tone would have somewhere to drift after the
    // call.
    EXPECT_FLOAT_EQ(model->heart.venousToneTarget, expectedTone) << c.n;
  }
  EXPECT_FLOAT_EQ(model->heart.contractilityGain, 5.0f);
  EXPECT_FLOAT_EQ(model->heart.heartRateGain, 0.0f);
  EXPECT_FLOAT_EQ(model->heart.venousGain, 0.64f);
}

TEST_F(Interventions, SmallForcedPressureStepsMoveBloodAndTheSetPoint) {
  model->ForcePressure(100);
  const float venous = model->heart.venousVolume;
  model->ForcePressure(4);
  // A rise moves 60 per mmHg, so 4 gives 240. The fall below moves 25 per mmHg, so -2 takes 50
  // back and leaves 190.
  EXPECT_FLOAT_EQ(model->heart.venousVolume, venous + 240.0f);
  EXPECT_EQ(model->cardiovascularPanel.abpSetPoint, 104);
  model->ForcePressure(-2);
  EXPECT_FLOAT_EQ(model->heart.venousVolume, venous + 190.0f);
  EXPECT_EQ(model->cardiovascularPanel.abpSetPoint, 102);
  model->ForcePressure(-2000000000);  // the venous volume cannot go negative
  EXPECT_FLOAT_EQ(model->heart.venousVolume, 0.0f);
  // The set point stops at 60 on this path, although SetAbpTarget accepts 40. Adding the argument
  // to 102 still fits a 32-bit int.
  EXPECT_EQ(model->cardiovascularPanel.abpSetPoint, 60);
}

TEST_F(Interventions, EndingForcedPressureResetsAtTheNextBeat) {
  UsePatient(5);
  RunSeconds(2.0);
  model->ForcePressure(150);
  RunSeconds(5.0);
  // Zero ends the forcing and is not taken as a step of 0. It just files the reset request and
  // starts the speed-up; the reset itself waits for a beat.
  model->ForcePressure(0);
  EXPECT_EQ(model->interventions.forcedPressure, 0.0f);
  EXPECT_EQ(model->resetRequest, 2);
  EXPECT_EQ(host.beeps, 0);
  EXPECT_EQ(host.speedUpStarts, 1);
  EXPECT_EQ(model->speedUpCountdown, 30);
  RunSeconds(2.0);
  EXPECT_EQ(model->resetRequest, 0);
  // The reset brings back patient 3, not the patient 5 chosen at the start, and the contractility
  // gain leaves its forced value of 5.
  EXPECT_EQ(model->patientCode, 3);
  EXPECT_FLOAT_EQ(model->heart.contractilityGain, 2.5f);
}

TEST_F(Interventions, IcpTargetAndItsSettlingTime) {
  struct Case {
    int n;
    float target;
    int countdown;
  };
  // Targets are limited to -5 and 150. The order matters, since the last case leaves a target of
  // 10 for the check after the loop.
  const Case cases[] = {{30, 30, 4000}, {20, 20, 2000}, {-10, -5, 2000}, {200, 150, 4000}, {10, 10, 2000}};
  for (const Case& c : cases) {
    model->SetIcpTarget(c.n);
    EXPECT_FLOAT_EQ(model->cerebral.icpTarget, c.target) << c.n;
    EXPECT_EQ(model->cerebral.settlingCountdown, c.countdown) << c.n;
  }
  // The command moves the CSF volume at once: with no time simulated, the ICP curve at the present
  // total volume already reads within 5 of the target.
  EXPECT_NEAR(model->IcpOfVolume(model->cerebral.intracranialBloodVolume + model->cerebral.csfVolume), 10.0f,
              5.0f);
}

TEST_F(Interventions, PviIndexAndItsClass) {
  struct Case {
    int n;
    float coefficient;
    int type;
  };
  // The coefficient is the index divided by 1000. Class 2 begins at 200, since 199 is still class
  // 1.
  const Case cases[] = {{100, 0.1f, 0}, {125, 0.125f, 0}, {140, 0.14f, 1}, {199, 0.199f, 1}, {200, 0.2f, 2}};
  for (const Case& c : cases) {
    model->SetPviIndex(c.n);
    EXPECT_NEAR(model->cerebral.pviCoefficient, c.coefficient, 1e-6f) << c.n;
    EXPECT_EQ(model->pathology.pviType, c.type) << c.n;
  }
}

TEST_F(Interventions, CasesSetTheirParameterGroups) {
  // The cases run on one model without a fresh start in between, so each block checks the values
  // its own case sets.
  model->ApplyCase(201);
  EXPECT_EQ(model->heart.baseHeartRate, 140);
  EXPECT_FLOAT_EQ(model->heart.baseResistance, 25.0f);
  EXPECT_FLOAT_EQ(model->heart.venousReturnConductance, 75.0f);
  EXPECT_FLOAT_EQ(model->resistance[seg::kLeftVentricle], 0.01f);

  model->ApplyCase(102);
  EXPECT_FLOAT_EQ(model->heart.venousToneTarget, -1.0f);
  EXPECT_FLOAT_EQ(model->heart.venousGain, 0.0f);

  model->ApplyCase(3);  // 65-year-old man, reset, then the age preset 3
  EXPECT_EQ(model->patientCode, 7);
  EXPECT_FLOAT_EQ(model->resistance[seg::kLeftVentricle], 0.02f);
  EXPECT_FLOAT_EQ(model->heart.stiffnessTarget, 1.75f);
  EXPECT_FLOAT_EQ(model->heart.heartSizeFactor, 1.75f);
  // The viscous term falls with the square of the heart size factor: 0.05 / 3.0625 is about
  // 0.0163.
  EXPECT_NEAR(model->heart.aorticViscousTerm, 0.05f / (1.75f * 1.75f), 1e-7f);
  EXPECT_FLOAT_EQ(model->heart.abpTarget, 125.0f);
  EXPECT_EQ(model->cardiovascularPanel.abpSetPoint, 125);
  EXPECT_FLOAT_EQ(model->heart.contractilityTarget, 147.5f);
  EXPECT_EQ(host.speedUpStarts, 1);
  EXPECT_EQ(model->speedUpCountdown, 30);

  const int rate = model->heart.baseHeartRate;
  model->ApplyCase(7);
  // Case 7 must leave the heart rate from the previous case as it was.
  EXPECT_EQ(model->heart.baseHeartRate, rate);
}

TEST_F(Interventions, TimedSpeedUpOnlyWhenOff) {
  // A run of 10 is too short to start anything, while 45 starts the host and loads the countdown.
  model->StartTimedSpeedUp(10);
  EXPECT_EQ(host.speedUpStarts, 0);
  model->StartTimedSpeedUp(45);
  EXPECT_EQ(host.speedUpStarts, 1);
  EXPECT_EQ(model->speedUpCountdown, 45);
  model->StartTimedSpeedUp(100);  // already on
  EXPECT_EQ(host.speedUpStarts, 1);
  // A request during a running speed-up is dropped; it does not extend the countdown to 100.
  EXPECT_EQ(model->speedUpCountdown, 45);
}

TEST_F(Interventions, VolumeBalanceStaysWhereTheModelIsSound) {
  // At 200 and beyond the blood-viscosity factor would reach zero.
  model->SetVolumeBalance(500);
  EXPECT_EQ(model->interventions.volumeBalance, 199);
  // The slider must receive the limited value too, because the poll reads it back into the model.
  EXPECT_EQ(panel().volumeSlider, 199);
  model->SetVolumeBalance(-40);
  EXPECT_EQ(model->interventions.volumeBalance, 1);
  // Zero means back to normal and gives 100; it is not raised to the lower limit of 1 as -40 is.
  model->SetVolumeBalance(0);
  EXPECT_EQ(model->interventions.volumeBalance, 100);
}

TEST_F(Interventions, SmallSettings) {
  model->SetBaroreflexAuto(false);
  EXPECT_FALSE(model->cardiovascularPanel.autoHeart || model->cardiovascularPanel.autoResistance ||
               model->cardiovascularPanel.autoVenous);
  model->SetBaroreflexAuto(true);
  EXPECT_TRUE(model->cardiovascularPanel.autoHeart && model->cardiovascularPanel.autoResistance &&
              model->cardiovascularPanel.autoVenous);

  model->SetFluctuations(1);
  EXPECT_TRUE(model->heart.abpFluctuations);
  EXPECT_FALSE(model->heart.cerebralBWaves);

  model->SetVolumeOffset(-30);
  EXPECT_FLOAT_EQ(model->interventions.volumeOffset, -30.0f);
  model->SetVolumeOffset(31);
  // A value out of range is ignored, not limited: 31 leaves the earlier -30 in place.
  EXPECT_FLOAT_EQ(model->interventions.volumeOffset, -30.0f);

  const float csf = model->cerebral.csfVolume;
  model->AddCsfVolume(25);
  model->AddCsfVolume(-25);
  EXPECT_FLOAT_EQ(model->cerebral.csfVolume, csf);
  model->AddCsfVolume(24);
  EXPECT_FLOAT_EQ(model->cerebral.csfVolume, csf + 24.0f);
}

}  // namespace
}  // namespace sonavi::model::testing
