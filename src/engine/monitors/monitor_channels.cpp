#include "monitors/monitor_channels.h"

#include <cmath>

namespace sonavi::monitors {

namespace {

struct SelectionWord {
  std::string_view word;
  int code;
};

// Later matches replace earlier ones, so "EtCO2" (which contains "CO2")
// selects the end-tidal CO2. "Vcsf" is offered by the third selector and
// selects the CSF volume; "CBV" reads the intracranial blood volume, as the
// model yields nothing for a cerebral blood volume of its own.
constexpr SelectionWord kSelectionWords[] = {
    {"CO2", code::kCapnogram},
    {"EtCO2", code::kEndTidalCo2},
    {"ABP", code::kMeanPressure},
    {"MAP", code::kMeanPressure},
    {"Pcca", code::kCarotidPressure},
    {"ICP", code::kIcp},
    {"CBV", code::kBloodVolume},
    {"CVR", code::kCvr},
    {"CPO", code::kCpre},
    {"sys", code::kBeatMaxVelocity},
    {"dia", code::kBeatMinVelocity},
    {"HR", code::kHeartRate},
    {"Qv", code::kBloodVolume},
    {"Vcsf", code::kCsfVolume},
};

// Larger magnitudes are not written as numbers.
constexpr double kLargestShown = 1e7;

}  // namespace

int SelectionCode(std::string_view text) {
  int result = kOff;
  for (const SelectionWord& w : kSelectionWords) {
    if (text.find(w.word) != std::string_view::npos) result = w.code;
  }
  return result;
}

std::string_view UnitOf(int code) {
  switch (code) {
    case code::kBeatMaxVelocity:
    case code::kBeatMinVelocity:
      return " cm/s";
    case code::kBloodVolume:
    case code::kCsfVolume:
      return " ml";
    case code::kCvr:
      return " %";
    case code::kHeartRate:
      return " /min";
    default:
      return " mmHg";
  }
}

Colour ChannelColour(int slot) {
  if (slot < 0 || slot >= kSlotCount) return kBlack;
  return graphics::kChannelColours[static_cast<std::size_t>(slot)];
}

ValueText FormatValue(float value) {
  ValueText text;
  const double v = value;
  if (!std::isfinite(v) || std::fabs(v) > kLargestShown) {
    text.Assign("--");
  } else if (std::fabs(v) >= 99.8) {
    text.Format("%.0f", v);
  } else {
    text.Format("%.1f", v);
  }
  return text;
}

ValueText FormatOneDecimal(double value) {
  ValueText text;
  if (!std::isfinite(value) || std::fabs(value) > kLargestShown) {
    text.Assign("--");
  } else {
    text.Format("%.1f", value);
  }
  return text;
}

Label CutLabel(std::string_view text) {
  constexpr std::size_t kMax = 31;  // the label's capacity without its end
  std::size_t n = text.size() < kMax ? text.size() : kMax;
  if (n < text.size()) {
    // Not inside a character of several bytes: back off over continuation bytes.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
  }
  return Label(text.substr(0, n));
}

int PlotY(float value, double pixelsPerUnit, int baseline, int low, int high) {
  double d = static_cast<double>(value) * pixelsPerUnit;
  if (!std::isfinite(d)) d = std::isnan(d) ? 0.0 : (d > 0 ? 1e6 : -1e6);
  d = std::fmax(-1e6, std::fmin(1e6, d));
  int y = baseline - static_cast<int>(d);
  if (y > high) y = high;
  if (y < low) y = low;
  return y;
}

void LayOutPanel(PanelTexts& panel) {
  int y = panel.y0 + 8;
  int kept = 0;
  for (int i = 0; i < panel.count; ++i) {
    PanelEntry& e = panel.entries[static_cast<std::size_t>(i)];
    e.labelY = y;
    e.valueY = y + PanelTexts::kLabelHeight - 2;
    e.unitY = e.valueY + PanelTexts::kValueHeight - 2;
    if (e.unitY + PanelTexts::kUnitHeight > panel.y1) break;
    if (kept != i) panel.entries[static_cast<std::size_t>(kept)] = e;
    ++kept;
    y = e.unitY + 2 * PanelTexts::kUnitHeight;
  }
  panel.count = kept;
}

}  // namespace sonavi::monitors
