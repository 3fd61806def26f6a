#pragma once

// What both monitors share about their channels: the selection words that
// turn a selector text into a monitor code, the units and colours of the
// codes, the value formats, and the drawing list each recording call or
// control returns (client pixels, y downward).

#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/shared_palette.h"
#include "model/model_controls.h"
#include "sim/panel_interfaces.h"

namespace sonavi::monitors {

using Colour = graphics::RgbColour;
using ChannelSet = sim::MonitorChannelSet;
using Label = sim::MonitorLabel;
using ValueText = model::FixedText<24>;

inline constexpr int kSlotCount = sim::MonitorChannelSet::kSlots;
inline constexpr int kOff = 255;

// Monitor codes with a rule of their own.
namespace code {
inline constexpr int kCarotidPressure = 4;
inline constexpr int kBeatMaxVelocity = 56;
inline constexpr int kBeatMinVelocity = 57;
inline constexpr int kBloodVolume = 60;
inline constexpr int kCsfVolume = 61;
inline constexpr int kCvr = 62;
inline constexpr int kMeanPressure = 64;
inline constexpr int kIcp = 65;
inline constexpr int kCapnogram = 66;
inline constexpr int kHeartRate = 70;
inline constexpr int kCpre = 72;
inline constexpr int kEndTidalCo2 = 73;
}  // namespace code

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kBaselineGrey{128, 128, 128};
inline constexpr Colour kFrameGrey{100, 100, 100};
inline constexpr Colour kReadoutGrey{192, 192, 192};

// The code a selector text selects: case-sensitive substring tests in the
// table's order, each later match replacing an earlier one; 255 when none.
int SelectionCode(std::string_view text);
// The unit a value panel writes after a code's value (slot 0: " cm/s").
std::string_view UnitOf(int code);
// The beat extremes of the insonated segment are velocities: they take the
// angle cosine and the display polarity as slot 0 does.
inline bool IsVelocityCode(int code) {
  return code == code::kBeatMaxVelocity || code == code::kBeatMinVelocity;
}
Colour ChannelColour(int slot);

// "%.0f" from 99.8 up in magnitude, else "%.1f"; "--" for a value that is
// not finite or too large to show.
ValueText FormatValue(float value);
// "%.1f" or "--".
ValueText FormatOneDecimal(double value);

// A selector text cut to the label capacity at a character boundary.
Label CutLabel(std::string_view text);

// baseline - trunc(value * pixelsPerUnit), limited to low .. high; a value
// that is not finite sits on the baseline, a huge one at a limit.
int PlotY(float value, double pixelsPerUnit, int baseline, int low, int high);

// ---- What a call drew ----

enum class DrawKind : std::uint8_t {
  kLine,           // (x0, y0) to (x1, y1), both ends, in colour
  kPixel,          // (x0, y0) in colour
  kFill,           // (x0, y0)-(x1, y1) corners included, in colour
  kLayout,         // the controls moved: ControlsLayout of the state
  kValueScale,     // the state's ValueScale box
  kTimeRuler,      // the state's TimeRuler box
  kRedrawCurves,   // polylines of the rings (trend): CurvePoints of the state
  kValuePanel,     // the panel texts: PanelTexts of the state
  kReadingsTable,  // the readings table: ReadingsTexts of the state
  kDayChart,       // squares and lines of the day chart: DayChartPoints
  kStopBox,        // the Stop box shows the state's Stop flag
  kSelectors,      // the selector boxes show the state's selector texts
  kScrollBar,      // the scroll bar shows the state's range, page and position
};

struct DrawOp {
  DrawKind kind = DrawKind::kLine;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Colour colour{};
};

struct MonitorDrawing {
  static constexpr int kCapacity = 192;
  int count = 0;
  // More was drawn than the list holds: the window repaints everything.
  bool overflowed = false;
  std::array<DrawOp, kCapacity> ops{};

  void Clear() {
    count = 0;
    overflowed = false;
  }
  void Add(DrawKind kind, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0, Colour colour = kBlack) {
    if (count >= kCapacity) {
      overflowed = true;
      return;
    }
    ops[static_cast<std::size_t>(count++)] = {kind, x0, y0, x1, y1, colour};
  }
  int CountOf(DrawKind kind) const {
    int n = 0;
    for (int i = 0; i < count; ++i) n += ops[static_cast<std::size_t>(i)].kind == kind ? 1 : 0;
    return n;
  }
  bool Has(DrawKind kind) const { return CountOf(kind) > 0; }
};

// What a state asks of its window beyond drawing: the default beep and a
// warning box. A box runs ticks inside it; the state holds nothing across one.
class MonitorHost {
 public:
  virtual ~MonitorHost() = default;
  // Draws what was drawn before a box opens.
  virtual void Draw(const MonitorDrawing& drawing) = 0;
  virtual void Beep() = 0;
  virtual void Warning(std::string_view caption, std::string_view text) = 0;
};

// ---- Texts the windows write ----

enum class TextSize : std::uint8_t { kLabel15, kValue30, kReadout14 };

struct PanelEntry {
  Label label;
  ValueText value;
  std::string_view unit;
  Colour colour{};
  int labelY = 0, valueY = 0, unitY = 0;
};

// A value panel: black inside a grey frame from (x0, y0) to (x1, y1); the
// texts right-aligned 4 pixels from x1.
struct PanelTexts {
  static constexpr int kLabelHeight = 15, kValueHeight = 30, kUnitHeight = 15;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int count = 0;
  std::array<PanelEntry, kSlotCount> entries{};
};

// Fills PanelTexts' y positions from y0 + 8 down and leaves out entries that
// would run past y1.
void LayOutPanel(PanelTexts& panel);

}  // namespace sonavi::monitors
