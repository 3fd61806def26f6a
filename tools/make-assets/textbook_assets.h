#pragma once

// The textbook window's own pictures: its four toolbar buttons (PNG with
// alpha, 1x and @2x, under icons/textbook/) and the two figures of its help
// page in the page folder (24-bit BMP on the page colour): the toolbar with
// each button named, and the three colours a link can have.

#include <vector>

#include "asset_set.h"
#include "raster.h"

namespace sonavi::assets {

inline constexpr Size kTextbookToolbarFigureSize{400, 80};
inline constexpr Size kLinkColoursFigureSize{400, 92};

Canvas DrawTextbookToolbarFigure();
Canvas DrawLinkColoursFigure();

std::vector<AssetFile> BuildTextbookAssets();

}  // namespace sonavi::assets
