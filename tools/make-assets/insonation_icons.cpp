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
  // The probe: a body leaning up to the right, its head at the hot spot.
  const Path probe = Path::Polygon({{13.2 * s, 18.8 * s}, {21.5 * s, 10.5 * s}, {23.5 * s, 12.5 * s},
                                    {15.2 * s, 20.8 * s}});
  const Path head = Path::Circle({16 * s, 16 * s}, 3.4 * s);
  Mask shape = FillMask(probe, img);
  shape.Unite(FillMask(head, img));
  // The curved double arrow round the head.
  Path arc;
  arc.ArcTo({16 * s, 16 * s}, 11.0 * s, 11.0 * s, 110, 250);
  Mask arrow = StrokeMask(arc, 2.2 * s, img);
  const double a0 = 110 * std::numbers::pi / 180, a1 = 250 * std::numbers::pi / 180;
  const Vec2 t0{16 + 11 * std::cos(a0), 16 + 11 * std::sin(a0)}, t1{16 + 11 * std::cos(a1), 16 + 11 * std::sin(a1)};
  arrow.Unite(FillMask(ArrowHead({t0.x + 2.6 * std::sin(a0), t0.y - 2.6 * std::cos(a0)}, std::sin(a0),
                                 -std::cos(a0), 5.0, 3.4, s),
                       img));
  arrow.Unite(FillMask(ArrowHead({t1.x - 2.6 * std::sin(a1), t1.y + 2.6 * std::cos(a1)}, -std::sin(a1),
                                 std::cos(a1), 5.0, 3.4, s),
                       img));
  shape.Unite(arrow);
  Mask outline = shape.Blurred(0.0);
  Mask edge = StrokeMask(probe, 2.0 * s, img);
  edge.Unite(StrokeMask(head, 2.0 * s, img));
  edge.Unite(StrokeMask(arc, 4.2 * s, img));
  edge.Unite(FillMask(ArrowHead({t0.x + 3.8 * std::sin(a0), t0.y - 3.8 * std::cos(a0)}, std::sin(a0),
                                -std::cos(a0), 7.2, 4.8, s),
                      img));
  edge.Unite(FillMask(ArrowHead({t1.x - 3.8 * std::sin(a1), t1.y + 3.8 * std::cos(a1)}, -std::sin(a1),
                                std::cos(a1), 7.2, 4.8, s),
                      img));
  edge.Unite(outline);
  Outlined(c, shape, edge);
  // The transducer face, grey.
  c.Composite(FillMask(Path::Circle({16 * s, 16 * s}, 1.6 * s), img), Paint::Solid(Hex(0x7A8A99)));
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
    shape.Unite(FillMask(ArrowHead(tip, d[0], d[1], 6.0, 4.2, s), img));
    edge.Unite(FillMask(ArrowHead({tip.x + d[0] * 1.4, tip.y + d[1] * 1.4}, d[0], d[1], 8.6, 6.0, s), img));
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
