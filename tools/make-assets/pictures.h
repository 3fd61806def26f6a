#pragma once

// The large pictures of the main view: the title picture shown at start, the
// background of the view and the portrait medallion of Christian Doppler; and
// the anatomy plate of the anatomy display (the Circle of Willis), drawn from
// the engine's picture layout table at twice its grid.

#include "raster.h"

namespace sonavi::assets {

inline constexpr Size kStartPictureSize{640, 400};
inline constexpr Size kBackgroundPictureSize{900, 700};
inline constexpr Size kPortraitSize{360, 440};
inline constexpr Size kWillisPictureSize{600, 720};

Canvas DrawStartPicture();
Canvas DrawBackgroundPicture();
Canvas DrawDopplerPortrait();
Canvas DrawWillisPicture();

}  // namespace sonavi::assets
