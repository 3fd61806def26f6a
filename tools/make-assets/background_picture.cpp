// The view's background: a large, subdued TCD examination — a head with the
// beam at the temple and a wide spectral trace with its grid — dark enough
// that the panels on top stay readable. It carries no numbers, units or
// read-outs: a static trace labelled with values would be taken for live
// measurements.

#include <algorithm>
#include <cmath>

#include "motifs.h"
#include "pictures.h"

namespace sonavi::assets {

Canvas DrawBackgroundPicture() {
  const Size size = kBackgroundPictureSize;
  Canvas c(size.width, size.height, theme::kNight);
  c.FillAll(Paint::Radial({620, 260}, 700, 560,
                          {{0.0f, Hex(0x0C1A2E)}, {0.6f, Hex(0x060D18)}, {1.0f, theme::kNight}}));

  // Everything is drawn at full strength into a layer that is then laid on
  // the background at low opacity.
  Canvas art(size.width, size.height);

  // Head on the right, large and cut by the top edge.
  const double headScale = 5.2;
  const Vec2 headOrigin{420, -40};
  const Path head = HeadProfile(headOrigin, headScale);
  Canvas headArt(size.width, size.height);
  const Mask headMask = FillMask(head, size);
  headArt.Composite(
      headMask,
      Paint::Radial(
          headOrigin + Vec2{50, 42} * headScale, 50 * headScale, 55 * headScale,
          {{0.0f, Hex(0x1E3F60, 0.5f)}, {0.8f, Hex(0x12273F, 0.55f)}, {1.0f, Hex(0x3A6E99, 0.7f)}}));
  const Mask rim = StrokeMask(head, 2.4, size);
  {
    Canvas glow(size.width, size.height);
    glow.Composite(rim, Paint::Solid(theme::kCyan));
    headArt.Draw(glow.Blurred(7.0), 0, 0, Blend::kAdd, 0.7f);
  }
  headArt.Composite(rim, Paint::Solid(Hex(0x9FE8FF, 0.8f)));
  headArt.ClipTo(VerticalFade(size, 330, 440));
  art.Draw(headArt, 0, 0);
  const Vec2 willis = headOrigin + Vec2{47, 52} * headScale;
  const double willisScale = 58.0;
  DrawGlowingVessels(art, CircleOfWillis(willis, willisScale), theme::kArtery, Hex(0xFF3048), 12.0, 0.8f);
  // Beam from the temple to the middle cerebral artery.
  const Vec2 temple = headOrigin + kTempleUnits * headScale + Vec2{10, -14};
  const Vec2 mca = CircleOfWillisMcaPoint(willis, willisScale);
  {
    const Vec2 d = mca - temple;
    const double len = std::hypot(d.x, d.y);
    const Vec2 u = d * (1.0 / len);
    const Vec2 n{-u.y, u.x};
    const Vec2 far = temple + u * (len * 1.3);
    art.FillPath(
        Path::Polygon({temple + n * 7.0, far + n * 26.0, far - n * 26.0, temple - n * 7.0}),
        Paint::Linear(temple, far,
                      {{0.0f, WithAlpha(theme::kCyan, 0.5f)}, {1.0f, WithAlpha(theme::kCyan, 0.0f)}}),
        FillRule::kNonZero, Blend::kAdd);
  }
  DrawProbe(art, temple, temple + Vec2{80, -92}, 30.0);

  // A wide spectral display across the lower part.
  SpectrumLayout layout;
  layout.left = 70;
  layout.top = 430;
  layout.width = 800;
  layout.height = 240;
  layout.baselineY = 630;
  layout.peakPixels = 170;
  layout.beatPixels = 200;
  layout.phaseOffset = 0.62;
  layout.seed = 23;
  layout.brightness = 0.9;
  {
    Canvas display(size.width, size.height);
    DrawSpectrum(display, layout);
    // Fade in from the left so the trace seems to sweep in.
    Mask fade(size, 0, 0, size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        fade.Local(x, y) = static_cast<float>(std::clamp((x - layout.left) / 260.0, 0.0, 1.0));
      }
    }
    display.ClipTo(fade);
    art.Draw(display, 0, 0);
  }
  // Grid, with the ticks of the velocity and time scales.
  const Colour grid = Hex(0x8FA6BF, 0.22f);
  for (int v = -20; v <= 100; v += 20) {
    const double y = layout.baselineY - v * layout.peakPixels / 100.0;
    art.Composite(StrokeMask(std::vector<Vec2>{{layout.left, y}, {layout.left + layout.width, y}},
                             v == 0 ? 1.4 : 0.8, false, size),
                  Paint::Solid(v == 0 ? Hex(0x8FA6BF, 0.5f) : grid));
    if (v >= 0) {
      art.Composite(
          StrokeMask(std::vector<Vec2>{{layout.left - 10, y}, {layout.left - 2, y}}, 1.4, false, size),
          Paint::Solid(Hex(0x8FA6BF, 0.8f)));
    }
  }
  for (int k = 0; k <= 8; ++k) {
    const double x = layout.left + k * 100.0;
    art.Composite(StrokeMask(std::vector<Vec2>{{x, layout.baselineY + 26}, {x, layout.baselineY + 34}}, 1.2,
                             false, size),
                  Paint::Solid(Hex(0x8FA6BF, 0.7f)));
  }

  c.Draw(art, 0, 0, Blend::kOver, 0.42f);
  // Vignette towards the edges.
  c.FillAll(Paint::Radial(
      {450, 350}, 640, 520,
      {{0.0f, Colour{0, 0, 0, 0}}, {0.7f, Colour{0, 0, 0, 0.1f}}, {1.0f, Colour{0, 0, 0, 0.55f}}}));
  return c;
}

}  // namespace sonavi::assets
