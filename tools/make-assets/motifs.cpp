/*
 * Supplies the shapes and drawing steps that pictures share: a head outline, the arterial circle
 * at the base of the brain, a synthetic Doppler spectrum and a probe. The geometry functions
 * return points, strokes or paths that a caller places by origin and scale, and the drawing
 * functions paint onto a canvas passed in. For the spectrum, the beat shape becomes a per-column
 * envelope, which then bounds speckle coloured through the instrument's palette. Randomness comes
 * from hashing pixel position and seed, so the same input gives the same picture.
 */
#include "motifs.h"

#include "doppler/spectral_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sonavi::assets {

namespace {

constexpr int kColourRampLength = 24;  // indices 128..151 make the "Color" scale

// Rises from 0 at e0 to 1 at e1, flat at both ends and 0.5 halfway. The two edges must differ,
// since their distance is the divisor.
double Smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// The diagram (x to the patient's right, y anterior) seen obliquely from above
// the left side: anterior to the right, the left (near) side lower.
Vec2 ProfileView(Vec2 p, Vec2 centre, double scale) {
  // With centre (0, 0) and scale 100, the left-side point (-1.05, 0.33) lands at x = (0.33 -
  // 0.231) * 100 = 9.9 and y = 75.6, below the centre because y grows downwards.
  return {centre.x + (p.y + 0.22 * p.x) * scale, centre.y - 0.72 * p.x * scale};
}

}  // namespace

// The program's own spectral palette, so the pictures show the instrument's
// colours exactly.
ColourTable SpectralColourTable() {
  // Entries outside the spectral palette's range stay black.
  ColourTable table{};
  const doppler::SpectralPalette palette = doppler::BuildSpectralPalette();
  for (int i = 0; i < doppler::kSpectralPaletteSize; ++i) {
    const doppler::PaletteColour c = palette[static_cast<std::size_t>(i)];
    table[static_cast<std::size_t>(doppler::kSpectralPaletteFirst + i)] = {c.r, c.g, c.b};
  }
  return table;
}

// Interpolates between neighbouring palette entries: 0.5 gives position 11.5, halfway between
// entries 139 and 140. Capping i at 22 lets an intensity of 1 reach entry 151 with t = 1 instead
// of reading beyond the ramp.
Colour SpectrumColour(double intensity) {
  static const ColourTable table = SpectralColourTable();
  const double pos = std::clamp(intensity, 0.0, 1.0) * (kColourRampLength - 1);
  const int i = std::min(static_cast<int>(pos), kColourRampLength - 2);
  const float t = static_cast<float>(pos - i);
  const PaletteEntry a = table[static_cast<std::size_t>(128 + i)];
  const PaletteEntry b = table[static_cast<std::size_t>(128 + i + 1)];
  return Mix(Rgb(a.r, a.g, a.b), Rgb(b.r, b.g, b.b), t);
}

// The same position and seed give the same value. Adding 0.5 keeps the result strictly between 0
// and 1, so DrawSpectrum can take its logarithm.
double Hash01(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                    static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return (static_cast<double>(h) + 0.5) / 4294967296.0;
}

// Only the fraction of the phase counts, so 2.25 and -0.75 both mean 0.25. A decaying base carries
// two systolic bumps, then a small notch and wave follow. At phase 0.11 the result is about 0.96,
// close to full height.
double McaEnvelope(double phase) {
  phase -= std::floor(phase);
  auto bump = [](double x, double centre, double width) {
    return std::exp(-std::pow((x - centre) / width, 2.0));
  };
  constexpr double kEndDiastole = 0.44;
  const double base = 0.44 + 0.22 * std::exp(-phase / 0.35);
  const double systole = 0.36 * bump(phase, 0.11, 0.085) + 0.09 * bump(phase, 0.22, 0.06);
  const double dicrotic = 0.055 * bump(phase, 0.37, 0.04) - 0.03 * bump(phase, 0.31, 0.025);
  // Blending in from the end-diastolic level starts each beat near 0.44, close to the 0.45 where
  // the previous one ended; without it the trace would jump at each beat.
  const double rise = Smoothstep(0.0, 0.08, phase);
  const double v = kEndDiastole + (base + systole - kEndDiastole) * rise + dicrotic;
  return std::clamp(v, 0.0, 1.2);
}

// The outline table has y pointing down; origin is where its (0, 0) lands and scale is pixels per
// table unit.
Path HeadProfile(Vec2 origin, double scale) {
  // Back of the neck, up over the skull, down the face to the front of the neck.
  static const std::vector<Vec2> kOutline = {
      {34, 100},  {33.5, 90}, {30, 82},   {23, 76},     {16.5, 68}, {12.5, 57},   {12, 45},
      {15, 32},   {22, 20.5}, {33, 11.5}, {46, 6.5},    {59, 6.5},  {70, 10},     {78, 17},
      {83, 26},   {85.2, 34}, {85.4, 39}, {84, 42.5},   {85.2, 46}, {88.4, 51.5}, {91.6, 56},
      {90, 58.4}, {86, 59.4}, {86.7, 62}, {85.8, 64},   {86.2, 66}, {84.8, 68.4}, {83, 70.2},
      {83.8, 74}, {82.6, 78}, {78, 80.6}, {71.5, 81.6}, {68.5, 86}, {67.5, 100}};
  std::vector<Vec2> points;
  points.reserve(kOutline.size());
  for (const Vec2& p : kOutline) points.push_back(origin + p * scale);
  Path path;
  path.Spline(points, false);
  // Filled as closed: the bottom edge joins the two ends of the neck.
  return Path::Polygon(path.Contours().front().points);
}

// Paired vessels are written once and mirrored through x = 1 and -1. Vessels meet by sharing
// coordinates, as the PCoA's end does with a point on the PCA, so moving one junction means moving
// it in each vessel that uses it. List order is also painting order.
std::vector<VesselStroke> CircleOfWillisDiagram() {
  std::vector<VesselStroke> out;
  auto add = [&](std::vector<Vec2> pts, double width, bool artery = true) {
    out.push_back({std::move(pts), width, artery});
  };
  for (double x : {1.0, -1.0}) {    // right side first, so that the left (near) side lies on top
    add({{0.44 * x, 0.22}}, 0.26);  // ICA, cut across where it ends
    add({{0.44 * x, 0.22}, {0.90 * x, 0.31}, {1.34 * x, 0.38}, {1.62 * x, 0.66}, {1.78 * x, 0.98}},
        0.12);  // MCA
    add({{1.34 * x, 0.38}, {1.62 * x, 0.22}, {1.86 * x, 0.16}}, 0.08);
    add({{0.44 * x, 0.22}, {0.30 * x, 0.46}, {0.14 * x, 0.62}}, 0.09);                     // A1
    add({{0.14 * x, 0.62}, {0.17 * x, 1.00}, {0.14 * x, 1.40}, {0.08 * x, 1.70}}, 0.085);  // A2
    add({{0.44 * x, 0.22}, {0.41 * x, -0.14}, {0.34 * x, -0.48}}, 0.055, false);           // PCoA
    add({{0.0, -0.56},
         {0.18 * x, -0.50},
         {0.34 * x, -0.48},
         {0.76 * x, -0.60},
         {1.10 * x, -0.92},
         {1.24 * x, -1.34}},
        0.085);                                                              // PCA
    add({{0.0, -0.74}, {0.46 * x, -0.84}, {0.86 * x, -1.04}}, 0.05, false);  // SCA
    add({{0.0, -1.52}, {0.20 * x, -1.76}, {0.30 * x, -2.12}}, 0.09);         // vertebral
  }
  add({{-0.14, 0.62}, {0.14, 0.62}}, 0.055, false);      // ACoA
  add({{0.0, -0.56}, {0.0, -1.0}, {0.0, -1.52}}, 0.11);  // basilar
  for (VesselStroke& v : out) {
    // The ICA's single point and the two-point ACoA have no curve to smooth and stay as given.
    if (v.points.size() < 3) continue;
    Path smooth;
    smooth.Spline(v.points, false);
    v.points = smooth.Contours().front().points;
  }
  return out;
}

// Widths scale along with the points, so a width of 0.12 becomes 12 pixels at scale 100.
std::vector<VesselStroke> CircleOfWillis(Vec2 centre, double scale) {
  std::vector<VesselStroke> out = CircleOfWillisDiagram();
  for (VesselStroke& v : out) {
    for (Vec2& p : v.points) p = ProfileView(p, centre, scale);
    v.width *= scale;
  }
  return out;
}

// Measured at pixel centres: with yOpaque 10 and yClear 20, row 14 gets (20 - 14.5) / 10 = 0.55.
// The two limits must differ; if yOpaque is the larger, the fade runs the other way.
Mask VerticalFade(Size image, double yOpaque, double yClear) {
  Mask m = Mask::Full(image);
  for (int y = 0; y < image.height; ++y) {
    const auto a = static_cast<float>(std::clamp((yClear - (y + 0.5)) / (yClear - yOpaque), 0.0, 1.0));
    for (int x = 0; x < image.width; ++x) m.Local(x, y) = a;
  }
  return m;
}

// Lies on the left MCA between its second and third diagram points, so it has to follow if that
// vessel is reshaped.
Vec2 CircleOfWillisMcaPoint(Vec2 centre, double scale) {
  return ProfileView({-1.05, 0.33}, centre, scale);
}

// Glow and cores are gathered on separate layers so that the blur touches only the glow. A wide
// and a tighter blur are added to the canvas, then the sharp cores go on top.
void DrawGlowingVessels(Canvas& canvas, const std::vector<VesselStroke>& vessels, Colour core, Colour glow,
                        double glowSigma, float glowStrength) {
  Canvas layer(canvas.Width(), canvas.Height());
  Canvas cores(canvas.Width(), canvas.Height());
  for (const VesselStroke& v : vessels) {
    const Colour c = v.artery ? core : Mix(core, glow, 0.45f);
    layer.Composite(StrokeMask(v.points, v.width * 1.6, false, canvas.GetSize()), Paint::Solid(glow));
    cores.Composite(StrokeMask(v.points, v.width, false, canvas.GetSize()), Paint::Solid(c));
    // A pale highlight runs along the middle at about a third of the width, but never under 0.6
    // pixel, so thin vessels keep one.
    cores.Composite(StrokeMask(v.points, std::max(0.6, v.width * 0.35), false, canvas.GetSize()),
                    Paint::Solid(Mix(c, theme::kWhite, 0.55f)), Blend::kOver, 0.8f);
  }
  canvas.Draw(layer.Blurred(glowSigma), 0, 0, Blend::kAdd, glowStrength);
  canvas.Draw(layer.Blurred(glowSigma * 0.35), 0, 0, Blend::kAdd, glowStrength * 0.6f);
  canvas.Draw(cores, 0, 0);
}

// Gives one point per pixel column plus one at the right end, so width 100 yields 101 points. Each
// beat's height varies by up to 3.5 percent, fixed by its number.
std::vector<Vec2> SpectrumEnvelope(const SpectrumLayout& l) {
  std::vector<Vec2> out;
  for (int i = 0; i <= static_cast<int>(l.width); ++i) {
    const double t = i / l.beatPixels + l.phaseOffset;
    const double beat = std::floor(t);
    const double variation = 1.0 + 0.035 * std::sin(beat * 1.9 + 0.4);
    const double e = McaEnvelope(t) * l.peakPixels * variation;
    out.push_back({l.left + i, l.baselineY - e});
  }
  return out;
}

void DrawSpectrum(Canvas& canvas, const SpectrumLayout& l) {
  const std::vector<Vec2> envelope = SpectrumEnvelope(l);
  const int x0 = static_cast<int>(std::floor(l.left));
  const int y0 = static_cast<int>(std::floor(l.top));
  const int w = static_cast<int>(l.width);
  const int h = static_cast<int>(l.height);
  for (int i = 0; i < w; ++i) {
    const double t = i / l.beatPixels + l.phaseOffset;
    const double phase = t - std::floor(t);
    // The height is recovered from the envelope so that speckle and outline agree; the minimum of
    // 1 keeps the division by e below valid.
    const double e = std::max(1.0, l.baselineY - envelope[static_cast<std::size_t>(i)].y);
    // Systole has a clear spectral window under the envelope; diastole is fuller.
    const double window = 0.55 * (1.0 - Smoothstep(0.05, 0.32, phase)) * Smoothstep(0.0, 0.04, phase);
    for (int j = 0; j < h; ++j) {
      const int x = x0 + i;
      const int y = y0 + j;
      const double v = l.baselineY - (y + 0.5);
      // Speckle: the mean of two exponential draws, like the power of a noisy spectrum.
      const double s = 0.5 * (-std::log(Hash01(x, y, l.seed)) - std::log(Hash01(x, y, l.seed + 7)));
      double p = 0.0;
      if (v >= 0.0) {
        const double r = v / e;
        // Early in the beat the window thins the lower part: at its full 0.55, speeds under 15
        // percent of the envelope keep 0.45 of their power. From phase 0.32 on it has no effect.
        const double body = (1.0 - window) + window * Smoothstep(0.15, 0.9, r);
        // Power falls off softly around the envelope: full up to r = 0.9 and about 0.13 at r = 1.
        const double edge = r <= 0.9 ? 1.0 : std::exp(-std::pow((r - 0.9) / 0.07, 2.0));
        p = body * edge * (0.55 + 0.45 * Smoothstep(0.0, 0.25, r));
      }
      const double floorNoise = 0.010 + 0.03 * std::exp(-std::abs(v) / 2.5);
      // The speckle factor s averages 1, so it adds grain without shifting the mean level. Below
      // the baseline p is 0 and only the noise floor remains, strongest near the baseline.
      const double intensity = l.brightness * (p * s * 0.30 + floorNoise * s);
      // Logarithmic compression lifts weak signals: an intensity of 0.1 becomes about 0.28, while
      // 0 and 1 stay put.
      const double code = std::log1p(9.0 * intensity) / std::log1p(9.0);
      if (code < 0.02) continue;
      // Added, so that the faint floor does not hide what lies beneath.
      canvas.BlendPixel(x, y, Premultiply(SpectrumColour(code * 0.92)), Blend::kAdd);
    }
  }
  if (l.outline) {
    // Drops the extra end point so the line covers the same columns as the speckle.
    std::vector<Vec2> line(envelope.begin(), envelope.end() - 1);
    for (Vec2& p : line) p.y -= 0.5;
    canvas.Composite(StrokeMask(line, 1.3, false, canvas.GetSize()),
                     Paint::Solid(WithAlpha(theme::kWhite, 0.85f * static_cast<float>(l.brightness))));
  }
}

// Everything is built from the unit vectors d along the probe and n across it, so it can point in
// any direction. Parts are painted back to front: cable, shadow, body, then grip band and face.
void DrawProbe(Canvas& canvas, Vec2 tip, Vec2 tail, double width) {
  const Vec2 axis = tail - tip;
  const double length = std::hypot(axis.x, axis.y);
  // Coinciding tip and tail give no direction, and the division below would fail.
  if (length <= 0.0) return;
  const Vec2 d = axis * (1.0 / length);  // from tip towards tail
  const Vec2 n{-d.y, d.x};
  const double hw = width / 2.0;
  const double angle = std::atan2(d.y, d.x) * 180.0 / 3.14159265358979323846;
  // Cable leaving the tail.
  Path cable;
  cable.MoveTo(tail);
  cable.CubicTo(tail + d * (width * 1.5), tail + d * (width * 2.6) + n * (width * 0.9),
                tail + d * (width * 4.0) + n * (width * 0.5));
  canvas.StrokePath(cable, width * 0.28, Paint::Solid(Hex(0x2A3442)));
  // Body: slightly tapered, rounded at the tail.
  Path body;
  body.MoveTo(tip + n * hw);
  body.LineTo(tail + n * (hw * 0.78));
  // n points at angle + 90, so the arc starts where the side line ended, bulges away from the tip
  // and ends on the opposite side.
  body.ArcTo(tail, hw * 0.78, hw * 0.78, angle + 90.0, angle - 90.0);
  body.LineTo(tip - n * hw);
  body.Close();
  const Size size = canvas.GetSize();
  const Mask bodyMask = FillMask(body, size);
  canvas.Shadow(bodyMask, width * 0.25, static_cast<int>(width * 0.12), static_cast<int>(width * 0.18),
                Colour{0, 0, 0, 0.55f});
  canvas.Composite(bodyMask,
                   Paint::Linear(tip + n * hw, tip - n * hw,
                                 {{0.0f, Hex(0xE8EEF4)}, {0.45f, Hex(0xB8C4D0)}, {1.0f, Hex(0x5D6B7A)}}));
  // Grip band and the transducer face.
  const Vec2 b0 = tip + d * (length * 0.55);
  // At 55 percent of the length the taper leaves 1 - 0.22 * 0.55, about 0.88, of the half width,
  // so the band ends at the body's edges.
  canvas.Composite(
      StrokeMask(std::vector<Vec2>{b0 + n * (hw * 0.88), b0 - n * (hw * 0.88)}, width * 0.16, false, size),
      Paint::Solid(Hex(0x3B4756)));
  Path face;
  face.MoveTo(tip + n * hw);
  face.LineTo(tip + d * (width * 0.22) + n * hw);
  face.LineTo(tip + d * (width * 0.22) - n * hw);
  face.LineTo(tip - n * hw);
  face.Close();
  canvas.FillPath(face, Paint::Solid(Hex(0x1C2733)));
  canvas.Composite(
      StrokeMask(std::vector<Vec2>{tip + n * (hw * 0.8), tip - n * (hw * 0.8)}, width * 0.08, false, size),
      Paint::Solid(WithAlpha(theme::kCyan, 0.9f)));
}

}  // namespace sonavi::assets
