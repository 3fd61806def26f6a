/*
 * Turns a list of short keyword-and-number tokens into calls on the circulation model.
 * ExecuteHemCommands cuts the list token by token, looks for a table word inside each keyword,
 * asks Accepts about the value and then calls the row's effect. Rows are plain data with function
 * pointers, so a new word needs one row and no new control flow. No state is kept here between
 * calls: results live in the model, or in the host for the one word that concerns a panel. Tokens
 * run in list order, so a later token works on what earlier ones left.
 */
#include "sim/hem_language.h"

#include <climits>
#include <string_view>

#include "base/tokeniser.h"

namespace sonavi::sim {

namespace {

using Model = model::CirculationModel;
using Link = Model::Link;

// Side argument of the model's paired operations; the rows for "armcl" and "armcr" and the like
// differ only in this number.
constexpr int kLeft = 0, kRight = 1;
// The widest int bounds, so a kInRange row with both accepts whatever number the token carries.
constexpr int kAny = INT_MIN, kAll = INT_MAX;

// Values outside [min, max] make the token do nothing, unless the word is
// clamped: its operation then limits the value itself. "case" takes a set.
enum Acceptance { kInRange, kClamped, kCaseNumber };

using Effect = void (*)(Model&, HemHost*, int);

// One row of the word table. The effects are lambdas without captures, which convert to plain
// function pointers and let the table be constexpr.
struct HemWord {
  // Searched for anywhere in the keyword, not only at its start.
  std::string_view word;
  // Both bounds are inclusive and are read only for kInRange rows. In a kClamped or kCaseNumber
  // row, changing them does not change what is accepted.
  int min;
  int max;
  Acceptance acceptance;
  Effect effect;
};

// The accepted numbers have gaps, which a min and max could not express: 102 and 201 pass, 103 and
// 200 do not.
bool IsCaseNumber(int n) {
  return n == 1 || n == 2 || n == 3 || n == 100 || n == 101 || n == 102 || n == 201;
}

// Patient codes of "patif" and "patim" by age.
int FemalePreset(int age) {
  // The upper limit is exclusive: age 60 still gives 4, 61 gives 6.
  return age > 60 ? 6 : (age <= 32 ? 1 : 4);
}
int MalePreset(int age) {
  // Age 32 gives 3, 33 and 60 give 5, 61 gives 7. There is no lower limit, so zero or a negative
  // number counts as the youngest group.
  return age > 60 ? 7 : (age <= 32 ? 3 : 5);
}

// Decides only whether the effect runs; the value itself is passed on unchanged. "icpset" with 400
// is accepted and SetIcpTarget receives 400, while "abp" with 161 is refused.
bool Accepts(const HemWord& w, int n) {
  switch (w.acceptance) {
    case kClamped:
      return true;
    case kCaseNumber:
      return IsCaseNumber(n);
    default:
      return n >= w.min && n <= w.max;
  }
}

// Order matters: a keyword is taken by the first word it contains, so
// "ventvolu" is "vent", and "csfvol5" reaches "csfvol" past "csfp".
constexpr HemWord kHemWords[] = {
    {"music", 0, 100, kInRange, [](Model& m, HemHost*, int n) { m.SetMusicalMurmur(n); }},
    {"cactr", 0, 1, kInRange,
     [](Model&, HemHost* host, int n) {
       // The host may be null. The token still counts as an effect then, because the caller counts
       // accepted values and not what the effect did.
       if (host != nullptr) host->ShowCardiovascularPanel(n == 1);
     }},
    {"patif", kAny, kAll, kInRange,
     [](Model& m, HemHost*, int n) { m.SetPatient(FemalePreset(n) | Model::kResetBit, 0); }},
    {"patim", kAny, kAll, kInRange,
     [](Model& m, HemHost*, int n) { m.SetPatient(MalePreset(n) | Model::kResetBit, 0); }},
    {"reset", kAny, kAll, kInRange, [](Model& m, HemHost*, int) { m.ClearPathology(); }},
    {"abp", 40, 160, kInRange, [](Model& m, HemHost*, int n) { m.SetAbpTarget(n); }},
    {"dvol", -30, 30, kInRange, [](Model& m, HemHost*, int n) { m.SetVolumeOffset(n); }},
    {"baro", 0, 1, kInRange, [](Model& m, HemHost*, int n) { m.SetBaroreflexAuto(n == 1); }},
    {"pviset", kAny, kAll, kInRange, [](Model& m, HemHost*, int n) { m.SetPviIndex(n); }},
    {"pnoise", 0, 3, kInRange, [](Model& m, HemHost*, int n) { m.SetFluctuations(n); }},
    {"icpset", -5, 150, kClamped, [](Model& m, HemHost*, int n) { m.SetIcpTarget(n); }},
    {"pforce", kAny, kAll, kInRange, [](Model& m, HemHost*, int n) { m.ForcePressure(n); }},
    {"csfp", -5, 150, kClamped, [](Model& m, HemHost*, int n) { m.SetSinusPressure(n); }},
    {"csfr", 2, 200, kClamped, [](Model& m, HemHost*, int n) { m.SetCsfOutflowConductance(n); }},
    {"csfq", 20, 2000, kClamped, [](Model& m, HemHost*, int n) { m.SetCsfProduction(n); }},
    {"vent", 16, 75, kClamped, [](Model& m, HemHost*, int n) { m.ForceVentilation(n); }},
    {"addco", 0, 50, kClamped, [](Model& m, HemHost*, int n) { m.SetInspiredCo2(n); }},
    {"adren", kAny, 20, kClamped, [](Model& m, HemHost*, int n) { m.SetAdrenergic(n); }},
    {"volu", kAny, kAll, kInRange, [](Model& m, HemHost*, int n) { m.SetVolumeBalance(n); }},
    {"legcuff", kAny, kAll, kInRange, [](Model& m, HemHost*, int n) { m.SetLegCuffs(n); }},
    {"armcr", kAny, kAll, kInRange, [](Model& m, HemHost*, int n) { m.SetArmCuff(kRight, n != 0); }},
    {"armcl", kAny, kAll, kInRange, [](Model& m, HemHost*, int n) { m.SetArmCuff(kLeft, n != 0); }},
    {"visualstim", 51, 199, kInRange, [](Model& m, HemHost*, int n) { m.SetVisualStimulation(n); }},
    {"csfvol", -24, 24, kInRange, [](Model& m, HemHost*, int n) { m.AddCsfVolume(n); }},
    {"case", kAny, kAll, kCaseNumber, [](Model& m, HemHost*, int n) { m.ApplyCase(n); }},
    {"speedup", 11, 599, kInRange, [](Model& m, HemHost*, int n) { m.StartTimedSpeedUp(n); }},
    {"acoa", 0, 5, kInRange, [](Model& m, HemHost*, int n) { m.SetCommunicatingArtery(Link::kAcoa, n); }},
    {"pcol", 0, 3, kInRange, [](Model& m, HemHost*, int n) { m.SetCommunicatingArtery(Link::kPcoaLeft, n); }},
    {"pcor", 0, 3, kInRange,
     [](Model& m, HemHost*, int n) { m.SetCommunicatingArtery(Link::kPcoaRight, n); }},
    {"trauma", 0, 3, kInRange, [](Model& m, HemHost*, int n) { m.SetHeadTrauma(n); }},
    {"sahml", 0, 196, kInRange, [](Model& m, HemHost*, int n) { m.SetMcaDisease(kLeft, n); }},
    {"sahmr", 0, 196, kInRange, [](Model& m, HemHost*, int n) { m.SetMcaDisease(kRight, n); }},
    {"sahal", 0, 96, kInRange, [](Model& m, HemHost*, int n) { m.SetAcaSpasm(kLeft, n); }},
    {"sahar", 0, 96, kInRange, [](Model& m, HemHost*, int n) { m.SetAcaSpasm(kRight, n); }},
    {"cadl", 0, 100, kInRange, [](Model& m, HemHost*, int n) { m.SetIcaStenosis(kLeft, n); }},
    {"cadr", 0, 100, kInRange, [](Model& m, HemHost*, int n) { m.SetIcaStenosis(kRight, n); }},
    {"subl", 0, 100, kInRange, [](Model& m, HemHost*, int n) { m.SetSubclavianStenosis(kLeft, n); }},
    {"subr", 0, 100, kInRange, [](Model& m, HemHost*, int n) { m.SetSubclavianStenosis(kRight, n); }},
    {"avml", 0, 3, kInRange, [](Model& m, HemHost*, int n) { m.SetAvm(kLeft, n); }},
    {"avmr", 0, 3, kInRange, [](Model& m, HemHost*, int n) { m.SetAvm(kRight, n); }},
    {"siphr", 0, 100, kInRange, [](Model& m, HemHost*, int n) { m.SetSiphonStenosis(kRight, n); }},
    {"siphl", 0, 100, kInRange, [](Model& m, HemHost*, int n) { m.SetSiphonStenosis(kLeft, n); }},
    {"basil", 0, 100, kInRange, [](Model& m, HemHost*, int n) { m.SetBasilarStenosis(n); }},
    {"vertr", 0, 4, kInRange, [](Model& m, HemHost*, int n) { m.SetVertebralDisease(kRight, n); }},
    {"vertl", 0, 4, kInRange, [](Model& m, HemHost*, int n) { m.SetVertebralDisease(kLeft, n); }},
};

}  // namespace

int ExecuteHemCommands(std::string_view list, Model& model, HemHost* host) {
  int effects = 0;
  // Indices 0 to 31 are read; a 33rd token is ignored even if the tokeniser reports more.
  for (int k = 0; k < kHemTokenLimit; ++k) {
    // The whole list is passed each time and k selects the token. An empty keyword is skipped
    // without ending the list.
    const base::Token token = base::Tokenise(k, list);
    if (!token.keyword.empty()) {
      for (const HemWord& w : kHemWords) {
        if (token.keyword.find(w.word) == std::string_view::npos) continue;
        // The first word found takes the token, whether or not its value is accepted.
        if (Accepts(w, token.value)) {
          w.effect(model, host, token.value);
          ++effects;
        }
        // Without this break a keyword holding two words would run both: "ventvolu" would also
        // change the volume balance.
        break;
      }
    }
    if (!token.more) break;
  }
  return effects;
}

}  // namespace sonavi::sim
