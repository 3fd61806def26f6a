#include "doppler/scale_rules.h"

#include <cmath>

#include "doppler/number_text.h"

namespace sonavi::doppler {
namespace {

constexpr int kShortTick = 4;
constexpr int kLongTick = 6;
constexpr int kLabelEdgeDistance = 8;  // labels keep this far from the box edges
constexpr int kValueLabelInset = 4;    // right-aligned this far left of the box's right edge
constexpr int kValueLabelRise = 7;     // label top above its tick
constexpr int kRulerLabelDrop = 5;     // label top below the ruler's top
constexpr int kRulerUnitDrop = 4;
constexpr int kRulerUnitOffset = 39;  // unit text this far left of the origin
constexpr int kRulerCharWidth = 3;    // half a digit: labels are centred on their tick

long long FloorToMultiple(double value, long long step) {
  return static_cast<long long>(std::floor(value / static_cast<double>(step))) * step;
}

struct RulerSpacing {
  int tick;
  int longer;
};

RulerSpacing SpacingForPixelsPerUnit(double h) {
  if (h > 5.0) return {1, 1};
  if (h > 2.0) return {10, 10};
  if (h >= 0.5) return {10, 50};
  if (h >= 0.2) return {50, 100};
  if (h >= 0.1) return {100, 500};
  if (h >= 0.03) return {500, 1000};
  return {1000, 3000};
}

}  // namespace

ValueScale BuildValueScale(const ScaleBox& box, double span, int baselineY, double pixelsPerUnit,
                           int sizeFactor) {
  ValueScale scale;
  scale.box = box;
  const double p = pixelsPerUnit;
  if (p < 0.5) {
    scale.tickStep = 50;
    scale.labelStep = 100;
  } else if (p < 1.0) {
    scale.tickStep = 10;
    scale.labelStep = 50;
  } else if (p > 2.0) {
    scale.tickStep = 10;
    scale.labelStep = 10;
  } else {
    scale.tickStep = 10;
    scale.labelStep = 20;
  }
  if (!(p > 0.0) || !(span > 0.0)) return scale;

  const long long step = scale.tickStep;
  // Only values whose tick can land inside the box are visited, so that a
  // huge span costs no more than the box is tall.
  long long v = FloorToMultiple(span, step);
  const long long highestInside = FloorToMultiple((baselineY - box.y0 + 1) / p, step) + step;
  if (v > highestInside) v = highestInside;
  const double lowestInside = (baselineY - box.y1 - 1) / p - static_cast<double>(step);
  for (; static_cast<double>(v) > -span && static_cast<double>(v) > lowestInside; v -= step) {
    const int y = baselineY - static_cast<int>(static_cast<double>(v) * p);
    if (y <= box.y0 || y >= box.y1) continue;
    if (scale.tickCount == ValueScale::kCapacity) break;
    const bool labelled = v % scale.labelStep == 0;
    scale.ticks[scale.tickCount++] = {y, labelled ? kLongTick : kShortTick, v, labelled};
    if (labelled && y - box.y0 >= kLabelEdgeDistance && box.y1 - y >= kLabelEdgeDistance) {
      ValueLabel& label = scale.labels[scale.labelCount++];
      label.rightX = box.x1 - kValueLabelInset * sizeFactor;
      label.y = y - kValueLabelRise * sizeFactor;
      AppendInteger(label.text, v);
    }
  }
  return scale;
}

TimeRuler BuildTimeRuler(const ScaleBox& box, int originX, double span, int unitRatio, int labelUnits,
                         std::string_view unitText) {
  TimeRuler ruler;
  ruler.frame = {box.x0, box.y0, box.x1, box.y1 + 1};
  const double h =
      static_cast<double>(box.x1 - originX - 1) * unitRatio / static_cast<double>(labelUnits) / span;
  ruler.pixelsPerUnit = h;
  const RulerSpacing spacing = SpacingForPixelsPerUnit(h);
  ruler.tickSpacing = spacing.tick;
  ruler.longSpacing = spacing.longer;
  // D * a / b rounds to 0 when a label unit is much shorter than a unit:
  // every tick is then a longer one.
  int longEvery = spacing.longer * labelUnits / unitRatio;
  if (longEvery < 1) longEvery = 1;

  if (!std::isfinite(h)) return ruler;
  for (long long u = 0; static_cast<double>(u) < span; u += spacing.tick) {
    const int x = originX + static_cast<int>(static_cast<double>(u) * h);
    if (x >= box.x1 && h > 0.0) break;
    if (x < box.x0 || x >= box.x1) continue;
    if (ruler.tickCount == TimeRuler::kTickCapacity) break;
    const bool longer = u % longEvery == 0;
    ruler.ticks[ruler.tickCount++] = {x, longer ? kLongTick : kShortTick};
    if (longer && u % labelUnits == 0 && x >= box.x0 + kLabelEdgeDistance &&
        x < box.x1 - kLabelEdgeDistance && ruler.labelCount < TimeRuler::kLabelCapacity) {
      RulerLabel& label = ruler.labels[ruler.labelCount++];
      AppendInteger(label.text, u / labelUnits);
      label.x = x - kRulerCharWidth * static_cast<int>(label.text.View().size());
      label.y = box.y0 + kRulerLabelDrop;
    }
  }

  ruler.unit.text.Assign(unitText);
  ruler.unit.y = box.y0 + kRulerUnitDrop;
  ruler.unit.x = originX - kRulerUnitOffset > box.x0 ? originX - kRulerUnitOffset : box.x0 + 1;
  return ruler;
}

}  // namespace sonavi::doppler
