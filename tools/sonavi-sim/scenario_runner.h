#pragma once

// The scenario runner behind sonavi-sim: the whole simulation context run
// without a screen (start-up, ticks, main steps, the Doppler instrument and
// its sound), a patient, command texts at model times, traced quantities
// written as CSV and summarised over a closing window, and the instrument's
// spectral image, sound and envelope written as files.

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "output_files.h"

namespace sonavi::tools {

// A traced quantity: its name as given and how to read it from the model.
struct Quantity {
  enum class Kind {
    kPressure,
    kFlow,
    kVelocity,
    kTerritoryVolume,
    kComplianceFlow,
    kIcp,
    kPaco2,
    kCapnogram,
    kHeartRate,
    kAbp,
    kCardiacOutput,
    kCsfVolume,
    kBloodVolume,
    kPerfusion
  };
  std::string name;
  Kind kind = Kind::kPressure;
  int index = 0;  // segment or territory
};

// Parses one quantity name ("v34", "icp", "perf3" ...); nullopt when unknown.
std::optional<Quantity> ParseQuantity(const std::string& name);

struct ScheduledCommand {
  double time = 0.0;  // model seconds
  std::string text;
  int menuCommand = 0;  // a menu or toolbar command id in place of the text
};

struct RunOptions {
  int patient = 0;  // 0: the state after initialisation
  double seconds = 60.0;
  std::vector<ScheduledCommand> commands;
  std::vector<Quantity> trace;
  std::string csvFile;
  std::string beatsFile;
  std::string spectrogramFile;  // the spectral image at the end, 8-bit BMP
  std::string audioFile;        // the Doppler stereo stream as played, 16-bit WAV
  std::string envelopeFile;     // one row per spectral column
  std::string rcbfFile;         // the rCBF picture at the end, 8-bit BMP
  std::string trendsFile;       // one row per beat of the trend monitor's channels
  bool summary = false;
  bool modelOnly = false;  // no Doppler chain: the model and its commands only
  double window = 10.0;
  // Checks the model's invariants after every model call and stops at the
  // first violation.
  bool check = false;
  // Adds a seeded random command every 2 to 8 model seconds (-1: none).
  int randomSeed = -1;
  // The textbook's pages and contents page: programFolder/Html. Without it
  // the run has no textbook.
  std::string programFolder;
  // Clicks on the shown page's links, counted from 1, at model times.
  struct LinkClick {
    double time = 0.0;
    int link = 1;
  };
  std::vector<LinkClick> clicks;
};

// Parses the command line (argv[0] is the program). On failure returns
// nullopt and a one-line message that names the offending argument.
std::optional<RunOptions> ParseArguments(int argc, const char* const* argv, std::string& error);

struct QuantityStats {
  std::string name;
  double mean = 0.0, min = 0.0, max = 0.0;
};

struct ScenarioSummary {
  std::vector<QuantityStats> quantities;  // in trace order
  int beatCount = 0;
  double heartRate = 0.0, abp = 0.0, cardiacOutput = 0.0;  // of the last beat
  std::vector<std::string> notes;                          // commands that had no effect, boxes shown
  // The instrument over the closing window and at the end.
  EnvelopeStats envelope;  // cm/s
  DigitsRecord digits;     // the last beat's digits panel; NaN (null) before the first
  std::array<SlotRecord, 4> slots{};
  InsonatedRecord insonated;
  // The patient alarm and the last beat's territory perfusions at the end.
  AlarmRecord alarm;
  std::array<float, 8> perfusion{};
  // The trend monitor's readings table at the end: the readings of slots 0
  // to 3, the CO2 reactivity (NaN when none) and the table's line.
  std::vector<std::array<double, 4>> trendReadings;
  double trendReactivity = kNoValue;
  std::string trendText;
  // The textbook at the end: the page shown, its title and the commands the
  // context took from it; absent without a program folder.
  bool textbook = false;
  std::string textbookPage, textbookTitle;
  std::vector<std::string> textbookCommands;
  // The demonstrations at the end: those running (comma-separated, empty
  // when none), the angle, the profile mode and the tones played.
  std::string demonstrationActive;
  int demonstrationAngle = 0, demonstrationProfileMode = 0, demonstrationTones = 0;
  // --check: the first violation, with its model time, quantity and the last
  // commands before it; empty when none.
  std::string violation;
  // How often the velocity bound held velocities back: integration steps
  // (5 ms) in which it did, of all the run's steps, and the values clamped.
  long jetLimitSteps = 0, jetLimitValues = 0, integrationSteps = 0;
};

// Runs the scenario, writing the CSV and beat files when asked. Returns false
// with a message when a file cannot be written.
bool RunScenario(const RunOptions& options, ScenarioSummary& summary, std::string& error);

// One JSON object: a key per traced quantity and "beats".
void WriteSummaryJson(const ScenarioSummary& summary, std::ostream& out);

// The whole tool: parse, run, print. Returns the exit status (2 for bad
// arguments, 1 for a failed run).
int RunSonaviSim(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace sonavi::tools
