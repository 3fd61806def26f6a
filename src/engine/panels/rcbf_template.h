#pragma once

// The rCBF image's territory template: an axial slice of the brain at the
// level of the basal ganglia, 128 x 128 pixels in flat colours on black, the
// same on both sides of the midline. A blue rim about 2 pixels wide, a green
// band about 6 pixels wide inside it, yellow filling, red cortical bands
// (frontal, lateral, occipital) and red central nuclei (caudate, putamen,
// thalamus), partly dotted with yellow; the ventricles are black. The
// generator writes it as the template picture; the headless runner uses it
// directly.

#include <array>
#include <cstdint>

#include "panels/rcbf_image.h"

namespace sonavi::panels {

struct TemplateColour {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The four colour classes as drawn.
inline constexpr TemplateColour kTemplateBlue{40, 70, 235};
inline constexpr TemplateColour kTemplateGreen{40, 190, 60};
inline constexpr TemplateColour kTemplateYellow{235, 215, 60};
inline constexpr TemplateColour kTemplateRed{215, 40, 35};

// RGB bytes, rows top first.
using TemplatePicture = std::array<std::uint8_t, kRcbfMapSize * kRcbfMapSize * 3>;
TemplatePicture DrawRcbfTemplate();

}  // namespace sonavi::panels
