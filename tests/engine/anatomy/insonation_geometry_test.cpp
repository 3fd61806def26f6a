/*
 * Builds an insonation state for one approach and checks the stages that work on it: approach
 * flags, vessel tables, beam and sample volume, hit search, report text and aiming. StateFor
 * prepares the vessels and the beam axis; the search then fills the hit records and returns the
 * count that the report prints. Because the stages share this one state, a test that changes the
 * tilt refreshes the axis before going on. Aiming changes the probe in the same state, and a
 * countdown there decides on which step a target request is carried out.
 */
#include "anatomy/insonation_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace sonavi::anatomy {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The flag word starts from 0, so the state is on the left side until a test sets it otherwise.
// UpdateProbeAxis comes last because it works on the probe stored just before, and it also clamps
// the tilt.
InsonationState StateFor(Approach a, const ProbeState& probe) {
  InsonationState s;
  s.flags = WithApproach(0, a);
  s.approach = a;
  s.group = ApproachGroup(a);
  s.probe = probe;
  BuildVesselSet(VesselSetOf(a), s.vessels);
  UpdateProbeAxis(s);
  return s;
}

// The search runs as an argument, so the hit records are complete before the report reads them.
// The state is not const: a report can use up a pending depth.
std::string Insonate(InsonationState& s) {
  ReportBuffer report;
  ReportInsonation(s, FindInsonatedVessels(s), report);
  return std::string(report.View());
}

// The vessel names of a report, in order.
std::vector<std::string> NamesIn(std::string_view report) {
  std::vector<std::string> names;
  std::size_t pos = std::string_view("_arteria_L ").size();
  // In "_arteria_L 1 MCA 105 30 62" pos starts at index 11, the count, and this finds the space at
  // 12, just before the first name. In "_arteria_  0" nothing follows the count, so the result is
  // npos and the list stays empty.
  pos = report.find(' ', pos);
  while (pos != std::string_view::npos && pos + 1 < report.size()) {
    const std::size_t end = report.find(' ', pos + 1);
    // If the word is the last one, end is npos and the length is far too large; substr cuts it at
    // the end of the report.
    const std::string_view word = report.substr(pos + 1, end - pos - 1);
    // A pending depth follows the last vessel as a single word such as depth470 and would
    // otherwise be taken for a name.
    if (word.starts_with("depth")) break;
    names.emplace_back(word);
    // Skip signal, angle and position.
    pos = end;
    // From the space after the name, three finds pass the three numbers and stop at the space
    // before the next name, or at npos after the last vessel.
    for (int i = 0; i < 3 && pos != std::string_view::npos; ++i) pos = report.find(' ', pos + 1);
  }
  return names;
}

// ---------------------------------------------------------------------------
// Approaches and the flag word

TEST(ApproachFlags, DecodeInPriorityOrder) {
  // The rows with several bits set fix the priority: 0x016 adds 0x04 to the orbital 0x012 and
  // becomes suboccipital, 0x012 shows 0x10 winning over 0x02, and 0x003 shows 0x02 winning over
  // 0x01.
  struct Case {
    unsigned flags;
    Approach approach;
    bool right;
  };
  const Case cases[] = {
      {0x000, Approach::kTemporal, false},     {0x100, Approach::kTemporal, true},
      {0x001, Approach::kTempPariet, false},   {0x002, Approach::kExtracranial, false},
      {0x003, Approach::kExtracranial, false}, {0x011, Approach::kOrbital, false},
      {0x012, Approach::kOrbital, false},      {0x016, Approach::kSuboccipital, false},
      {0x105, Approach::kSuboccipital, false},  // no side under Suboccipital
      {0x111, Approach::kOrbital, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeApproach(c.flags), c.approach) << std::hex << c.flags;
    EXPECT_EQ(DecodeRightSide(c.flags), c.right) << std::hex << c.flags;
  }
}

TEST(ApproachFlags, TemporalFamilyRemembersTempPariet) {
  // The choice of kTempPariet has to survive in the flag word while another approach is active,
  // because WithTemporalFamily has no other source to restore it from.
  unsigned flags = WithApproach(kFlagRight, Approach::kTempPariet);
  for (Approach other : {Approach::kOrbital, Approach::kSuboccipital, Approach::kExtracranial}) {
    const unsigned away = WithApproach(flags, other);
    EXPECT_EQ(DecodeApproach(away), other);
    EXPECT_EQ(DecodeApproach(WithTemporalFamily(away)), Approach::kTempPariet);
  }
  // Choosing kTemporal explicitly overwrites the remembered kTempPariet, so the way back from the
  // orbital approach now ends at kTemporal. The side flag set at the start survives all of these
  // changes.
  flags = WithApproach(WithApproach(flags, Approach::kTemporal), Approach::kOrbital);
  EXPECT_EQ(DecodeApproach(WithTemporalFamily(flags)), Approach::kTemporal);
  EXPECT_TRUE(flags & kFlagRight);
}

TEST(ApproachFlags, SkinDepthPerApproach) {
  EXPECT_FLOAT_EQ(SkinDepth(Approach::kTemporal, -15, 0), 205.5f);
  // c = -0.32 py, kept within 0 .. 80.
  EXPECT_FLOAT_EQ(SkinDepth(Approach::kTempPariet, 0, -50), 226.0f);
  // Here -0.32 x -300 is 96, which is held at 80 and gives 210 + 80. In the next check py 20 gives
  // -6.4, which is held at 0 and leaves 210.
  EXPECT_FLOAT_EQ(SkinDepth(Approach::kSuboccipital, 0, -300), 290.0f);
  EXPECT_FLOAT_EQ(SkinDepth(Approach::kTemporal, 0, 20), 210.0f);
  EXPECT_FLOAT_EQ(SkinDepth(Approach::kOrbital, 20, -300), 211.0f);
  EXPECT_FLOAT_EQ(SkinDepth(Approach::kExtracranial, 47, -15), 150.0f);
}

// ---------------------------------------------------------------------------
// Vessel sets

TEST(VesselSets, CountsAndPointCounts) {
  struct Case {
    VesselSetKind kind;
    std::vector<int> points;
  };
  const Case cases[] = {
      {VesselSetKind::kTranstemporal, {14, 11, 11, 9, 14, 12, 0, 28, 28, 8, 10, 10, 15, 15, 10, 18, 18}},
      {VesselSetKind::kSuboccipital, {10, 10, 24, 24, 23, 23, 24, 24, 24}},
      {VesselSetKind::kExtracranial, {39, 22, 33, 32, 25, 39}},
      {VesselSetKind::kOrbital, {7, 18, 22}},
  };
  // One set is reused for all kinds, and they shrink from 17 to 9, 6 and 3 vessels, so data left
  // over from a larger set would show up in the slots past the count.
  VesselSet set;
  for (const Case& c : cases) {
    BuildVesselSet(c.kind, set);
    ASSERT_EQ(set.count, static_cast<int>(c.points.size()));
    for (int i = 0; i < set.count; ++i) EXPECT_EQ(set.vessels[i].count, c.points[i]) << i;
    // Slots past the set are cleared, so a smaller set leaves nothing behind.
    for (int i = set.count; i < kMaxVessels; ++i) {
      EXPECT_EQ(set.vessels[i].count, 0);
      EXPECT_EQ(set.vessels[i].points[0].r, 0.0f);
    }
  }
}

TEST(VesselSets, ScheduleValuesAtTheirEnds) {
  // Values the tables state at given points: wrong ranges or rates show here.
  struct Case {
    VesselSetKind kind;
    int vessel, point;
    // Selects the member to compare: 'r' or 'e', while the lookup below treats any other letter as
    // 'h'.
    char field;
    float value;
  };
  const Case cases[] = {
      {VesselSetKind::kTranstemporal, 0, 4, 'e', 0.3927f},
      {VesselSetKind::kTranstemporal, 0, 11, 'e', 1.2327f},
      {VesselSetKind::kTranstemporal, 0, 11, 'h', 1.078f},
      {VesselSetKind::kTranstemporal, 0, 13, 'h', 0.878f},
      {VesselSetKind::kTranstemporal, 1, 1, 'h', 0.478f},
      {VesselSetKind::kTranstemporal, 1, 9, 'h', -0.322f},
      {VesselSetKind::kTranstemporal, 1, 10, 'e', 1.505f},
      {VesselSetKind::kTranstemporal, 3, 7, 'r', 0.194f},
      {VesselSetKind::kTranstemporal, 3, 8, 'r', 0.175f},
      {VesselSetKind::kTranstemporal, 3, 8, 'e', 1.641f},
      {VesselSetKind::kTranstemporal, 4, 1, 'r', 0.157f},
      {VesselSetKind::kTranstemporal, 4, 13, 'r', 0.148f},
      {VesselSetKind::kTranstemporal, 5, 11, 'h', -3.0f},
      {VesselSetKind::kTranstemporal, 7, 7, 'r', 0.182f},
      {VesselSetKind::kTranstemporal, 7, 16, 'r', 0.159f},
      {VesselSetKind::kTranstemporal, 7, 27, 'r', 0.159f},
      {VesselSetKind::kTranstemporal, 7, 21, 'e', -0.002f},
      {VesselSetKind::kTranstemporal, 7, 22, 'e', 0.0f},
      {VesselSetKind::kTranstemporal, 7, 24, 'h', -0.115f},
      {VesselSetKind::kTranstemporal, 11, 9, 'e', 1.231f},
      {VesselSetKind::kTranstemporal, 16, 10, 'r', 0.156f},
      {VesselSetKind::kTranstemporal, 16, 17, 'e', -0.064f},
      {VesselSetKind::kTranstemporal, 16, 11, 'h', 3.376f},
      {VesselSetKind::kTranstemporal, 16, 17, 'h', 3.076f},
      {VesselSetKind::kSuboccipital, 0, 9, 'e', -0.3f},
      {VesselSetKind::kSuboccipital, 2, 21, 'e', -1.3f},
      {VesselSetKind::kSuboccipital, 2, 23, 'r', 0.187f},
      {VesselSetKind::kSuboccipital, 6, 16, 'e', -0.66f},
      {VesselSetKind::kExtracranial, 0, 27, 'r', 0.37f},
      {VesselSetKind::kExtracranial, 0, 35, 'r', 0.496f},
      {VesselSetKind::kExtracranial, 0, 38, 'r', 0.496f},
      {VesselSetKind::kExtracranial, 0, 38, 'h', 1.435f},
      {VesselSetKind::kExtracranial, 2, 1, 'e', -0.06f},
      {VesselSetKind::kExtracranial, 2, 32, 'h', 1.147f},
      {VesselSetKind::kExtracranial, 3, 25, 'h', 1.794f},
      {VesselSetKind::kExtracranial, 4, 24, 'h', 4.302f},
      {VesselSetKind::kExtracranial, 5, 15, 'r', 0.3475f},
      {VesselSetKind::kOrbital, 0, 6, 'e', 2.171f},
      {VesselSetKind::kOrbital, 1, 17, 'r', 0.243f},
      {VesselSetKind::kOrbital, 2, 1, 'r', 0.18f},
      {VesselSetKind::kOrbital, 2, 2, 'r', 0.156f},
      {VesselSetKind::kOrbital, 2, 16, 'r', 0.118f},
      {VesselSetKind::kOrbital, 2, 21, 'e', 1.62f},
      {VesselSetKind::kOrbital, 2, 19, 'h', -1.25f},
      {VesselSetKind::kOrbital, 2, 21, 'h', -1.45f},
  };
  VesselSet set;
  for (const Case& c : cases) {
    // The set is rebuilt for each row, so rows do not depend on their order.
    BuildVesselSet(c.kind, set);
    const VesselPoint& p = set.vessels[c.vessel].points[c.point];
    const float got = c.field == 'r' ? p.r : c.field == 'e' ? p.e : p.h;
    EXPECT_NEAR(got, c.value, 0.001) << static_cast<int>(c.kind) << " vessel " << c.vessel << " point "
                                     << c.point << " " << c.field;
  }
}

TEST(VesselSets, TranstemporalCourse) {
  VesselSet set;
  BuildVesselSet(VesselSetKind::kTranstemporal, set);
  const auto& ica = set.vessels[0];
  EXPECT_FLOAT_EQ(ica.points[0].z, 30.0f);
  EXPECT_NEAR(ica.points[ica.count - 1].z, 49.0f, 1.0f);
  // The middle cerebral artery and its continuations run out to z 75 .. 123.
  float lowest = 1e9f, highest = -1e9f;
  // Only the extremes of the four end points are checked, so the test does not say which vessel
  // ends nearest or farthest.
  for (int v : {1, 3, 4, 5}) {
    const auto& vessel = set.vessels[v];
    const float end = vessel.points[vessel.count - 1].z;
    lowest = std::min(lowest, end);
    highest = std::max(highest, end);
  }
  EXPECT_NEAR(lowest, 75.0f, 1.0f);
  EXPECT_NEAR(highest, 123.0f, 1.0f);
  // ACA from z 46 to the midline.
  EXPECT_NEAR(set.vessels[7].points[27].z, 4.0f, 0.5f);
  // ACOA crosses the midline.
  EXPECT_LT(set.vessels[9].points[0].z, 0.0f);
  EXPECT_GT(set.vessels[9].points[7].z, 0.0f);
}

TEST(VesselSets, MirrorsCopyPointByPoint) {
  VesselSet set;
  BuildVesselSet(VesselSetKind::kTranstemporal, set);
  // Each pair is mirror first, then source. The transtemporal mirrors negate z and e and keep the
  // rest, except that vessel 2 also scales r by 0.85.
  const int pairs[][2] = {{2, 1}, {8, 7}, {10, 11}, {13, 12}, {15, 16}};
  for (const auto& pair : pairs) {
    const auto& mirror = set.vessels[pair[0]];
    const auto& source = set.vessels[pair[1]];
    ASSERT_EQ(mirror.count, source.count);
    const float radius = pair[0] == 2 ? 0.85f : 1.0f;
    for (int k = 0; k < source.count; ++k) {
      const VesselPoint& m = mirror.points[k];
      const VesselPoint& p = source.points[k];
      EXPECT_EQ(m.x, p.x);
      EXPECT_EQ(m.y, p.y);
      EXPECT_EQ(m.z, -p.z) << pair[0] << " point " << k;
      EXPECT_EQ(m.e, -p.e);
      EXPECT_EQ(m.h, p.h);
      EXPECT_FLOAT_EQ(m.r, p.r * radius);
    }
  }
  BuildVesselSet(VesselSetKind::kSuboccipital, set);
  // The suboccipital mirrors lie across x instead: x changes sign, z stays, and h becomes pi - h,
  // so 1.0 turns into about 2.1416. Negation is exact in floating point and is compared with
  // EXPECT_EQ; the subtraction rounds and needs a tolerance.
  for (const auto& pair : {std::pair{1, 0}, {3, 2}, {5, 4}, {8, 7}}) {
    const auto& mirror = set.vessels[pair.first];
    const auto& source = set.vessels[pair.second];
    for (int k = 0; k < source.count; ++k) {
      EXPECT_EQ(mirror.points[k].x, -source.points[k].x);
      EXPECT_EQ(mirror.points[k].z, source.points[k].z);
      EXPECT_NEAR(mirror.points[k].h, kPi - source.points[k].h, 1e-6);
    }
  }
}

TEST(VesselSets, AxillaryStartsOneStepBeyondTheSubclavian) {
  VesselSet set;
  BuildVesselSet(VesselSetKind::kExtracranial, set);
  const VesselPoint& start = set.vessels[5].points[0];
  EXPECT_NEAR(start.x, 36.25f, 0.01f);
  EXPECT_NEAR(start.y, 406.2f, 0.01f);
  EXPECT_NEAR(start.z, 116.19f, 0.01f);
}

TEST(VesselSets, NamesSplitBeyondPoint16) {
  VesselSet set;
  BuildVesselSet(VesselSetKind::kTranstemporal, set);
  // 28 points: 60 % is point 16, 61 % point 17.
  EXPECT_EQ(VesselName(set, 7, 60), "ACA");
  EXPECT_EQ(VesselName(set, 7, 61), "ACID");
  EXPECT_EQ(VesselName(set, 8, 60), "ACCP");
  EXPECT_EQ(VesselName(set, 8, 99), "ACCD");
  EXPECT_EQ(VesselName(set, 8, -5), "ACCP");
  // Multiplied by 28, this percentage exceeds a 32-bit int. A product that wrapped round would be
  // -28 and select the near name, so the value has to be limited before it is scaled.
  EXPECT_EQ(VesselName(set, 7, 2147483647), "ACID");
  // This vessel has 11 points, so even 99 % is only point 10 and the split beyond point 16 never
  // applies.
  EXPECT_EQ(VesselName(set, 1, 99), "MCA");
  // The set has 17 vessels, indices 0 to 16, so 17 is the first index past it; a bad index yields
  // an empty name.
  EXPECT_EQ(VesselName(set, 17, 0), "");
  EXPECT_EQ(VesselName(set, -1, 0), "");
  BuildVesselSet(VesselSetKind::kOrbital, set);
  EXPECT_EQ(VesselName(set, 2, 0), "OPHTA");
  EXPECT_EQ(VesselName(set, 3, 0), "");
}

// ---------------------------------------------------------------------------
// Probe, beam and sample volume

TEST(SampleVolume, BeamWidthSchedule) {
  // The width falls by 0.015 a step: 0.785 - 35 x 0.015 is 0.26. Step 36 would give 0.245 and is
  // held at 0.25 up to step 55; from there it grows by 0.005 a step, so step 99 has 0.25 + 44 x
  // 0.005 = 0.47.
  EXPECT_NEAR(BeamWidthAtStep(0), 0.785f, 1e-6);
  EXPECT_NEAR(BeamWidthAtStep(35), 0.26f, 1e-5);
  EXPECT_NEAR(BeamWidthAtStep(36), 0.25f, 1e-6);
  EXPECT_NEAR(BeamWidthAtStep(55), 0.25f, 1e-6);
  EXPECT_NEAR(BeamWidthAtStep(56), 0.255f, 1e-5);
  EXPECT_NEAR(BeamWidthAtStep(99), 0.47f, 1e-5);

  InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
  // The widths fit one step per 10 units of depth: 500 falls on the flat part and 995 on step 99.
  // Depths of 20000 and -50 take the widths of the last and the first step.
  for (const auto& [depth, width] :
       {std::pair{0, 0.785f}, {500, 0.25f}, {995, 0.47f}, {20000, 0.47f}, {-50, 0.785f}}) {
    // Depth does not affect the beam's direction, so placing the sample volume again is enough and
    // the axis is left as it is.
    s.probe.depth = depth;
    LocateSampleVolume(s);
    EXPECT_NEAR(s.sample.size, width, 1e-5) << depth;
  }
}

TEST(SampleVolume, StartStateLiesInTheMiddleCerebralArtery) {
  InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
  // The search places the sample volume itself, which is why s.sample can be read afterwards
  // without a call to LocateSampleVolume.
  const std::string report = Insonate(s);
  EXPECT_NEAR(s.sample.x, -15.0f, 0.05f);
  EXPECT_NEAR(s.sample.y, -68.0f, 0.05f);
  EXPECT_NEAR(s.sample.z, 71.8f, 0.05f);
  EXPECT_TRUE(report.starts_with("_arteria_L 1 MCA ")) << report;
}

TEST(SampleVolume, ExtracranialBeamStartsBelowTheViewOrigin) {
  // At depth 0 the sample volume sits where the beam starts, so z equals the extracranial skin
  // depth of 150 and y shows the offset of 210 for py 0.
  InsonationState s = StateFor(Approach::kExtracranial, ProbeState{0.0f, 0.0f, 0.0f, 0.0f, 0});
  LocateSampleVolume(s);
  EXPECT_FLOAT_EQ(s.sample.y, 210.0f);
  EXPECT_FLOAT_EQ(s.sample.z, 150.0f);
}

TEST(SampleVolume, TiltIsClampedAndTheBeamNeverLies) {
  InsonationState s = StateFor(Approach::kTemporal, ProbeState{0.0f, 0.0f, 300.0f, -300.0f, 500});
  EXPECT_EQ(s.probe.tx, 75.0f);
  EXPECT_EQ(s.probe.ty, -75.0f);
  // The polar angle stays above acos(0.995): the beam keeps some depth.
  EXPECT_GT(s.beamZ, 0.29f);
}

// ---------------------------------------------------------------------------
// Hit test and report

TEST(Insonation, ReportsPerProbeState) {
  struct Case {
    const char* what;
    ProbeState probe;
    std::string_view prefix;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"start", ProbeState{}, "_arteria_L 1 ", {"MCA"}},
      {"start, deeper", ProbeState{-15, 0, 0, 34, 600}, "_arteria_  0", {}},
      {"temporal memory", InitialApproachMemory(0), "_arteria_L 2 ", {"MCA", "MCD"}},
  };
  for (const Case& c : cases) {
    InsonationState s = StateFor(Approach::kTemporal, c.probe);
    const std::string report = Insonate(s);
    EXPECT_TRUE(report.starts_with(c.prefix)) << c.what << ": " << report;
    if (!c.names.empty()) {
      EXPECT_EQ(NamesIn(report), c.names) << c.what << ": " << report;
    }
  }
  // The table compares only a prefix. The exact match shows that nothing follows the zero and that
  // a blank stands in place of the side letter.
  InsonationState zero = StateFor(Approach::kTemporal, ProbeState{-15, 0, 0, 34, 600});
  EXPECT_EQ(Insonate(zero), "_arteria_  0");
}

TEST(Insonation, RightSideAndSuboccipitalLetters) {
  InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
  // The letter comes from s.right and not from the flag word, so setting this member alone turns
  // the report to R.
  s.right = true;
  EXPECT_TRUE(Insonate(s).starts_with("_arteria_R 1 MCA ")) << Insonate(s);
  s = StateFor(Approach::kSuboccipital, InitialApproachMemory(2));
  // The side bit is set here, but DecodeRightSide returns false under the suboccipital approach,
  // so the report keeps L.
  s.flags |= kFlagRight;
  s.right = DecodeRightSide(s.flags);
  EXPECT_TRUE(Insonate(s).starts_with("_arteria_L ")) << Insonate(s);
}

// A hand-made hit list: what the report makes of it.
class ReportFromHits : public ::testing::Test {
 protected:
  // The records are cleared and no search is run, so the vessels passed to Hit are the only ones
  // that can rank in a report.
  ReportFromHits() : s(StateFor(Approach::kTemporal, ProbeState{})) { ResetHitRecords(s); }
  // Stands in for the search on one vessel. nearest must be a valid point index, because the
  // angles are copied from that point. A second call for the same vessel replaces the first, and
  // hits stay in place between reports within a test.
  void Hit(int vessel, int nearest, float intensity) {
    HitRecord& hit = s.hits[vessel];
    hit.nearest = nearest;
    hit.intensity = intensity;
    hit.distance = 1.0f;
    const VesselPoint& p = s.vessels.vessels[vessel].points[nearest];
    hit.elevation = p.e;
    hit.azimuth = p.h;
  }
  // The count is passed on as given and is printed in the report, so it has to agree with the hits
  // made before.
  std::string Report(int count) {
    ReportBuffer report;
    ReportInsonation(s, count, report);
    return std::string(report.View());
  }
  InsonationState s;
};

TEST_F(ReportFromHits, EqualIntensitiesGoByIndex) {
  // Vessel 4 is entered before vessel 1 with the same intensity, so the expected order MCA, MCa
  // shows that the index breaks the tie and not the order of entry.
  Hit(4, 3, 50.0f);
  Hit(1, 3, 50.0f);
  Hit(12, 3, 80.0f);
  EXPECT_EQ(NamesIn(Report(3)), (std::vector<std::string>{"PCOA", "MCA", "MCa"}));
}

TEST_F(ReportFromHits, AtMostThreeAndWeakOnesCountedOnly) {
  Hit(0, 2, 10.0f);
  Hit(1, 2, 20.0f);
  // An intensity of 0.9 is too weak to be listed, yet the vessel stays in the count: the report
  // says 3 and names two.
  Hit(3, 2, 0.9f);
  const std::string three = Report(3);
  EXPECT_TRUE(three.starts_with("_arteria_L 3 MCA ")) << three;
  EXPECT_EQ(NamesIn(three), (std::vector<std::string>{"MCA", "ICA"}));

  Hit(4, 2, 30.0f);
  // With the earlier hits still in place the ranking is 40, 30, 20, 10, 0.9. The first three are
  // vessels 5, 4 and 1, and ICA with 10 drops out.
  Hit(5, 2, 40.0f);
  EXPECT_EQ(NamesIn(Report(5)), (std::vector<std::string>{"MCb", "MCa", "MCA"}));
}

TEST_F(ReportFromHits, NamePositionAndSignal) {
  // 28 points: point 17 is 60 % (point 16 by name, so "ACA"), point 18 is 64 %.
  Hit(7, 17, 100.0f);
  std::string report = Report(1);
  // 100 x 1.05 gives the signal 105, since the start depth of 500 is below 600.
  EXPECT_TRUE(report.starts_with("_arteria_L 1 ACA 105 ")) << report;
  EXPECT_TRUE(report.ends_with(" 62")) << report;  // 17 * 100 / 27
  Hit(7, 18, 100.0f);
  EXPECT_TRUE(Report(1).starts_with("_arteria_L 1 ACID ")) << Report(1);

  // Signal: x 1.05 below 600, then x 600 / depth.
  s.probe.depth = 800;
  // 100 x 600 / 800 is 75; the factor 1.05 no longer applies at this depth.
  EXPECT_TRUE(Report(1).starts_with("_arteria_L 1 ACID 75 ")) << Report(1);
  // Vessels of at most 16 points are named at 0 %, positioned by their own count.
  Hit(7, 0, 0.0f);
  // Vessel 3 has 9 points, so point 8 is its last and the position is 8 x 100 / 8 = 100. Vessel 7
  // has just been set to zero intensity so that this hit is the one reported.
  Hit(3, 8, 10.0f);
  EXPECT_TRUE(Report(1).ends_with(" 100")) << Report(1);
}

TEST_F(ReportFromHits, AngleBetweenBeamAndVessel) {
  // Beam straight down the z axis (no tilt): the angle is the vessel's
  // elevation seen from the beam, pi/2 - e.
  s.probe.tx = 0.0f;
  s.probe.ty = 0.0f;
  // theta and phi follow from the tilt, so they must be refreshed before the expected angle is
  // computed from them.
  UpdateProbeAxis(s);
  Hit(1, 0, 50.0f);
  // Hit has just copied the point's own angles; these known values must therefore be written after
  // it.
  s.hits[1].elevation = 0.5f;
  s.hits[1].azimuth = 1.0f;
  // u and v are the angles of beam and vessel measured from pi/2, and eps is their difference in
  // azimuth, shifted by pi. The result is converted to degrees and cut to a whole number, as the
  // report prints it.
  const double u = kPi / 2 - s.theta;
  const double v = kPi / 2 - 0.5;
  const double eps = 1.0 + kPi - s.phi;
  const int expected = static_cast<int>(
      57.2958 * std::sqrt(std::pow(v - u * std::cos(eps), 2) + std::pow(std::sin(u) * std::sin(eps), 2)));
  EXPECT_TRUE(Report(1).ends_with(" " + std::to_string(expected) + " 0")) << Report(1);
}

TEST_F(ReportFromHits, PendingDepthWaitsForAReportWithVessels) {
  // A report without vessels leaves the pending depth untouched. The first one with a vessel
  // appends it and resets it to 0, so the report after that has no depth word.
  s.depthToReport = 470;
  EXPECT_EQ(Report(0), "_arteria_  0");
  Hit(1, 2, 20.0f);
  EXPECT_TRUE(Report(1).ends_with(" depth470")) << Report(1);
  EXPECT_EQ(s.depthToReport, 0);
  EXPECT_EQ(Report(1).find("depth"), std::string::npos);
}

TEST(Insonation, OrbitalDoublesTheOphthalmicWithoutNormalising) {
  // The same sample volume through the orbital rules and through the others.
  InsonationState orbital = StateFor(Approach::kOrbital, InitialApproachMemory(1));
  orbital.probe = {-5.0f, -5.0f, 10.0f, 32.0f, 600};  // reaches all three vessels
  UpdateProbeAxis(orbital);
  // The copy is made after the axis update, so both states have the same beam and the same orbital
  // vessels and differ only in the approach that selects the intensity rule.
  InsonationState other = orbital;
  other.approach = Approach::kTemporal;  // keeps the skin depth computed above
  other.skinDepth = orbital.skinDepth;
  const int hits = FindInsonatedVessels(orbital);
  ASSERT_EQ(FindInsonatedVessels(other), hits);
  ASSERT_EQ(hits, 3);

  double raw[3];
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    // Index 2 is the ophthalmic vessel, whose orbital intensity is doubled; halving it recovers
    // the raw value that both rules start from.
    raw[i] = orbital.hits[i].intensity / (i == 2 ? 2.0 : 1.0);
    sum += raw[i];
  }
  // Outside the orbital approach each value is weighted by its share of the sum. Raw values 10, 30
  // and 40 add up to 80 and become 1.25, 11.25 and 20.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(other.hits[i].intensity, raw[i] * raw[i] / sum, 1e-3) << i;
}

TEST(Insonation, HitRequiresCloseness) {
  InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
  FindInsonatedVessels(s);
  for (int i = 0; i < kMaxVessels; ++i) {
    const HitRecord& hit = s.hits[i];
    // A negative nearest marks a vessel that was not hit. The loop also covers slots past the end
    // of the set, which must read as not hit.
    if (hit.nearest < 0) {
      EXPECT_EQ(hit.intensity, 0.0f) << i;
      continue;
    }
    const float r = s.vessels.vessels[i].points[hit.nearest].r;
    EXPECT_LT(hit.distance, 30.0f);
    // With a sample size of 0.25 and r of 0.25, for example, the distance must be below 0.5 /
    // 0.03, about 16.7, which is stricter than the limit of 30.
    EXPECT_GT(s.sample.size + r, 0.03f * hit.distance);
  }
}

// ---------------------------------------------------------------------------
// Aiming and target requests

TEST(AimProbe, ReachesThePointAndReportsTheNewDepth) {
  InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
  ReportBuffer report;
  ASSERT_EQ(AimProbe(s, 7, 40, report), AimResult::kSucceeded);
  const VesselPoint& target = s.vessels.vessels[7].points[11];  // 40 % of 28
  // Recomputes the sample volume from the probe as aiming left it, so the distance below measures
  // the final aim. The bound of 1.5 is on the squared distance, about 1.2 units.
  LocateSampleVolume(s);
  const float dx = s.sample.x - target.x, dy = s.sample.y - target.y, dz = s.sample.z - target.z;
  EXPECT_LT(dx * dx + dy * dy + dz * dz, 1.5f);
  EXPECT_NE(s.probe.depth, 500);
  const std::string text(report.View());
  EXPECT_TRUE(text.starts_with("_arteria_L 1 ACA ")) << text;
  EXPECT_TRUE(text.ends_with(" depth" + std::to_string(s.probe.depth))) << text;
  // The skin position never moves.
  EXPECT_EQ(s.probe.px, -15.0f);
  EXPECT_EQ(s.probe.py, 0.0f);
}

TEST(AimProbe, AnUnreachablePointRestoresTheProbe) {
  InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
  // A point far to the side and behind the head: the distance grows again.
  s.vessels.vessels[0].points[0] = {300.0f, -68.0f, -500.0f, 0.25f, 0.0f, 0.0f};
  s.vessels.vessels[0].count = 1;
  // A depth is left pending on purpose: the report after a failed aim lists a vessel and would
  // append 333 if the request were still open.
  s.depthToReport = 333;
  ReportBuffer report;
  EXPECT_EQ(AimProbe(s, 0, 0, report), AimResult::kFailed);
  EXPECT_EQ(s.probe.depth, 500);
  EXPECT_EQ(s.probe.tx, 0.0f);
  EXPECT_EQ(s.probe.ty, 34.0f);
  // The report still runs, and carries no depth.
  EXPECT_TRUE(report.View().starts_with("_arteria_L 1 MCA ")) << report.View();
  EXPECT_EQ(report.View().find("depth"), std::string_view::npos);
}

TEST(AimProbe, VesselWithoutPointsIsNotAimedAt) {
  InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
  ReportBuffer report;
  // Vessel 6 belongs to the set but has 0 points. Nothing is aimed at and no report is written,
  // unlike a failed aim, which still reports.
  EXPECT_EQ(AimProbe(s, 6, 50, report), AimResult::kNotAimed);
  EXPECT_TRUE(report.Empty());
  s = StateFor(Approach::kOrbital, InitialApproachMemory(1));
  EXPECT_EQ(AimProbe(s, 40, 50, report), AimResult::kNotAimed);  // limited to 16: not in this set
}

TEST(TargetRequest, TokenNamesAVesselOfTheCurrentSet) {
  struct Case {
    std::string_view keyword;
    int value;
    int vessel;
  };
  // The token may stand anywhere after other text, as in "x*ICA", but needs its star. Case
  // matters, since "*MCa" and "*MCA" are different vessels. A name from another set is refused and
  // leaves the vessel at -1.
  const Case cases[] = {
      {"*ACA", 40, 7},   {"*ACCP", 40, 8},  {"*ACID", 99, 7}, {"*ACCD", 99, 8},  {"*MCa", 30, 4},
      {"*MCA", 90, 1},   {"*PCCP", 95, 10}, {"*PCA", 0, 11},  {"*PCOA", 50, 12}, {"x*ICA", 50, 0},
      {"*EICI", 30, -1}, {"*ACID", 10, -1},  // "ACID" is only the far part of ACA
      {"ACA", 40, -1},
  };
  for (const Case& c : cases) {
    InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
    ReportBuffer report;
    EXPECT_EQ(RequestTarget(s, c.keyword, c.value, report), c.vessel >= 0) << c.keyword;
    EXPECT_EQ(s.target.vessel, c.vessel) << c.keyword;
    if (c.vessel >= 0) {
      EXPECT_EQ(s.target.percentage, c.value);
    }
  }
}

TEST(TargetRequest, ExecutesOnTheThirdStepAndPendingOnesAreReplaced) {
  InsonationState s = StateFor(Approach::kTemporal, ProbeState{});
  ReportBuffer report;
  // A request only stores the target and starts the countdown; the probe is not aimed and the
  // report stays empty until the steps below.
  ASSERT_TRUE(RequestTarget(s, "*ACA", 40, report));
  EXPECT_EQ(s.target.countdown, 3);
  EXPECT_TRUE(report.Empty());
  // A second token while pending replaces the target, not the countdown.
  ASSERT_TRUE(RequestTarget(s, "*MCa", 30, report));
  EXPECT_EQ(s.target.countdown, 3);
  EXPECT_EQ(s.target.vessel, 4);
  EXPECT_EQ(AdvanceTargetRequest(s, report), AimResult::kNotAimed);
  EXPECT_EQ(AdvanceTargetRequest(s, report), AimResult::kNotAimed);
  EXPECT_EQ(AdvanceTargetRequest(s, report), AimResult::kSucceeded);
  EXPECT_TRUE(report.View().starts_with("_arteria_L ")) << report.View();
  EXPECT_NE(report.View().find(" MCa "), std::string_view::npos) << report.View();
  // Once carried out, the request is cleared, so the further step below finds nothing to do and
  // does not aim again.
  EXPECT_EQ(s.target.countdown, 0);
  EXPECT_EQ(s.target.vessel, -1);
  EXPECT_EQ(AdvanceTargetRequest(s, report), AimResult::kNotAimed);
}

TEST(TargetRequest, ExtracranialPlacesTheSkinFirst) {
  struct Case {
    std::string_view keyword;
    int value;
    float px, py;
  };
  const Case cases[] = {
      {"*ECCA", 1, 47.0f, 20.0f},    {"*ECCA", 50, 47.0f, 160.0f}, {"*EICS", 50, 47.0f, 75.0f},
      {"*EICB", 4, 47.0f, 30.0f},    {"*EECA", 25, 47.0f, 100.0f}, {"*ESUB", 30, 47.0f, 120.0f},
      {"*EAXI", 100, 30.0f, 150.0f},
  };
  for (const Case& c : cases) {
    InsonationState s = StateFor(Approach::kExtracranial, InitialApproachMemory(3));
    ReportBuffer report;
    ASSERT_TRUE(RequestTarget(s, c.keyword, c.value, report)) << c.keyword;
    // The first two steps only count down, so three calls are needed before the aim is made.
    AdvanceTargetRequest(s, report);
    AdvanceTargetRequest(s, report);
    // Success and failure are both accepted, because the test is about the skin position, which
    // must hold whether or not the point can be reached.
    EXPECT_NE(AdvanceTargetRequest(s, report), AimResult::kNotAimed);
    EXPECT_FLOAT_EQ(s.probe.px, c.px) << c.keyword << c.value;
    EXPECT_FLOAT_EQ(s.probe.py, c.py) << c.keyword << c.value;
  }
}

}  // namespace
}  // namespace sonavi::anatomy
