// One model call: the per-call work, two explicit integration steps of the
// whole network, and the segment rules they share.
//
// [SECTION] Segment rules
// [SECTION] Vertebral split
// [SECTION] The call and the integration step

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <emmintrin.h>
#endif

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

// std::max(a, lo) and std::min(a, hi), bit for bit, as one instruction each
// where the target has them: maxss(lo, a) is lo > a ? lo : a.
#if defined(__SSE__)
inline float MaxF(float a, float lo) {
  return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(lo), _mm_set_ss(a)));
}
inline float MinF(float a, float hi) {
  return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(hi), _mm_set_ss(a)));
}
#else
inline float MaxF(float a, float lo) {
  return std::max(a, lo);
}
inline float MinF(float a, float hi) {
  return std::min(a, hi);
}
#endif

// c ? a : b without a branch.
inline float SelectFloat(bool c, float a, float b) {
  std::uint32_t ia, ib;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  const std::uint32_t mask = 0u - static_cast<std::uint32_t>(c);
  const std::uint32_t r = (ia & mask) | (ib & ~mask);
  float out;
  std::memcpy(&out, &r, 4);
  return out;
}

// Slots of the five damped nodes in the step-size array.
enum DampedSlot { kNode18, kNode19, kNode36, kNode37, kNode20 };

// Four territories side by side. Every lane does exactly the scalar rule's
// IEEE operations in the scalar order, so the results are the same bits.
typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneMask __attribute__((vector_size(16)));

inline Lanes Splat(float x) {
  return Lanes{x, x, x, x};
}
inline Lanes Select(LaneMask m, Lanes a, Lanes b) {
  return m ? a : b;
}
#if defined(__SSE__)
// maxps(lo, a) is lo > a ? lo : a, which is std::max(a, lo) bit for bit
// (signed zeros and NaN included); minps likewise for std::min.
inline Lanes MaxLanes(Lanes a, Lanes lo) {
  return _mm_max_ps(lo, a);
}
inline Lanes MinLanes(Lanes a, Lanes hi) {
  return _mm_min_ps(hi, a);
}
inline bool AnyLane(LaneMask m) {
  return _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))) != 0;
}
#else
inline Lanes MaxLanes(Lanes a, Lanes lo) {
  return Select(a < lo, lo, a);
}
inline Lanes MinLanes(Lanes a, Lanes hi) {
  return Select(hi < a, hi, a);
}
inline bool AnyLane(LaneMask m) {
  return (m[0] | m[1] | m[2] | m[3]) != 0;
}
#endif
// std::clamp(v, lo, hi) for lo < hi.
inline Lanes ClampLanes(Lanes v, Lanes lo, Lanes hi) {
  return MinLanes(MaxLanes(v, lo), hi);
}
inline Lanes AbsLanes(Lanes x) {
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(x) &
                                 LaneMask{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}
inline Lanes BernoulliLanes(Lanes u) {
  const Lanes m = u / Splat(100.0f);
  return Splat(4.0f) * m * m;
}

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
  float d = MinF(MaxF(pin - 4.0f * c * c - resistance[i] * c, 0.0f), 350.0f);
  pressure[seg::kIcaSite1L + side] = d;
  if (pathology.siphonGrade[side] > 0) {
    const int siphon = seg::kSiphonL + side;
    const float e = velocity[siphon] / 100.0f;
    const float f = std::max(resistance[siphon] * e, 0.0f);
    d = d - 4.0f * e * e - f;
  }
  pressure[i] = MaxF(d, 0.0f);
}

void CirculationModel::UpdateJunctionNode(int i, float pin) {
  velocity[i] = velocityFactor[i] * flow[i];
  const float b = velocity[i] / 100.0f;
  const float c = MaxF(4.0f * b * b - 1.0f, 0.0f);
  pressure[i] = MaxF(pin - std::copysign(c, b) - resistance[i] * b, 0.0f);  // c carries the sign of b
}

float CirculationModel::TerritoryConductance(int i) const {
  return 1.0f / (heart.conductanceFactor * (1.0f / (bedConductance[i] * tone[i]) + resistance[i]));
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

// What the split reads besides the demand; fixed through one integration
// step's iteration (the subclavian pressures move only after it).
struct CirculationModel::VertebralConstants {
  bool leftOccluded, rightOccluded;
  float a, b, rl, rr, p8, p9, m0;
};

CirculationModel::VertebralConstants CirculationModel::VertebralConstantsNow() const {
  VertebralConstants c;
  c.leftOccluded = pathology.vertebralType[0] == 4;
  c.rightOccluded = pathology.vertebralType[1] == 4;
  c.a = velocityFactor[seg::kVaL] * 0.01f;  // m/s per ml/s
  c.b = velocityFactor[seg::kVaR] * 0.01f;
  c.rl = resistance[seg::kVaL];
  c.rr = resistance[seg::kVaR];
  c.p8 = pressure[seg::kSubL];
  c.p9 = pressure[seg::kSubR];
  const float scale = (c.rl * c.a + c.rr * c.b) * 1.5f;
  c.m0 = scale > 0.0f ? (c.p8 - c.p9) / scale : 0.0f;  // initial offset of the two flows
  return c;
}

bool CirculationModel::SplitVertebralFlow(float flowDemand) {
  return SplitVertebralFlow(VertebralConstantsNow(), flowDemand);
}

bool CirculationModel::SplitVertebralFlow(const VertebralConstants& c, float flowDemand) {
  if (c.leftOccluded && c.rightOccluded) return SplitWithBothOccluded(flowDemand);

  float ql = 0.0f, qr = 0.0f, il = 0.0f, ir = 0.0f;
  // Confluence pressure reached through each vertebral artery.
  auto estimate = [&]() {
    const float ul = c.a * ql;
    const float ur = c.b * qr;
    const float lossL = std::copysign(MaxF(4.0f * ul * ul - 0.5f, 0.0f), ul);
    const float lossR = std::copysign(MaxF(4.0f * ur * ur - 0.5f, 0.0f), ur);
    il = MaxF(c.p8 - lossL - c.rl * ul, 0.0f);
    ir = MaxF(c.p9 - lossR - c.rr * ur, 0.0f);
  };

  bool converged = false;
  if (c.leftOccluded || c.rightOccluded) {
    // One route only: it carries the whole demand, and both ends read the
    // lower of the two estimates.
    ql = c.leftOccluded ? 0.0f : flowDemand;
    qr = c.leftOccluded ? flowDemand : 0.0f;
    estimate();
    il = ir = std::min(il, ir);
  } else {
    const float half = flowDemand * 0.5f;
    float m = c.m0;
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
  // that leaves it through the basilar and cerebellar beds is zero. Its
  // direction flips from pass to pass, so the choices are made on the bits.
  flow[seg::kConfluence] = flowDemand;
  const float before = pressure[seg::kConfluence];
  const bool moves = std::fabs(flowDemand) >= 0.01f;
  const int move = flowDemand > 0.0f ? -1 : 1;
  const float moved = MinF(MaxF(before + static_cast<float>(move) * occlusionStep_, 0.0f), 300.0f);
  pressure[seg::kConfluence] = SelectFloat(moves, moved, before);
  const bool reverses = moves & (occlusionLastMove_ != 0) & (move != occlusionLastMove_);
  occlusionStep_ = SelectFloat(reverses, occlusionStep_ * 0.75f, occlusionStep_);
  occlusionLastMove_ = moves ? move : occlusionLastMove_;
  pressure[seg::kVaL] = pressure[seg::kVaR] = pressure[seg::kVa2L] = pressure[seg::kVa2R] = before;
  for (int i : {seg::kVaL, seg::kVaR, seg::kVa2L, seg::kVa2R}) {
    flow[i] = 0.0f;
    velocity[i] = 0.0f;
  }
  return !moves;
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
  // Move by the step size, not by the difference, so that the coupled nodes
  // settle together. The direction flips from pass to pass and would defeat
  // the branch predictor, so the choice is made on the bits.
  const float p0 = MaxF(before, 10.0f);
  const float p1 = pressure[i];
  float& s = nodeStep_[static_cast<size_t>(nodeSlot)];
  const bool moves = std::fabs(p0 - p1) > 0.2f;
  const float moved = p0 + std::copysign(s, p1 - p0);  // p0 + s or p0 - s
  pressure[i] = SelectFloat(moves, moved, p1);
  unconverged_ |= moves;
  s = SelectFloat(moves & (pass_ >= 6), MaxF(s * 0.5f, 0.1f), s);
}

// The eight territories in two groups of four lanes: MCA left and right, ACA
// left and right; PCA left and right, brainstem left and right. Their
// coefficients hold through one integration step's iteration.
struct CirculationModel::TerritoryLanes {
  static constexpr int kGroups = 2;
  std::array<std::array<int, 4>, kGroups> segment{
      {{seg::kMcaL, seg::kMcaR, seg::kAcaL, seg::kAcaR},
       {seg::kPcaL, seg::kPcaR, seg::kBrainstemL, seg::kBrainstemR}}};
  std::array<Lanes, kGroups> k, downstream, s, extra, wInverse, r;
  Lanes f;
  // Set before each solution: the inflow pressures and the extra outflows.
  std::array<Lanes, kGroups> pin, qextra;
};

void CirculationModel::GatherTerritories(TerritoryLanes& t, float icp) const {
  for (int g = 0; g < TerritoryLanes::kGroups; ++g) {
    for (int l = 0; l < 4; ++l) {
      const int i = t.segment[g][l];
      t.k[g][l] = TerritoryConductance(i);
      t.downstream[g][l] = closingPressure[i] + icp;
      t.s[g][l] = velocityFactor[i];
      t.extra[g][l] = complianceFlow[i];
      t.wInverse[g][l] = bedWeightInverse[i];
      t.r[g][l] = resistance[i];
    }
  }
  t.f = Splat(heart.conductanceFactor);
}

void CirculationModel::SolveTerritories(const TerritoryLanes& t) {
  const std::array<Lanes, TerritoryLanes::kGroups>& pin = t.pin;
  const std::array<Lanes, TerritoryLanes::kGroups>& qextra = t.qextra;
  constexpr int kGroups = TerritoryLanes::kGroups;
  std::array<Lanes, kGroups> loss, head, bed, q, h;
  std::array<LaneMask, kGroups> active;
  for (int g = 0; g < kGroups; ++g) {
    Lanes v0;
    for (int l = 0; l < 4; ++l) v0[l] = velocity[t.segment[g][l]];
    loss[g] = BernoulliLanes(ClampLanes(v0, Splat(-60.0f), Splat(600.0f)));
    head[g] = pin[g] - t.downstream[g];
    bed[g] = q[g] = h[g] = Splat(0.0f);
    active[g] = LaneMask{-1, -1, -1, -1};
  }
  // Each lane leaves the loop as the scalar rule does: it keeps the values
  // of its converging pass, and its loss stays where it was.
  for (int pass = 0; pass < 6 && AnyLane(active[0] | active[1]); ++pass) {
    for (int g = 0; g < kGroups; ++g) {
      const Lanes driving = MaxLanes(head[g] - loss[g], Splat(0.0f));
      const Lanes bedNew = ClampLanes(t.k[g] * driving, Splat(0.0f), Splat(20.0f));
      const Lanes qNew = bedNew + qextra[g] + t.extra[g];
      const Lanes hNew = t.s[g] * qNew;
      const Lanes lossNew = BernoulliLanes(hNew);
      bed[g] = Select(active[g], bedNew, bed[g]);
      q[g] = Select(active[g], qNew, q[g]);
      h[g] = Select(active[g], hNew, h[g]);
      const LaneMask converged = AbsLanes(lossNew - loss[g]) < Splat(0.1f);
      active[g] = active[g] & ~converged;
      loss[g] = Select(active[g], (lossNew + loss[g]) * Splat(0.5f), loss[g]);
    }
  }
  for (int g = 0; g < kGroups; ++g) {
    const Lanes bedOut = bed[g] * t.wInverse[g];
    const Lanes vOut = ClampLanes(h[g], Splat(-500.0f), Splat(500.0f));
    const Lanes pOut = ClampLanes(pin[g] - loss[g] - q[g] * t.r[g] * t.f, Splat(0.0f), Splat(350.0f));
    for (int l = 0; l < 4; ++l) {
      const int i = t.segment[g][l];
      bedFlow[i] = bedOut[l];
      flow[i] = q[g][l];
      velocity[i] = vOut[l];
      pressure[i] = pOut[l];
    }
  }
}

void CirculationModel::UpdateTerritory(int i, float pin, float pext, float qextra) {
  // One territory through the lanes (all eight lanes carry it).
  TerritoryLanes t;
  for (auto& group : t.segment) group.fill(i);
  GatherTerritories(t, pext);
  t.pin = {Splat(pin), Splat(pin)};
  t.qextra = {Splat(qextra), Splat(qextra)};
  SolveTerritories(t);
}

[[gnu::flatten]] void CirculationModel::IterateCerebralNetwork() {
  const int acoaType = pathology.acoaType;
  const float icp = cerebral.icp;
  const float vs = velocityScale;

  // Tone, closing pressures, resistances, compliance flows and the ICP hold
  // through the iteration, so the territories' coefficients are gathered once.
  TerritoryLanes territories;
  GatherTerritories(territories, icp);
  const VertebralConstants vertebral = VertebralConstantsNow();

  pass_ = 0;
  do {
    unconverged_ = false;

    // The five damped nodes: terminal ICAs, distal A1s (an absent A1 keeps
    // its node) and the basilar top, which reads only last pass's values.
    float before = pressure[seg::kIcaL];
    UpdateStenoticNode(seg::kIcaL, pressure[seg::kCcaL], velocity[seg::kIcaSite1L]);
    DampedNode(seg::kIcaL, before, kNode18);
    before = pressure[seg::kIcaR];
    UpdateStenoticNode(seg::kIcaR, pressure[seg::kCcaR], velocity[seg::kIcaSite1R]);
    DampedNode(seg::kIcaR, before, kNode19);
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
    before = pressure[seg::kBasilar];
    UpdateJunctionNode(seg::kBasilar, pressure[seg::kConfluence]);
    DampedNode(seg::kBasilar, before, kNode20);
    float pa = pressure[seg::kA1L];
    float pb = pressure[seg::kA1R];
    if (acoaType == 4) pa = pb = pressure[seg::kA1R];
    if (acoaType == 5) pa = pb = pressure[seg::kA1L];

    // The eight territories; the MCAs lose the arteriovenous shunts.
    const float shuntL = pathology.avmActive[0] ? (pressure[seg::kMcaL] - icp) * pathology.avmShunt[0] : 0.0f;
    const float shuntR = pathology.avmActive[1] ? (pressure[seg::kMcaR] - icp) * pathology.avmShunt[1] : 0.0f;
    const float p20 = pressure[seg::kBasilar];
    const float p21 = pressure[seg::kConfluence];
    territories.pin = {Lanes{pressure[seg::kIcaL], pressure[seg::kIcaR], pa, pb}, Lanes{p20, p20, p21, p21}};
    territories.qextra = {Lanes{shuntL, shuntR, 0.0f, 0.0f}, Splat(0.0f)};
    SolveTerritories(territories);
    if (pathology.mcaGrade[0] == 0) velocity[seg::kMcaL] *= vs;
    if (pathology.mcaGrade[1] == 0) velocity[seg::kMcaR] *= vs;

    // ACoA and A1 flows.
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

    // ICA sites, from the ICA flow of the last balance; the cervical and
    // siphon sites feed the next pass's stenotic node.
    velocity[seg::kIcaL] = velocityFactor[seg::kIcaL] * flow[seg::kIcaL] * vs;
    velocity[seg::kIcaR] = velocityFactor[seg::kIcaR] * flow[seg::kIcaR] * vs;
    velocity[seg::kIcaSite1L] = velocityFactor[seg::kIcaSite1L] * flow[seg::kIcaL];
    velocity[seg::kIcaSite2L] = velocityFactor[seg::kIcaSite2L] * flow[seg::kIcaL];
    velocity[seg::kSiphonL] = velocityFactor[seg::kSiphonL] * flow[seg::kIcaL];
    velocity[seg::kIcaSite1R] = velocityFactor[seg::kIcaSite1R] * flow[seg::kIcaR];
    velocity[seg::kIcaSite2R] = velocityFactor[seg::kIcaSite2R] * flow[seg::kIcaR];
    velocity[seg::kSiphonR] = velocityFactor[seg::kSiphonR] * flow[seg::kIcaR];

    // PCoAs and the flow balance of the circle.
    UpdateRelaxedLink(seg::kPcoaL, p20, pressure[seg::kIcaL]);
    UpdateRelaxedLink(seg::kPcoaR, p20, pressure[seg::kIcaR]);
    flow[seg::kIcaL] = flow[seg::kA1L] + flow[seg::kMcaL] - flow[seg::kPcoaL] + flow[seg::kOphtL];
    flow[seg::kIcaR] = flow[seg::kA1R] + flow[seg::kMcaR] - flow[seg::kPcoaR] + flow[seg::kOphtR];
    flow[seg::kP1L] = flow[seg::kPcaL] + flow[seg::kPcoaL];
    flow[seg::kP1R] = flow[seg::kPcaR] + flow[seg::kPcoaR];
    flow[seg::kBasilar] = flow[seg::kP1L] + flow[seg::kP1R];
    const float vertebrobasilarDemand = flow[seg::kBasilar] + flow[seg::kBrainstemL] + flow[seg::kBrainstemR];
    unconverged_ |= !SplitVertebralFlow(vertebral, vertebrobasilarDemand);

    ++pass_;
  } while (unconverged_ && pass_ < 20);

  // What no pass reads back: display pressures and the velocities of the
  // final flows.
  pressure[seg::kAcoa] = (pressure[seg::kA1L] + pressure[seg::kA1R]) * 0.5f;
  pressure[seg::kP1L] = pressure[seg::kP1R] = pressure[seg::kBasilar];
  pressure[seg::kPcoaL] = (pressure[seg::kBasilar] + pressure[seg::kIcaL]) * 0.5f;
  pressure[seg::kPcoaR] = (pressure[seg::kBasilar] + pressure[seg::kIcaR]) * 0.5f;
  const float a1Factor = acoaType > 3 ? 0.65f : 1.0f;
  velocity[seg::kA1L] = velocityFactor[seg::kA1L] * flow[seg::kA1L] * vs * a1Factor;
  velocity[seg::kA1R] = velocityFactor[seg::kA1R] * flow[seg::kA1R] * vs * a1Factor;
  velocity[seg::kAcoa] = velocityFactor[seg::kAcoa] * flow[seg::kAcoa];
  velocity[seg::kP1L] = velocityFactor[seg::kP1L] * flow[seg::kP1L] * vs;
  velocity[seg::kP1R] = velocityFactor[seg::kP1R] * flow[seg::kP1R] * vs;
  velocity[seg::kPcoaL] = velocityFactor[seg::kPcoaL] * flow[seg::kPcoaL];
  velocity[seg::kPcoaR] = velocityFactor[seg::kPcoaR] * flow[seg::kPcoaR];
  velocity[seg::kBasilar] = velocityFactor[seg::kBasilar] * flow[seg::kBasilar] * vs;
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
