// One model call: the per-call work, two explicit integration steps of the
// whole network, and the segment rules they share.
//
// At most this many further iterations of the Circle of Willis in one
// integration step while a changed lesion settles: each covers about 8 mmHg
// of a node's move, a full occlusion behind a normal pressure about 100.
constexpr int kSettleRuns = 15;
// cm/s: 100 sqrt(350 / 4), the Bernoulli velocity of the highest pressure.
constexpr float kJetLimit = 935.4f;
// A node that moved this far (mmHg) through an unconverged iteration is on
// its way to a new value; one that alternates around it moves less, and
// iterating it again would only drive the communicating arteries' flows,
// which relax a little at every pass.
constexpr float kTravelling = 4.0f;

// [SECTION] Segment rules
// [SECTION] Vertebral split
// [SECTION] The call and the integration step

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <emmintrin.h>
#endif

#include "model/circulation_model.h"

namespace sonavi::model {

namespace {

// A communicating artery's flow relaxing toward (pa - pb) / r; none at all
// from a resistance of 1000 on.
inline float RelaxedLinkFlow(float q, float g, float r, float pa, float pb) {
  return r >= 1000.0f ? 0.0f : q + g * ((pa - pb) / r - q);
}

// std::max(a, lo), bit for bit, as one instruction where the target has
// it: maxss(lo, a) is lo > a ? lo : a.
#if defined(__SSE__)
inline float MaxF(float a, float lo) {
  return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(lo), _mm_set_ss(a)));
}
#else
inline float MaxF(float a, float lo) {
  return std::max(a, lo);
}
#endif

// Four territories side by side. Every lane does exactly the scalar rule's
// IEEE operations in the scalar order, so the results are the same bits.
typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneMask __attribute__((vector_size(16)));

inline Lanes Splat(float x) {
  return Lanes{x, x, x, x};
}
// m ? a : b per lane, for masks of all ones or all zeros.
inline Lanes Select(LaneMask m, Lanes a, Lanes b) {
  return reinterpret_cast<Lanes>((m & reinterpret_cast<LaneMask>(a)) | (~m & reinterpret_cast<LaneMask>(b)));
}
inline LaneMask Select(LaneMask m, LaneMask a, LaneMask b) {
  return (m & a) | (~m & b);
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
// 4 (u / 100)^2 as (u / 25) x (u / 100): u / 25 is exactly 4 x (u / 100)
// unless the quotients are so small that the product is +0 either way, so
// the bits are those of 4 x m x m, one multiplication sooner.
inline Lanes BernoulliLanes(Lanes u) {
  return (u / Splat(25.0f)) * (u / Splat(100.0f));
}
inline Lanes CopySignLanes(Lanes magnitude, Lanes sign) {
  const LaneMask kSignBit = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  return reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(magnitude) & ~kSignBit) |
                                 (reinterpret_cast<LaneMask>(sign) & kSignBit));
}

// Both vertebral arteries occluded: the confluence pressure p moves by the
// step against the sign of the demand (within 0..300), and the step shrinks
// by 0.75 whenever the move reverses the last one. Four equal lanes, so the
// direction, which flips from pass to pass, costs no branch. Returns the
// lanes that moved.
inline LaneMask MoveConfluence(Lanes demand, Lanes& p, Lanes& step, LaneMask& movedBefore,
                               LaneMask& movedDown) {
  const LaneMask moves = AbsLanes(demand) >= Splat(0.01f);
  const LaneMask down = demand > Splat(0.0f);
  // before + (-1 or 1) x step, written as before - step or before + step
  const Lanes stepped = MinLanes(MaxLanes(p - CopySignLanes(step, demand), Splat(0.0f)), Splat(300.0f));
  p = Select(moves, stepped, p);
  const LaneMask reverses = moves & movedBefore & (down ^ movedDown);
  step = Select(reverses, step * Splat(0.75f), step);
  movedDown = Select(moves, down, movedDown);
  movedBefore |= moves;
  return moves;
}

// One or two open vertebral arteries: the flows that give both routes the
// same confluence pressure, and the two confluence estimates il, ir.
// Returns true when the split converged.
template <typename Constants>
inline bool SolveVertebralSplit(const Constants& c, float demand, float& ql, float& qr, float& il,
                                float& ir) {
  // Confluence pressure reached through each vertebral artery.
  auto estimate = [&]() {
    const float ul = c.a * ql;
    const float ur = c.b * qr;
    const float lossL = std::copysign(MaxF(4.0f * ul * ul - 0.5f, 0.0f), ul);
    const float lossR = std::copysign(MaxF(4.0f * ur * ur - 0.5f, 0.0f), ur);
    // At most 350 mmHg as every node: a reversed flow's loss adds to the
    // subclavian pressure (vertebral steal: up to 450 mmHg).
    il = std::min(MaxF(c.p8 - lossL - c.rl * ul, 0.0f), 350.0f);
    ir = std::min(MaxF(c.p9 - lossR - c.rr * ur, 0.0f), 350.0f);
  };
  if (c.leftOccluded || c.rightOccluded) {
    // One route only: it carries the whole demand, and both ends read the
    // lower of the two estimates.
    ql = c.leftOccluded ? 0.0f : demand;
    qr = c.leftOccluded ? demand : 0.0f;
    estimate();
    il = ir = std::min(il, ir);
    return false;
  }
  const float half = demand * 0.5f;
  float m = c.m0;
  float step = 0.2f;
  int lastMove = 0;
  for (int pass = 0; pass < 40; ++pass) {
    ql = half + m;
    qr = half - m;
    estimate();
    const float w = il - ir;
    if (std::fabs(w) < 0.05f) return true;
    const int move = w > 0.0f ? 1 : -1;
    m += static_cast<float>(move) * step;
    if (lastMove != 0 && move != lastMove) step *= 0.6f;
    lastMove = move;
  }
  return false;
}

// Damped node update of the lanes in `on` (the others keep p): a node whose
// computed value is more than 0.2 away moves by its step size, not by the
// difference, so that the coupled nodes settle together; from the seventh
// pass on (lanes of halve) each move halves the step. Returns the lanes that moved.
inline LaneMask DampLanes(Lanes& p, Lanes computed, Lanes& step, LaneMask on, LaneMask halve) {
  const Lanes p0 = MaxLanes(p, Splat(10.0f));
  const LaneMask moves = (AbsLanes(p0 - computed) > Splat(0.2f)) & on;
  const Lanes moved = p0 + CopySignLanes(step, computed - p0);  // p0 + s or p0 - s
  p = Select(moves, moved, Select(on, computed, p));
  step = Select(moves & halve, MaxLanes(step * Splat(0.5f), Splat(0.1f)), step);
  return moves;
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
  const float g = inertiaGain[i], r = resistance[i], s = velocityFactor[i];
  // The loss of the last step's velocity rises by 8 x excess x s / 100 mmHg
  // per ml/s. Behind a tight stenosis (a 92..95 % subclavian: s near 1000,
  // r near 100) g x (r + that slope) exceeds 1, and the explicit step
  // overshoots further each time: the flow alternates in sign from step to
  // step with velocities of tens of thousands of cm/s. There the step is
  // taken with the resistance and the loss of the new flow (backward Euler,
  // which settles for every gain); everywhere else it is the explicit rule.
  const float lossSlope = velocity[i] >= 0.0f ? 8.0f * excess * s / 100.0f : 0.0f;
  if (g * (r + lossSlope) > 1.0f) [[unlikely]] {
    // (1 + g r) q' + g L(s q') = q + g (pin - p), L(u) = 4 (u / 100 - 1)^2 from u = 100 on.
    const float rhs = q + g * (pin - p);
    const float a = 1.0f + g * r;
    q = rhs / a;
    if (s > 0.0f && s * q > 100.0f) {
      // With x = s q' / 100 - 1 >= 0: 4 g x^2 + (100 a / s) (x + 1) - rhs = 0.
      const float b = 100.0f * a / s;
      const float c = b - rhs;  // < 0 here
      const float x = 2.0f * -c / (b + std::sqrt(b * b - 16.0f * g * c));
      q = (x + 1.0f) * 100.0f / s;
    }
  } else {
    q += g * ((pin - p - loss) - r * q);
  }
  q = std::clamp(q, -100.0f, 100.0f);
  volume[i] += dt * net;
  p = std::clamp(elastance[i] * (volume[i] + viscousTerm[i] * net), 0.0f, 350.0f);
  velocity[i] = velocityFactor[i] * q;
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
  flow[i] = RelaxedLinkFlow(flow[i], inertiaGain[i], resistance[i], pa, pb);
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
  c.a = lossFactor[seg::kVaL] * 0.01f;  // m/s per ml/s
  c.b = lossFactor[seg::kVaR] * 0.01f;
  c.rl = resistance[seg::kVaL];
  c.rr = resistance[seg::kVaR];
  c.p8 = pressure[seg::kSubL];
  c.p9 = pressure[seg::kSubR];
  const float scale = (c.rl * c.a + c.rr * c.b) * 1.5f;
  c.m0 = scale > 0.0f ? (c.p8 - c.p9) / scale : 0.0f;  // initial offset of the two flows
  return c;
}

void CirculationModel::StoreVertebralFlows(float ql, float qr, float il, float ir) {
  flow[seg::kVaL] = flow[seg::kVa2L] = ql;
  flow[seg::kVaR] = flow[seg::kVa2R] = qr;
  velocity[seg::kVaL] = ql * velocityFactor[seg::kVaL];
  velocity[seg::kVaR] = qr * velocityFactor[seg::kVaR];
  velocity[seg::kVa2L] = ql * velocityFactor[seg::kVa2L];
  velocity[seg::kVa2R] = qr * velocityFactor[seg::kVa2R];
  pressure[seg::kVaL] = pressure[seg::kVa2L] = il;
  pressure[seg::kVaR] = pressure[seg::kVa2R] = ir;
}

// Both vertebral arteries occluded: no flow, and both read the confluence
// pressure before its move.
void CirculationModel::StoreOccludedVertebrals(float confluenceBefore) {
  pressure[seg::kVaL] = pressure[seg::kVaR] = pressure[seg::kVa2L] = pressure[seg::kVa2R] = confluenceBefore;
  for (int i : {seg::kVaL, seg::kVaR, seg::kVa2L, seg::kVa2R}) {
    flow[i] = 0.0f;
    velocity[i] = 0.0f;
  }
}

// [SECTION] The call and the integration step

int CirculationModel::AdvanceModel(std::int32_t* sampleBuffer, int sampleRequest) {
  // 1. Communicating arteries and A1 segments approach their targets.
  resistance[seg::kAcoa] += 0.2f * (pathology.acoaResistanceTarget - resistance[seg::kAcoa]);
  resistance[seg::kPcoaL] += 0.2f * (pathology.pcoaResistanceTarget[0] - resistance[seg::kPcoaL]);
  resistance[seg::kPcoaR] += 0.2f * (pathology.pcoaResistanceTarget[1] - resistance[seg::kPcoaR]);
  resistance[seg::kA1L] += 0.2f * (pathology.a1ResistanceTarget[0] - resistance[seg::kA1L]);
  resistance[seg::kA1R] += 0.2f * (pathology.a1ResistanceTarget[1] - resistance[seg::kA1R]);
  // An A1 spasm narrows the segment as its resistance approaches 0.7 / a^2
  // (a the remaining area fraction): the velocity and loss factors, 1 / a,
  // follow the same narrowing. Set at once they multiplied the flow of the
  // open segment by up to 25 (-3,100 cm/s for the first 100 ms of an 80 %
  // spasm).
  for (int side = 0; side < 2; ++side) {
    const int i = seg::kA1L + side;
    const float a = std::sqrt(0.7f / resistance[i]);
    velocityFactor[i] = velocity_base::kA1 / a;
    lossFactor[i] = velocity_base::kA1Loss / a;
  }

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
  // Set before each solution: the inflow pressures, the extra outflows and
  // the velocities of the last solution (replaced by the new ones).
  std::array<Lanes, kGroups> pin, qextra, v;
  // Results: bed flow per unit weight is bed x wInverse.
  std::array<Lanes, kGroups> bed, q, p;
};

void CirculationModel::GatherTerritories(TerritoryLanes& t, float icp) const {
  for (int g = 0; g < TerritoryLanes::kGroups; ++g) {
    for (int l = 0; l < 4; ++l) {
      const int i = t.segment[g][l];
      t.downstream[g][l] = closingPressure[i] + icp;
      t.s[g][l] = lossFactor[i];
      t.extra[g][l] = complianceFlow[i];
      t.wInverse[g][l] = bedWeightInverse[i];
      t.r[g][l] = resistance[i];
    }
  }
  t.f = Splat(heart.conductanceFactor);
  // Each territory's conductance: its bed (conductance x tone) in series
  // with its resistance, scaled by the conductance factor; four lanes at a
  // time, the scalar rule's operations in its order.
  for (int g = 0; g < TerritoryLanes::kGroups; ++g) {
    Lanes bed, tn;
    for (int l = 0; l < 4; ++l) {
      bed[l] = bedConductance[t.segment[g][l]];
      tn[l] = tone[t.segment[g][l]];
    }
    t.k[g] = Splat(1.0f) / (t.f * (Splat(1.0f) / (bed * tn) + t.r[g]));
  }
}

void CirculationModel::SolveTerritoryLanes(TerritoryLanes& t) {
  SolveTerritoryGroup(t, 0);
  SolveTerritoryGroup(t, 1);
}

// One group of four territories. Each lane leaves the loop as the scalar
// rule does: it keeps the values of its converging pass, and its loss stays
// where it was; the groups are solved apart, which changes no lane.
inline void CirculationModel::SolveTerritoryGroup(TerritoryLanes& t, int g) {
  const Lanes k = t.k[g], extra = t.qextra[g], compliance = t.extra[g], s = t.s[g];
  Lanes loss = BernoulliLanes(ClampLanes(t.v[g], Splat(-60.0f), Splat(600.0f)));
  const Lanes head = t.pin[g] - t.downstream[g];
  // The first pass, with every lane active.
  Lanes bed = ClampLanes(k * MaxLanes(head - loss, Splat(0.0f)), Splat(0.0f), Splat(20.0f));
  Lanes q = bed + extra + compliance;
  Lanes h = s * q;
  Lanes lossNew = BernoulliLanes(h);
  LaneMask active = ~(AbsLanes(lossNew - loss) < Splat(0.1f));
  loss = Select(active, (lossNew + loss) * Splat(0.5f), loss);
  for (int pass = 1; pass < 6 && AnyLane(active); ++pass) {
    const Lanes bedNew = ClampLanes(k * MaxLanes(head - loss, Splat(0.0f)), Splat(0.0f), Splat(20.0f));
    const Lanes qNew = bedNew + extra + compliance;
    const Lanes hNew = s * qNew;
    lossNew = BernoulliLanes(hNew);
    bed = Select(active, bedNew, bed);
    q = Select(active, qNew, q);
    h = Select(active, hNew, h);
    active = active & ~(AbsLanes(lossNew - loss) < Splat(0.1f));
    loss = Select(active, (lossNew + loss) * Splat(0.5f), loss);
  }
  // Where the loss rises steeply with the flow (a narrow spasm or focal
  // stenosis, an AVM's shunt) the averaged loss swings without settling in
  // six passes; the loss it leaves belongs to no flow, and the pressure made
  // from it jumps between 0 and the inflow pressure from step to step, which
  // pumps the territory's volume away. Such lanes take instead the bed flow
  // that agrees with its own loss, found by bisection: the bed flow the loss
  // of a bed flow b allows runs from >= 0 at b = 0 to <= 20 at b = 20, so
  // one agreeing value always lies in between. Converged lanes are untouched.
  if (AnyLane(active)) [[unlikely]] {
    Lanes lo = Splat(0.0f), hi = Splat(20.0f);
    for (int n = 0; n < 24; ++n) {
      const Lanes mid = (lo + hi) * Splat(0.5f);
      const Lanes allowed =
          ClampLanes(k * MaxLanes(head - BernoulliLanes(s * (mid + extra + compliance)), Splat(0.0f)),
                     Splat(0.0f), Splat(20.0f));
      const LaneMask higher = allowed > mid;
      lo = Select(higher, mid, lo);
      hi = Select(higher, hi, mid);
    }
    const Lanes agreed = (lo + hi) * Splat(0.5f);
    bed = Select(active, agreed, bed);
    q = Select(active, agreed + extra + compliance, q);
    h = Select(active, s * q, h);
    loss = Select(active, BernoulliLanes(h), loss);
  }
  t.bed[g] = bed;
  t.q[g] = q;
  t.v[g] = ClampLanes(h, Splat(-500.0f), Splat(500.0f));
  t.p[g] = ClampLanes(t.pin[g] - loss - q * t.r[g] * t.f, Splat(0.0f), Splat(350.0f));
}

void CirculationModel::UpdateTerritory(int i, float pin, float pext, float qextra) {
  // One territory through the lanes (all eight lanes carry it).
  TerritoryLanes t;
  for (auto& group : t.segment) group.fill(i);
  GatherTerritories(t, pext);
  t.pin = {Splat(pin), Splat(pin)};
  t.qextra = {Splat(qextra), Splat(qextra)};
  t.v = {Splat(lossVelocity[i]), Splat(lossVelocity[i])};
  SolveTerritoryLanes(t);
  bedFlow[i] = (t.bed[0] * t.wInverse[0])[0];
  flow[i] = t.q[0][0];
  lossVelocity[i] = t.v[0][0];
  velocity[i] = t.v[0][0] * (velocityFactor[i] / lossFactor[i]);
  pressure[i] = t.p[0][0];
}

[[gnu::flatten]] float CirculationModel::IterateCerebralNetwork() {
  const int acoaType = pathology.acoaType;
  const float icp = cerebral.icp;
  const float vs = velocityScale;
  using seg::kIcaL, seg::kIcaR;
  const Lanes kZero = Splat(0.0f);
  const LaneMask kAll = {-1, -1, -1, -1}, kLow = {-1, -1, 0, 0};

  // Everything the passes exchange lives in lanes and locals and is written
  // back once after the last pass; a pass reads exactly the values the
  // arrays would hold at that point.

  // Tone, closing pressures, resistances, compliance flows and the ICP hold
  // through the iteration, so the territories' coefficients are gathered once.
  TerritoryLanes t;
  GatherTerritories(t, icp);
  for (int g = 0; g < TerritoryLanes::kGroups; ++g) {
    for (int l = 0; l < 4; ++l) t.v[g][l] = lossVelocity[t.segment[g][l]];
  }
  Lanes mcaP = {pressure[seg::kMcaL], pressure[seg::kMcaR], 0.0f, 0.0f};  // the shunts read them
  const Lanes mcaScale = {pathology.mcaGrade[0] == 0 ? vs : 1.0f, pathology.mcaGrade[1] == 0 ? vs : 1.0f,
                          1.0f, 1.0f};  // x 1 leaves the bits alone
  const LaneMask avmOn = {pathology.avmActive[0] ? -1 : 0, pathology.avmActive[1] ? -1 : 0, 0, 0};
  const Lanes avmShunt = {pathology.avmShunt[0], pathology.avmShunt[1], 0.0f, 0.0f};

  // Terminal ICA nodes in lanes 0 and 1 (18, 19); the velocities they read,
  // u, hold the cervical sites (28, 29) in lanes 0 and 1 and the siphons
  // (32, 33) in lanes 2 and 3.
  const Lanes cca = {pressure[seg::kCcaL], pressure[seg::kCcaR], 0.0f, 0.0f};
  const Lanes icaR = {resistance[kIcaL], resistance[kIcaR], resistance[seg::kSiphonL],
                      resistance[seg::kSiphonR]};
  const LaneMask siphonOn = {pathology.siphonGrade[0] > 0 ? -1 : 0, pathology.siphonGrade[1] > 0 ? -1 : 0, 0,
                             0};
  const Lanes icaS = {velocityFactor[seg::kIcaSite1L], velocityFactor[seg::kIcaSite1R],
                      velocityFactor[seg::kSiphonL], velocityFactor[seg::kSiphonR]};
  Lanes icaU = {velocity[seg::kIcaSite1L], velocity[seg::kIcaSite1R], velocity[seg::kSiphonL],
                velocity[seg::kSiphonR]};
  Lanes icaP = {pressure[kIcaL], pressure[kIcaR], 0.0f, 0.0f};
  Lanes icaStep = Splat(1.0f);
  Lanes siteP = kZero;
  Lanes icaQ = {flow[kIcaL], flow[kIcaR], flow[kIcaL], flow[kIcaR]};  // of the last balance
  Lanes siteQ = icaQ;                                                 // the sites were computed from

  // Distal A1 nodes and the basilar top in lanes {36, 37, 20, 20}; an
  // absent A1 keeps its node.
  const LaneMask junctionOn = {acoaType != 4 ? -1 : 0, acoaType != 5 ? -1 : 0, -1, -1};
  const Lanes junctionS = {lossFactor[seg::kA1L], lossFactor[seg::kA1R], lossFactor[seg::kBasilar],
                           lossFactor[seg::kBasilar]};
  const Lanes junctionR = {resistance[seg::kA1L], resistance[seg::kA1R], resistance[seg::kBasilar],
                           resistance[seg::kBasilar]};
  Lanes junctionP = {pressure[seg::kA1L], pressure[seg::kA1R], pressure[seg::kBasilar],
                     pressure[seg::kBasilar]};
  Lanes junctionStep = Splat(1.0f);
  const Lanes icaStart = icaP, junctionStart = junctionP;
  Lanes junctionQ = {flow[seg::kA1L], flow[seg::kA1R], flow[seg::kBasilar], flow[seg::kBasilar]};
  Lanes p21 = Splat(pressure[seg::kConfluence]);

  // Links and the balance.
  const float gAcoa = inertiaGain[seg::kAcoa], rAcoa = resistance[seg::kAcoa];
  const float gPcoaL = inertiaGain[seg::kPcoaL], rPcoaL = resistance[seg::kPcoaL];
  const float gPcoaR = inertiaGain[seg::kPcoaR], rPcoaR = resistance[seg::kPcoaR];
  float qAcoa = flow[seg::kAcoa], qPcoaL = flow[seg::kPcoaL], qPcoaR = flow[seg::kPcoaR];
  const float qOphtL = flow[seg::kOphtL], qOphtR = flow[seg::kOphtR];
  float q18 = flow[kIcaL], q19 = flow[kIcaR], q36 = flow[seg::kA1L], q37 = flow[seg::kA1R];
  float q20 = flow[seg::kBasilar], q22 = flow[seg::kP1L], q23 = flow[seg::kP1R];

  // The vertebral split: what it reads besides the demand is fixed, and
  // only the confluence pressure goes back into the passes.
  const VertebralConstants vc = VertebralConstantsNow();
  const bool bothOccluded = vc.leftOccluded && vc.rightOccluded;
  float ql = 0.0f, qr = 0.0f, il = 0.0f, ir = 0.0f;

  // With both occluded: the confluence's step and its last move (moved,
  // and moved down) in every lane.
  // Every integration step starts with a step of 0.5 and no last move.
  Lanes occlusionStep = Splat(0.5f);
  LaneMask occlusionMoved = ~kAll;
  LaneMask occlusionDown = ~kAll;
  Lanes confluenceBefore = kZero, confluenceDemand = kZero;

  int pass = 0;
  LaneMask passLanes = {0, 0, 0, 0};  // the pass count in lanes: no branch on it
  bool unconverged = false;
  do {
    const LaneMask halve = passLanes >= LaneMask{6, 6, 6, 6};
    passLanes += LaneMask{1, 1, 1, 1};

    // Terminal ICAs from last pass's cervical and siphon velocities;
    // 4 x (u / 100)^2 as in BernoulliLanes.
    const Lanes m = icaU / Splat(100.0f);
    const Lanes square = icaU / Splat(25.0f) * m;
    const Lanes linear = icaR * m;
    const Lanes d = MinLanes(MaxLanes(cca - square - linear, kZero), Splat(350.0f));
    siteP = d;
    const Lanes siphonSquare = __builtin_shufflevector(square, square, 2, 3, 2, 3);
    const Lanes siphonLinear = __builtin_shufflevector(linear, linear, 2, 3, 2, 3);
    // The siphon's Bernoulli loss only for forward flow, as its linear loss
    // (at least 0) and the turbulent segments' loss: subtracted for reversed
    // flow as well, the loss of a strong reversed flow through a tight siphon
    // (fed backwards by the collaterals) pulled the node to 0, which drew
    // more collateral flow back through the siphon, up to -23,000 cm/s.
    const Lanes siphonU = __builtin_shufflevector(icaU, icaU, 2, 3, 2, 3);
    const Lanes siphonLoss = Select(siphonU >= kZero, siphonSquare, kZero);
    const Lanes narrowed = Select(siphonOn, d - siphonLoss - MaxLanes(siphonLinear, kZero), d);
    LaneMask moved = DampLanes(icaP, MaxLanes(narrowed, kZero), icaStep, kLow, halve);

    // A1 nodes and the basilar top from the flows of the last balance.
    const Lanes junctionPin = __builtin_shufflevector(icaP, p21, 0, 1, 4, 5);
    const Lanes v = junctionS * junctionQ;
    const Lanes b = v / Splat(100.0f);
    const Lanes loss = MaxLanes(v / Splat(25.0f) * b - Splat(1.0f), kZero);
    // Within 0..350 as every other node: the loss of a reversed flow raises
    // the node above its inflow pressure (an A1 spasm behind an absent
    // ACoA segment reached 359 mmHg), and a damped move may pass the bound.
    const Lanes junction =
        MinLanes(MaxLanes(junctionPin - CopySignLanes(loss, b) - junctionR * b, kZero), Splat(350.0f));
    moved |= DampLanes(junctionP, junction, junctionStep, junctionOn, halve);
    junctionP = MinLanes(junctionP, Splat(350.0f));
    // pa, pb in lanes 2 and 3.
    Lanes anterior;
    if (acoaType == 4) {
      anterior = __builtin_shufflevector(icaP, junctionP, 0, 1, 5, 5);
    } else if (acoaType == 5) {
      anterior = __builtin_shufflevector(icaP, junctionP, 0, 1, 4, 4);
    } else {
      anterior = __builtin_shufflevector(icaP, junctionP, 0, 1, 4, 5);
    }
    const float p18 = icaP[0], p19 = icaP[1], p20 = junctionP[2], pa = anterior[2], pb = anterior[3];

    // The eight territories; the MCAs lose the arteriovenous shunts.
    t.pin = {anterior, __builtin_shufflevector(junctionP, p21, 2, 2, 4, 4)};
    t.qextra = {Select(avmOn, (mcaP - Splat(icp)) * avmShunt, kZero), kZero};
    if (AnyLane(avmOn)) [[unlikely]] {
      const TerritoryLanes before = t;
      SolveTerritoryLanes(t);
      // The shunt drains at the pressure of the last pass. Behind a narrow
      // MCA (loss and resistance rising steeply with the flow) the territory
      // pressure then falls further than the shunt's pressure rose, and the
      // two alternate between 0 and the inflow pressure from pass to pass,
      // pumping the territory's volume away. A side whose pressure reverses
      // its move by more than 1 mmHg takes the pressure at which its shunt
      // and its outcome agree, found by bisection: the outcome falls as the
      // shunt's pressure rises, from >= 0 at 0 to <= 350 at 350.
      const Lanes residual = t.p[0] - mcaP;
      const Lanes lastResidual = {avmResidual_[0], avmResidual_[1], 0.0f, 0.0f};
      const LaneMask swings = avmOn & (residual * lastResidual < kZero) & (AbsLanes(residual) > Splat(1.0f));
      if (AnyLane(swings)) {
        Lanes lo = kZero, hi = Splat(350.0f);
        TerritoryLanes trial = before;
        for (int n = 0; n < 24; ++n) {
          const Lanes mid = (lo + hi) * Splat(0.5f);
          trial = before;
          trial.qextra[0] = Select(avmOn, (mid - Splat(icp)) * avmShunt, kZero);
          SolveTerritoryGroup(trial, 0);
          const LaneMask higher = trial.p[0] > mid;
          lo = Select(higher, mid, lo);
          hi = Select(higher, hi, mid);
        }
        trial = before;
        trial.qextra[0] = Select(avmOn, ((lo + hi) * Splat(0.5f) - Splat(icp)) * avmShunt, kZero);
        SolveTerritoryGroup(trial, 0);
        t.bed[0] = Select(swings, trial.bed[0], t.bed[0]);
        t.q[0] = Select(swings, trial.q[0], t.q[0]);
        t.v[0] = Select(swings, trial.v[0], t.v[0]);
        t.p[0] = Select(swings, trial.p[0], t.p[0]);
      }
      const Lanes kept = t.p[0] - mcaP;
      avmResidual_[0] = kept[0];
      avmResidual_[1] = kept[1];
    } else {
      SolveTerritoryLanes(t);
    }
    mcaP = t.p[0];
    t.v[0] *= mcaScale;
    const float q34 = t.q[0][0], q35 = t.q[0][1], q40 = t.q[0][2], q41 = t.q[0][3];
    const float q24 = t.q[1][0], q25 = t.q[1][1], q46 = t.q[1][2], q47 = t.q[1][3];

    // ACoA and A1 flows; positive ACoA flow runs from right to left.
    qAcoa = RelaxedLinkFlow(qAcoa, gAcoa, rAcoa, pb, pa);
    if (acoaType == 4) {
      q36 = 0.0f;
      q37 = q40 + q41;
    } else if (acoaType == 5) {
      q37 = 0.0f;
      q36 = q40 + q41;
    } else {
      q36 = q40 - qAcoa;
      q37 = q41 + qAcoa;
    }

    // ICA sites from the ICA flow of the last balance; the cervical and
    // siphon sites feed the next pass's nodes.
    siteQ = icaQ;
    icaU = icaS * icaQ;

    // PCoAs and the flow balance of the circle.
    qPcoaL = RelaxedLinkFlow(qPcoaL, gPcoaL, rPcoaL, p20, p18);
    qPcoaR = RelaxedLinkFlow(qPcoaR, gPcoaR, rPcoaR, p20, p19);
    q18 = q36 + q34 - qPcoaL + qOphtL;
    q19 = q37 + q35 - qPcoaR + qOphtR;
    icaQ = Lanes{q18, q19, q18, q19};
    q22 = q24 + qPcoaL;
    q23 = q25 + qPcoaR;
    q20 = q22 + q23;
    junctionQ = Lanes{q36, q37, q20, q20};
    const float vbDemand = q20 + q46 + q47;

    // Vertebral split.
    bool splitConverged = false;
    if (bothOccluded) {
      confluenceBefore = p21;
      confluenceDemand = Splat(vbDemand);
      splitConverged =
          !AnyLane(MoveConfluence(confluenceDemand, p21, occlusionStep, occlusionMoved, occlusionDown));
    } else {
      splitConverged = SolveVertebralSplit(vc, vbDemand, ql, qr, il, ir);
      p21 = Splat((il + ir) * 0.5f);
    }

    unconverged = AnyLane(moved) || !splitConverged;
    ++pass;
  } while (unconverged && pass < 20);

  // Write back what the passes left.
  pressure[kIcaL] = icaP[0];
  pressure[kIcaR] = icaP[1];
  pressure[seg::kIcaSite1L] = siteP[0];
  pressure[seg::kIcaSite1R] = siteP[1];
  pressure[seg::kA1L] = junctionP[0];
  pressure[seg::kA1R] = junctionP[1];
  pressure[seg::kBasilar] = junctionP[2];
  pressure[seg::kConfluence] = p21[0];
  for (int g = 0; g < TerritoryLanes::kGroups; ++g) {
    const Lanes bedOut = t.bed[g] * t.wInverse[g];
    for (int l = 0; l < 4; ++l) {
      const int i = t.segment[g][l];
      bedFlow[i] = bedOut[l];
      flow[i] = t.q[g][l];
      lossVelocity[i] = t.v[g][l];
      // x 1 where the two factors agree, which leaves the bits alone.
      velocity[i] = t.v[g][l] * (velocityFactor[i] / lossFactor[i]);
      pressure[i] = t.p[g][l];
    }
  }
  flow[seg::kAcoa] = qAcoa;
  flow[seg::kA1L] = q36;
  flow[seg::kA1R] = q37;
  flow[seg::kPcoaL] = qPcoaL;
  flow[seg::kPcoaR] = qPcoaR;
  flow[kIcaL] = q18;
  flow[kIcaR] = q19;
  flow[seg::kP1L] = q22;
  flow[seg::kP1R] = q23;
  flow[seg::kBasilar] = q20;
  velocity[kIcaL] = velocityFactor[kIcaL] * siteQ[0] * vs;
  velocity[kIcaR] = velocityFactor[kIcaR] * siteQ[1] * vs;
  velocity[seg::kIcaSite1L] = icaU[0];
  velocity[seg::kIcaSite1R] = icaU[1];
  velocity[seg::kIcaSite2L] = velocityFactor[seg::kIcaSite2L] * siteQ[0];
  velocity[seg::kIcaSite2R] = velocityFactor[seg::kIcaSite2R] * siteQ[1];
  velocity[seg::kSiphonL] = icaU[2];
  velocity[seg::kSiphonR] = icaU[3];
  if (bothOccluded) {
    flow[seg::kConfluence] = confluenceDemand[0];
    StoreOccludedVertebrals(confluenceBefore[0]);
  } else {
    StoreVertebralFlows(ql, qr, il, ir);
  }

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
  if (!unconverged) return 0.0f;
  float travel = 0.0f;
  for (int l = 0; l < 2; ++l) travel = std::max(travel, std::fabs(icaP[l] - icaStart[l]));
  for (int l = 0; l < 3; ++l) travel = std::max(travel, std::fabs(junctionP[l] - junctionStart[l]));
  return travel;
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

  // 2. Collateral flows from the previous step (the iteration starts its
  // own step sizes afresh).
  const float cl = (pressure[seg::kOphtL] - pressure[seg::kEcaL]) * heart.collateralConductance[0];
  const float cr = (pressure[seg::kOphtR] - pressure[seg::kEcaR]) * heart.collateralConductance[1];

  // 3. The Circle of Willis and its territories. Shortly after a lesion
  // changed, an iteration that ends with a node still travelling is run
  // again (each run starts its node steps afresh) until it arrives, so
  // the flows through the new geometry are those it gives.
  float travel = IterateCerebralNetwork();
  if (settleSteps_ > 0) {
    --settleSteps_;
    for (int run = 0; run < kSettleRuns && travel > kTravelling; ++run) travel = IterateCerebralNetwork();
  }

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

  // No blood moves faster than the whole arterial pressure can drive it:
  // by the Bernoulli rule p = 4 v^2 (mmHg, m/s), 350 mmHg gives 9.35 m/s.
  // The rule's explicit loss terms can, for a few steps after a lesion or a
  // pressure changed, pair a new narrowing with a flow it cannot carry
  // (reversed flow through a fresh A1 spasm behind an absent ACoA: -1,550
  // cm/s); the next step reads these velocities back into its losses.
  long clamped = 0;
  for (float& v : velocity) {
    clamped += (v > kJetLimit) | (v < -kJetLimit);
    v = std::clamp(v, -kJetLimit, kJetLimit);
  }
  jetLimitCount.steps += clamped > 0;
  jetLimitCount.values += clamped;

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
