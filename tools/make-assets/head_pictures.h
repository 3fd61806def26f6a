#pragma once

// The head pictures behind the 3D insonation window, ray traced from a small
// signed-distance model of a head, neck and shoulders. Each picture is seen
// through the window's own camera: a model point (x, y, z) of the approach
// lands on the picture where the window projects it (view origin at crop 0,
// picture drawn at client y 24), sheared by +w·f for the left eye's picture,
// -w·f for the right eye's and not at all for the centre view, so that the
// picture's parallax matches that of the drawn vessels. Around the probe area
// and every projected vessel the skin is cut away (a bone rim round a dark
// cavity), so the vessels read as lying inside.
//
// Units: model units as the window's (one picture pixel, a third of a
// millimetre). Pictures show the head from its left side; the window mirrors
// them for the right.
//
// [SECTION] the pictures
// [SECTION] one picture's scene

#include <string>
#include <vector>

#include "anatomy/insonation_geometry.h"
#include "anatomy/window_layout.h"
#include "image_files.h"

namespace sonavi::assets {

// ---------------------------------------------------------------------------
// [SECTION] the pictures

// Which eye a picture is for: its shift of a point with depth coordinate w.
enum class PictureEye { kLeft, kCentre, kRight };

struct HeadPictureFile {
  std::string path;  // under the output folder
  anatomy::Approach approach;
  PictureEye eye;
  int width;
  int height;
};

// The eleven approach pictures (mono pictures double as eye pictures).
const std::vector<HeadPictureFile>& HeadPictureFiles();

struct ModelPoint {
  double x = 0.0, y = 0.0, z = 0.0;
};

// ---------------------------------------------------------------------------
// [SECTION] one picture's scene

class HeadScene {
 public:
  explicit HeadScene(const HeadPictureFile& shot);

  // Rows [rowBegin, rowEnd) of the picture, top-down, 3 bytes (R, G, B) per
  // pixel, on up to threads threads. The same bytes at any thread count and
  // for any band of rows as for the whole picture.
  Bytes Render(int threads, int rowBegin = 0, int rowEnd = -1) const;

  // ---- single rays, at a client point with the picture at (0, 24), crop 0
  struct SkinHit {
    bool hit = false;
    ModelPoint at;  // where the ray meets the skin, model units
  };
  // The ray of this picture's eye through the client point, against the skin
  // (the cut-away left out).
  SkinHit CastSkinRay(double clientX, double clientY) const;
  // Signed distance in pixels from the edge of the cut-away as this picture
  // shows it at the client point: negative inside.
  double CutAwayDistance(double clientX, double clientY) const;
  // Signed distance in model units of the model point from the skin of the
  // head and neck: negative inside.
  double BodyDistance(const ModelPoint& p) const;

  // ---- the window's camera for this picture
  // Client point of a model point (left side, crop 0) with this eye's shift.
  double ScreenX(const ModelPoint& p) const;
  double ScreenY(const ModelPoint& p) const;
  // The window's depth coordinate w (offset -180 included).
  double DepthCoordinate(const ModelPoint& p) const;
  double EyeShift() const { return eyeShift_; }  // +f, 0 or -f

  const anatomy::ApproachLayout& Layout() const { return layout_; }
  const anatomy::VesselSet& Vessels() const { return vessels_; }
  const HeadPictureFile& Shot() const { return shot_; }

  // The vessels' cut-away radius beyond their own, in pixels.
  static constexpr double kVesselMargin = 15.0;

  struct Sample;  // one ray's shading, defined in the source

 private:
  struct Patch {
    double x0, x1, y0, y1;  // model rectangle
    double margin;
    double marginX0;  // below x0
    double marginY0;  // above y0
    double zFrom;     // applies only at z above this
    int rule;         // 0 temporal family and suboccipital, 1 orbital, 2 extracranial
    double yOrigin;   // model y of py = 0
  };

  double Distance(double x, double y, double z) const;
  // forMarching: slowed where the probe's patch blends in, so that a ray
  // never steps through the skin there.
  double Field(double x, double y, double z, bool forMarching) const;
  // The skin-depth rule's z at (x, y), and its slopes.
  double PatchDepth(double x, double y, double* gx, double* gy) const;
  void Ray(double clientX, double clientY, double o[3], double d[3]) const;
  bool March(const double o[3], const double d[3], double out[3]) const;
  // centre: the pixel's centre ray, whose occlusion and shadow an edge's
  // extra rays share.
  Sample Shade(double clientX, double clientY, const Sample* centre = nullptr) const;
  void Occlude(const double p[3], const double n[3], double* ao, double* shadow) const;
  void BuildCutAway();
  double CutAt(double px, double py, double* gx, double* gy) const;

  HeadPictureFile shot_;
  anatomy::ApproachLayout layout_;
  anatomy::VesselSet vessels_;
  double cosA_ = 1, sinA_ = 0, cosB_ = 1, sinB_ = 0;
  double eyeShift_ = 0.0;
  // Model frame to the head's frame (millimetres): p_head = A·p/3 + offset.
  double axes_[3][3] = {};
  double offset_[3] = {};
  Patch patch_{};
  // Light directions in model units, towards the lights.
  double key_[3] = {}, fill_[3] = {}, rim_[3] = {}, toViewer_[3] = {};
  // The cut-away's signed distance at picture pixel centres.
  std::vector<float> cut_;
};

// Z_RESTORE.BMP: 400 x 480 black.
Bytes DrawRestoreBitmap();

}  // namespace sonavi::assets
