#pragma once

// The background picture request of the command language ("_wall"): a
// picture of the picture folder for the main view, shown at a position and
// zoom after a delay in ticks.

#include <string>

namespace sonavi::sim {

struct BackgroundRequest {
  std::string name;  // at most 63 characters
  int x = 0;         // half the screen width
  int y = 2;
  int zoom = 1000;  // per mille
  int delay = 0;    // ticks; 0 = nothing pending

  // One tick: true when the picture is due now (a delay of 1 shows it on
  // the very next tick).
  bool TickDue() { return delay > 0 && --delay == 0; }
};

}  // namespace sonavi::sim
