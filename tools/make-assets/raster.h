#pragma once

// A small software rasteriser for the generated pictures and icons.
//
// Geometry is in image pixels (x right, y down; pixel (i, j) covers the square
// [i, i+1) x [j, j+1)). A shape becomes a Mask of coverage values first, clipped
// to the image, and is then composited with a Paint onto a Canvas of
// premultiplied float RGBA. Filled paths use 16 sub-scanlines per pixel row
// with exact horizontal span coverage; strokes use the distance of each pixel
// centre from the centre line (round caps and joins for free).
//
// [SECTION] colours and paints
// [SECTION] paths
// [SECTION] masks
// [SECTION] canvas

#include <cstdint>
#include <vector>

namespace sonavi::assets {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, double s) {
  return {a.x * s, a.y * s};
}
Vec2 Lerp(Vec2 a, Vec2 b, double t);
// The uniform Catmull-Rom curve between p1 (t = 0) and p2 (t = 1), shaped by
// their neighbours p0 and p3.
Vec2 CatmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, double t);

struct Size {
  int width = 0;
  int height = 0;
};

// ---- [SECTION] colours and paints ----

// Straight (not premultiplied) colour, components 0..1.
struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

// Premultiplied colour as stored in a canvas.
struct Pixel {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

Colour Rgb(int r, int g, int b, float a = 1.0f);
Colour Hex(std::uint32_t rgb, float a = 1.0f);
Colour WithAlpha(Colour c, float a);
Colour Mix(Colour from, Colour to, float t);
Pixel Premultiply(Colour c);

struct GradientStop {
  float t = 0.0f;
  Colour colour;
};

class Paint {
 public:
  static Paint Solid(Colour c);
  // Colour along the line from -> to; clamped beyond its ends.
  static Paint Linear(Vec2 from, Vec2 to, std::vector<GradientStop> stops);
  // Elliptic radial gradient: t = 1 on the ellipse of radii (rx, ry).
  static Paint Radial(Vec2 centre, double rx, double ry, std::vector<GradientStop> stops);

  Pixel At(double x, double y) const;

 private:
  enum class Kind { kSolid, kLinear, kRadial };
  Pixel Sample(double t) const;

  Kind kind_ = Kind::kSolid;
  Pixel solid_;
  Vec2 p0_;
  Vec2 p1_;
  double rx_ = 1.0;
  double ry_ = 1.0;
  std::vector<GradientStop> stops_;
};

// ---- [SECTION] paths ----

// Contours of line segments; curves are flattened when they are added, with
// segments of about one pixel.
class Path {
 public:
  struct Contour {
    std::vector<Vec2> points;
    bool closed = false;
  };

  Path& MoveTo(Vec2 p);
  Path& LineTo(Vec2 p);
  Path& QuadTo(Vec2 control, Vec2 p);
  Path& CubicTo(Vec2 c1, Vec2 c2, Vec2 p);
  // Elliptic arc around centre from angle a0 to a1 (degrees; 0 = +x, 90 = +y,
  // i.e. downwards on screen). Joins the current point with a line.
  Path& ArcTo(Vec2 centre, double rx, double ry, double a0Deg, double a1Deg);
  Path& Close();
  // Smooth Catmull-Rom curve through the points, as its own contour.
  Path& Spline(const std::vector<Vec2>& points, bool closed);
  Path& Append(const Path& other);

  static Path Rect(double x, double y, double w, double h);
  static Path RoundedRect(double x, double y, double w, double h, double r);
  static Path Ellipse(Vec2 centre, double rx, double ry);
  static Path Circle(Vec2 centre, double r) { return Ellipse(centre, r, r); }
  static Path Polygon(const std::vector<Vec2>& points);
  static Path Polyline(const std::vector<Vec2>& points);
  // Annular sector (ring segment) between radii r0 < r1, angles in degrees.
  static Path Sector(Vec2 centre, double r0, double r1, double a0Deg, double a1Deg);

  const std::vector<Contour>& Contours() const { return contours_; }
  bool Empty() const { return contours_.empty(); }

 private:
  Contour& Current();
  std::vector<Contour> contours_;
  bool open_ = false;  // whether the last contour still takes LineTo
};

enum class FillRule { kNonZero, kEvenOdd };

// ---- [SECTION] masks ----

// Coverage values 0..1 over a rectangle of an image of the given size. The
// rectangle always lies inside the image, so nothing outside is ever stored.
class Mask {
 public:
  Mask() = default;
  // Empty (all zero) mask over the rectangle, clipped to the image.
  Mask(Size image, int x0, int y0, int width, int height);
  static Mask Full(Size image);

  Size ImageSize() const { return image_; }
  int X0() const { return x0_; }
  int Y0() const { return y0_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // Coverage at an image pixel; 0 outside the rectangle.
  float At(int x, int y) const;
  float Sum() const;

  Mask& Unite(const Mask& other);      // max
  Mask& Intersect(const Mask& other);  // product
  Mask& Subtract(const Mask& other);   // a * (1 - b)
  Mask& Scale(float factor);
  Mask Shifted(int dx, int dy) const;
  // Approximately Gaussian blur (three box passes) with the given standard
  // deviation in pixels; the rectangle grows accordingly, clipped to the image.
  Mask Blurred(double sigma) const;

  // Local access for the rasterisers: (lx, ly) inside the rectangle.
  float& Local(int lx, int ly) { return values_[static_cast<std::size_t>(ly) * width_ + lx]; }
  float Local(int lx, int ly) const { return values_[static_cast<std::size_t>(ly) * width_ + lx]; }

 private:
  Size image_;
  int x0_ = 0;
  int y0_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<float> values_;
};

Mask FillMask(const Path& path, Size image, FillRule rule = FillRule::kNonZero);
// Stroke of every contour of the path, width in pixels; round caps and joins.
Mask StrokeMask(const Path& path, double width, Size image);
Mask StrokeMask(const std::vector<Vec2>& polyline, double width, bool closed, Size image);
// Several open polylines of one width into one mask.
Mask StrokeMask(const std::vector<std::vector<Vec2>>& polylines, double width, Size image);
// Adds (by maximum) a stroke to an existing mask, within the mask's rectangle.
void StrokeInto(Mask& mask, const std::vector<Vec2>& polyline, double width, bool closed);

// ---- [SECTION] canvas ----

enum class Blend { kOver, kAdd, kMultiply };

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Colour fill = Colour{0, 0, 0, 0});

  int Width() const { return size_.width; }
  int Height() const { return size_.height; }
  Size GetSize() const { return size_; }
  Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
  // Blends one premultiplied pixel; positions outside the canvas are ignored.
  void BlendPixel(int x, int y, Pixel src, Blend blend = Blend::kOver);

  void Composite(const Mask& mask, const Paint& paint, Blend blend = Blend::kOver, float opacity = 1.0f);
  void FillAll(const Paint& paint);
  void FillPath(const Path& path, const Paint& paint, FillRule rule = FillRule::kNonZero,
                Blend blend = Blend::kOver, float opacity = 1.0f);
  void StrokePath(const Path& path, double width, const Paint& paint, Blend blend = Blend::kOver,
                  float opacity = 1.0f);
  // Blurred, offset copy of the mask in the given colour, under what follows.
  void Shadow(const Mask& mask, double sigma, int dx, int dy, Colour colour);
  // Composites another canvas with its top-left corner at (dx, dy).
  void Draw(const Canvas& layer, int dx, int dy, Blend blend = Blend::kOver, float opacity = 1.0f);
  // Multiplies every pixel (premultiplied) by the coverage of the mask; pixels
  // outside the mask become transparent.
  void ClipTo(const Mask& mask);

  Canvas Blurred(double sigma) const;
  // Box-filtered reduction by an integer factor (supersampled drawing).
  Canvas Downsampled(int factor) const;

  // Rows top-down; flattened over the background colour. Dithered rounding
  // (a fixed 8 x 8 ordered pattern) keeps dark gradients free of bands.
  std::vector<std::uint8_t> ToRgb8(Colour background, bool dither = true) const;
  // Rows top-down, straight alpha.
  std::vector<std::uint8_t> ToRgba8() const;

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width) + static_cast<std::size_t>(x);
  }

  Size size_;
  std::vector<Pixel> pixels_;
};

}  // namespace sonavi::assets
