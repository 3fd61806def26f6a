#pragma once

// Layout arithmetic of the 3D window: the crop of the approach picture for a
// client area, the view origin and the probe's y origin, the rectangle the
// probe and beam are clipped to, and the save-under area behind the probe.
// All in client-area pixels; the picture area starts below the control band.

#include "anatomy/insonation_geometry.h"

namespace sonavi::anatomy {

inline constexpr int kControlBandHeight = 24;

// Every approach picture is drawn at this size (the stereo pair too); the crop
// fractions below are relative to it. The picture generator draws to it.
inline constexpr int kDefaultPictureWidth = 640;
inline constexpr int kDefaultPictureHeight = 540;

// A window wider than this is narrowed to it.
inline constexpr int kMaxClientWidth = 640;

inline constexpr int kSaveUnderWidth = 400;
inline constexpr int kSaveUnderHeight = 480;

struct CropOffsets {
  int horizontal = 0;
  int vertical = 0;
};

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct ApproachLayout {
  float x0 = 0.0f, y0 = 0.0f;  // view origin
  float probeY = 0.0f;         // the probe's y origin
  PixelRect probeArea;         // beam and probe drawing is clipped to it
  PixelRect vesselArea;        // vessel drawing is clipped to it
  PixelRect saveUnder;         // screen area saved behind the probe
};

// Picture crop for a client area of clientWidth x clientHeight.
CropOffsets ComputeCropOffsets(Approach a, int clientWidth, int clientHeight);

// Where approach a's picture of pictureWidth x pictureHeight puts the view
// origin, the probe and its clip areas in a client area of the given size.
ApproachLayout LayOutApproach(Approach a, bool right, int pictureWidth, int pictureHeight, CropOffsets crop,
                              int clientWidth, int clientHeight);

}  // namespace sonavi::anatomy
