// The left heart, the aorta and the systemic bed, the beat start and the
// baroreflex.

#include <algorithm>
#include <cmath>

#include "model/circulation_model.h"

namespace sonavi::model {

namespace {

// Second-order smoothing filter of the heart tables: two half-steps per
// sample; every arithmetic step in single precision.
struct TableFilter {
  float s = 0.0f;
  float y = 0.0f;
  void HalfStep(float x) {
    s = s + 0.6f * (x - y);
    y = y + 0.6f * (s - 1.7f * y);
  }
};

// Moves a slider of the cardiovascular panel the way the dialog would: the
// position stays within the slider's range.
void MoveSlider(int& position, int value, int min, int max) {
  position = std::clamp(value, min, max);
}

}  // namespace

void CirculationModel::BuildHeartTables() {
  // Atrial kick: a half-sine on entries 3..17, run backwards through the
  // filter with a zero sample after every sample.
  std::array<float, 64> raw{};
  for (int i = 3; i <= 17; ++i) raw[i] = std::sin(static_cast<float>(i - 2) * 3.14159265f / 16.0f);
  TableFilter kick;
  for (int i = 63; i >= 0; --i) {
    kick.HalfStep(raw[i]);
    kick.HalfStep(0.0f);
    heart.kickTable[i] = kick.y;
  }

  // Activation: an inverted parabola on a stretched time axis, placed at
  // entries 20..69 and filtered forward and then backward. The forward state
  // has died away by entry 127, so the backward pass simply continues it.
  std::array<float, 64> r{};
  float x = -1.0f;
  for (int i = 0; i < 64; ++i) {
    const float q = 1.0f - x * x;
    r[i] = q < 0.0f ? 0.0f : q;
    if (i < 3) x += 0.1f;
    if (i < 7) x += 0.05f;
    if (i < 14) x += 0.01f;
    x += 0.015f;
    if (i > 20) x += 0.02f;
    if (i > 25) x += 0.03f;
  }
  std::array<float, 128>& table = heart.activationTable;
  table.fill(0.0f);
  for (int i = 0; i < 50; ++i) table[20 + i] = r[i];
  TableFilter activation;
  for (int i = 0; i < 128; ++i) {
    activation.HalfStep(table[i]);
    activation.HalfStep(table[i]);
    table[i] = activation.y;
  }
  for (int i = 127; i >= 0; --i) {
    activation.HalfStep(table[i]);
    activation.HalfStep(table[i]);
    table[i] = activation.y;
  }
}

void CirculationModel::UpdateAorticStiffness() {
  heart.smoothedStiffness += 0.01f * (heart.stiffnessTarget - heart.smoothedStiffness);
  heart.stiffnessMultiplier = std::max(heart.smoothedStiffness * heart.smoothedStiffness, 1.0f);
}

void CirculationModel::HeartStep() {
  Heart& h = heart;
  const std::array<float, 128>& table = h.activationTable;

  // 1. Activation, interpolated in the table at a rate that grows with the
  // heart rate.
  const int n = beatStep;
  const int z = (h.heartRate + 40) * n;
  const int w = z - 200 * (z / 200);
  const int i = std::min(z / 200, 126);
  const float activation =
      0.05f * (static_cast<float>(200 - w) * table[i] + static_cast<float>(w) * table[i + 1]) + 0.01f;
  float fa = activation * h.contractility * 0.01f;
  h.activationForce = fa;

  // 2. Ventricular geometry: the sarcomere length the volume asks for.
  const float vPrime = volume[seg::kLeftVentricle] / h.heartSizeFactor;
  const float y = (vPrime + 10.0f) * 0.005f;
  const float yl = std::clamp(y, 0.0f, 2.0f);
  const float a = yl - 1.0f;
  const float g = a >= 0.0f ? 1.0f + 0.25f * a - 0.05f * a * a : 1.0f + 0.25f * a - 0.1f * a * a;
  const float lengthTarget = 2.2f * g;
  h.lengthTarget = lengthTarget;

  // 3. Muscle: force-length, series elasticity and force-velocity, solved
  // for the shortening velocity by a short fixed-point iteration.
  if (fa > 0.0f) {
    const float lc = std::clamp(h.sarcomereLength, 1.4f, 2.5f);
    float hl = 1.55f * (lc - 1.4f);
    if (lc > 1.9f) hl -= 2.6f * (lc - 1.9f) * (lc - 1.9f);
    fa *= hl;
    const float k = h.forceVelocityConstant;
    float v = h.shorteningVelocity;
    float lengthNew = h.sarcomereLength;
    float extension = 0.0f;
    float force = 0.0f;
    for (int pass = 0; pass < 10; ++pass) {
      v = std::clamp(v, -10.0f, 10.0f);
      lengthNew = h.sarcomereLength - 0.005f * v;
      extension = lengthTarget - lengthNew;
      const float e = std::clamp(extension, -0.1f, 0.285f);
      force = 910.0f * e * e * e + 14.0f * e;
      const float fp = std::max(force, 0.0f);
      const float vNew = fp > fa ? (fa - fp) * 4.0f / (fa + 1.0f) : (fa - fp) * k / (fa + 1.0f + 0.5f * fp);
      // On the converging pass v keeps the value the length was computed with.
      if (std::fabs(vNew - v) < 0.1f) break;
      v = vNew;
    }
    h.sarcomereLength = lengthNew;
    h.seriesExtension = extension;
    h.force = force;
    h.shorteningVelocity = v;
  } else {
    h.seriesExtension = 0.0f;
    h.sarcomereLength = lengthTarget;
    h.force = 0.0f;
    h.shorteningVelocity = 0.0f;
  }

  // 4. Active pressure from the wall force and the chamber geometry.
  const float b = 0.65f - yl;
  const float denominator = b > 0.0f ? yl + 0.4f + 0.8f * b * b : yl + 0.4f;
  const float q = std::min(26.0f / denominator, 40.0f);
  h.activePressure = h.force * q;

  // 5. Ventricular pressure: passive filling curve, active pressure, chest.
  float pv = 0.07f * (vPrime - 100.0f) + h.activePressure + h.intrathoracicPressure;
  const float stretch = 0.07f * (vPrime - 120.0f);
  if (stretch > 0.0f) pv += stretch * stretch;
  pressure[seg::kLeftVentricle] = pv;

  // 6. Systemic bed and the aortic outflow.
  bedConductance[seg::kAorta] = 75.0f / h.resistance;
  const float outflow = (pressure[seg::kAorta] - h.venousOutflowPressure) * bedConductance[seg::kAorta] +
                        flow[seg::kCcaL] + flow[seg::kCcaR] + flow[seg::kSubL] + flow[seg::kSubR] +
                        flow[seg::kLowerBody];
  bedFlow[seg::kAorta] = outflow;
  const float net = flow[seg::kAorta] - outflow;

  // 7. Aortic pressure; a stiff aorta steepens above 90 mmHg.
  float pa = volume[seg::kAorta] * h.stiffnessMultiplier * elastance[seg::kAorta] + h.aorticViscousTerm * net;
  if (h.stiffnessMultiplier > 1.05f && pa > 90.0f) pa += 0.02f * (pa - 90.0f) * (pa - 90.0f);
  volume[seg::kAorta] = std::max(volume[seg::kAorta] + dt * net, 0.0f);
  pressure[seg::kAorta] = std::max(pa, 10.0f);

  // 8. Two-stage smoothing: m2 feeds the neck, arm and lower-body segments.
  h.meanAorticStage1 += 0.5f * (pressure[seg::kAorta] - h.meanAorticPressure);
  h.meanAorticPressure += 0.5f * (h.meanAorticStage1 - h.meanAorticPressure);

  // 9. Lower body; inflated thigh cuffs close its bed.
  if (interventions.legCuffs) {
    const float k14 = bedConductance[seg::kLowerBody];
    bedConductance[seg::kLowerBody] = 0.0f;
    UpdateCompliantSegment(seg::kLowerBody, h.meanAorticPressure, h.venousOutflowPressure, 0.0f);
    bedConductance[seg::kLowerBody] = k14;
  } else {
    UpdateCompliantSegment(seg::kLowerBody, h.meanAorticPressure, h.venousOutflowPressure, 0.0f);
  }

  // 10. Venous side: the venous tone is the mean filling pressure.
  h.rightAtrialPressure = 0.025f * h.venousVolume;
  h.venousVolume = std::max(h.venousVolume + dt * (h.venousReturn - flow[seg::kLeftVentricle]), 0.0f);
  h.venousReturn =
      (h.venousTone - h.rightAtrialPressure + interventions.volumeOffset) * h.venousReturnConductance;

  // 11. Left atrium with the atrial kick early in the beat.
  h.leftAtrialPressure = h.rightAtrialPressure;
  if (n / 2 < 64) h.leftAtrialPressure += h.kickAmplitude * h.kickTable[n / 2];
  pressure[seg::kLeftAtrium] = h.leftAtrialPressure;

  // 12. Mitral valve: open, close, then the inertial flow of the open valve.
  if (pressure[seg::kLeftVentricle] < h.leftAtrialPressure) h.mitralOpen = true;
  if (flow[seg::kLeftVentricle] < h.valveClosingFlow) h.mitralOpen = false;
  if (h.mitralOpen) {
    flow[seg::kLeftVentricle] +=
        inertiaGain[seg::kLeftVentricle] * ((h.leftAtrialPressure - pressure[seg::kLeftVentricle]) -
                                            resistance[seg::kLeftVentricle] * flow[seg::kLeftVentricle]);
  } else {
    flow[seg::kLeftVentricle] = 0.0f;
  }

  // 13. Aortic valve: ejection once per beat.
  if (h.ejectionArmed && pressure[seg::kLeftVentricle] > pressure[seg::kAorta]) h.aorticOpen = true;
  if (flow[seg::kAorta] < h.valveClosingFlow) {
    h.aorticOpen = false;
    h.ejectionArmed = false;
  }
  if (h.aorticOpen) {
    h.mitralOpen = false;
    flow[seg::kAorta] += inertiaGain[seg::kAorta] * ((pressure[seg::kLeftVentricle] - pressure[seg::kAorta]) -
                                                     resistance[seg::kAorta] * flow[seg::kAorta]);
    h.strokeSum += flow[seg::kAorta];
  } else {
    flow[seg::kAorta] = 0.0f;
  }

  // 14. Beat sums and the ventricular volume.
  h.pressureSum += pressure[seg::kAorta];
  volume[seg::kLeftVentricle] =
      std::max(volume[seg::kLeftVentricle] + dt * (flow[seg::kLeftVentricle] - flow[seg::kAorta]), 0.0f);
}

void CirculationModel::BeatStart() {
  Heart& h = heart;

  // 1. Velocity extremes of the ending beat.
  h.lastBeatMaxVelocity = h.beatMaxVelocity;
  h.lastBeatMinVelocity = h.beatMinVelocity;
  h.beatMaxVelocity = 0.0f;
  h.beatMinVelocity = 2000.0f;

  // 2. A pending reset.
  if (resetRequest != 0) {
    const int request = resetRequest;
    ResetModel();
    if (request == 2) {
      patientCode = 3;
    } else {
      SetPatient(patientCode, 30);
    }
    if (host_ != nullptr) {
      if (turbulenceDemoMode != 0) {
        host_->RequestInstrumentPreset(70);
      } else if (aliasingDemoMode != 0) {
        host_->RequestInstrumentPreset(68);
      }
    }
    resetRequest = 0;
  }

  // 3. Per-beat averages.
  if (h.stepCount >= 1) {
    const double count = h.stepCount;
    for (int k = 0; k < kTerritoryCount; ++k) {
      cerebral.perfusion[k] = static_cast<float>(cerebral.perfusionSum[k] / count);
      cerebral.perfusionSum[k] = 0.0;
    }
    // In the first beats from the empty ventricle a reset leaves, the valve
    // barely opens and its closing backflow outweighs the ejection; that beat
    // has no output rather than a negative one.
    h.cardiacOutput = std::max(static_cast<float>(h.strokeSum * 0.06 / count), 0.0f);
    h.abp = static_cast<float>(h.pressureSum / count);
    if (h.abp <= 99.0f) {
      cardiovascularPanel.abpText.Format("ABP: %.1f mmHg", static_cast<double>(h.abp));
    } else {
      cardiovascularPanel.abpText.Format("ABP: %.0f mmHg", static_cast<double>(h.abp));
    }
    cardiovascularPanel.coText.Format(" CO:  %.2f l/min", static_cast<double>(h.cardiacOutput));
  }

  // 4. Counters restart; the reflex joins 15 beats after a reset.
  h.stepCount = 0;
  h.strokeSum = 0.0;
  h.pressureSum = 0.0;
  cerebral.perfusionSum.fill(0.0);
  h.baseHeartRate = std::clamp(h.baseHeartRate, 30, 180);
  if (h.beatsSinceReset < 1000) ++h.beatsSinceReset;
  if (h.beatsSinceReset >= 15) h.baroreflexArmed = true;

  // 5. The new beat.
  h.heartRate = std::clamp(static_cast<int>(h.heartRateDrive * h.heartRateGain) + h.baseHeartRate, 30, 180);
  h.beatPeriod = 6000 / h.heartRate;
  beatStep = 0;
  h.ejectionArmed = true;
  cerebral.slowCountdown = 10;
  beatReport = true;

  // 6. Contractility of this beat.
  h.contractility =
      std::clamp(h.contractilityDrive * h.contractilityGain + h.contractilityNoise + h.smoothedContractility,
                 20.0f, 250.0f);
  h.forceVelocityConstant = (h.contractility * 0.02f + 2.5f) / h.smoothedStiffness;

  // 7..9. The panel follows the reflex, or the reflex follows the panel.
  CardiovascularControls& panel = cardiovascularPanel;
  if (panel.autoHeart) {
    MoveSlider(panel.heartRate, h.heartRate, panel.kHeartRateMin, panel.kHeartRateMax);
    MoveSlider(panel.contractility, static_cast<int>(h.contractility), panel.kContractilityMin,
               panel.kContractilityMax);
  } else {
    h.smoothedContractility = h.contractilityTarget = static_cast<float>(panel.contractility);
    h.baseHeartRate = panel.heartRate;
  }
  h.resistance = std::clamp(h.resistanceDrive * h.resistanceGain + h.baseResistance, 20.0f, 200.0f);
  if (panel.autoResistance) {
    MoveSlider(panel.resistance, static_cast<int>(h.resistance), panel.kResistanceMin, panel.kResistanceMax);
  } else {
    h.baseResistance = static_cast<float>(panel.resistance);
  }
  h.venousTone = std::clamp(h.venousDrive * h.venousGain + h.smoothedVenousTone, -4.0f, 30.0f);
  if (panel.autoVenous) {
    MoveSlider(panel.venomotors, static_cast<int>((h.venousTone + 4.0f) * 3.5f), panel.kVenomotorMin,
               panel.kVenomotorMax);
  } else {
    h.smoothedVenousTone = h.venousToneTarget = static_cast<float>(panel.venomotors) / 3.5f - 4.0f;
  }
  ++panel.revision;

  // 10. Respiration waves modulate the contractility.
  h.contractility += h.respirationAmplitude * cerebral.capnogramCo2 / 100.0f;

  // 11. The chemoreflex reaches the breathing rhythm; emboli without a source stop.
  cerebral.ventilation = std::clamp(cerebral.ventilationDrive + 0.5f, 4.0f, 100.0f);
  cerebral.phaseIncrement = 0.004f * cerebral.ventilation;
  if (pathology.emboliRate >= 1 && pathology.emboliRate <= 3 && pathology.icaGrade[0] == 0 &&
      pathology.icaGrade[1] == 0) {
    pathology.emboliRate = 255;
  }
}

void CirculationModel::HeartSlowStep() {
  Heart& h = heart;
  h.smoothedVenousTone += 0.02f * (h.venousToneTarget - h.smoothedVenousTone);
  h.smoothedContractility += 0.02f * (h.contractilityTarget - h.smoothedContractility);
  h.conductanceFactor += 0.01f * (h.conductanceFactorTarget - h.conductanceFactor);
  h.conductanceFactorInverse = 1.0f / h.conductanceFactor;
}

void CirculationModel::BaroreflexSlowStep() {
  Heart& h = heart;
  h.abpTarget = static_cast<float>(cardiovascularPanel.abpSetPoint);

  // The reflex sees the aortic pressure of 30 samples (3 s) ago.
  h.delayLine[h.delayIndex] = pressure[seg::kAorta];
  float p = h.delayLine[(h.delayIndex + 32 - 30) % 32];
  h.delayIndex = (h.delayIndex + 1) % 32;
  if (interventions.forcedPressure != 0.0f) {
    p = pressure[seg::kAorta];
    h.abpTarget = interventions.forcedPressure;
  }
  h.baroreflexInput = p;

  if (h.baroreflexArmed) {
    const float e = h.abpTarget - p;
    const CardiovascularControls& panel = cardiovascularPanel;
    if (panel.autoHeart) {
      h.heartRateDrive += h.heartRateRate * (e - h.heartRateDrive);
      h.contractilityDrive += h.contractilityRate * (e - h.contractilityDrive);
    } else {
      h.heartRateDrive *= 0.98f;
      h.contractilityDrive *= 0.98f;
    }
    if (panel.autoVenous) {
      h.venousDrive += h.venousRate * (e - h.venousDrive);
    } else {
      h.venousDrive *= 0.98f;
    }
    if (panel.autoResistance) {
      h.resistanceDrive += h.resistanceRate * (e - h.resistanceDrive);
    } else {
      h.resistanceDrive *= 0.98f;
    }
  }
  if (!cardiovascularPanel.autoHeart) {
    h.heartRateDrive *= 0.98f;
    h.contractilityDrive *= 0.98f;
    h.venousDrive *= 0.98f;
    h.resistanceDrive *= 0.98f;
  }
}

}  // namespace sonavi::model
