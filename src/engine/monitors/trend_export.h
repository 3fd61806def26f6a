#pragma once

// The trend monitor's columns as CSV, oldest first: the model time of each
// column and a column per channel named by its label and unit, and the
// per-beat rows sonavi-sim streams (files are written with
// base::WriteFileReplacing).

#include <filesystem>
#include <string>

#include "monitors/trend_monitor_state.h"

namespace sonavi::monitors {

// The stored columns: "time_s" and a column per channel the newest column
// shows (slots 0 to 3). A row's value is left empty where that column's
// channel was another.
std::string TrendCsv(const TrendMonitorState& trend);

// The per-beat stream: its header line, and the row of the beat that just
// ended (time, then label and beat mean of slots 0 to 3, empty for a slot off).
std::string BeatRowHeader();
std::string BeatRow(double time, const TrendMonitorState& trend);

}  // namespace sonavi::monitors
