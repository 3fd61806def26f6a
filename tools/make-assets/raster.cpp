/*
 * Turns vector shapes into 8-bit pixels entirely in software. Curves are flattened to points as a
 * path is built, in steps of about one pixel, so paths are best built at their final pixel size.
 * Filling or stroking turns the points into a mask, a clipped box of coverage values from 0 to 1,
 * which can be combined, shifted and blurred. Compositing then samples a paint at each covered
 * pixel and blends it into a canvas. Canvas pixels are float and premultiplied throughout; they
 * are clamped and rounded only when exported as RGB or RGBA bytes.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace sonavi::assets {

namespace {

// Sample lines per pixel row in FillMask. Vertical coverage therefore moves in steps of 1/16,
// while horizontal coverage is computed exactly from the crossing positions; raising this smooths
// near-horizontal edges at a proportional cost in time.
constexpr int kSubScanlines = 16;
constexpr double kDegToRad = std::numbers::pi / 180.0;

float Clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Scales all four channels together, which is how coverage and opacity apply to a premultiplied
// pixel; scaling alpha alone would leave the colour too bright.
Pixel Scaled(Pixel p, float s) {
  return {p.r * s, p.g * s, p.b * s, p.a * s};
}

Pixel MixPixel(Pixel a, Pixel b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Expects src premultiplied, so its colour is added without a further multiplication by alpha.
void BlendInto(Pixel& dst, Pixel src, Blend blend) {
  switch (blend) {
    case Blend::kOver: {
      const float k = 1.0f - src.a;
      dst = {src.r + dst.r * k, src.g + dst.g * k, src.b + dst.b * k, src.a + dst.a * k};
      break;
    }
    case Blend::kAdd:
      // Only alpha is limited to 1 here. Colour sums may exceed 1 and keep their full value until
      // Quantise clamps them, so later darkening still sees the real brightness.
      dst = {dst.r + src.r, dst.g + src.g, dst.b + src.b, std::min(1.0f, dst.a + src.a)};
      break;
    case Blend::kMultiply: {
      // Darkens by the source colour where it covers: dst * (1 - a + colour).
      const float k = 1.0f - src.a;
      // With source alpha 0.5 and premultiplied red 0.1, the factor is 0.5 + 0.1 = 0.6.
      // Destination alpha is kept, so multiplying never makes a transparent canvas more opaque.
      dst = {dst.r * (k + src.r), dst.g * (k + src.g), dst.b * (k + src.b), dst.a};
      break;
    }
  }
}

// Segment count for an arc of the given sweep and radius: about one pixel each.
int ArcSegments(double sweepDeg, double radius) {
  const double length = std::abs(sweepDeg) * kDegToRad * std::max(radius, 0.0);
  // A floor of 24 segments per full turn keeps small arcs round. A 90 degree arc of radius 2 is
  // 3.14 pixels long but gets 6 segments; at radius 100 the length decides and gives 158.
  const double minimum = std::abs(sweepDeg) / 360.0 * 24.0;
  return std::clamp(static_cast<int>(std::ceil(std::max(length, minimum))), 2, 4096);
}

double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const Vec2 ap = p - a;
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  // Position of the nearest point along the segment, limited to its ends by the clamp below. A
  // zero-length segment takes t = 0 and gives the distance to a, which StrokeInto relies on to
  // draw a single point as a round dot.
  double t = len2 > 0.0 ? (ap.x * ab.x + ap.y * ab.y) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = ap.x - ab.x * t;
  const double dy = ap.y - ab.y * t;
  return std::sqrt(dx * dx + dy * dy);
}

// Three box blurs along one axis of a float plane (w x h, stride 1 along the
// axis given by step, lines separated by lineStep).
void BoxBlurLines(std::vector<float>& data, int length, int lines, std::size_t step, std::size_t lineStep,
                  int radius) {
  // Each pass writes back into data while the window still needs the old values, so the line is
  // copied first.
  std::vector<float> line(static_cast<std::size_t>(length));
  const float inv = 1.0f / static_cast<float>(2 * radius + 1);
  for (int l = 0; l < lines; ++l) {
    const std::size_t base = static_cast<std::size_t>(l) * lineStep;
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = data[base + i * step];
      // Running sum; samples outside the line count as 0.
      double sum = 0.0;
      // Preloads samples 0 to radius - 1; the main loop adds sample i + radius before it writes,
      // so the window at i = 0 already reaches from 0 to radius. The length test covers lines
      // shorter than the radius.
      for (int i = 0; i < radius && i < length; ++i) sum += line[static_cast<std::size_t>(i)];
      for (int i = 0; i < length; ++i) {
        const int add = i + radius;
        const int remove = i - radius - 1;
        if (add < length) sum += line[static_cast<std::size_t>(add)];
        if (remove >= 0) sum -= line[static_cast<std::size_t>(remove)];
        // The divisor is the full window width even at the ends of the line, so values fade there
        // instead of being renormalised.
        data[base + i * step] = static_cast<float>(sum) * inv;
      }
    }
  }
}

int BoxRadiusForSigma(double sigma) {
  // Three passes of width w have variance 3 (w^2 - 1) / 12 = sigma^2.
  const double w = std::sqrt(4.0 * sigma * sigma + 1.0);
  // The radius is a whole number, so the blur only approximates sigma. Sigma 2 gives w = 4.12,
  // hence radius 2 and a 5-wide box. The minimum of 1 means that even a tiny positive sigma blurs
  // visibly.
  return std::max(1, static_cast<int>(std::lround((w - 1.0) / 2.0)));
}

}  // namespace

Vec2 Lerp(Vec2 a, Vec2 b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Curve between p1 and p2, with p0 and p3 shaping the tangents. At t = 0 the weights are 0, 1, 0,
// 0 and at t = 1 they are 0, 0, 1, 0, so the curve passes through its points. At t = 0.5 they are
// -0.0625, 0.5625, 0.5625, -0.0625; the negative weights let it bulge slightly beyond the points.
Vec2 CatmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, double t) {
  const double t2 = t * t, t3 = t2 * t;
  const double b0 = -0.5 * t3 + t2 - 0.5 * t;
  const double b1 = 1.5 * t3 - 2.5 * t2 + 1.0;
  const double b2 = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
  const double b3 = 0.5 * t3 - 0.5 * t2;
  return {p0.x * b0 + p1.x * b1 + p2.x * b2 + p3.x * b3, p0.y * b0 + p1.y * b1 + p2.y * b2 + p3.y * b3};
}

// ---- colours and paints ----

Colour Rgb(int r, int g, int b, float a) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, a};
}

// Reads 0xRRGGBB; bits above the low 24 are masked off, so alpha comes only from the second
// argument.
Colour Hex(std::uint32_t rgb, float a) {
  return Rgb(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
             static_cast<int>(rgb & 0xFF), a);
}

Colour WithAlpha(Colour c, float a) {
  return {c.r, c.g, c.b, a};
}

Colour Mix(Colour from, Colour to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

// Clamps alpha but not the colour channels, so a colour brighter than 1 survives into the float
// pixels.
Pixel Premultiply(Colour c) {
  const float a = Clamp01(c.a);
  return {c.r * a, c.g * a, c.b * a, a};
}

Paint Paint::Solid(Colour c) {
  Paint p;
  p.kind_ = Kind::kSolid;
  p.solid_ = Premultiply(c);
  return p;
}

Paint Paint::Linear(Vec2 from, Vec2 to, std::vector<GradientStop> stops) {
  Paint p;
  p.kind_ = Kind::kLinear;
  p.p0_ = from;
  p.p1_ = to;
  p.stops_ = std::move(stops);
  return p;
}

Paint Paint::Radial(Vec2 centre, double rx, double ry, std::vector<GradientStop> stops) {
  Paint p;
  p.kind_ = Kind::kRadial;
  p.p0_ = centre;
  // The tiny lower limit keeps At from dividing by zero for a flat or empty ellipse.
  p.rx_ = std::max(rx, 1e-6);
  p.ry_ = std::max(ry, 1e-6);
  p.stops_ = std::move(stops);
  return p;
}

Pixel Paint::Sample(double t) const {
  if (stops_.empty()) return {};
  if (t <= stops_.front().t) return Premultiply(stops_.front().colour);
  for (std::size_t i = 1; i < stops_.size(); ++i) {
    if (t <= stops_[i].t) {
      const double span = stops_[i].t - stops_[i - 1].t;
      const float u = span > 0.0 ? static_cast<float>((t - stops_[i - 1].t) / span) : 1.0f;
      // Interpolated premultiplied, so a fade to transparent keeps its hue.
      return MixPixel(Premultiply(stops_[i - 1].colour), Premultiply(stops_[i].colour), u);
    }
  }
  return Premultiply(stops_.back().colour);
}

Pixel Paint::At(double x, double y) const {
  switch (kind_) {
    case Kind::kSolid:
      return solid_;
    case Kind::kLinear: {
      const Vec2 d = p1_ - p0_;
      const double len2 = d.x * d.x + d.y * d.y;
      // Projects the point onto the line from p0_ to p1_, giving 0 at the start and 1 at the end,
      // so colours are constant across the gradient direction. Coinciding ends give t = 0 and thus
      // the first stop's colour.
      const double t = len2 > 0.0 ? ((x - p0_.x) * d.x + (y - p0_.y) * d.y) / len2 : 0.0;
      return Sample(t);
    }
    case Kind::kRadial: {
      const double u = (x - p0_.x) / rx_;
      const double v = (y - p0_.y) / ry_;
      // Dividing by each radius first makes t equal 1 exactly on the ellipse, whatever its
      // proportions.
      return Sample(std::sqrt(u * u + v * v));
    }
  }
  return solid_;
}

// ---- paths ----

Path::Contour& Path::Current() {
  // A finished contour is never extended: after Close, Spline or Append the next segment starts a
  // fresh one. The returned reference points into contours_, so it must not be kept across
  // anything that adds a contour.
  if (!open_ || contours_.empty()) {
    contours_.push_back({});
    open_ = true;
  }
  return contours_.back();
}

Path& Path::MoveTo(Vec2 p) {
  contours_.push_back({{p}, false});
  open_ = true;
  return *this;
}

Path& Path::LineTo(Vec2 p) {
  Current().points.push_back(p);
  return *this;
}

Path& Path::QuadTo(Vec2 control, Vec2 p) {
  Contour& c = Current();
  // In a contour without points the control point doubles as the start, so the call needs no
  // MoveTo before it.
  const Vec2 start = c.points.empty() ? control : c.points.back();
  const double len =
      std::hypot(control.x - start.x, control.y - start.y) + std::hypot(p.x - control.x, p.y - control.y);
  // The length of the control polygon is never less than that of the curve, so this many steps
  // average at most one pixel each until the limit of 1024 is reached.
  const int n = std::clamp(static_cast<int>(std::ceil(len)), 2, 1024);
  // Starts at 1 because the start point is already the last one in the contour.
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    c.points.push_back(Lerp(Lerp(start, control, t), Lerp(control, p, t), t));
  }
  return *this;
}

Path& Path::CubicTo(Vec2 c1, Vec2 c2, Vec2 p) {
  Contour& c = Current();
  const Vec2 start = c.points.empty() ? c1 : c.points.back();
  const double len = std::hypot(c1.x - start.x, c1.y - start.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                     std::hypot(p.x - c2.x, p.y - c2.y);
  const int n = std::clamp(static_cast<int>(std::ceil(len)), 2, 1024);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const Vec2 a = Lerp(start, c1, t);
    const Vec2 b = Lerp(c1, c2, t);
    const Vec2 d = Lerp(c2, p, t);
    c.points.push_back(Lerp(Lerp(a, b, t), Lerp(b, d, t), t));
  }
  return *this;
}

// Angles run from +x towards +y, and a1Deg may be smaller than a0Deg to trace the arc backwards.
// Unlike the curve methods it also emits its first point, so an open contour is joined to the arc
// by a straight line; RoundedRect and Sector use this for their straight sides.
Path& Path::ArcTo(Vec2 centre, double rx, double ry, double a0Deg, double a1Deg) {
  Contour& c = Current();
  const int n = ArcSegments(a1Deg - a0Deg, std::max(rx, ry));
  for (int i = 0; i <= n; ++i) {
    const double a = (a0Deg + (a1Deg - a0Deg) * i / n) * kDegToRad;
    c.points.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
  return *this;
}

Path& Path::Close() {
  if (open_ && !contours_.empty()) contours_.back().closed = true;
  open_ = false;
  return *this;
}

// Adds a contour of its own through all the points and does not continue the current one. Fewer
// than two points leave the path untouched.
Path& Path::Spline(const std::vector<Vec2>& points, bool closed) {
  const std::size_t n = points.size();
  if (n < 2) return *this;
  auto at = [&](long i) {
    const long count = static_cast<long>(n);
    // The double modulo wraps negative indices too: with 4 points, index -1 becomes 3. An open
    // spline instead repeats its end points as the missing neighbours.
    if (closed) return points[static_cast<std::size_t>(((i % count) + count) % count)];
    return points[static_cast<std::size_t>(std::clamp(i, 0L, count - 1))];
  };
  Contour c;
  c.closed = closed;
  const long segments = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
  for (long i = 0; i < segments; ++i) {
    const Vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const int steps = std::clamp(static_cast<int>(std::ceil(len)), 2, 512);
    // Stops short of p2, because the next segment emits it as its own p1. A closed spline comes
    // round to its first point, but an open one has no next segment, so its last point is added
    // after the loop.
    for (int s = 0; s < steps; ++s) {
      c.points.push_back(CatmullRom(p0, p1, p2, p3, static_cast<double>(s) / steps));
    }
  }
  if (!closed) c.points.push_back(points.back());
  contours_.push_back(std::move(c));
  open_ = false;
  return *this;
}

Path& Path::Append(const Path& other) {
  contours_.insert(contours_.end(), other.contours_.begin(), other.contours_.end());
  open_ = false;
  return *this;
}

Path Path::Rect(double x, double y, double w, double h) {
  return Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

Path Path::RoundedRect(double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side so that opposite corners cannot overlap: a 10 x 4
  // rectangle with r = 5 gets r = 2, which makes it a capsule.
  r = std::clamp(r, 0.0, std::min(w, h) / 2.0);
  Path p;
  p.MoveTo({x + r, y});
  p.ArcTo({x + w - r, y + r}, r, r, -90, 0);
  p.ArcTo({x + w - r, y + h - r}, r, r, 0, 90);
  p.ArcTo({x + r, y + h - r}, r, r, 90, 180);
  p.ArcTo({x + r, y + r}, r, r, 180, 270);
  p.Close();
  return p;
}

Path Path::Ellipse(Vec2 centre, double rx, double ry) {
  Path p;
  p.ArcTo(centre, rx, ry, 0, 360);
  p.Close();
  return p;
}

Path Path::Polygon(const std::vector<Vec2>& points) {
  Path p;
  p.contours_.push_back({points, true});
  return p;
}

Path Path::Polyline(const std::vector<Vec2>& points) {
  Path p;
  p.contours_.push_back({points, false});
  return p;
}

// Runs along the outer arc, then back along the inner one. The opposite directions leave the area
// inside r0 unfilled under the non-zero rule even for a full turn, and r0 = 0 collapses the inner
// arc to the centre, giving a pie slice.
Path Path::Sector(Vec2 centre, double r0, double r1, double a0Deg, double a1Deg) {
  Path p;
  p.ArcTo(centre, r1, r1, a0Deg, a1Deg);
  p.ArcTo(centre, r0, r0, a1Deg, a0Deg);
  p.Close();
  return p;
}

// ---- masks ----

Mask::Mask(Size image, int x0, int y0, int width, int height) : image_(image) {
  // The far edges are taken from the requested origin before that origin is clipped, so the
  // visible part keeps its place. For x0 = -5 and width 20 the mask covers 0 to 15, not 0 to 20. A
  // box wholly outside the image becomes empty.
  const int x1 = std::min(image.width, x0 + width);
  const int y1 = std::min(image.height, y0 + height);
  x0_ = std::max(0, x0);
  y0_ = std::max(0, y0);
  width_ = std::max(0, x1 - x0_);
  height_ = std::max(0, y1 - y0_);
  values_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0.0f);
}

Mask Mask::Full(Size image) {
  Mask m(image, 0, 0, image.width, image.height);
  std::fill(m.values_.begin(), m.values_.end(), 1.0f);
  return m;
}

// Takes image coordinates and reads 0 outside the stored box. Combining masks with different boxes
// depends on this, as no caller has to test for overlap.
float Mask::At(int x, int y) const {
  const int lx = x - x0_;
  const int ly = y - y0_;
  if (lx < 0 || ly < 0 || lx >= width_ || ly >= height_) return 0.0f;
  return Local(lx, ly);
}

float Mask::Sum() const {
  double s = 0.0;
  for (float v : values_) s += v;
  return static_cast<float>(s);
}

// Keeps the larger coverage instead of the sum, so overlapping soft edges do not grow heavier. The
// box becomes the one enclosing both masks, and an empty mask simply takes over the other.
Mask& Mask::Unite(const Mask& other) {
  if (other.Empty()) return *this;
  if (Empty()) {
    *this = other;
    return *this;
  }
  const int nx0 = std::min(x0_, other.x0_);
  const int ny0 = std::min(y0_, other.y0_);
  const int nx1 = std::max(x0_ + width_, other.x0_ + other.width_);
  const int ny1 = std::max(y0_ + height_, other.y0_ + other.height_);
  Mask m(image_, nx0, ny0, nx1 - nx0, ny1 - ny0);
  for (int y = 0; y < m.height_; ++y) {
    for (int x = 0; x < m.width_; ++x) {
      m.Local(x, y) = std::max(At(nx0 + x, ny0 + y), other.At(nx0 + x, ny0 + y));
    }
  }
  *this = std::move(m);
  return *this;
}

// The box keeps its size; wherever the other mask has no coverage the values become 0.
Mask& Mask::Intersect(const Mask& other) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) Local(x, y) *= other.At(x0_ + x, y0_ + y);
  }
  return *this;
}

Mask& Mask::Subtract(const Mask& other) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) Local(x, y) *= 1.0f - other.At(x0_ + x, y0_ + y);
  }
  return *this;
}

Mask& Mask::Scale(float factor) {
  for (float& v : values_) v = Clamp01(v * factor);
  return *this;
}

// Coverage moved past the image edge is dropped, so shifting back does not restore it.
Mask Mask::Shifted(int dx, int dy) const {
  Mask m(image_, x0_ + dx, y0_ + dy, width_, height_);
  for (int y = 0; y < m.height_; ++y) {
    // Reads from the new mask's own origin, which can differ from x0_ + dx after clipping.
    for (int x = 0; x < m.width_; ++x) m.Local(x, y) = At(m.x0_ + x - dx, m.y0_ + y - dy);
  }
  return m;
}

Mask Mask::Blurred(double sigma) const {
  if (Empty() || sigma <= 0.0) return *this;
  const int r = BoxRadiusForSigma(sigma);
  // Each of the three box passes spreads coverage by r, so the box has to grow by 3 * r on every
  // side or the blur would be cut off in a straight line.
  const int grow = 3 * r;
  Mask m(image_, x0_ - grow, y0_ - grow, width_ + 2 * grow, height_ + 2 * grow);
  for (int y = 0; y < m.height_; ++y) {
    for (int x = 0; x < m.width_; ++x) m.Local(x, y) = At(m.x0_ + x, m.y0_ + y);
  }
  const std::size_t w = static_cast<std::size_t>(m.width_);
  BoxBlurLines(m.values_, m.width_, m.height_, 1, w, r);
  // The same routine blurs columns by swapping the steps: samples are one row width apart and
  // neighbouring lines are one value apart.
  BoxBlurLines(m.values_, m.height_, m.width_, w, 1, r);
  return m;
}

Mask FillMask(const Path& path, Size image, FillRule rule) {
  struct Edge {
    double x0, y0, x1, y1;
    // Edges are stored with y0 < y1, so the original direction has to be kept here for the winding
    // count.
    int dir;
  };
  std::vector<Edge> edges;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Path::Contour& c : path.Contours()) {
    const std::size_t n = c.points.size();
    if (n < 2) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 a = c.points[i];
      const Vec2 b = c.points[(i + 1) % n];  // every contour is filled as closed
      minX = std::min(minX, a.x);
      maxX = std::max(maxX, a.x);
      minY = std::min(minY, a.y);
      maxY = std::max(maxY, a.y);
      // Horizontal edges never cross a sample line and would divide by zero in the crossing
      // formula.
      if (a.y == b.y) continue;
      if (a.y < b.y) {
        edges.push_back({a.x, a.y, b.x, b.y, 1});
      } else {
        edges.push_back({b.x, b.y, a.x, a.y, -1});
      }
    }
  }
  if (edges.empty() || !(maxX > minX) || !(maxY > minY)) return Mask(image, 0, 0, 0, 0);
  // Bounding box clipped to the image before any integer conversion, so that
  // huge coordinates cannot overflow.
  const double cx0 = std::clamp(std::floor(minX), 0.0, static_cast<double>(image.width));
  const double cx1 = std::clamp(std::ceil(maxX), 0.0, static_cast<double>(image.width));
  const double cy0 = std::clamp(std::floor(minY), 0.0, static_cast<double>(image.height));
  const double cy1 = std::clamp(std::ceil(maxY), 0.0, static_cast<double>(image.height));
  Mask m(image, static_cast<int>(cx0), static_cast<int>(cy0), static_cast<int>(cx1 - cx0),
         static_cast<int>(cy1 - cy0));
  if (m.Empty()) return m;

  // Edges bucketed by the first mask row they reach.
  const int rows = m.Height();
  std::vector<std::vector<std::size_t>> startRow(static_cast<std::size_t>(rows));
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const double top = std::clamp(std::floor(edges[i].y0) - m.Y0(), 0.0, static_cast<double>(rows));
    const double bottom = std::clamp(std::ceil(edges[i].y1) - m.Y0(), 0.0, static_cast<double>(rows));
    // Edges entirely above or below the mask are dropped here, which also keeps the row index
    // below in range. One that starts above the mask is clamped to row 0 and is active from the
    // start.
    if (bottom <= top) continue;
    startRow[static_cast<std::size_t>(top)].push_back(i);
  }

  const int w = m.Width();
  std::vector<double> cover(static_cast<std::size_t>(w) + 2);
  std::vector<double> run(static_cast<std::size_t>(w) + 2);
  std::vector<std::pair<double, int>> crossings;
  std::vector<std::size_t> active;
  const double weight = 1.0 / kSubScanlines;
  const double left = m.X0();
  const double right = m.X0() + w;

  // Adds one inside span without touching every pixel: the partly covered end pixels go into
  // cover, and run records where full coverage begins and ends. A span from 1.25 to 4.5 adds 0.75
  // and 0.5 of the weight to pixels 1 and 4, and run switches pixels 2 and 3 on. The span may end
  // exactly at the right border, index w, which is why both arrays are longer than a row.
  auto addSpan = [&](double xa, double xb) {
    xa = std::clamp(xa, left, right) - left;
    xb = std::clamp(xb, left, right) - left;
    if (xb <= xa) return;
    const int ia = static_cast<int>(std::floor(xa));
    const int ib = static_cast<int>(std::floor(xb));
    if (ia == ib) {
      cover[static_cast<std::size_t>(ia)] += (xb - xa) * weight;
      return;
    }
    cover[static_cast<std::size_t>(ia)] += (ia + 1 - xa) * weight;
    run[static_cast<std::size_t>(ia) + 1] += weight;
    run[static_cast<std::size_t>(ib)] -= weight;
    cover[static_cast<std::size_t>(ib)] += (xb - ib) * weight;
  };

  for (int row = 0; row < rows; ++row) {
    for (std::size_t e : startRow[static_cast<std::size_t>(row)]) active.push_back(e);
    const double rowTop = m.Y0() + row;
    std::erase_if(active, [&](std::size_t e) { return edges[e].y1 <= rowTop; });
    std::fill(cover.begin(), cover.end(), 0.0);
    std::fill(run.begin(), run.end(), 0.0);
    for (int s = 0; s < kSubScanlines; ++s) {
      const double sy = rowTop + (s + 0.5) / kSubScanlines;
      crossings.clear();
      for (std::size_t e : active) {
        const Edge& ed = edges[e];
        // The upper end counts and the lower end does not, so a vertex shared by two consecutive
        // edges gives one crossing, not two; a double count would flip inside and outside for the
        // rest of the line.
        if (sy < ed.y0 || sy >= ed.y1) continue;
        const double x = ed.x0 + (sy - ed.y0) * (ed.x1 - ed.x0) / (ed.y1 - ed.y0);
        crossings.push_back({x, ed.dir});
      }
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      double spanStart = 0.0;
      for (const auto& [x, dir] : crossings) {
        // Each crossing changes winding by one in either direction, so its lowest bit is the
        // crossing parity the even-odd rule needs.
        const bool wasInside = rule == FillRule::kNonZero ? winding != 0 : (winding & 1) != 0;
        winding += dir;
        const bool isInside = rule == FillRule::kNonZero ? winding != 0 : (winding & 1) != 0;
        if (!wasInside && isInside) spanStart = x;
        if (wasInside && !isInside) addSpan(spanStart, x);
      }
    }
    double running = 0.0;
    for (int x = 0; x < w; ++x) {
      // Summing run from the left restores the full coverage of all pixels strictly inside the
      // spans.
      running += run[static_cast<std::size_t>(x)];
      m.Local(x, row) = Clamp01(static_cast<float>(cover[static_cast<std::size_t>(x)] + running));
    }
  }
  return m;
}

namespace {

// Starts inverted, so the first point sets all four sides and a box that received no point can be
// recognised by x1 < x0.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(Vec2 p) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
};

// Mask over the box grown by pad, clipped to the image before any integer
// conversion so that huge coordinates cannot overflow.
Mask MaskOverBox(const Box& box, double pad, Size image) {
  if (box.x1 < box.x0) return Mask(image, 0, 0, 0, 0);
  const double bx0 = std::clamp(std::floor(box.x0 - pad), 0.0, static_cast<double>(image.width));
  const double bx1 = std::clamp(std::ceil(box.x1 + pad), 0.0, static_cast<double>(image.width));
  const double by0 = std::clamp(std::floor(box.y0 - pad), 0.0, static_cast<double>(image.height));
  const double by1 = std::clamp(std::ceil(box.y1 + pad), 0.0, static_cast<double>(image.height));
  return Mask(image, static_cast<int>(bx0), static_cast<int>(by0), static_cast<int>(bx1 - bx0),
              static_cast<int>(by1 - by0));
}

}  // namespace

// Draws into the box the mask already has and never enlarges it; whatever falls outside is lost,
// so the StrokeMask overloads size the mask first. Using the distance to each segment gives round
// caps and joins.
void StrokeInto(Mask& mask, const std::vector<Vec2>& polyline, double width, bool closed) {
  if (polyline.empty() || width <= 0.0 || mask.Empty()) return;
  // Lines thinner than a pixel are drawn one pixel wide at reduced strength.
  const float strength = width < 1.0 ? static_cast<float>(width) : 1.0f;
  const double hw = std::max(width, 1.0) / 2.0;
  const double pad = hw + 1.0;
  const double mx0 = mask.X0(), my0 = mask.Y0();
  const double mx1 = mx0 + mask.Width(), my1 = my0 + mask.Height();
  const std::size_t n = polyline.size();
  const std::size_t segments = n == 1 ? 1 : (closed ? n : n - 1);
  for (std::size_t i = 0; i < segments; ++i) {
    const Vec2 a = polyline[i];
    const Vec2 b = n == 1 ? a : polyline[(i + 1) % n];
    // Pixel range of the segment, clipped to the mask in floating point first.
    const int lx0 = static_cast<int>(std::clamp(std::floor(std::min(a.x, b.x) - pad), mx0, mx1) - mx0);
    const int lx1 = static_cast<int>(std::clamp(std::ceil(std::max(a.x, b.x) + pad), mx0, mx1) - mx0);
    const int ly0 = static_cast<int>(std::clamp(std::floor(std::min(a.y, b.y) - pad), my0, my1) - my0);
    const int ly1 = static_cast<int>(std::clamp(std::ceil(std::max(a.y, b.y) + pad), my0, my1) - my0);
    for (int ly = ly0; ly < ly1; ++ly) {
      for (int lx = lx0; lx < lx1; ++lx) {
        const Vec2 p{mx0 + lx + 0.5, my0 + ly + 0.5};
        const double d = DistanceToSegment(p, a, b);
        // The edge is softened over one pixel, centred on the true outline. For width 3, coverage
        // is full up to 1 pixel from the centre line, half at 1.5 and zero from 2.
        const float c = Clamp01(static_cast<float>(hw + 0.5 - d)) * strength;
        float& v = mask.Local(lx, ly);
        // Keeping the maximum stops joints and self-crossings from becoming darker than the rest
        // of the line.
        if (c > v) v = c;
      }
    }
  }
}

Mask StrokeMask(const std::vector<Vec2>& polyline, double width, bool closed, Size image) {
  if (polyline.empty() || width <= 0.0) return Mask(image, 0, 0, 0, 0);
  Box box;
  for (const Vec2& p : polyline) box.Add(p);
  Mask m = MaskOverBox(box, std::max(width, 1.0) / 2.0 + 1.0, image);
  StrokeInto(m, polyline, width, closed);
  return m;
}

// All polylines share one mask, so places where they cross are composited once and stay even under
// a translucent paint.
Mask StrokeMask(const std::vector<std::vector<Vec2>>& polylines, double width, Size image) {
  Box box;
  for (const auto& line : polylines) {
    for (const Vec2& p : line) box.Add(p);
  }
  if (width <= 0.0) return Mask(image, 0, 0, 0, 0);
  Mask m = MaskOverBox(box, std::max(width, 1.0) / 2.0 + 1.0, image);
  for (const auto& line : polylines) StrokeInto(m, line, width, false);
  return m;
}

Mask StrokeMask(const Path& path, double width, Size image) {
  if (width <= 0.0) return Mask(image, 0, 0, 0, 0);
  Box box;
  for (const Path::Contour& c : path.Contours()) {
    for (const Vec2& p : c.points) box.Add(p);
  }
  Mask m = MaskOverBox(box, std::max(width, 1.0) / 2.0 + 1.0, image);
  // Follows each contour's own closed flag, so an open contour gets no closing line here although
  // FillMask treats it as closed.
  for (const Path::Contour& c : path.Contours()) StrokeInto(m, c.points, width, c.closed);
  return m;
}

// ---- canvas ----

Canvas::Canvas(int width, int height, Colour fill)
    : size_{std::max(0, width), std::max(0, height)},
      pixels_(static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height),
              Premultiply(fill)) {}

void Canvas::Composite(const Mask& mask, const Paint& paint, Blend blend, float opacity) {
  if (mask.Empty()) return;
  // The mask may come from an image of another size: clip again here.
  const int x0 = std::max(0, mask.X0()), y0 = std::max(0, mask.Y0());
  const int x1 = std::min(size_.width, mask.X0() + mask.Width());
  const int y1 = std::min(size_.height, mask.Y0() + mask.Height());
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float c = mask.Local(x - mask.X0(), y - mask.Y0()) * opacity;
      if (c <= 0.0f) continue;
      // The paint is sampled at the pixel centre, the same point StrokeInto measures its distances
      // from.
      BlendInto(pixels_[Index(x, y)], Scaled(paint.At(x + 0.5, y + 0.5), c), blend);
    }
  }
}

void Canvas::BlendPixel(int x, int y, Pixel src, Blend blend) {
  if (x < 0 || y < 0 || x >= size_.width || y >= size_.height) return;
  BlendInto(pixels_[Index(x, y)], src, blend);
}

void Canvas::FillAll(const Paint& paint) {
  Composite(Mask::Full(size_), paint);
}

void Canvas::FillPath(const Path& path, const Paint& paint, FillRule rule, Blend blend, float opacity) {
  Composite(FillMask(path, size_, rule), paint, blend, opacity);
}

void Canvas::StrokePath(const Path& path, double width, const Paint& paint, Blend blend, float opacity) {
  Composite(StrokeMask(path, width, size_), paint, blend, opacity);
}

// Only the shadow is drawn, so it has to come before the shape that casts it.
void Canvas::Shadow(const Mask& mask, double sigma, int dx, int dy, Colour colour) {
  Composite(mask.Shifted(dx, dy).Blurred(sigma), Paint::Solid(colour));
}

void Canvas::Draw(const Canvas& layer, int dx, int dy, Blend blend, float opacity) {
  const int x0 = std::max(0, dx), y0 = std::max(0, dy);
  const int x1 = std::min(size_.width, dx + layer.Width());
  const int y1 = std::min(size_.height, dy + layer.Height());
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Pixel src = layer.pixels_[layer.Index(x - dx, y - dy)];
      // Skips a pixel only if all four channels are empty, since colour without alpha would still
      // show when blended.
      if (src.a <= 0.0f && src.r <= 0.0f && src.g <= 0.0f && src.b <= 0.0f) continue;
      BlendInto(pixels_[Index(x, y)], Scaled(src, opacity), blend);
    }
  }
}

// Visits the whole canvas and not just the mask's box, because pixels outside the box have to be
// cleared as well.
void Canvas::ClipTo(const Mask& mask) {
  for (int y = 0; y < size_.height; ++y) {
    for (int x = 0; x < size_.width; ++x) {
      Pixel& p = pixels_[Index(x, y)];
      p = Scaled(p, mask.At(x, y));
    }
  }
}

Canvas Canvas::Blurred(double sigma) const {
  Canvas out = *this;
  if (sigma <= 0.0 || pixels_.empty()) return out;
  // Only the box around what is drawn, grown by the blur's reach, is blurred.
  int bx0 = size_.width, by0 = size_.height, bx1 = -1, by1 = -1;
  for (int y = 0; y < size_.height; ++y) {
    for (int x = 0; x < size_.width; ++x) {
      const Pixel& p = pixels_[Index(x, y)];
      if (p.a == 0.0f && p.r == 0.0f && p.g == 0.0f && p.b == 0.0f) continue;
      bx0 = std::min(bx0, x);
      bx1 = std::max(bx1, x);
      by0 = std::min(by0, y);
      by1 = std::max(by1, y);
    }
  }
  // Nothing was drawn, so the box is still inverted and must not be used for sizes.
  if (bx1 < 0) return out;
  const int r = BoxRadiusForSigma(sigma);
  bx0 = std::max(0, bx0 - 3 * r);
  by0 = std::max(0, by0 - 3 * r);
  bx1 = std::min(size_.width - 1, bx1 + 3 * r);
  by1 = std::min(size_.height - 1, by1 + 3 * r);
  const int w = bx1 - bx0 + 1;
  const int h = by1 - by0 + 1;
  const std::size_t stride = static_cast<std::size_t>(w);
  std::vector<float> plane(stride * static_cast<std::size_t>(h));
  // All four premultiplied channels get the same blur, so colour and alpha stay in step and
  // transparent surroundings do not darken the edges. The plane is refilled completely for each
  // channel and can be reused.
  for (int channel = 0; channel < 4; ++channel) {
    auto get = [channel](Pixel& p) -> float& {
      return channel == 0 ? p.r : (channel == 1 ? p.g : (channel == 2 ? p.b : p.a));
    };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) plane[y * stride + x] = get(out.pixels_[Index(bx0 + x, by0 + y)]);
    }
    BoxBlurLines(plane, w, h, 1, stride, r);
    BoxBlurLines(plane, h, w, stride, 1, r);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) get(out.pixels_[Index(bx0 + x, by0 + y)]) = plane[y * stride + x];
    }
  }
  return out;
}

Canvas Canvas::Downsampled(int factor) const {
  if (factor <= 1) return *this;
  // Integer division drops an incomplete block at the right or bottom: a width of 641 at factor 2
  // gives 320.
  Canvas out(size_.width / factor, size_.height / factor);
  const float inv = 1.0f / static_cast<float>(factor * factor);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      Pixel sum;
      for (int j = 0; j < factor; ++j) {
        for (int i = 0; i < factor; ++i) {
          const Pixel p = pixels_[Index(x * factor + i, y * factor + j)];
          // Averaging premultiplied values weights each colour by its opacity, so empty pixels
          // lower the alpha without tinting the result.
          sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
        }
      }
      out.pixels_[out.Index(x, y)] = Scaled(sum, inv);
    }
  }
  return out;
}

namespace {

// 8 x 8 ordered-dither thresholds 0..63.
constexpr int kBayer8[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                               {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                               {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                               {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

std::uint8_t Quantise(float v, float offset) {
  // offset in -0.5 .. 0.5 of one step; floor(x + 0.5) rounds the same way on
  // every platform.
  const float scaled = Clamp01(v) * 255.0f + offset;
  const int q = static_cast<int>(std::floor(scaled + 0.5f));
  return static_cast<std::uint8_t>(std::clamp(q, 0, 255));
}

}  // namespace

std::vector<std::uint8_t> Canvas::ToRgb8(Colour background, bool dither) const {
  std::vector<std::uint8_t> out(pixels_.size() * 3);
  const Pixel bg = Premultiply(WithAlpha(background, 1.0f));
  for (int y = 0; y < size_.height; ++y) {
    for (int x = 0; x < size_.width; ++x) {
      const Pixel p = pixels_[Index(x, y)];
      const float k = 1.0f - Clamp01(p.a);
      // Maps the 64 thresholds evenly to just inside -0.5 to 0.5. A level of 100.25 rounds up to
      // 101 for thresholds 48 to 63, a quarter of each 8 x 8 tile, so the average is kept and
      // smooth gradients do not show bands.
      const float offset = dither ? (static_cast<float>(kBayer8[y & 7][x & 7]) + 0.5f) / 64.0f - 0.5f : 0.0f;
      const std::size_t o = Index(x, y) * 3;
      out[o] = Quantise(p.r + bg.r * k, offset);
      out[o + 1] = Quantise(p.g + bg.g * k, offset);
      out[o + 2] = Quantise(p.b + bg.b * k, offset);
    }
  }
  return out;
}

std::vector<std::uint8_t> Canvas::ToRgba8() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const Pixel p = pixels_[i];
    const float a = Clamp01(p.a);
    // Undoes the premultiplication, since the output carries straight alpha: red 0.3 at alpha 0.5
    // becomes 0.6 and is stored as 153. Pixels with zero alpha come out black, and additive colour
    // brighter than its alpha is clamped in Quantise.
    const float inv = a > 0.0f ? 1.0f / a : 0.0f;
    out[i * 4] = Quantise(p.r * inv, 0.0f);
    out[i * 4 + 1] = Quantise(p.g * inv, 0.0f);
    out[i * 4 + 2] = Quantise(p.b * inv, 0.0f);
    out[i * 4 + 3] = Quantise(a, 0.0f);
  }
  return out;
}

}  // namespace sonavi::assets
