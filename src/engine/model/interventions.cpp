// Interventions and maneuvers: the poll of the interventions panel's controls,
// the command operations, the patient cases and the panel's captions.
//
// Every operation that sets something the poll or the slow loop reads back
// from a control record also moves that control, so that the next poll keeps
// the effect instead of undoing it.
//
// [SECTION] Panel poll and the list of maneuvers
// [SECTION] Cuffs, eyes, ventilation, catecholamines, volume
// [SECTION] Arterial pressure
// [SECTION] ICP and CSF
// [SECTION] Fluctuations, murmur, speed-up, patient cases
// [SECTION] Panel input and captions

#include <algorithm>
#include <string_view>

#include "model/circulation_model.h"

namespace sonavi::model {

namespace {

// Captions of the interventions panel.
constexpr std::string_view kNormalRespiration = "Normal Respiration";
constexpr const char* kVentilateFormat = "Ventilate to: %d mmHg  EtPCO2";
constexpr const char* kVolumeBalanceFormat = "Volume Balance : %s%d%%";
constexpr std::string_view kFibrillation = "Left Ventricular Fibrillation";
constexpr std::string_view kNoStimulation = "No Ardrenergic Stim";
constexpr std::string_view kModerateStimulation = "Mod. Catechol. Infusion";
constexpr std::string_view kFullStimulation = "Full Catechol. Infusion";

// The timer bar's list of active maneuvers; the blanks separate the entries.
constexpr std::string_view kCcaCompressionText = "CCA Compression    ";
constexpr std::string_view kEyesClosedText = "Eyes Closed    ";
constexpr std::string_view kArmCuffText = "Arm Cuff Inflated    ";
constexpr std::string_view kThighCuffsText = "Thigh Cuffs Inflated    ";
constexpr std::string_view kHypervolemicText = "Hypervolemic Therapy   ";
constexpr std::string_view kHypovolemicText = "Patient Hypovolemic   ";
constexpr std::string_view kCatecholamineText = "Catecholamine Infusion   ";
// The volume balances (percent) beyond which the list names the volume state.
constexpr int kHypervolemicAbove = 110, kHypovolemicBelow = 90;

constexpr float kNormalPaco2 = 38.0f;      // mmHg
constexpr float kEyesClosedFactor = 0.8f;  // visual stimulation with the eyes closed
constexpr float kEyesThreshold = 0.95f;
constexpr int kFibrillationPolls = 150;  // 12 s of model time at 8 calls per poll

// Volume balances at or beyond 200 would make the blood-viscosity factor 0 or
// negative; extreme values would overflow the preset arithmetic.
constexpr int kMinVolumeBalance = 1, kMaxVolumeBalance = 199;

void WriteVentilationCaption(InterventionControls& panel) {
  if (panel.forceVentilation) {
    panel.ventilationCaption.Format(kVentilateFormat, -panel.ventilationSlider);
  } else {
    panel.ventilationCaption.Assign(kNormalRespiration);
  }
}

void WriteVolumeCaption(InterventionControls& panel) {
  const int excess = panel.volumeSlider - 100;
  panel.volumeCaption.Format(kVolumeBalanceFormat, excess > 0 ? "+" : "", excess);
}

void WriteHeartStimCaption(InterventionControls& panel) {
  const int p = panel.adrenergicSlider;
  if (panel.ventricularFibrillation) {
    panel.heartStimCaption.Assign(kFibrillation);
  } else if (p < 2) {
    panel.heartStimCaption.Assign(kNoStimulation);
  } else if (p <= 6) {
    panel.heartStimCaption.Assign(kModerateStimulation);
  } else {
    panel.heartStimCaption.Assign(kFullStimulation);
  }
}

}  // namespace

// [SECTION] Panel poll and the list of maneuvers

void CirculationModel::PollInterventionsPanel() {
  InterventionControls& panel = interventionsPanel;
  Interventions& iv = interventions;
  bool wrote = false;

  // 1. Arm cuffs.
  iv.armCuff[0] = panel.armCuffLeft;
  iv.armCuff[1] = panel.armCuffRight;

  // 2. Thigh cuffs.
  if (panel.legCuffs != iv.legCuffs) SetLegCuffs(panel.legCuffs ? 1 : 0);

  // 3. Catecholamines.
  if (panel.adrenergicSlider != iv.adrenergicLevel) {
    iv.adrenergicLevel = panel.adrenergicSlider;
    SetPatient(patientCode, 0);
    WriteHeartStimCaption(panel);
    wrote = true;
  }

  // 4. Ventricular fibrillation ends by itself.
  iv.ventricularFibrillation = panel.ventricularFibrillation;
  if (iv.ventricularFibrillation) {
    if (++iv.fibrillationPolls >= kFibrillationPolls) {
      panel.ventricularFibrillation = false;
      iv.ventricularFibrillation = false;
      iv.fibrillationPolls = 0;
      WriteHeartStimCaption(panel);
      wrote = true;
    }
  } else {
    iv.fibrillationPolls = 0;
  }

  // 5. Eyes.
  float& stimulation = cerebral.visualStimulation;
  if (stimulation > kEyesThreshold && panel.eyesClosed) {
    stimulation = kEyesClosedFactor;
  } else if (stimulation < kEyesThreshold && !panel.eyesClosed) {
    stimulation = 1.0f;
  }

  // 6. CSF bolus, in ml.
  if (panel.bolusRequest != 0) {
    iv.bolusRequest = panel.bolusRequest > 0 ? 1 : -1;
    panel.bolusRequest = 0;
    wrote = true;
  }
  if (iv.bolusRequest != 0) {
    // A withdrawal takes at most what there is.
    cerebral.csfVolume =
        std::max(cerebral.csfVolume + static_cast<float>(iv.bolusRequest * iv.bolusAmount), 0.0f);
    iv.bolusRequest = 0;
  }

  // 7. Volume balance.
  if (panel.volumeSlider != iv.volumeBalance) {
    panel.volumeSlider = std::clamp(panel.volumeSlider, kMinVolumeBalance, kMaxVolumeBalance);
    iv.volumeBalance = panel.volumeSlider;
    SetPatient(patientCode, 0);
    WriteVolumeCaption(panel);
    wrote = true;
  }

  // 8. Forced ventilation: the target PaCO2 is minus the slider position.
  if (panel.forceVentilation) {
    iv.ventilationForced = true;
    const int target = -panel.ventilationSlider;
    if (target != panel.storedVentilationTarget) {
      panel.storedVentilationTarget = target;
      iv.ventilationTarget = static_cast<float>(target);
      cerebral.targetPaco2 = static_cast<float>(target);
      WriteVentilationCaption(panel);
      wrote = true;
    }
  }
  if (panel.ventilationChanged) {
    if (!panel.forceVentilation) {
      iv.ventilationForced = false;
      iv.ventilationTarget = kNormalPaco2;
      cerebral.targetPaco2 = kNormalPaco2;
      panel.ventilationSliderShown = false;
      WriteVentilationCaption(panel);
    }
    panel.ventilationChanged = false;
    panel.storedVentilationTarget = 0;
    wrote = true;
  }

  if (wrote) ++panel.revision;
}

void CirculationModel::DescribeActiveInterventions(FixedText<256>& out) const {
  out.Clear();
  if (pathology.ccaCompressed[0] || pathology.ccaCompressed[1]) out.Append(kCcaCompressionText);
  if (cerebral.visualStimulation < 0.99f) out.Append(kEyesClosedText);
  if (interventions.armCuff[0] || interventions.armCuff[1]) out.Append(kArmCuffText);
  if (interventions.legCuffs) out.Append(kThighCuffsText);
  if (interventions.volumeBalance > kHypervolemicAbove) out.Append(kHypervolemicText);
  if (interventions.volumeBalance < kHypovolemicBelow) out.Append(kHypovolemicText);
  if (interventions.adrenergicLevel > 0) out.Append(kCatecholamineText);
}

// [SECTION] Cuffs, eyes, ventilation, catecholamines, volume

void CirculationModel::SetLegCuffs(int n) {
  const bool on = n != 0;
  const bool was = interventions.legCuffs;
  interventions.legCuffs = on;
  // The release test: the lower body refills from the arteries and the
  // arterial pressure drops. Releasing cuffs that were not inflated does nothing.
  if (was && !on) {
    heart.smoothedVenousTone -= 4.0f;
    volume[seg::kLowerBody] = -40.0f;
  }
  interventionsPanel.legCuffs = on;
  if (was != on) ++interventionsPanel.revision;
}

void CirculationModel::SetArmCuff(int side, bool on) {
  if (side != 0 && side != 1) return;
  interventions.armCuff[side] = on;
  (side == 0 ? interventionsPanel.armCuffLeft : interventionsPanel.armCuffRight) = on;
  ++interventionsPanel.revision;
}

void CirculationModel::SetVisualStimulation(int n) {
  if (n <= 50 || n >= 200) return;
  cerebral.visualStimulation = static_cast<float>(n) / 100.0f;
  const bool closed = cerebral.visualStimulation < kEyesThreshold;
  interventionsPanel.eyesClosed = closed;
  ++interventionsPanel.revision;
}

void CirculationModel::ForceVentilation(int n) {
  const int target = std::clamp(n, 16, 75);  // mmHg EtCO2
  InterventionControls& panel = interventionsPanel;
  panel.forceVentilation = true;
  panel.ventilationSlider = -target;
  panel.ventilationSliderShown = true;
  panel.storedVentilationTarget = target;
  interventions.ventilationForced = true;
  interventions.ventilationTarget = static_cast<float>(target);
  cerebral.targetPaco2 = static_cast<float>(target);
  WriteVentilationCaption(panel);
  ++panel.revision;
}

void CirculationModel::SetInspiredCo2(int n) {
  cerebral.inspiredCo2Setting = std::clamp(n, 0, 50);
}

void CirculationModel::SetAdrenergic(int n) {
  const int level = std::min(n, 20);
  interventionsPanel.adrenergicSlider = level;
  interventions.adrenergicLevel = level;
  SetPatient(patientCode, 0);
  WriteHeartStimCaption(interventionsPanel);
  ++interventionsPanel.revision;
}

void CirculationModel::SetVolumeBalance(int n) {
  const int balance = n == 0 ? 100 : std::clamp(n, kMinVolumeBalance, kMaxVolumeBalance);
  interventionsPanel.volumeSlider = balance;
  interventions.volumeBalance = balance;
  SetPatient(patientCode, 0);
  WriteVolumeCaption(interventionsPanel);
  ++interventionsPanel.revision;
}

void CirculationModel::SetVolumeOffset(int n) {
  if (n < -30 || n > 30) return;
  interventions.volumeOffset = static_cast<float>(n);  // mmHg added to the venous driving pressure
}

// [SECTION] Arterial pressure

void CirculationModel::SetAbpTarget(int n) {
  if (n < 40 || n > 160) return;
  heart.abpTarget = static_cast<float>(n);
  // The slow loop reads the target back from the slider.
  cardiovascularPanel.abpSetPoint = n;
  ++cardiovascularPanel.revision;
}

void CirculationModel::SetBaroreflexAuto(bool on) {
  CardiovascularControls& panel = cardiovascularPanel;
  panel.autoHeart = panel.autoResistance = panel.autoVenous = on;
  ++panel.revision;
}

void CirculationModel::ForcePressure(int n) {
  Heart& h = heart;
  float& forced = interventions.forcedPressure;  // mmHg, 0 = off
  if (n == 0) {
    // Back to normal regulation through a reset at the next beat start.
    forced = 0.0f;
    resetRequest = 2;
    BeginTimedSpeedUp(30);
    return;
  }
  if (n > 10) {
    forced = static_cast<float>(n);
    // A fast and strong reflex holds the forced pressure.
    h.heartRateGain = 0.0f;
    h.contractilityRate = 0.028f;
    h.contractilityGain = 5.0f;
    h.resistanceRate = 0.016f;
    h.resistanceGain = 5.0f;
    h.venousRate = 0.016f;
    h.venousGain = 0.64f;
  } else {
    // Small steps move blood in or out and nudge the forced value.
    const float step = static_cast<float>(n);
    h.venousVolume = std::max(h.venousVolume + (n > 0 ? 60.0f : 25.0f) * step, 0.0f);
    forced += step;
    h.abpTarget = std::max(forced, 60.0f);
    cardiovascularPanel.abpSetPoint = static_cast<int>(h.abpTarget);
    ++cardiovascularPanel.revision;
  }
  if (forced > 200.0f) {
    forced = 200.0f;
    if (host_ != nullptr) host_->Beep();
    return;
  }
  if (forced < 20.0f) {
    forced = 20.0f;
    if (host_ != nullptr) host_->Beep();
  }
  h.venousTone = h.venousToneTarget = forced / 10.0f;
}

// [SECTION] ICP and CSF

void CirculationModel::SetIcpTarget(int n) {
  int target = n;
  int countdown = n > 20 ? 4000 : 2000;  // integration steps
  if (n < -5) {
    target = -5;
    countdown = 2000;
  } else if (n > 150) {
    target = 150;
    countdown = 4000;
  }
  cerebral.icpTarget = static_cast<float>(target);
  cerebral.settlingCountdown = countdown;
  SetIcpDirectly(cerebral.icpTarget);
}

void CirculationModel::SetSinusPressure(int n) {
  cerebral.sinusPressure = static_cast<float>(std::clamp(n, -5, 150));
}

void CirculationModel::SetCsfOutflowConductance(int n) {
  cerebral.csfOutflowConductance = static_cast<float>(std::clamp(n, 2, 200)) * 0.001f / 100.0f;
}

void CirculationModel::SetCsfProduction(int n) {
  cerebral.csfProduction = static_cast<float>(std::clamp(n, 20, 2000)) * 0.002f / 100.0f;
}

void CirculationModel::SetPviIndex(int n) {
  cerebral.pviCoefficient = static_cast<float>(n) / 100.0f * 0.1f;
  pathology.pviType = n >= 200 ? 2 : (n > 125 ? 1 : 0);
  SetIcpDirectly(cerebral.icp);
}

void CirculationModel::AddCsfVolume(int n) {
  if (n <= -25 || n >= 25) return;
  cerebral.csfVolume =
      std::max(cerebral.csfVolume + static_cast<float>(n), 0.0f);  // ml, at most what there is
}

// [SECTION] Fluctuations, murmur, speed-up, patient cases

void CirculationModel::SetFluctuations(int bits) {
  heart.abpFluctuations = (bits & 1) != 0;
  heart.cerebralBWaves = (bits & 2) != 0;
}

void CirculationModel::SetMusicalMurmur(int n) {
  if (n < 0 || n > 100) return;
  interventions.musicalMurmur = n;
}

void CirculationModel::StartTimedSpeedUp(int n) {
  if (n <= 10 || n >= 600) return;
  BeginTimedSpeedUp(n);
}

void CirculationModel::ApplyCase(int n) {
  Heart& h = heart;
  switch (n) {
    case 1:
      SetPatient(3 | kResetBit, 30);
      break;
    case 2:
      SetPatient(1 | kResetBit, 30);
      break;
    case 3:
      SetPatient(7 | kResetBit, 30);
      ApplyAgePreset(3);
      break;
    case 100:
      h.baseHeartRate = 70;
      h.baseResistance = 100.0f;
      h.venousToneTarget = 12.0f;
      h.contractilityTarget = 125.0f;
      break;
    case 101:
      h.baseHeartRate = 100;
      h.baseResistance = 50.0f;
      h.venousToneTarget = 20.0f;
      h.contractilityTarget = 195.0f;
      break;
    case 102:
      h.venousToneTarget = -1.0f;
      h.venousGain = 0.0f;
      break;
    case 201:
      h.baseHeartRate = 140;
      h.baseResistance = 25.0f;
      h.venousToneTarget = 30.0f;
      h.contractilityTarget = 200.0f;
      h.venousReturnConductance = 75.0f;
      resistance[seg::kLeftVentricle] = 0.01f;  // mitral
      break;
    default:
      break;
  }
}

void CirculationModel::ApplyAgePreset(int k) {
  Heart& h = heart;
  const float age = static_cast<float>(k);
  const float stiffness = 1.0f + 0.25f * age;
  h.stiffnessTarget = stiffness;
  h.heartSizeFactor = stiffness;
  h.aorticViscousTerm = 0.05f / (stiffness * stiffness);
  h.abpTarget = 95.0f + 10.0f * age;
  h.baseResistance = 100.0f + 10.0f * age;
  h.contractilityTarget = 125.0f + 7.5f * age;
  cardiovascularPanel.abpSetPoint = static_cast<int>(h.abpTarget);
  ++cardiovascularPanel.revision;
}

// [SECTION] Panel input and captions

int CirculationModel::EnterBolusAmount(int n) {
  if (n < 0) return 1;   // "Negative Values not Allowed"
  if (n > 10) return 2;  // "Malpractice Warning"
  if (n >= 1) {
    interventions.bolusAmount = n;
    interventionsPanel.bolusAmount = n;
    ++interventionsPanel.revision;
  }
  return 0;
}

void CirculationModel::RefreshInterventionCaptions() {
  InterventionControls& panel = interventionsPanel;
  WriteVentilationCaption(panel);
  WriteVolumeCaption(panel);
  WriteHeartStimCaption(panel);
  ++panel.revision;
}

}  // namespace sonavi::model
