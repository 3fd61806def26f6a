#pragma once

// A seeded generator of accepted command texts over every sub-language the
// headless program runs (model words, patient cases and resets, instrument
// settings, views, compressions and probe positions, 3D reports), at random
// model times: the soak's input, the same for the same seed everywhere.

#include <cstdint>
#include <string>
#include <vector>

#include "scenario_runner.h"

namespace sonavi::tools {

// Commands from minGap to maxGap model seconds apart over [first, seconds).
std::vector<ScheduledCommand> RandomCommands(std::uint32_t seed, double seconds, double first = 2.0,
                                             double minGap = 2.0, double maxGap = 8.0);

// One command text drawn from the generator's own source of numbers.
class RandomCommandSource {
 public:
  explicit RandomCommandSource(std::uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
  std::string Next();
  // 0 .. n-1.
  int Below(int n);
  // lo .. hi.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

 private:
  std::uint32_t state_;
};

}  // namespace sonavi::tools
