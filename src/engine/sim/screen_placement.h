#pragma once

// Keeping a window on the screen: every placement rule of the program gives
// a position for a window of a known size, and this moves the window back
// onto the screen's available area (the screen less its task bars) as little
// as it must, whatever the window's size and the screen's.

namespace sonavi::sim {

// Pixels; width and height are at least 0.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The window moved up or left as little as needed for its right and bottom
// edges to stay on the area, then right or down as needed for its left and
// top edges: a window larger than the area keeps its top-left corner (the
// title bar) on it. The size never changes.
ScreenRect KeepOnScreen(ScreenRect window, ScreenRect screen);

}  // namespace sonavi::sim
