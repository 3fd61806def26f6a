/*
 * Writes the trend monitor's history as CSV text, either all stored columns at once or one row per
 * beat. Both builders append to one string through AppendField and AppendNumber and only read the
 * monitor. Rows line up with their header because BeatRow still writes the commas of a slot that
 * is off, while TrendCsv drops such a slot from header and rows alike.
 */
#include "monitors/trend_export.h"

#include <cstdio>

namespace sonavi::monitors {

namespace {

// A CSV field: quoted when it holds a separator, a quote or a line break.
void AppendField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // A quote inside the field is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendNumber(std::string& out, const char* format, double v) {
  char text[48];
  // snprintf returns the length it wanted, so a longer text is cut to the 47 characters that fit,
  // and an error adds nothing.
  const int n = std::snprintf(text, sizeof text, format, v);
  if (n > 0)
    out.append(text, static_cast<std::size_t>(n < static_cast<int>(sizeof text) ? n : sizeof text - 1));
}

std::string ChannelName(const TrendMonitorState& trend, int slot) {
  const int c = trend.Code(slot);
  std::string name(slot == 0 ? model::CirculationModel::SegmentName(c) : trend.SlotLabel(slot).View());
  std::string_view unit = slot == 0 ? std::string_view(" cm/s") : UnitOf(c);
  if (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  name += " (";
  name += unit;
  name += ')';
  return name;
}

}  // namespace

std::string TrendCsv(const TrendMonitorState& trend) {
  std::string out = "time_s";
  std::array<int, 4> codes{};
  for (int k = 0; k < 4; ++k) {
    codes[static_cast<std::size_t>(k)] = trend.Code(k);
    if (trend.Code(k) == kOff) continue;
    out += ',';
    AppendField(out, ChannelName(trend, k));
  }
  out += '\n';
  const int n = trend.StoredColumns();
  for (int i = 0; i < n; ++i) {
    const TrendColumn c = trend.StoredColumn(i);
    AppendNumber(out, "%.2f", c.time);
    for (int k = 0; k < 4; ++k) {
      const auto s = static_cast<std::size_t>(k);
      if (codes[s] == kOff) continue;
      out += ',';
      // Nine significant digits are enough to read the same float back.
      if (c.codes[s] == codes[s]) AppendNumber(out, "%.9g", static_cast<double>(c.values[s]));
    }
    out += '\n';
  }
  return out;
}

std::string BeatRowHeader() {
  return "time_s,label_0,mean_0,label_1,mean_1,label_2,mean_2,label_3,mean_3\n";
}

std::string BeatRow(double time, const TrendMonitorState& trend) {
  std::string out;
  AppendNumber(out, "%.2f", time);
  for (int k = 0; k < 4; ++k) {
    out += ',';
    const int c = trend.Code(k);
    // An off slot gives two empty fields, so the row keeps nine: the time and four pairs.
    if (c == kOff) {
      out += ',';
      continue;
    }
    AppendField(out, k == 0 ? model::CirculationModel::SegmentName(c) : trend.SlotLabel(k).View());
    out += ',';
    AppendNumber(out, "%.6g", static_cast<double>(trend.BeatMean(k)));
  }
  out += '\n';
  return out;
}

}  // namespace sonavi::monitors
