// Set-up, reset, names and the monitored values of the circulation model.

#include "model/circulation_model.h"

namespace sonavi::model {

namespace {

// Display names of the 58 slots, as the monitors and the anatomy display
// print them. Several slots carry the name of the string table although they
// model something else (10/11 the arms, 14 the lower body, 40/41 the anterior
// territories); the names are shown as stored, "Basliar" included.
constexpr std::array<std::string_view, kSegmentCount> kSegmentNames = {"LA",
                                                                       "LV",
                                                                       "Aorta",
                                                                       "Aorta",
                                                                       "CCA L",
                                                                       "CCA R",
                                                                       "ECA L",
                                                                       "ECA R",
                                                                       "Sub L",
                                                                       "Sub R",
                                                                       "MCA L",
                                                                       "MCA R",
                                                                       "VA L",
                                                                       "VA R",
                                                                       "ACoA",
                                                                       "ACoA",
                                                                       "Opht L",
                                                                       "Opht R",
                                                                       "ICA L",
                                                                       "ICA R",
                                                                       "Basilar",
                                                                       "Basliar",
                                                                       "PCA L",
                                                                       "PCA R",
                                                                       "P2 L",
                                                                       "P2 R",
                                                                       "PCoA L",
                                                                       "PCoA R",
                                                                       "ICA L",
                                                                       "ICA R",
                                                                       "ICA L",
                                                                       "ICA R",
                                                                       "Siphon L",
                                                                       "Siphon R",
                                                                       "MCA L",
                                                                       "MCA R",
                                                                       "ACA L",
                                                                       "ACA R",
                                                                       "ACoA",
                                                                       "Femoral R",
                                                                       "Ophth L",
                                                                       "Ophth R",
                                                                       "AVM Left Side",
                                                                       "AVM Right Side",
                                                                       "A",
                                                                       "A",
                                                                       "A",
                                                                       "A",
                                                                       "Siphon L",
                                                                       "Siphon R",
                                                                       "",
                                                                       "",
                                                                       "MCA L",
                                                                       "MCA R",
                                                                       "",
                                                                       "",
                                                                       "",
                                                                       ""};

// One row fills a pair of neighbouring slots, usually the left and right vessel, so both sides
// start out symmetric. Slots that no row reaches (0, 48 to 51, 56 and 57) keep the zeros
// SetDefaultParameters writes first.
struct ParameterRow {
  int slot;  // the row sets slot and slot + 1
  float g, e, r, tv, k, s, w;
  // Zero means "same as s". The row for slot 12 gives 19 for the displayed velocity and 32 for the
  // losses; the row for slot 22 leaves it out, so both factors become 28.
  float loss = 0.0f;  // the loss rules' velocity factor when it is not s
};

// Default parameters: inertia gain, elastance, resistance, viscous term, bed
// conductance, velocity factor, bed weight.
constexpr ParameterRow kDefaultParameters[] = {
    {1, 15.0f, 0.5f, 0.02f, 0.05f, 1.0f, 0.15f, 1.0f},
    {2, 7.5f, 0.5f, 0.005f, 0.05f, 1.0f, 0.18f, 1.0f},
    {4, 0.087f, 144.0f, 0.13f, 0.012f, 0.0001f, 3.5f, 1.0f},
    {6, 0.02f, 250.0f, 0.25f, 0.05f, 0.012f, 25.0f, 0.02f},
    {8, 0.188f, 48.0f, 0.13f, 0.018f, 0.005f, 5.0f, 1.0f},
    {10, 0.03f, 100.0f, 0.25f, 0.05f, 0.01f, 15.0f, 0.04f},
    {12, 0.67f, 5.0f, 8.0f, 0.05f, 0.02f, velocity_base::kVertebral, 1.0f, velocity_base::kVertebralLoss},
    {14, 0.22f, 7.5f, 0.05f, 0.05f, 0.08f, 1.0f, 0.2f},
    {16, 0.0014f, 3915.0f, 1.25f, 0.0067f, 0.0015f, 160.0f, 1.0f},
    {18, 0.1f, 5.0f, 8.5f, 0.05f, 0.2f, 12.5f, 1.0f},
    {20, 1.1f, 0.2f, 0.5f, 0.05f, 0.2f, velocity_base::kBasilar, 1.0f, velocity_base::kBasilarLoss},
    {22, 0.22f, 33.0f, 0.2f, 0.3f, 1.0f, velocity_base::kP1, 1.0f},
    {24, 0.08f, 0.035f, 1.0f, 0.25f, 0.016f, velocity_base::kP2, 0.05f, velocity_base::kP2Loss},
    {26, 0.1f, 0.0f, 15.0f, 0.0f, 0.0f, 100.0f, 1.0f},
    {28, 1.1f, 5.0f, 0.4f, 0.05f, 0.2f, 8.0f, 1.0f},
    {30, 1.1f, 5.0f, 0.4f, 0.05f, 0.2f, 10.0f, 1.0f},
    {32, 1.1f, 5.0f, 1.5f, 0.05f, 0.2f, 11.0f, 1.0f},
    {34, 0.08f, 0.035f, 0.4f, 0.25f, 0.056f, 20.0f, 0.07f},
    {36, 0.22f, 33.0f, 0.7f, 0.3f, 1.0f, velocity_base::kA1, 1.0f, velocity_base::kA1Loss},
    {38, 0.2f, 0.0f, 15.0f, 0.0f, 0.0f, 100.0f, 1.0f},
    {40, 0.08f, 0.035f, 1.0f, 0.25f, 0.016f, 45.0f, 0.05f},
    {42, 0.08f, 0.035f, 0.35f, 0.25f, 0.6f, 15.0f, 0.035f},
    {44, 0.08f, 0.035f, 0.35f, 0.25f, 0.6f, 12.0f, 0.035f},
    {46, 0.08f, 0.035f, 1.0f, 0.25f, 0.008f, 100.0f, 0.01f},
    {52, 0.08f, 0.035f, 0.4f, 0.25f, 0.056f, 20.0f, 0.07f},
    {54, 0.0047f, 3000.0f, 65.0f, 0.012f, 0.1f, velocity_base::kVertebral, 1.0f},
};

}  // namespace

// Keeps only a pointer to the random source, which must outlive the model. The segment arrays are
// usable from here on, but the heart tables and the Doppler tables wait for InitializeModel.
CirculationModel::CirculationModel(SharedRandom& random) : random_(&random) {
  SetDefaultParameters();
  ClearStateArrays();
}

// The views point at string literals and stay valid for the whole run. An empty result does not
// prove a bad index, because slots 50, 51 and 54 to 57 have empty names too.
std::string_view CirculationModel::SegmentName(int index) {
  if (index < 0 || index >= kSegmentCount) return {};
  return kSegmentNames[static_cast<size_t>(index)];
}

// Each suffix brings its own leading blank, so a caller can append it straight to the number. An
// unknown kind still yields that blank.
std::string_view CirculationModel::UnitSuffix(int kind) {
  switch (kind) {
    case 0:
      return " mmHg";
    case 1:
      return " ml/s";
    case 2:
      return " cm/s";
    case 3:
      return " ml";
    default:
      return " ";
  }
}

// Takes a monitor code, not a slot number: code 4 happens to match the slot of the left CCA, but
// 34, the slot of the left MCA, has no case here and gives 0. A caller cannot tell that 0 from a
// measured zero.
float CirculationModel::MonitoredValue(int code) const {
  switch (code) {
    case 4:
      return pressure[seg::kCcaL];
    case 56:
      // Reads the finished beat, since the extremes of the running beat are still moving.
      return heart.lastBeatMaxVelocity;
    case 57:
      return heart.lastBeatMinVelocity;
    case 60:
      return cerebral.intracranialBloodVolume;
    case 61:
      return cerebral.csfVolume;
    case 63:
      return heart.activePressure;
    case 64:
      return heart.meanAorticPressure;
    case 65:
      return cerebral.icp;
    case 66:
      return cerebral.capnogramCo2;
    case 70:
      return static_cast<float>(heart.heartRate);
    default:
      return 0.0f;
  }
}

// Writes parameters, tone and demand, but no pressures or flows; those belong to ClearStateArrays.
// Zeroing first also wipes whatever a lesion or preset left in a slot without a row.
void CirculationModel::SetDefaultParameters() {
  inertiaGain.fill(0.0f);
  elastance.fill(0.0f);
  resistance.fill(0.0f);
  viscousTerm.fill(0.0f);
  bedConductance.fill(0.0f);
  velocityFactor.fill(0.0f);
  lossFactor.fill(0.0f);
  bedWeight.fill(0.0f);
  // Row order matters at the start of the table: the row for slot 1 also writes slot 2, and the
  // next row then overwrites it, so slot 2 ends with an inertia gain of 7.5, not 15.
  for (const ParameterRow& row : kDefaultParameters) {
    for (int i = row.slot; i <= row.slot + 1; ++i) {
      inertiaGain[i] = row.g;
      elastance[i] = row.e;
      resistance[i] = row.r;
      viscousTerm[i] = row.tv;
      bedConductance[i] = row.k;
      velocityFactor[i] = row.s;
      // Resolves the "same as s" default here, so later code can read lossFactor for every slot
      // without a special case.
      lossFactor[i] = row.loss > 0.0f ? row.loss : row.s;
      bedWeight[i] = row.w;
    }
  }
  // Both arrays are derived from bedWeight, so this loop has to follow the table, and code that
  // changes a weight must update them as well. A weight of 0.05 gives an inverse of 20 and a
  // volume scale of 2.5; a weight of 0 gives 0 for both instead of a division by zero.
  for (int i = 0; i < kSegmentCount; ++i) {
    bedWeightInverse[i] = bedWeight[i] > 0.0f ? 1.0f / bedWeight[i] : 0.0f;
    bedVolumeScale[i] = 50.0f * bedWeight[i];
  }
  // Tone starts equal to its target, so no adjustment is pending after a reset.
  tone.fill(1.0f);
  toneTarget.fill(1.0f);
  closingPressure.fill(8.0f);
  // The general value goes in first; the lines below overwrite it for the lower body, the arms and
  // the ECAs, and would be lost if the fill came after them.
  demand.fill(30.0f);
  demand[seg::kLowerBody] = 25.0f;
  demand[seg::kArmL] = demand[seg::kArmR] = 20.0f;
  demand[seg::kEcaL] = demand[seg::kEcaR] = 50.0f;
}

// Starts the network at rest: with the same 20 mmHg in every slot and no flow, no pressure
// difference drives anything until the heart or a boundary does. ResetModel fills the baroreflex
// delay line with the same 20.
void CirculationModel::ClearStateArrays() {
  pressure.fill(20.0f);
  transmural.fill(20.0f);
  flow.fill(0.0f);
  complianceFlow.fill(0.0f);
  bedFlow.fill(0.0f);
  velocity.fill(0.0f);
  lossVelocity.fill(0.0f);
  volume.fill(0.0f);
  territoryVolume.fill(0.0f);
}

// Full set-up before the first step. It adds to ResetModel what a reset leaves alone: the
// insonated segment, the monitor codes, the panel flags and the tables.
void CirculationModel::InitializeModel() {
  dt = 0.005f;
  ageYears = 25.0f;
  velocityScale = 1.0f;
  // Slot 34 is the left MCA. ResetModel does not touch this or the monitor codes, so a user's
  // choice of vessel survives a reset.
  insonatedSegment = 34;
  monitorCode = {34, 34, 34};
  heart.meanAorticStage1 = heart.meanAorticPressure = 20.0f;
  heart.rightAtrialPressure = 10.0f;
  heart.leftAtrialPressure = 5.0f;
  heart.venousVolume = 400.0f;
  // The three model panels exist from here on.
  interventionsPanelExists = true;
  alarm.exists = true;
  // Replaces heart as a whole, so the model starts from the values the reset leaves, such as a
  // venous volume of 200.
  ResetModel();
  // ResetModel carries these tables over rather than building them, so this call is what later
  // resets depend on.
  BuildHeartTables();
  // The generator is optional. SetDopplerSource only stores the pointer, so a source attached
  // after this point does not get its tables set up here.
  if (doppler_ != nullptr) doppler_->InitDopplerTables();
}

// Returns parameters, state, lesions and interventions to their defaults. Each nested record is
// replaced by a fresh one, so a new member resets by itself; one that must survive has to be saved
// before the assignment and put back after it.
void CirculationModel::ResetModel() {
  SetDefaultParameters();

  // Scalars of the network.
  dt = 0.005f;
  ageYears = 25.0f;
  velocityScale = 1.0f;
  beatStep = 0;

  // Heart and systemic circulation. The contractility target survives a reset.
  const float contractilityTarget = heart.contractilityTarget;
  // The tables live inside Heart, whose defaults are all zeros. Without these copies the
  // assignment below would blank them, and nothing in this function rebuilds them.
  const std::array<float, 64> kick = heart.kickTable;
  const std::array<float, 128> activation = heart.activationTable;
  heart = Heart{};
  heart.contractilityTarget = contractilityTarget;
  heart.kickTable = kick;
  heart.activationTable = activation;
  // Matches the starting pressure in ClearStateArrays. Left at zero, the line would hand the
  // reflex about 3 s of samples at 0 mmHg.
  heart.delayLine.fill(20.0f);
  // The slow step reads the set point back from its slider, so the slider
  // carries the default too.
  cardiovascularPanel.abpSetPoint = static_cast<int>(heart.abpTarget);
  cardiovascularPanel.autoHeart = cardiovascularPanel.autoResistance = cardiovascularPanel.autoVenous = true;
  ++cardiovascularPanel.revision;

  // Cerebral regulation. The two countdowns keep their rhythm.
  const int slowCountdown = cerebral.slowCountdown;
  // With 3 left on a countdown, 3 are still left after the reset; Cerebral{} alone would set both
  // back to 10.
  const int checkCountdown = cerebral.checkCountdown;
  cerebral = Cerebral{};
  cerebral.slowCountdown = slowCountdown;
  cerebral.checkCountdown = checkCountdown;
  // A fresh Cerebral holds zeros here, which would describe territories without any perfusion or
  // viability.
  cerebral.smoothedPerfusion.fill(100.0f);
  cerebral.viability.fill(40.0f);
  if (alarm.shown) {
    alarm.shown = false;
    ++alarm.revision;
    // Reached only when an alarm was showing, so an ordinary reset sends no notice. The call comes
    // in the middle of the reset: lesions and segment arrays still hold their old values while the
    // host handles it.
    if (host_ != nullptr) host_->AlarmChanged();
  }

  // Pathology and interventions.
  pathology = Pathology{};
  // Some defaults in Pathology repeat the parameter table, for example 0.13 and 0.087 for the CCA,
  // 0.7 for the A1s and 15 for the communicating arteries. A change to those rows has to be made
  // there too.
  interventions = Interventions{};
  // Agrees with the volumeBalance of 100 and adrenergicLevel of 0 in the fresh Interventions
  // record, so panel and model start in step.
  interventionsPanel.volumeSlider = 100;
  interventionsPanel.adrenergicSlider = 0;
  // The bolus box shows the amount an injection takes.
  interventionsPanel.bolusAmount = interventions.bolusAmount;
  // A "Force" box still checked re-applies its target at the next poll.
  interventionsPanel.storedVentilationTarget = 0;
  ++interventionsPanel.revision;

  ClearStateArrays();
  // These four figures equal the member defaults in the header. Being assigned last, they win if
  // the two ever differ.
  heart.venousVolume = 200.0f;
  heart.venousReturn = 100.0f;
  cerebral.csfVolume = 50.0f;
  cerebral.intracranialBloodVolume = 0.0f;
}

}  // namespace sonavi::model
