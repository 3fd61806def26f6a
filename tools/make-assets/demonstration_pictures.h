#pragma once

// The Doppler demonstrations' pictures: the blank instrument face the
// pulsed-wave animation draws on (Images/z_blank.bmp), the longitudinal
// artery section the angle animation draws its beam over (Images/z_angle.bmp),
// and the transducer sprite at the start of the pulse's path (PNG with alpha,
// 1x and @2x, under icons/demonstration/).

#include <vector>

#include "asset_set.h"
#include "raster.h"

namespace sonavi::assets {

inline constexpr Size kBlankPanelSize{560, 400};
inline constexpr Size kAnglePictureSize{560, 256};
inline constexpr Size kTransducerSize{18, 14};

// The artery section of the angle picture: its axis, its ends and the lumen.
inline constexpr int kAngleAxisY = 189;
inline constexpr int kAngleVesselLeft = 100;
inline constexpr int kAngleVesselRight = 420;
inline constexpr int kAngleLumenHeight = 20;
inline constexpr int kAngleWallWidth = 4;
inline constexpr int kAngleSkinY = 22;

Canvas DrawBlankPanel();
Canvas DrawAnglePicture();
// The sprite at scale 1 (18 x 14) or 2 (36 x 28): the probe faces right.
Canvas DrawTransducerSprite(int scale);

std::vector<AssetFile> BuildDemonstrationAssets();

}  // namespace sonavi::assets
