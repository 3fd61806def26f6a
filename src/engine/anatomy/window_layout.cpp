/*
 * Turns an approach, a side and a client size into the numbers the window draws with. The crop
 * comes first, because LayOutApproach subtracts it from the positions it derives for the view
 * origin, the clip rectangles and the save-under area. Both functions depend on their arguments
 * alone and keep no state.
 */
#include "anatomy/window_layout.h"

#include <algorithm>

namespace sonavi::anatomy {

CropOffsets ComputeCropOffsets(Approach a, int clientWidth, int clientHeight) {
  CropOffsets crop;
  // Each approach keeps the part of its picture around the probe site.
  if (a == Approach::kSuboccipital) {
    crop.vertical = 80;
  } else if (clientHeight < kDefaultPictureHeight) {
    const int k = a == Approach::kOrbital ? 8 : a == Approach::kTempPariet ? 11 : 10;
    // Takes k elevenths of the missing height off the top. A client height of 240 misses 300 rows,
    // so Temporal crops 300 * 10 / 11 = 272 in integer division.
    crop.vertical = (kDefaultPictureHeight - clientHeight) * k / 11;
  }
  if (clientWidth < kDefaultPictureWidth) {
    int d = 5;
    switch (a) {
      case Approach::kTemporal:
        d = 4;
        break;
      case Approach::kTempPariet:
        d = 1;
        break;
      case Approach::kOrbital:
        d = 6;
        break;
      default:
        break;
    }
    // Takes d tenths of the missing width off the left; 5 keeps the middle. A width of 480 misses
    // 160 columns, so Temporal crops 64.
    crop.horizontal = (kDefaultPictureWidth - clientWidth) * d / 10;
  }
  return crop;
}

namespace {

int Trunc(float v) {
  return TruncToInt(v);
}

}  // namespace

ApproachLayout LayOutApproach(Approach a, bool right, int pictureWidth, int pictureHeight, CropOffsets crop,
                              int clientWidth, int clientHeight) {
  ApproachLayout layout;
  const float c = static_cast<float>(crop.horizontal);
  // Client y of the picture's top row, negative once the crop exceeds the control band.
  const float t = static_cast<float>(kControlBandHeight - crop.vertical);
  const float halfW = pictureWidth / 2.0f;
  const float ph = static_cast<float>(pictureHeight);
  float& x0 = layout.x0;
  float& y0 = layout.y0;
  PixelRect& area = layout.probeArea;

  switch (a) {
    case Approach::kTemporal:
      // The two sides mirror each other about the picture's middle: 640 pixels wide and uncropped,
      // x0 is 376 for right and 264 for left.
      x0 = right ? halfW + 56 - c : halfW - 56 - c;
      y0 = t + ph - 168;
      area = right ? PixelRect{Trunc(x0 - 124), Trunc(y0 - 120), Trunc(x0 + 40), Trunc(y0 - 28)}
                   : PixelRect{Trunc(x0 - 40), Trunc(y0 - 120), Trunc(x0 + 124), Trunc(y0 - 28)};
      break;
    case Approach::kTempPariet:
      x0 = right ? halfW + 60 - c : halfW - 60 - c;
      y0 = t + ph - 172;
      area = right ? PixelRect{Trunc(x0 - 128), Trunc(y0 - 116), Trunc(x0 + 100), Trunc(y0 + 7)}
                   : PixelRect{Trunc(x0 - 100), Trunc(y0 - 116), Trunc(x0 + 128), Trunc(y0 + 7)};
      break;
    case Approach::kOrbital:
      x0 = right ? halfW - 50 - c : halfW + 50 - c;
      y0 = t + ph - 194;
      area = {Trunc(x0 - 50), Trunc(y0 - 128), Trunc(x0 + 50), Trunc(y0 + 10)};
      break;
    case Approach::kSuboccipital:
      x0 = halfW - c;
      y0 = t + static_cast<float>(pictureHeight / 2) - 65;
      area = {Trunc(x0 - 120), Trunc(t + 156), Trunc(x0 + 120), Trunc(y0 + 60)};
      break;
    case Approach::kExtracranial:
      x0 = right ? halfW + 64 - c : halfW - 64 - c;
      y0 = t + ph - 535;
      area = {Trunc(x0 - 120), Trunc(y0 + 40), Trunc(x0 + 120), clientHeight};
      break;
  }
  // Only the left and top edges are clamped here; right and bottom may lie beyond the client area.
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, kControlBandHeight);
  // The neck pictures put the probe's skin line 210 pixels below the origin.
  layout.probeY = a == Approach::kExtracranial ? y0 + 210 : y0;

  // Suboccipital vessels show only through the band of the foramen magnum.
  layout.vesselArea = a == Approach::kSuboccipital
                          ? PixelRect{0, Trunc(t + 156), clientWidth, Trunc(t + 186)}
                          : PixelRect{0, kControlBandHeight, clientWidth, clientHeight};

  PixelRect& save = layout.saveUnder;
  save.left = Trunc(x0) - 200;
  if (a == Approach::kTempPariet) save.left = right ? Trunc(x0) - 128 : 0;
  save.left = std::max(save.left, 0);
  save.top = std::max(Trunc(layout.probeY) - 200, kControlBandHeight);
  // The size is fixed, so clamping the left or top edge shifts the rectangle instead of shrinking
  // it: an x0 of 150 gives left 0 and right 400.
  save.right = save.left + kSaveUnderWidth;
  save.bottom = save.top + kSaveUnderHeight;
  return layout;
}

}  // namespace sonavi::anatomy
