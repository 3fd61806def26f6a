#pragma once

// Typical Doppler spectra for the course pages, made by running the
// simulation itself (the sonavi-sim scenario runner) so that they show what
// the learner sees on the instrument: the newest stretch of the spectral
// display, with a caption strip below it, as 24-bit BMP files in Html/.

#include <vector>

#include "asset_set.h"
#include "raster.h"

namespace sonavi::assets {

inline constexpr Size kSpectrumFigureSize{480, 216};

struct SpectrumScenario {
  const char* file;      // in Html/
  const char* commands;  // the state, sent at 0.5 s of model time
  const char* caption;   // in the generator's stroke font
  // Sent at 2 s, after the state: a reset in the first command would undo it.
  const char* then = "";
  double seconds = 60.0;  // model time before the display is taken
};

// The scenarios, in file order.
const std::vector<SpectrumScenario>& SpectrumScenarios();

// One spectrum figure per scenario; a scenario that cannot run is left out.
std::vector<AssetFile> BuildCourseSpectra();

}  // namespace sonavi::assets
