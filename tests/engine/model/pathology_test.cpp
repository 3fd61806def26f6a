// Pathology setters, the deferred queue, the lesion queries and the emboli mask.

#include <functional>
#include <string>

#include "model_fixture.h"

namespace sonavi::model::testing {
namespace {

using Link = CirculationModel::Link;

// Adds nothing to the model fixture but gives these tests a suite of their own and the setter
// table a base. Each test starts from a newly initialized model.
class Pathology : public ModelTest {};

// A setter call on a fresh model and one quantity it writes.
struct SetterCase {
  std::string name;
  std::function<void(CirculationModel&)> apply;
  std::function<float(const CirculationModel&)> probe;
  float expected;
  // A tolerance of 0 demands the exact value, as for limits and fixed occlusion values; computed
  // values get a small margin.
  float tolerance;
};

// Makes GoogleTest name the failing row by its text instead of printing the bytes of the functions
// in it.
void PrintTo(const SetterCase& c, std::ostream* os) {
  *os << c.name;
}

class SetterTable : public Pathology, public ::testing::WithParamInterface<SetterCase> {};

// The probe runs directly after the setter, with no model step between. It sees what the setter
// wrote, before any gradual approach to a target value has begun.
TEST_P(SetterTable, WritesTheSegmentParameters) {
  const SetterCase& c = GetParam();
  c.apply(*model);
  EXPECT_NEAR(c.probe(*model), c.expected, c.tolerance) << c.name;
}

// These helpers return a function that reads one element. The index is captured by value, because
// the function is called long after the helper has returned.
auto R(int i) {
  return [i](const CirculationModel& m) { return m.resistance[static_cast<size_t>(i)]; };
}
auto S(int i) {
  return [i](const CirculationModel& m) { return m.velocityFactor[static_cast<size_t>(i)]; };
}
// The velocity factor the pressure-loss rules read.
auto L(int i) {
  return [i](const CirculationModel& m) { return m.lossFactor[static_cast<size_t>(i)]; };
}
auto G(int i) {
  return [i](const CirculationModel& m) { return m.inertiaGain[static_cast<size_t>(i)]; };
}
// Reads back the stored grade through the public query. The result is converted to float so that
// grades and parameters fit the same table.
auto Lesion(int code) {
  return [code](const CirculationModel& m) { return static_cast<float>(m.GetLesionValue(code)); };
}
// Side 0 is the left ICA, read back with code 18, and side 1 the right one with code 19.
auto Ica(int side, int g) {
  return [side, g](CirculationModel& m) { m.SetIcaStenosis(side, g); };
}

// Most narrowings follow the remaining lumen r. For a 50 % CCA stenosis r = 50 / 100.1 = 0.4995,
// and 3.5 / r² = 14.03; the occluded CCA returns to the plain 3.5. For a 60 % ACA spasm r = 0.4,
// and 27 / r² = 168.75. The compressed ICA grades fit 71 + (g - 71) / 2 in whole numbers: 80 gives
// 75 and 98 gives 84.
INSTANTIATE_TEST_SUITE_P(
    PathologyEdgeValues, SetterTable,
    ::testing::Values(
        // ICA: 71..98 are compressed; 99 and 100 occlude with the plain jet factor.
        SetterCase{"ica80 grade", Ica(0, 80), Lesion(18), 75, 0},
        SetterCase{"ica80 resistance", Ica(0, 80), R(18), 23.53f, 0.01f},
        SetterCase{"ica80 jet", Ica(0, 80), S(28), 128.2f, 0.1f},
        SetterCase{"ica98 grade", Ica(0, 98), Lesion(18), 84, 0}, SetterCase{"ica71", Ica(0, 71), Lesion(18), 71, 0},
        SetterCase{"ica99", Ica(0, 99), R(18), 200000, 0}, SetterCase{"ica99 jet", Ica(0, 99), S(28), 8, 0},
        SetterCase{"ica100 right", Ica(1, 100), R(19), 200000, 0},
        SetterCase{"ica100 right jet", Ica(1, 100), S(29), 8, 0},
        SetterCase{"ica150 limited", Ica(1, 150), Lesion(19), 100, 0},
        SetterCase{"ica-5 limited", Ica(0, -5), R(18), 1.0f / (100 / 100.1f * 100 / 100.1f) + 7.5f, 1e-4f},
        // Siphon.
        SetterCase{"siphon96", [](CirculationModel& m) { m.SetSiphonStenosis(0, 96); }, R(32), 50000, 0},
        SetterCase{"siphon96 S", [](CirculationModel& m) { m.SetSiphonStenosis(0, 96); }, S(32), 11, 0},
        SetterCase{"siphon50", [](CirculationModel& m) { m.SetSiphonStenosis(1, 50); }, S(33), 44.09f, 0.01f},
        // CCA.
        SetterCase{"cca50 S", [](CirculationModel& m) { m.SetCcaStenosis(0, 50); }, S(4), 14.03f, 0.01f},
        SetterCase{"cca50 R", [](CirculationModel& m) { m.SetCcaStenosis(0, 50); }, R(4), 0.5211f, 1e-4f},
        SetterCase{"cca50 G", [](CirculationModel& m) { m.SetCcaStenosis(0, 50); }, G(4), 0.04346f, 1e-5f},
        SetterCase{"cca96 R", [](CirculationModel& m) { m.SetCcaStenosis(1, 96); }, R(5), 500, 0},
        SetterCase{"cca96 S", [](CirculationModel& m) { m.SetCcaStenosis(1, 96); }, S(5), 3.5f, 0},
        // Subclavian: r over 100, not 100.1.
        SetterCase{"sub50 S", [](CirculationModel& m) { m.SetSubclavianStenosis(0, 50); }, S(8), 20, 1e-4f},
        SetterCase{"sub50 R", [](CirculationModel& m) { m.SetSubclavianStenosis(0, 50); }, R(8), 1.33f, 1e-5f},
        SetterCase{"sub96 R", [](CirculationModel& m) { m.SetSubclavianStenosis(1, 96); }, R(9), 499.73f, 1e-3f},
        SetterCase{"sub96 G", [](CirculationModel& m) { m.SetSubclavianStenosis(1, 96); }, G(9), 0.0001f, 0},
        // Vertebral types.
        SetterCase{"vert1 distal", [](CirculationModel& m) { m.SetVertebralDisease(0, 1); }, S(54), 76, 0},
        SetterCase{"vert2 R", [](CirculationModel& m) { m.SetVertebralDisease(0, 2); }, R(12), 36, 0},
        SetterCase{"vert2 distal", [](CirculationModel& m) { m.SetVertebralDisease(1, 2); }, S(55), 57, 0},
        SetterCase{"vert3 distal", [](CirculationModel& m) { m.SetVertebralDisease(0, 3); }, S(54), 19, 0},
        SetterCase{"vert3 S", [](CirculationModel& m) { m.SetVertebralDisease(0, 3); }, S(12), 76, 0},
        SetterCase{"vert3 loss", [](CirculationModel& m) { m.SetVertebralDisease(0, 3); }, L(12), 128, 0},
        SetterCase{"vert0 loss", [](CirculationModel& m) { m.SetVertebralDisease(1, 0); }, L(13), 32, 0},
        SetterCase{"vert4 R", [](CirculationModel& m) { m.SetVertebralDisease(1, 4); }, R(13), 1028, 0},
        SetterCase{"vert9 limited", [](CirculationModel& m) { m.SetVertebralDisease(1, 9); }, Lesion(13), 4, 0},
        // Basilar.
        SetterCase{"basilar50 S", [](CirculationModel& m) { m.SetBasilarStenosis(50); }, S(20), 56, 0.01f},
        SetterCase{"basilar50 loss", [](CirculationModel& m) { m.SetBasilarStenosis(50); }, L(20), 128, 0.01f},
        SetterCase{"basilar96 S", [](CirculationModel& m) { m.SetBasilarStenosis(96); }, S(20), 14, 0},
        SetterCase{"basilar96 R", [](CirculationModel& m) { m.SetBasilarStenosis(96); }, R(20), 50000, 0},
        // MCA: 150 is a focal 50 % stenosis, 50 a diffuse 50 % spasm.
        SetterCase{"sahml150 S34", [](CirculationModel& m) { m.SetMcaDisease(0, 150); }, S(34), 80, 1e-4f},
        SetterCase{"sahml150 S52", [](CirculationModel& m) { m.SetMcaDisease(0, 150); }, S(52), 20, 0},
        SetterCase{"sahml150 R", [](CirculationModel& m) { m.SetMcaDisease(0, 150); }, R(34), 3.2f, 1e-5f},
        SetterCase{"sahml150 lesion", [](CirculationModel& m) { m.SetMcaDisease(0, 150); }, Lesion(34), 150, 0},
        SetterCase{"sahml50 S52", [](CirculationModel& m) { m.SetMcaDisease(0, 50); }, S(52), 80, 1e-4f},
        SetterCase{"sahml50 R", [](CirculationModel& m) { m.SetMcaDisease(0, 50); }, R(34), 6.4f, 1e-5f},
        SetterCase{"sahml50 G", [](CirculationModel& m) { m.SetMcaDisease(0, 50); }, G(34), 0.02f, 1e-6f},
        SetterCase{"sahmr196 limited", [](CirculationModel& m) { m.SetMcaDisease(1, 196); }, Lesion(35), 175, 0},
        SetterCase{"sahmr90 limited", [](CirculationModel& m) { m.SetMcaDisease(1, 90); }, Lesion(35), 75, 0},
        // ACA: the ACoA inertia gain follows the worse side.
        SetterCase{"aca60 S", [](CirculationModel& m) { m.SetAcaSpasm(0, 60); }, S(36), 168.75f, 1e-3f},
        SetterCase{"aca60 loss", [](CirculationModel& m) { m.SetAcaSpasm(0, 60); }, L(36), 375, 1e-3f},
        SetterCase{"sahml50 loss", [](CirculationModel& m) { m.SetMcaDisease(0, 50); }, L(34), 80, 1e-4f},
        SetterCase{"aca60 ACoA G", [](CirculationModel& m) { m.SetAcaSpasm(0, 60); }, G(38), 0.05f, 0},
        SetterCase{"aca40 ACoA G", [](CirculationModel& m) { m.SetAcaSpasm(1, 40); }, G(38), 0.1f, 0},
        SetterCase{"aca30 ACoA G", [](CirculationModel& m) { m.SetAcaSpasm(1, 30); }, G(38), 0.2f, 0},
        SetterCase{"aca96 limited", [](CirculationModel& m) { m.SetAcaSpasm(1, 96); }, Lesion(37), 80, 0},
        SetterCase{"aca60 A1 target",
                   [](CirculationModel& m) { m.SetAcaSpasm(1, 60); },
                   [](const CirculationModel& m) { return m.pathology.a1ResistanceTarget[1]; }, 27.34f, 0.01f},
        // Communicating arteries: type 0 keeps the velocity factor.
        SetterCase{"acoa0 S", [](CirculationModel& m) { m.SetCommunicatingArtery(Link::kAcoa, 0); }, S(38), 100, 0},
        SetterCase{"acoa0 target",
                   [](CirculationModel& m) { m.SetCommunicatingArtery(Link::kAcoa, 0); },
                   [](const CirculationModel& m) { return m.pathology.acoaResistanceTarget; }, 2000, 0},
        SetterCase{"acoa5 target",
                   [](CirculationModel& m) { m.SetCommunicatingArtery(Link::kAcoa, 5); },
                   [](const CirculationModel& m) { return m.pathology.acoaResistanceTarget; }, 3.75f, 0},
        SetterCase{"pcoaR1 S", [](CirculationModel& m) { m.SetCommunicatingArtery(Link::kPcoaRight, 1); }, S(27),
                   400, 0},
        SetterCase{"pcoaL4 refused", [](CirculationModel& m) { m.SetCommunicatingArtery(Link::kPcoaLeft, 4); },
                   Lesion(26), 2, 0},
        // AVM.
        SetterCase{"avm2",
                   [](CirculationModel& m) { m.SetAvm(1, 2); },
                   [](const CirculationModel& m) { return m.pathology.avmShunt[1]; }, 0.04f, 0},
        SetterCase{"avm off", [](CirculationModel& m) {
                     // An AVM is set first, because a fresh model already reads 0 and would pass
                     // without the second call doing anything.
                     m.SetAvm(1, 2);
                     m.SetAvm(1, 0);
                   }, Lesion(69), 0, 0}));

TEST_F(Pathology, AcoaOcclusionStopsItsFlowWithinTenCalls) {
  model->SetCommunicatingArtery(Link::kAcoa, 0);
  RunSeconds(0.1);
  // The setter writes a target of 2000 and the resistance approaches it over the calls. The test
  // therefore asks for more than 1000 after ten calls and not for the final value.
  EXPECT_GT(model->resistance[seg::kAcoa], 1000.0f);
  // The flow must be exactly 0: a closed artery is cut off, not just slowed by its high
  // resistance.
  EXPECT_EQ(model->flow[seg::kAcoa], 0.0f);
}

TEST_F(Pathology, MissingA1ClearsThatSidesSpasmAndItsNarrowing) {
  model->SetAcaSpasm(0, 60);
  model->SetAcaSpasm(1, 60);
  // Type 4 is the variant without the left A1, type 5 the one without the right.
  model->SetCommunicatingArtery(Link::kAcoa, 4);
  EXPECT_EQ(model->GetLesionValue(36), 0);
  // 27 and 60 are the factors of the open vessel; the 60 % spasm had raised them to 168.75 and
  // 375. The resistance target likewise falls back to 0.7 from 0.7 / 0.4⁴ = 27.34.
  EXPECT_FLOAT_EQ(model->velocityFactor[seg::kA1L], 27.0f);
  EXPECT_FLOAT_EQ(model->lossFactor[seg::kA1L], 60.0f);
  EXPECT_FLOAT_EQ(model->pathology.a1ResistanceTarget[0], 0.7f);
  EXPECT_EQ(model->GetLesionValue(37), 60);

  // While the left A1 is missing its spasm cannot be set; the right one can.
  model->SetAcaSpasm(0, 45);
  model->SetAcaSpasm(1, 45);
  EXPECT_EQ(model->GetLesionValue(36), 0);
  EXPECT_EQ(model->GetLesionValue(37), 45);

  // Changing to type 5 moves the restriction to the right side: the spasm of 45 just set there is
  // cleared by the same rule.
  model->SetCommunicatingArtery(Link::kAcoa, 5);
  EXPECT_EQ(model->GetLesionValue(37), 0);
  EXPECT_FLOAT_EQ(model->velocityFactor[seg::kA1R], 27.0f);
}

// Only setters of lesions raise the flag. Variants, compressions, CSF settings and trauma change
// the model without it, so code that waits for the flag does not hear of them.
TEST_F(Pathology, ChangedFlagComesFromLesionSettersOnly) {
  struct Case {
    const char* name;
    std::function<void(CirculationModel&)> apply;
    bool changed;
  };
  const Case cases[] = {
      {"ica", [](CirculationModel& m) { m.SetIcaStenosis(0, 50); }, true},
      {"siphon", [](CirculationModel& m) { m.SetSiphonStenosis(1, 50); }, true},
      {"cca", [](CirculationModel& m) { m.SetCcaStenosis(0, 30); }, true},
      {"subclavian", [](CirculationModel& m) { m.SetSubclavianStenosis(0, 30); }, true},
      {"vertebral", [](CirculationModel& m) { m.SetVertebralDisease(0, 1); }, true},
      {"basilar", [](CirculationModel& m) { m.SetBasilarStenosis(30); }, true},
      {"mca", [](CirculationModel& m) { m.SetMcaDisease(1, 30); }, true},
      {"aca", [](CirculationModel& m) { m.SetAcaSpasm(1, 30); }, true},
      {"avm", [](CirculationModel& m) { m.SetAvm(0, 1); }, true},
      {"communicating", [](CirculationModel& m) { m.SetCommunicatingArtery(Link::kAcoa, 4); }, false},
      {"compression", [](CirculationModel& m) { m.SetCcaCompression(0, true); }, false},
      {"csf outflow", [](CirculationModel& m) { m.SetCsfOutflowObstruction(1); }, false},
      {"pvi", [](CirculationModel& m) { m.SetPviReduction(1); }, false},
      {"trauma", [](CirculationModel& m) { m.SetHeadTrauma(2); }, false},
  };
  for (const Case& c : cases) {
    // The cases share one model, so a flag left over from the case before must be taken first.
    model->TakePathologyChanged();
    c.apply(*model);
    EXPECT_EQ(model->TakePathologyChanged(), c.changed) << c.name;
    // Taking the flag also clears it, so a change is reported to one reader once.
    EXPECT_FALSE(model->TakePathologyChanged()) << c.name << ": taking clears it";
  }
}

// A compression stiffens the segment. The volume has to be rescaled along with the elastance, or
// the pressure, their product, would jump: 144 * 10 = 1440 must hold before and after.
TEST_F(Pathology, CompressionKeepsThePressureAndRestoresTheStenosis) {
  model->volume[seg::kCcaL] = 10.0f;
  model->SetCcaCompression(0, true);
  EXPECT_FLOAT_EQ(model->elastance[seg::kCcaL] * model->volume[seg::kCcaL], 1440.0f);
  EXPECT_FLOAT_EQ(model->resistance[seg::kCcaL], 500.0f);
  EXPECT_FLOAT_EQ(model->viscousTerm[seg::kCcaL], 0.0012f);

  // A stenosis set under compression waits for the release.
  model->SetCcaStenosis(0, 50);
  // Resistance and inertia gain belong to the compression as long as it lasts, so the new stenosis
  // must not overwrite them. The velocity factor is not held back and already shows the 50 %
  // stenosis.
  EXPECT_FLOAT_EQ(model->resistance[seg::kCcaL], 500.0f);
  EXPECT_FLOAT_EQ(model->inertiaGain[seg::kCcaL], 0.0001f);
  EXPECT_NEAR(model->velocityFactor[seg::kCcaL], 14.03f, 0.01f);

  model->SetCcaCompression(0, false);
  EXPECT_FLOAT_EQ(model->elastance[seg::kCcaL], 144.0f);
  EXPECT_FLOAT_EQ(model->viscousTerm[seg::kCcaL], 0.012f);
  EXPECT_NEAR(model->volume[seg::kCcaL], 10.0f, 1e-5f);
  // The release computes the values from the stored stenosis. Going back to the open vessel's
  // 0.13, which the right side still shows, would lose it.
  EXPECT_NEAR(model->resistance[seg::kCcaL], 0.5211f, 1e-4f);
  EXPECT_NEAR(model->inertiaGain[seg::kCcaL], 0.04346f, 1e-5f);
  EXPECT_FLOAT_EQ(model->resistance[seg::kCcaR], 0.13f);  // the other side untouched
}

// The values 10 to 16 differ for each entry, so a swapped order would show. They lie below 71,
// where the ICA setter stores the grade unchanged.
TEST_F(Pathology, QueueHoldsSevenAndAppliesOnePerCallInOrder) {
  for (int k = 0; k < kQueueCapacity; ++k) EXPECT_TRUE(model->QueuePathology(18, 10 + k));
  // The eighth entry is refused by the return value and the queue stays as it was; the caller must
  // check the result, as the entry is not kept for later.
  EXPECT_FALSE(model->QueuePathology(19, 50));
  EXPECT_EQ(model->pathology.queueCount, kQueueCapacity);

  for (int k = 0; k < kQueueCapacity; ++k) {
    // One call applies one entry, so a full queue takes seven calls, or 70 ms of model time, to
    // empty.
    model->AdvanceModel(nullptr, 0);
    EXPECT_EQ(model->GetLesionValue(18), 10 + k);
  }
  EXPECT_EQ(model->pathology.queueCount, 0);
  EXPECT_EQ(model->GetLesionValue(19), 0);  // the dropped entry never arrives
  EXPECT_TRUE(model->QueuePathology(19, 50));
}

// The entries are applied directly, without the queue. The grade read back can differ from the
// value sent: ICA code 18 with 90 stores 80, by the same compression as in the setter table.
TEST_F(Pathology, QueueCodesReachTheirSetters) {
  struct Case {
    int code, value, lesionCode, lesion;
  };
  const Case cases[] = {
      {4, 30, 4, 30},   {5, 60, 5, 60},   {8, 50, 8, 50},     {9, 75, 9, 75},   {12, 2, 12, 2},
      {13, 4, 13, 4},   {18, 90, 18, 80}, {19, 30, 19, 30},   {20, 60, 20, 60}, {26, 0, 26, 0},
      {27, 3, 27, 3},   {38, 1, 38, 1},   {34, 135, 34, 135}, {35, 25, 35, 25}, {36, 45, 36, 45},
      {37, 30, 37, 30}, {48, 70, 48, 70}, {49, 35, 49, 35},   {68, 3, 68, 3},   {69, 1, 69, 1},
  };
  for (const Case& c : cases) {
    model->ApplyPathology(c.code, c.value);
    EXPECT_EQ(model->GetLesionValue(c.lesionCode), c.lesion) << c.code;
  }

  // Codes 2 and 3 compress the left and right CCA, here with a value of 0, and 240 and 241 release
  // them. The right side is released first, to show that the left one stays compressed.
  model->ApplyPathology(2, 0);
  model->ApplyPathology(3, 0);
  EXPECT_TRUE(model->pathology.ccaCompressed[0]);
  EXPECT_TRUE(model->pathology.ccaCompressed[1]);
  model->ApplyPathology(241, 0);
  EXPECT_TRUE(model->pathology.ccaCompressed[0]);
  EXPECT_FALSE(model->pathology.ccaCompressed[1]);
  model->ApplyPathology(240, 0);
  EXPECT_FALSE(model->pathology.ccaCompressed[0]);
}

TEST_F(Pathology, OtherQueueCodesChangeNothing) {
  const SegmentArray r = model->resistance, s = model->velocityFactor, g = model->inertiaGain;
  const float sinus = model->cerebral.sinusPressure;
  // The list includes codes that the lesion query answers, 21 and 39, but that set nothing here.
  // 256 + 18 and -18 make sure that the code is compared whole: cut to eight bits, 274 would
  // become 18 and narrow the left ICA.
  for (int code : {0, 1, 6, 10, 14, 21, 39, 50, 52, 100, 242, 256 + 18, -18}) model->ApplyPathology(code, 50);
  EXPECT_EQ(model->resistance, r);
  EXPECT_EQ(model->velocityFactor, s);
  EXPECT_EQ(model->inertiaGain, g);
  EXPECT_EQ(model->cerebral.sinusPressure, sinus);
  EXPECT_FALSE(model->pathology.ccaCompressed[0] || model->pathology.ccaCompressed[1]);
}

// Unlike the setter side, the query uses the code modulo 256: 275 reads the same as 19, and -1
// reads as 255, which is no lesion and gives 0.
TEST_F(Pathology, LesionValueReadsTheLowEightBits) {
  model->SetIcaStenosis(1, 60);
  model->SetBasilarStenosis(30);
  model->SetAvm(0, 2);
  EXPECT_EQ(model->GetLesionValue(19), 60);
  EXPECT_EQ(model->GetLesionValue(256 + 19), 60);
  EXPECT_EQ(model->GetLesionValue(18), 0);
  EXPECT_EQ(model->GetLesionValue(21), 30);  // both basilar codes
  EXPECT_EQ(model->GetLesionValue(39), 2);   // ACoA type, default normal
  EXPECT_EQ(model->GetLesionValue(68), 2);
  EXPECT_EQ(model->GetLesionValue(69), 0);
  for (int code : {0, 1, 2, 14, 28, 50, 52, 255, -1}) EXPECT_EQ(model->GetLesionValue(code), 0) << code;
}

// The lumen is 1 minus the narrowing: a 30 % spasm leaves 0.7. The MCA value 150 means a focal 50
// % stenosis, so the offset of 100 has to be taken off first, and both MCA segments give 0.5.
TEST_F(Pathology, RemainingLumenOfNarrowedMcaAndAca) {
  model->SetMcaDisease(0, 150);
  model->SetAcaSpasm(1, 30);
  EXPECT_NEAR(model->RemainingLumenFraction(seg::kMcaL), 0.5f, 1e-5f);
  EXPECT_NEAR(model->RemainingLumenFraction(seg::kMca3L), 0.5f, 1e-5f);
  EXPECT_NEAR(model->RemainingLumenFraction(seg::kA1R), 0.7f, 1e-5f);
  // An open MCA is checked with a bound, since its fraction comes from a computation. Segments
  // outside the MCA and ACA return exactly 1, and so do the invalid indices -1 and 99.
  EXPECT_GT(model->RemainingLumenFraction(seg::kMcaR), 0.99f);
  EXPECT_EQ(model->RemainingLumenFraction(seg::kIcaL), 1.0f);
  EXPECT_EQ(model->RemainingLumenFraction(-1), 1.0f);
  EXPECT_EQ(model->RemainingLumenFraction(99), 1.0f);
}

// Each mask is a run of low one bits: 16383 has 14, and a worse stenosis drops to 13, 12 and 11.
// For the grade of 75, each higher rate removes two more, 2047 to 511 to 127. Rate 4 gives 255
// even without a stenosis. An occluded ICA at 100 does not count, so 100 with 40 behaves like 40
// alone, and two occlusions give 0.
TEST_F(Pathology, EmbolusMaskFollowsTheWorseOpenIcaAndTheRate) {
  struct Case {
    int left, right, rate, mask;
  };
  const Case cases[] = {
      {0, 0, 1, 0},
      {30, 0, 1, 0},
      {40, 0, 1, 16383},
      {55, 0, 1, 8191},
      {65, 0, 1, 4095},
      {75, 0, 1, 2047},
      {75, 0, 2, 511},
      {75, 0, 3, 127},
      {75, 0, 0, 0},
      {0, 0, 4, 255},
      {35, 60, 1, 8191},
      {100, 40, 1, 16383},
      {40, 100, 1, 16383},
      {100, 100, 3, 0},
      // The disabled rate gives no emboli rather than the most.
      {75, 0, 255, 0},
  };
  for (const Case& c : cases) {
    // The grades are written directly because the ICA setter changes the rate as well, which would
    // overwrite the rate under test.
    model->pathology.icaGrade[0] = c.left;
    model->pathology.icaGrade[1] = c.right;
    model->pathology.emboliRate = c.rate;
    model->UpdateEmbolusMask();
    EXPECT_EQ(model->pathology.emboliMask, c.mask) << c.left << " " << c.right << " rate " << c.rate;
  }
}

// The setter may switch the rate between 0 and 1, but the values 4 and 255 were chosen elsewhere
// and must outlast both setting and clearing a stenosis.
TEST_F(Pathology, IcaStenosisStartsAndStopsTheEmboli) {
  model->SetIcaStenosis(0, 50);
  EXPECT_EQ(model->pathology.emboliRate, 1);
  model->SetIcaStenosis(0, 0);
  EXPECT_EQ(model->pathology.emboliRate, 0);

  // The demonstration rate survives a cleared stenosis; a disabled rate stays disabled.
  model->pathology.emboliRate = 4;
  model->SetIcaStenosis(1, 0);
  EXPECT_EQ(model->pathology.emboliRate, 4);
  model->pathology.emboliRate = 255;
  model->SetIcaStenosis(1, 60);
  EXPECT_EQ(model->pathology.emboliRate, 255);
}

// Both settings alter how volume relates to pressure or how CSF drains. The setter must fit the
// CSF volume to the new relation, or the pressure would jump at once.
TEST_F(Pathology, CsfSettingsKeepTheIcp) {
  // Computes the pressure from the present volumes. The stored ICP is not used, since no model
  // step has refreshed it after the setter.
  auto icpNow = [&] {
    return model->IcpOfVolume(model->cerebral.intracranialBloodVolume + model->cerebral.csfVolume);
  };
  RunSeconds(2.0);
  const float icp = model->cerebral.icp;
  model->SetCsfOutflowObstruction(2);
  EXPECT_FLOAT_EQ(model->cerebral.sinusPressure, 40.0f);
  EXPECT_FLOAT_EQ(model->cerebral.csfOutflowConductance, 0.0001f);
  EXPECT_NEAR(icpNow(), icp, 5.0f);
  model->SetPviReduction(2);
  EXPECT_FLOAT_EQ(model->cerebral.pviCoefficient, 0.2f);
  EXPECT_NEAR(icpNow(), icp, 5.0f);
  EXPECT_EQ(model->pathology.csfObstruction, 2);
  EXPECT_EQ(model->pathology.pviType, 2);

  model->SetPviReduction(3);  // no such type
  // An unknown type is ignored and not limited to the highest one.
  EXPECT_FLOAT_EQ(model->cerebral.pviCoefficient, 0.2f);
}

// Grades 5 and 6 are stored as 1 and 2 with the same settings. Grade 0 is not a no-op: it restores
// the sinus pressure of 8 and an ICP target of 10. As the rows run on one model, it comes after
// the high grades and has something to undo.
TEST_F(Pathology, HeadTraumaSetsItsIcpAndSettlingTime) {
  struct Case {
    int grade, stored;
    float sinus, target;
    int countdown;
  };
  const Case cases[] = {{1, 1, 20, 25, 2000}, {2, 2, 30, 45, 4000}, {3, 3, 120, 70, 4000},
                        {5, 1, 20, 25, 2000}, {6, 2, 30, 45, 4000}, {0, 0, 8, 10, 2000}};
  for (const Case& c : cases) {
    model->SetHeadTrauma(c.grade);
    EXPECT_EQ(model->pathology.traumaGrade, c.stored) << c.grade;
    EXPECT_FLOAT_EQ(model->cerebral.sinusPressure, c.sinus) << c.grade;
    EXPECT_FLOAT_EQ(model->cerebral.icpTarget, c.target) << c.grade;
    EXPECT_EQ(model->cerebral.settlingCountdown, c.countdown) << c.grade;
    EXPECT_NEAR(model->IcpOfVolume(model->cerebral.intracranialBloodVolume + model->cerebral.csfVolume),
                c.target, 5.0f)
        << c.grade;
  }
  // Grade 3 also raises the CSF production to 0.04, and grade 0 must take it back to 0.002, or the
  // pressure would keep climbing after the trauma is cleared.
  model->SetHeadTrauma(3);
  EXPECT_FLOAT_EQ(model->cerebral.csfProduction, 0.04f);
  model->SetHeadTrauma(0);
  EXPECT_FLOAT_EQ(model->cerebral.csfProduction, 0.002f);
}

// Sets a lesion of each kind together with a variant, a compression, cuffs and closed eyes, then
// separates what clearing removes from what it keeps: the lesions, trauma, cuffs and eye setting
// go, the missing left PCoA and the right CCA compression stay.
TEST_F(Pathology, ClearPathologyKeepsVariantsAndCompressions) {
  model->SetIcaStenosis(0, 80);
  model->SetSiphonStenosis(1, 50);
  model->SetCcaStenosis(0, 60);
  model->SetSubclavianStenosis(1, 75);
  model->SetVertebralDisease(0, 4);
  model->SetBasilarStenosis(60);
  model->SetMcaDisease(1, 150);
  model->SetAcaSpasm(0, 45);
  model->SetAvm(1, 3);
  model->SetHeadTrauma(2);
  model->SetCommunicatingArtery(Link::kPcoaLeft, 0);
  model->SetCcaCompression(1, true);
  model->SetArmCuff(0, true);
  model->SetLegCuffs(1);
  model->SetVisualStimulation(70);

  // An untouched model supplies the normal resistances, so the test does not repeat them as
  // numbers.
  const CirculationModel fresh(model->Random());
  model->ClearPathology();

  for (int code : {4, 5, 8, 9, 12, 13, 18, 19, 20, 34, 35, 36, 37, 48, 49, 68, 69}) {
    EXPECT_EQ(model->GetLesionValue(code), 0) << code;
  }
  for (int i : {seg::kIcaL, seg::kSiphonR, seg::kCcaL, seg::kSubR, seg::kVaL, seg::kBasilar, seg::kMcaR}) {
    // The margin allows for setters that use 100 / 100.1 as the open lumen. At grade 0 the ICA
    // resistance is then 1 / 0.998 + 7.5 = 8.502 and not a round 8.5.
    EXPECT_NEAR(model->resistance[i], fresh.resistance[i], 0.02f) << i;
  }
  EXPECT_EQ(model->pathology.traumaGrade, 0);
  EXPECT_FLOAT_EQ(model->cerebral.sinusPressure, 8.0f);
  EXPECT_EQ(model->GetLesionValue(26), 0);         // variant kept
  EXPECT_TRUE(model->pathology.ccaCompressed[1]);  // compression kept
  // The right CCA keeps its compressed resistance, although its stenosis grade reads 0.
  EXPECT_FLOAT_EQ(model->resistance[seg::kCcaR], 500.0f);

  // Cuffs and eyes are cleared on the panel too, so the next polls keep it so.
  for (int k = 0; k < 3; ++k) model->PollInterventionsPanel();
  EXPECT_FALSE(model->interventions.armCuff[0]);
  EXPECT_FALSE(model->interventions.legCuffs);
  EXPECT_FLOAT_EQ(model->cerebral.visualStimulation, 1.0f);
}

}  // namespace
}  // namespace sonavi::model::testing
