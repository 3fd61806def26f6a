#pragma once

// Drawing motifs shared by several pictures and icons: the instrument's
// colour scale, a middle cerebral artery velocity envelope, a head in
// profile, the Circle of Willis, a Doppler spectrogram, the probe.

#include <cstdint>
#include <vector>

#include "image_files.h"
#include "raster.h"

namespace sonavi::assets {

// ---- colours ----

// The instrument's 80 spectral colours at palette indices 128..207 (colour
// table and print table at 90 % brightness, grey ramp unscaled); the other
// entries are black.
ColourTable SpectralColourTable();
// Intensity 0..1 along the colour scale of the "Color" display (indices 128..151).
Colour SpectrumColour(double intensity);

namespace theme {
inline const Colour kNight = Hex(0x03060C);  // picture background
inline const Colour kDeepBlue = Hex(0x0A1A2E);
inline const Colour kSteel = Hex(0x8FA6BF);
inline const Colour kCyan = Hex(0x35D6FF);
inline const Colour kAqua = Hex(0x7CF3E4);
inline const Colour kArtery = Hex(0xFF4D5E);
inline const Colour kArteryLight = Hex(0xFF9AA4);
inline const Colour kWhite = Hex(0xF2F6FA);
inline const Colour kAmber = Hex(0xFFC45A);
}  // namespace theme

// ---- noise ----

// Deterministic hash of integer coordinates to 0..1.
double Hash01(int x, int y, std::uint32_t seed);

// Coverage 1 above yOpaque falling linearly to 0 at yClear.
Mask VerticalFade(Size image, double yOpaque, double yClear);

// ---- physiology ----

// Maximum velocity of a middle cerebral artery over one heart cycle (phase
// 0..1 from the systolic upstroke), relative to peak systole.
double McaEnvelope(double phase);

// ---- shapes ----

// Head and neck in profile facing right, in a design box of 100 x 100 units
// scaled by scale and placed with its top-left corner at origin.
Path HeadProfile(Vec2 origin, double scale);
// The temple on that profile, where the transcranial probe sits (units).
inline constexpr Vec2 kTempleUnits{63.0, 40.0};

struct VesselStroke {
  std::vector<Vec2> points;
  double width = 1.0;
  bool artery = true;  // false: a communicating artery, drawn lighter
};

// The Circle of Willis in the usual diagram, seen from below the brain:
// x towards the patient's right, y anterior, in units of the circle's radius
// (the widths too).
std::vector<VesselStroke> CircleOfWillisDiagram();
// The Circle of Willis with its feeding and leaving arteries, seen from
// above and behind at an angle, anterior to the right: centre is the middle
// of the circle, scale the circle's radius in pixels.
std::vector<VesselStroke> CircleOfWillis(Vec2 centre, double scale);
// The point of the left middle cerebral artery where the beam meets it.
Vec2 CircleOfWillisMcaPoint(Vec2 centre, double scale);

// Glowing vessels: a blurred halo added under sharp cores.
void DrawGlowingVessels(Canvas& canvas, const std::vector<VesselStroke>& vessels, Colour core, Colour glow,
                        double glowSigma, float glowStrength);

// ---- spectrum ----

struct SpectrumLayout {
  double left = 0.0;
  double top = 0.0;
  double width = 100.0;
  double height = 50.0;
  double baselineY = 40.0;   // zero velocity
  double peakPixels = 30.0;  // height of peak systole above the baseline
  double beatPixels = 80.0;  // one heart cycle in pixels
  double phaseOffset = 0.0;  // heart-cycle phase at the left edge
  double brightness = 1.0;   // 0..1, scales the intensity
  bool outline = true;       // the maximum-velocity outline
  std::uint32_t seed = 1;
};

// A Doppler spectrogram in the instrument's colours: speckled intensity up
// to the envelope, a faint noise floor, and optionally the outline.
void DrawSpectrum(Canvas& canvas, const SpectrumLayout& layout);
// The envelope line of that spectrum as a polyline (pixels).
std::vector<Vec2> SpectrumEnvelope(const SpectrumLayout& layout);

// The transcranial probe: a rounded body along the axis from tail to tip,
// with the transducer face at tip.
void DrawProbe(Canvas& canvas, Vec2 tip, Vec2 tail, double width);

}  // namespace sonavi::assets
