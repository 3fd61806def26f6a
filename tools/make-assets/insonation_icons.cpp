// The 3D insonation window's cursors and its help button's icon. Cursors are
// drawn on a 32-unit grid round a centred hot spot: a white shape with a dark
// edge, readable over skin, bone and the dark backdrop alike.

#include <cmath>
#include <numbers>

#include "icons.h"

namespace sonavi::assets {

namespace {

const Colour kCursorFill = Hex(0xFFFFFF);
const Colour kCursorEdge = Hex(0x101418);

// An arrow head at tip pointing along (dx, dy), in design units.
Path ArrowHead(Vec2 tip, double dx, double dy, double length, double half, double s) {
  const double l = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / l, uy = dy / l;
  const Vec2 base{tip.x - ux * length, tip.y - uy * length};
  return Path::Polygon({{tip.x * s, tip.y * s},
                        {(base.x - uy * half) * s, (base.y + ux * half) * s},
                        {(base.x + uy * half) * s, (base.y - ux * half) * s}});
}

// Draws mask's shape white with a dark edge of edge design units.
void Outlined(Canvas& c, const Mask& shape, const Mask& outline) {
  c.Composite(outline, Paint::Solid(kCursorEdge));
  c.Composite(shape, Paint::Solid(kCursorFill));
}

}  // namespace

Canvas DrawTiltCursor(int size) {
  Canvas c(size, size);
  const double s = size / 32.0;
  const Size img = c.GetSize();
  // The probe: its head at the hot spot, its body leaning up to the right;
  // below the head a curved double arrow for the tilt.
  const std::vector<Vec2> body = {{16 * s, 16 * s}, {24.5 * s, 7.5 * s}};
  const Path head = Path::Circle({16 * s, 16 * s}, 3.8 * s);
  constexpr double r = 10.5, a0 = 35.0, a1 = 145.0;
  Path arc;
  arc.ArcTo({16 * s, 16 * s}, r * s, r * s, a0, a1);
  const auto point = [](double deg, double radius) {
    const double a = deg * std::numbers::pi / 180.0;
    return Vec2{16 + radius * std::cos(a), 16 + radius * std::sin(a)};
  };
  const auto heads = [&](double grow) {
    // Arrow heads at both ends, pointing on along the arc.
    const double t0 = a0 * std::numbers::pi / 180.0, t1 = a1 * std::numbers::pi / 180.0;
    const Vec2 e0 = point(a0, r), e1 = point(a1, r);
    const double reach = 2.6 + grow * 0.8;
    Mask m = FillMask(ArrowHead({e0.x + std::sin(t0) * reach, e0.y - std::cos(t0) * reach}, std::sin(t0),
                                -std::cos(t0), 5.0 + grow * 1.6, 3.4 + grow, s),
                      img);
    m.Unite(FillMask(ArrowHead({e1.x - std::sin(t1) * reach, e1.y + std::cos(t1) * reach}, -std::sin(t1),
                               std::cos(t1), 5.0 + grow * 1.6, 3.4 + grow, s),
                     img));
    return m;
  };
  Mask shape = StrokeMask(body, 4.0 * s, false, img);
  shape.Unite(FillMask(head, img));
  shape.Unite(StrokeMask(arc, 2.2 * s, img));
  shape.Unite(heads(0.0));
  Mask edge = StrokeMask(body, 6.0 * s, false, img);
  edge.Unite(FillMask(Path::Circle({16 * s, 16 * s}, 4.8 * s), img));
  edge.Unite(StrokeMask(arc, 4.2 * s, img));
  edge.Unite(heads(1.2));
  Outlined(c, shape, edge);
  // The transducer face, grey.
  c.Composite(FillMask(Path::Circle({16 * s, 16 * s}, 1.8 * s), img), Paint::Solid(Hex(0x7A8A99)));
  return c;
}

Canvas DrawMoveCursor(int size) {
  Canvas c(size, size);
  const double s = size / 32.0;
  const Size img = c.GetSize();
  Mask shape = StrokeMask(std::vector<Vec2>{{7 * s, 16 * s}, {25 * s, 16 * s}}, 2.4 * s, false, img);
  shape.Unite(StrokeMask(std::vector<Vec2>{{16 * s, 7 * s}, {16 * s, 25 * s}}, 2.4 * s, false, img));
  Mask edge = StrokeMask(std::vector<Vec2>{{7 * s, 16 * s}, {25 * s, 16 * s}}, 4.4 * s, false, img);
  edge.Unite(StrokeMask(std::vector<Vec2>{{16 * s, 7 * s}, {16 * s, 25 * s}}, 4.4 * s, false, img));
  const double dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& d : dirs) {
    const Vec2 tip{16 + d[0] * 13.5, 16 + d[1] * 13.5};
    shape.Unite(FillMask(ArrowHead(tip, d[0], d[1], 5.4, 3.8, s), img));
    edge.Unite(FillMask(ArrowHead({tip.x + d[0] * 1.3, tip.y + d[1] * 1.3}, d[0], d[1], 7.4, 5.2, s), img));
  }
  Outlined(c, shape, edge);
  return c;
}

Canvas DrawHelpIcon(int size) {
  Canvas c(size, size);
  const double s = size / 16.0;
  const Size img = c.GetSize();
  const Path disc = Path::Circle({8 * s, 8 * s}, 7.4 * s);
  c.Composite(FillMask(disc, img), Paint::Radial({6.2 * s, 5.2 * s}, 9.5 * s, 9.5 * s,
                                                 {{0.0f, Hex(0x5AA8FF)}, {1.0f, Hex(0x0E4FB8)}}));
  c.Composite(StrokeMask(disc, 0.8 * s, img), Paint::Solid(Hex(0x0A3578)));
  // The question mark: a hook, a short stem and a dot.
  Path hook;
  hook.ArcTo({8 * s, 6.1 * s}, 2.5 * s, 2.3 * s, 190, 400);
  hook.LineTo({8 * s, 9.3 * s});
  c.Composite(StrokeMask(hook, 1.7 * s, img), Paint::Solid(Hex(0xFFFFFF)));
  c.Composite(FillMask(Path::Circle({8 * s, 12.0 * s}, 1.05 * s), img), Paint::Solid(Hex(0xFFFFFF)));
  return c;
}

}  // namespace sonavi::assets
