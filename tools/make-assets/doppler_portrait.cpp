// A bronze medallion honouring Christian Doppler: a profile bust in relief
// over the compressed wave fronts of a moving source, with his name and
// years below.

#include <algorithm>
#include <cmath>

#include "motifs.h"
#include "pictures.h"
#include "stroke_font.h"

namespace sonavi::assets {

namespace {

// Bust in profile facing right, in a design box of 100 x 120 units.
const std::vector<Vec2> kBust = {
    {6, 120},     {14, 108},    {22, 99},     {25, 90},     {21, 80},     {16, 68},   {14.5, 55},
    {16.5, 43},   {21, 33},     {27, 25},     {35, 18.5},   {44, 14},     {53, 12},   {61, 12.5},
    {68, 14.5},   {73.5, 17.5}, {77.5, 21.5}, {80.5, 26},   {80.6, 30},   {82.4, 35}, {83.4, 41},
    {84.4, 46},   {83.4, 49},   {85, 53},     {89.4, 60},   {90.6, 63},   {88, 65},   {85, 66},
    {85.8, 68.5}, {84.8, 70.4}, {85.4, 72},   {83.6, 74.2}, {83.6, 78.5}, {82, 82.5}, {77, 85.5},
    {71, 87},     {69, 93},     {73, 99},     {79, 103},    {82.5, 110},  {88, 120}};

Vec2 BustPoint(Vec2 origin, double scale, Vec2 p) {
  return origin + p * scale;
}

Colour Bronze(float t) {
  // Dark to light bronze.
  return Mix(Hex(0x3A2812), Hex(0xF0CF8A), t);
}

}  // namespace

Canvas DrawDopplerPortrait() {
  const Size size = kPortraitSize;
  Canvas c(size.width, size.height, Hex(0x07090E));
  c.FillAll(Paint::Radial({180, 170}, 300, 330,
                          {{0.0f, Hex(0x1C2434)}, {0.6f, Hex(0x0C111A)}, {1.0f, Hex(0x05070B)}}));

  const Vec2 centre{180, 176};
  const double outer = 150.0, inner = 133.0;

  // Medallion: shadow, rim, field.
  const Mask disc = FillMask(Path::Circle(centre, outer), size);
  c.Shadow(disc, 12.0, 0, 10, Colour{0, 0, 0, 0.75f});
  c.Composite(
      disc,
      Paint::Linear(
          centre + Vec2{-outer, -outer}, centre + Vec2{outer, outer},
          {{0.0f, Hex(0xF6DC9C)}, {0.35f, Hex(0xC89A4E)}, {0.7f, Hex(0x7A5526)}, {1.0f, Hex(0x4A3114)}}));
  const Mask field = FillMask(Path::Circle(centre, inner), size);
  // The field is sunk: a dark inner edge at the top left, light at the bottom right.
  c.Composite(FillMask(Path::Circle(centre, inner + 2.5), size),
              Paint::Linear(centre + Vec2{-inner, -inner}, centre + Vec2{inner, inner},
                            {{0.0f, Hex(0x4A3114)}, {1.0f, Hex(0xF0D08C)}}));
  c.Composite(field, Paint::Radial(centre + Vec2{-30, -40}, inner * 1.3, inner * 1.3,
                                   {{0.0f, Hex(0x9A7238)}, {0.6f, Hex(0x6E4E24)}, {1.0f, Hex(0x4A3216)}}));

  // Wave fronts of a source moving to the right: each circle was sent from
  // where the source was then, so they crowd together ahead of it.
  {
    Canvas waves(size.width, size.height);
    const Vec2 source = centre + Vec2{70, 52};
    const double speed = 0.55;  // source speed over wave speed
    for (int k = 1; k <= 11; ++k) {
      const double age = k * 19.0;
      const Vec2 emitted = source - Vec2{age * speed, 0};
      const Mask ring = StrokeMask(Path::Circle(emitted, age), 1.6, size);
      waves.Composite(ring.Shifted(1, 1), Paint::Solid(Colour{1.0f, 0.93f, 0.75f, 0.35f}));
      waves.Composite(ring, Paint::Solid(Hex(0x3A2812, 0.55f)));
    }
    waves.Composite(FillMask(Path::Circle(source, 4.0), size), Paint::Solid(Hex(0x3A2812, 0.7f)));
    waves.ClipTo(field);
    c.Draw(waves, 0, 0);
  }

  // Bust in relief: shadow to the lower right, light edge to the upper left.
  const double bustScale = 2.15;
  const Vec2 bustOrigin = centre + Vec2{-112, -126};
  Path bustPath;
  {
    std::vector<Vec2> pts;
    for (const Vec2& p : kBust) pts.push_back(BustPoint(bustOrigin, bustScale, p));
    Path spline;
    spline.Spline(pts, false);
    bustPath = Path::Polygon(spline.Contours().front().points);
  }
  Mask bust = FillMask(bustPath, size);
  bust.Intersect(field);
  c.Shadow(bust, 3.0, 4, 5, Colour{0.12f, 0.07f, 0.02f, 0.8f});
  c.Composite(bust.Shifted(-2, -2).Subtract(bust), Paint::Solid(Colour{1.0f, 0.94f, 0.78f, 0.55f}));
  c.Composite(bust, Paint::Radial(centre + Vec2{-40, -50}, 190, 190,
                                  {{0.0f, Bronze(1.0f)}, {0.5f, Bronze(0.78f)}, {1.0f, Bronze(0.5f)}}));

  // Engraved details: hair, ear, eye, collar and cravat.
  auto engrave = [&](std::vector<Vec2> pts, double width) {
    for (Vec2& p : pts) p = BustPoint(bustOrigin, bustScale, p);
    Path line;
    line.Spline(pts, false);
    const Mask m = StrokeMask(line, width, size);
    c.Composite(m.Shifted(1, 1), Paint::Solid(Colour{1.0f, 0.95f, 0.8f, 0.45f}));
    c.Composite(m, Paint::Solid(Hex(0x4A3114, 0.85f)));
  };
  // Hair swept forward over the crown, with sideburns.
  engrave({{24, 34}, {36, 24}, {52, 19}, {66, 20}, {76, 25}}, 1.4);
  engrave({{20, 48}, {30, 34}, {46, 27}, {62, 27}, {74, 31}}, 1.2);
  engrave({{18, 62}, {25, 46}, {39, 36}, {56, 34}, {68, 37}}, 1.2);
  engrave({{21, 75}, {25, 60}, {33, 48}, {46, 42}, {58, 42}}, 1.1);
  engrave({{26, 84}, {30, 70}, {38, 58}, {50, 51}}, 1.0);
  engrave({{70, 16}, {74, 22}, {75, 30}}, 1.0);            // forelock
  engrave({{62, 40}, {60, 52}, {62, 64}, {66, 74}}, 1.3);  // sideburn edge
  engrave({{66, 28}, {72, 30}, {78, 34}}, 1.1);            // hairline
  // Ear.
  engrave({{52, 52}, {48, 50}, {45, 55}, {46, 63}, {50, 67}, {53, 64}}, 1.3);
  engrave({{49, 56}, {48.5, 60}, {50.5, 62}}, 1.0);
  // Eye and brow.
  engrave({{75, 45.5}, {78.5, 44.5}, {81, 45.6}}, 1.2);
  engrave({{76, 48.8}, {79, 48.2}, {81.2, 48.6}}, 1.0);
  // Mouth and chin line.
  engrave({{80.5, 70.5}, {84.2, 70.3}}, 1.0);
  engrave({{75, 80}, {79, 82}, {82, 81}}, 0.9);
  // Collar and cravat.
  engrave({{30, 102}, {44, 96}, {58, 93}, {69, 93}}, 1.6);
  engrave({{69, 93}, {72, 100}, {79, 104}}, 1.4);
  engrave({{60, 104}, {70, 100}, {77, 106}, {78, 114}}, 1.3);
  engrave({{40, 110}, {55, 105}, {66, 108}, {70, 118}}, 1.2);

  // Inner bead ring on the rim.
  for (int k = 0; k < 72; ++k) {
    const double a = k * 5.0 * 3.14159265358979323846 / 180.0;
    const Vec2 p = centre + Vec2{std::cos(a), std::sin(a)} * ((outer + inner) / 2.0 + 1.0);
    const Mask bead = FillMask(Path::Circle(p, 1.7), size);
    c.Composite(bead.Shifted(1, 1), Paint::Solid(Hex(0x3A2812, 0.6f)));
    c.Composite(bead, Paint::Solid(Hex(0xF6DFA8, 0.8f)));
  }
  c.StrokePath(Path::Circle(centre, outer - 0.5), 1.2, Paint::Solid(Hex(0xFFF0C8, 0.5f)));

  // Name and years.
  const Paint gold = Paint::Linear({0, 345}, {0, 420}, {{0.0f, Hex(0xF8E2A8)}, {1.0f, Hex(0xC8994E)}});
  TextStyle name{21.0, 2.4, 1.2, 0.0};
  const Mask nameMask = TextMask("Christian Doppler", {180, 372}, Align::kCentre, name, size);
  c.Shadow(nameMask, 2.0, 1, 2, Colour{0, 0, 0, 0.8f});
  c.Composite(nameMask, gold);
  TextStyle years{13.0, 1.6, 1.5, 0.0};
  const Mask yearsMask = TextMask("1803 \u2013 1853", {180, 398}, Align::kCentre, years, size);
  c.Shadow(yearsMask, 1.5, 1, 1, Colour{0, 0, 0, 0.8f});
  c.Composite(yearsMask, gold);
  c.Composite(
      StrokeMask(std::vector<Vec2>{{120, 412}, {240, 412}}, 1.0, false, size),
      Paint::Linear({120, 0}, {240, 0},
                    {{0.0f, Hex(0xC8994E, 0.0f)}, {0.5f, Hex(0xC8994E, 0.8f)}, {1.0f, Hex(0xC8994E, 0.0f)}}));
  DrawText(c, "f' = f c / (c - v)", {180, 428}, Align::kCentre, TextStyle{7.5, 1.0, 0.6, 0.15},
           Paint::Solid(Hex(0x9AA7B8, 0.8f)));
  return c;
}

}  // namespace sonavi::assets
