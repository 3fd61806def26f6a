/*
 * Models an ultrasound probe aimed at drawn head and neck vessels and reports which ones the
 * sample volume meets. The approach picks a vessel set, which BuildVesselSet grows point by point
 * from constant tables. UpdateProbeAxis turns the probe tilt into a beam direction,
 * LocateSampleVolume places the sample volume along it, and FindInsonatedVessels fills the hit
 * records that ReportInsonation writes out. These steps share InsonationState and need that order,
 * because each reads what the one before stored. Target requests count down first and then let
 * AimProbe steer tilt and depth to a vessel point.
 */
#include "anatomy/insonation_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// [SECTION] approaches
// [SECTION] vessel tables
// [SECTION] building the sets
// [SECTION] probe, beam and sample volume
// [SECTION] hit test and report
// [SECTION] aiming and target requests

namespace sonavi::anatomy {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Converting a double outside the int range is undefined in C++, so NaN becomes 0 and large values
// stop at the int limits. Other values lose their fraction towards zero, so -2.9 gives -2.
int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// ---------------------------------------------------------------------------
// [SECTION] approaches

Approach DecodeApproach(unsigned flags) {
  // With no approach flag set the result is temporal. When several are set, suboccipital beats
  // orbital, orbital beats extracranial, and extracranial beats Temp-Pariet.
  Approach a = Approach::kTemporal;
  if (flags & kFlagExtracranial) {
    a = Approach::kExtracranial;
  } else if (flags & kFlagTempPariet) {
    a = Approach::kTempPariet;
  }
  // Orbital, then Suboccipital, override.
  if (flags & kFlagOrbital) a = Approach::kOrbital;
  if (flags & kFlagSuboccipital) a = Approach::kSuboccipital;
  return a;
}

bool DecodeRightSide(unsigned flags) {
  // The suboccipital approach has no side, so the right flag is ignored there but stays in the
  // flags and counts again after a change of approach.
  return DecodeApproach(flags) != Approach::kSuboccipital && (flags & kFlagRight) != 0;
}

// The Temp-Pariet flag is left alone for the orbital, suboccipital and extracranial approaches. It
// is outranked there by the new flag, and WithTemporalFamily can later bring back the temporal
// window that was in use.
unsigned WithApproach(unsigned flags, Approach a) {
  const unsigned others = kFlagExtracranial | kFlagSuboccipital | kFlagOrbital;
  flags &= ~others;
  switch (a) {
    case Approach::kTemporal:
      return flags & ~kFlagTempPariet;
    case Approach::kTempPariet:
      return flags | kFlagTempPariet;
    case Approach::kOrbital:
      return flags | kFlagOrbital;
    case Approach::kSuboccipital:
      return flags | kFlagSuboccipital;
    case Approach::kExtracranial:
      return flags | kFlagExtracranial;
  }
  return flags;
}

// Clears the three overriding flags only, so what decodes afterwards is Temp-Pariet if its flag is
// still set and temporal otherwise.
unsigned WithTemporalFamily(unsigned flags) {
  return flags & ~(kFlagExtracranial | kFlagSuboccipital | kFlagOrbital);
}

unsigned WithSide(unsigned flags, bool right) {
  return right ? (flags | kFlagRight) : (flags & ~kFlagRight);
}

// Runs through the five approaches in a ring, with extracranial leading back to temporal.
Approach NextApproach(Approach a) {
  switch (a) {
    case Approach::kTemporal:
      return Approach::kTempPariet;
    case Approach::kTempPariet:
      return Approach::kOrbital;
    case Approach::kOrbital:
      return Approach::kSuboccipital;
    case Approach::kSuboccipital:
      return Approach::kExtracranial;
    case Approach::kExtracranial:
      return Approach::kTemporal;
  }
  return Approach::kTemporal;
}

std::string_view ApproachName(Approach a) {
  switch (a) {
    case Approach::kTemporal:
      return "Temporal";
    case Approach::kTempPariet:
      return "Temp-Pariet";
    case Approach::kOrbital:
      return "Orbital";
    case Approach::kSuboccipital:
      return "Suboccipital";
    case Approach::kExtracranial:
      return "Extracranial";
  }
  return {};
}

// Both temporal approaches share group 0, and so share the probe memory and limits that are looked
// up by this number.
int ApproachGroup(Approach a) {
  switch (a) {
    case Approach::kTemporal:
    case Approach::kTempPariet:
      return 0;
    case Approach::kOrbital:
      return 1;
    case Approach::kSuboccipital:
      return 2;
    case Approach::kExtracranial:
      return 3;
  }
  return 0;
}

ViewAngles ApproachViewAngles(Approach a) {
  switch (a) {
    case Approach::kTempPariet:
      return {-0.4f, 0.3f};
    case Approach::kSuboccipital:
      return {0.0f, -0.12f};
    default:
      return {0.0f, 0.0f};
  }
}

float ParallaxFactor(Approach a) {
  return a == Approach::kOrbital ? 0.06f : 0.04f;
}

// For the temporal and suboccipital approaches a negative py adds depth, up to 80. With px 0 and
// py -100 the result is 210 + 32 = 242, and from py -250 downwards the extra stays at 80.
float SkinDepth(Approach a, float px, float py) {
  switch (a) {
    case Approach::kOrbital:
      return 210.0f + 0.05f * px;
    case Approach::kExtracranial:
      return 150.0f;
    default: {
      const float c = std::clamp(-0.32f * py, 0.0f, 80.0f);
      return 210.0f + 0.3f * px + c;
    }
  }
}

VesselSetKind VesselSetOf(Approach a) {
  switch (a) {
    case Approach::kOrbital:
      return VesselSetKind::kOrbital;
    case Approach::kSuboccipital:
      return VesselSetKind::kSuboccipital;
    case Approach::kExtracranial:
      return VesselSetKind::kExtracranial;
    default:
      return VesselSetKind::kTranstemporal;
  }
}

// Takes the numbers given by ApproachGroup. Group 0 and any unknown number get the default row,
// and ApproachGroupLimits works the same way.
ProbeState InitialApproachMemory(int group) {
  switch (group) {
    case 1:
      return {0.0f, 0.0f, 10.0f, 32.0f, 500};
    case 2:
      return {0.0f, 14.0f, 19.0f, 20.0f, 500};
    case 3:
      return {47.0f, -15.0f, 5.0f, 69.0f, 500};
    default:
      return {-5.0f, -15.0f, -2.0f, 28.0f, 500};
  }
}

ProbeLimits ApproachGroupLimits(int group) {
  switch (group) {
    case 1:
      return {-50.0f, 40.0f, -30.0f, 20.0f};
    case 2:
      return {-30.0f, 30.0f, -10.0f, 30.0f};
    case 3:
      return {-10.0f, 70.0f, -100.0f, 150.0f};
    default:
      return {-100.0f, 40.0f, -60.0f, 20.0f};
  }
}

// ---------------------------------------------------------------------------
// [SECTION] vessel tables

namespace {

// A value along a vessel: its value at point 0 and the changes applied at
// the points first .. last (a value stays where no change is given).
struct Change {
  // The default range 0 to -1 is empty, so unused slots in a Schedule change nothing.
  int first = 0;
  int last = -1;
  char op = '=';  // '+' add per point, '*' multiply per point, '=' set
  double value = 0.0;
};
// Holds up to six changes. Their ranges may run past the end of the vessel, as with a last point
// of 39, because only the points that exist are asked for.
struct Schedule {
  double start = 0.0;
  std::array<Change, 6> changes{};
};

constexpr Change Add(double d, int first, int last) {
  return {first, last, '+', d};
}
constexpr Change Mul(double f, int first, int last) {
  return {first, last, '*', f};
}
constexpr Change Set(double v, int first, int last) {
  return {first, last, '=', v};
}
constexpr Change Set(double v, int at) {
  return {at, at, '=', v};
}

// Needs the value of point k - 1 as previous, so points must be visited in order from 0. The first
// change whose range covers k wins. The transtemporal ICA elevation starts at 0.3927, holds to
// point 4, is 0.5127 at point 5 and reaches 1.2327 at point 11.
double ScheduleAt(const Schedule& s, int k, double previous) {
  if (k == 0) return s.start;
  for (const Change& c : s.changes) {
    if (k < c.first || k > c.last) continue;
    switch (c.op) {
      case '+':
        return previous + c.value;
      case '*':
        return previous * c.value;
      default:
        return c.value;
    }
  }
  return previous;
}

// Says which elevation drives the z step in Generate: that of the point just left, or that of the
// point before it.
enum class Lateral { kOwn, kPrevious };

// Either a vessel of its own, generated from its first point, or a mirror of
// another vessel of the set.
struct VesselRow {
  // RequestTarget searches for this name inside a request token, with case mattering, so "MCA" and
  // "MCa" are different vessels. The name also goes into the report as it stands.
  std::string_view name;
  std::string_view farName = {};  // beyond nameSplit
  int points = 0;
  float x = 0, y = 0, z = 0;
  Schedule r = {}, e = {}, h = {};
  Lateral lateral = Lateral::kOwn;
  int mirrorOf = -1;
  float mirrorRadius = 1.0f;
  // Starts one step beyond the last point of this vessel instead of at x, y, z.
  int continues = -1;
};

// A point index, not a percentage. ACA has 28 points, so 60 percent gives 60 * 28 / 100 = 16 and
// keeps the near name, while 61 percent gives 17 and the far name.
constexpr int kNameSplit = 16;

constexpr Schedule Constant(double v) {
  return {v, {}};
}

// Columns: name, far name, points, first point (x, y, z), radius, elevation,
// azimuth, lateral step, mirror of, mirror radius factor, continues.
// clang-format off
const std::array<VesselRow, 17> kTranstemporal = {{
    {"ICA", {}, 14, 5.0f, -40.0f, 30.0f, Constant(0.25),
     {0.3927, {Add(0.12, 5, 11)}},
     {1.75, {Add(-0.096, 5, 11), Set(1.078, 12), Set(0.878, 13)}}, Lateral::kPrevious},
    {"MCA", {}, 11, 4.45f, -68.03f, 51.12f, {0.25, {Mul(0.986, 1, 39)}},
     {1.263, {Add(0.03, 1, 5), Set(1.413, 6), Add(0.023, 7, 10)}},
     {0.678, {Set(0.478, 1), Add(-0.1, 2, 9)}}, Lateral::kPrevious},
    {"MCC", {}, 11, 0, 0, 0, {}, {}, {}, Lateral::kPrevious, 1, 0.85f},
    {"MCD", {}, 9, -0.96f, -69.29f, 77.98f, {0.214, {Mul(0.986, 1, 7), Set(0.175, 8)}},
     {1.528, {Add(0.023, 1, 4), Add(0.073, 5, 6), Set(1.766, 7), Set(1.641, 8)}},
     {-0.322, {Set(-0.158, 8)}}, Lateral::kPrevious},
    {"MCa", {}, 14, 0.73f, -69.82f, 100.35f, {0.157, {Mul(0.995, 2, 13)}},
     {1.516, {Add(-0.125, 1, 10)}},
     {0.006, {Add(0.164, 1, 10)}}, Lateral::kPrevious},
    {"MCb", {}, 12, 0.53f, -69.79f, 97.9f, {0.148, {Mul(0.97, 1, 11)}},
     {0.95, {Add(-0.05, 1, 11)}},
     {-1.6, {Add(-0.2, 5, 11)}}, Lateral::kPrevious},
    {"MCc", {}, 0},
    {"ACA", "ACID", 28, 8.45f, -68.03f, 46.12f, {0.25, {Mul(0.9555, 1, 7), Mul(0.985, 8, 16)}},
     {-1.15, {Add(0.164, 15, 21), Set(0.0, 22, 39)}},
     {0.78, {Add(-0.02, 10, 15), Add(-0.095, 16, 20), Add(-0.075, 21, 24)}}},
    {"ACCP", "ACCD", 28, 0, 0, 0, {}, {}, {}, Lateral::kOwn, 7},
    {"ACOA", {}, 8, -6.17f, -81.71f, -9.81f, Constant(0.08), Constant(1.57), Constant(-0.1)},
    {"PCCP", {}, 10, 0, 0, 0, {}, {}, {}, Lateral::kOwn, 11},
    {"PCA", {}, 10, 49.0f, -60.0f, 0.0f, Constant(0.2),
     {1.57, {Add(-0.113, 7, 9)}},
     {3.2, {Add(0.011, 1, 9)}}},
    {"PCOA", {}, 15, 49.35f, -59.95f, 19.98f, Constant(0.12),
     {0.4, {Add(0.02, 1, 14)}},
     {-0.01, {Add(0.01, 1, 14)}}},
    {"PCOC", {}, 15, 0, 0, 0, {}, {}, {}, Lateral::kOwn, 12},
    {"BASA", {}, 10, 49.0f, -60.0f, 0.0f, Constant(0.22), Constant(-0.15),
     {4.7, {Add(-0.05, 1, 9)}}},
    {"PCCD", {}, 18, 0, 0, 0, {}, {}, {}, Lateral::kOwn, 16},
    {"PCID", {}, 18, 51.01f, -59.7f, 24.78f, {0.2, {Mul(0.965, 4, 10)}},
     {1.118, {Add(-0.113, 1, 7), Add(-0.073, 8, 14), Add(0.04, 15, 17)}},
     {3.31, {Add(0.011, 1, 6), Add(-0.05, 12, 17)}}},
}};

// The side axis is x.
const std::array<VesselRow, 9> kSuboccipital = {{
    {"VAAL", {}, 10, -67.0f, -16.0f, 70.0f, Constant(0.2),
     {1.3, {Add(-0.085, 1, 4), Add(-0.18, 5, 7), Add(-0.36, 8, 9)}},
     {2.93, {Add(-0.051, 6, 9)}}},
    {"VAAR", {}, 10, 0, 0, 0, {}, {}, {}, Lateral::kOwn, 0},
    {"VAEL", {}, 24, -48.29f, -21.49f, 84.82f, {0.2, {Mul(0.997, 1, 23)}},
     {-0.66, {Add(-0.119, 1, 4), Add(-0.01, 5, 20), Set(-1.3, 21, 39)}},
     {2.675, {Add(-0.002, 10, 23)}}},
    {"VAER", {}, 24, 0, 0, 0, {}, {}, {}, Lateral::kOwn, 2},
    {"VACL", {}, 23, -23.31f, -34.28f, 30.42f, Constant(0.186),
     {-1.3, {Add(0.01, 1, 22)}},
     {2.645, {Add(0.01, 1, 22)}}},
    {"VACR", {}, 23, 0, 0, 0, {}, {}, {}, Lateral::kOwn, 4},
    {"BASA", {}, 24, 0.44f, -43.64f, -22.84f, Constant(0.205),
     {-1.3, {Add(0.04, 1, 16)}},
     Constant(1.57)},
    {"PICL", {}, 24, -23.49f, -36.25f, 18.45f, {0.16, {Mul(0.997, 1, 23)}}, Constant(1.17),
     {1.27, {Add(-0.05, 1, 12)}}},
    {"PICR", {}, 24, 0, 0, 0, {}, {}, {}, Lateral::kOwn, 7},
}};

// The neck runs along y, the skull base at small y.
const std::array<VesselRow, 6> kExtracranial = {{
    // The carotid bulb widens the radius at points 28 to 35.
    {"ECCA", {}, 39, -2.0f, 325.0f, 100.0f,
     {0.37, {Add(0.007, 28, 28), Add(0.014, 29, 29), Add(0.021, 30, 33),
             Add(0.014, 34, 34), Add(0.007, 35, 35)}},
     {0.06, {Add(-0.004, 1, 15)}},
     {1.78, {Add(-0.015, 16, 38)}}},
    {"EICS", {}, 22, 14.52f, 206.48f, 98.2f, {0.422, {Add(-0.008, 1, 10)}}, Constant(-0.16),
     {1.953, {Add(-0.015, 1, 14)}}},
    {"EICB", {}, 33, 30.2f, 143.42f, 89.44f, {0.342, {Add(-0.0018, 1, 39)}},
     {-0.16, {Set(-0.06, 1), Set(0.0, 2, 39)}},
     {1.743, {Add(-0.004, 1, 14), Add(0.01, 15, 26), Add(-0.11, 27, 32)}}},
    {"EECA", {}, 32, 2.32f, 206.48f, 104.2f, {0.298, {Add(-0.005, 1, 10)}},
     {0.2, {Add(-0.029, 12, 20)}},
     {1.5, {Add(-0.015, 1, 11), Add(0.021, 12, 14), Add(0.036, 15, 25)}}},
    {"ESUB", {}, 25, 14.0f, 436.0f, 75.0f, Constant(0.37),
     {0.06, {Add(0.08, 1, 11), Set(1.0, 12, 39)}},
     {1.78, {Add(0.194, 12, 24)}}},
    // Starts where the subclavian ends: about (36.25, 406.2, 116.19).
    {"EAXI", {}, 39, 0, 0, 0, {0.37, {Add(-0.0015, 1, 15)}}, Constant(1.0), Constant(4.496),
     Lateral::kOwn, -1, 1.0f, 4},
}};

// Row order matters here: FindInsonatedVessels doubles the intensity of hit record 2 for the
// orbital approach, which is the OPHTA row.
const std::array<VesselRow, 3> kOrbital = {{
    {"EICI", {}, 7, -32.0f, -64.0f, 32.0f, Constant(0.28),
     {1.571, {Add(0.3, 5, 6)}},
     Constant(-1.2), Lateral::kPrevious},
    {"ICA", {}, 18, -31.06f, -66.41f, 49.39f, {0.28, {Mul(0.986, 8, 17)}},
     {2.471, {Add(0.3, 1, 7)}},
     Constant(-1.2), Lateral::kPrevious},
    {"OPHTA", {}, 22, -22.06f, -76.71f, 54.09f, {0.18, {Set(0.156, 2), Mul(0.98, 3, 16)}},
     {1.0, {Add(0.06, 12, 18), Set(1.42, 19), Add(0.1, 20, 21)}},
     {-2.0, {Add(0.15, 4, 8), Add(-0.1, 20, 21)}}},
}};
// clang-format on

struct SetTable {
  // Points into one of the constant tables above and owns nothing.
  const VesselRow* rows;
  int count;
};

SetTable TableOf(VesselSetKind kind) {
  switch (kind) {
    case VesselSetKind::kSuboccipital:
      return {kSuboccipital.data(), static_cast<int>(kSuboccipital.size())};
    case VesselSetKind::kExtracranial:
      return {kExtracranial.data(), static_cast<int>(kExtracranial.size())};
    case VesselSetKind::kOrbital:
      return {kOrbital.data(), static_cast<int>(kOrbital.size())};
    default:
      return {kTranstemporal.data(), static_cast<int>(kTranstemporal.size())};
  }
}

// ---------------------------------------------------------------------------
// [SECTION] building the sets

// Point k+1 from point k; lateralE is the elevation the z step uses.
void StepFrom(const VesselPoint& p, float lateralE, VesselPoint& next) {
  // Angles are in radians. A step covers 3 units times the cosine of the elevation in the x-y
  // plane and up to 2.5 along z. With elevation and azimuth 0, x falls by 3 and y and z stay.
  const double ce = std::cos(static_cast<double>(p.e));
  next.x = static_cast<float>(p.x - 3.0 * ce * std::cos(static_cast<double>(p.h)));
  next.y = static_cast<float>(p.y - 3.0 * ce * std::sin(static_cast<double>(p.h)));
  next.z = static_cast<float>(p.z + 2.5 * std::sin(static_cast<double>(lateralE)));
}

// Walks the vessel from its first point, setting radius and angles at each point and deriving the
// position from the point before. A continuing vessel needs its source finished first, so the
// source must stand earlier in the table, as row 4 does for row 5 of the extracranial set.
void Generate(const VesselRow& row, const VesselSet& set, VesselPolyline& v) {
  VesselPoint& first = v.points[0];
  if (row.continues >= 0) {
    const VesselPolyline& from = set.vessels[static_cast<std::size_t>(row.continues)];
    // Relies on the source count being set already; with a count of 0 the index would wrap to a
    // huge number.
    const VesselPoint& last = from.points[static_cast<std::size_t>(from.count - 1)];
    StepFrom(last, last.e, first);
  } else {
    first.x = row.x;
    first.y = row.y;
    first.z = row.z;
  }
  // The running values stay in double across the loop, so rounding to float in the stored points
  // does not build up through the schedule.
  double r = 0.0, e = 0.0, h = 0.0;
  for (int k = 0; k < row.points; ++k) {
    r = ScheduleAt(row.r, k, r);
    e = ScheduleAt(row.e, k, e);
    h = ScheduleAt(row.h, k, h);
    VesselPoint& p = v.points[static_cast<std::size_t>(k)];
    p.r = static_cast<float>(r);
    p.e = static_cast<float>(e);
    p.h = static_cast<float>(h);
    // Point 0 already has its position from above, so stepping starts at point 1.
    if (k > 0) {
      const VesselPoint& prev = v.points[static_cast<std::size_t>(k - 1)];
      // The previous-lateral vessels take the z step from the elevation one
      // point further back (the first step from its own).
      const float lateralE =
          row.lateral == Lateral::kPrevious && k >= 2 ? v.points[static_cast<std::size_t>(k - 2)].e : prev.e;
      StepFrom(prev, lateralE, p);
    }
  }
}

// Copies the finished points and flips them across the midline, so the source must have been
// generated before.
void Mirror(const VesselRow& row, VesselSetKind kind, const VesselPolyline& from, VesselPolyline& v) {
  for (int k = 0; k < from.count; ++k) {
    const VesselPoint& src = from.points[static_cast<std::size_t>(k)];
    VesselPoint& p = v.points[static_cast<std::size_t>(k)];
    p = src;
    // Here the side axis is x. Replacing the azimuth h by pi - h reverses its cosine and keeps its
    // sine, so the angles still fit the flipped course. The radius factor is not used in this set.
    if (kind == VesselSetKind::kSuboccipital) {
      p.x = -src.x;
      p.h = static_cast<float>(kPi - src.h);
    } else {
      // Here the side axis is z, and a negated elevation reverses the z step while leaving x and y
      // as they were. The radius can shrink too: MCC takes 0.85 of MCA, so 0.25 becomes 0.2125.
      p.z = -src.z;
      p.e = -src.e;
      p.r = src.r * row.mirrorRadius;
    }
  }
}

}  // namespace

// Rebuilds the set in place. Counts and radii are cleared first, but old positions stay in unused
// slots, so readers must keep to each vessel's count.
void BuildVesselSet(VesselSetKind kind, VesselSet& set) {
  set.count = 0;
  for (VesselPolyline& v : set.vessels) {
    for (VesselPoint& p : v.points) p.r = 0.0f;
    v.count = 0;
    v.nameSplit = -1;
  }
  set.kind = kind;
  const SetTable table = TableOf(kind);
  // Vessels of their own first: a mirror may copy a vessel listed after it.
  for (int pass = 0; pass < 2; ++pass) {
    // Two passes are enough because no mirror copies another mirror. PCCP in row 10, for example,
    // copies PCA in row 11, which the first pass has already made.
    for (int i = 0; i < table.count; ++i) {
      const VesselRow& row = table.rows[i];
      VesselPolyline& v = set.vessels[static_cast<std::size_t>(i)];
      if ((row.mirrorOf >= 0) != (pass == 1)) continue;
      if (row.mirrorOf >= 0) {
        Mirror(row, kind, set.vessels[static_cast<std::size_t>(row.mirrorOf)], v);
      } else {
        Generate(row, set, v);
      }
      // Mirror copies as many points as its source has, while the count comes from the mirror's
      // own row, so the two rows must give the same number of points.
      v.count = row.points;
      v.nameSplit = row.farName.empty() ? -1 : kNameSplit;
    }
  }
  set.count = table.count;
}

// The percentage matters only for vessels with a far name. An index outside the set gives an empty
// name, which RequestTarget skips.
std::string_view VesselName(const VesselSet& set, int index, int percentage) {
  if (index < 0 || index >= set.count) return {};
  const SetTable table = TableOf(set.kind);
  if (index >= table.count) return {};
  const VesselRow& row = table.rows[index];
  const VesselPolyline& v = set.vessels[static_cast<std::size_t>(index)];
  if (v.nameSplit >= 0 && !row.farName.empty()) {
    // 64-bit: percentages come from command texts.
    const long long a = static_cast<long long>(percentage) * v.count / 100;
    if (a > v.nameSplit) return row.farName;
  }
  return row.name;
}

// ---------------------------------------------------------------------------
// [SECTION] probe, beam and sample volume

float BeamWidthAtStep(int j) {
  // The width shrinks by 0.015 a step from 0.8, reaches its floor of 0.25 at step 36, holds
  // through step 55 and then grows by 0.005 a step, to about 0.47 at step 99.
  j = std::clamp(j, 0, 99);
  float w = 0.8f;
  for (int i = 0; i <= j; ++i) {
    if (i < 50) w = std::max(w - 0.015f, 0.25f);
    if (i > 55) w += 0.005f;
  }
  return w;
}

void ResetHitRecords(InsonationState& s) {
  for (HitRecord& hit : s.hits) hit = HitRecord{};
}

// Must run after a change of approach, position or tilt and before LocateSampleVolume, which reads
// the skin depth and beam stored here.
void UpdateProbeAxis(InsonationState& s) {
  ProbeState& p = s.probe;
  s.skinDepth = SkinDepth(s.approach, p.px, p.py);
  // The clamped tilt is written back into the probe, so repeated steps in AimProbe cannot carry it
  // past the limit.
  p.tx = std::clamp(p.tx, -kMaxTilt, kMaxTilt);
  p.ty = std::clamp(p.ty, -kMaxTilt, kMaxTilt);
  const double tx = p.tx, ty = p.ty;
  s.phi = static_cast<float>(std::atan2(ty, tx));
  // With no tilt theta is a quarter turn and the beam points straight along z. Both tilts at their
  // limit would give a ratio above 1, outside the domain of acos, so it is capped at 0.995.
  s.theta = static_cast<float>(std::acos(std::min(std::sqrt(tx * tx + ty * ty) / kMaxTilt, 0.995)));
  const double ct = std::cos(static_cast<double>(s.theta));
  s.beamX = static_cast<float>(3.0 * ct * std::cos(static_cast<double>(s.phi)));
  s.beamY = static_cast<float>(3.0 * ct * std::sin(static_cast<double>(s.phi)));
  s.beamZ = static_cast<float>(3.0 * std::sin(static_cast<double>(s.theta)));

  // The right side is drawn as a mirror image: the same offset is subtracted from the screen
  // origin instead of added.
  const float sx = std::sin(s.view.alpha) * s.skinDepth + p.px;
  s.probeScreen.x = s.right ? s.x0 - sx : s.x0 + sx;
  s.probeScreen.y = s.probeY + std::sin(s.view.beta) * s.skinDepth + p.py;
}

// Follows the beam from the skin by the probe depth. A depth of 500 gives 50 steps of length 3, so
// an untilted beam from skin depth 210 ends at z = 60.
void LocateSampleVolume(InsonationState& s) {
  const ProbeState& p = s.probe;
  const double mm = p.depth / 10.0;
  // The neck pictures put the probe 210 pixels below the view origin.
  const double yOffset = s.approach == Approach::kExtracranial ? 210.0 : 0.0;
  s.sample.x = static_cast<float>(p.px - mm * s.beamX);
  s.sample.y = static_cast<float>(yOffset - mm * s.beamY + p.py);
  s.sample.z = static_cast<float>(s.skinDepth - mm * s.beamZ);

  // The beam width of the millimetre step nearest to the depth (first on ties).
  const double at = p.depth / 10.01;
  // Same width rule as BeamWidthAtStep, run once over all steps while the nearest is kept. Depth
  // 500 gives 49.95, so step 50 and a width of 0.25. Depths beyond the last step use the width of
  // step 99.
  float w = 0.8f;
  float best = w;
  double bestDistance = 1e300;
  for (int j = 0; j < 100; ++j) {
    if (j < 50) w = std::max(w - 0.015f, 0.25f);
    if (j > 55) w += 0.005f;
    const double d = std::fabs(at - j);
    if (d < bestDistance) {
      bestDistance = d;
      best = w;
    }
  }
  s.sample.size = best;
}

// ---------------------------------------------------------------------------
// [SECTION] hit test and report

int FindInsonatedVessels(InsonationState& s) {
  // Places the sample volume anew, so a change of depth alone needs no other call. The beam itself
  // must already be up to date. Hit record i belongs to vessel i.
  LocateSampleVolume(s);
  const SampleVolume& sv = s.sample;
  int count = 0;
  for (int i = 0; i < kMaxVessels; ++i) {
    HitRecord& hit = s.hits[static_cast<std::size_t>(i)];
    hit = HitRecord{};
    // The record has been cleared by now, so slots beyond the current set hold nothing from an
    // earlier, larger one.
    if (i >= s.vessels.count) continue;
    const VesselPolyline& v = s.vessels.vessels[static_cast<std::size_t>(i)];
    int nearest = -1;
    double nearestD = 0.0;
    for (int k = 0; k < v.count; ++k) {
      const VesselPoint& pt = v.points[static_cast<std::size_t>(k)];
      const double dz = static_cast<double>(sv.z) - pt.z;
      // Points this far off in depth are left out before the distance is taken, even where the
      // distance alone would pass the limit of 30 below.
      if (std::fabs(dz) >= 16.0) continue;
      const double dx = static_cast<double>(sv.x) - pt.x;
      const double dy = static_cast<double>(sv.y) - pt.y;
      // Depth differences weigh double: the sample volume is long along z.
      const double d = std::sqrt(dx * dx + dy * dy + 2.0 * dz * dz);
      if (nearest < 0 || d < nearestD) {
        nearest = k;
        nearestD = d;
      }
    }
    if (nearest < 0) continue;
    const VesselPoint& pt = v.points[static_cast<std::size_t>(nearest)];
    // The farther the point, the more beam width plus vessel radius is needed. With both at 0.25
    // the reach is 0.5, so a hit needs a distance below about 16.7.
    const double reach = static_cast<double>(sv.size) + pt.r;
    if (nearestD < 30.0 && reach > 0.03 * nearestD) {
      // The condition above keeps q below 1. At distance 10 with reach 0.5 and radius 0.25, q is
      // 0.6 and the intensity 0.25 * 0.64 * 1000 = 160.
      const double q = 0.03 * nearestD / reach;
      hit.nearest = nearest;
      hit.distance = static_cast<float>(nearestD);
      hit.azimuth = pt.h;
      hit.elevation = pt.e;
      hit.intensity = static_cast<float>(pt.r * std::max(0.0, 1.0 - q * q) * 1000.0);
      ++count;
    }
  }

  // Orbital intensities skip the weighting below; only the record of the third vessel is raised.
  if (s.approach == Approach::kOrbital) {
    s.hits[2].intensity *= 2.0f;
    return count;
  }
  double sum = 0.0;
  for (const HitRecord& hit : s.hits) sum += hit.intensity;
  // Squaring over the sum favours the best-placed vessel.
  if (sum > 0.05) {
    // Intensities 160 and 40 have the sum 200 and become 128 and 8. The sum is taken before this
    // loop, so the order of the records does not matter.
    for (HitRecord& hit : s.hits) hit.intensity = static_cast<float>(hit.intensity * hit.intensity / sum);
  }
  return count;
}

void ReportInsonation(InsonationState& s, int hitCount, ReportBuffer& report) {
  // Returning here leaves a pending depthToReport unwritten and still set.
  if (hitCount == 0) {
    report.Append("_arteria_  0");
    return;
  }
  report.Append(s.right ? "_arteria_R " : "_arteria_L ");
  // This is the number of all hits, which can be higher than the number of vessels listed after
  // it: at most three are named, and weak ones are dropped.
  report.AppendInt(hitCount);

  std::array<bool, kMaxVessels> reported{};
  const int listed = std::min(hitCount, 3);
  for (int n = 0; n < listed; ++n) {
    int best = -1;
    for (int i = 0; i < s.vessels.count && i < kMaxVessels; ++i) {
      const float intensity = s.hits[static_cast<std::size_t>(i)].intensity;
      if (reported[static_cast<std::size_t>(i)] || !(intensity > 0.0f)) continue;
      // The strict comparison lets the lower index win when two intensities are equal.
      if (best < 0 || intensity > s.hits[static_cast<std::size_t>(best)].intensity) best = i;
    }
    // The strongest left is too weak to name; so is every other.
    if (best < 0 || s.hits[static_cast<std::size_t>(best)].intensity < 1.0f) break;
    const HitRecord& hit = s.hits[static_cast<std::size_t>(best)];
    const int m = s.vessels.vessels[static_cast<std::size_t>(best)].count;
    const int k = std::max(hit.nearest, 0);

    // Passed to VesselName to choose the near or far name, and both divisions round down. On ACA,
    // point 17 gives 60 percent and keeps the near name, while point 18 gives 64 percent and the
    // far one.
    const int percentage = m > 16 ? k * 100 / m : 0;
    // An intensity of 160 is reported as 168 at depth 500. From depth 600 on the signal falls in
    // inverse proportion, so depth 1200 halves it.
    const double signal = s.probe.depth < 600 ? hit.intensity * 1.05 : hit.intensity * 600.0 / s.probe.depth;
    // u and v are the tilts of beam and vessel away from the z axis, and eps is the turn between
    // their azimuths. The angle is worked out as a flat distance between the two and converted to
    // degrees. An untilted beam on a vessel with elevation 0 gives 90.
    const double u = kPi / 2 - s.theta;
    const double v = kPi / 2 - hit.elevation;
    const double eps = hit.azimuth + kPi - s.phi;
    const double a = v - u * std::cos(eps);
    const double b = std::sin(u) * std::sin(eps);
    const int angle = TruncToInt(57.2958 * std::sqrt(a * a + b * b));
    // Dividing by m - 1 makes the last point read as 100. Vessels with fewer than five points
    // always report the middle.
    const int position = m < 5 ? 50 : k * 100 / (m - 1);

    report.Append(" ");
    report.Append(VesselName(s.vessels, best, percentage));
    report.Append(" ");
    report.AppendInt(TruncToInt(signal));
    report.Append(" ");
    report.AppendInt(angle);
    report.Append(" ");
    report.AppendInt(position);
    reported[static_cast<std::size_t>(best)] = true;
  }

  // Written once and then cleared, so the next report does not repeat the depth.
  if (s.depthToReport != 0) {
    report.Append(" depth");
    report.AppendInt(s.depthToReport);
    s.depthToReport = 0;
  }
}

// ---------------------------------------------------------------------------
// [SECTION] aiming and target requests

AimResult AimProbe(InsonationState& s, int vessel, int percentage, ReportBuffer& report) {
  // Steers by small corrections: each round measures how far the sample volume is from the target
  // point, then nudges tilt and depth and places it again. The probe position on the skin is not
  // changed.
  vessel = std::clamp(vessel, 0, kMaxVessels - 1);
  if (vessel >= s.vessels.count) return AimResult::kNotAimed;
  const VesselPolyline& v = s.vessels.vessels[static_cast<std::size_t>(vessel)];
  if (v.count <= 0) return AimResult::kNotAimed;
  // On a vessel of 10 points, 100 percent gives 10, which the next line brings back to the last
  // index, 9. Negative percentages count as 0.
  const long long wanted = static_cast<long long>(std::max(percentage, 0)) * v.count / 100;
  const VesselPoint& target = v.points[static_cast<std::size_t>(std::min<long long>(wanted, v.count - 1))];

  ProbeState& p = s.probe;
  UpdateProbeAxis(s);
  LocateSampleVolume(s);
  const int startDepth = p.depth;
  const float startTx = p.tx, startTy = p.ty;
  double depth = startDepth;
  double g0 = 0.0;
  bool failed = false;
  for (int i = 0; i < 160; ++i) {
    double dx = static_cast<double>(s.sample.x) - target.x;
    double dy = static_cast<double>(s.sample.y) - target.y;
    double dz = static_cast<double>(s.sample.z) - target.z;
    const double g = dx * dx + dy * dy + dz * dz;
    if (i == 0) g0 = g;
    // Moving away again after many steps: the point is out of reach.
    if (i > 75 && g > g0) {
      p.depth = startDepth;
      p.tx = startTx;
      p.ty = startTy;
      failed = true;
      break;
    }
    if (g < 1.0) break;
    // Limits one round to a tilt change of 1 per axis and a depth change of 5, so a distant target
    // is approached gradually.
    dx = std::clamp(dx, -2.0, 2.0);
    dy = std::clamp(dy, -2.0, 2.0);
    dz = std::clamp(dz, -2.0, 2.0);
    // More tilt moves the sample volume towards smaller x or y, and more depth towards smaller z,
    // so a positive difference is corrected by adding.
    p.tx = static_cast<float>(p.tx + 0.5 * dx);
    p.ty = static_cast<float>(p.ty + 0.5 * dy);
    // Depth moves in whole units. A z difference of 0.7 gives 1.75 and so one unit, and one below
    // 0.4 gives none.
    depth = static_cast<float>(depth + TruncToInt(2.5 * dz));
    p.depth = TruncToInt(depth);
    UpdateProbeAxis(s);
    LocateSampleVolume(s);
  }

  // Any older pending depth is dropped, and a new one is noted only if aiming really changed the
  // depth.
  s.depthToReport = 0;
  if (!failed && p.depth != startDepth) s.depthToReport = p.depth;
  // After a failed attempt the restored tilt still has to be turned back into a beam before the
  // hits are searched. The report is written in both cases.
  UpdateProbeAxis(s);
  ReportInsonation(s, FindInsonatedVessels(s), report);
  return failed ? AimResult::kFailed : AimResult::kSucceeded;
}

bool RequestTarget(InsonationState& s, std::string_view keyword, int value, ReportBuffer& report) {
  // Text before the star is ignored, and a keyword without one is refused.
  const std::size_t star = keyword.find('*');
  if (star == std::string_view::npos) return false;
  const std::string_view named = keyword.substr(star);
  int vessel = -1;
  for (int i = 0; i < s.vessels.count; ++i) {
    // The value decides which name a split vessel goes by: "*ACID99" with value 99 finds the ACA
    // row under its far name, but with value 30 that row is called ACA and does not match.
    const std::string_view name = VesselName(s.vessels, i, value);
    if (!name.empty() && named.find(name) != std::string_view::npos) {
      vessel = i;
      break;
    }
  }
  if (vessel < 0) return false;
  // A request already counting down only gets a new target. The count is not restarted, so the aim
  // comes no later than it would have.
  if (s.target.countdown > 0) {
    s.target.vessel = vessel;
    s.target.percentage = value;
    return true;
  }
  // The call below takes the first of the four counts at once, so the probe is aimed on the third
  // later call of AdvanceTargetRequest.
  s.target = {vessel, value, 4};
  AdvanceTargetRequest(s, report);
  return true;
}

AimResult AdvanceTargetRequest(InsonationState& s, ReportBuffer& report) {
  TargetRequest& t = s.target;
  if (t.countdown <= 0) return AimResult::kNotAimed;
  AimResult result = AimResult::kNotAimed;
  // The vessel index is checked again because the set may have been rebuilt since the request was
  // made. An index that no longer fits is not aimed at, and the count still runs out.
  if (t.countdown == 1 && t.vessel >= 0 && t.vessel < s.vessels.count) {
    if (s.approach == Approach::kExtracranial) {
      // The skin spot on the neck from which that stretch of artery is reached.
      const double pct = t.percentage;
      // The case numbers are the rows of the extracranial table, so a change of order there must
      // be followed here. The position has to be set before AimProbe, which moves only tilt and
      // depth.
      switch (t.vessel) {
        case 0:
          // Halfway along the first vessel py becomes 200 - 40 = 160, while percentages 0 and 1
          // use the separate spot at 20.
          s.probe.py = static_cast<float>(t.percentage < 2 ? 20.0 : 200.0 - 0.8 * pct);
          break;
        case 1:
          s.probe.py = static_cast<float>(120.0 - 0.9 * pct);
          break;
        case 2:
          s.probe.py = static_cast<float>(32.0 - 0.5 * pct);
          break;
        case 3:
          s.probe.py = static_cast<float>(120.0 - 0.8 * pct);
          break;
        case 4:
          s.probe.py = 120.0f;
          break;
        case 5:
          s.probe.py = 150.0f;
          s.probe.px = 30.0f;
          break;
        default:
          break;
      }
    }
    result = AimProbe(s, t.vessel, t.percentage, report);
    t.vessel = -1;
    t.percentage = 0;
  }
  // The count drops whatever the result was, so a failed aim is not tried again.
  --t.countdown;
  return result;
}

}  // namespace sonavi::anatomy
