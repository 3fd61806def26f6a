#pragma once

// The textbook course's pictures, animations and sounds, written into the
// page folder Html/: the figures the pages show (24-bit BMP), the bat and
// vortex-street animations the demonstrations name (GIF89a) and the bat
// calls with their Doppler-shifted echoes (16-bit mono WAV).

#include <vector>

#include "asset_set.h"
#include "raster.h"

namespace sonavi::assets {

inline constexpr Size kBatAnimationSize{320, 150};
inline constexpr Size kVortexAnimationSize{320, 120};
inline constexpr int kBatAnimationFrames = 12;
inline constexpr int kVortexAnimationFrames = 16;
inline constexpr int kBatSoundRate = 22050;  // Hz, mono

inline constexpr Size kAngleFigureSize{400, 200};
inline constexpr Size kWillisDepthsFigureSize{480, 300};
inline constexpr Size kLindegaardFigureSize{380, 260};
inline constexpr Size kWindowsFigureSize{380, 300};
inline constexpr Size kIdentificationFigureSize{520, 230};
inline constexpr Size kGateFigureSize{480, 230};

Canvas DrawAngleFigure();
Canvas DrawWillisDepthsFigure();
Canvas DrawLindegaardFigure();
Canvas DrawWindowsFigure();
Canvas DrawIdentificationFigure();
Canvas DrawGateFigure();

// The bat call and its echo; echoFactor is the echo's frequency over the
// call's (above 1: the target approaches).
std::vector<std::int16_t> SynthesiseBatCall(double echoFactor);

// Every course file, paths under "Html/".
std::vector<AssetFile> BuildCourseAssets();

}  // namespace sonavi::assets
