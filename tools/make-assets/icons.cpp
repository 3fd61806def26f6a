// Icons on a 24-unit design grid, scaled to the size asked for. Colours are
// chosen to read on both light and dark toolbars: dark screens with bright
// traces, saturated symbols with a darker edge.

#include "icons.h"

#include <algorithm>
#include <cmath>

#include "motifs.h"
#include "stroke_font.h"

namespace sonavi::assets {

namespace {

// Drawing on the design grid.
class Pen {
 public:
  // The pen keeps a reference to the canvas, so the canvas must outlive it. The offset is in
  // pixels, not design units, and is not scaled.
  Pen(Canvas& canvas, double scale, Vec2 offset = {}) : c_(canvas), s_(scale), o_(offset) {}

  // Maps a design point to pixels. At scale 1.5 with offset (6, 6), the grid centre (12, 12) lands
  // on (24, 24).
  Vec2 P(double x, double y) const { return {o_.x + x * s_, o_.y + y * s_}; }
  // For lengths such as stroke widths, radii and blur: scaled like a point, but without the
  // offset.
  double S(double v) const { return v * s_; }
  Size ImageSize() const { return c_.GetSize(); }
  Canvas& Target() { return c_; }

  std::vector<Vec2> Points(const std::vector<Vec2>& design) const {
    std::vector<Vec2> out;
    out.reserve(design.size());
    for (const Vec2& p : design) out.push_back(P(p.x, p.y));
    return out;
  }
  // The mask has the size of the whole canvas, so it can be composited without a position of its
  // own.
  Mask Fill(const Path& designPath) const { return FillMask(Map(designPath), c_.GetSize()); }
  Mask Line(const std::vector<Vec2>& design, double width, bool closed = false) const {
    return StrokeMask(Points(design), S(width), closed, c_.GetSize());
  }
  // The points are mapped first and the spline is laid through them in pixels, whereas Map scales
  // the points a finished path already holds.
  Mask Curve(const std::vector<Vec2>& design, double width) const {
    Path p;
    p.Spline(Points(design), false);
    return StrokeMask(p, S(width), c_.GetSize());
  }
  // Rebuilds the path contour by contour, joining the scaled points with straight segments. The
  // closed flag has to be carried over: an open contour turned into a polygon would gain a closing
  // edge when stroked.
  Path Map(const Path& designPath) const {
    Path out;
    for (const Path::Contour& contour : designPath.Contours()) {
      std::vector<Vec2> pts = Points(contour.points);
      out.Append(contour.closed ? Path::Polygon(pts) : Path::Polyline(pts));
    }
    return out;
  }
  // The type is written assets::Paint because inside this class the plain name finds these member
  // functions. Before a "::", as in Paint::Solid, functions are ignored in the lookup and the
  // short form works.
  void Paint(const Mask& m, const assets::Paint& paint, float opacity = 1.0f) {
    c_.Composite(m, paint, Blend::kOver, opacity);
  }
  void Paint(const Mask& m, Colour colour) { c_.Composite(m, Paint::Solid(colour)); }
  // The ends of the gradient go through P, so the shading keeps its place on the glyph at any
  // scale and offset. Both share x = 0, which makes it run straight down.
  assets::Paint Vertical(double y0, double y1, Colour top, Colour bottom) const {
    return Paint::Linear(P(0, y0), P(0, y1), {{0.0f, top}, {1.0f, bottom}});
  }

 private:
  Canvas& c_;
  double s_;
  Vec2 o_;
};

const Colour kScreen = Hex(0x0B1A2C);
const Colour kScreenEdge = Hex(0x4F6B88);
// The dark edge shared by the syringe, the printer and the page; the other symbols bring edge
// colours of their own.
const Colour kOutline = Hex(0x1B2838);

// A small monitor screen with a frame, the usual base of the display icons.
void Screen(Pen& pen, double x, double y, double w, double h) {
  const Path frame = Path::RoundedRect(x, y, w, h, 2.2);
  pen.Paint(pen.Fill(frame), pen.Vertical(y, y + h, Hex(0x6F8BA8), Hex(0x34495F)));
  // Inset by 1.3 on each side, hence 2.6 off the width and height. The usual 21 x 17 frame at
  // (1.5, 3.5) leaves a screen from (2.8, 4.8) to (21.2, 19.2), and traces have to stay within
  // that.
  const Path inside = Path::RoundedRect(x + 1.3, y + 1.3, w - 2.6, h - 2.6, 1.2);
  pen.Paint(pen.Fill(inside), pen.Vertical(y, y + h, Hex(0x10263D), Hex(0x060F1A)));
}

void DrawSpectraGlyph(Pen& pen) {
  Screen(pen, 1.5, 3.5, 21, 17);
  // A filled spectral trace in the instrument's colours up to its envelope.
  std::vector<Vec2> env;
  // 37 points run from x = 3.2 to 20.8 while the envelope's argument goes from 0.85 to 2.85. An
  // envelope value of 0 lies at y = 17.6 and a value of 1 at 6.6, since y grows downwards.
  for (int i = 0; i <= 36; ++i) {
    const double x = 3.2 + i * 17.6 / 36.0;
    env.push_back({x, 17.6 - 11.0 * McaEnvelope(i / 18.0 + 0.85)});
  }
  // The area is the envelope closed along y = 17.8, a little below the level of value 0, so the
  // fill keeps some height even where the envelope drops to 0.
  Path area;
  area.MoveTo({3.2, 17.8});
  for (const Vec2& p : env) area.LineTo(p);
  area.LineTo({20.8, 17.8});
  area.Close();
  pen.Paint(pen.Fill(area), pen.Vertical(6.0, 17.8, SpectrumColour(0.62), SpectrumColour(0.25)));
  // Drawn after the fill, so that the bright line covers the fill's upper edge; the base line then
  // does the same for the lower one.
  pen.Paint(pen.Line(env, 1.1), Hex(0xF5F8FF));
  pen.Paint(pen.Line({{3.0, 17.9}, {21.0, 17.9}}, 0.7), Hex(0x8FA6BF, 0.8f));
}

void DrawFftDisplayGlyph(Pen& pen) {
  Screen(pen, 1.5, 3.5, 21, 17);
  // Spectrum bars.
  const double heights[] = {3, 7, 11, 9, 6, 4.5, 3.5, 2.5};
  // The bound must match the eight heights. Bars are 1.5 wide at a pitch of 2.1, which leaves gaps
  // of 0.6 and ends the last bar at x = 20.2, inside the screen.
  for (int i = 0; i < 8; ++i) {
    const double x = 4.0 + i * 2.1;
    const double h = heights[i];
    // The top colour depends on the bar's height: 0.35 + 11 / 20 = 0.9 for the tallest and 0.475
    // for the lowest, while the foot stays at 0.2. Tall bars thus run through more of the colour
    // scale.
    pen.Paint(pen.Fill(Path::Rect(x, 17.8 - h, 1.5, h)),
              pen.Vertical(17.8 - h, 17.8, SpectrumColour(0.35 + h / 20.0), SpectrumColour(0.2)));
  }
}

void DrawWaveformGlyph(Pen& pen) {
  Screen(pen, 1.5, 3.5, 21, 17);
  // Arterial pressure trace above, an ECG below.
  std::vector<Vec2> pressure;
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    // An envelope value of 0.4 sits at y = 11.0 and a value of 1 at 8.48, which keeps the pressure
    // trace in the upper part of the screen. The ECG has its rest line at 16.2.
    pressure.push_back({3.2 + t * 17.6, 11.0 - 4.2 * (McaEnvelope(t * 2.0 + 0.9) - 0.4)});
  }
  pen.Paint(pen.Curve(pressure, 1.2), Hex(0xFF5A5A));
  // Straight segments rather than a spline, which would round off the narrow spike at x = 11.
  pen.Paint(pen.Line({{3.2, 16.2},
                      {7, 16.2},
                      {8, 15.4},
                      {9, 16.2},
                      {10.2, 16.2},
                      {11, 12.6},
                      {11.8, 17.6},
                      {12.6, 16.2},
                      {16, 16.2},
                      {17, 15.4},
                      {18, 16.2},
                      {20.8, 16.2}},
                     1.0),
            Hex(0x3CE67A));
}

void DrawTrendGlyph(Pen& pen) {
  Screen(pen, 1.5, 3.5, 21, 17);
  pen.Paint(pen.Line({{4, 6}, {4, 17.6}, {20.5, 17.6}}, 0.8), Hex(0x8FA6BF, 0.9f));
  pen.Paint(
      pen.Curve({{4.6, 14.5}, {8, 14.2}, {10.5, 13.6}, {12.5, 9.6}, {15, 8.4}, {17.5, 8.8}, {20.2, 8.2}},
                1.3),
      Hex(0x3CE67A));
  // This falling curve crosses the rising green one near the middle and, being painted later, lies
  // on top there.
  pen.Paint(pen.Curve({{4.6, 11.2}, {8, 11.0}, {11, 11.6}, {13.5, 13.8}, {16.5, 14.4}, {20.2, 14.0}}, 1.1),
            Hex(0xFFB23C));
}

void DrawCbfGlyph(Pen& pen) {
  // Axial brain slice with perfusion colours.
  const Path brain = Path::Ellipse({12, 12}, 8.6, 10.2);
  // Kept as a mask because it is used twice: to paint the blue base and later to clip the blurred
  // colours.
  const Mask inside = pen.Fill(brain);
  // One unit larger in both radii than the brain. The blue base painted over it leaves a dark rim
  // one unit wide.
  pen.Paint(pen.Fill(Path::Ellipse({12, 12}, 9.6, 11.2)), Hex(0x24364A));
  pen.Paint(inside, Hex(0x1D6FD6));
  // The colour spots go on a canvas of their own so that they can be blurred without softening the
  // rim and the base already painted.
  Canvas blobs(pen.ImageSize().width, pen.ImageSize().height);
  Pen bp(blobs, pen.S(1.0));
  const struct {
    double x, y, r;
    Colour c;
  } spots[] = {{12, 12, 6.6, Hex(0x25C25A)},     {8.2, 8.5, 3.6, Hex(0xF2D43A)},
               {15.6, 8.5, 3.6, Hex(0xF2D43A)},  {8.5, 15.6, 3.2, Hex(0xFF5A3C)},
               {15.4, 15.8, 3.4, Hex(0xFF5A3C)}, {12, 4.8, 2.6, Hex(0xFF7A3C)}};
  // The order of the table matters: the large green spot comes first, and the smaller yellow and
  // red ones are laid over it.
  for (const auto& s : spots) {
    bp.Paint(bp.Fill(Path::Circle({s.x, s.y}, s.r)), s.c);
  }
  blobs = blobs.Blurred(pen.S(0.9));
  // Must follow the blur, which spreads colour beyond the brain's edge; clipping before it would
  // let the colours bleed over the rim.
  blobs.ClipTo(inside);
  pen.Target().Draw(blobs, 0, 0);
  // Midline.
  pen.Paint(pen.Line({{12, 2.4}, {12, 21.6}}, 0.9), Hex(0x0B1A2C, 0.8f));
}

void DrawAnatomyGlyph(Pen& pen) {
  std::vector<VesselStroke> vessels = CircleOfWillisDiagram();
  const double scale = 5.0;
  // Two passes: the dark edges go down for the whole set before any red is painted. Drawing vessel
  // by vessel would leave the edge of one vessel cutting across the red of another where they
  // meet.
  for (VesselStroke& v : vessels) {
    std::vector<Vec2> pts;
    // The diagram's y axis points up and the grid's points down, hence the minus sign. The
    // diagram's origin lands at (12, 9.5), five grid units to one of its own.
    for (const Vec2& p : v.points) pts.push_back({12.0 + p.x * scale, 9.5 - p.y * scale});
    // Diagram widths below 0.2 are raised to 1.15 grid units so that thin vessels stay visible in
    // small icons. A width of 0.3 gives 1.725, with the dark edge showing 0.45 on either side.
    const double w = std::max(1.15, v.width * scale * 1.15);
    pen.Paint(pen.Line(pts, w + 0.9), Hex(0x5A0A14));
    // The converted points and width are stored back for the second pass, which therefore must not
    // convert them again.
    v.points = pts;
    v.width = w;
  }
  for (const VesselStroke& v : vessels) pen.Paint(pen.Line(v.points, v.width), Hex(0xF0384C));
}

void DrawHeadWithBeam(Pen& pen, bool withVessels) {
  const Path head = HeadProfile({-1.0, 0.5}, 0.235);
  const Mask headMask = pen.Fill(head);
  pen.Paint(headMask, pen.Vertical(0, 24, Hex(0x9CC4E4), Hex(0x4E7699)));
  // StrokeMask works in pixels, so where it is called directly both the path and the width have to
  // be scaled by the pen first.
  pen.Paint(StrokeMask(pen.Map(head), pen.S(0.9), pen.ImageSize()), Hex(0x24405C));
  if (withVessels) {
    // The vessel goes in before the beam, which is slightly transparent and so lets it show
    // through where they overlap.
    pen.Paint(pen.Line({{6.5, 13.0}, {10.5, 12.2}, {13.5, 12.8}}, 1.3), Hex(0xE8283C));
  }
  // Beam from the temple into the head, and the probe.
  const Vec2 tip{15.6, 9.2};
  pen.Paint(pen.Fill(Path::Polygon({tip, {8.5, 11.2}, {9.5, 14.6}})), Hex(0x35D6FF, 0.85f));
  // The same line twice, dark at 3.4 and light at 2.3, gives the probe an edge of 0.55. A change
  // to the end points has to be made in both.
  pen.Paint(pen.Line({{15.8, 9.0}, {20.6, 3.6}}, 3.4), Hex(0x1B2838));
  pen.Paint(pen.Line({{15.8, 9.0}, {20.6, 3.6}}, 2.3), Hex(0xE4EAF0));
  pen.Paint(pen.Line({{15.6, 9.4}, {16.2, 8.6}}, 1.5), Hex(0x35D6FF));
}

void DrawHeartGlyph(Pen& pen) {
  Path heart;
  // Runs from the lower tip up the left side to the notch at (12, 7) and back down the right. The
  // right half mirrors the left about x = 12, so the x values of matching points add up to 24.
  heart.MoveTo({12, 21});
  heart.CubicTo({6, 16.5}, {1.8, 13}, {2.2, 8.2});
  heart.CubicTo({2.6, 4.2}, {8.8, 2.2}, {12, 7.0});
  heart.CubicTo({15.2, 2.2}, {21.4, 4.2}, {21.8, 8.2});
  heart.CubicTo({22.2, 13}, {18, 16.5}, {12, 21});
  heart.Close();
  const Mask m = pen.Fill(heart);
  pen.Paint(m, Paint::Radial(pen.P(8, 7), pen.S(15), pen.S(15),
                             {{0.0f, Hex(0xFF7A86)}, {0.6f, Hex(0xE01E3C)}, {1.0f, Hex(0x9A0A24)}}));
  pen.Paint(StrokeMask(pen.Map(heart), pen.S(0.8), pen.ImageSize()), Hex(0x6A0616));
  // Pulse line across.
  pen.Paint(
      pen.Line({{3.5, 12}, {8, 12}, {9.5, 8.5}, {11.5, 15.5}, {13.2, 10.5}, {14.3, 12}, {20.5, 12}}, 1.8),
      Hex(0x6A0616));
  pen.Paint(
      pen.Line({{3.5, 12}, {8, 12}, {9.5, 8.5}, {11.5, 15.5}, {13.2, 10.5}, {14.3, 12}, {20.5, 12}}, 1.0),
      Hex(0xFFFFFF));
}

void DrawSyringeGlyph(Pen& pen) {
  // Drawn along a diagonal from the needle (lower left) to the plunger.
  auto at = [](double along, double across) {
    // The cosine of 45 degrees. "along" moves right and up from the needle's tip at (3, 21),
    // "across" moves right and down. The plunger's end at (21.5, 0) lands near (18.2, 5.8).
    const double k = 0.70710678;
    return Vec2{3.0 + (along + across) * k, 21.0 - (along - across) * k};
  };
  pen.Paint(pen.Line({at(0, 0), at(5.5, 0)}, 0.9), Hex(0x7D8A99));  // needle
  const Path barrel = Path::Polygon({at(5.5, -2.6), at(17.0, -2.6), at(17.0, 2.6), at(5.5, 2.6)});
  pen.Paint(pen.Fill(barrel), Hex(0xE8F2FA));
  // Liquid.
  pen.Paint(pen.Fill(Path::Polygon({at(6.2, -1.9), at(12.5, -1.9), at(12.5, 1.9), at(6.2, 1.9)})),
            Hex(0x35A6FF));
  pen.Paint(StrokeMask(pen.Map(barrel), pen.S(0.9), pen.ImageSize()), kOutline);
  // The marks start at the upper left wall and reach 1.4 inwards. The one at 12.5 coincides with
  // the end of the liquid.
  for (double g : {8.5, 10.5, 12.5, 14.5}) pen.Paint(pen.Line({at(g, -2.6), at(g, -1.2)}, 0.6), kOutline);
  pen.Paint(pen.Line({at(17.0, -3.8), at(17.0, 3.8)}, 1.2), kOutline);  // finger grip
  pen.Paint(pen.Line({at(17.0, 0), at(21.5, 0)}, 1.3), kOutline);       // plunger rod
  pen.Paint(pen.Line({at(21.5, -2.4), at(21.5, 2.4)}, 1.5), kOutline);  // plunger head
}

void DrawBookGlyph(Pen& pen) {
  // Open book, seen from above.
  const Path left = Path::Polygon({{12, 6.4}, {7, 4.6}, {2, 5.2}, {2, 19.2}, {7, 18.6}, {12, 20.4}});
  const Path right = Path::Polygon({{12, 6.4}, {17, 4.6}, {22, 5.2}, {22, 19.2}, {17, 18.6}, {12, 20.4}});
  // The cover is painted first and is larger than the pages, so that it shows as a blue border
  // beside and below them.
  pen.Paint(pen.Fill(Path::Polygon({{1, 6}, {1, 20.6}, {12, 21.8}, {23, 20.6}, {23, 6}, {12, 7.4}})),
            Hex(0x1F5FA8));
  pen.Paint(pen.Fill(left), Hex(0xF8FBFF));
  pen.Paint(pen.Fill(right), Hex(0xEEF4FA));
  pen.Paint(StrokeMask(pen.Map(left), pen.S(0.8), pen.ImageSize()), Hex(0x1F3550));
  pen.Paint(StrokeMask(pen.Map(right), pen.S(0.8), pen.ImageSize()), Hex(0x1F3550));
  // The lines slope by 0.6 towards the spine on both pages, mirrored about x = 12, to follow the
  // curve of the paper.
  for (int i = 0; i < 4; ++i) {
    const double y = 8.8 + i * 2.6;
    pen.Paint(pen.Line({{4, y}, {10, y + 0.6}}, 0.7), Hex(0x7D93AB));
    pen.Paint(pen.Line({{14, y + 0.6}, {20, y}}, 0.7), Hex(0x7D93AB));
  }
  // The ribbon's lower end is notched: its middle point at y = 9.7 lies above the two corners at
  // 10.8.
  pen.Paint(pen.Fill(Path::Polygon({{18.6, 4.7}, {20.8, 4.9}, {20.8, 10.8}, {19.7, 9.7}, {18.6, 10.8}})),
            Hex(0xE8283C));  // bookmark ribbon
}

void DrawAboutGlyph(Pen& pen) {
  const Mask disc = pen.Fill(Path::Circle({12, 12}, 10));
  pen.Paint(disc,
            Paint::Radial(pen.P(9, 8), pen.S(14), pen.S(14), {{0.0f, Hex(0x5AB4FF)}, {1.0f, Hex(0x1A5FB4)}}));
  pen.Paint(StrokeMask(pen.Map(Path::Circle({12, 12}, 10)), pen.S(0.8), pen.ImageSize()), Hex(0x0E3A70));
  pen.Paint(pen.Fill(Path::Circle({12, 7.0}, 1.6)), Hex(0xFFFFFF));
  // A single stroke for the short bar at the top and the stem of the letter; the foot below is
  // centred on the stem's x of 12.4.
  pen.Paint(pen.Line({{10.4, 10.4}, {12.4, 10.4}, {12.4, 17.2}}, 2.3), Hex(0xFFFFFF));
  pen.Paint(pen.Line({{10.2, 17.4}, {14.6, 17.4}}, 1.6), Hex(0xFFFFFF));
}

void DrawPrintGlyph(Pen& pen) {
  pen.Paint(pen.Fill(Path::Rect(6, 2.5, 12, 8)), Hex(0xFFFFFF));
  pen.Paint(pen.Line({{6, 10.5}, {6, 2.5}, {18, 2.5}, {18, 10.5}}, 0.8), kOutline);
  // The body starts at y = 9 and covers the lower end of the sheet behind it, so that the paper
  // seems to enter the printer. The printed sheet follows after the body and hangs 3.5 units below
  // it.
  const Path body = Path::RoundedRect(2, 9, 20, 9, 2);
  pen.Paint(pen.Fill(body), pen.Vertical(9, 18, Hex(0x9DB0C4), Hex(0x51657A)));
  pen.Paint(StrokeMask(pen.Map(body), pen.S(0.8), pen.ImageSize()), kOutline);
  pen.Paint(pen.Fill(Path::Rect(6, 14.5, 12, 7)), Hex(0xFFFFFF));
  pen.Paint(StrokeMask(pen.Map(Path::Rect(6, 14.5, 12, 7)), pen.S(0.8), pen.ImageSize()), kOutline);
  pen.Paint(pen.Line({{8, 17}, {16, 17}}, 0.6), Hex(0x7D93AB));
  pen.Paint(pen.Line({{8, 19}, {14, 19}}, 0.6), Hex(0x7D93AB));
  pen.Paint(pen.Fill(Path::Circle({18.5, 12}, 0.9)), Hex(0x3CE67A));
}

void DrawPage(Pen& pen) {
  const Path page = Path::Polygon({{5, 2}, {14.5, 2}, {19, 6.5}, {19, 22}, {5, 22}});
  pen.Paint(pen.Fill(page), Hex(0xFFFFFF));
  pen.Paint(StrokeMask(pen.Map(page), pen.S(0.8), pen.ImageSize()), kOutline);
  // The folded corner fills the triangle that the page's slanted edge cuts off, 4.5 units wide and
  // high.
  pen.Paint(pen.Fill(Path::Polygon({{14.5, 2}, {14.5, 6.5}, {19, 6.5}})), Hex(0xC9D6E3));
  pen.Paint(pen.Line({{14.5, 2}, {14.5, 6.5}, {19, 6.5}}, 0.8), kOutline);
}

void DrawFileNewGlyph(Pen& pen) {
  DrawPage(pen);
  pen.Paint(pen.Line({{8, 11}, {16, 11}}, 0.7), Hex(0x9FB2C6));
  pen.Paint(pen.Line({{8, 14}, {16, 14}}, 0.7), Hex(0x9FB2C6));
  pen.Paint(pen.Line({{8, 17}, {13, 17}}, 0.7), Hex(0x9FB2C6));
}

void DrawFileOpenGlyph(Pen& pen) {
  pen.Paint(pen.Fill(Path::Polygon({{2, 5}, {9, 5}, {11, 7}, {20, 7}, {20, 19.5}, {2, 19.5}})),
            Hex(0xC98B1E));
  const Path front = Path::Polygon({{2, 19.5}, {5.5, 10.5}, {23, 10.5}, {19.5, 19.5}});
  pen.Paint(pen.Fill(front), pen.Vertical(10.5, 19.5, Hex(0xFFD46A), Hex(0xF0A830)));
  pen.Paint(StrokeMask(pen.Map(front), pen.S(0.8), pen.ImageSize()), Hex(0x7A4E08));
  // The back's outline is an open line that stops at (20, 10.5), on the front's upper edge.
  // Closing it would draw the back's hidden edges across the front.
  pen.Paint(pen.Line({{2, 19.5}, {2, 5}, {9, 5}, {11, 7}, {20, 7}, {20, 10.5}}, 0.8), Hex(0x7A4E08));
}

void DrawFileSaveGlyph(Pen& pen) {
  const Path disk = Path::Polygon({{3, 3}, {18.5, 3}, {21, 5.5}, {21, 21}, {3, 21}});
  pen.Paint(pen.Fill(disk), pen.Vertical(3, 21, Hex(0x4A86D0), Hex(0x24528F)));
  pen.Paint(StrokeMask(pen.Map(disk), pen.S(0.8), pen.ImageSize()), Hex(0x112A4C));
  pen.Paint(pen.Fill(Path::Rect(7, 3.4, 10, 6)), Hex(0xDCE6F0));
  pen.Paint(pen.Fill(Path::Rect(13.5, 4.4, 2, 4)), Hex(0x24528F));
  pen.Paint(pen.Fill(Path::Rect(6, 13, 12, 7.6)), Hex(0xFFFFFF));
  pen.Paint(pen.Line({{8, 15.5}, {16, 15.5}}, 0.6), Hex(0x9FB2C6));
  pen.Paint(pen.Line({{8, 18}, {16, 18}}, 0.6), Hex(0x9FB2C6));
}

void DrawAutoregulationGlyph(Pen& pen) {
  Screen(pen, 1.5, 3.5, 21, 17);
  pen.Paint(pen.Line({{4, 6}, {4, 17.6}, {20.5, 17.6}}, 0.8), Hex(0x8FA6BF, 0.9f));
  // Flow against pressure: rising, a plateau, rising again.
  pen.Paint(
      pen.Curve({{4.8, 16.4}, {7, 12.4}, {9, 10.2}, {12, 9.8}, {15, 9.8}, {17.2, 9.0}, {19.2, 6.4}}, 1.4),
      Hex(0x3CE67A));
}

void DrawProgramGlyph(Pen& pen) {
  DrawHeadWithBeam(pen, true);
}

void DrawGlyph(Glyph glyph, Pen& pen) {
  // The cases return directly and there is no default, so a value outside the enumeration draws
  // nothing. A new glyph needs its case here as well as an entry in the icon tables that should
  // offer it.
  switch (glyph) {
    case Glyph::kDopplerSpectra:
      return DrawSpectraGlyph(pen);
    case Glyph::kInsonation:
      return DrawHeadWithBeam(pen, false);
    case Glyph::kAnatomy:
      return DrawAnatomyGlyph(pen);
    case Glyph::kWaveformMonitor:
      return DrawWaveformGlyph(pen);
    case Glyph::kTrendMonitor:
      return DrawTrendGlyph(pen);
    case Glyph::kCbfImage:
      return DrawCbfGlyph(pen);
    case Glyph::kCardiovascular:
      return DrawHeartGlyph(pen);
    case Glyph::kInterventions:
      return DrawSyringeGlyph(pen);
    case Glyph::kTextbook:
      return DrawBookGlyph(pen);
    case Glyph::kAbout:
      return DrawAboutGlyph(pen);
    case Glyph::kPrint:
      return DrawPrintGlyph(pen);
    case Glyph::kFileNew:
      return DrawFileNewGlyph(pen);
    case Glyph::kFileOpen:
      return DrawFileOpenGlyph(pen);
    case Glyph::kFileSave:
      return DrawFileSaveGlyph(pen);
    case Glyph::kFftDisplay:
      return DrawFftDisplayGlyph(pen);
    case Glyph::kAutoregulation:
      return DrawAutoregulationGlyph(pen);
    case Glyph::kProgram:
      return DrawProgramGlyph(pen);
  }
}

// The textbook's arrows: a broad arrow with a rounded tail, pointing left
// (Back) or right (Next), green with a darker edge.
void DrawArrowButton(Pen& pen, bool right) {
  // For the right arrow x is mirrored about the middle of the grid: the tip at 2.5 moves to 21.5.
  // The shading runs from top to bottom, so both arrows look lit from above.
  auto x = [right](double v) { return right ? 24.0 - v : v; };
  const Path arrow = Path::Polygon({{x(2.5), 12},
                                    {x(11), 3.5},
                                    {x(11), 8.2},
                                    {x(20.5), 8.2},
                                    {x(21.5), 9.2},
                                    {x(21.5), 14.8},
                                    {x(20.5), 15.8},
                                    {x(11), 15.8},
                                    {x(11), 20.5}});
  pen.Paint(pen.Fill(arrow), pen.Vertical(3.5, 20.5, Hex(0x6FD66A), Hex(0x1E8A2E)));
  pen.Paint(StrokeMask(pen.Map(arrow), pen.S(1.0), pen.ImageSize()), Hex(0x145A20));
  // A highlight along the upper edge of the shaft.
  pen.Paint(pen.Line({{x(12.2), 9.7}, {x(20), 9.7}}, 0.9), Hex(0xC8F5C0, 0.8f));
}

// A page with list lines and, from the lower right, a hand whose index
// finger points at the second line.
void DrawContentsButton(Pen& pen) {
  const Path page = Path::RoundedRect(2, 2.5, 14, 18.5, 1.2);
  pen.Paint(pen.Fill(page), Hex(0xFBFDFF));
  pen.Paint(StrokeMask(pen.Map(page), pen.S(0.9), pen.ImageSize()), Hex(0x2C4A6E));
  for (int i = 0; i < 5; ++i) {
    const double y = 6.0 + i * 3.1;
    pen.Paint(pen.Fill(Path::Circle({4.8, y}, 0.8)), Hex(0x1F5FA8));
    // Line i = 1 lies at y = 9.1, level with the finger, and is red to mark it as the chosen one.
    // Odd lines are shorter, so the list looks like text.
    pen.Paint(pen.Line({{6.6, y}, {i % 2 ? 11.5 : 13.5, y}}, 0.9), i == 1 ? Hex(0xB00020) : Hex(0x4A6A8E));
  }
  // The hand: cuff, palm, folded fingers and the pointing finger.
  const Colour skin = Hex(0xF4C89A);
  const Colour edge = Hex(0x8A5A2E);
  const Path finger = Path::RoundedRect(9.5, 8.1, 8.5, 2.6, 1.3);
  const Path palm = Path::RoundedRect(14.5, 8.6, 6.5, 9.0, 2.4);
  const Path cuff = Path::Polygon({{19.6, 9.6}, {22.8, 10.4}, {22.8, 17.8}, {19.6, 17.2}});
  // The palm comes before the finger, so that the finger's outline stays whole where the two
  // overlap. The cuff follows later and hides the palm's right end.
  for (const Path& part : {palm, finger}) {
    pen.Paint(pen.Fill(part), skin);
    pen.Paint(StrokeMask(pen.Map(part), pen.S(0.8), pen.ImageSize()), edge);
  }
  for (int i = 0; i < 3; ++i) {
    const double y = 11.6 + i * 2.0;
    pen.Paint(pen.Line({{13.8, y}, {16.2, y}}, 0.7), edge);
  }
  pen.Paint(pen.Fill(cuff), Hex(0x2F6FB8));
  pen.Paint(StrokeMask(pen.Map(cuff), pen.S(0.8), pen.ImageSize()), Hex(0x173C66));
}

// A white question mark on a blue disc.
void DrawHelpButton(Pen& pen) {
  const Path disc = Path::Circle({12, 12}, 10);
  pen.Paint(pen.Fill(disc),
            Paint::Radial(pen.P(9, 8), pen.S(14), pen.S(14), {{0.0f, Hex(0x6CC0FF)}, {1.0f, Hex(0x1554A8)}}));
  pen.Paint(StrokeMask(pen.Map(disc), pen.S(0.9), pen.ImageSize()), Hex(0x0C3468));
  Path hook;
  // The end angle is written as 405 rather than 45 so that it stays above the start; the arc
  // sweeps 205 degrees. The lines after it lead back to the middle and down to the stem's end.
  hook.ArcTo({12, 9.2}, 3.6, 3.4, 200, 405);
  hook.LineTo({12, 12.6}).LineTo({12, 14.4});
  pen.Paint(StrokeMask(pen.Map(hook), pen.S(2.4), pen.ImageSize()), Hex(0xFFFFFF));
  pen.Paint(pen.Fill(Path::Circle({12, 18.0}, 1.5)), Hex(0xFFFFFF));
}

}  // namespace

const std::vector<ToolbarIcon>& ToolbarIcons() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. The entries are not sorted by number, so a lookup has to search the whole list.
  static const std::vector<ToolbarIcon> kIcons = {
      {32772, Glyph::kDopplerSpectra, "doppler_spectra"},
      {32848, Glyph::kTrendMonitor, "trend_monitor"},
      {32774, Glyph::kWaveformMonitor, "waveform_monitor"},
      {32783, Glyph::kCbfImage, "cbf_image"},
      {32782, Glyph::kAnatomy, "anatomy"},
      {32880, Glyph::kInsonation, "insonation"},
      {32775, Glyph::kCardiovascular, "cardiovascular_control"},
      {32839, Glyph::kInterventions, "interventions"},
      {32858, Glyph::kTextbook, "vadeum"},
      {57664, Glyph::kAbout, "about"},
      {32903, Glyph::kFftDisplay, "fft_display"},
      {32883, Glyph::kAutoregulation, "autoregulation_index"},
      {57607, Glyph::kPrint, "print"},
      {57600, Glyph::kFileNew, "file_new"},
      {57601, Glyph::kFileOpen, "file_open"},
      {57603, Glyph::kFileSave, "file_save"},
  };
  return kIcons;
}

const std::vector<WindowIcon>& WindowIcons() {
  // The same glyph can have another name here than in the toolbar's table: kDopplerSpectra is
  // "doppler_instrument" here and "doppler_spectra" there.
  static const std::vector<WindowIcon> kIcons = {
      {Glyph::kProgram, "sonavi"},
      {Glyph::kDopplerSpectra, "doppler_instrument"},
      {Glyph::kInsonation, "insonation"},
      {Glyph::kAnatomy, "anatomy"},
      {Glyph::kTextbook, "vadeum"},
      {Glyph::kWaveformMonitor, "waveform_monitor"},
      {Glyph::kTrendMonitor, "trend_monitor"},
      {Glyph::kCbfImage, "cbf_image"},
      {Glyph::kCardiovascular, "cardiovascular_control"},
      {Glyph::kInterventions, "interventions"},
  };
  return kIcons;
}

const std::vector<TextbookButtonIcon>& TextbookButtonIcons() {
  // The numbers have a gap between 170 and 175, so they cannot be worked out from an entry's
  // position.
  static const std::vector<TextbookButtonIcon> kIcons = {
      {170, TextbookButton::kBack, "back"},
      {175, TextbookButton::kNext, "next"},
      {176, TextbookButton::kContents, "contents"},
      {177, TextbookButton::kHelp, "help"},
  };
  return kIcons;
}

Canvas DrawTextbookButton(TextbookButton button, int size) {
  Canvas c(size, size);
  // Divided by 24.0 to keep the fraction: a size of 20 gives a scale of 0.833, where an integer
  // division would give 0 and collapse the drawing to a point.
  Pen pen(c, size / 24.0);
  switch (button) {
    case TextbookButton::kBack:
      DrawArrowButton(pen, false);
      break;
    case TextbookButton::kNext:
      DrawArrowButton(pen, true);
      break;
    case TextbookButton::kContents:
      DrawContentsButton(pen);
      break;
    case TextbookButton::kHelp:
      DrawHelpButton(pen);
      break;
  }
  return c;
}

Canvas DrawToolbarIcon(Glyph glyph, int size) {
  Canvas c(size, size);
  // No background is painted here, unlike in DrawWindowIcon, so the glyph's own colours have to
  // stand out from the toolbar.
  Pen pen(c, size / 24.0);
  DrawGlyph(glyph, pen);
  return c;
}

Canvas DrawWindowIcon(Glyph glyph, int size) {
  Canvas c(size, size);
  // The tile is laid out on 32 units, not 24, and is built directly in pixels without a pen. At
  // size 48, s is 1.5 and the tile runs from 1.5 to 46.5.
  const double s = size / 32.0;
  const Path tile = Path::RoundedRect(1 * s, 1 * s, 30 * s, 30 * s, 6.5 * s);
  const Mask tileMask = FillMask(tile, c.GetSize());
  c.Composite(tileMask, Paint::Linear({0, 0}, {0, static_cast<double>(size)},
                                      {{0.0f, Hex(0x1C3A5C)}, {1.0f, Hex(0x08121F)}}));
  c.Composite(StrokeMask(tile, 1.0 * s, c.GetSize()), Paint::Solid(Hex(0x35D6FF, 0.55f)));
  // The glyph fills most of the tile.
  Pen pen(c, s, {4 * s, 4 * s});
  DrawGlyph(glyph, pen);
  return c;
}

Canvas DrawSpeaker(bool on, int size) {
  Canvas c(size, size);
  Pen pen(c, size / 24.0);
  const Path speaker = Path::Polygon({{3, 9}, {7.5, 9}, {13, 4}, {13, 20}, {7.5, 15}, {3, 15}});
  pen.Paint(pen.Fill(speaker), pen.Vertical(4, 20, Hex(0x5C7590), Hex(0x2A3B4E)));
  pen.Paint(StrokeMask(pen.Map(speaker), pen.S(0.9), c.GetSize()), Hex(0x15202C));
  if (on) {
    for (int k = 0; k < 3; ++k) {
      // The radii are 3.2, 6.1 and 9.0 about (13.5, 12). The outermost arc reaches x = 22.5, or
      // 23.25 with half its stroke, and so just fits the 24 units.
      const double r = 3.2 + k * 2.9;
      Path arc;
      arc.ArcTo({13.5, 12}, r, r, -48, 48);
      pen.Paint(StrokeMask(pen.Map(arc), pen.S(1.5), c.GetSize()), Hex(0x1E9BD8));
    }
  } else {
    pen.Paint(pen.Line({{15.5, 8.5}, {22, 15.5}}, 2.0), Hex(0xE02A3A));
    pen.Paint(pen.Line({{22, 8.5}, {15.5, 15.5}}, 2.0), Hex(0xE02A3A));
  }
  return c;
}

Canvas DrawScaleMarkers(int cell) {
  Canvas c(cell * 3, cell);
  // The three cells stand side by side, each on a grid of 16 units instead of the usual 24.
  const double s = cell / 16.0;
  const Colour fill = Hex(0x1E9BD8);
  const Colour edge = Hex(0x0B2E4A);
  // Baseline marker: a triangle pointing right at the baseline.
  {
    Pen pen(c, s);
    const Path tri = Path::Polygon({{2, 3.5}, {14, 8}, {2, 12.5}});
    pen.Paint(pen.Fill(tri), fill);
    pen.Paint(StrokeMask(pen.Map(tri), pen.S(1.0), c.GetSize()), edge);
  }
  // Arrows: up (towards the probe) and down (away).
  for (int k = 0; k < 2; ++k) {
    // The arrows take the second and third cells. With a cell of 16 pixels the offsets are 16 and
    // 32; the masks still cover the whole strip.
    Pen pen(c, s, {static_cast<double>(cell * (k + 1)), 0.0});
    const bool up = k == 0;
    // Turns the up arrow into the down arrow by mirroring y about the cell's middle: the tip moves
    // from 1.5 to 14.5.
    auto y = [&](double v) { return up ? v : 16.0 - v; };
    const Path arrow = Path::Polygon(
        {{8, y(1.5)}, {13.5, y(7.5)}, {10, y(7.5)}, {10, y(14.5)}, {6, y(14.5)}, {6, y(7.5)}, {2.5, y(7.5)}});
    pen.Paint(pen.Fill(arrow), up ? Hex(0xE8283C) : Hex(0x1E6FE8));
    pen.Paint(StrokeMask(pen.Map(arrow), pen.S(1.0), c.GetSize()), edge);
  }
  return c;
}

Bytes BuildStripIndices() {
  const int w = kStripSize.width, h = kStripSize.height;
  Bytes indices(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  struct Ramp {
    int low, high;  // palette index at the lowest and the highest intensity
  };
  // The third ramp is the second one reversed, so its index falls as the intensity rises. That is
  // why the step count takes the absolute difference and the level is subtracted for it.
  const Ramp ramps[4] = {{128, 151}, {160, 191}, {191, 160}, {192, 207}};
  for (int group = 0; group < 4; ++group) {
    const Ramp r = ramps[group];
    const int steps = std::abs(r.high - r.low);
    for (int row = 0; row < h; ++row) {
      // Row h - 1 (bottom) is the lowest intensity.
      const int level = ((h - 1 - row) * (steps + 1)) / h;
      const int index = r.low + (r.high > r.low ? level : -level);
      for (int x = 0; x < 8; ++x) {
        // Rows are stored from the top down. The four groups of 8 columns end at column 31, so the
        // strip must be at least 32 wide, or a group would spill into the next row.
        indices[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                static_cast<std::size_t>(group * 8 + x)] = static_cast<std::uint8_t>(index);
      }
    }
  }
  return indices;
}

}  // namespace sonavi::assets
