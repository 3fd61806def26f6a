#pragma once

// The geometry behind the 3D insonation window, free of any drawing: the five
// approaches and their flag word, the vessel sets as polylines of tubes, the
// probe with its memory per approach group, the beam and the sample volume,
// the hit test, the "arteria_" report, and aiming the probe at a vessel.
//
// Units: each approach has its own model frame, x to the right and y down in
// the picture plane (before mirroring), z the depth axis towards the viewer.
// One model unit is one picture pixel; one millimetre of depth is 3 model
// units along the beam. Depths are integers in tenths of a millimetre, as the
// instrument shows them. Angles are radians.
//
// [SECTION] approaches and the flag word
// [SECTION] vessel sets
// [SECTION] probe state and approach memory
// [SECTION] insonation state and its operations

#include <array>
#include <string_view>

#include "anatomy/report_buffer.h"

namespace sonavi::anatomy {

// ---------------------------------------------------------------------------
// [SECTION] approaches and the flag word

enum class Approach { kTemporal, kTempPariet, kOrbital, kSuboccipital, kExtracranial };
inline constexpr int kApproachCount = 5;

// Approach and side in one word. The temporo-parietal bit stays set under the
// other approaches, so the temporal family remembers how it was last used.
inline constexpr unsigned kFlagTempPariet = 0x01u;
inline constexpr unsigned kFlagExtracranial = 0x02u;
inline constexpr unsigned kFlagSuboccipital = 0x04u;
inline constexpr unsigned kFlagOrbital = 0x10u;
inline constexpr unsigned kFlagRight = 0x100u;

Approach DecodeApproach(unsigned flags);
// Suboccipital has no side and counts as left.
bool DecodeRightSide(unsigned flags);
// The flag word with approach a chosen; Temporal clears the temporo-parietal
// bit, Orbital, Suboccipital and Extracranial keep it.
unsigned WithApproach(unsigned flags, Approach a);
// The flag word with the temporal family chosen as it was last used.
unsigned WithTemporalFamily(unsigned flags);
unsigned WithSide(unsigned flags, bool right);

// Temporal, Temp-Pariet, Orbital, Suboccipital, Extracranial, Temporal ...
Approach NextApproach(Approach a);
// The combo box texts.
std::string_view ApproachName(Approach a);
// The index of the approach's saved probe state (0 temporal family, 1
// orbital, 2 suboccipital, 3 extracranial).
int ApproachGroup(Approach a);

struct ViewAngles {
  float alpha = 0.0f;  // horizontal
  float beta = 0.0f;   // vertical
};
ViewAngles ApproachViewAngles(Approach a);
// Stereo parallax per unit of depth coordinate.
float ParallaxFactor(Approach a);

// z of the probe's origin on the skin for skin position (px, py).
float SkinDepth(Approach a, float px, float py);

// ---------------------------------------------------------------------------
// [SECTION] vessel sets

enum class VesselSetKind { kTranstemporal, kSuboccipital, kExtracranial, kOrbital };
VesselSetKind VesselSetOf(Approach a);

inline constexpr int kMaxVessels = 17;
inline constexpr int kMaxVesselPoints = 40;

struct VesselPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float r = 0.0f;  // tube radius
  float e = 0.0f;  // elevation
  float h = 0.0f;  // azimuth
};

struct VesselPolyline {
  std::array<VesselPoint, kMaxVesselPoints> points{};
  int count = 0;
  // Beyond this point index the vessel goes by its far name; -1: one name.
  int nameSplit = -1;
};

struct VesselSet {
  VesselSetKind kind = VesselSetKind::kTranstemporal;
  int count = 0;
  std::array<VesselPolyline, kMaxVessels> vessels{};
};

// Replaces set with the vessels of kind. Radii and point counts of every
// slot are cleared first; coordinates beyond a vessel's count keep what they
// held and are never read.
void BuildVesselSet(VesselSetKind kind, VesselSet& set);

// The name of vessel index at percentage p along it; empty for an index
// outside the set.
std::string_view VesselName(const VesselSet& set, int index, int percentage);

// ---------------------------------------------------------------------------
// [SECTION] probe state and approach memory

struct ProbeState {
  float px = -15.0f, py = 0.0f;  // skin position, model units
  float tx = 0.0f, ty = 34.0f;   // tilt, each within -75 .. 75
  int depth = 500;               // tenths of a millimetre
};

inline constexpr int kApproachGroupCount = 4;
inline constexpr float kMaxTilt = 75.0f;

// Skin position limits of a group while dragging.
struct ProbeLimits {
  float pxMin, pxMax, pyMin, pyMax;
};

ProbeState InitialApproachMemory(int group);
ProbeLimits ApproachGroupLimits(int group);

// ---------------------------------------------------------------------------
// [SECTION] insonation state and its operations

struct HitRecord {
  int nearest = -1;  // point index; -1 when the vessel is not hit
  float distance = 900.0f;
  float intensity = 0.0f;
  float elevation = 0.0f;  // at the nearest point
  float azimuth = 0.0f;
};

struct TargetRequest {
  int vessel = -1;
  int percentage = 0;
  int countdown = 0;  // main steps; 0 = none pending
};

struct ScreenPoint {
  float x = 0.0f, y = 0.0f;
};

struct SampleVolume {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float size = 0.8f;  // beam width at the sample volume
};

// The one insonation state of the 3D window. Approach, side and view are set
// by the window when it sets an approach up.
struct InsonationState {
  unsigned flags = 0;
  Approach approach = Approach::kTemporal;
  bool right = false;
  int group = 0;

  ViewAngles view;
  float x0 = 0.0f, y0 = 0.0f;  // view origin, screen pixels
  float probeY = 0.0f;         // the probe's y origin: y0, or y0 + 210 for Extracranial

  VesselSet vessels;
  ProbeState probe;
  std::array<ProbeState, kApproachGroupCount> memory = {InitialApproachMemory(0), InitialApproachMemory(1),
                                                        InitialApproachMemory(2), InitialApproachMemory(3)};

  // Derived by UpdateProbeAxis.
  float skinDepth = 0.0f;
  float phi = 0.0f;                                // beam azimuth
  float theta = 0.0f;                              // beam polar angle
  float beamX = 0.0f, beamY = 0.0f, beamZ = 3.0f;  // model units per millimetre of depth
  ScreenPoint probeScreen;

  SampleVolume sample;
  std::array<HitRecord, kMaxVessels> hits{};
  TargetRequest target;
  int depthToReport = 0;  // 0 = none
};

enum class AimResult { kNotAimed, kSucceeded, kFailed };

// Beam width at step j (millimetres from the skin, 0 .. 99).
float BeamWidthAtStep(int j);

void ResetHitRecords(InsonationState& s);
// Skin depth, clamped tilt, beam direction and the probe's screen point.
void UpdateProbeAxis(InsonationState& s);
// Sample-volume point and size at the current depth.
void LocateSampleVolume(InsonationState& s);
// Locates the sample volume, fills the hit records and returns the number of
// vessels hit.
int FindInsonatedVessels(InsonationState& s);
// Appends the "arteria_" report of the last hit test to report.
void ReportInsonation(InsonationState& s, int hitCount, ReportBuffer& report);
// Steers tilt and depth (never the skin position) onto the point at
// percentage of vessel, then reports. Not aimed when the vessel has no points.
AimResult AimProbe(InsonationState& s, int vessel, int percentage, ReportBuffer& report);

// A window-command token whose keyword contains '*' ("*ACCP" with value 40).
// False when it names no vessel of the current set.
bool RequestTarget(InsonationState& s, std::string_view keyword, int value, ReportBuffer& report);
// Once per main step: aims when the countdown runs out.
AimResult AdvanceTargetRequest(InsonationState& s, ReportBuffer& report);

// Float to int by truncation, saturating at the int range (NaN gives 0).
int TruncToInt(double v);

}  // namespace sonavi::anatomy
