#include "course_assets.h"

// [SECTION] Helpers
// [SECTION] Figures
// [SECTION] Animations
// [SECTION] Bat calls
// [SECTION] The course files

#include <algorithm>
#include <cmath>
#include <string>

#include "gif_file.h"
#include "image_files.h"
#include "motifs.h"
#include "stroke_font.h"

namespace sonavi::assets {

namespace {

constexpr double kPi = 3.14159265358979323846;

// [SECTION] Helpers

// Page colours: the textbook's light yellow page and its dark blue text.
const Colour kPage = Hex(0xFFFFE0);
const Colour kInk = Hex(0x000080);
const Colour kRed = Hex(0xB00020);
const Colour kGrey = Hex(0x707070);
const Colour kBlood = Hex(0xD23C3C);

void Line(Canvas& c, Vec2 a, Vec2 b, double width, Colour colour) {
  c.StrokePath(Path().MoveTo(a).LineTo(b), width, Paint::Solid(colour));
}

void Arrow(Canvas& c, Vec2 a, Vec2 b, double width, Colour colour) {
  Line(c, a, b, width, colour);
  const double angle = std::atan2(b.y - a.y, b.x - a.x);
  const double head = 4.0 + 2.0 * width;
  const Vec2 left{b.x - head * std::cos(angle - 0.45), b.y - head * std::sin(angle - 0.45)};
  const Vec2 right{b.x - head * std::cos(angle + 0.45), b.y - head * std::sin(angle + 0.45)};
  c.FillPath(Path::Polygon({b, left, right}), Paint::Solid(colour));
}

void Text(Canvas& c, std::string_view text, Vec2 at, double cap, Colour colour, Align align = Align::kLeft,
          double weight = 1.3) {
  TextStyle style;
  style.capHeight = cap;
  style.weight = weight;
  DrawText(c, text, at, align, style, Paint::Solid(colour));
}

AssetFile Picture(std::string path, const Canvas& canvas, Colour background) {
  return BmpAsset(std::move(path), canvas, background);
}

}  // namespace

// [SECTION] Figures

// The beam meets a vessel at the angle a; the instrument measures v cos a.
Canvas DrawAngleFigure() {
  const Size s = kAngleFigureSize;
  Canvas c(s.width, s.height, kPage);
  // The vessel with its blood and the flow arrow.
  c.FillPath(Path::Rect(20, 120, 250, 34), Paint::Solid(Hex(0xF6C9C9)));
  Line(c, {20, 120}, {270, 120}, 2.0, kBlood);
  Line(c, {20, 154}, {270, 154}, 2.0, kBlood);
  Arrow(c, {60, 137}, {230, 137}, 2.5, kBlood);
  Text(c, "v", {234, 133}, 10, kBlood);
  // The probe and its beam, meeting the flow at 30 degrees.
  const Vec2 hit{150, 137};
  const double a = 30.0 * kPi / 180.0;
  const Vec2 probe{hit.x - 120 * std::cos(a), hit.y - 120 * std::sin(a)};
  DrawProbe(c, probe, probe - Vec2{24 * std::cos(a), 24 * std::sin(a)}, 12);
  Line(c, probe, hit, 1.6, kInk);
  c.StrokePath(Path().ArcTo(hit, 40, 40, 180, 210), 1.4, Paint::Solid(kRed));
  Text(c, "a", {100, 130}, 9, kRed);
  // The component along the beam.
  Arrow(c, hit, {hit.x + 70 * std::cos(a) * std::cos(a), hit.y + 70 * std::cos(a) * std::sin(a)}, 1.6, kRed);
  Text(c, "v cos a", {206, 186}, 9, kRed);
  // The equation and the error table.
  Text(c, "fd = 2 f0 v cos a / c", {20, 28}, 13, kInk, Align::kLeft, 1.7);
  Text(c, "c = 1540 m/s, f0 = 2 MHz", {20, 50}, 9, kGrey);
  const char* rows[] = {"a",  "cos a", "reads", "0",  "1.00", "100", "15", "0.97", "97",
                        "30", "0.87",  "87",    "45", "0.71", "71",  "60", "0.50", "50"};
  for (int r = 0; r < 6; ++r) {
    for (int k = 0; k < 3; ++k) {
      Text(c, rows[r * 3 + k], {300.0 + k * 46, 40.0 + r * 22}, 9, r == 0 ? kInk : Hex(0x202020),
           Align::kRight);
    }
  }
  Line(c, {270, 46}, {392, 46}, 1.0, kGrey);
  Text(c, "per 100 cm/s", {392, 176}, 8, kGrey, Align::kRight);
  return c;
}

// The Circle of Willis seen from a left temporal probe, with the depths of
// its segments.
Canvas DrawWillisDepthsFigure() {
  const Size s = kWillisDepthsFigureSize;
  Canvas c(s.width, s.height, kPage);
  auto x = [](double mm) { return 60 + (mm - 20) * 4.2; };
  auto vessel = [&](std::vector<Vec2> points, double width) {
    c.StrokePath(Path::Polyline(points), width, Paint::Solid(kBlood));
  };
  // Probe on the left temple; a depth ruler in millimetres along the beam.
  DrawProbe(c, {x(20), 150}, {x(20) - 34, 150}, 14);
  Line(c, {x(20), 150}, {x(95), 150}, 0.8, Hex(0xA0A0C0));
  for (int mm = 30; mm <= 90; mm += 10) {
    Line(c, {x(mm), 276}, {x(mm), 284}, 1.0, kGrey);
    Text(c, std::to_string(mm), {x(mm), 298}, 8, kGrey, Align::kCentre);
  }
  Line(c, {x(30), 280}, {x(90), 280}, 1.0, kGrey);
  Text(c, "mm from the probe", {476, 270}, 8, kGrey, Align::kRight);
  // Left MCA (toward the probe), the ICA terminus, both A1s and the ACoA,
  // the PCoA, both P1s and the basilar top, the right MCA beyond the midline.
  vessel({{x(30), 126}, {x(45), 138}, {x(65), 150}}, 7);
  vessel({{x(65), 150}, {x(66), 205}}, 8);
  vessel({{x(65), 150}, {x(71), 112}, {x(75), 98}}, 5);
  vessel({{x(75), 98}, {x(79), 98}}, 3);
  vessel({{x(79), 98}, {x(83), 112}, {x(89), 150}}, 5);
  vessel({{x(89), 150}, {x(103), 138}}, 7);
  vessel({{x(66), 195}, {x(68), 212}, {x(71), 224}}, 3);
  vessel({{x(71), 224}, {x(77), 234}}, 5);
  vessel({{x(77), 234}, {x(83), 224}}, 5);
  vessel({{x(77), 234}, {x(77), 266}}, 7);
  vessel({{x(71), 224}, {x(60), 246}, {x(52), 258}}, 4);
  Text(c, "MCA M1  40-65 mm  toward", {x(27), 116}, 9, kInk);
  Text(c, "M2  30-40", {x(22), 172}, 8, kGrey);
  Text(c, "ICA bifurcation  60-70  both ways", {x(67) + 6, 186}, 9, kInk);
  Text(c, "ACA A1  60-75  away", {x(69), 84}, 9, kInk, Align::kRight);
  Text(c, "ACoA  70-80", {x(77), 62}, 9, kInk, Align::kCentre);
  Text(c, "PCA P1  60-70  toward", {x(69), 228}, 9, kInk, Align::kRight);
  Text(c, "P2  away", {x(50), 272}, 8, kGrey, Align::kRight);
  Text(c, "opposite MCA  beyond 80  away", {476, 168}, 8, kGrey, Align::kRight);
  Text(c, "Left temporal window", {12, 24}, 12, kInk, Align::kLeft, 1.6);
  return c;
}

// MCA mean against extracranial ICA mean, with the Lindegaard ratios 3 and 6.
Canvas DrawLindegaardFigure() {
  const Size s = kLindegaardFigureSize;
  Canvas c(s.width, s.height, kPage);
  const Vec2 origin{50, 220};
  const double px = 250.0 / 100.0, py = 190.0 / 300.0;  // pixels per cm/s
  auto at = [&](double ica, double mca) { return Vec2{origin.x + ica * px, origin.y - mca * py}; };
  // Regions: below 3 hyperaemia or normal, 3 to 6 spasm, above 6 severe.
  c.FillPath(Path::Polygon({at(0, 0), at(100, 0), at(100, 300), at(0, 0)}), Paint::Solid(Hex(0xE4F2E0)));
  c.FillPath(Path::Polygon({at(0, 0), at(100, 300), at(50, 300)}), Paint::Solid(Hex(0xFCEBC8)));
  c.FillPath(Path::Polygon({at(0, 0), at(50, 300), at(0, 300)}), Paint::Solid(Hex(0xF8D0D0)));
  Line(c, at(0, 0), at(100, 300), 1.6, kInk);
  Line(c, at(0, 0), at(50, 300), 1.6, kRed);
  Line(c, at(0, 120), at(100, 120), 1.0, kGrey);
  Line(c, at(0, 200), at(100, 200), 1.0, kGrey);
  Arrow(c, origin, at(108, 0), 1.4, Hex(0x202020));
  Arrow(c, origin, at(0, 318), 1.4, Hex(0x202020));
  for (int v = 0; v <= 100; v += 20)
    Text(c, std::to_string(v), at(v, 0) + Vec2{0, 14}, 8, kGrey, Align::kCentre);
  for (int v = 0; v <= 300; v += 50)
    Text(c, std::to_string(v), at(0, v) + Vec2{-6, 4}, 8, kGrey, Align::kRight);
  Text(c, "ICA mean, cm/s", at(100, 0) + Vec2{0, 32}, 9, kInk, Align::kRight);
  Text(c, "MCA mean", {8, 16}, 9, kInk);
  Text(c, "ratio 3", at(88, 264) + Vec2{4, 0}, 9, kInk);
  Text(c, "ratio 6", at(44, 264) + Vec2{-4, 0}, 9, kRed, Align::kRight);
  Text(c, "hyperaemia or normal", at(62, 40), 9, Hex(0x206020));
  Text(c, "spasm", at(56, 250), 9, Hex(0x905000));
  Text(c, "severe", at(10, 286), 9, kRed);
  Text(c, "120", at(100, 120) + Vec2{4, 4}, 8, kGrey);
  Text(c, "200", at(100, 200) + Vec2{4, 4}, 8, kGrey);
  return c;
}

// The four acoustic windows on a head in profile, with the direction of the beam.
Canvas DrawWindowsFigure() {
  const Size s = kWindowsFigureSize;
  Canvas c(s.width, s.height, kPage);
  const Vec2 origin{60, 10};
  const double scale = 2.8;
  auto at = [&](double ux, double uy) { return origin + Vec2{ux, uy} * scale; };
  const Path head = HeadProfile(origin, scale);
  c.FillPath(head, Paint::Solid(Hex(0xF3D9C2)));
  c.StrokePath(head, 1.6, Paint::Solid(Hex(0x8A6A50)));
  struct Window {
    Vec2 skin, aim;
    const char* name;
    const char* detail;
    Vec2 label;
    Align align;
  };
  const Window windows[] = {
      {at(61, 40), at(40, 44), "temporal", "MCA ACA PCA ICA", at(30, 28), Align::kCentre},
      {at(82, 37), at(60, 40), "orbital", "OA, siphon; low power", at(96, 26), Align::kRight},
      {at(24, 74), at(50, 50), "foraminal", "VA, BA", at(12, 86), Align::kLeft},
      {at(70, 82), at(60, 58), "submandibular", "extracranial ICA", at(84, 95), Align::kCentre},
  };
  for (const Window& w : windows) {
    Arrow(c, w.skin, w.aim, 1.8, kRed);
    c.FillPath(Path::Circle(w.skin, 5), Paint::Solid(kInk));
    Text(c, w.name, w.label, 10, kInk, w.align, 1.5);
    Text(c, w.detail, w.label + Vec2{0, 13}, 8, kGrey, w.align);
  }
  return c;
}

// The identification table: window, depth, direction and normal mean.
Canvas DrawIdentificationFigure() {
  const Size s = kIdentificationFigureSize;
  Canvas c(s.width, s.height, kPage);
  const char* rows[][5] = {
      {"artery", "window", "depth mm", "direction", "mean cm/s"},
      {"MCA", "temporal", "40-65", "toward", "62 +- 12"},
      {"ACA A1", "temporal", "60-75", "away", "51 +- 12"},
      {"PCA P1", "temporal", "60-70", "toward", "44 +- 11"},
      {"ICA end", "temporal", "60-70", "both", ""},
      {"OA", "orbital", "40-50", "toward", "high PI"},
      {"siphon", "orbital", "60-80", "both", ""},
      {"VA", "foraminal", "60-75", "away", "about 40"},
      {"BA", "foraminal", "80-120", "away", "about 40"},
  };
  const double columns[] = {12, 112, 222, 312, 412};
  for (int r = 0; r < 9; ++r) {
    const double y = 24.0 + r * 24;
    if (r % 2 == 1) c.FillPath(Path::Rect(6, y - 15, s.width - 12, 24), Paint::Solid(Hex(0xF2EFC8)));
    for (int k = 0; k < 5; ++k) {
      Text(c, rows[r][k], {columns[k], y}, r == 0 ? 10 : 9.5, r == 0 ? kInk : Hex(0x202020), Align::kLeft,
           r == 0 ? 1.6 : 1.3);
    }
  }
  Line(c, {6, 30}, {s.width - 6.0, 30}, 1.2, kInk);
  return c;
}

// Pulsed wave: the gate opens 2d/c after each burst; sampling once per burst
// shows a slow Doppler signal truly and a fast one as a false slow wave.
Canvas DrawGateFigure() {
  const Size s = kGateFigureSize;
  Canvas c(s.width, s.height, kPage);
  // Time line: bursts every 1/PRF, the gate after the round trip.
  Line(c, {20, 60}, {460, 60}, 1.2, Hex(0x202020));
  for (int k = 0; k < 3; ++k) {
    const double x = 30 + k * 160;
    for (int i = 0; i < 5; ++i) Line(c, {x + i * 3, 60}, {x + i * 3 + 1.5, 40}, 1.4, kInk);
    if (k < 2) {
      c.FillPath(Path::Rect(x + 90, 42, 22, 18), Paint::Solid(Hex(0xFFD27A)));
      Text(c, "gate", {x + 101, 36}, 8, Hex(0x905000), Align::kCentre);
      Arrow(c, {x + 8, 72}, {x + 90, 72}, 1.0, kGrey);
      Text(c, "2d / c", {x + 50, 86}, 8, kGrey, Align::kCentre);
    }
  }
  Text(c, "burst", {30, 32}, 8, kInk);
  Text(c, "1 / PRF", {112, 110}, 8, kGrey, Align::kCentre);
  Arrow(c, {38, 96}, {186, 96}, 1.0, kGrey);
  Text(c, "PRF max = c / 2d", {460, 22}, 10, kInk, Align::kRight, 1.5);
  // Sampling: one sample per burst.
  auto wave = [&](double y0, double cycles, Colour colour) {
    std::vector<Vec2> points;
    for (int i = 0; i <= 400; ++i) {
      const double x = 40 + i;
      points.push_back({x, y0 - 14 * std::sin(2 * kPi * cycles * i / 400.0)});
    }
    c.StrokePath(Path::Polyline(points), 1.4, Paint::Solid(colour));
    for (int k = 0; k <= 10; ++k) {
      const double x = 40 + k * 40.0;
      c.FillPath(Path::Circle({x, y0 - 14 * std::sin(2 * kPi * cycles * k / 10.0)}, 3), Paint::Solid(kInk));
    }
  };
  wave(140, 2.0, kBlood);
  Text(c, "below PRF / 2: the samples follow the signal", {40, 170}, 8, Hex(0x202020));
  wave(200, 9.0, Hex(0xE0A0A0));
  // The false wave the samples of the fast signal trace: 9 cycles in 10
  // samples look like 1 cycle backwards.
  std::vector<Vec2> alias;
  for (int i = 0; i <= 400; ++i) alias.push_back({40.0 + i, 200 + 14 * std::sin(2 * kPi * 1.0 * i / 400.0)});
  c.StrokePath(Path::Polyline(alias), 1.8, Paint::Solid(kRed));
  Text(c, "above PRF / 2: aliased, slow and reversed", {40, 226}, 8, kRed);
  return c;
}

// [SECTION] Animations

namespace {

const Colour kNightSky = Hex(0x0B1633);

// A bat seen from the side at (x, y), its wings raised by lift (-1 .. 1).
void DrawBat(Canvas& c, Vec2 at, double lift) {
  const Colour body = Hex(0x1A1A1A);
  const double tip = -16.0 * lift;
  c.FillPath(Path::Polygon({at + Vec2{-4, 0}, at + Vec2{-16, tip - 4}, at + Vec2{-26, tip}, at + Vec2{-14, 4},
                            at + Vec2{-4, 5}}),
             Paint::Solid(body));
  c.FillPath(Path::Polygon({at + Vec2{4, 0}, at + Vec2{14, tip - 5}, at + Vec2{24, tip}, at + Vec2{14, 4},
                            at + Vec2{4, 5}}),
             Paint::Solid(body));
  c.FillPath(Path::Ellipse(at + Vec2{0, 2}, 6, 4), Paint::Solid(body));
  c.FillPath(Path::Circle(at + Vec2{7, -1}, 3.2), Paint::Solid(body));
  c.FillPath(Path::Polygon({at + Vec2{6, -3}, at + Vec2{7, -8}, at + Vec2{9, -3}}), Paint::Solid(body));
  c.FillPath(Path::Circle(at + Vec2{8.5, -1.5}, 0.9), Paint::Solid(Hex(0xFFD060)));
}

void DrawMoth(Canvas& c, Vec2 at, int frame) {
  const double flap = (frame % 2 == 0) ? 5.0 : 2.0;
  const Colour wing = Hex(0xD8C8A0);
  c.FillPath(Path::Ellipse(at + Vec2{-3, -flap}, 5, flap + 1), Paint::Solid(wing));
  c.FillPath(Path::Ellipse(at + Vec2{3, -flap}, 5, flap + 1), Paint::Solid(wing));
  c.FillPath(Path::Ellipse(at, 2, 5), Paint::Solid(Hex(0x8A7050)));
}

}  // namespace

namespace {

// The bat flies right toward a moth that flies toward it; its calls spread
// as wide arcs, and the echoes come back with their fronts closer together:
// the approaching target raises their frequency.
std::vector<GifFrame> BatFrames() {
  const Size s = kBatAnimationSize;
  std::vector<GifFrame> frames;
  for (int k = 0; k < kBatAnimationFrames; ++k) {
    Canvas c(s.width, s.height, kNightSky);
    for (int star = 0; star < 24; ++star) {
      const double x = Hash01(star, 1, 7) * s.width, y = Hash01(star, 2, 7) * 90;
      c.FillPath(Path::Circle({x, y}, 0.8), Paint::Solid(Hex(0xC0C8E0)));
    }
    const double t = static_cast<double>(k) / kBatAnimationFrames;
    const Vec2 bat{50 + 10 * t, 70};
    const Vec2 moth{270 - 20 * t, 66};
    DrawBat(c, bat, std::cos(2 * kPi * 3 * t));
    DrawMoth(c, moth, k);
    // The call: arcs 12 pixels apart travelling right.
    const double front = 24 + t * 200;
    for (int i = 0; i < 4; ++i) {
      const double r = front - i * 12;
      if (r > 8 && bat.x + r < moth.x) {
        c.StrokePath(Path().ArcTo(bat, r, r, -35, 35), 2.0, Paint::Solid(Hex(0x6FE0FF)), Blend::kOver,
                     static_cast<float>(1.0 - i * 0.2));
      }
    }
    // The echo: arcs 9 pixels apart coming back from the moth.
    const double back = t * 200 - 80;
    for (int i = 0; i < 4; ++i) {
      const double r = back - i * 9;
      if (r > 6 && moth.x - r > bat.x + 10) {
        c.StrokePath(Path().ArcTo(moth, r, r, 145, 215), 2.0, Paint::Solid(Hex(0xFFB347)), Blend::kOver,
                     static_cast<float>(1.0 - i * 0.2));
      }
    }
    Text(c, "call", {bat.x + 20, 112}, 8, Hex(0x6FE0FF));
    Text(c, "echo: higher pitch", {moth.x - 4, 112}, 8, Hex(0xFFB347), Align::kRight);
    Text(c, "An approaching moth shortens the echo waves", {160, 140}, 8, Hex(0xE0E6F0), Align::kCentre);
    frames.push_back({QuantiseToCube(c, kNightSky), 12});
  }
  return frames;
}

// Flow past a cylinder sheds vortices alternately from its upper and lower
// side: the von Karman vortex street behind a stenosis or a bend.
std::vector<GifFrame> VortexFrames() {
  const Size s = kVortexAnimationSize;
  const Colour water = Hex(0x08283E);
  std::vector<GifFrame> frames;
  constexpr double kSpacing = 56.0;
  for (int k = 0; k < kVortexAnimationFrames; ++k) {
    Canvas c(s.width, s.height, water);
    const double phase = kSpacing * k / kVortexAnimationFrames;
    for (int y = 12; y < s.height; y += 16) {
      Arrow(c, {4, static_cast<double>(y)}, {24, static_cast<double>(y)}, 1.0, Hex(0x4A7A9A));
    }
    const Vec2 cylinder{56, 60};
    for (int n = 0; n < 6; ++n) {
      for (int row = 0; row < 2; ++row) {
        const double x = cylinder.x + 24 + n * kSpacing + phase + row * kSpacing / 2;
        if (x > s.width + 20) continue;
        const double grow = std::min(1.0, (x - cylinder.x) / 90.0);
        const double radius = 6 + 10 * grow;
        const double y = cylinder.y + (row == 0 ? -1 : 1) * (10 + 8 * grow);
        // A spiral, turning one way above and the other way below.
        std::vector<Vec2> spiral;
        const double spin = (row == 0 ? 1 : -1) * (2 * kPi * k / kVortexAnimationFrames * 2);
        for (int i = 0; i <= 48; ++i) {
          const double u = i / 48.0;
          const double a = spin + (row == 0 ? 1 : -1) * u * 3.2 * kPi;
          spiral.push_back({x + radius * u * std::cos(a), y + radius * u * std::sin(a)});
        }
        c.StrokePath(Path::Polyline(spiral), 1.6, Paint::Solid(row == 0 ? Hex(0x7CF3E4) : Hex(0xFFC45A)));
      }
    }
    c.FillPath(Path::Circle(cylinder, 12), Paint::Solid(Hex(0xB0B8C4)));
    Text(c, "vortex street behind an obstacle", {314, 114}, 8, Hex(0xD0E0F0), Align::kRight);
    frames.push_back({QuantiseToCube(c, water), 8});
  }
  return frames;
}

}  // namespace

// [SECTION] Bat calls

std::vector<std::int16_t> SynthesiseBatCall(double echoFactor) {
  // Three calls 400 ms apart; each a 120 ms sweep down from 3 to 1.5 kHz
  // (bats call far higher; this is slowed into hearing), its echo 150 ms
  // later at a third of the amplitude and echoFactor times the frequency.
  constexpr double kCall = 0.12, kEchoDelay = 0.15, kPeriod = 0.4;
  const int total = static_cast<int>(3 * kPeriod * kBatSoundRate) + kBatSoundRate / 4;
  std::vector<double> mix(static_cast<std::size_t>(total), 0.0);
  auto sweep = [&](double start, double factor, double amplitude) {
    double phase = 0.0;
    const int n = static_cast<int>(kCall * kBatSoundRate);
    const int first = static_cast<int>(start * kBatSoundRate);
    for (int i = 0; i < n && first + i < total; ++i) {
      const double u = static_cast<double>(i) / n;
      const double f = factor * (3000.0 - 1500.0 * u);
      phase += 2 * kPi * f / kBatSoundRate;
      const double window = std::sin(kPi * u);
      mix[static_cast<std::size_t>(first + i)] += amplitude * window * window * std::sin(phase);
    }
  };
  for (int call = 0; call < 3; ++call) {
    sweep(0.02 + call * kPeriod, 1.0, 0.6);
    sweep(0.02 + call * kPeriod + kEchoDelay, echoFactor, 0.2);
  }
  std::vector<std::int16_t> samples(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32000.0));
  }
  return samples;
}

// [SECTION] The course files

std::vector<AssetFile> BuildCourseAssets() {
  std::vector<AssetFile> files;
  files.push_back(Picture("Html/h_angle.bmp", DrawAngleFigure(), kPage));
  files.push_back(Picture("Html/h_willis.bmp", DrawWillisDepthsFigure(), kPage));
  files.push_back(Picture("Html/h_lindegaard.bmp", DrawLindegaardFigure(), kPage));
  files.push_back(Picture("Html/h_windows.bmp", DrawWindowsFigure(), kPage));
  files.push_back(Picture("Html/h_idtable.bmp", DrawIdentificationFigure(), kPage));
  files.push_back(Picture("Html/h_gate.bmp", DrawGateFigure(), kPage));
  const ColourTable palette = CubePalette();
  auto gif = [&](std::string path, Size size, std::vector<GifFrame> frames) {
    AssetFile f;
    f.path = std::move(path);
    f.bytes = EncodeGif89a(size.width, size.height, palette, frames);
    files.push_back(std::move(f));
  };
  gif("Html/h_bat.gif", kBatAnimationSize, BatFrames());
  gif("Html/h_vonkarman.gif", kVortexAnimationSize, VortexFrames());
  // A still target, an approaching one (echo a whole tone higher) and a
  // receding one (a whole tone lower).
  const double factors[] = {1.0, 1.12, 1.0 / 1.12};
  for (int i = 0; i < 3; ++i) {
    AssetFile f;
    f.path = "Html/h_bat" + std::to_string(i + 1) + ".wav";
    f.bytes = EncodeWav16(kBatSoundRate, 1, SynthesiseBatCall(factors[i]));
    files.push_back(std::move(f));
  }
  return files;
}

}  // namespace sonavi::assets
