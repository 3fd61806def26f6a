#pragma once

// What the monitor tests share: a host that counts beeps and keeps the
// boxes, and feeding a state with model sub-steps.

#include <functional>
#include <string>
#include <vector>

#include "model/circulation_model.h"
#include "monitors/monitor_channels.h"

namespace sonavi::monitors::testing {

class RecordingHost : public MonitorHost {
 public:
  void Draw(const MonitorDrawing& drawing) override { flushed += drawing.count; }
  void Beep() override { ++beeps; }
  void Warning(std::string_view caption, std::string_view text) override {
    boxes.push_back(std::string(caption) + "|" + std::string(text));
    if (onBox) onBox();
  }
  int beeps = 0;
  int flushed = 0;
  std::vector<std::string> boxes;
  std::function<void()> onBox;  // what runs while the box is open
};

inline model::ModelSample Sample(float v0, float v1 = 0.0f, float v2 = 0.0f, float v3 = 0.0f) {
  model::ModelSample s;
  s.values[0] = v0;
  s.values[1] = v1;
  s.values[2] = v2;
  s.values[3] = v3;
  return s;
}

// The lines of one colour in a drawing, as (x1, y1) end points.
inline std::vector<std::pair<int, int>> LineEnds(const MonitorDrawing& d, Colour colour) {
  std::vector<std::pair<int, int>> ends;
  for (int i = 0; i < d.count; ++i) {
    const DrawOp& op = d.ops[static_cast<std::size_t>(i)];
    if (op.kind == DrawKind::kLine && op.colour == colour) ends.emplace_back(op.x1, op.y1);
  }
  return ends;
}

}  // namespace sonavi::monitors::testing
