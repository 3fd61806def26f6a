#pragma once

// The value-scale and time-ruler rules: where the ticks and labels of a
// vertical value scale and of a horizontal time ruler go, for any box, span
// and baseline. The spectral display's velocity scale and time ruler and the
// monitors' scales use them; a window only draws what they return. Pixel
// coordinates are window client pixels, y downward.

#include <array>
#include <string_view>

#include "model/model_controls.h"

namespace sonavi::doppler {

// A scale's box, corners included.
struct ScaleBox {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

using ScaleText = model::FixedText<24>;

// ---- Value scale ----

// A horizontal tick from (x1 - length, y) to (x1, y) at the box's right edge.
struct ValueTick {
  int y = 0;
  int length = 0;  // 6 on labelled values, else 4
  long long value = 0;
  bool labelled = false;
};

// A label right-aligned at rightX, its top at y.
struct ValueLabel {
  int rightX = 0;
  int y = 0;
  ScaleText text;
};

struct ValueScale {
  static constexpr int kCapacity = 256;  // ticks beyond this many are left out

  ScaleBox box;  // white with a black frame
  int tickStep = 0;
  int labelStep = 0;
  int tickCount = 0;
  std::array<ValueTick, kCapacity> ticks{};
  int labelCount = 0;
  std::array<ValueLabel, kCapacity> labels{};
};

// Ticks every 10 units with labels every 20; labels every 50 when the scale
// has under 1 pixel per unit; ticks every 50 and labels every 100 under 0.5;
// ticks and labels every 10 above 2. Ticks run from the largest multiple of
// the tick step not above span down to just above -span at
// y = baselineY - trunc(v * pixelsPerUnit), kept when strictly inside the box;
// labels sit 4 pixels left of the box's right edge and 7 above their tick
// (times sizeFactor) and only on ticks 8 pixels or more from the box's top
// and bottom.
ValueScale BuildValueScale(const ScaleBox& box, double span, int baselineY, double pixelsPerUnit,
                           int sizeFactor);

// ---- Time ruler ----

// A tick hanging from the box top: (x, y0) down to (x, y0 + length).
struct RulerTick {
  int x = 0;
  int length = 0;  // 6 on the longer ticks, else 4
};

// A text whose left end is at x and top at y.
struct RulerLabel {
  int x = 0;
  int y = 0;
  ScaleText text;
};

struct TimeRuler {
  static constexpr int kTickCapacity = 1024;  // ticks beyond this many are left out
  static constexpr int kLabelCapacity = 128;

  ScaleBox frame;  // white with a black frame: the box with one more row below
  double pixelsPerUnit = 0.0;
  int tickSpacing = 0;  // E, units
  int longSpacing = 0;  // D, units
  int tickCount = 0;
  std::array<RulerTick, kTickCapacity> ticks{};
  int labelCount = 0;
  std::array<RulerLabel, kLabelCapacity> labels{};
  RulerLabel unit;
};

// box (x0, y0)-(x1, y1), the x of time 0, the span in units, the unit ratio b,
// the label units a (a label every a units, showing u / a) and the unit text.
// Pixels per unit h = (x1 - originX - 1) * b / a / span choose the tick
// spacing E and the longer-tick spacing D; a tick every E units while u < span
// and x0 <= x < x1, longer every D * a / b units (every tick when that
// rounds to 0), labelled where u is also a multiple of a and at least
// 8 pixels inside the box's sides. unitRatio and labelUnits are at least 1.
TimeRuler BuildTimeRuler(const ScaleBox& box, int originX, double span, int unitRatio, int labelUnits,
                         std::string_view unitText);

}  // namespace sonavi::doppler
