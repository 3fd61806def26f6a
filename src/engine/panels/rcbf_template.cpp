#include "panels/rcbf_template.h"

#include <cmath>

namespace sonavi::panels {

namespace {

// The slice's outline: an egg, narrower at the front, centred a little
// below the middle (pixels).
constexpr float kCentreX = 63.5f, kCentreY = 66.0f;
constexpr float kHalfWidth = 52.0f, kHalfHeightFront = 58.0f, kHalfHeightBack = 60.0f;
constexpr float kFrontNarrowing = 0.18f;  // the frontal half is this much narrower at its tip
constexpr float kRimWidth = 2.0f, kGreenWidth = 6.0f;
constexpr float kCortexWidth = 6.0f;  // the red cortical band inside the green one
constexpr float kPi = 3.14159265f;

enum class Fill { kBlack, kBlue, kGreen, kYellow, kRed };

struct Ellipse {
  float cx, cy, a, b;  // cx: distance from the midline
  bool Contains(float m, float y) const {
    const float u = (m - cx) / a, v = (y - cy) / b;
    return u * u + v * v <= 1.0f;
  }
};

// The deep structures of one hemisphere, by distance m from the midline.
constexpr Ellipse kFrontalHorn{6.0f, 50.0f, 3.5f, 8.0f};
constexpr Ellipse kVentricleBody{4.5f, 60.0f, 2.5f, 6.0f};
constexpr Ellipse kTrigone{9.0f, 78.0f, 3.0f, 4.0f};
constexpr Ellipse kOccipitalHorn{11.0f, 86.0f, 3.0f, 7.0f};
constexpr Ellipse kCaudate{11.5f, 50.0f, 4.0f, 7.5f};
constexpr Ellipse kPutamen{24.0f, 62.0f, 5.0f, 11.0f};
constexpr Ellipse kThalamus{7.5f, 70.0f, 5.5f, 7.5f};

// How deep (pixels) the point lies inside the outline along the ray from the
// centre; negative outside. angle: atan2 of the offset, 0 lateral, -pi/2 frontal.
float DepthInside(float m, float y, float& angle) {
  const float dy = y - kCentreY;
  const float halfHeight = dy < 0.0f ? kHalfHeightFront : kHalfHeightBack;
  // Narrower toward the frontal tip.
  const float front = dy < 0.0f ? -dy / kHalfHeightFront : 0.0f;
  const float halfWidth = kHalfWidth * (1.0f - kFrontNarrowing * front * front);
  const float u = m / halfWidth, v = dy / halfHeight;
  const float rho = std::sqrt(u * u + v * v);
  angle = std::atan2(dy, m);
  if (rho <= 0.0f) return kHalfWidth;
  // The outline's radius along this ray.
  const float radius = std::sqrt(m * m + dy * dy) / rho;
  return (1.0f - rho) * radius;
}

// The cortical sectors that are red: frontal, lateral, occipital.
bool InCortexSector(float angle) {
  const float deg = angle * 180.0f / kPi;  // -90 frontal, 0 lateral, +90 occipital
  const bool frontal = deg < -52.0f;
  const bool lateral = deg > -30.0f && deg < 35.0f;
  const bool occipital = deg > 60.0f;
  return frontal || lateral || occipital;
}

// Gyri: the cortical band's inner edge waves with the angle.
float CortexDepth(float angle) {
  return kRimWidth + kGreenWidth + kCortexWidth + 1.5f * std::sin(angle * 14.0f);
}

// The yellow dots that break up the red areas: a sparse grid, offset every
// other row, taken in the mirrored coordinates so both sides match.
bool Dotted(int m, int y) {
  const int shift = (y / 3) % 2 == 0 ? 0 : 2;
  return y % 3 == 0 && (m + shift) % 4 == 0;
}

Fill FillAt(int x, int y) {
  // Distance from the midline, mirrored: the picture is symmetric.
  const int mirrored = x < kRcbfMapSize / 2 ? kRcbfMapSize - 1 - x : x;
  const float m = static_cast<float>(mirrored) - kCentreX;
  const float fy = static_cast<float>(y);
  float angle = 0.0f;
  const float depth = DepthInside(m, fy, angle);
  if (depth < 0.0f) return Fill::kBlack;
  if (depth < kRimWidth) return Fill::kBlue;
  // The interhemispheric fissure, front and back, and the Sylvian fissure.
  if (m < 1.0f && (fy < 40.0f || fy > 96.0f)) return Fill::kBlue;
  if (std::fabs(fy - 58.0f + 0.15f * (m - 40.0f)) < 1.0f && m > 38.0f) return Fill::kBlue;
  if (depth < kRimWidth + kGreenWidth) return Fill::kGreen;
  const int mi = mirrored - kRcbfMapSize / 2;
  if (InCortexSector(angle) && depth < CortexDepth(angle)) return Dotted(mi, y) ? Fill::kYellow : Fill::kRed;
  // The ventricles and the third ventricle hold no tissue.
  if (kFrontalHorn.Contains(m, fy) || kVentricleBody.Contains(m, fy) || kTrigone.Contains(m, fy) ||
      kOccipitalHorn.Contains(m, fy))
    return Fill::kBlack;
  if (m < 1.0f && fy > 62.0f && fy < 76.0f) return Fill::kBlack;
  if (kCaudate.Contains(m, fy) || kThalamus.Contains(m, fy)) return Fill::kRed;
  if (kPutamen.Contains(m, fy)) return Dotted(mi + 1, y + 1) ? Fill::kYellow : Fill::kRed;
  return Fill::kYellow;
}

TemplateColour ColourOf(Fill fill) {
  switch (fill) {
    case Fill::kBlue:
      return kTemplateBlue;
    case Fill::kGreen:
      return kTemplateGreen;
    case Fill::kYellow:
      return kTemplateYellow;
    case Fill::kRed:
      return kTemplateRed;
    case Fill::kBlack:
    default:
      return {};
  }
}

}  // namespace

TemplatePicture DrawRcbfTemplate() {
  TemplatePicture picture{};
  for (int y = 0; y < kRcbfMapSize; ++y) {
    for (int x = 0; x < kRcbfMapSize; ++x) {
      const TemplateColour c = ColourOf(FillAt(x, y));
      const std::size_t i = static_cast<std::size_t>((y * kRcbfMapSize + x) * 3);
      picture[i] = c.r;
      picture[i + 1] = c.g;
      picture[i + 2] = c.b;
    }
  }
  return picture;
}

}  // namespace sonavi::panels
