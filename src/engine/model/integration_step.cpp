// One model call: the per-call work, two explicit integration steps of the
// whole network, and the segment rules they share.
//
// [SECTION] Segment rules
// [SECTION] Vertebral split
// [SECTION] The call and the integration step

#include <algorithm>
#include <cmath>

#include "model/circulation_model.h"

namespace sonavi::model {

namespace {

// Pressure loss in mmHg of a jet of u cm/s.
inline float BernoulliLoss(float u) {
  const float m = u / 100.0f;
  return 4.0f * m * m;
}

inline float SignOf(float x) {
  return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// Slots of the five damped nodes in the step-size array.
enum DampedSlot { kNode18, kNode19, kNode36, kNode37, kNode20 };

}  // namespace

// [SECTION] Segment rules

void CirculationModel::UpdateCompliantSegment(int i, float pin, float pout, float qout) {
  float& p = pressure[i];
  float& q = flow[i];
  const float bed = bedConductance[i] * (p - pout) * tone[i];
  bedFlow[i] = bed;
  const float net = q - qout - bed;
  const float r = resistance[i];
  const float g = inertiaGain[i];
  if (r * g > 0.5f) {
    q = (pin - p) / r;  // too little inertance for the step: purely resistive
  } else {
    q += g * ((pin - p) - r * q);
  }
  q = std::clamp(q, -100.0f, 100.0f);
  volume[i] += dt * net;
  p = std::clamp(elastance[i] * (volume[i] + viscousTerm[i] * net), 0.0f, 350.0f);
  velocity[i] = velocityFactor[i] * q;
}

void CirculationModel::UpdateTurbulentSegment(int i, float pin, float pout, float qout) {
  float& p = pressure[i];
  float& q = flow[i];
  const float bed = bedConductance[i] * (p - pout) * tone[i];
  bedFlow[i] = bed;
  const float net = q - qout - bed;
  const float excess = std::max(velocity[i] / 100.0f - 1.0f, 0.0f);
  const float loss = velocity[i] >= 0.0f ? 4.0f * excess * excess : 0.0f;
  q += inertiaGain[i] * ((pin - p - loss) - resistance[i] * q);
  q = std::clamp(q, -100.0f, 100.0f);
  volume[i] += dt * net;
  p = std::clamp(elastance[i] * (volume[i] + viscousTerm[i] * net), 0.0f, 350.0f);
  velocity[i] = velocityFactor[i] * q;
}

void CirculationModel::UpdateStenoticNode(int i, float pin, float u) {
  const int side = i - seg::kIcaL;
  const float c = u / 100.0f;  // m/s
  // Backflow through an occlusion (resistance 200000) would read thousands
  // of mmHg; the node keeps the 0..350 of every segment rule.
  float d = std::clamp(pin - 4.0f * c * c - resistance[i] * c, 0.0f, 350.0f);
  pressure[seg::kIcaSite1L + side] = d;
  if (pathology.siphonGrade[side] > 0) {
    const int siphon = seg::kSiphonL + side;
    const float e = velocity[siphon] / 100.0f;
    const float f = std::max(resistance[siphon] * e, 0.0f);
    d = d - 4.0f * e * e - f;
  }
  pressure[i] = std::max(d, 0.0f);
}

void CirculationModel::UpdateJunctionNode(int i, float pin) {
  velocity[i] = velocityFactor[i] * flow[i];
  const float b = velocity[i] / 100.0f;
  const float c = std::max(4.0f * b * b - 1.0f, 0.0f);
  pressure[i] = std::max(pin - SignOf(b) * c - resistance[i] * b, 0.0f);
}

void CirculationModel::UpdateTerritory(int i, float pin, float pext, float qextra) {
  float& p = pressure[i];
  p = std::clamp(p, 0.0f, 350.0f);
  velocity[i] = std::clamp(velocity[i], -60.0f, 600.0f);
  float loss = BernoulliLoss(velocity[i]);
  const float downstream = closingPressure[i] + pext;  // closing pressure on top of the ICP
  const float f = heart.conductanceFactor;
  const float k = 1.0f / (f * (1.0f / (bedConductance[i] * tone[i]) + resistance[i]));
  const float s = velocityFactor[i];
  float q = 0.0f;
  float h = 0.0f;
  for (int pass = 0; pass < 6; ++pass) {
    const float driving = std::max(pin - downstream - loss, 0.0f);
    const float bed = std::clamp(k * driving, 0.0f, 20.0f);
    bedFlow[i] = bed * bedWeightInverse[i];  // per unit bed weight
    q = bed + qextra + complianceFlow[i];
    h = s * q;
    const float lossNew = BernoulliLoss(h);
    if (std::fabs(lossNew - loss) < 0.1f) break;
    loss = (lossNew + loss) * 0.5f;
  }
  flow[i] = q;
  velocity[i] = std::clamp(h, -500.0f, 500.0f);
  p = std::clamp(pin - loss - q * resistance[i] * f, 0.0f, 350.0f);
}

void CirculationModel::UpdateTerritoryCompliance(int i) {
  const float tm = pressure[i] - cerebral.icp;
  const float dtm = tm - transmural[i];
  float c = elastance[i] * bedWeightInverse[i];
  if (tm > 0.0f) c += 0.1f * tm * c;  // stiffer at higher pressure
  float d = dtm / c;
  complianceFlow[i] += inertiaGain[i] * (d - complianceFlow[i]);
  transmural[i] = tm;
  if (heart.aorticOpen) d -= 5.0f * dt * territoryVolume[i];  // leaks back during ejection
  territoryVolume[i] += d;
}

void CirculationModel::UpdateRelaxedLink(int i, float pa, float pb) {
  if (resistance[i] >= 1000.0f) {
    flow[i] = 0.0f;
  } else {
    flow[i] += inertiaGain[i] * ((pa - pb) / resistance[i] - flow[i]);
  }
}

// [SECTION] Vertebral split

bool CirculationModel::SplitVertebralFlow(float flowDemand) {
  const bool leftOccluded = pathology.vertebralType[0] == 4;
  const bool rightOccluded = pathology.vertebralType[1] == 4;
  if (leftOccluded && rightOccluded) return SplitWithBothOccluded(flowDemand);

  const float a = velocityFactor[seg::kVaL] * 0.01f;  // m/s per ml/s
  const float b = velocityFactor[seg::kVaR] * 0.01f;
  const float rl = resistance[seg::kVaL];
  const float rr = resistance[seg::kVaR];
  const float p8 = pressure[seg::kSubL];
  const float p9 = pressure[seg::kSubR];

  float ql = 0.0f, qr = 0.0f, il = 0.0f, ir = 0.0f;
  // Confluence pressure reached through each vertebral artery.
  auto estimate = [&]() {
    const float ul = a * ql;
    const float ur = b * qr;
    const float lossL = SignOf(ul) * std::max(0.0f, 4.0f * ul * ul - 0.5f);
    const float lossR = SignOf(ur) * std::max(0.0f, 4.0f * ur * ur - 0.5f);
    il = std::max(0.0f, p8 - lossL - rl * ul);
    ir = std::max(0.0f, p9 - lossR - rr * ur);
  };

  bool converged = false;
  if (leftOccluded || rightOccluded) {
    // One route only: it carries the whole demand, and both ends read the
    // lower of the two estimates.
    ql = leftOccluded ? 0.0f : flowDemand;
    qr = leftOccluded ? flowDemand : 0.0f;
    estimate();
    il = ir = std::min(il, ir);
  } else {
    const float half = flowDemand * 0.5f;
    const float scale = (rl * a + rr * b) * 1.5f;
    float m = scale > 0.0f ? (p8 - p9) / scale : 0.0f;
    float step = 0.2f;
    int lastMove = 0;
    for (int pass = 0; pass < 40; ++pass) {
      ql = half + m;
      qr = half - m;
      estimate();
      const float w = il - ir;
      if (std::fabs(w) < 0.05f) {
        converged = true;
        break;
      }
      const int move = w > 0.0f ? 1 : -1;
      m += static_cast<float>(move) * step;
      if (lastMove != 0 && move != lastMove) step *= 0.6f;
      lastMove = move;
    }
  }

  flow[seg::kVaL] = flow[seg::kVa2L] = ql;
  flow[seg::kVaR] = flow[seg::kVa2R] = qr;
  velocity[seg::kVaL] = ql * velocityFactor[seg::kVaL];
  velocity[seg::kVaR] = qr * velocityFactor[seg::kVaR];
  velocity[seg::kVa2L] = ql * velocityFactor[seg::kVa2L];
  velocity[seg::kVa2R] = qr * velocityFactor[seg::kVa2R];
  pressure[seg::kVaL] = pressure[seg::kVa2L] = il;
  pressure[seg::kVaR] = pressure[seg::kVa2R] = ir;
  pressure[seg::kConfluence] = (il + ir) * 0.5f;
  return converged;
}

bool CirculationModel::SplitWithBothOccluded(float flowDemand) {
  // No vertebral inflow: the confluence pressure moves until the demand
  // that leaves it through the basilar and cerebellar beds is zero.
  flow[seg::kConfluence] = flowDemand;
  const float before = pressure[seg::kConfluence];
  bool converged = true;
  if (std::fabs(flowDemand) >= 0.01f) {
    converged = false;
    const int move = flowDemand > 0.0f ? -1 : 1;
    pressure[seg::kConfluence] = std::clamp(before + static_cast<float>(move) * occlusionStep_, 0.0f, 300.0f);
    if (occlusionLastMove_ != 0 && move != occlusionLastMove_) occlusionStep_ *= 0.75f;
    occlusionLastMove_ = move;
  }
  pressure[seg::kVaL] = pressure[seg::kVaR] = pressure[seg::kVa2L] = pressure[seg::kVa2R] = before;
  for (int i : {seg::kVaL, seg::kVaR, seg::kVa2L, seg::kVa2R}) {
    flow[i] = 0.0f;
    velocity[i] = 0.0f;
  }
  return converged;
}

// [SECTION] The call and the integration step

int CirculationModel::AdvanceModel(std::int32_t* sampleBuffer, int sampleRequest) {
  // 1. Communicating arteries and A1 segments approach their targets.
  resistance[seg::kAcoa] += 0.2f * (pathology.acoaResistanceTarget - resistance[seg::kAcoa]);
  resistance[seg::kPcoaL] += 0.2f * (pathology.pcoaResistanceTarget[0] - resistance[seg::kPcoaL]);
  resistance[seg::kPcoaR] += 0.2f * (pathology.pcoaResistanceTarget[1] - resistance[seg::kPcoaR]);
  resistance[seg::kA1L] += 0.2f * (pathology.a1ResistanceTarget[0] - resistance[seg::kA1L]);
  resistance[seg::kA1R] += 0.2f * (pathology.a1ResistanceTarget[1] - resistance[seg::kA1R]);

  // 2. The call counter is the simulated clock; the interventions panel is
  // read every eighth call.
  ++modelCallCount;
  if ((modelCallCount & 7u) == 7u && interventionsPanelExists) PollInterventionsPanel();

  // 3. One queued pathology per call, oldest first.
  if (pathology.queueCount > 0) {
    const std::array<int, 2> entry = pathology.queue[0];
    for (int k = 1; k < pathology.queueCount; ++k) pathology.queue[k - 1] = pathology.queue[k];
    --pathology.queueCount;
    if (entry[0] != 0) ApplyPathology(entry[0], entry[1]);
  }

  // 4..7.
  UpdateAorticStiffness();
  if (--cerebral.slowCountdown <= 0) {
    cerebral.slowCountdown = 10;
    SlowStep();
  }
  RespirationStep();
  UpdateAutoregulation();

  // 8.
  IntegrationStep(0);
  IntegrationStep(1);

  // 9.
  const bool speedUp = host_ != nullptr && host_->IsSpeedUpOn();
  if (doppler_ != nullptr && !speedUp) return doppler_->GenerateDopplerSamples(sampleBuffer, sampleRequest);
  return 0;
}

void CirculationModel::DampedNode(int i, float before, int nodeSlot) {
  const float p0 = std::max(before, 10.0f);
  const float p1 = pressure[i];
  if (std::fabs(p0 - p1) > 0.2f) {
    // Move by the step size, not by the difference, so that the coupled
    // nodes settle together.
    unconverged_ = true;
    float& s = nodeStep_[static_cast<size_t>(nodeSlot)];
    pressure[i] = p1 > p0 ? p0 + s : p0 - s;
    if (pass_ >= 6) s = std::max(s * 0.5f, 0.1f);
  }
}

void CirculationModel::IterateCerebralNetwork() {
  const int acoaType = pathology.acoaType;
  const float icp = cerebral.icp;
  const float vs = velocityScale;
  pass_ = 0;
  do {
    unconverged_ = false;

    // Terminal ICA nodes.
    float before = pressure[seg::kIcaL];
    UpdateStenoticNode(seg::kIcaL, pressure[seg::kCcaL], velocity[seg::kIcaSite1L]);
    DampedNode(seg::kIcaL, before, kNode18);
    before = pressure[seg::kIcaR];
    UpdateStenoticNode(seg::kIcaR, pressure[seg::kCcaR], velocity[seg::kIcaSite1R]);
    DampedNode(seg::kIcaR, before, kNode19);

    // Distal A1 nodes; an absent A1 keeps its node.
    if (acoaType != 4) {
      before = pressure[seg::kA1L];
      UpdateJunctionNode(seg::kA1L, pressure[seg::kIcaL]);
      DampedNode(seg::kA1L, before, kNode36);
    }
    if (acoaType != 5) {
      before = pressure[seg::kA1R];
      UpdateJunctionNode(seg::kA1R, pressure[seg::kIcaR]);
      DampedNode(seg::kA1R, before, kNode37);
    }
    pressure[seg::kAcoa] = (pressure[seg::kA1L] + pressure[seg::kA1R]) * 0.5f;
    float pa = pressure[seg::kA1L];
    float pb = pressure[seg::kA1R];
    if (acoaType == 4) pa = pb = pressure[seg::kA1R];
    if (acoaType == 5) pa = pb = pressure[seg::kA1L];

    // MCA territories, with the arteriovenous shunts.
    const float shuntL = pathology.avmActive[0] ? (pressure[seg::kMcaL] - icp) * pathology.avmShunt[0] : 0.0f;
    const float shuntR = pathology.avmActive[1] ? (pressure[seg::kMcaR] - icp) * pathology.avmShunt[1] : 0.0f;
    UpdateTerritory(seg::kMcaL, pressure[seg::kIcaL], icp, shuntL);
    UpdateTerritory(seg::kMcaR, pressure[seg::kIcaR], icp, shuntR);
    if (pathology.mcaGrade[0] == 0) velocity[seg::kMcaL] *= vs;
    if (pathology.mcaGrade[1] == 0) velocity[seg::kMcaR] *= vs;

    // Anterior territories, ACoA and A1 flows.
    UpdateTerritory(seg::kAcaL, pa, icp, 0.0f);
    UpdateTerritory(seg::kAcaR, pb, icp, 0.0f);
    UpdateRelaxedLink(seg::kAcoa, pb, pa);  // positive from right to left
    if (acoaType == 4) {
      flow[seg::kA1L] = 0.0f;
      flow[seg::kA1R] = flow[seg::kAcaL] + flow[seg::kAcaR];
    } else if (acoaType == 5) {
      flow[seg::kA1R] = 0.0f;
      flow[seg::kA1L] = flow[seg::kAcaL] + flow[seg::kAcaR];
    } else {
      flow[seg::kA1L] = flow[seg::kAcaL] - flow[seg::kAcoa];
      flow[seg::kA1R] = flow[seg::kAcaR] + flow[seg::kAcoa];
    }
    const float a1Factor = acoaType > 3 ? 0.65f : 1.0f;
    velocity[seg::kA1L] = velocityFactor[seg::kA1L] * flow[seg::kA1L] * vs * a1Factor;
    velocity[seg::kA1R] = velocityFactor[seg::kA1R] * flow[seg::kA1R] * vs * a1Factor;
    velocity[seg::kAcoa] = velocityFactor[seg::kAcoa] * flow[seg::kAcoa];
    velocity[seg::kIcaL] = velocityFactor[seg::kIcaL] * flow[seg::kIcaL] * vs;
    velocity[seg::kIcaR] = velocityFactor[seg::kIcaR] * flow[seg::kIcaR] * vs;
    velocity[seg::kIcaSite1L] = velocityFactor[seg::kIcaSite1L] * flow[seg::kIcaL];
    velocity[seg::kIcaSite2L] = velocityFactor[seg::kIcaSite2L] * flow[seg::kIcaL];
    velocity[seg::kSiphonL] = velocityFactor[seg::kSiphonL] * flow[seg::kIcaL];
    velocity[seg::kIcaSite1R] = velocityFactor[seg::kIcaSite1R] * flow[seg::kIcaR];
    velocity[seg::kIcaSite2R] = velocityFactor[seg::kIcaSite2R] * flow[seg::kIcaR];
    velocity[seg::kSiphonR] = velocityFactor[seg::kSiphonR] * flow[seg::kIcaR];

    // Basilar top and the posterior circulation.
    before = pressure[seg::kBasilar];
    UpdateJunctionNode(seg::kBasilar, pressure[seg::kConfluence]);
    DampedNode(seg::kBasilar, before, kNode20);
    pressure[seg::kP1L] = pressure[seg::kP1R] = pressure[seg::kBasilar];
    pressure[seg::kPcoaL] = (pressure[seg::kBasilar] + pressure[seg::kIcaL]) * 0.5f;
    pressure[seg::kPcoaR] = (pressure[seg::kBasilar] + pressure[seg::kIcaR]) * 0.5f;
    UpdateTerritory(seg::kPcaL, pressure[seg::kBasilar], icp, 0.0f);
    UpdateTerritory(seg::kPcaR, pressure[seg::kBasilar], icp, 0.0f);
    UpdateTerritory(seg::kBrainstemL, pressure[seg::kConfluence], icp, 0.0f);
    UpdateTerritory(seg::kBrainstemR, pressure[seg::kConfluence], icp, 0.0f);
    UpdateRelaxedLink(seg::kPcoaL, pressure[seg::kBasilar], pressure[seg::kIcaL]);
    UpdateRelaxedLink(seg::kPcoaR, pressure[seg::kBasilar], pressure[seg::kIcaR]);

    // Flow balance of the circle.
    flow[seg::kIcaL] = flow[seg::kA1L] + flow[seg::kMcaL] - flow[seg::kPcoaL] + flow[seg::kOphtL];
    flow[seg::kIcaR] = flow[seg::kA1R] + flow[seg::kMcaR] - flow[seg::kPcoaR] + flow[seg::kOphtR];
    flow[seg::kP1L] = flow[seg::kPcaL] + flow[seg::kPcoaL];
    flow[seg::kP1R] = flow[seg::kPcaR] + flow[seg::kPcoaR];
    flow[seg::kBasilar] = flow[seg::kP1L] + flow[seg::kP1R];
    const float vertebrobasilarDemand = flow[seg::kBasilar] + flow[seg::kBrainstemL] + flow[seg::kBrainstemR];
    if (!SplitVertebralFlow(vertebrobasilarDemand)) unconverged_ = true;

    velocity[seg::kP1L] = velocityFactor[seg::kP1L] * flow[seg::kP1L] * vs;
    velocity[seg::kP1R] = velocityFactor[seg::kP1R] * flow[seg::kP1R] * vs;
    velocity[seg::kPcoaL] = velocityFactor[seg::kPcoaL] * flow[seg::kPcoaL];
    velocity[seg::kPcoaR] = velocityFactor[seg::kPcoaR] * flow[seg::kPcoaR];
    velocity[seg::kBasilar] = velocityFactor[seg::kBasilar] * flow[seg::kBasilar] * vs;

    ++pass_;
  } while (unconverged_ && pass_ < 20);
}

void CirculationModel::WriteOutputRecord(ModelSample& out) {
  const bool inRange = insonatedSegment >= 0 && insonatedSegment < kSegmentCount;
  out.values[0] = inRange ? velocity[static_cast<size_t>(insonatedSegment)] : 0.0f;
  for (int j = 0; j < 3; ++j) out.values[static_cast<size_t>(j + 1)] = MonitoredValue(monitorCode[j]);
  for (int j = 4; j < 8; ++j) out.values[static_cast<size_t>(j)] = 0.0f;
  const bool watchedInRange = watchedSegment >= 0 && watchedSegment < kSegmentCount;
  watchedVelocity = watchedInRange ? velocity[static_cast<size_t>(watchedSegment)] : 0.0f;
}

void CirculationModel::IntegrationStep(int step) {
  const float pvo = heart.venousOutflowPressure;

  // 1. Heart, aorta, systemic bed, lower body, venous return, valves.
  HeartStep();

  // 2. Collateral flows from the previous step; fresh step sizes.
  const float cl = (pressure[seg::kOphtL] - pressure[seg::kEcaL]) * heart.collateralConductance[0];
  const float cr = (pressure[seg::kOphtR] - pressure[seg::kEcaR]) * heart.collateralConductance[1];
  nodeStep_.fill(1.0f);
  occlusionStep_ = 0.5f;
  occlusionLastMove_ = 0;

  // 3. The Circle of Willis and its territories.
  IterateCerebralNetwork();

  // 4..6. Neck vessels.
  UpdateCompliantSegment(seg::kEcaL, pressure[seg::kCcaL], pvo, -cl);
  UpdateCompliantSegment(seg::kEcaR, pressure[seg::kCcaR], pvo, -cr);
  const float m2 = heart.meanAorticPressure;  // already advanced by the heart step
  UpdateTurbulentSegment(seg::kCcaL, m2, cerebral.icp, flow[seg::kEcaL] + flow[seg::kIcaL]);
  UpdateTurbulentSegment(seg::kCcaR, m2, cerebral.icp, flow[seg::kEcaR] + flow[seg::kIcaR]);
  velocity[seg::kCca2L] = 3.5f * flow[seg::kCcaL];
  velocity[seg::kCca2R] = 3.5f * flow[seg::kCcaR];
  UpdateCompliantSegment(seg::kOphtL, pressure[seg::kIcaL], pvo, cl);
  UpdateCompliantSegment(seg::kOphtR, pressure[seg::kIcaR], pvo, cr);

  // 7..8. Territory compliance and the third MCA site.
  for (int i : {seg::kMcaL, seg::kMcaR, seg::kAcaL, seg::kAcaR, seg::kPcaL, seg::kPcaR})
    UpdateTerritoryCompliance(i);
  velocity[seg::kMca3L] = velocityFactor[seg::kMca3L] * flow[seg::kMcaL] * velocityScale;
  velocity[seg::kMca3R] = velocityFactor[seg::kMca3R] * flow[seg::kMcaR] * velocityScale;

  // 9. Arms; an inflated cuff closes the arm bed for the rule.
  for (int side = 0; side < 2; ++side) {
    const int arm = seg::kArmL + side;
    const int subclavian = seg::kSubL + side;
    if (interventions.armCuff[side]) {
      const float k = bedConductance[arm];
      bedConductance[arm] = 0.0f;
      UpdateCompliantSegment(arm, pressure[subclavian], pvo, 0.0f);
      bedConductance[arm] = k;
    } else {
      UpdateCompliantSegment(arm, pressure[subclavian], pvo, 0.0f);
    }
  }

  // 10. Subclavian arteries.
  UpdateTurbulentSegment(seg::kSubL, m2, pvo, flow[seg::kVaL] + flow[seg::kArmL]);
  UpdateTurbulentSegment(seg::kSubR, m2, pvo, flow[seg::kVaR] + flow[seg::kArmR]);

  // 11..12.
  velocity[seg::kLeftVentricle] = velocityFactor[seg::kLeftVentricle] * flow[seg::kLeftVentricle];
  velocity[seg::kAorta] = velocityFactor[seg::kAorta] * flow[seg::kAorta];
  if (aliasingDemoMode != 0) velocity[seg::kBasilar] *= 3.0f;
  velocity[seg::kMcaSiteA] = velocityFactor[seg::kMcaSiteA] * flow[seg::kMcaL] * velocityScale;
  velocity[seg::kMcaSiteB] = velocityFactor[seg::kMcaSiteB] * flow[seg::kMcaL] * velocityScale;
  velocity[seg::kMcaSiteC] = velocityFactor[seg::kMcaSiteC] * flow[seg::kMcaR] * velocityScale;
  velocity[seg::kMcaSiteD] = velocityFactor[seg::kMcaSiteD] * flow[seg::kMcaR] * velocityScale;

  // 13. Intracranial volume and ICP.
  IntracranialStep();

  // 14..16. Output record, beat extremes, perfusion sums.
  ModelSample& out = step == 0 ? sample : secondSample;
  WriteOutputRecord(out);
  heart.beatMaxVelocity = std::max(heart.beatMaxVelocity, out.values[0]);
  heart.beatMinVelocity = std::min(heart.beatMinVelocity, out.values[0]);
  for (int t = 0; t < kTerritoryCount; ++t) cerebral.perfusionSum[t] += bedFlow[kTerritorySegments[t]];
  ++heart.stepCount;

  // 17..18. Beat timing.
  if (beatStep < 500) ++beatStep;
  if (beatStep >= 2 * heart.beatPeriod && !interventions.ventricularFibrillation) BeatStart();
}

}  // namespace sonavi::model
