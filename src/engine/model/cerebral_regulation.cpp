// Slow physiology around the vessel network: respiration and CO2,
// autoregulation, peripheral tone, ICP and CSF, fluctuations, and the
// ischemia and infarction check behind the patient alarm.

#include <algorithm>
#include <cmath>

#include "model/circulation_model.h"

namespace sonavi::model {

namespace {

constexpr std::array<int, 8> kAutoregulatedTerritories = {seg::kMcaL,       seg::kMcaR,      seg::kAcaL,
                                                          seg::kAcaR,       seg::kPcaL,      seg::kPcaR,
                                                          seg::kBrainstemL, seg::kBrainstemR};
constexpr std::array<int, 5> kPeripheralBeds = {seg::kEcaL, seg::kEcaR, seg::kArmL, seg::kArmR,
                                                seg::kLowerBody};

float ClosingPressure(float tone) {
  return tone > 0.2f ? 22.0f / tone - 11.0f : 100.0f;
}

// Four territories' tones side by side.
typedef float ToneLanes __attribute__((vector_size(16)));
typedef int ToneMask __attribute__((vector_size(16)));

inline ToneLanes Same(float x) {
  return ToneLanes{x, x, x, x};
}
// c ? a : b per lane (c is all ones or all zeros).
inline ToneLanes Pick(ToneMask c, ToneLanes a, ToneLanes b) {
  return reinterpret_cast<ToneLanes>((c & reinterpret_cast<ToneMask>(a)) |
                                     (~c & reinterpret_cast<ToneMask>(b)));
}
// std::clamp(v, lo, hi) per lane, bit for bit.
inline ToneLanes Clamp(ToneLanes v, float lo, float hi) {
  const ToneLanes x = Pick(v < Same(lo), Same(lo), v);
  return Pick(Same(hi) < x, Same(hi), x);
}

}  // namespace

void CirculationModel::RespirationStep() {
  Cerebral& c = cerebral;
  c.respiratoryPhase += c.phaseIncrement + c.respiratoryNoise / 100.0f;
  if (c.respiratoryPhase > 70.0f) c.respiratoryPhase = 0.0f;
  // Strong negative noise at a very low ventilation can push the phase
  // below 0; the waveform then holds its first entry.
  const int index = std::clamp(static_cast<int>(c.respiratoryPhase), 0, 127);
  const float t = heart.activationTable[index];  // ~0 in inspiration, ~1 in expiration
  if (t < 0.1f) {
    c.inspiredCo2Level += (static_cast<float>(c.inspiredCo2Setting) - c.inspiredCo2Level) *
                          (c.inspiredCo2Rate * 70.0f / c.paco2);
  }
  c.capnogramCo2 += 0.03f * (c.inspiredCo2Level + (c.paco2 - c.inspiredCo2Level) * t - c.capnogramCo2);
}

void CirculationModel::UpdateAutoregulation() {
  // The eight territories in two groups of four lanes. Their tones sit at
  // the thresholds for long spells, where branches would be mispredicted;
  // every lane does the scalar rule's IEEE operations in its order.
  cerebral.visualStimulation = std::clamp(cerebral.visualStimulation, 0.75f, 1.25f);
  const float stimulation = cerebral.visualStimulation;
  for (int g = 0; g < 2; ++g) {
    ToneLanes d, bed, target, current;
    for (int l = 0; l < 4; ++l) {
      const int i = kAutoregulatedTerritories[static_cast<size_t>(4 * g + l)];
      d[l] = demand[i];
      bed[l] = bedFlow[i];
      target[l] = toneTarget[i];
      current[l] = tone[i];
    }
    if (g == 1) d *= ToneLanes{stimulation, stimulation, 1.0f, 1.0f};  // the PCAs; x 1 changes no bit
    ToneLanes err = d - bed;
    err = Pick(target > Same(0.9f), err + Same(8.0f) * (Same(0.9f) - target), err);
    target = Clamp(target + Same(0.0075f * 0.01f) * err, 0.2f, 1.7f);
    ToneLanes h = target - current;
    h = Pick(target > Same(1.4f), h * Same(0.5f), h);
    h = Pick(target > Same(1.5f), h * Same(0.5f), h);
    current += Pick(target > Same(1.6f), Same(0.0075f) * h / Same(2.0f), Same(0.0075f) * h);
    current = Clamp(current, 0.2f, 1.7f);
    const ToneLanes closing = Pick(current > Same(0.2f), Same(22.0f) / current - Same(11.0f), Same(100.0f));
    for (int l = 0; l < 4; ++l) {
      const int i = kAutoregulatedTerritories[static_cast<size_t>(4 * g + l)];
      toneTarget[i] = target[l];
      tone[i] = current[l];
      closingPressure[i] = closing[l];
    }
  }
}

void CirculationModel::UpdatePeripheralTone(int i) {
  toneTarget[i] =
      std::clamp(toneTarget[i] + (demand[i] - bedFlow[i] * bedWeightInverse[i]) * 0.01f * 0.02f, 0.25f, 7.0f);
  tone[i] = std::clamp(tone[i] + 0.01f * (toneTarget[i] - tone[i]), 0.1f, 5.0f);
  closingPressure[i] = ClosingPressure(tone[i]);
  if (i == seg::kLowerBody) velocity[seg::kLowerBodyTone] = 10.0f * tone[seg::kLowerBody];
}

float CirculationModel::IcpOfVolume(float totalVolume) const {
  const float w = totalVolume - 50.0f;
  const float p = std::exp((w - 15.0f) * cerebral.pviCoefficient) + 0.15f * w;
  return std::clamp(p, -10.0f, 160.0f);
}

namespace {
// No CSF volume is below none (ml).
constexpr float kMinCsfVolume = 0.0f;

// The direct ICP setting and a CSF bolus change the CSF volume at once, and
// the pressure-volume curve turns that into an ICP step of up to 150 mmHg
// within one integration step. The territories' compliance answers a step
// of the transmural pressure with a squeeze of their whole volume change
// into that step, driving flows backwards through the ICAs and the basilar
// artery at thousands of cm/s. No real ICP moves that fast; the ICP follows
// its curve at no more than this many mmHg per integration step (160 mmHg
// in 0.4 s), far faster than any pulsation or plateau wave.
constexpr float kIcpStepLimit = 2.0f;

float IcpSlewed(float icp, float target) {
  return std::clamp(target, icp - kIcpStepLimit, icp + kIcpStepLimit);
}
}  // namespace

void CirculationModel::IntracranialStep() {
  Cerebral& c = cerebral;
  const float compliantVolume = territoryVolume[seg::kMcaL] + territoryVolume[seg::kMcaR] +
                                territoryVolume[seg::kAcaL] + territoryVolume[seg::kAcaR] +
                                territoryVolume[seg::kPcaL] + territoryVolume[seg::kPcaR];
  c.territoryVolumeLag += 2.0f * dt * (compliantVolume - c.territoryVolumeLag);
  const float baseVolume = c.territoryVolumeLag * c.cbvGain + 25.0f;
  // With the ICP above the arterial pressure the territories empty and the
  // lagged volume sum falls far enough to take the sum below 0; a collapsed
  // bed holds no blood rather than a negative amount.
  c.intracranialBloodVolume =
      std::max((tone[seg::kMcaL] + tone[seg::kMcaR]) * bedVolumeScale[seg::kMcaL] +
                   (tone[seg::kAcaL] + tone[seg::kAcaR]) * bedVolumeScale[seg::kAcaL] +
                   (tone[seg::kPcaL] + tone[seg::kPcaR]) * bedVolumeScale[seg::kPcaL] + baseVolume,
               0.0f);
  c.icp = IcpSlewed(c.icp, IcpOfVolume(c.intracranialBloodVolume + c.csfVolume));
  if (c.settlingCountdown > 0) {
    --c.settlingCountdown;
    c.csfVolume = std::max(c.csfVolume + 0.01f * (c.icpTarget - c.icp), kMinCsfVolume);
  }
}

void CirculationModel::SetIcpDirectly(float target) {
  Cerebral& c = cerebral;
  float p = IcpOfVolume(c.intracranialBloodVolume + c.csfVolume);
  for (int round = 0; std::fabs(p - target) > 5.0f && round < 10000; ++round) {
    c.csfVolume += (target - p) / 100.0f;
    p = IcpOfVolume(c.intracranialBloodVolume + c.csfVolume);
  }
  // The pressure-volume curve asks for a negative CSF volume below an ICP of
  // about 0; there is no such volume, so the CSF volume stops at 0 (the ICP
  // then at the value an empty CSF space gives).
  c.csfVolume = std::clamp(c.csfVolume, kMinCsfVolume, 100.0f);
}

void CirculationModel::SlowStep() {
  Cerebral& c = cerebral;

  // 1. Smoothing of the heart's set points.
  HeartSlowStep();

  // 2. CSF production and outflow; outflow also rises when the ICP exceeds
  // the cerebral arterial pressure.
  float outflow = std::max((c.icp - c.sinusPressure) * c.csfOutflowConductance, 0.0f);
  const float arterial = std::max(pressure[seg::kMcaL], pressure[seg::kMcaR]);
  if (c.icp - arterial > 2.0f) outflow += (c.icp - arterial) * 10.0f * 0.001f;
  if (pathology.traumaGrade >= 3 && c.icp < 40.0f) c.csfVolume += 0.5f;
  if (c.csfDynamics) c.csfVolume = std::max(c.csfVolume + (c.csfProduction - outflow) * 0.1f, kMinCsfVolume);

  // 3. Extracranial beds.
  for (int i : kPeripheralBeds) UpdatePeripheralTone(i);

  // 4. Chemoreflex: a PI controller on the arterial CO2.
  const float g = std::max(c.paco2 - 15.0f, 5.0f);
  const float f = 25.0f / g;
  const float error = c.targetPaco2 - c.paco2;
  c.ventilationIntegral = std::clamp(c.ventilationIntegral - c.chemoIntegralGain * error * f, 4.0f, 80.0f);
  c.ventilationDrive = std::clamp(
      c.ventilationIntegral - c.chemoProportionalGain * error * f + c.respiratoryNoise, 6.0f, 80.0f);

  // 5. Arterial CO2 follows the ventilation and the inspired CO2.
  const float x = 1600.0f / (c.ventilation + 20.0f) + 5.0f - c.paco2 + 0.4f * c.inspiredCo2Level;
  c.paco2 += x > 0.0f ? 0.005f * x : 0.01f * x;

  // 6. CO2 reactivity of the cerebral demand.
  const float cerebralDemand = std::max(14.0f * std::exp(0.032f * c.paco2) + c.bWaveNoise, 20.0f);
  for (int i : kAutoregulatedTerritories) demand[i] = cerebralDemand;

  // 7. Baroreflex.
  BaroreflexSlowStep();

  // 8. Fluctuations; the random draws come in this order.
  if (heart.abpFluctuations) {
    const float r = static_cast<float>(random_->NextSigned8());
    heart.contractilityNoise =
        std::clamp(heart.contractilityNoise - 0.025f * (heart.contractilityNoise - 0.5f * r), -20.0f, 20.0f);
  } else {
    heart.contractilityNoise = 0.0f;
  }
  if (!interventions.ventilationForced && heart.respiratoryFluctuations) {
    const float r = static_cast<float>(random_->NextSigned8());
    c.respiratoryNoise =
        std::clamp(c.respiratoryNoise - 0.025f * (c.respiratoryNoise - 0.2f * r), -10.0f, 10.0f);
  } else {
    c.respiratoryNoise = 0.0f;
  }

  // 9. About once a model second.
  if (--c.checkCountdown <= 0) {
    c.checkCountdown = 10;
    IschemiaCheck();
    if (heart.cerebralBWaves) {
      const float r = static_cast<float>(random_->NextSigned8());
      c.bWaveNoise = std::clamp(c.bWaveNoise - 0.05f * (c.bWaveNoise - 0.2f * r), -20.0f, 20.0f);
    } else {
      c.bWaveNoise = 0.0f;
    }
  }

  // 10. Emboli from a carotid stenosis.
  UpdateEmbolusMask();
}

void CirculationModel::IschemiaCheck() {
  Cerebral& c = cerebral;
  if (speedUpCountdown > 1) --speedUpCountdown;
  if (!alarm.exists) return;

  // Bits from bit 7 down: ACA left, ACA right, MCA left, MCA right, PCA
  // left, PCA right, brainstem left, brainstem right.
  static constexpr std::array<int, kTerritoryCount> kOrder = {0, 4, 1, 5, 2, 6, 3, 7};
  int ischemia = 0;
  int infarction = 0;
  for (int k : kOrder) {
    c.smoothedPerfusion[k] += 0.2f * (c.perfusion[k] - c.smoothedPerfusion[k]);
    ischemia = 2 * ischemia + (c.smoothedPerfusion[k] < 24.0f ? 1 : 0);
    infarction *= 2;
    const float e = c.smoothedPerfusion[k] - 18.0f;
    if (e < 0.0f || (e > 0.0f && c.viability[k] < 40.0f)) {
      c.viability[k] = std::clamp(c.viability[k] + 0.008f * e, 0.0f, 40.0f);
      if (c.viability[k] < 10.0f) {
        infarction += 1;
        c.alarmRaised = true;
        if (c.viability[k] < 5.0f) c.viability[k] = 0.0f;
      }
    }
  }

  if (alarm.shown && ischemia != 0 && c.beepCount < 10) {
    if (host_ != nullptr) host_->Beep();
    ++c.beepCount;
  }
  if (ischemia == c.storedIschemiaBits && infarction == c.accumulatedInfarctionBits) return;

  alarm.shown = false;
  BuildAlarmText(ischemia, infarction, alarm.text);
  if ((ischemia != 0 || c.accumulatedInfarctionBits != 0) && alarm.warningEnabled) alarm.shown = true;
  ++alarm.revision;
  if (host_ != nullptr) host_->AlarmChanged();
  c.accumulatedInfarctionBits |= infarction;
  c.storedIschemiaBits = ischemia;
  c.beepCount = 0;
}

void CirculationModel::SetHypoperfusionWarning(bool enabled) {
  alarm.warningEnabled = enabled;
  if (!enabled) {
    cerebral.alarmRaised = false;
    alarm.shown = false;
  } else if (cerebral.storedIschemiaBits != 0 || cerebral.accumulatedInfarctionBits != 0) {
    alarm.shown = true;
  }
  ++alarm.revision;
  if (host_ != nullptr) host_->AlarmChanged();
}

void CirculationModel::BuildAlarmText(int ischemiaBits, int infarctionBits, FixedText<512>& out) {
  out.Clear();
  // Side word of a vessel pair whose left bit is leftBit and right bit leftBit - 1.
  auto side = [](int bits, int leftBit) -> std::string_view {
    const bool left = (bits >> leftBit) & 1;
    const bool right = (bits >> (leftBit - 1)) & 1;
    if (left && right) return "Both ";
    if (left) return "Left ";
    if (right) return "Right ";
    return {};
  };
  auto territoryLine = [&](int bits, int leftBit, std::string_view vessel, std::string_view kind) {
    const std::string_view s = side(bits, leftBit);
    if (s.empty()) return;
    out.Append(s);
    out.Append(vessel);
    out.Append("territories ");
    out.Append(kind);
    out.Append("\r\n");
  };
  auto brainstemLine = [&](int bits, std::string_view kind) {
    if ((bits & 3) == 0) return;
    out.Append("Brainstem and Cerebellar ");
    out.Append(kind);
    out.Append("\r\n");
  };
  territoryLine(infarctionBits, 7, "ACA ", "infarction ");
  territoryLine(ischemiaBits, 7, "ACA ", "ischemia ");
  territoryLine(infarctionBits, 5, "MCA ", "infarction ");
  territoryLine(ischemiaBits, 5, "MCA ", "ischemia ");
  territoryLine(ischemiaBits, 3, "PCA ", "ischemia ");
  territoryLine(infarctionBits, 3, "PCA ", "infarction ");
  brainstemLine(ischemiaBits, "ischemia ");
  brainstemLine(infarctionBits, "infarction ");
}

}  // namespace sonavi::model
