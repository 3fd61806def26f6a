// The anatomy plate of the anatomy display: the Circle of Willis with the
// carotid, vertebral, basilar and subclavian arteries and the aortic arch, in
// a faint head with its brain and bony windows. Every shape comes from the
// engine's picture layout table, so the display's hit tests and the drawing
// agree. Arteries are shaded tubes: each bitmap sample keeps the nearest tube
// surface (front layer first, then the highest), lit from the upper left.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "anatomy/anatomy_picture_layout.h"
#include "motifs.h"
#include "pictures.h"

namespace sonavi::assets {

namespace {

namespace anat = sonavi::anatomy;
using anat::PictureOutline;
using anat::PictureVessel;

// Table coordinates are multiplied by this once, on their way to the canvas. Plain numbers in the
// drawing functions below, such as gradient centres and stroke widths, are already bitmap pixels
// and do not follow a change of scale.
constexpr double kScale = anat::kPictureBitmapScale;  // bitmap pixels per picture pixel
// TubeField sizes its grid with this and DrawArteries averages the same 2 x 2 block back into one
// bitmap pixel, so the cost of drawing tubes grows with its square.
constexpr int kSuper = 2;                             // tube samples per bitmap pixel, each way

Vec2 ToBitmap(anat::PicturePoint p) {
  return {p.x * kScale, p.y * kScale};
}

std::vector<Vec2> ToBitmap(std::span<const anat::PicturePoint> points) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const anat::PicturePoint& p : points) out.push_back(ToBitmap(p));
  return out;
}

// Fills, rims and shadows of one structure are built from this same curve, which keeps them lined
// up with each other.
Path SmoothOutline(PictureOutline outline) {
  Path p;
  p.Spline(ToBitmap(anat::OutlinePolygon(outline)), true);
  return p;
}

const Colour kBone = Hex(0xD6CAB0);
const Colour kBoneDark = Hex(0x7C7262);

// Smooth value noise, 0..1, on a unit grid.
double ValueNoise(double x, double y, std::uint32_t seed) {
  // Rounding down rather than towards zero keeps negative coordinates in the right cell: x = -0.25
  // falls in cell -1 with fraction 0.75.
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  // The easing has zero slope at 0 and 1, so the grid lines do not show as creases. A fraction of
  // 0.25 becomes 0.0625 * 2.5 = 0.156.
  tx = tx * tx * (3.0 - 2.0 * tx);
  ty = ty * ty * (3.0 - 2.0 * ty);
  // Neighbouring cells hash the same shared corners, which makes the noise continuous across cell
  // borders.
  const double a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  const double c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1.0 - ty) + (c + (d - c) * tx) * ty;
}

// ---- tubes ----

struct TubeSample {
  Vec2 p;    // bitmap pixels
  double r;  // bitmap pixels
};

// A centre line already in bitmap pixels. TubeField joins consecutive samples into tapered pieces;
// a tube with no samples draws nothing, and one with a single sample draws a ball.
struct Tube {
  std::vector<TubeSample> samples;
  int layer = 1;  // 0 behind (the vertebrobasilar system), 1 in front
};

// Catmull-Rom through the centre-line points (so every table point stays on
// the drawn line), the radius linear along each piece.
Tube TubeThrough(std::span<const anat::CentreLinePoint> pts, int layer) {
  Tube tube;
  tube.layer = layer;
  const long n = static_cast<long>(pts.size());
  if (n == 0) return tube;
  // The curve needs a neighbour on each side of a piece. Clamping the index repeats the end points
  // for this: with 5 points, index -1 gives point 0 and index 5 gives point 4.
  auto at = [&](long i) {
    const anat::CentreLinePoint& c = pts[static_cast<std::size_t>(std::clamp(i, 0L, n - 1))];
    return Vec2{c.x * kScale, c.y * kScale};
  };
  for (long i = 0; i + 1 < n; ++i) {
    const Vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const double r1 = pts[static_cast<std::size_t>(i)].r * kScale;
    const double r2 = pts[static_cast<std::size_t>(i + 1)].r * kScale;
    // About one sample per bitmap pixel of straight distance: pieces 7.3 pixels long get 8 steps.
    // The lower limit of 2 also keeps the division below valid when two table points coincide.
    const int steps = std::clamp(static_cast<int>(std::ceil(std::hypot(p2.x - p1.x, p2.y - p1.y))), 2, 400);
    // The loop stops short of t = 1 because the next piece begins at that same point; the final
    // table point is added after the loop.
    for (int s = 0; s < steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      tube.samples.push_back({CatmullRom(p0, p1, p2, p3, t), r1 + (r2 - r1) * t});
    }
  }
  tube.samples.push_back({at(n - 1), pts.back().r * kScale});
  return tube;
}

// A fine cortical branch: from start through via, continuing in the same
// direction for extend bitmap pixels, tapering from r0 to r1 (bitmap pixels).
Tube Branch(Vec2 start, Vec2 via, double extend, double bend, double r0, double r1) {
  const Vec2 d = via - start;
  const double len = std::hypot(d.x, d.y);
  // When start and via coincide there is no direction to continue in, so the branch grows straight
  // up the picture (y runs downwards).
  const Vec2 u = len > 0.0 ? d * (1.0 / len) : Vec2{0, -1};
  // The direction turned by a quarter. For a branch heading straight up, u = (0, -1) gives n = (1,
  // 0), so a positive bend moves its end to the picture's right.
  const Vec2 n{-u.y, u.x};
  const Vec2 end = via + u * extend + n * bend;
  // TubeThrough scales table units to bitmap pixels, so the values are divided by kScale first and
  // come out unchanged. The radius at via is the mean: 2.6 and 1.1 give 1.85.
  std::vector<anat::CentreLinePoint> pts = {
      {static_cast<float>(start.x / kScale), static_cast<float>(start.y / kScale),
       static_cast<float>(r0 / kScale)},
      {static_cast<float>(via.x / kScale), static_cast<float>(via.y / kScale),
       static_cast<float>((r0 + r1) * 0.5 / kScale)},
      {static_cast<float>(end.x / kScale), static_cast<float>(end.y / kScale),
       static_cast<float>(r1 / kScale)}};
  return TubeThrough(pts, 1);
}

// The nearest tube surface at every sample of a kSuper-times grid.
class TubeField {
 public:
  // Layer -1 marks a sample that no tube covers. It is lower than both real layers, so the first
  // piece to reach a sample wins there without a special case.
  explicit TubeField(Size image)
      : width_(image.width * kSuper),
        height_(image.height * kSuper),
        layer_(static_cast<std::size_t>(width_) * height_, -1),
        top_(layer_.size(), 0.0f),
        nx_(layer_.size(), 0.0f),
        ny_(layer_.size(), 0.0f),
        nz_(layer_.size(), 0.0f) {}

  // The order in which tubes are added does not matter except for exact ties, where the first one
  // stays. Finish adding before SmoothNormals, since a later piece would write unsmoothed normals
  // among the averaged ones.
  void Add(const Tube& tube) {
    for (std::size_t i = 0; i + 1 < tube.samples.size(); ++i)
      AddPiece(tube.samples[i], tube.samples[i + 1], tube.layer);
    if (tube.samples.size() == 1) AddPiece(tube.samples[0], tube.samples[0], tube.layer);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
  int Layer(std::size_t i) const { return layer_[i]; }
  float Top(std::size_t i) const { return top_[i]; }
  // Height of the surface over the background with the layers stacked.
  float Stacked(std::size_t i) const { return layer_[i] < 0 ? 0.0f : top_[i] + 24.0f * layer_[i]; }

  // Smooths the normals a little so that the creases where branches join
  // become rounded saddles.
  void SmoothNormals(int radius) {
    // The components are averaged separately and lose their unit length, which Normal restores on
    // reading. Heights and layers stay as they were, so the outlines and the crevice shading are
    // not affected.
    BoxCovered(nx_, radius);
    BoxCovered(ny_, radius);
    BoxCovered(nz_, radius);
  }

  void Normal(std::size_t i, double* x, double* y, double* z) const {
    // Averaged normals are shorter than 1, hence the division. An uncovered sample still holds 0,
    // 0, 0 and reads as facing the viewer.
    const double l = std::sqrt(double{nx_[i]} * nx_[i] + double{ny_[i]} * ny_[i] + double{nz_[i]} * nz_[i]);
    if (l <= 1e-9) {
      *x = 0.0, *y = 0.0, *z = 1.0;
      return;
    }
    *x = nx_[i] / l, *y = ny_[i] / l, *z = nz_[i] / l;
  }

 private:
  // Rasterises one tapered piece with round ends, visiting only its bounding box. The box is cut
  // to the grid, so a piece wholly outside the image leaves an empty loop range.
  void AddPiece(const TubeSample& a, const TubeSample& b, int layer) {
    const double rMax = std::max(a.r, b.r);
    const int x0 = std::max(0, static_cast<int>(std::floor((std::min(a.p.x, b.p.x) - rMax) * kSuper)));
    const int x1 =
        std::min(width_ - 1, static_cast<int>(std::ceil((std::max(a.p.x, b.p.x) + rMax) * kSuper)));
    const int y0 = std::max(0, static_cast<int>(std::floor((std::min(a.p.y, b.p.y) - rMax) * kSuper)));
    const int y1 =
        std::min(height_ - 1, static_cast<int>(std::ceil((std::max(a.p.y, b.p.y) + rMax) * kSuper)));
    const double dx = b.p.x - a.p.x, dy = b.p.y - a.p.y;
    const double len2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y) {
      // Grid row to bitmap position, taken at the sample's centre: row 3 lies at 3.5 / 2 = 1.75
      // bitmap pixels.
      const double py = (y + 0.5) / kSuper;
      for (int x = x0; x <= x1; ++x) {
        const double px = (x + 0.5) / kSuper;
        // The position along the axis nearest to this sample. Limiting it to 0..1 rounds the ends,
        // which closes the gaps where pieces meet at an angle. A piece of zero length uses its
        // start point.
        double t = len2 > 0.0 ? ((px - a.p.x) * dx + (py - a.p.y) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double cx = a.p.x + t * dx, cy = a.p.y + t * dy;
        const double r = a.r + (b.r - a.r) * t;
        const double ox = px - cx, oy = py - cy;
        const double d2 = ox * ox + oy * oy;
        // Samples on the edge count as outside. This also drops pieces of zero radius, so the
        // divisions by r below cannot meet a zero.
        if (d2 >= r * r) continue;
        // The height of a ball of radius r centred on the axis point. With r = 5 and an offset of
        // 3 to the right, h is 4 and the normal is (0.6, 0, 0.8).
        const double h = std::sqrt(r * r - d2);
        const std::size_t i = Index(x, y);
        // The layer is compared before the height, so a thin front artery covers a thick one
        // behind it even where the thick one bulges higher.
        if (layer < layer_[i] || (layer == layer_[i] && h <= top_[i])) continue;
        layer_[i] = layer;
        top_[i] = static_cast<float>(h);
        nx_[i] = static_cast<float>(ox / r);
        ny_[i] = static_cast<float>(oy / r);
        nz_[i] = static_cast<float>(h / r);
      }
    }
  }

  // Box average over covered samples of the same layer only, rows then columns.
  void BoxCovered(std::vector<float>& v, int radius) {
    // Results go to a second buffer because the neighbours still need the unaveraged values. The
    // swap after the row pass makes its output the input of the column pass.
    std::vector<float> tmp(v.size());
    for (int pass = 0; pass < 2; ++pass) {
      const bool rows = pass == 0;
      const int outer = rows ? height_ : width_, inner = rows ? width_ : height_;
      for (int o = 0; o < outer; ++o) {
        for (int k = 0; k < inner; ++k) {
          const std::size_t i = rows ? Index(k, o) : Index(o, k);
          if (layer_[i] < 0) {
            // Uncovered values are copied through, since the whole buffer is swapped in
            // afterwards.
            tmp[i] = v[i];
            continue;
          }
          double sum = 0.0;
          int count = 0;
          for (int j = std::max(0, k - radius); j <= std::min(inner - 1, k + radius); ++j) {
            const std::size_t q = rows ? Index(j, o) : Index(o, j);
            // Skipping other layers keeps a front tube's normals from bleeding into the tube it
            // crosses, so the crossing stays crisp while joints within a layer soften. The centre
            // sample matches itself, so count is at least 1.
            if (layer_[q] != layer_[i]) continue;
            sum += v[q];
            ++count;
          }
          tmp[i] = static_cast<float>(sum / count);
        }
      }
      v.swap(tmp);
    }
  }

  int width_;
  int height_;
  std::vector<int> layer_;
  std::vector<float> top_;
  std::vector<float> nx_;
  std::vector<float> ny_;
  std::vector<float> nz_;
};

// Separable box blur of a plain float grid (edges clamped), run twice.
std::vector<float> BoxBlur(const std::vector<float>& v, int width, int height, int radius) {
  // Four passes alternate rows and columns, which makes two full blurs; the second turns the box's
  // hard falloff into a softer one.
  std::vector<float> a = v, b(v.size());
  for (int pass = 0; pass < 4; ++pass) {
    const bool rows = pass % 2 == 0;
    const int outer = rows ? height : width, inner = rows ? width : height;
    for (int o = 0; o < outer; ++o) {
      auto idx = [&](int k) {
        const int kk = std::clamp(k, 0, inner - 1);
        return rows ? static_cast<std::size_t>(o) * width + kk : static_cast<std::size_t>(kk) * width + o;
      };
      // A running sum makes the cost independent of the radius. With radius 1 it starts with cells
      // -1, 0 and 1; moving on from cell 0 adds cell 2 and removes cell -1. Clamped indices repeat
      // the edge value, so the divisor stays the same at the borders.
      double sum = 0.0;
      for (int k = -radius; k <= radius; ++k) sum += a[idx(k)];
      for (int k = 0; k < inner; ++k) {
        b[idx(k)] = static_cast<float>(sum / (2 * radius + 1));
        sum += a[idx(k + radius + 1)] - a[idx(k - radius)];
      }
    }
    a.swap(b);
  }
  return a;
}

// The two edges must differ because their distance is the divisor. Values outside them give
// exactly 0 or 1.
double Smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

Colour MixRgb(Colour a, Colour b, double t) {
  return Mix(a, b, static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

// The tube's colour for a surface normal; ao darkens crevices (0..1).
Colour ArteryShade(double nx, double ny, double nz, double ao, int layer) {
  static const Colour kDeep = Hex(0x3E0508);
  static const Colour kMid = Hex(0xC3172A);
  static const Colour kLight = Hex(0xFF7A72);
  static const Colour kRim = Hex(0x240205);
  // Light from the upper left and in front; the viewer looks along -z.
  const double lx = -0.35, ly = -0.5, lz = 0.8;
  // The light vector is not of unit length (about 1.006), so it is divided out here. A surface
  // facing the viewer gets lam = 0.8 / 1.006 = 0.795.
  const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  const double lam = std::max(0.0, (nx * lx + ny * ly + nz * lz) / ll);
  // The direction halfway between the light and the viewer, found by adding the view vector (0, 0,
  // 1) to the unit light. A normal along it gets the full highlight; the high power keeps the spot
  // narrow, leaving about 0.14 on a surface that faces the viewer.
  const double hx = lx / ll, hy = ly / ll, hz = lz / ll + 1.0;
  const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  const double specular = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl), 36.0);

  // The factor 1.15 lets the full mid red arrive at lam = 0.87, before the surface faces the light
  // squarely.
  Colour c = MixRgb(kDeep, kMid, Smoothstep(0.0, 1.0, lam * 1.15));
  c = MixRgb(c, kLight, 0.32 * std::pow(lam, 8.0));
  // Darkens the silhouette: where the surface turns edge-on (nz = 0) only 45 percent of the colour
  // remains, and from nz = 0.55 upwards the rim colour is gone.
  c = MixRgb(kRim, c, 0.45 + 0.55 * Smoothstep(0.0, 0.55, nz));
  // Crevice and back-layer dimming multiply, so the darkest case is 0.65 * 0.88 = 0.572. The
  // highlight is added after the dimming and keeps its strength; the sums are therefore capped at
  // 1.
  const double dim = (1.0 - ao) * (layer == 0 ? 0.88 : 1.0);
  c.r = static_cast<float>(std::min(1.0, c.r * dim + 0.50 * specular));
  c.g = static_cast<float>(std::min(1.0, c.g * dim + 0.24 * specular));
  c.b = static_cast<float>(std::min(1.0, c.b * dim + 0.24 * specular));
  return c;
}

std::vector<Tube> ArteryTubes() {
  std::vector<Tube> tubes;
  for (const anat::VesselCentreLine& line : anat::CentreLines()) {
    const PictureVessel v = line.vessel;
    // A centre line that matches none of these tests goes in front, so a new vessel that belongs
    // behind has to be added here.
    const bool behind = v == PictureVessel::kBasilar || v == PictureVessel::kP1Left ||
                        v == PictureVessel::kP1Right || v == PictureVessel::kP2Left ||
                        v == PictureVessel::kP2Right || v == PictureVessel::kPicaLeft ||
                        v == PictureVessel::kPicaRight || line.arteryCode == 12 || line.arteryCode == 13;
    tubes.push_back(TubeThrough(line.points, behind ? 0 : 1));
  }

  // Fine cortical branches over the convexity: from the ends of the MCA
  // branches, the ACAs and the PCAs. The AVM sites lie in the MCA territory;
  // one branch of each side runs through the AVM's hot spot, which the
  // window marks when there is no AVM.
  auto end = [](PictureVessel v, float percent) { return ToBitmap(anat::PointAlong(v, percent)); };
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;  // the patient's left, on the picture's right
    // Mirrors the sideways offsets. The bends below carry the same sign because the normal in
    // Branch does not mirror along with the direction.
    const double out = left ? 1.0 : -1.0;
    const PictureVessel upper =
        left ? PictureVessel::kMcaUpperBranchLeft : PictureVessel::kMcaUpperBranchRight;
    const PictureVessel lower =
        left ? PictureVessel::kMcaLowerBranchLeft : PictureVessel::kMcaLowerBranchRight;
    const PictureVessel aca = left ? PictureVessel::kAcaLeft : PictureVessel::kAcaRight;
    const PictureVessel p2 = left ? PictureVessel::kP2Left : PictureVessel::kP2Right;
    const int avmCode = left ? 68 : 69;
    // The branch is looked up by code, so it follows the table if the spot moves. Without a
    // matching entry the side simply has no such branch.
    for (const anat::HotSpot& h : anat::HotSpots()) {
      if (h.code != avmCode) continue;
      const Vec2 spot = ToBitmap({static_cast<float>(h.x), static_cast<float>(h.y)});
      // The spot is the middle point of the branch and the curve passes through its points, so the
      // artery crosses the spot itself and ends about 14 pixels beyond it.
      tubes.push_back(Branch(end(upper, 30), spot, 14.0, out * 4.0, 2.6, 1.1));
    }
    tubes.push_back(
        Branch(end(upper, 100), end(upper, 100) + Vec2{out * 10.0, 10.0}, 14.0, out * 6.0, 2.4, 1.0));
    tubes.push_back(
        Branch(end(lower, 100), end(lower, 100) + Vec2{out * 12.0, 10.0}, 22.0, out * 6.0, 2.4, 1.0));
    tubes.push_back(
        Branch(end(lower, 55), end(lower, 55) + Vec2{out * 10.0, -14.0}, 24.0, out * -5.0, 2.3, 1.0));
    tubes.push_back(Branch(end(aca, 100), end(aca, 100) + Vec2{out * 8.0, -10.0}, 8.0, out * 4.0, 2.4, 1.0));
    tubes.push_back(Branch(end(p2, 100), end(p2, 100) + Vec2{out * 10.0, 16.0}, 12.0, out * 5.0, 2.6, 1.1));
  }
  return tubes;
}

// ---- anatomy around the arteries ----

void DrawBackground(Canvas& c) {
  const Size size = c.GetSize();
  c.FillAll(Paint::Radial({size.width * 0.5, size.height * 0.32}, size.width * 0.95, size.height * 0.85,
                          {{0.0f, Hex(0x1B2534)}, {0.55f, Hex(0x0F1520)}, {1.0f, Hex(0x060910)}}));
}

void DrawHead(Canvas& c) {
  const Size size = c.GetSize();
  const Path head = SmoothOutline(PictureOutline::kHead);
  const Mask headMask = FillMask(head, size);
  c.Shadow(headMask, 14.0, 0, 0, Hex(0x000000, 0.45f));
  c.Composite(headMask,
              Paint::Radial(
                  {300, 250}, 420, 560,
                  {{0.0f, Hex(0x2C3646, 0.85f)}, {0.7f, Hex(0x212A38, 0.85f)}, {1.0f, Hex(0x2E3A4C, 0.9f)}}));
  // The neck as a soft cylinder: darker at its sides.
  const double neckTop = 340, neckBottom = 520;
  // A plain rectangle is enough for the neck because the head mask trims it to the outline.
  c.Composite(FillMask(Path::Rect(150, neckTop, 300, neckBottom - neckTop), size).Intersect(headMask),
              Paint::Linear({150, 0}, {450, 0},
                            {{0.0f, Hex(0x000000, 0.28f)},
                             {0.3f, Hex(0x000000, 0.0f)},
                             {0.7f, Hex(0x000000, 0.0f)},
                             {1.0f, Hex(0x000000, 0.28f)}}));

  // The skull: a bone band inside the dome, thinner towards the temples.
  Mask skull = StrokeMask(head, 22.0, size);
  skull.Intersect(headMask);
  skull.Intersect(VerticalFade(size, 190, 300));
  c.Composite(skull, Paint::Radial({300, 150}, 300, 190,
                                   {{0.0f, WithAlpha(kBone, 0.10f)},
                                    {0.8f, WithAlpha(kBone, 0.16f)},
                                    {1.0f, WithAlpha(kBone, 0.26f)}}));
  // The outer table of the skull and the skin line.
  Mask table = StrokeMask(head, 3.0, size);
  table.Intersect(VerticalFade(size, 200, 300));
  c.Composite(table, Paint::Solid(WithAlpha(kBone, 0.30f)));
  c.StrokePath(head, 1.4, Paint::Solid(Hex(0x8FA6BF, 0.35f)));
}

void DrawBrain(Canvas& c) {
  const Size size = c.GetSize();
  const Path brain = SmoothOutline(PictureOutline::kBrain);
  const Mask brainMask = FillMask(brain, size);
  // The brain is built on its own canvas so that grooves, fissure and stem can be clipped together
  // before they meet the picture.
  Canvas layer(size.width, size.height);
  layer.Composite(brainMask, Paint::Radial({300, 150}, 300, 200,
                                           {{0.0f, Hex(0x4A4352, 0.55f)},
                                            {0.75f, Hex(0x3A3443, 0.55f)},
                                            {1.0f, Hex(0x2A2633, 0.6f)}}));

  // Gyri: bands round the brain's centre, folded by smooth noise; the
  // sulci are the dark crests of the band pattern.
  {
    const Vec2 centre = ToBitmap({anat::kPictureWidth * 0.5f, 100.0f});
    for (int y = brainMask.Y0(); y < brainMask.Y0() + brainMask.Height(); ++y) {
      for (int x = brainMask.X0(); x < brainMask.X0() + brainMask.Width(); ++x) {
        if (brainMask.At(x, y) <= 0.0f) continue;
        // Coarse folds plus finer ones. The noise lies in 0..1, so warp reaches at most 92 and
        // shifts the phase by up to 18.4 radians, nearly three bands.
        const double warp =
            70.0 * ValueNoise(x / 38.0, y / 38.0, 3) + 22.0 * ValueNoise(x / 14.0, y / 14.0, 5);
        // Without the warp a band repeats every 2 pi / 0.2 = 31 pixels vertically. The factor 0.8
        // stretches that to 39 pixels sideways.
        const double phase = std::hypot((x - centre.x) * 0.8, y - centre.y) * 0.2 + warp * 0.2;
        const double band = std::sin(phase);
        const double groove = Smoothstep(0.80, 0.98, band);
        // The lit flank trails the groove by 0.8 radians, about 4 pixels further from the centre.
        // The last factor keeps it from brightening the groove.
        const double lit = Smoothstep(0.3, 0.8, std::sin(phase - 0.8)) * (1.0 - groove);
        if (groove > 0.0)
          layer.BlendPixel(x, y, Premultiply(Hex(0x0A0910, static_cast<float>(0.30 * groove))));
        if (lit > 0.0) layer.BlendPixel(x, y, Premultiply(Hex(0x8E84A0, static_cast<float>(0.05 * lit))));
      }
    }
  }
  // The longitudinal fissure between the hemispheres.
  const double mid = anat::kPictureWidth * 0.5 * kScale;
  const Mask fissure = StrokeMask(std::vector<Vec2>{{mid, 0}, {mid, 60}, {mid + 1, 100}}, 3.0, false, size);
  layer.Composite(fissure.Blurred(1.5), Paint::Solid(Hex(0x07070B, 0.55f)));
  // Brainstem: the pons and medulla behind the basilar artery, down to the
  // foramen magnum.
  const Vec2 tip = ToBitmap(anat::PointAlong(PictureVessel::kBasilar, 100));
  const Vec2 confluence = ToBitmap(anat::PointAlong(PictureVessel::kBasilar, 0));
  // The mean of the outline's corner points, used as the lower end of the stem. The divisor is at
  // least 1, so an empty outline gives (0, 0) instead of a division by zero.
  const anat::PicturePoint fm = [] {
    const auto poly = anat::OutlinePolygon(PictureOutline::kForamenMagnum);
    anat::PicturePoint s{};
    for (const anat::PicturePoint& p : poly) s.x += p.x, s.y += p.y;
    const float n = static_cast<float>(std::max<std::size_t>(1, poly.size()));
    return anat::PicturePoint{s.x / n, s.y / n};
  }();
  const Vec2 fmb = ToBitmap(fm);
  Path stem;
  // Each pair of points is placed around a table position, so the stem moves with the basilar
  // artery and the opening if the layout changes.
  stem.Spline({{tip.x - 34, tip.y - 6},
               {confluence.x - 36, (tip.y + confluence.y) * 0.5},
               {confluence.x - 26, confluence.y + 20},
               {fmb.x - 20, fmb.y + 6},
               {fmb.x + 20, fmb.y + 6},
               {confluence.x + 26, confluence.y + 20},
               {confluence.x + 36, (tip.y + confluence.y) * 0.5},
               {tip.x + 34, tip.y - 6}},
              true);
  const Mask stemMask = FillMask(stem, size);
  layer.Composite(stemMask, Paint::Linear({tip.x - 36, 0}, {tip.x + 36, 0},
                                          {{0.0f, Hex(0x3C3646, 0.7f)},
                                           {0.45f, Hex(0x5A5266, 0.7f)},
                                           {1.0f, Hex(0x302B38, 0.7f)}}));
  layer.Composite(StrokeMask(stem, 1.6, size), Paint::Solid(Hex(0x0B0A10, 0.5f)));

  // The clip needs both shapes: the brain mask alone would cut away any part of the stem beyond
  // the brain's outline. The outline stroke is drawn on the picture afterwards, so that the clip
  // does not trim its outer half.
  Mask clip(size, 0, 0, size.width, size.height);
  clip.Unite(brainMask).Unite(stemMask);
  layer.ClipTo(clip);
  c.Draw(layer, 0, 0);
  c.StrokePath(brain, 1.6, Paint::Solid(Hex(0xA89CB8, 0.28f)));
}

// A bony window: a thin plate (squama) or a bony rim around an opening.
void DrawBonePlate(Canvas& c, PictureOutline outline) {
  const Size size = c.GetSize();
  const Path plate = SmoothOutline(outline);
  const Mask m = FillMask(plate, size);
  c.Composite(m, Paint::Solid(WithAlpha(kBone, 0.14f)));
  const Mask rim = StrokeMask(plate, 2.2, size);
  // The dark copy, one pixel down and to the right, goes under the light rim and makes it look
  // raised; the order matters.
  c.Composite(rim.Shifted(1, 1), Paint::Solid(Hex(0x000000, 0.35f)));
  c.Composite(rim, Paint::Solid(WithAlpha(kBone, 0.45f)));
}

void DrawOpening(Canvas& c, PictureOutline outline) {
  const Size size = c.GetSize();
  const Path hole = SmoothOutline(outline);
  const Mask m = FillMask(hole, size);
  c.Shadow(m, 3.0, 0, 0, Hex(0x000000, 0.35f));
  c.Composite(m, Paint::Solid(Hex(0x05070B, 0.45f)));
  // A thick bony rim, lit at the top and shaded at the bottom.
  const Mask rim = StrokeMask(hole, 5.0, size);
  // Needs an outline with at least one contour. Its vertical extent sets the gradient, so every
  // opening runs from light to dark over its own height.
  const Path::Contour& contour = hole.Contours().front();
  double top = 1e9, bottom = -1e9;
  for (const Vec2& p : contour.points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  // The margin of 3 covers the half of the 5-pixel rim that lies outside the contour.
  c.Composite(rim, Paint::Linear({0, top - 3}, {0, bottom + 3},
                                 {{0.0f, WithAlpha(kBone, 0.55f)}, {1.0f, WithAlpha(kBoneDark, 0.35f)}}));
}

void DrawClavicle(Canvas& c, PictureOutline outline) {
  const Size size = c.GetSize();
  const Path bone = SmoothOutline(outline);
  const Mask m = FillMask(bone, size);
  c.Shadow(m, 4.0, 2, 4, Hex(0x000000, 0.4f));
  const Path::Contour& contour = bone.Contours().front();
  double top = 1e9, bottom = -1e9;
  for (const Vec2& p : contour.points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  c.Composite(m, Paint::Linear({0, top}, {0, bottom},
                               {{0.0f, WithAlpha(kBone, 0.55f)},
                                {0.5f, WithAlpha(Hex(0xA89C86), 0.5f)},
                                {1.0f, WithAlpha(kBoneDark, 0.5f)}}));
  c.StrokePath(bone, 1.2, Paint::Solid(WithAlpha(kBone, 0.5f)));
}

// Faint cervical vertebral bodies between the vertebral arteries.
void DrawCervicalSpine(Canvas& c) {
  const Size size = c.GetSize();
  const auto& vl = anat::CentreLine(PictureVessel::kVertebralLeft).points;
  const auto& vr = anat::CentreLine(PictureVessel::kVertebralRight).points;
  // The vertebral points run upwards, so back() is the upper end. Taking the lower of the two
  // upper ends and the higher of the two lower ends keeps the bodies within the stretch both
  // arteries share.
  const double top = std::max(vl.back().y, vr.back().y) * kScale + 16;
  const double bottom = std::min(vl.front().y, vr.front().y) * kScale - 20;
  const double mid = anat::kPictureWidth * 0.5 * kScale;
  Canvas layer(size.width, size.height);
  const int count = 7;
  const double step = (bottom - top) / count;
  for (int k = 0; k < count; ++k) {
    // A body is 9 pixels shorter than its step, which leaves a gap of 9 to the next: a step of 30
    // gives bodies 21 high. The step must stay above 9.
    const double y0 = top + k * step + 3, y1 = y0 + step - 9;
    const double w = 24 + k * 1.2;  // the bodies widen downwards
    Path body;
    body.Spline({{mid - w, y0},
                 {mid, y0 - 1.5},
                 {mid + w, y0},
                 {mid + w - 3, (y0 + y1) * 0.5},
                 {mid + w, y1},
                 {mid, y1 + 1.5},
                 {mid - w, y1},
                 {mid - w + 3, (y0 + y1) * 0.5}},
                true);
    layer.FillPath(body, Paint::Linear({mid - w, 0}, {mid + w, 0},
                                       {{0.0f, WithAlpha(kBone, 0.05f)},
                                        {0.4f, WithAlpha(kBone, 0.12f)},
                                        {1.0f, WithAlpha(kBone, 0.04f)}}));
    layer.StrokePath(body, 1.0, Paint::Solid(WithAlpha(kBone, 0.10f)));
  }
  layer.ClipTo(FillMask(SmoothOutline(PictureOutline::kHead), size));
  c.Draw(layer, 0, 0);
}

// Where each compression button presses: a faint ring round the common
// carotid and a dotted lead towards its button.
void DrawCompressionHints(Canvas& c) {
  for (int side = 0; side < 2; ++side) {
    const Vec2 site = ToBitmap(anat::CompressionSite(side));
    const anat::PictureRect button = anat::CompressionButton(side);
    // Picks the button's edge that faces the site, so the lead stops there instead of running
    // across the button.
    const double buttonX =
        (site.x < (button.left + button.right) * 0.5 * kScale ? button.left : button.right) * kScale;
    // The lead is level when the site lies within the button's height; otherwise it slants to the
    // nearer corner.
    const double buttonY = std::clamp(site.y, button.top * kScale, button.bottom * kScale);
    const Paint faint = Paint::Solid(Hex(0x9FB4CC, 0.22f));
    c.StrokePath(Path::Circle(site, 16.0), 1.4, faint);
    // Starts 2 pixels outside the ring of radius 16, on the button's side.
    const Vec2 from = site + Vec2{buttonX > site.x ? 18.0 : -18.0, 0};
    const Vec2 to{buttonX, buttonY};
    const double len = std::hypot(to.x - from.x, to.y - from.y);
    // A dot every 7 pixels: a length of 30 gives dots at 0, 7, 14, 21 and 28. With length 0 the
    // loop does not run, so t / len is never 0 / 0.
    for (double t = 0.0; t < len; t += 7.0) {
      const Vec2 p = Lerp(from, to, t / len);
      c.FillPath(Path::Circle(p, 1.1), faint);
    }
  }
}

void DrawArteries(Canvas& c) {
  const Size size = c.GetSize();
  TubeField field(size);
  for (const Tube& t : ArteryTubes()) field.Add(t);
  field.SmoothNormals(2);

  const int sw = field.Width(), sh = field.Height();
  std::vector<float> stacked(static_cast<std::size_t>(sw) * sh);
  for (std::size_t i = 0; i < stacked.size(); ++i) stacked[i] = field.Stacked(i);
  // The average height nearby, over 5 bitmap pixels each way, against which each sample is
  // compared below. Surroundings 12 higher give ao = 12 / 48 = 0.25, and the cap of 0.35 is
  // reached at 16.8. The front layer's extra 24 makes a back artery darken beside a front one that
  // crosses it.
  const std::vector<float> around = BoxBlur(stacked, sw, sh, 5 * kSuper);

  // Coverage per bitmap pixel, for the shadow, and the shaded layer.
  Mask coverage(size, 0, 0, size.width, size.height);
  Canvas layer(size.width, size.height);
  const float perSample = 1.0f / (kSuper * kSuper);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      Pixel sum;
      int covered = 0;
      for (int sy = 0; sy < kSuper; ++sy) {
        for (int sx = 0; sx < kSuper; ++sx) {
          const std::size_t i = field.Index(x * kSuper + sx, y * kSuper + sy);
          if (field.Layer(i) < 0) continue;
          ++covered;
          double nx = 0, ny = 0, nz = 1;
          field.Normal(i, &nx, &ny, &nz);
          // Crevices: the neighbourhood stands higher than the surface here.
          const double ao = std::clamp((around[i] - stacked[i]) / 48.0, 0.0, 0.35);
          const Colour col = ArteryShade(nx, ny, nz, ao, field.Layer(i));
          // Colour and alpha are summed with the same weight, so the pixel is premultiplied: 3
          // covered samples of 4 give alpha 0.75, which smooths the tube's edge.
          sum.r += col.r * perSample;
          sum.g += col.g * perSample;
          sum.b += col.b * perSample;
          sum.a += perSample;
        }
      }
      if (covered == 0) continue;
      // The mask starts at (0, 0) and spans the image, so its local coordinates equal bitmap
      // coordinates.
      coverage.Local(x, y) = sum.a;
      layer.BlendPixel(x, y, sum);
    }
  }
  // A soft shadow beneath, then a tight contact shadow.
  c.Shadow(coverage, 6.0, 5, 8, Hex(0x000000, 0.55f));
  c.Shadow(coverage, 2.0, 2, 3, Hex(0x000000, 0.45f));
  c.Draw(layer, 0, 0);
}

}  // namespace

// Outlines are scaled from the table while the canvas takes its size from the constant; the build
// stops if the two disagree.
static_assert(kWillisPictureSize.width == anat::kPictureWidth * anat::kPictureBitmapScale &&
              kWillisPictureSize.height == anat::kPictureHeight * anat::kPictureBitmapScale);

// Paints from back to front, so the order of calls is the stacking order. The arteries come last
// and no bone or hint covers them.
Canvas DrawWillisPicture() {
  const Size size = kWillisPictureSize;
  Canvas c(size.width, size.height, Hex(0x060910));
  DrawBackground(c);
  DrawHead(c);
  DrawBonePlate(c, PictureOutline::kTemporalSquamaLeft);
  DrawBonePlate(c, PictureOutline::kTemporalSquamaRight);
  DrawBrain(c);
  DrawCervicalSpine(c);
  DrawOpening(c, PictureOutline::kOrbitLeft);
  DrawOpening(c, PictureOutline::kOrbitRight);
  DrawOpening(c, PictureOutline::kForamenMagnum);
  DrawClavicle(c, PictureOutline::kClavicleLeft);
  DrawClavicle(c, PictureOutline::kClavicleRight);
  DrawCompressionHints(c);
  DrawArteries(c);
  return c;
}

}  // namespace sonavi::assets
