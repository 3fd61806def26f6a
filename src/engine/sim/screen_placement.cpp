#include "sim/screen_placement.h"

#include <algorithm>

namespace sonavi::sim {

ScreenRect KeepOnScreen(ScreenRect window, ScreenRect screen) {
  // 64-bit sums: positions from a settings file may be anything.
  const auto fit = [](int position, int size, int areaStart, int areaSize) {
    const long long areaEnd = static_cast<long long>(areaStart) + areaSize;
    long long p = position;
    if (p + size > areaEnd) p = areaEnd - size;  // up or left
    if (p < areaStart) p = areaStart;            // down or right, the corner wins
    return static_cast<int>(p);
  };
  window.x = fit(window.x, window.width, screen.x, screen.width);
  window.y = fit(window.y, window.height, screen.y, screen.height);
  return window;
}

}  // namespace sonavi::sim
