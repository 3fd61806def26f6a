#include "sim/hem_language.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sonavi::sim {
namespace {

using model::CirculationModel;

// The flag latches: StartSpeedUp sets it and nothing here clears it, so once the model has asked
// for speed-up it sees it as running for the rest of the test.
class FakeModelHost : public model::ModelHost {
 public:
  bool IsSpeedUpOn() const override { return speedUp; }
  void StartSpeedUp() override { speedUp = true; }
  bool speedUp = false;
};

class FakeHemHost : public HemHost {
 public:
  void ShowCardiovascularPanel(bool show) override { calls.push_back(show); }
  // Keeps the calls in order, so a test can tell a repeated or swapped show and hide from the
  // right sequence, which a single flag could not.
  std::vector<bool> calls;
};

class HemLanguageTest : public ::testing::Test {
 protected:
  HemLanguageTest() : model(random) {
    model.InitializeModel();
    model.SetHost(&modelHost);
  }
  int Run(std::string_view list) { return ExecuteHemCommands(list, model, &host); }

  // Must stay declared before model: members are constructed in declaration order and model's
  // constructor takes this object.
  SharedRandom random;
  CirculationModel model;
  FakeModelHost modelHost;
  FakeHemHost host;
};

// One command on a fresh model and the quantity it addresses.
struct RangeCase {
  std::string list;
  // Reads one quantity as float, so integer grades, flags and real pressures all go through the
  // same comparison.
  std::function<float(const CirculationModel&)> probe;
  float expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the command list for a parameter,
// instead of the raw bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << c.list;
}

class HemRanges : public HemLanguageTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(HemRanges, AcceptsClampsOrIgnoresAsItsWordSays) {
  const RangeCase& c = GetParam();
  // The returned count is not compared here; an ignored value shows only by the probed quantity
  // keeping its initial value.
  Run(c.list);
  EXPECT_FLOAT_EQ(c.probe(model), c.expected) << c.list;
}

float AbpSetPoint(const CirculationModel& m) {
  return static_cast<float>(m.cardiovascularPanel.abpSetPoint);
}
float VolumeOffset(const CirculationModel& m) {
  return m.interventions.volumeOffset;
}
float TargetPaco2(const CirculationModel& m) {
  return m.cerebral.targetPaco2;
}
float Conductance(const CirculationModel& m) {
  return m.cerebral.csfOutflowConductance;
}
float Production(const CirculationModel& m) {
  return m.cerebral.csfProduction;
}
float Sinus(const CirculationModel& m) {
  return m.cerebral.sinusPressure;
}
float IcpTarget(const CirculationModel& m) {
  return m.cerebral.icpTarget;
}
float InspiredCo2(const CirculationModel& m) {
  return static_cast<float>(m.cerebral.inspiredCo2Setting);
}
float Adrenergic(const CirculationModel& m) {
  return static_cast<float>(m.interventions.adrenergicLevel);
}
float Visual(const CirculationModel& m) {
  return m.cerebral.visualStimulation;
}
float Csf(const CirculationModel& m) {
  return m.cerebral.csfVolume;
}
float Murmur(const CirculationModel& m) {
  return static_cast<float>(m.interventions.musicalMurmur);
}
// Packs both flags into the number pnoise takes: 1 for the ABP fluctuations plus 2 for the
// B-waves, so pnoise3 reads back 3, and pnoise2 reads 2 with the ABP flag off.
float Fluctuations(const CirculationModel& m) {
  return (m.heart.abpFluctuations ? 1.0f : 0.0f) + (m.heart.cerebralBWaves ? 2.0f : 0.0f);
}
float AcoaType(const CirculationModel& m) {
  return static_cast<float>(m.pathology.acoaType);
}
float PcoaRight(const CirculationModel& m) {
  return static_cast<float>(m.pathology.pcoaType[1]);
}
float McaLeft(const CirculationModel& m) {
  return static_cast<float>(m.GetLesionValue(34));
}
float AcaRight(const CirculationModel& m) {
  return static_cast<float>(m.pathology.acaGrade[1]);
}
float IcaLeft(const CirculationModel& m) {
  return static_cast<float>(m.pathology.icaGrade[0]);
}
float SubRight(const CirculationModel& m) {
  return static_cast<float>(m.pathology.subclavianGrade[1]);
}
float SiphonRight(const CirculationModel& m) {
  return static_cast<float>(m.pathology.siphonGrade[1]);
}
float Basilar(const CirculationModel& m) {
  return static_cast<float>(m.pathology.basilarGrade);
}
float VertebralLeft(const CirculationModel& m) {
  return static_cast<float>(m.pathology.vertebralType[0]);
}
float AvmLeft(const CirculationModel& m) {
  return static_cast<float>(m.GetLesionValue(68));
}
float Trauma(const CirculationModel& m) {
  return static_cast<float>(m.pathology.traumaGrade);
}
float BaseHeartRate(const CirculationModel& m) {
  return static_cast<float>(m.heart.baseHeartRate);
}
// Sums the three automatic controls, so 3 means all on and 0 all off: one number shows that baro
// switches them together.
float AutoFlags(const CirculationModel& m) {
  const auto& p = m.cardiovascularPanel;
  return static_cast<float>(p.autoHeart + p.autoResistance + p.autoVenous);
}
float SpeedUp(const CirculationModel& m) {
  return static_cast<float>(m.speedUpCountdown);
}
float VolumeBalance(const CirculationModel& m) {
  return static_cast<float>(m.interventions.volumeBalance);
}

// Expected values show the conversions as well as the limits. csfvol counts from a volume of 50,
// so -24 gives 26, while 25 is refused and leaves 50. visualstim is a percentage, so 51 gives
// 0.51. Some grades are stored in coarser steps: cadl80 reads 75 and sahar96 reads 80. csfr500 is
// limited to 200 and then scaled by 0.001 / 100, giving 0.002. speedup10 and speedup600 are both
// refused and leave 0.
INSTANTIATE_TEST_SUITE_P(
    Words, HemRanges,
    ::testing::Values(
        // In range, at both ends, and just outside (ignored).
        RangeCase{"abp40", AbpSetPoint, 40}, RangeCase{"abp160", AbpSetPoint, 160},
        RangeCase{"abp39", AbpSetPoint, 96}, RangeCase{"abp161", AbpSetPoint, 96},
        RangeCase{"dvol-30", VolumeOffset, -30}, RangeCase{"dvol31", VolumeOffset, 0},
        RangeCase{"baro0", AutoFlags, 0}, RangeCase{"baro2", AutoFlags, 3},
        RangeCase{"visualstim51", Visual, 0.51f}, RangeCase{"visualstim50", Visual, 1.0f},
        RangeCase{"visualstim200", Visual, 1.0f}, RangeCase{"csfvol-24", Csf, 26.0f},
        RangeCase{"csfvol25", Csf, 50.0f}, RangeCase{"music100", Murmur, 100},
        RangeCase{"music101", Murmur, 0}, RangeCase{"pnoise2", Fluctuations, 2},
        RangeCase{"pnoise3", Fluctuations, 3}, RangeCase{"pnoise4", Fluctuations, 0},
        RangeCase{"speedup10", SpeedUp, 0}, RangeCase{"speedup11", SpeedUp, 11},
        RangeCase{"speedup600", SpeedUp, 0}, RangeCase{"case100", BaseHeartRate, 70},
        RangeCase{"case4", BaseHeartRate, 72}, RangeCase{"acoa5", AcoaType, 5},
        RangeCase{"acoa6", AcoaType, 2}, RangeCase{"pcor0", PcoaRight, 0}, RangeCase{"pcor4", PcoaRight, 2},
        RangeCase{"trauma3", Trauma, 3}, RangeCase{"trauma4", Trauma, 0}, RangeCase{"sahml150", McaLeft, 150},
        RangeCase{"sahml50", McaLeft, 50}, RangeCase{"sahml197", McaLeft, 0},
        RangeCase{"sahar96", AcaRight, 80}, RangeCase{"sahar97", AcaRight, 0},
        RangeCase{"cadl80", IcaLeft, 75}, RangeCase{"cadl101", IcaLeft, 0}, RangeCase{"cadl-1", IcaLeft, 0},
        RangeCase{"subr100", SubRight, 100}, RangeCase{"siphr100", SiphonRight, 100},
        RangeCase{"basil101", Basilar, 0}, RangeCase{"vertl4", VertebralLeft, 4},
        RangeCase{"vertl5", VertebralLeft, 0}, RangeCase{"avml3", AvmLeft, 3}, RangeCase{"avml4", AvmLeft, 0},
        // Clamped words take every value and limit it.
        RangeCase{"vent10", TargetPaco2, 16}, RangeCase{"vent90", TargetPaco2, 75},
        RangeCase{"csfr1", Conductance, 2 * 0.001f / 100},
        RangeCase{"csfr500", Conductance, 200 * 0.001f / 100},
        RangeCase{"csfq5", Production, 20 * 0.002f / 100},
        RangeCase{"csfq3000", Production, 2000 * 0.002f / 100}, RangeCase{"csfp-20", Sinus, -5},
        RangeCase{"csfp200", Sinus, 150}, RangeCase{"icpset200", IcpTarget, 150},
        RangeCase{"icpset-9", IcpTarget, -5}, RangeCase{"addco60", InspiredCo2, 50},
        RangeCase{"addco-3", InspiredCo2, 0}, RangeCase{"adren30", Adrenergic, 20},
        // "volu": 0 means 100.
        RangeCase{"volu0", VolumeBalance, 100}, RangeCase{"volu120", VolumeBalance, 120}));

TEST_F(HemLanguageTest, OnlyTheFirstMatchingWordTakesAToken) {
  // "vent" comes before "volu" in the table.
  EXPECT_EQ(Run("ventvolu40"), 1);
  EXPECT_FLOAT_EQ(model.cerebral.targetPaco2, 40.0f);
  EXPECT_EQ(model.interventions.volumeBalance, 100);

  // "csfvol" contains no earlier word.
  Run("csfvol5");
  EXPECT_FLOAT_EQ(model.cerebral.csfVolume, 55.0f);

  // The first word takes the token even when its value is out of range.
  EXPECT_EQ(Run("abpvent20"), 0);
  // The 40 is left from the first list; 20 lies within the range vent accepts, so it would show
  // here had that word taken the token.
  EXPECT_FLOAT_EQ(model.cerebral.targetPaco2, 40.0f);
}

TEST_F(HemLanguageTest, RunsTokensUntilTheListEnds) {
  EXPECT_EQ(Run("abp80_vent40_cadr50}"), 3);
  EXPECT_EQ(model.cardiovascularPanel.abpSetPoint, 80);
  EXPECT_FLOAT_EQ(model.cerebral.targetPaco2, 40.0f);
  EXPECT_EQ(model.pathology.icaGrade[1], 50);

  // A '}' ends the list; what follows is not read.
  EXPECT_EQ(Run("cadl30}cadl60"), 1);
  EXPECT_EQ(model.pathology.icaGrade[0], 30);

  // Unknown words have no effect but do not stop the list.
  EXPECT_EQ(Run("hello7_cadl40"), 1);
  EXPECT_EQ(model.pathology.icaGrade[0], 40);
}

TEST_F(HemLanguageTest, ReadsAtMost32Tokens) {
  std::string list;
  for (int i = 0; i < 31; ++i) list += "x_";
  // The 31 fillers take positions 0 to 30, which makes cadl40 the 32nd token and cadr40 the 33rd,
  // past the limit. The count of 1 also shows that fillers are not counted.
  EXPECT_EQ(Run(list + "cadl40_cadr40"), 1);  // token 31 is the last one read
  EXPECT_EQ(model.pathology.icaGrade[0], 40);
  EXPECT_EQ(model.pathology.icaGrade[1], 0);
}

TEST_F(HemLanguageTest, PatientPresetsByAge) {
  struct Case {
    std::string_view list;
    int code;
  };
  // Ages 32 and 33 sit on either side of a step for patif, giving codes 1 and 4. The two words
  // lead to different codes at similar ages: patim60 gives 5 while patif61 gives 6.
  for (const Case& c : {Case{"patif61", 6}, Case{"patif32", 1}, Case{"patif33", 4}, Case{"patim70", 7},
                        Case{"patim20", 3}, Case{"patim60", 5}}) {
    model.ForceVentilation(50);  // the preset resets the model first
    Run(c.list);
    EXPECT_EQ(model.patientCode, c.code) << c.list;
    EXPECT_FLOAT_EQ(model.cerebral.targetPaco2, 38.0f) << c.list;
  }
}

TEST_F(HemLanguageTest, CactrAsksTheHostForThePanel) {
  Run("cactr1_cactr0_cactr2");
  EXPECT_EQ(host.calls, (std::vector<bool>{true, false}));
  // Without a host the word is harmless.
  ExecuteHemCommands("cactr1", model, nullptr);
}

TEST_F(HemLanguageTest, ResetClearsPathologyButKeepsTheModelRunning) {
  Run("cadl50_sahmr150_avml2_acoa4");
  // No model step runs in this test, so the planted 55 can change only if reset itself touches the
  // velocities.
  model.velocity[34] = 55.0f;
  Run("reset");
  EXPECT_EQ(model.GetLesionValue(18), 0);
  EXPECT_EQ(model.GetLesionValue(35), 0);
  EXPECT_EQ(model.GetLesionValue(68), 0);
  EXPECT_EQ(model.GetLesionValue(38), 4);  // the variants stay
  EXPECT_FLOAT_EQ(model.velocity[34], 55.0f);
}

TEST_F(HemLanguageTest, ExtremeValuesAreSafe) {
  // Saturated token values reach every word without overflow.
  for (std::string_view word : {"abp",  "dvol",    "pviset", "icpset", "pforce", "csfp",       "csfr",
                                "csfq", "vent",    "addco",  "adren",  "volu",   "visualstim", "csfvol",
                                "case", "speedup", "trauma", "sahml",  "sahal",  "cadl",       "patif"}) {
    // Eleven nines are far beyond the 2147483647 of a 32-bit int, in both directions.
    for (std::string_view value : {"99999999999", "-99999999999"}) {
      const std::string list = std::string(word) + std::string(value);
      Run(list);
    }
  }
  // Read once after the loop, on the state that all the words together leave, since one model
  // serves every list.
  EXPECT_LE(model.interventions.adrenergicLevel, 20);
  EXPECT_GE(model.interventions.volumeBalance, 1);
  EXPECT_LE(model.interventions.volumeBalance, 199);
}

}  // namespace
}  // namespace sonavi::sim
