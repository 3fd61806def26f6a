// Patient presets: age, sex and the set points that go with them, adjusted by
// the volume balance and the adrenergic level.

#include <cmath>

#include "model/circulation_model.h"

namespace sonavi::model {

// Builds the set points in layers: age and sex first, then the athlete's replacements, then the
// shifts for volume balance and adrenergic level. A requested reset runs before any of them is
// written.
void CirculationModel::SetPatient(int code, int speed) {
  if ((code & kResetBit) != 0) ResetModel();
  Heart& h = heart;

  const int c = code & 255;
  patientCode = c;
  // Codes outside 1..7 keep age 25 and e = 0, but their parity still picks the sex.
  const bool female = (c % 2) == 0;

  // Age and the age-stiffness index e.
  float e = 0.0f;
  ageYears = 25.0f;
  switch (c) {
    case 1:
      e = 0.0f;
      break;
    case 2:
      e = 0.0f;
      break;
    case 3:
      e = 0.2f;
      break;
    case 4:
      ageYears = 40.0f;
      e = 0.6f;
      break;
    case 5:
      ageYears = 40.0f;
      e = 1.1f;
      break;
    case 6:
      ageYears = 65.0f;
      e = 1.6f;
      break;
    case 7:
      ageYears = 65.0f;
      e = 2.0f;
      break;
    default:
      break;
  }
  // Gives 1.0 at age 25, 0.91 at 40 and 0.76 at 65.
  velocityScale = 1.15f - (ageYears / 25.0f) * 0.15f;

  h.baseHeartRate = female ? 74 : 70;
  h.venousToneTarget = 12.0f;

  const float stiffness = 1.0f + 0.25f * e;
  h.stiffnessTarget = stiffness;
  h.heartSizeFactor = female ? 0.85f * stiffness : stiffness;
  h.aorticViscousTerm = 0.05f / (stiffness * stiffness);

  h.baseResistance = 100.0f + 10.0f * e;
  if (female) h.baseResistance *= 1.15f;
  h.contractilityTarget = 125.0f + 7.5f * e;
  h.abpTarget = 95.0f + 10.0f * e;

  // Must follow the general formulas, whose results it replaces; the targets it leaves out keep
  // their e = 0 values, such as 95 for the pressure.
  if (c == 1) {  // the athlete
    h.baseHeartRate = 48;
    h.baseResistance = 100.0f;
    h.venousToneTarget = 15.0f;
    h.smoothedContractility = 160.0f;
    h.contractilityGain = 1.0f;
    h.heartRateGain = 1.0f;
    h.heartSizeFactor = 1.8f;
    velocityFactor[seg::kAorta] = 0.12f;
  }

  // Volume balance: 100 is normal.
  const int v = interventions.volumeBalance;
  const float balance = static_cast<float>(v - 100);
  h.conductanceFactorTarget = 1.0f;
  if (v > 100) {
    h.abpTarget += balance;
    // At 120 the balance is 20: 4.5 truncates to 4, so the rate falls by 4.
    h.baseHeartRate -= static_cast<int>(std::trunc(0.2f * balance + 0.5f));
    h.conductanceFactorTarget = 1.0f - 0.01f * balance;
    h.contractilityTarget += balance;
    h.baseResistance += balance;
    h.venousToneTarget = 12.0f + 0.25f * balance;
  } else if (v < 100) {
    h.abpTarget += balance;
    // The balance is negative here: at 80, 0.5 - 8 = -7.5 truncates to -7, and subtracting that
    // raises the rate by 7.
    h.baseHeartRate -= static_cast<int>(std::trunc(0.5f + 0.4f * balance));
    h.conductanceFactorTarget = 1.0f - 0.01f * balance;
    h.contractilityTarget += 0.4f * balance;
    h.baseResistance += 0.025f * balance;
    h.venousToneTarget = 12.0f + 0.33f * balance;
  }

  // Catecholamines.
  const int a = interventions.adrenergicLevel;
  if (a > 0) {
    h.abpTarget += 1.5f * static_cast<float>(a);
    h.baseHeartRate += a;
    h.contractilityTarget += 1.5f * static_cast<float>(a);
    h.baseResistance += static_cast<float>(a);
  }

  // Taken after all adjustments; the panel's whole number drops the fraction that abpTarget keeps,
  // so 96.5 shows as 96.
  cardiovascularPanel.abpSetPoint = static_cast<int>(h.abpTarget);
  ++cardiovascularPanel.revision;

  if (speed != 0) BeginTimedSpeedUp(speed);
}

// Does nothing without a host; the countdown is written only when this call starts the run.
void CirculationModel::BeginTimedSpeedUp(int seconds) {
  // A run already under way keeps its own length.
  if (host_ == nullptr || host_->IsSpeedUpOn()) return;
  host_->StartSpeedUp();
  speedUpCountdown = seconds;
}

}  // namespace sonavi::model
