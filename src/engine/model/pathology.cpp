// The pathology catalogue: stenoses, vasospasm, variants of the communicating
// arteries, AVMs and the CSF and trauma settings, the deferred queue the
// anatomy display posts to, the lesion queries and the emboli mask.
//
// Grades are percent of diameter; r = remaining diameter fraction, r^2 the
// remaining area fraction. Side 0 is left, 1 right; a setter called with any
// other side does nothing.
//
// [SECTION] Stenoses and vasospasm
// [SECTION] Communicating arteries and AVMs
// [SECTION] CSF, PVI and head trauma
// [SECTION] Deferred queue
// [SECTION] Queries and the emboli mask

#include <algorithm>

#include "model/circulation_model.h"

namespace sonavi::model {

namespace {

bool IsSide(int side) {
  return side == 0 || side == 1;
}

float Square(float x) {
  return x * x;
}

// The ACA spasm formulas without the "changed" mark: the ACoA variants clear
// a side's spasm and must leave no stale narrowing behind.
void ApplyAcaSpasm(CirculationModel& m, int side, int g) {
  CirculationModel::Pathology& p = m.pathology;
  if ((p.acoaType == 4 && side == 0) || (p.acoaType == 5 && side == 1) || g < 0) g = 0;
  g = std::min(g, 80);
  p.acaGrade[side] = g;
  const int highest = std::max(p.acaGrade[0], p.acaGrade[1]);
  float gain = highest <= 30 ? 0.2f : 0.1f;
  if (highest > 50) gain *= 0.5f;
  m.inertiaGain[seg::kAcoa] = gain;
  const float a = Square(static_cast<float>(100 - g) / 100.0f);
  m.velocityFactor[seg::kA1L + side] = velocity_base::kA1 / a;
  m.lossFactor[seg::kA1L + side] = velocity_base::kA1Loss / a;
  p.a1ResistanceTarget[side] = 0.7f / (a * a);
}

}  // namespace

// [SECTION] Stenoses and vasospasm

// For the display, and for the next 0.5 s (100 integration steps) the
// network iterates until the nodes behind the lesion have settled.
void CirculationModel::NoteGeometryChanged() {
  pathology.changed = true;
  settleSteps_ = 100;
}

void CirculationModel::SetIcaStenosis(int side, int grade) {
  if (!IsSide(side)) return;
  int g = std::clamp(grade, 0, 100);
  // Grades 71..98 are compressed: 80 is stored as 75, 98 as 84.
  if (g >= 71 && g <= 98) g -= (g - 70) / 2;
  pathology.icaGrade[side] = g;
  float r = 1.0f;
  if (g < 99) {
    r = static_cast<float>(100 - g) / 100.1f;
    resistance[seg::kIcaL + side] = 1.0f / (r * r) + 7.5f;
  } else {
    resistance[seg::kIcaL + side] = 200000.0f;  // occluded
  }
  // The jet at the cervical site.
  if (r > 0.05f) velocityFactor[seg::kIcaSite1L + side] = 8.0f / (r * r);

  int& rate = pathology.emboliRate;
  if (rate == 0 && g >= 1 && g <= 99) rate = 1;
  if (pathology.icaGrade[0] == 0 && pathology.icaGrade[1] == 0 && rate < 4) rate = 0;
  NoteGeometryChanged();
}

void CirculationModel::SetSiphonStenosis(int side, int grade) {
  if (!IsSide(side)) return;
  const int g = std::clamp(grade, 0, 100);
  pathology.siphonGrade[side] = g;
  const float a = Square(static_cast<float>(100 - g) / 100.1f);
  velocityFactor[seg::kSiphonL + side] = g >= 96 ? 11.0f : 11.0f / a;
  resistance[seg::kSiphonL + side] = g >= 96 ? 50000.0f : 1.5f / a;
  NoteGeometryChanged();
}

void CirculationModel::SetCcaStenosis(int side, int grade) {
  if (!IsSide(side)) return;
  const int g = std::clamp(grade, 0, 100);
  pathology.ccaGrade[side] = g;
  float s = 3.5f, r = 0.13f, gain = 0.087f;
  if (g > 95) {
    r = 500.0f;
    gain = 0.0002f;
  } else if (g > 0) {
    const float d = static_cast<float>(100 - g) / 100.1f;
    s = 3.5f / (d * d);
    r = 0.13f / (d * d);
    gain = 0.087f * d;
  }
  velocityFactor[seg::kCcaL + side] = s;
  // A compressed artery keeps the compression's values until it is released.
  pathology.savedCcaResistance[side] = r;
  pathology.savedCcaInertia[side] = gain;
  if (!pathology.ccaCompressed[side]) {
    resistance[seg::kCcaL + side] = r;
    inertiaGain[seg::kCcaL + side] = gain;
  }
  NoteGeometryChanged();
}

void CirculationModel::SetCcaCompression(int side, bool on) {
  if (!IsSide(side)) return;
  const int i = seg::kCcaL + side;
  pathology.ccaCompressed[side] = on;
  const float oldElastance = elastance[i];
  if (on) {
    elastance[i] = 432.0f;
    viscousTerm[i] = 0.0012f;
    resistance[i] = 500.0f;
    inertiaGain[i] = 0.0001f;
  } else {
    elastance[i] = 144.0f;
    viscousTerm[i] = 0.012f;
    resistance[i] = pathology.savedCcaResistance[side];
    inertiaGain[i] = pathology.savedCcaInertia[side];
  }
  // Same pressure with the new elastance.
  volume[i] *= oldElastance / elastance[i];
}

void CirculationModel::SetSubclavianStenosis(int side, int grade) {
  if (!IsSide(side)) return;
  const int g = std::clamp(grade, 0, 100);
  pathology.subclavianGrade[side] = g;
  const int i = seg::kSubL + side;
  if (g > 95) {
    inertiaGain[i] = 0.0001f;
    resistance[i] = 500.0f + 0.13f - 0.4f;
    velocityFactor[i] = 5.0f;
  } else {
    const float r = static_cast<float>(100 - g) / 100.0f;
    inertiaGain[i] = 0.188f * r;
    resistance[i] = 0.4f / (r * r) + 0.13f - 0.4f;
    velocityFactor[i] = 5.0f / (r * r);
  }
  NoteGeometryChanged();
}

void CirculationModel::SetVertebralDisease(int side, int type) {
  if (!IsSide(side)) return;
  const int t = std::clamp(type, 0, 4);
  pathology.vertebralType[side] = t;
  // Resistance per m/s of the vertebral artery and its velocity factor as a
  // multiple of the normal one; the second site shows the distal narrowing
  // (1) and the hypoplasia (2).
  float r = 8.0f, s = 1.0f, distal = 1.0f;
  switch (t) {
    case 1:
      distal = 4.0f;
      r = 16.0f + 4.0f;
      s = 4.0f;
      break;
    case 2:
      distal = 3.0f;
      r = 32.0f + 4.0f;
      s = 3.0f;
      break;
    case 3:
      r = 16.0f + 4.0f;
      s = 4.0f;
      break;
    case 4:
      r = 1024.0f + 4.0f;
      s = 1.0f;
      break;  // occluded: the split sends no flow
    default:
      r = 4.0f + 4.0f;
      s = 1.0f;
      break;
  }
  velocityFactor[seg::kVa2L + side] = distal * velocity_base::kVertebral;
  lossFactor[seg::kVa2L + side] = distal * velocity_base::kVertebral;
  resistance[seg::kVaL + side] = r;
  velocityFactor[seg::kVaL + side] = s * velocity_base::kVertebral;
  lossFactor[seg::kVaL + side] = s * velocity_base::kVertebralLoss;
  NoteGeometryChanged();
}

void CirculationModel::SetBasilarStenosis(int grade) {
  const int g = std::clamp(grade, 0, 100);
  pathology.basilarGrade = g;
  const float a = Square(static_cast<float>(100 - g) / 100.0001f);
  velocityFactor[seg::kBasilar] = g >= 96 ? velocity_base::kBasilar : velocity_base::kBasilar / a;
  lossFactor[seg::kBasilar] = g >= 96 ? velocity_base::kBasilarLoss : velocity_base::kBasilarLoss / a;
  resistance[seg::kBasilar] = g >= 96 ? 50000.0f : 0.5f / a;
  NoteGeometryChanged();
}

void CirculationModel::SetMcaDisease(int side, int value) {
  if (!IsSide(side)) return;
  // 1..100: diffuse spasm of value %; 101..196: focal stenosis of value - 100 %.
  int n = value;
  bool spasm = true;
  int focal = 0;
  float c = 1.0f;
  if (n > 100) {
    n -= 100;
    focal = n;
    spasm = false;
    c = 0.5f;
  }
  n = std::clamp(n, 0, 75);
  pathology.mcaGrade[side] = n;
  pathology.mcaSpasm[side] = spasm;
  pathology.mcaFocalGrade[side] = focal;
  const float a = Square(static_cast<float>(100 - n) / 100.0f);
  inertiaGain[seg::kMcaL + side] = 0.08f * a;
  velocityFactor[seg::kMcaL + side] = 20.0f / a;
  lossFactor[seg::kMcaL + side] = 20.0f / a;  // the territory's loss follows it
  velocityFactor[seg::kMca3L + side] = spasm ? 20.0f / a : 20.0f;
  resistance[seg::kMcaL + side] = 0.4f * c / (a * a);
  NoteGeometryChanged();
}

void CirculationModel::SetAcaSpasm(int side, int grade) {
  if (!IsSide(side)) return;
  ApplyAcaSpasm(*this, side, grade);
  NoteGeometryChanged();
}

// [SECTION] Communicating arteries and AVMs

void CirculationModel::SetCommunicatingArtery(Link which, int type) {
  // Types beyond the link's list would index past the anatomy display's options.
  const int maxType = which == Link::kAcoa ? 5 : 3;
  if (type < 0 || type > maxType) return;
  // (velocity factor, resistance target); 0 keeps the velocity factor.
  static constexpr float kVelocity[6] = {0.0f, 400.0f, 100.0f, 40.0f, 20.0f, 20.0f};
  static constexpr float kResistance[6] = {2000.0f, 60.0f, 15.0f, 5.0f, 5.0f, 3.75f};
  int slot = seg::kAcoa;
  float* target = &pathology.acoaResistanceTarget;
  if (which == Link::kPcoaLeft) {
    slot = seg::kPcoaL;
    target = &pathology.pcoaResistanceTarget[0];
    pathology.pcoaType[0] = type;
  } else if (which == Link::kPcoaRight) {
    slot = seg::kPcoaR;
    target = &pathology.pcoaResistanceTarget[1];
    pathology.pcoaType[1] = type;
  } else {
    pathology.acoaType = type;
  }
  if (type != 0) velocityFactor[slot] = kVelocity[type];
  *target = kResistance[type];
  // Without its A1 a side has no ACA spasm of its own.
  if (which == Link::kAcoa && type == 4) ApplyAcaSpasm(*this, 0, 0);
  if (which == Link::kAcoa && type == 5) ApplyAcaSpasm(*this, 1, 0);
}

void CirculationModel::SetAvm(int side, int size) {
  if (!IsSide(side) || size < 0 || size > 3) return;
  static constexpr float kShunt[4] = {0.0f, 0.014f, 0.04f, 0.085f};  // ml/s per mmHg
  pathology.avmSize[side] = size;
  pathology.avmActive[side] = size > 0;
  pathology.avmShunt[side] = kShunt[size];
  NoteGeometryChanged();
}

// [SECTION] CSF, PVI and head trauma

void CirculationModel::SetCsfOutflowObstruction(int type) {
  if (type < 0 || type > 2) return;
  static constexpr float kSinus[3] = {7.0f, 20.0f, 40.0f};                     // mmHg
  static constexpr float kConductance[3] = {0.001f, 0.00033333336f, 0.0001f};  // ml/s per mmHg
  cerebral.sinusPressure = kSinus[type];
  cerebral.csfOutflowConductance = kConductance[type];
  pathology.csfObstruction = type;
  // Keep the ICP: the CSF volume moves onto the new curve.
  SetIcpDirectly(cerebral.icp);
}

void CirculationModel::SetPviReduction(int type) {
  if (type < 0 || type > 2) return;
  static constexpr float kPvi[3] = {0.1f, 0.14f, 0.2f};
  cerebral.pviCoefficient = kPvi[type];
  pathology.pviType = type;
  SetIcpDirectly(cerebral.icp);
}

void CirculationModel::SetHeadTrauma(int grade) {
  const int t = grade & 3;
  Cerebral& c = cerebral;
  c.pviCoefficient = 0.1f;
  c.sinusPressure = 8.0f;
  c.csfOutflowConductance = 0.001f;
  c.csfProduction = 0.002f;
  float target = 10.0f;
  switch (t) {
    case 1:
      c.pviCoefficient = 0.14f;
      c.sinusPressure = 20.0f;
      c.csfOutflowConductance = 0.00033333336f;
      target = 25.0f;
      break;
    case 2:
      c.pviCoefficient = 0.155f;
      c.sinusPressure = 30.0f;
      c.csfOutflowConductance = 0.0001f;
      target = 45.0f;
      break;
    case 3:
      c.pviCoefficient = 0.14f;
      c.sinusPressure = 120.0f;
      c.csfOutflowConductance = 0.0001f;
      c.csfProduction = 0.04f;
      target = 70.0f;
      break;
    default:
      break;
  }
  pathology.traumaGrade = t;
  SetIcpDirectly(target);
  c.icpTarget = target;
  c.settlingCountdown = (grade & 2) != 0 ? 4000 : 2000;  // integration steps
}

void CirculationModel::ClearPathology() {
  for (int side = 0; side < 2; ++side) SetIcaStenosis(side, 0);
  for (int side = 0; side < 2; ++side) SetSiphonStenosis(side, 0);
  for (int side = 0; side < 2; ++side) SetCcaStenosis(side, 0);
  for (int side = 0; side < 2; ++side) SetSubclavianStenosis(side, 0);
  for (int side = 0; side < 2; ++side) SetVertebralDisease(side, 0);
  SetBasilarStenosis(0);
  for (int side = 0; side < 2; ++side) SetMcaDisease(side, 0);
  for (int side = 0; side < 2; ++side) SetAcaSpasm(side, 0);
  for (int side = 0; side < 2; ++side) SetAvm(side, 0);
  SetCsfOutflowObstruction(0);
  SetPviReduction(0);
  SetHeadTrauma(0);
  SetLegCuffs(0);
  // Eyes open and cuffs down on the panel too, or its next poll would undo this.
  cerebral.visualStimulation = 1.0f;
  interventionsPanel.eyesClosed = false;
  SetArmCuff(0, false);
  SetArmCuff(1, false);
}

// [SECTION] Deferred queue

bool CirculationModel::QueuePathology(int code, int value) {
  if (pathology.queueCount >= kQueueCapacity) return false;
  pathology.queue[pathology.queueCount] = {code, value};
  ++pathology.queueCount;
  return true;
}

void CirculationModel::ApplyPathology(int code, int value) {
  const int side = code & 1;
  switch (code) {
    case 2:
    case 3:
      SetCcaCompression(side, true);
      break;
    case 240:
    case 241:
      SetCcaCompression(side, false);
      break;
    case 4:
    case 5:
      SetCcaStenosis(side, value);
      break;
    case 8:
    case 9:
      SetSubclavianStenosis(side, value);
      break;
    case 12:
    case 13:
      SetVertebralDisease(side, value);
      break;
    case 18:
    case 19:
      SetIcaStenosis(side, value);
      break;
    case 20:
      SetBasilarStenosis(value);
      break;
    case 26:
      SetCommunicatingArtery(Link::kPcoaLeft, value);
      break;
    case 27:
      SetCommunicatingArtery(Link::kPcoaRight, value);
      break;
    case 38:
      SetCommunicatingArtery(Link::kAcoa, value);
      break;
    case 34:
    case 35:
      SetMcaDisease(side, value);
      break;
    case 36:
    case 37:
      SetAcaSpasm(side, value);
      break;
    case 48:
    case 49:
      SetSiphonStenosis(side, value);
      break;
    case 68:
    case 69:
      SetAvm(side, value);
      break;
    default:
      break;
  }
}

// [SECTION] Queries and the emboli mask

int CirculationModel::GetLesionValue(int code) const {
  const int c = code & 255;
  const int side = c & 1;
  const Pathology& p = pathology;
  switch (c & ~1) {
    case 4:
      return p.ccaGrade[side];
    case 8:
      return p.subclavianGrade[side];
    case 12:
      return p.vertebralType[side];
    case 18:
      return p.icaGrade[side];
    case 20:
      return p.basilarGrade;
    case 26:
      return p.pcoaType[side];
    case 34:
      return p.mcaGrade[side] + (p.mcaSpasm[side] ? 0 : 100);  // 101..175: focal stenosis
    case 36:
      return p.acaGrade[side];
    case 38:
      return p.acoaType;
    case 48:
      return p.siphonGrade[side];
    case 68:
      return p.avmActive[side] ? p.avmSize[side] : 0;
    default:
      return 0;
  }
}

bool CirculationModel::TakePathologyChanged() {
  const bool changed = pathology.changed;
  pathology.changed = false;
  return changed;
}

float CirculationModel::RemainingLumenFraction(int segment) const {
  int grade = 0;
  switch (segment) {
    case seg::kMcaL:
    case seg::kMca3L:
      grade = pathology.mcaGrade[0];
      break;
    case seg::kMcaR:
    case seg::kMca3R:
      grade = pathology.mcaGrade[1];
      break;
    case seg::kA1L:
      grade = pathology.acaGrade[0];
      break;
    case seg::kA1R:
      grade = pathology.acaGrade[1];
      break;
    default:
      return 1.0f;
  }
  return static_cast<float>(100 - grade) / 100.0001f;
}

void CirculationModel::UpdateEmbolusMask() {
  // The worse open ICA is the source; an occluded one sends nothing.
  const int left = pathology.icaGrade[0], right = pathology.icaGrade[1];
  int g = left == 100 ? 0 : left;
  if (right > g && right < 100) g = right;
  int mask = g > 30 ? 16383 : 0;
  if (g > 50) mask >>= 1;
  if (g > 60) mask >>= 1;
  if (g > 70) mask >>= 1;
  if (g == 100) mask = 0;
  // A smaller mask lets more random draws hit 7.
  const int rate = pathology.emboliRate;
  if (rate > 1) mask >>= 2;
  if (rate > 2) mask >>= 2;
  if (rate == 4) mask = 255;
  // 0 is "No Emboli"; 255 is the disabled rate, not a fast one.
  if (rate <= 0 || rate > 4) mask = 0;
  pathology.emboliMask = mask;
}

}  // namespace sonavi::model
