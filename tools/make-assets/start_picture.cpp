// The title picture: a head in profile with the Circle of Willis glowing
// inside and the ultrasound beam from the temple, the program's name and a
// small spectral display.

#include <algorithm>
#include <cmath>

#include "motifs.h"
#include "pictures.h"
#include "stroke_font.h"

namespace sonavi::assets {

namespace {

// The fan starts 4 px either side of tip and ends spread px either side of far, a quarter of the
// length beyond the target. The target therefore lies at 1 / 1.25 = 0.8 of the gradient, where
// alpha is down to about 0.11. tip and target must differ, because u divides by their distance.
void DrawBeam(Canvas& canvas, Vec2 tip, Vec2 target, double spread) {
  const Vec2 d = target - tip;
  const double len = std::hypot(d.x, d.y);
  const Vec2 u = d * (1.0 / len);
  const Vec2 n{-u.y, u.x};
  const Vec2 far = tip + u * (len * 1.25);
  Path fan = Path::Polygon({tip + n * 4.0, far + n * spread, far - n * spread, tip - n * 4.0});
  canvas.FillPath(fan,
                  Paint::Linear(tip, far,
                                {{0.0f, WithAlpha(theme::kCyan, 0.55f)},
                                 {0.7f, WithAlpha(theme::kCyan, 0.16f)},
                                 {1.0f, WithAlpha(theme::kCyan, 0.0f)}}),
                  FillRule::kNonZero, Blend::kAdd);
  // Pulse wave fronts travelling down the beam.
  for (int k = 1; k <= 5; ++k) {
    // A fraction of len, not of the longer fan: t runs from 0.16 to 0.8, so the last front stops
    // short of the target.
    const double t = 0.16 * k;
    const Vec2 c = tip + u * (len * t);
    // Half the fan's width at this distance; the division by 1.25 makes it reach spread at far,
    // not at the target. With spread 13 and t = 0.8 it is 4 + 9 * 0.8 / 1.25 = 9.76 px.
    const double half = 4.0 + (spread - 4.0) * t / 1.25;
    canvas.Composite(StrokeMask(std::vector<Vec2>{c + n * half, c - n * half}, 1.1, false, canvas.GetSize()),
                     Paint::Solid(WithAlpha(theme::kAqua, 0.35f * static_cast<float>(1.0 - t))), Blend::kAdd);
  }
  // Sample volume: two short brackets across the beam at the target.
  const double half = 4.0 + (spread - 4.0) / 1.25;
  // s picks the near or the far bracket, 5 px from the target. Subtracting u * (s * 3) turns the
  // arms of both inwards, to 2 px from the target.
  for (double s : {-1.0, 1.0}) {
    const Vec2 c = target + u * (s * 5.0);
    canvas.Composite(StrokeMask(std::vector<Vec2>{c + n * half - u * (s * 3.0), c + n * half, c - n * half,
                                                  c - n * half - u * (s * 3.0)},
                                1.4, false, canvas.GetSize()),
                     Paint::Solid(theme::kAmber));
  }
}

}  // namespace

Canvas DrawStartPicture() {
  const Size size = kStartPictureSize;
  Canvas c(size.width, size.height, theme::kNight);
  c.FillAll(Paint::Radial({170, 170}, 520, 420,
                          {{0.0f, Hex(0x13294A)}, {0.45f, Hex(0x0A1628)}, {1.0f, theme::kNight}}));
  // Faint concentric wave fronts behind everything, from the probe outwards.
  const double headScale = 2.7;
  const Vec2 headOrigin{-6, 44};
  // Origin + units * scale takes a point of the head drawing to pixels: the brain point (22, 42)
  // lands at (53.4, 157.4). Temple, brain and vessel centre share this mapping, so they move
  // together with the head.
  const Vec2 temple = headOrigin + kTempleUnits * headScale;
  for (int k = 1; k <= 9; ++k) {
    const double r = 40.0 * k;
    // The centre moves 6 px left per ring while the radius grows by 40, so rings lie 34 px apart
    // on the right and 46 px on the left.
    c.StrokePath(Path::Circle(temple + Vec2{-k * 6.0, 0}, r), 1.0,
                 Paint::Solid(WithAlpha(theme::kCyan, 0.05f * static_cast<float>(10 - k) / 9.0f)),
                 Blend::kAdd);
  }

  // Head: a glassy silhouette fading out towards the neck.
  const Path head = HeadProfile(headOrigin, headScale);
  const Mask headMask = FillMask(head, size);
  // The head gets its own layer because ClipTo multiplies a whole canvas; used on c it would fade
  // the background as well.
  Canvas headLayer(size.width, size.height);
  headLayer.Composite(
      headMask,
      Paint::Radial(
          headOrigin + Vec2{52, 40} * headScale, 46 * headScale, 52 * headScale,
          {{0.0f, Hex(0x2D5A80, 0.55f)}, {0.75f, Hex(0x17324F, 0.6f)}, {1.0f, Hex(0x4B86B5, 0.75f)}}));
  const Mask rim = StrokeMask(head, 1.8, size);
  headLayer.Draw(
      [&] {
        // Blurred on a separate canvas, so that the fill already in headLayer stays sharp.
        Canvas glow(size.width, size.height);
        glow.Composite(rim, Paint::Solid(theme::kCyan));
        return glow.Blurred(4.0);
      }(),
      0, 0, Blend::kAdd, 0.8f);
  headLayer.Composite(rim, Paint::Solid(Hex(0x9FE8FF, 0.9f)));
  // Must follow the fill, glow and rim, so that all three fade together; the two heights come to y
  // = 206 and 314.
  headLayer.ClipTo(VerticalFade(size, headOrigin.y + 60 * headScale, headOrigin.y + 100 * headScale));
  c.Draw(headLayer, 0, 0);

  // Brain outline inside the skull.
  {
    std::vector<Vec2> brain = {{22, 42}, {24, 28}, {33, 17}, {47, 12}, {61, 13}, {72, 19}, {78, 29},
                               {78, 38}, {70, 44}, {62, 51}, {52, 56}, {38, 58}, {27, 54}};
    for (Vec2& p : brain) p = headOrigin + p * headScale;
    Path b;
    b.Spline(brain, true);
    c.FillPath(b, Paint::Solid(Hex(0x6FB7E8, 0.07f)));
    c.StrokePath(b, 1.0, Paint::Solid(Hex(0x6FB7E8, 0.22f)));
    // A few sulci.
    const std::vector<std::vector<Vec2>> sulci = {{{40, 16}, {44, 26}, {41, 34}},
                                                  {{55, 14}, {54, 24}, {58, 31}},
                                                  {{68, 21}, {64, 28}, {67, 36}},
                                                  {{29, 30}, {36, 36}, {33, 45}},
                                                  {{45, 44}, {55, 42}, {63, 45}}};
    for (auto s : sulci) {
      for (Vec2& p : s) p = headOrigin + p * headScale;
      Path sp;
      sp.Spline(s, false);
      c.StrokePath(sp, 1.0, Paint::Solid(Hex(0x6FB7E8, 0.16f)));
    }
  }

  // Circle of Willis at the base of the brain.
  const Vec2 willis = headOrigin + Vec2{47, 52} * headScale;
  const double willisScale = 35.0;
  DrawGlowingVessels(c, CircleOfWillis(willis, willisScale), Hex(0xFF6272), Hex(0xFF3048), 6.0, 1.1f);

  // Probe on the temple and its beam to the middle cerebral artery.
  const Vec2 mca = CircleOfWillisMcaPoint(willis, willisScale);
  const Vec2 tip = temple + Vec2{6, -8};
  DrawBeam(c, tip, mca, 13.0);
  DrawProbe(c, tip, tip + Vec2{46, -52}, 17.0);

  // Name and subtitle.
  const double textLeft = 290.0;
  TextStyle title{60.0, 7.2, 3.0, 0.0};
  const Mask titleMask = TextMask("Sonavi", {textLeft, 128}, Align::kLeft, title, size);
  // With no offset the shadow spreads evenly and acts as a glow; it has to be painted before the
  // letters.
  c.Shadow(titleMask, 8.0, 0, 0, Hex(0x35D6FF, 0.45f));
  c.Composite(titleMask, Paint::Linear({0, 60}, {0, 130}, {{0.0f, theme::kWhite}, {1.0f, Hex(0x9FDFFF)}}));
  const char* subtitle = "Transcranial Doppler and Cerebral Circulation Simulator";
  TextStyle sub{8.0, 1.25, 0.2, 0.0};
  const double available = size.width - textLeft - 18.0;
  // Shrinks the letters when the line is too long and never enlarges them; weight and tracking
  // keep their pixel sizes.
  sub.capHeight *= std::min(1.0, available / TextWidth(subtitle, sub));
  DrawText(c, subtitle, {textLeft + 2, 160}, Align::kLeft, sub, Paint::Solid(Hex(0xC9D8E6)));
  c.Composite(StrokeMask(std::vector<Vec2>{{textLeft + 2, 144}, {textLeft + 150, 144}}, 1.6, false, size),
              Paint::Linear({textLeft, 0}, {textLeft + 150, 0},
                            {{0.0f, theme::kCyan}, {1.0f, WithAlpha(theme::kCyan, 0.0f)}}));

  // A small spectral display.
  const double dx = textLeft, dy = 196, dw = size.width - textLeft - 20, dh = 150;
  const Path screen = Path::RoundedRect(dx, dy, dw, dh, 8);
  const Mask screenMask = FillMask(screen, size);
  c.Shadow(screenMask, 6.0, 0, 4, Colour{0, 0, 0, 0.7f});
  c.Composite(screenMask,
              Paint::Linear({0, dy}, {0, dy + dh}, {{0.0f, Hex(0x050A12)}, {1.0f, Hex(0x02050A)}}));
  SpectrumLayout layout;
  layout.left = dx + 30;
  layout.top = dy + 8;
  layout.width = dw - 38;
  layout.height = dh - 16;
  // The baseline is at y = 318 and 100 cm/s at 220, which leaves 16 px of the plot above and 20 px
  // below for flow under zero.
  layout.baselineY = dy + dh - 28;
  layout.peakPixels = 98;
  layout.beatPixels = 96;
  layout.phaseOffset = 0.78;
  layout.seed = 11;
  {
    // Drawn apart from c so that clipping to the plot rectangle cuts only the spectrum.
    Canvas display(size.width, size.height);
    DrawSpectrum(display, layout);
    display.ClipTo(FillMask(Path::Rect(layout.left, layout.top, layout.width, layout.height), size));
    c.Draw(display, 0, 0);
  }
  // Grid and scale.
  for (int v = 0; v <= 100; v += 25) {
    // Same scale as the spectrum: v = 25 gives 318 - 24.5 = 293.5.
    const double y = layout.baselineY - v * layout.peakPixels / 100.0;
    c.Composite(
        StrokeMask(std::vector<Vec2>{{layout.left, y}, {layout.left + layout.width, y}}, 0.6, false, size),
        Paint::Solid(Hex(0x8FA6BF, v == 0 ? 0.5f : 0.18f)));
    c.Composite(StrokeMask(std::vector<Vec2>{{layout.left - 6, y}, {layout.left - 1, y}}, 1.0, false, size),
                Paint::Solid(Hex(0x8FA6BF, 0.8f)));
  }
  const TextStyle small{5.5, 0.9, 0.0, 0.0};
  // The 3 px drop is about half the cap height of 5.5, which centres the figure on its grid line;
  // its right edge stays 2 px clear of the tick.
  DrawText(c, "100", {layout.left - 8, layout.baselineY - layout.peakPixels + 3}, Align::kRight, small,
           Paint::Solid(Hex(0x8FA6BF)));
  DrawText(c, "50", {layout.left - 8, layout.baselineY - layout.peakPixels / 2 + 3}, Align::kRight, small,
           Paint::Solid(Hex(0x8FA6BF)));
  DrawText(c, "0", {layout.left - 8, layout.baselineY + 3}, Align::kRight, small,
           Paint::Solid(Hex(0x8FA6BF)));
  DrawText(c, "cm/s", {dx + 8, dy + dh - 8}, Align::kLeft, small, Paint::Solid(Hex(0x8FA6BF)));
  DrawText(c, "MCA  50 mm  2.0 MHz", {dx + dw - 10, dy + dh - 8}, Align::kRight, small,
           Paint::Solid(Hex(0x7CF3E4, 0.9f)));
  // Outlined last, so that the spectrum and grid cannot cover the frame.
  c.StrokePath(screen, 1.0, Paint::Solid(Hex(0x35D6FF, 0.35f)));
  return c;
}

}  // namespace sonavi::assets
