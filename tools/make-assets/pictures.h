#pragma once

// The large pictures of the main view: the title picture shown at start, the
// background of the view and the portrait medallion of Christian Doppler.

#include "raster.h"

namespace sonavi::assets {

inline constexpr Size kStartPictureSize{640, 400};
inline constexpr Size kBackgroundPictureSize{900, 700};
inline constexpr Size kPortraitSize{360, 440};

Canvas DrawStartPicture();
Canvas DrawBackgroundPicture();
Canvas DrawDopplerPortrait();

}  // namespace sonavi::assets
