#include "head_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>

namespace sonavi::assets {

using anatomy::Approach;

// ---------------------------------------------------------------------------
// [SECTION] the pictures

const std::vector<HeadPictureFile>& HeadPictureFiles() {
  using anatomy::kDefaultPictureHeight;
  using anatomy::kDefaultPictureWidth;
  constexpr int w = kDefaultPictureWidth;
  constexpr int h = kDefaultPictureHeight;
  // The neck pictures are taller: the clavicle sits below the carotid.
  constexpr int neckHeight = 640;
  static const std::vector<HeadPictureFile> shots = {
      {"Images/z_lat_l.bmp", Approach::kTemporal, PictureEye::kLeft, w, h},
      {"Images/z_lat_r.bmp", Approach::kTemporal, PictureEye::kRight, w, h},
      {"Images/z_par_l.bmp", Approach::kTempPariet, PictureEye::kLeft, w, h},
      {"Images/z_par_r.bmp", Approach::kTempPariet, PictureEye::kRight, w, h},
      {"Images/z_orb_m.bmp", Approach::kOrbital, PictureEye::kCentre, w, h},
      {"Images/z_orb_l.bmp", Approach::kOrbital, PictureEye::kLeft, w, h},
      {"Images/z_orb_r.bmp", Approach::kOrbital, PictureEye::kRight, w, h},
      {"Images/z_sub_l.bmp", Approach::kSuboccipital, PictureEye::kLeft, w, h},
      {"Images/z_sub_r.bmp", Approach::kSuboccipital, PictureEye::kRight, w, h},
      {"Images/z_ext_l.bmp", Approach::kExtracranial, PictureEye::kLeft, w, neckHeight},
      {"Images/z_ext_r.bmp", Approach::kExtracranial, PictureEye::kRight, w, neckHeight},
  };
  return shots;
}

Bytes DrawRestoreBitmap() {
  constexpr int w = anatomy::kSaveUnderWidth;
  constexpr int h = anatomy::kSaveUnderHeight;
  return EncodeBmp24(w, h, Bytes(static_cast<std::size_t>(w) * h * 3, 0));
}

namespace {

// ---------------------------------------------------------------------------
// [SECTION] distance functions (millimetres)

double Clamp01(double v) {
  return std::min(std::max(v, 0.0), 1.0);
}
double Smooth(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}
double SMin(double a, double b, double k) {
  const double h = std::max(k - std::fabs(a - b), 0.0) / k;
  return std::min(a, b) - h * h * k * 0.25;
}
double SMax(double a, double b, double k) {
  return -SMin(-a, -b, k);
}
double Len3(double x, double y, double z) {
  return std::sqrt(x * x + y * y + z * z);
}
// Ellipsoid of semi-axes (a, b, c) round the origin (a close bound).
double Ellipsoid(double x, double y, double z, double a, double b, double c) {
  const double ia = 1.0 / a, ib = 1.0 / b, ic = 1.0 / c;
  const double k0 = Len3(x * ia, y * ib, z * ic);
  const double k1 = Len3(x * ia * ia, y * ib * ib, z * ic * ic);
  if (k1 < 1e-12) return -std::min(a, std::min(b, c));
  return k0 * (k0 - 1.0) / k1;
}
// The same, for shapes carved away: inside, a distance never longer than
// the true one, so that rays do not step through the far wall of a hollow.
double Hollow(double x, double y, double z, double a, double b, double c) {
  const double ia = 1.0 / a, ib = 1.0 / b, ic = 1.0 / c;
  const double k0 = Len3(x * ia, y * ib, z * ic);
  if (k0 < 1.0) return (k0 - 1.0) * std::min(a, std::min(b, c));
  const double k1 = Len3(x * ia * ia, y * ib * ib, z * ic * ic);
  return k0 * (k0 - 1.0) / k1;
}

// Capsule from a to b whose radius runs from ra to rb.
double Cone(double x, double y, double z, const double a[3], const double b[3], double ra, double rb) {
  const double bx = b[0] - a[0], by = b[1] - a[1], bz = b[2] - a[2];
  const double px = x - a[0], py = y - a[1], pz = z - a[2];
  const double t = Clamp01((px * bx + py * by + pz * bz) / (bx * bx + by * by + bz * bz));
  return Len3(px - bx * t, py - by * t, pz - bz * t) - (ra + (rb - ra) * t);
}

// The head, neck and shoulders in the head's frame: x towards the back, y
// down, z to the left; the midline at z = 0; millimetres. Each part is
// skipped only where its bound shows it cannot change the blend, so the
// surface stays continuous. lid: the distance from the line where the
// closed lids meet, carved after the probe's skin has been laid on.
double BodyMm(double x, double y, double z, double* lid) {
  const double az = std::fabs(z);
  *lid = 1e9;
  // Neck: a rounded square section, leaning a little forward at the top.
  const double cx = 25.0 + 7.0 * (y - 40.0) / 190.0;
  const double nx = (x - cx) / 55.0, nz = z / 56.0;
  double d = (std::sqrt(std::sqrt(nx * nx * nx * nx + nz * nz * nz * nz)) - 1.0) * 52.0;
  d = std::max(d, -(y + 10.0));
  // The groove down the middle of the nape, between the neck muscles.
  if (x > 60.0 && std::fabs(z) < 20.0) {
    static constexpr double grooveA[3] = {86.5, 45.0, 0.0}, grooveB[3] = {91.2, 175.0, 0.0};
    d = SMax(d, -Cone(x, y, z, grooveA, grooveB, 8.0, 8.0), 6.0);
  }
  // Shoulders and the clavicles.
  if (168.0 - y < d + 30.0) {
    d = SMin(d, Ellipsoid(x - 25.0, y - 290.0, z, 95.0, 110.0, 200.0), 30.0);
    static constexpr double clavA[3] = {-12.0, 186.0, 14.0}, clavB[3] = {38.0, 176.0, 150.0};
    d = SMin(d, Cone(x, y, az, clavA, clavB, 7.0, 8.0), 12.0);
  }
  // Head: cranium, brow, cheekbones, face, jaw, ears.
  if (Len3(x - 10.0, y + 5.0, z) - 140.0 >= d + 28.0) return d;
  double h = Ellipsoid(x - 20.0, y + 31.0, z, 94.0, 88.0, 76.0);
  h = SMax(h, y - 15.0 - 0.1 * x, 22.0);  // skull base: the neck and face carry on below
  static constexpr double archA[3] = {-36.0, 13.0, 58.0}, archB[3] = {14.0, 16.0, 65.0};
  h = SMin(h, Cone(x, y, az, archA, archB, 3.5, 3.0), 12.0);              // zygomatic arch
  h = SMin(h, Ellipsoid(x + 28.0, y - 74.0, z, 40.0, 22.0, 42.0), 14.0);  // mandible
  static constexpr double ramusA[3] = {12.0, 34.0, 47.0}, ramusB[3] = {2.0, 84.0, 42.0};
  h = SMin(h, Cone(x, y, az, ramusA, ramusB, 9.0, 9.0), 14.0);
  const double faceBound = Len3(x + 40.0, y - 25.0, z) - 75.0;
  if (faceBound < std::max(h + 18.0, 7.0 - h)) {
    static constexpr double browA[3] = {-64.0, -17.0, 6.0}, browB[3] = {-56.0, -19.0, 46.0};
    h = SMin(h, Cone(x, y, az, browA, browB, 8.0, 7.0), 12.0);
    h = SMin(h, Ellipsoid(x + 40.0, y - 9.0, az - 44.0, 16.0, 12.0, 15.0), 14.0);  // cheekbone
    h = SMin(h, Ellipsoid(x + 42.0, y - 32.0, z, 32.0, 38.0, 47.0), 18.0);         // maxilla
    h = SMin(h, Ellipsoid(x + 64.0, y - 85.0, z, 10.0, 14.0, 19.0), 10.0);         // chin
    static constexpr double noseA[3] = {-64.0, -6.0, 0.0}, noseB[3] = {-75.0, 26.0, 0.0};
    h = SMin(h, Cone(x, y, z, noseA, noseB, 6.5, 8.0), 7.0);
    h = SMin(h, Ellipsoid(x + 69.0, y - 30.0, az - 10.0, 8.5, 7.0, 7.5), 6.0);  // alae
    // Lips, and the line where they meet.
    h = SMin(h, Ellipsoid(x + 70.0, y - 43.0, z, 5.5, 5.5, 20.0), 6.0);
    h = SMin(h, Ellipsoid(x + 68.0, y - 53.5, z, 5.5, 5.0, 17.0), 6.0);
    if (az < 24.0) {
      const double mx = x + 76.0 - 0.012 * z * z, my = y - 48.5;
      h = SMax(h, 0.7 - std::sqrt(mx * mx + my * my), 1.0);
    }
    // Eye sockets and the closed eyes.
    const double socket = Hollow(x + 59.0, y + 5.0, az - 33.0, 11.0, 12.0, 17.0);
    h = SMax(h, -socket, 7.0);
    const double eye = Ellipsoid(x + 56.0, y + 5.0, az - 33.0, 10.0, 11.5, 16.0);
    h = SMin(h, eye, 4.0);
    if (x < -56.0) {
      const double dz = az - 33.0;
      const double lidY = -0.5 - 0.012 * dz * dz;
      *lid = std::sqrt(eye * eye + (y - lidY) * (y - lidY)) - 0.6;
    }
  }
  // The ear, tilted back at the top and standing out behind.
  if (Len3(x - 33.0, y - 5.0, az - 72.0) - 38.0 < h + 4.0) {
    const double ex = x - 33.0 + 0.25 * (y - 5.0);
    const double ey = y - 5.0;
    const double ez = az - 73.0 - 0.35 * ex;
    double ear = Ellipsoid(ex, ey, ez, 14.0, 30.0, 5.0);
    ear = SMax(ear, -Hollow(ex + 2.5, ey - 7.0, ez - 5.0, 7.5, 10.0, 5.0), 2.5);   // concha
    ear = SMax(ear, -Hollow(ex - 1.5, ey + 6.0, ez - 4.6, 10.0, 20.0, 2.4), 1.5);  // scapha
    ear = SMin(ear, Len3(x - 20.0, y - 9.0, az - 68.0) - 4.0, 3.0);                // tragus
    h = SMin(h, ear, 4.0);
  }
  return SMin(d, h, 28.0);
}

// How much of the surface near head-frame point (x, y) is hair (short,
// dark) rather than skin, and how much eyebrow.
double HairAmount(double x, double y) {
  double line = -72.0 + 34.0 * Smooth(-42.0, 0.0, x);  // forehead to temple
  line += 58.0 * Smooth(52.0, 92.0, x);                // behind the ear, down to the nape
  return Smooth(line + 5.0, line - 5.0, y) * (1.0 - Smooth(150.0, 160.0, y));
}
double BrowAmount(double x, double y, double z) {
  const double az = std::fabs(z);
  const double archY = -16.5 - 0.004 * (az - 30.0) * (az - 30.0);
  return Smooth(-48.0, -54.0, x) * Smooth(4.0, 1.0, std::fabs(y - archY)) * Smooth(12.0, 16.0, az) *
         Smooth(50.0, 45.0, az);
}
// A fixed hash of a lattice cell to 0 .. 1, for the hair's grain.
double CellNoise(double x, double y, double z) {
  std::uint32_t h = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(x))) * 73856093u;
  h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(y))) * 19349663u;
  h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(z))) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xFFFFu) / 65535.0;
}

double Dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void Normalise(double v[3]) {
  const double l = Len3(v[0], v[1], v[2]);
  for (int i = 0; i < 3; ++i) v[i] /= l;
}

double ToneMap(double v) {
  return std::pow(1.0 - std::exp(-1.15 * std::max(v, 0.0)), 1.0 / 2.2);
}

// The 8 x 8 ordered dither, in steps of 1/64 of a level.
int Bayer(int x, int y) {
  static constexpr std::array<int, 64> m = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                                            12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                                            3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                                            15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};
  return m[static_cast<std::size_t>((y & 7) * 8 + (x & 7))];
}

constexpr double kStartZ = 700.0;  // model z in front of everything
constexpr double kSilhouetteReach = 8.0;

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] one picture's scene

struct HeadScene::Sample {
  double rgb[3] = {0, 0, 0};  // linear, before the cut-away
  bool hit = false;
  double w = 0.0;  // depth coordinate of the hit
  double light = 0.0;
  double ao = 1.0, shadow = 1.0;
};

HeadScene::HeadScene(const HeadPictureFile& shot) : shot_(shot) {
  const Approach a = shot.approach;
  layout_ = anatomy::LayOutApproach(a, false, shot.width, shot.height, anatomy::CropOffsets{}, shot.width,
                                    anatomy::kControlBandHeight + shot.height);
  anatomy::BuildVesselSet(anatomy::VesselSetOf(a), vessels_);
  const anatomy::ViewAngles view = anatomy::ApproachViewAngles(a);
  cosA_ = std::cos(static_cast<double>(view.alpha));
  sinA_ = std::sin(static_cast<double>(view.alpha));
  cosB_ = std::cos(static_cast<double>(view.beta));
  sinB_ = std::sin(static_cast<double>(view.beta));
  const double f = anatomy::ParallaxFactor(a);
  eyeShift_ = shot.eye == PictureEye::kLeft ? f : shot.eye == PictureEye::kRight ? -f : 0.0;

  // Each approach's model frame in the head's frame, and the patch of skin
  // the probe slides over, which follows the window's skin-depth rule.
  const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double fromFront[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  const double fromBehind[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
  const double(*axes)[3] = identity;
  const int group = anatomy::ApproachGroup(a);
  const anatomy::ProbeLimits lim = anatomy::ApproachGroupLimits(group);
  const double yOrigin = layout_.probeY - layout_.y0;
  constexpr double pad = 15.0;
  patch_ = {lim.pxMin - pad,
            lim.pxMax + pad,
            yOrigin + lim.pyMin - pad,
            yOrigin + lim.pyMax + pad,
            70.0,
            70.0,
            70.0,
            120.0,
            0,
            yOrigin};
  switch (a) {
    case Approach::kTemporal:
    case Approach::kTempPariet:
      break;
    case Approach::kOrbital:
      axes = fromFront;
      // The closed lids are small: the probe's flat patch keeps close to them.
      patch_.x0 += pad - 5.0;
      patch_.x1 -= pad - 5.0;
      patch_.y0 += pad - 5.0;
      patch_.y1 -= pad - 5.0;
      patch_.margin = 40.0;
      patch_.marginX0 = 20.0;  // towards the nose
      offset_[0] = 4.0;
      offset_[1] = -8.0;
      offset_[2] = 33.0;
      patch_.rule = 1;
      break;
    case Approach::kSuboccipital:
      axes = fromBehind;
      offset_[0] = 10.0;
      offset_[1] = 35.0;
      break;
    case Approach::kExtracranial:
      offset_[0] = 5.0;
      offset_[1] = 63.0;
      offset_[2] = 5.0;
      patch_.rule = 2;
      patch_.zFrom = 80.0;
      break;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) axes_[i][j] = axes[i][j];
  }

  // Lights in the camera's terms: key from the upper left in front, a cool
  // fill from the right, a rim from behind.
  double o[3], d[3];
  Ray(layout_.x0, layout_.y0, o, d);
  for (int i = 0; i < 3; ++i) toViewer_[i] = -d[i];
  double right[3] = {1.0 - toViewer_[0] * toViewer_[0], -toViewer_[0] * toViewer_[1],
                     -toViewer_[0] * toViewer_[2]};
  Normalise(right);
  const double* v = toViewer_;
  // Up on the picture: minus (viewer x right), model y being down.
  double up[3] = {-(v[1] * right[2] - v[2] * right[1]), -(v[2] * right[0] - v[0] * right[2]),
                  -(v[0] * right[1] - v[1] * right[0])};
  Normalise(up);
  const auto make = [&](double* out, double r, double u, double t) {
    for (int i = 0; i < 3; ++i) out[i] = r * right[i] + u * up[i] + t * v[i];
    Normalise(out);
  };
  make(key_, -0.5, 0.55, 0.68);
  make(fill_, 0.75, -0.1, 0.65);
  make(rim_, 0.55, 0.55, -0.62);
  BuildCutAway();
}

double HeadScene::PatchDepth(double x, double y, double* gx, double* gy) const {
  switch (patch_.rule) {
    case 1:
      *gx = 0.05;
      *gy = 0.0;
      return 210.0 + 0.05 * x;
    case 2:
      *gx = 0.0;
      *gy = 0.0;
      return 150.0;
    default: {
      // 210 + 0.3·px + (-0.32·py limited to 0 .. 80), the lower limit rounded.
      const double c = -0.32 * (y - patch_.yOrigin);
      const double root = std::sqrt(c * c + 16.0);
      const double lift = 0.5 * (c + root);
      *gx = 0.3;
      *gy = lift < 80.0 ? -0.32 * 0.5 * (1.0 + c / root) : 0.0;
      return 210.0 + 0.3 * x + std::min(lift, 80.0);
    }
  }
}

double HeadScene::Field(double x, double y, double z, bool forMarching) const {
  double h[3];
  for (int i = 0; i < 3; ++i) {
    h[i] = (axes_[i][0] * x + axes_[i][1] * y + axes_[i][2] * z) / 3.0 + offset_[i];
  }
  double lid = 0.0;
  const double base = BodyMm(h[0], h[1], h[2], &lid) * 3.0;
  const auto carveLid = [lid](double d) { return lid < 4.0 ? SMax(d, -lid * 3.0, 3.0) : d; };
  const Patch& p = patch_;
  const double wx = Smooth(p.x0 - p.marginX0, p.x0, x) * (1.0 - Smooth(p.x1, p.x1 + p.margin, x));
  const double wy = Smooth(p.y0 - p.marginY0, p.y0, y) * (1.0 - Smooth(p.y1, p.y1 + p.margin, y));
  const double wz = Smooth(p.zFrom - 40.0, p.zFrom, z);
  const double weight = wx * wy * wz;
  if (weight <= 0.0) return carveLid(base);
  // The probe's skin as a height field, its distance along its normal.
  double gx = 0.0, gy = 0.0;
  const double z0 = PatchDepth(x, y, &gx, &gy);
  const double skin = (z - z0) / std::sqrt(1.0 + gx * gx + gy * gy);
  // Round the drag range the patch may lift the skin gently but dents it
  // only close by, so the skull keeps its shape beyond.
  const double w2 = weight * weight;
  double d = base + (skin < base ? weight : w2 * w2) * (skin - base);
  // Where the blend changes, its field can change faster than distance:
  // slow the ray down there (the surface is the same).
  if (forMarching && weight < 1.0) {
    const double rampX = x < p.x0 ? p.marginX0 : p.margin;
    const double rampY = y < p.y0 ? p.marginY0 : p.margin;
    const double slope = 1.5 * (1.0 / rampX + 1.0 / rampY + 1.0 / 40.0);
    d /= std::min(1.0 + std::fabs(skin - base) * slope, 12.0);
  }
  return carveLid(d);
}

double HeadScene::Distance(double x, double y, double z) const {
  return Field(x, y, z, false);
}

double HeadScene::BodyDistance(const ModelPoint& p) const {
  return Distance(p.x, p.y, p.z);
}

double HeadScene::DepthCoordinate(const ModelPoint& p) const {
  return p.z * cosB_ - p.y * sinB_ - p.x * sinA_ - 180.0;
}
double HeadScene::ScreenX(const ModelPoint& p) const {
  return layout_.x0 + p.x * cosA_ + p.z * sinA_ + eyeShift_ * DepthCoordinate(p);
}
double HeadScene::ScreenY(const ModelPoint& p) const {
  return layout_.y0 + p.y * cosB_ + p.z * sinB_;
}

// The model line that this eye sees at the client point, as origin and unit
// direction (into the picture).
void HeadScene::Ray(double clientX, double clientY, double o[3], double d[3]) const {
  const double ef = eyeShift_;
  const double ay = (clientY - layout_.y0) / cosB_;
  const double by = -sinB_ / cosB_;
  const double k = cosA_ - ef * sinA_;
  const double ax = (clientX - layout_.x0 + 180.0 * ef + ef * sinB_ * ay) / k;
  const double bx = (-sinA_ - ef * cosB_ + ef * sinB_ * by) / k;
  o[0] = ax + bx * kStartZ;
  o[1] = ay + by * kStartZ;
  o[2] = kStartZ;
  d[0] = -bx;
  d[1] = -by;
  d[2] = -1.0;
  Normalise(d);
}

bool HeadScene::March(const double o[3], const double d[3], double out[3]) const {
  double t = 0.0, last = 0.0;
  for (int i = 0; i < 320 && t < 2.0 * kStartZ; ++i) {
    const double p[3] = {o[0] + d[0] * t, o[1] + d[1] * t, o[2] + d[2] * t};
    const double dist = Field(p[0], p[1], p[2], true);
    if (dist < 0.08) {
      if (dist < -0.08 && t > last) {
        // A step went through the skin: find it again between the last
        // point outside and this one.
        double lo = last, hi = t;
        for (int k = 0; k < 12; ++k) {
          const double mid = 0.5 * (lo + hi);
          const double q = Field(o[0] + d[0] * mid, o[1] + d[1] * mid, o[2] + d[2] * mid, true);
          (q > 0.0 ? lo : hi) = mid;
        }
        t = hi;
      }
      for (int j = 0; j < 3; ++j) out[j] = o[j] + d[j] * t;
      return true;
    }
    last = t;
    t += dist > 30.0 ? dist : dist > 4.0 ? dist * 0.92 : dist * 0.8;
  }
  return false;
}

HeadScene::SkinHit HeadScene::CastSkinRay(double clientX, double clientY) const {
  double o[3], d[3], p[3];
  Ray(clientX, clientY, o, d);
  SkinHit hit;
  if (March(o, d, p)) {
    hit.hit = true;
    hit.at = {p[0], p[1], p[2]};
  }
  return hit;
}

void HeadScene::Occlude(const double p[3], const double n[3], double* aoOut, double* shadowOut) const {
  // Occlusion from three steps along the normal.
  double occ = 0.0, weight = 1.0;
  for (double hgt : {5.0, 14.0, 32.0}) {
    const double dist = Distance(p[0] + n[0] * hgt, p[1] + n[1] * hgt, p[2] + n[2] * hgt);
    occ += weight * std::max(hgt - dist, 0.0) / hgt;
    weight *= 0.7;
  }
  *aoOut = Clamp01(1.0 - 0.55 * occ);

  // Soft shadow towards the key light.
  double shadow = 1.0;
  const double nl = Dot(n, key_);
  if (nl > -0.3) {
    double t = 3.0;
    for (int i = 0; i < 11 && t < 260.0; ++i) {
      const double q[3] = {p[0] + n[0] * 1.5 + key_[0] * t, p[1] + n[1] * 1.5 + key_[1] * t,
                           p[2] + n[2] * 1.5 + key_[2] * t};
      const double h = Distance(q[0], q[1], q[2]);
      shadow = std::min(shadow, 6.0 * h / t);
      if (shadow < 0.01) break;
      t += std::clamp(h, 6.0, 42.0);
    }
    shadow = Smooth(0.0, 1.0, shadow);
  } else {
    shadow = 0.0;
  }
  *shadowOut = shadow;
}

HeadScene::Sample HeadScene::Shade(double clientX, double clientY, const Sample* centre) const {
  Sample s;
  double o[3], d[3], p[3];
  Ray(clientX, clientY, o, d);
  if (!March(o, d, p)) {
    // A dark backdrop, a little lighter behind the head.
    const double dx = clientX - shot_.width * 0.5;
    const double dy = clientY - anatomy::kControlBandHeight - shot_.height * 0.45;
    const double glow = 0.02 * std::exp(-(dx * dx + dy * dy) / (2.0 * 260.0 * 260.0));
    s.rgb[0] = 0.008 + glow;
    s.rgb[1] = 0.010 + glow;
    s.rgb[2] = 0.014 + glow * 1.3;
    return s;
  }
  s.hit = true;
  s.w = DepthCoordinate({p[0], p[1], p[2]});
  // Normal by the tetrahedron of differences.
  const double e = 0.3;
  const double k1 = Distance(p[0] + e, p[1] - e, p[2] - e), k2 = Distance(p[0] - e, p[1] - e, p[2] + e);
  const double k3 = Distance(p[0] - e, p[1] + e, p[2] - e), k4 = Distance(p[0] + e, p[1] + e, p[2] + e);
  double n[3] = {k1 - k2 - k3 + k4, -k1 - k2 + k3 + k4, -k1 + k2 - k3 + k4};
  Normalise(n);

  // Occlusion and the key light's soft shadow; the extra rays of an edge
  // pixel take its centre's.
  if (centre != nullptr && centre->hit) {
    s.ao = centre->ao;
    s.shadow = centre->shadow;
  } else {
    Occlude(p, n, &s.ao, &s.shadow);
  }
  const double ao = s.ao;
  const double shadow = s.shadow;
  const double nl = Dot(n, key_);

  // Skin: wrapped diffuse with a red scatter where the light wraps round,
  // soft speculars and a rim; tones kept light in green and blue so that the
  // cyan eye sees as much of the face as the red one.
  double head[3];
  for (int i = 0; i < 3; ++i) {
    head[i] = (axes_[i][0] * p[0] + axes_[i][1] * p[1] + axes_[i][2] * p[2]) / 3.0 + offset_[i];
  }
  const double hair = std::max(HairAmount(head[0], head[1]), 0.85 * BrowAmount(head[0], head[1], head[2]));
  const double grain = 0.85 + 0.15 * CellNoise(head[0] * 1.5, head[1] * 1.5, head[2] * 1.5) +
                       0.15 * CellNoise(head[0] * 4.0 + 0.5, head[1] * 4.0 + 0.5, head[2] * 4.0 + 0.5);
  const double skinAlbedo[3] = {0.60, 0.385, 0.29};
  const double hairAlbedo[3] = {0.060 * grain, 0.040 * grain, 0.028 * grain};
  // A little more blood in the cheeks, the lids and the thin ears.
  const double cheek = std::exp(
      -(std::pow(head[0] + 45.0, 2) + std::pow(head[1] - 14.0, 2) + std::pow(std::fabs(head[2]) - 42.0, 2)) /
      (2.0 * 14.0 * 14.0));
  const double ear =
      Smooth(60.0, 68.0, std::fabs(head[2])) * Smooth(40.0, 30.0, Len3(head[0] - 33.0, head[1] - 5.0, 0.0));
  const double blush = 0.6 * cheek + 0.8 * ear;
  double albedo[3];
  const double blood[3] = {0.035, -0.012, -0.010};
  for (int i = 0; i < 3; ++i) {
    albedo[i] = skinAlbedo[i] + blood[i] * blush + (hairAlbedo[i] - skinAlbedo[i] - blood[i] * blush) * hair;
  }
  const double wrap = 0.35;
  const double lambert = std::max(nl, 0.0);
  const double wrapped = std::max((nl + wrap) / (1.0 + wrap), 0.0);
  const double diffuse = wrapped * (0.35 + 0.65 * shadow);
  const double scatter = std::max(wrapped - lambert, 0.0) * (0.4 + 0.6 * shadow);
  const double fillL = std::max((Dot(n, fill_) + 0.3) / 1.3, 0.0);
  const double rimL = std::max(Dot(n, rim_), 0.0);
  const double nv = std::max(Dot(n, toViewer_), 0.0);
  double hv[3] = {key_[0] + toViewer_[0], key_[1] + toViewer_[1], key_[2] + toViewer_[2]};
  Normalise(hv);
  const double fresnel = 0.04 + 0.96 * std::pow(1.0 - nv, 5.0);
  const double nh = std::max(Dot(n, hv), 0.0);
  const double specular = ((0.05 + 0.25 * fresnel) * std::pow(nh, 22.0) * (1.0 - hair) +
                           0.022 * grain * std::pow(nh, 8.0) * hair) *
                          shadow;
  const double keyC[3] = {1.05, 0.98, 0.90}, fillC[3] = {0.22, 0.26, 0.34}, skyC[3] = {0.08, 0.09, 0.11};
  const double scatterC[3] = {0.30, 0.06, 0.035}, rimC[3] = {0.30, 0.34, 0.42};
  const double edge = std::pow(1.0 - nv, 3.0) * 0.10 * ao;
  for (int i = 0; i < 3; ++i) {
    s.rgb[i] = albedo[i] * (keyC[i] * diffuse + fillC[i] * fillL * ao + skyC[i] * ao) +
               scatterC[i] * scatter * (1.0 - hair) + keyC[i] * specular +
               rimC[i] * (rimL * 0.6 * ao + edge) * (1.0 - 0.7 * hair);
  }
  s.light = diffuse;
  return s;
}

// ---------------------------------------------------------------------------
// [SECTION] the cut-away

void HeadScene::BuildCutAway() {
  const int w = shot_.width, h = shot_.height;
  const double band = anatomy::kControlBandHeight;
  struct Capsule {
    double ax, ay, bx, by, r;
    double minX, maxX, minY, maxY;
  };
  std::vector<Capsule> caps;
  const ModelPoint none{};
  (void)none;
  for (int v = 0; v < vessels_.count; ++v) {
    const anatomy::VesselPolyline& line = vessels_.vessels[static_cast<std::size_t>(v)];
    for (int k = 0; k < line.count; ++k) {
      const anatomy::VesselPoint& a = line.points[static_cast<std::size_t>(k)];
      const anatomy::VesselPoint& b = line.points[static_cast<std::size_t>(std::min(k + 1, line.count - 1))];
      const double pax = layout_.x0 + a.x * cosA_ + a.z * sinA_, pay = layout_.y0 + a.y * cosB_ + a.z * sinB_;
      const double pbx = layout_.x0 + b.x * cosA_ + b.z * sinA_, pby = layout_.y0 + b.y * cosB_ + b.z * sinB_;
      Capsule c{pax, pay - band, pbx, pby - band, 30.0 * std::max(a.r, b.r) + kVesselMargin, 0, 0, 0, 0};
      const double reach = c.r + 16.0;
      c.minX = std::min(c.ax, c.bx) - reach;
      c.maxX = std::max(c.ax, c.bx) + reach;
      c.minY = std::min(c.ay, c.by) - reach;
      c.maxY = std::max(c.ay, c.by) + reach;
      caps.push_back(c);
    }
  }
  const anatomy::PixelRect& area = layout_.probeArea;
  const double rx0 = area.left, rx1 = area.right, ry0 = area.top - band, ry1 = area.bottom - band;
  const bool bandOnly = shot_.approach == Approach::kSuboccipital;
  const double vy0 = layout_.vesselArea.top - band, vy1 = layout_.vesselArea.bottom - band;
  cut_.assign(static_cast<std::size_t>(w) * h, 60.0f);
  constexpr double corner = 18.0, grow = 6.0, soft = 12.0;
  for (int y = 0; y < h; ++y) {
    const double py = y + 0.5;
    for (int x = 0; x < w; ++x) {
      const double px = x + 0.5;
      // The probe area, a little larger, with round corners.
      const double qx = std::fabs(px - 0.5 * (rx0 + rx1)) - (0.5 * (rx1 - rx0) + grow - corner);
      const double qy = std::fabs(py - 0.5 * (ry0 + ry1)) - (0.5 * (ry1 - ry0) + grow - corner);
      double d = std::sqrt(std::max(qx, 0.0) * std::max(qx, 0.0) + std::max(qy, 0.0) * std::max(qy, 0.0)) +
                 std::min(std::max(qx, qy), 0.0) - corner;
      double dv = 1e9;
      for (const Capsule& c : caps) {
        if (px < c.minX || px > c.maxX || py < c.minY || py > c.maxY) continue;
        const double bx = c.bx - c.ax, by = c.by - c.ay;
        const double l2 = bx * bx + by * by;
        const double t = l2 > 1e-9 ? Clamp01(((px - c.ax) * bx + (py - c.ay) * by) / l2) : 0.0;
        const double ex = px - c.ax - bx * t, ey = py - c.ay - by * t;
        const double di = std::sqrt(ex * ex + ey * ey) - c.r;
        dv = dv > 1e8 ? di : SMin(dv, di, soft);
      }
      if (bandOnly && dv < 1e8) {
        // Beneath the occiput the vessels show only through their band.
        dv = std::max(dv, std::max(vy0 - 8.0 - py, py - vy1 - 8.0));
      }
      if (dv < 1e8) d = SMin(d, dv, soft);
      cut_[static_cast<std::size_t>(y) * w + x] = static_cast<float>(std::clamp(d, -200.0, 60.0));
    }
  }
}

double HeadScene::CutAt(double px, double py, double* gx, double* gy) const {
  const int w = shot_.width, h = shot_.height;
  const auto at = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return static_cast<double>(cut_[static_cast<std::size_t>(y) * w + x]);
  };
  const double fx = px - 0.5, fy = py - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
  const double tx = fx - x0, ty = fy - y0;
  const double a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  if (gx != nullptr) *gx = (b - a) * (1.0 - ty) + (d - c) * ty;
  if (gy != nullptr) *gy = (c - a) * (1.0 - tx) + (d - b) * tx;
  return (a * (1.0 - tx) + b * tx) * (1.0 - ty) + (c * (1.0 - tx) + d * tx) * ty;
}

double HeadScene::CutAwayDistance(double clientX, double clientY) const {
  const SkinHit hit = CastSkinRay(clientX, clientY);
  if (!hit.hit) return 60.0;
  // The cut lies in the skin: it moves with the skin's parallax.
  const double cx = clientX - eyeShift_ * DepthCoordinate(hit.at);
  return CutAt(cx, clientY - anatomy::kControlBandHeight, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// [SECTION] rendering

namespace {

// The cut-away over one sample: a bone rim round a dark cavity, fading out
// at the body's outline (silhouette: distance in pixels from it).
void CutAway(double rgb[3], double cut, double gx, double gy, double silhouette) {
  const double fade = Smooth(1.5, 5.0, silhouette);
  const double inside = Smooth(1.0, -1.0, cut) * fade;
  if (inside <= 0.0) {
    // A faint shadow on the skin just outside the cut.
    const double s = 1.0 - 0.25 * Smooth(6.0, 0.0, cut) * fade;
    for (int i = 0; i < 3; ++i) rgb[i] *= s;
    return;
  }
  constexpr double rimWidth = 5.0;
  const double depth = -cut;
  const double gl = std::sqrt(gx * gx + gy * gy);
  // Lit from the upper left: the rim's far side catches the light.
  const double facing = gl > 1e-6 ? (-gx * 0.6 + -gy * 0.8) / gl : 0.0;
  const double profile = std::sin(std::clamp(depth / rimWidth, 0.0, 1.0) * 3.14159265358979);
  const double boneShade = 0.32 + 0.28 * profile + 0.22 * facing * (1.0 - 0.5 * profile);
  const double bone[3] = {0.62 * boneShade, 0.55 * boneShade, 0.42 * boneShade};
  const double deep = Smooth(rimWidth + 4.0, rimWidth + 40.0, depth);
  // Under the rim the hole's wall: in shadow below the lit side, catching
  // some light on the far side.
  const double wall = 1.0 - Smooth(rimWidth, rimWidth + 16.0, depth);
  const double shade = (1.0 - 0.6 * std::max(facing, 0.0) * wall);
  const double lit = 0.05 * std::max(-facing, 0.0) * wall;
  const double cavity[3] = {(0.010 + 0.012 * deep) * shade + lit, (0.008 + 0.006 * deep) * shade + 0.7 * lit,
                            (0.009 + 0.006 * deep) * shade + 0.6 * lit};
  const double toCavity = Smooth(rimWidth - 1.2, rimWidth + 1.2, depth);
  for (int i = 0; i < 3; ++i) {
    const double inner = bone[i] + (cavity[i] - bone[i]) * toCavity;
    rgb[i] += (inner - rgb[i]) * inside;
  }
}

template <typename Fn>
void ForRows(int threads, int begin, int end, const Fn& fn) {
  const int n = std::max(1, std::min(threads, end - begin));
  if (n <= 1) {
    for (int y = begin; y < end; ++y) fn(y);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(n));
  for (int t = 0; t < n; ++t) {
    pool.emplace_back([&, t] {
      for (int y = begin + t; y < end; y += n) fn(y);
    });
  }
  for (std::thread& th : pool) th.join();
}

}  // namespace

Bytes HeadScene::Render(int threads, int rowBegin, int rowEnd) const {
  const int w = shot_.width, h = shot_.height;
  if (rowEnd < 0 || rowEnd > h) rowEnd = h;
  rowBegin = std::clamp(rowBegin, 0, rowEnd);
  const double band = anatomy::kControlBandHeight;
  const int reach = static_cast<int>(kSilhouetteReach) + 2;
  const int firstBegin = std::max(0, rowBegin - reach), firstEnd = std::min(h, rowEnd + reach);
  const auto index = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };

  // 1. One ray through every pixel centre.
  std::vector<Sample> first(static_cast<std::size_t>(w) * h);
  ForRows(threads, firstBegin, firstEnd, [&](int y) {
    for (int x = 0; x < w; ++x) first[index(x, y)] = Shade(x + 0.5, y + 0.5 + band);
  });

  // 2. Distance from the outline, the cut-away, and the shown colour.
  const int secondBegin = std::max(0, rowBegin - 1), secondEnd = std::min(h, rowEnd + 1);
  std::vector<float> silhouette(static_cast<std::size_t>(w) * h, static_cast<float>(kSilhouetteReach));
  std::vector<std::array<float, 3>> shown(static_cast<std::size_t>(w) * h);
  const auto composite = [&](const Sample& s, double clientX, double clientY, double sil, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = s.rgb[i];
    if (!s.hit) return;
    double gx = 0.0, gy = 0.0;
    const double cut = CutAt(clientX - eyeShift_ * s.w, clientY - band, &gx, &gy);
    if (cut < 8.0) CutAway(out, cut, gx, gy, sil);
  };
  ForRows(threads, secondBegin, secondEnd, [&](int y) {
    const int r = static_cast<int>(kSilhouetteReach);
    for (int x = 0; x < w; ++x) {
      const Sample& s = first[index(x, y)];
      double sil = kSilhouetteReach;
      if (s.hit && CutAt(x + 0.5 - eyeShift_ * s.w, y + 0.5, nullptr, nullptr) < 8.0) {
        for (int dy = -r; dy <= r; ++dy) {
          const int yy = y + dy;
          if (yy < 0 || yy >= h) continue;
          for (int dx = -r; dx <= r; ++dx) {
            const int xx = x + dx;
            if (xx < 0 || xx >= w || first[index(xx, yy)].hit) continue;
            sil = std::min(sil, std::sqrt(static_cast<double>(dx * dx + dy * dy)) - 0.5);
          }
        }
      }
      silhouette[index(x, y)] = static_cast<float>(sil);
      double c[3];
      composite(s, x + 0.5, y + 0.5 + band, sil, c);
      shown[index(x, y)] = {static_cast<float>(ToneMap(c[0])), static_cast<float>(ToneMap(c[1])),
                            static_cast<float>(ToneMap(c[2]))};
    }
  });

  // 3. Edges (outlines, lid line, cut-away rim) get four more rays.
  Bytes out(static_cast<std::size_t>(w) * (rowEnd - rowBegin) * 3);
  ForRows(threads, rowBegin, rowEnd, [&](int y) {
    for (int x = 0; x < w; ++x) {
      const std::array<float, 3>& c = shown[index(x, y)];
      bool edge = false;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const int xx = x + dx, yy = y + dy;
        if (xx < 0 || xx >= w || yy < 0 || yy >= h) continue;
        const std::array<float, 3>& o = shown[index(xx, yy)];
        if (first[index(xx, yy)].hit != first[index(x, y)].hit || std::fabs(o[0] - c[0]) > 0.06f ||
            std::fabs(o[1] - c[1]) > 0.06f || std::fabs(o[2] - c[2]) > 0.06f) {
          edge = true;
          break;
        }
      }
      double lin[3];
      composite(first[index(x, y)], x + 0.5, y + 0.5 + band, silhouette[index(x, y)], lin);
      if (edge) {
        static constexpr double offsets[4][2] = {
            {-0.375, -0.125}, {0.125, -0.375}, {0.375, 0.125}, {-0.125, 0.375}};
        for (const auto& off : offsets) {
          const double cx = x + 0.5 + off[0], cy = y + 0.5 + off[1] + band;
          double more[3];
          composite(Shade(cx, cy, &first[index(x, y)]), cx, cy, silhouette[index(x, y)], more);
          for (int i = 0; i < 3; ++i) lin[i] += more[i];
        }
        for (double& v : lin) v /= 5.0;
      }
      const double dither = (Bayer(x, y) + 0.5) / 64.0;
      for (int i = 0; i < 3; ++i) {
        const double v = ToneMap(lin[i]) * 255.0 + dither;
        out[(static_cast<std::size_t>(y - rowBegin) * w + x) * 3 + i] =
            static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
      }
    }
  });
  return out;
}

}  // namespace sonavi::assets
