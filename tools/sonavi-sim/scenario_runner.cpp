/*
 * Turns command-line arguments into a scripted run of the headless simulator and reports the
 * results as files and JSON. RunSonaviSim calls ParseArguments, which checks, completes and
 * time-sorts the options, then RunScenario, then WriteSummaryJson. The clock of a run is its count
 * of model calls: the main loop executes due commands and clicks and advances the program one
 * step, while callbacks on the trend panel count the calls and write the rows. Outputs are opened
 * before the program is set up, and pictures and sound are finished before the panels shut down.
 */
#include "scenario_runner.h"

#include "random_commands.h"

#include <deque>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>

#include "anatomy/insonation_window_panel.h"
#include "doppler/manual_sound_buffer.h"
#include "headless_panels.h"
#include "model/circulation_model.h"
#include "model/invariants.h"
#include "monitors/trend_export.h"
#include "sim/command_language.h"
#include "sim/sim_context.h"
#include "textbook/ansi_text.h"
#include "textbook/textbook_state.h"

namespace sonavi::tools {

namespace {

constexpr int kCallsPerSecond = 100;  // one call is 10 ms of model time

// Accepts a text only when the whole of it is a number: "12x" stops at the x, so ptr differs from
// end and the result is false. An overflowing number fails through ec. from_chars takes a leading
// '-' but neither '+' nor leading spaces. After a false result value may already hold the part
// that was read, so callers must not use it.
bool ParseInt(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Same whole-text rule as ParseInt. from_chars also reads "inf" and "nan" as numbers, which is why
// the finite test is needed: a run length or a command time must compare and round normally.
bool ParseDouble(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

// The 3D window's report words; a text with one of them is a report, any
// other text a command of the textbook's kind.
bool IsWindowReport(std::string_view text) {
  // The words are searched anywhere in the text, not just at its start, so one match turns the
  // whole text into a report.
  for (std::string_view word : {"arteria_", "dirt+", "dirt-", "3don", "3doff", "depth+", "depth-"}) {
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// Executes a scheduled text the way the program would receive it, or a menu
// command as its item would. Returns whether it had an effect (reports always
// count; a menu command counts when its item is there and enabled).
bool ExecuteScheduled(sim::CSimContext& context, sim::MenuHost& menus, const ScheduledCommand& command) {
  // A nonzero menuCommand decides the kind before the text is looked at; the text of such a
  // command is just a label for notes. ParseArguments refuses number 0, which leaves 0 free to
  // mean "a text command".
  if (command.menuCommand != 0) return sim::ExecuteMenuCommand(context, menus, command.menuCommand);
  const std::string& text = command.text;
  // A page name ("c_willis.htm#mca") opens the page as the .htm word does;
  // without a textbook it has nothing to open.
  if (!text.starts_with('@') && text.find(".htm") != std::string::npos) {
    // Returning false makes RunScenario note that the command had no effect; the run itself goes
    // on.
    if (context.panels.textbook == nullptr) return false;
    sim::ExecuteArteryCommand(context, text);
    return true;
  }
  if (IsWindowReport(text)) {
    sim::ExecuteArteryCommand(context, text);
    return true;
  }
  // ExecuteCommand's result is taken as a count, so a text that yields nothing ends up as a note
  // in the summary.
  return sim::ExecuteCommand(context, text) > 0;
}

// Reads one traced value from the model's present state. The index is used unchecked, so it must
// have come through the range test in ParseQuantity; a negative one would turn into a huge size_t.
// The scalar kinds carry index 0 and ignore it.
double ReadQuantity(const model::CirculationModel& m, const Quantity& q) {
  const size_t i = static_cast<size_t>(q.index);
  switch (q.kind) {
    case Quantity::Kind::kPressure:
      return m.pressure[i];
    case Quantity::Kind::kFlow:
      return m.flow[i];
    case Quantity::Kind::kVelocity:
      return m.velocity[i];
    case Quantity::Kind::kTerritoryVolume:
      return m.territoryVolume[i];
    case Quantity::Kind::kComplianceFlow:
      return m.complianceFlow[i];
    case Quantity::Kind::kIcp:
      return m.cerebral.icp;
    case Quantity::Kind::kPaco2:
      return m.cerebral.paco2;
    case Quantity::Kind::kCapnogram:
      return m.cerebral.capnogramCo2;
    case Quantity::Kind::kHeartRate:
      return m.heart.heartRate;
    case Quantity::Kind::kAbp:
      return m.heart.abp;
    case Quantity::Kind::kCardiacOutput:
      return m.heart.cardiacOutput;
    case Quantity::Kind::kCsfVolume:
      return m.cerebral.csfVolume;
    case Quantity::Kind::kBloodVolume:
      return m.cerebral.intracranialBloodVolume;
    case Quantity::Kind::kPerfusion:
      return m.cerebral.perfusion[i];
  }
  // Reached just when kind holds none of the listed values. The switch has no default, which lets
  // a compiler warn when a new kind is left out.
  return 0.0;
}

// JSON has no notation for infinity or NaN, so those become null. That happens to the min and max
// of a quantity when a run stops before its closing window. The longest "%.6g" text, such as
// -1.23457e-308, has 13 characters and fits the buffer.
void WriteNumber(std::ostream& out, double value) {
  if (!std::isfinite(value)) {
    out << "null";
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  out << buffer;
}

#ifndef SONAVI_SIM_VERSION
// Used when the build defines no version text.
#define SONAVI_SIM_VERSION "0"
#endif
constexpr const char* kVersion = SONAVI_SIM_VERSION;

// Whether two output names reach one file: the same path once made absolute
// and normal, or, for files that exist, through links.
bool SameFile(const std::string& a, const std::string& b) {
  // The error_code overloads keep these calls from throwing. "out.csv" and "./out.csv" already
  // match as normalized paths; equivalent is needed for links and reports an error when the files
  // do not exist, which counts here as different.
  std::error_code ec;
  const std::filesystem::path pa = std::filesystem::absolute(a, ec).lexically_normal();
  const std::filesystem::path pb = std::filesystem::absolute(b, ec).lexically_normal();
  if (pa == pb) return true;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Seven model days: a week-long run still takes well under an hour.
constexpr double kMaxSeconds = 7.0 * 86400.0;

// Printed before the help on standard output, and after the message on the error stream when the
// arguments are wrong.
constexpr const char* kUsage =
    "usage: sonavi-sim [--patient CODE] [--seconds S] [--window S] [--at TIME COMMAND]...\n"
    "                  [--trace LIST] [--csv FILE] [--beats FILE] [--spectrogram FILE]\n"
    "                  [--audio FILE] [--envelope FILE] [--rcbf FILE] [--trends FILE] [--summary]\n"
    "                  [--check] [--menu TIME ID]... [--random-commands SEED] [--model-only]\n"
    "                  [--program-folder DIR] [--click TIME N]... [--help] [--version]\n";

// Several numbers in this text repeat values set elsewhere and must be changed with them: 604800
// is kMaxSeconds, 1..255 is the range test in ParseArguments, and 2 to 8 seconds are the default
// gaps of RandomCommands.
constexpr const char* kHelp =
    "\n"
    "Runs the Sonavi simulator without a screen: the model, the Doppler instrument\n"
    "and its sound, driven by command texts at model times.\n"
    "\n"
    "  --patient CODE          patient preset 1..255 set with a reset before the first\n"
    "                          model call (0, the default: the state after start-up)\n"
    "  --seconds S             model seconds to run (default 60, at most 604800)\n"
    "  --window S              closing window of the summary in seconds (default 10;\n"
    "                          longer than the run: the whole run)\n"
    "  --at TIME COMMAND       run a command text (as a textbook link gives it, e.g.\n"
    "                          '@_hem1{sahml70}') at model time TIME; repeatable\n"
    "  --menu TIME ID          run a menu or toolbar command by its number at model time\n"
    "                          TIME, as its item would (32801: emboli \"Frequent\")\n"
    "  --trace LIST            quantities, comma-separated: pN qN vN (pressure, flow,\n"
    "                          velocity of segment N), tvN cfN (territory volume,\n"
    "                          compliance flow), perfN, icp paco2 capno hr abp co\n"
    "                          csfvol cbv\n"
    "  --csv FILE              the traced quantities per model call (10 ms)\n"
    "  --beats FILE            one row per beat: time, hr, abp, co, vmax, vmin\n"
    "  --spectrogram FILE      the spectral image at the end, 8-bit BMP\n"
    "  --audio FILE            the Doppler sound as played, 16-bit stereo WAV at the\n"
    "                          last playback rate (other stretches resampled to it)\n"
    "  --envelope FILE         the velocity envelope, one row per spectral column\n"
    "  --rcbf FILE             the rCBF picture at the end, 8-bit BMP\n"
    "  --trends FILE           the trend monitor's channels, one row per beat: time,\n"
    "                          then label and beat mean of each channel on\n"
    "  --summary               a JSON summary of the closing window on standard output\n"
    "  --check                 stop at the first violation of the model's invariants\n"
    "                          and report it (exit status 1); at the end, how often\n"
    "                          the velocity bound (935 cm/s) engaged\n"
    "  --random-commands SEED  add a seeded random command every 2 to 8 model seconds\n"
    "  --model-only            the model and the commands without the Doppler chain (no\n"
    "                          samples, spectra or sound; commands on 0.24 s steps)\n"
    "  --program-folder DIR    run the textbook on the pages of DIR/Html (its contents\n"
    "                          page DIR/Sonavi.htm is written at start-up); --at TIME\n"
    "                          'page.htm' then opens a page as its link would\n"
    "  --click TIME N          at model time TIME follow the shown page's N-th link\n"
    "                          (counted from 1); repeatable, needs --program-folder\n"
    "  --help, --version       this text; the version\n"
    "\n"
    "Exit status: 0 done, 1 the run failed (a file could not be written, an invariant\n"
    "was violated), 2 the arguments were wrong.\n"
    "\n"
    "Example:\n"
    "  sonavi-sim --patient 3 --seconds 60 --at 5 '@_hem1{sahml70}' --trace v34,icp --summary\n";

}  // namespace

// Turns a name such as "icp" or "v34" into a kind and a checked index, or nothing if it is unknown
// or out of range. The name is kept as typed and later serves as CSV column title and JSON key.
std::optional<Quantity> ParseQuantity(const std::string& name) {
  using Kind = Quantity::Kind;
  static const std::pair<const char*, Kind> kScalars[] = {
      {"icp", Kind::kIcp},          {"paco2", Kind::kPaco2},    {"capno", Kind::kCapnogram},
      {"hr", Kind::kHeartRate},     {"abp", Kind::kAbp},        {"co", Kind::kCardiacOutput},
      {"csfvol", Kind::kCsfVolume}, {"cbv", Kind::kBloodVolume}};
  for (const auto& [word, kind] : kScalars) {
    if (name == word) return Quantity{name, kind, 0};
  }
  auto indexed = [&](std::string_view prefix, Kind kind, int count) -> std::optional<Quantity> {
    // A bare prefix such as "p" is refused here, which also guarantees that digits below has a
    // first character.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    int index = 0;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    // Without the sign test "v-0" would parse to 0 and pass the range check as a second spelling
    // of "v0".
    if (digits.front() == '-' || digits.front() == '+' || !ParseInt(digits, index)) return std::nullopt;
    if (index < 0 || index >= count) return std::nullopt;
    return Quantity{name, kind, index};
  };
  // The order of the prefixes does not decide the result: "perf3" tried against "p" leaves "erf3",
  // which is no number.
  if (auto q = indexed("perf", Kind::kPerfusion, model::kTerritoryCount)) return q;
  if (auto q = indexed("tv", Kind::kTerritoryVolume, model::kSegmentCount)) return q;
  if (auto q = indexed("cf", Kind::kComplianceFlow, model::kSegmentCount)) return q;
  if (auto q = indexed("p", Kind::kPressure, model::kSegmentCount)) return q;
  if (auto q = indexed("q", Kind::kFlow, model::kSegmentCount)) return q;
  if (auto q = indexed("v", Kind::kVelocity, model::kSegmentCount)) return q;
  return std::nullopt;
}

// Reads the arguments from left to right and stops at the first wrong one with its message in
// error. Checks that depend on several options wait until after the loop, so options may come in
// any order. On success the commands and clicks are sorted by time, which RunScenario relies on,
// since it walks both lists with a single forward index.
std::optional<RunOptions> ParseArguments(int argc, const char* const* argv, std::string& error) {
  RunOptions options;
  // Moves i onto the value through the reference, so the main loop's ++i then goes on to the next
  // option. Null means that error is set and the caller must return at once.
  auto value = [&](int& i, const char* flag) -> const char* {
    if (i + 1 >= argc) {
      error = std::string(flag) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  // A model time and one more argument ("--at 5 text"): the argument, or
  // null with the error set.
  auto timeAnd = [&](int& i, const char* flag, const char* what, double& time) -> const char* {
    // Both arguments are required before either is taken, so one message covers both missing
    // cases.
    if (i + 2 >= argc) {
      error = std::string(flag) + " needs a time and " + what;
      return nullptr;
    }
    const std::string text = argv[++i];
    if (!ParseDouble(text, time) || !(time >= 0.0) || !std::isfinite(time)) {
      error = std::string(flag) + ": '" + text + "' is not a model time in seconds";
      return nullptr;
    }
    // The second argument is handed back as it stands; its meaning is checked by the caller.
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--patient") {
      const char* v = value(i, "--patient");
      if (v == nullptr) return std::nullopt;
      if (!ParseInt(v, options.patient) || options.patient < 0 || options.patient > 255) {
        error = "--patient: '" + std::string(v) + "' is not a patient code (0 to 255)";
        return std::nullopt;
      }
    } else if (arg == "--seconds") {
      const char* v = value(i, "--seconds");
      if (v == nullptr) return std::nullopt;
      if (!ParseDouble(v, options.seconds) || !(options.seconds > 0.0)) {
        error = "--seconds: '" + std::string(v) + "' is not a positive number of seconds";
        return std::nullopt;
      }
      // Tested apart from the number check to give its own message. The limit also keeps the call
      // count small: 604800 s are 60,480,000 calls, which fits a 32-bit long.
      if (options.seconds > kMaxSeconds) {
        error = "--seconds: " + std::string(v) + " s is longer than the longest run, 604800 s (7 model days)";
        return std::nullopt;
      }
    } else if (arg == "--window") {
      const char* v = value(i, "--window");
      if (v == nullptr) return std::nullopt;
      if (!ParseDouble(v, options.window) || !(options.window > 0.0) || !std::isfinite(options.window)) {
        error = "--window: '" + std::string(v) + "' is not a positive number of seconds";
        return std::nullopt;
      }
    } else if (arg == "--at") {
      ScheduledCommand command;
      const char* text = timeAnd(i, "--at", "a command text", command.time);
      if (text == nullptr) return std::nullopt;
      command.text = text;
      options.commands.push_back(std::move(command));
    } else if (arg == "--menu") {
      ScheduledCommand command;
      const char* number = timeAnd(i, "--menu", "a menu command number", command.time);
      if (number == nullptr) return std::nullopt;
      const std::string id = number;
      if (!ParseInt(id, command.menuCommand) || command.menuCommand <= 0 || command.menuCommand > 65535) {
        error = "--menu: '" + id + "' is not a menu command number (1 to 65535)";
        return std::nullopt;
      }
      // This label shows up in notes and in the violation report; ExecuteScheduled goes by the
      // number.
      command.text = "menu command " + id;
      options.commands.push_back(std::move(command));
    } else if (arg == "--program-folder") {
      const char* v = value(i, "--program-folder");
      if (v == nullptr) return std::nullopt;
      options.programFolder = v;
      // An empty folder name means "no textbook" in the rest of the code, so an empty argument
      // would silently drop the request.
      if (options.programFolder.empty()) {
        error = "--program-folder: the folder name is empty";
        return std::nullopt;
      }
    } else if (arg == "--click") {
      RunOptions::LinkClick click;
      const char* link = timeAnd(i, "--click", "a link number", click.time);
      if (link == nullptr) return std::nullopt;
      const std::string number = link;
      // Checks just the fixed range. Whether the page shown has that many links is known only when
      // the click is due, and RunScenario tests it then.
      if (!ParseInt(number, click.link) || click.link < 1 || click.link > 63) {
        error = "--click: '" + number + "' is not a link number (1 to 63)";
        return std::nullopt;
      }
      options.clicks.push_back(click);
    } else if (arg == "--trace") {
      const char* v = value(i, "--trace");
      if (v == nullptr) return std::nullopt;
      std::stringstream list(v);
      std::string name;
      bool any = false;
      // Empty entries are skipped: "v34,,icp" gives two quantities, while "," gives none and is
      // refused below. A repeated --trace adds to the list.
      while (std::getline(list, name, ',')) {
        if (name.empty()) continue;
        std::optional<Quantity> q = ParseQuantity(name);
        if (!q) {
          error = "--trace: unknown quantity '" + name + "'";
          return std::nullopt;
        }
        options.trace.push_back(*q);
        any = true;
      }
      if (!any) {
        error = "--trace: the list names no quantity";
        return std::nullopt;
      }
    } else if (arg == "--csv") {
      const char* v = value(i, "--csv");
      if (v == nullptr) return std::nullopt;
      options.csvFile = v;
    } else if (arg == "--beats") {
      const char* v = value(i, "--beats");
      if (v == nullptr) return std::nullopt;
      options.beatsFile = v;
    } else if (arg == "--spectrogram" || arg == "--audio" || arg == "--envelope" || arg == "--rcbf") {
      // The four flags share this branch: the conditional below selects the option field itself,
      // not a copy, and v is assigned to it. A new flag needs both the test above and an arm
      // there.
      const char* v = value(i, arg.c_str());
      if (v == nullptr) return std::nullopt;
      (arg == "--spectrogram" ? options.spectrogramFile
       : arg == "--audio"     ? options.audioFile
       : arg == "--rcbf"      ? options.rcbfFile
                              : options.envelopeFile) = v;
    } else if (arg == "--trends") {
      const char* v = value(i, "--trends");
      if (v == nullptr) return std::nullopt;
      options.trendsFile = v;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--random-commands") {
      const char* v = value(i, "--random-commands");
      if (v == nullptr) return std::nullopt;
      int seed = 0;
      // Negative seeds are refused because a negative randomSeed stands for "no random commands"
      // after the loop. Seed 0 is valid; RandomCommandSource replaces it with a nonzero starting
      // state.
      if (!ParseInt(v, seed) || seed < 0) {
        error = "--random-commands: '" + std::string(v) + "' is not a seed (0 or more)";
        return std::nullopt;
      }
      options.randomSeed = seed;
    } else if (arg == "--summary") {
      options.summary = true;
    } else if (arg == "--model-only") {
      options.modelOnly = true;
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  // Done after the loop because the generator needs the final run length, and --seconds may follow
  // --random-commands. The random commands are appended after the typed ones, so at equal times
  // the stable sort below runs the typed ones first.
  if (options.randomSeed >= 0) {
    const std::vector<ScheduledCommand> random =
        RandomCommands(static_cast<std::uint32_t>(options.randomSeed), options.seconds);
    options.commands.insert(options.commands.end(), random.begin(), random.end());
  }
  // Also after the loop, as --program-folder may stand after --click. RunScenario uses
  // program.textbook for a click without testing it and so depends on this check.
  if (!options.clicks.empty() && options.programFolder.empty()) {
    error = "--click needs --program-folder: without it the run has no textbook";
    return std::nullopt;
  }
  std::stable_sort(
      options.clicks.begin(), options.clicks.end(),
      [](const RunOptions::LinkClick& a, const RunOptions::LinkClick& b) { return a.time < b.time; });
  // Commands run in time order; equal times keep their order on the line.
  std::stable_sort(options.commands.begin(), options.commands.end(),
                   [](const ScheduledCommand& a, const ScheduledCommand& b) { return a.time < b.time; });
  // Two outputs in one file would interleave.
  const std::pair<const char*, const std::string*> outputs[] = {{"--csv", &options.csvFile},
                                                                {"--beats", &options.beatsFile},
                                                                {"--spectrogram", &options.spectrogramFile},
                                                                {"--audio", &options.audioFile},
                                                                {"--envelope", &options.envelopeFile},
                                                                {"--rcbf", &options.rcbfFile},
                                                                {"--trends", &options.trendsFile}};
  // Compares each pair once, as b starts past a. An output added to the program belongs in the
  // table above, or it escapes this test.
  for (std::size_t a = 0; a < std::size(outputs); ++a) {
    for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
      // An empty name is an output not asked for; without this skip two unused outputs would
      // compare as the same file.
      if (outputs[a].second->empty() || outputs[b].second->empty()) continue;
      if (SameFile(*outputs[a].second, *outputs[b].second)) {
        error = std::string(outputs[a].first) + " and " + outputs[b].first + " name the same file '" +
                *outputs[a].second + "'";
        return std::nullopt;
      }
    }
  }
  return options;
}

// Sets up the program, hangs callbacks on its trend panel, drives it until the wanted number of
// model calls is reached, then fills the summary and finishes the files. False means that error is
// set and the summary may be incomplete. A violated invariant is not such a failure: the loop ends
// early, the outputs are still finished and true is returned with summary.violation filled, so
// callers must look at both.
bool RunScenario(const RunOptions& options, ScenarioSummary& summary, std::string& error) {
  summary = ScenarioSummary{};
  // Every output is opened before the run, so that one that cannot be
  // written is found at once, not after the whole run.
  std::ofstream csv;
  if (!options.csvFile.empty()) {
    csv.open(options.csvFile);
    if (!csv) {
      error = "--csv: cannot write '" + options.csvFile + "'";
      return false;
    }
    csv << "time";
    // The columns follow options.trace, in the same order as the row loop in onSample.
    for (const Quantity& q : options.trace) csv << ',' << q.name;
    csv << '\n';
  }
  std::ofstream beats;
  if (!options.beatsFile.empty()) {
    beats.open(options.beatsFile);
    if (!beats) {
      error = "--beats: cannot write '" + options.beatsFile + "'";
      return false;
    }
    beats << "time,hr,abp,co,vmax,vmin\n";
  }
  std::ofstream envelopeOut;
  if (!options.envelopeFile.empty()) {
    envelopeOut.open(options.envelopeFile, std::ios::trunc);
    if (!envelopeOut) {
      error = "--envelope: cannot write '" + options.envelopeFile + "'";
      return false;
    }
  }
  std::ofstream trends;
  if (!options.trendsFile.empty()) {
    trends.open(options.trendsFile, std::ios::trunc);
    if (!trends) {
      error = "--trends: cannot write '" + options.trendsFile + "'";
      return false;
    }
    trends << monitors::BeatRowHeader();
  }
  WavStream audio;
  if (!options.audioFile.empty() && !audio.Open(options.audioFile, error)) {
    error = "--audio: " + error;
    return false;
  }
  if (!options.spectrogramFile.empty()) {
    // Written at the end; made now to see that it can be.
    std::ofstream probe(options.spectrogramFile, std::ios::binary | std::ios::trunc);
    if (!probe) {
      error = "--spectrogram: cannot write '" + options.spectrogramFile + "'";
      return false;
    }
  }
  if (!options.rcbfFile.empty()) {
    std::ofstream probe(options.rcbfFile, std::ios::binary | std::ios::trunc);
    if (!probe) {
      error = "--rcbf: cannot write '" + options.rcbfFile + "'";
      return false;
    }
  }
  // The first output whose writing failed, named.
  auto failedOutput = [&]() -> std::string {
    // A stream keeps its failed state once a write has gone wrong, so one look per turn of the
    // loop also finds earlier failures. Outputs not asked for are passed over by name. The sound
    // file and the pictures report through their own functions.
    if (!options.csvFile.empty() && !csv) return "cannot write '" + options.csvFile + "'";
    if (!options.beatsFile.empty() && !beats) return "cannot write '" + options.beatsFile + "'";
    if (!options.envelopeFile.empty() && !envelopeOut) return "cannot write '" + options.envelopeFile + "'";
    if (!options.trendsFile.empty() && !trends) return "cannot write '" + options.trendsFile + "'";
    return {};
  };

  // The program as it starts on a 1920 x 1080 screen, with the panels a run
  // without a screen needs and a sound card whose clock the runner turns.
  HeadlessProgram program;
  sim::CSimContext* context = program.context.get();
  // Must precede StartSimulation below, so that the textbook is there at start-up. Without a
  // folder program.textbook stays unset, which the end of this function tests.
  if (!options.programFolder.empty()) program.EnableTextbook(options.programFolder);
  std::size_t nextClick = 0;
  HeadlessView& view = program.view;
  HeadlessInstrument& instrument = program.instrument;
  HeadlessTrend& trend = program.trend;
  doppler::ManualSoundDeviceFactory& sound = program.sound;
  model::CirculationModel& model = *context->model;

  // 60 s give 6000 calls. The lower bound of one keeps a very short run, such as 0.001 s, from
  // rounding to no call at all.
  const long totalCalls = std::max(1L, std::lround(options.seconds * kCallsPerSecond));
  // A window longer than the run covers the run.
  const double window = std::min(options.window, options.seconds);
  // The last call before the window. With 60 s and a window of 10 s it is 6000 - 1000 = 5000, so
  // calls 5001 to 6000 are counted. At least one call lies in the window of a run that reaches its
  // end.
  const long windowStart = totalCalls - std::max(1L, std::lround(window * kCallsPerSecond));
  const size_t n = options.trace.size();
  std::vector<double> sum(n, 0.0);
  // Starting from the infinities lets the first value in the window replace both bounds without a
  // special case.
  std::vector<double> lo(n, std::numeric_limits<double>::infinity());
  std::vector<double> hi(n, -std::numeric_limits<double>::infinity());
  long windowCalls = 0;
  long calls = 0;  // model calls since the run began
  // Scratch text shared by the callbacks and the loop; each use fills it and consumes it before
  // anything else can run.
  char line[64];

  // The commands run so far, the latest last, for the violation report.
  std::deque<const ScheduledCommand*> recent;
  constexpr std::size_t kRecentCommands = 5;
  auto checkInvariants = [&](double time) {
    // Keeps the first violation: the loop stops only between steps, so further calls of the same
    // step still come through here and must not overwrite it.
    if (!options.check || !summary.violation.empty()) return;
    const std::optional<model::InvariantViolation> v = model::CheckInvariants(model);
    if (!v) return;
    char text[160];
    // The name is printed by length, so it needs no terminating zero.
    std::snprintf(text, sizeof text, "invariant violated at %.2f s: %.*s", time,
                  static_cast<int>(v->invariant->name.size()), v->invariant->name.data());
    std::string report = text;
    // A negative segment marks a quantity that belongs to no single segment.
    if (v->segment >= 0) report += " of segment " + std::to_string(v->segment);
    std::snprintf(text, sizeof text, " is %.6g, outside %g..%g", static_cast<double>(v->value),
                  static_cast<double>(v->invariant->min), static_cast<double>(v->invariant->max));
    report += text;
    report += recent.empty() ? "; no command before it" : "; the last commands before it:";
    for (const ScheduledCommand* c : recent) {
      // Only the time goes through the fixed buffer; the command text is appended as a string, so
      // a long one is not cut.
      std::snprintf(text, sizeof text, " [%g s] ", c->time);
      report += text + c->text;
    }
    summary.violation = report;
  };

  trend.onSample = [&] {
    // One step runs several model calls and may pass the end of the run. The surplus samples are
    // dropped, so they reach neither the files nor the statistics.
    if (calls >= totalCalls) return;
    // Counted before the time is worked out, so the first sample is at 0.01 s and the last of a 60
    // s run at 60.00 s.
    ++calls;
    const double time = static_cast<double>(calls) / kCallsPerSecond;
    checkInvariants(time);
    if (csv.is_open()) {
      std::snprintf(line, sizeof line, "%.2f", time);
      csv << line;
    }
    const bool inWindow = calls > windowStart;
    if (inWindow) ++windowCalls;
    for (size_t k = 0; k < n; ++k) {
      const double v = ReadQuantity(model, options.trace[k]);
      if (csv.is_open()) {
        std::snprintf(line, sizeof line, ",%.6g", v);
        csv << line;
      }
      if (inWindow) {
        sum[k] += v;
        lo[k] = std::min(lo[k], v);
        hi[k] = std::max(hi[k], v);
      }
    }
    if (csv.is_open()) csv << '\n';
  };
  // The beat report is read right after the call that raised it.
  trend.onBeat = [&] {
    // The test is >= here because this callback comes before onSample has counted the call: once
    // calls equals totalCalls, a further beat belongs to a call past the end.
    if (calls >= totalCalls) return;
    ++summary.beatCount;
    summary.heartRate = model.heart.heartRate;
    summary.abp = model.heart.abp;
    summary.cardiacOutput = model.heart.cardiacOutput;
    if (!beats.is_open()) return;
    // The call that raised the beat is not yet counted, hence the + 1. With 99 calls counted, the
    // beat's row says 1.00, the same time that onSample then gives that call.
    std::snprintf(line, sizeof line, "%.2f", static_cast<double>(calls + 1) / kCallsPerSecond);
    beats << line << ',' << model.heart.heartRate;
    for (double v : {static_cast<double>(model.heart.abp), static_cast<double>(model.heart.cardiacOutput),
                     static_cast<double>(model.heart.lastBeatMaxVelocity),
                     static_cast<double>(model.heart.lastBeatMinVelocity)}) {
      std::snprintf(line, sizeof line, ",%.6g", v);
      beats << line;
    }
    beats << '\n';
  };

  // The beat means of the call whose beat ended, at that call's time.
  trend.onBeatMeans = [&] {
    // Here the call is already counted, so a beat ending in the very last call finds calls equal
    // to totalCalls and must still be written; with >= its row would be lost.
    if (!trends.is_open() || calls > totalCalls) return;
    trends << monitors::BeatRow(static_cast<double>(calls) / kCallsPerSecond, trend.State());
  };

  // Start-up as the first tick runs it; the patient is set before the first
  // model call.
  view.CreateSharedObjects();
  context->StartSimulation();
  // Patient 0 skips the preset altogether and leaves the model as start-up made it.
  if (options.patient != 0) model.SetPatient(options.patient | model::CirculationModel::kResetBit, 0);
  doppler::ManualSoundBuffer* buffer = sound.buffer();
  // Recording is switched on just for --audio, since the loop collects the recorded sound only
  // then.
  if (buffer != nullptr && !options.audioFile.empty()) buffer->EnableRecording(true);

  EnvelopeRecorder envelope;
  // The same window is asked of WindowStats after the loop; a shorter one here would leave that
  // without its data.
  envelope.KeepOnly(window);
  if (envelopeOut.is_open()) envelope.StreamTo(envelopeOut);
  size_t nextCommand = 0;
  // No count of calls can equal -1, so the first turn is not taken for an idle one.
  long lastCalls = -1;
  int idleTicks = 0;
  // Each turn runs what is due, advances the program once, then collects the step's envelope and
  // sound and checks the outputs. The end and a violation are tested between turns, so the program
  // may run a little past either, while the callbacks cut off what lies beyond the end.
  while (calls < totalCalls && summary.violation.empty()) {
    const double now = static_cast<double>(calls) / kCallsPerSecond;
    // The small tolerance keeps a time that rounding left a hair above the clock from waiting a
    // whole further step. Commands falling inside a step run at the start of the next turn.
    while (nextCommand < options.commands.size() && options.commands[nextCommand].time <= now + 1e-9) {
      const ScheduledCommand& command = options.commands[nextCommand];
      // Pointers are enough because options is not changed during the run. The command is recorded
      // before it executes, so a violation it brings about names it, even if it reported no
      // effect.
      recent.push_back(&command);
      if (recent.size() > kRecentCommands) recent.pop_front();
      if (!ExecuteScheduled(*context, program.menus, command)) {
        std::snprintf(line, sizeof line, "%g", command.time);
        summary.notes.push_back("the command at " + std::string(line) + " s had no effect: " + command.text);
      }
      ++nextCommand;
    }
    // Clicks come after the commands of the same turn, so a page opened by --at at the same time
    // is the one whose links are counted.
    while (nextClick < options.clicks.size() && options.clicks[nextClick].time <= now + 1e-9) {
      const RunOptions::LinkClick& click = options.clicks[nextClick];
      textbook::TextbookState& state = program.textbook->state;
      if (static_cast<std::size_t>(click.link) > state.Page().links.size()) {
        std::snprintf(line, sizeof line, "%g", click.time);
        summary.notes.push_back("the click at " + std::string(line) + " s found no link " +
                                std::to_string(click.link) + " on the page shown");
      } else {
        // Links are numbered from 1 on the command line and from 0 here: --click 5 3 follows link
        // index 2.
        state.FollowLink(click.link - 1);
      }
      ++nextClick;
    }
    // Both marks are taken right before the step, so the recorder below receives exactly the model
    // calls and instrument batches of this step.
    const std::uint32_t before = model.modelCallCount;
    instrument.batches = 0;
    // While a demonstration holds the model, the run's clock goes on in
    // timer periods.
    const bool modelHeld = program.demonstrations.PulsedWaveActive();
    if (options.modelOnly) {
      // The model alone: the context's speed-up mode produces no Doppler
      // samples, spectra or sound, and one main step is 24 calls (0.24 s),
      // so the commands land on the first step boundary at or after their time.
      context->SetSpeedUp(true);
      // With 24 calls to a step, a command at 5 s misses the boundary at call 480 (4.80 s) and
      // runs at call 504 (5.04 s).
      context->RunMainStep();
    } else {
      context->OnTimerTick();
    }
    envelope.RecordMainStep(*context->instrument.display, context->instrument.settings, before,
                            model.modelCallCount, 8 * instrument.batches);
    // These calls are added without a sample, so they leave a gap in the CSV times. A timer period
    // of 80 ms adds 80 * 100 / 1000 = 8 calls. Without this the idle test below would end a long
    // demonstration.
    if (modelHeld && !options.modelOnly) calls += std::max(1, view.interval) * kCallsPerSecond / 1000;
    // One timer period of the sound card's clock.
    const int periodMs = view.interval > 0 ? view.interval : 80;
    // The comparison makes sure that the factory still gives out the buffer fetched after start-up
    // before its clock is turned. At 8000 frames a second, a period of 80 ms advances it by 640
    // frames.
    if (!options.modelOnly && buffer != nullptr && sound.buffer() == buffer)
      buffer->AdvanceFrames(buffer->Frequency() * periodMs / 1000);
    // The recorded sound is taken every turn so that it does not pile up over a long run. The
    // frequency goes with each piece because it can change between turns. On failure Append has
    // filled error.
    if (!options.audioFile.empty() && buffer != nullptr && sound.buffer() == buffer &&
        !audio.Append(buffer->TakeRecorded(), buffer->Frequency(), error)) {
      return false;
    }
    // Checked every turn so that a full disk ends a long run soon after it happens.
    if (std::string failed = failedOutput(); !failed.empty()) {
      error = failed;
      return false;
    }
    // A run whose model stands still (it should not) must still end.
    idleTicks = calls == lastCalls ? idleTicks + 1 : 0;
    lastCalls = calls;
    // Counts turns in a row in which calls did not change; any progress sets it back to 0, so slow
    // but moving runs go on.
    if (idleTicks > 100) {
      error = "the simulation stopped advancing";
      return false;
    }
  }

  for (size_t k = 0; k < n; ++k) {
    // The mean divides by the samples really taken, not by the length of the window, because held
    // calls bring no sample. If a violation came before the window, the mean is 0 and the bounds
    // stay infinite, which the JSON shows as null.
    summary.quantities.push_back({options.trace[k].name,
                                  windowCalls > 0 ? sum[k] / static_cast<double>(windowCalls) : 0.0, lo[k],
                                  hi[k]});
  }
  summary.envelope = envelope.WindowStats(window);
  // After a violation the remaining commands were cut off by the stop, not by the end of the run,
  // so this note would be wrong for them.
  if (summary.violation.empty()) {
    for (std::size_t k = nextCommand; k < options.commands.size(); ++k) {
      std::snprintf(line, sizeof line, "%g s", options.commands[k].time);
      summary.notes.push_back("the command at " + std::string(line) +
                              " lies past the end of the run and did not run: " + options.commands[k].text);
    }
  }
  // If no digits were seen, the record keeps its initial state from the reset at the top.
  if (instrument.digitsSeen) summary.digits = MakeDigitsRecord(instrument.digits);
  summary.slots = MakeSlotRecords(context->slots);
  summary.insonated = {model.insonated.segment, model.insonated.cosine};
  summary.jetLimitSteps = model.jetLimitCount.steps;
  summary.jetLimitValues = model.jetLimitCount.values;
  // Two integration steps are counted for each model call, so 6000 calls give 12000. The --check
  // message uses this as the total for jetLimitSteps.
  summary.integrationSteps = 2L * model.modelCallCount;
  {
    const monitors::TrendMonitorState& t = trend.State();
    // Readings are numbered from 1, their four columns from 0. WriteSummaryJson writes exactly
    // four numbers a row and must change with this.
    for (int r = 1; r <= t.ReadingCount(); ++r) {
      summary.trendReadings.push_back({t.Reading(r, 0), t.Reading(r, 1), t.Reading(r, 2), t.Reading(r, 3)});
    }
    float reactivity = 0.0f;
    if (t.Reactivity(reactivity)) summary.trendReactivity = reactivity;
    // Copied into a string, as the program that holds the text ends with this function while the
    // summary lives on.
    summary.trendText = std::string(t.Readings().line.View());
  }
  summary.notes.insert(summary.notes.end(), view.messages.begin(), view.messages.end());
  summary.alarm = {model.alarm.shown, std::string(model.alarm.text.View())};
  summary.perfusion = model.cerebral.perfusion;
  {
    const sim::DemonstrationState& demo = program.demonstrations;
    const std::pair<bool, const char*> running[] = {
        {demo.PulsedWaveActive(), "pulsedWave"}, {demo.AngleActive(), "angle"},
        {demo.ProfileActive(), "profile"},       {demo.EmboliActive(), "emboli"},
        {demo.TurbulenceActive(), "turbulence"}, {demo.AliasingActive(), "aliasing"}};
    for (const auto& [on, name] : running) {
      if (!on) continue;
      // Active names are joined by commas without a trailing one, for example "angle,emboli"; none
      // active leaves the text empty.
      if (!summary.demonstrationActive.empty()) summary.demonstrationActive += ',';
      summary.demonstrationActive += name;
    }
    summary.demonstrationAngle = demo.Angle();
    summary.demonstrationProfileMode = demo.ProfileMode();
    summary.demonstrationTones = demo.TonesPlayed();
  }

  if (!options.rcbfFile.empty()) {
    // The picture of the last beat, whether or not the panel was shown.
    program.rcbf.UpdateFlows(model);
    if (!WriteRcbfBmp(options.rcbfFile, program.rcbf.state, error)) return false;
  }
  if (program.textbook) {
    summary.textbook = true;
    summary.textbookPage = program.textbook->PageName();
    summary.textbookTitle = program.textbook->state.Page().title;
    summary.textbookCommands = program.textbook->commands;
    // Message boxes of the textbook go last, after the command notes and the view's messages.
    for (const std::string& box : program.textbook->host.boxes) summary.notes.push_back(box);
  }

  // The image is read from the display as the run left it, so this must stay before
  // ShutDownPanels.
  if (!options.spectrogramFile.empty() &&
      !WriteSpectrogramBmp(options.spectrogramFile, *context->instrument.display,
                           context->instrument.settings, error)) {
    return false;
  }
  if (!options.audioFile.empty()) {
    const int rate = buffer != nullptr ? buffer->Frequency() : context->instrument.settings.prf;
    if (!audio.Finish(rate, error)) return false;
  }
  context->ShutDownPanels();
  // Closing writes out what is still buffered and sets the fail state if that goes wrong. Leaving
  // it to the destructors would hide such an error, so failedOutput is asked once more below.
  for (std::ofstream* stream : {&csv, &beats, &envelopeOut, &trends}) {
    if (stream->is_open()) stream->close();
  }
  if (std::string failed = failedOutput(); !failed.empty()) {
    error = failed;
    return false;
  }
  return true;
}

namespace {

// A JSON string of page text (Windows ANSI, given out as UTF-8).
void WriteJsonString(std::ostream& out, std::string_view ansi) {
  // Converted before escaping, so the loop works on the bytes that are really written. Bytes of
  // multi-byte characters pass through unchanged.
  const std::string text = textbook::AnsiToUtf8(ansi);
  out << '"';
  for (const char c : text) {
    // Where char is signed, byte 0xC3 would be -61 and pass for a control character below 0x20;
    // the unsigned value prevents that.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out << escaped;
    } else {
      out << c;
    }
  }
  out << '"';
}

}  // namespace

// Writes one object on a single line. The separators are placed by hand: each traced quantity
// brings its own trailing comma, which is right even for an empty trace because "beats" follows in
// any case.
void WriteSummaryJson(const ScenarioSummary& summary, std::ostream& out) {
  out << '{';
  for (const QuantityStats& q : summary.quantities) {
    // The name needs no escaping, since ParseQuantity accepts nothing but its fixed words and
    // prefixes followed by digits.
    out << '"' << q.name << "\": {\"mean\": ";
    WriteNumber(out, q.mean);
    out << ", \"min\": ";
    WriteNumber(out, q.min);
    out << ", \"max\": ";
    WriteNumber(out, q.max);
    out << "}, ";
  }
  out << "\"beats\": {\"count\": " << summary.beatCount << ", \"hr\": ";
  WriteNumber(out, summary.heartRate);
  out << ", \"abp\": ";
  WriteNumber(out, summary.abp);
  out << ", \"co\": ";
  WriteNumber(out, summary.cardiacOutput);
  out << "}, ";
  WriteEnvelopeJson(out, summary.envelope);
  out << ", ";
  WriteDigitsJson(out, summary.digits);
  out << ", ";
  WriteSlotsJson(out, summary.slots);
  out << ", ";
  WriteInsonatedJson(out, summary.insonated);
  out << ", ";
  WriteAlarmJson(out, summary.alarm);
  out << ", ";
  WritePerfusionJson(out, summary.perfusion);
  out << ", \"trend\": {\"readings\": [";
  for (std::size_t r = 0; r < summary.trendReadings.size(); ++r) {
    out << (r == 0 ? "[" : ", [");
    for (std::size_t k = 0; k < 4; ++k) {
      if (k > 0) out << ", ";
      WriteNumber(out, summary.trendReadings[r][k]);
    }
    out << ']';
  }
  out << "], \"reactivity\": ";
  WriteNumber(out, summary.trendReactivity);
  out << ", \"text\": \"";
  for (char c : summary.trendText) {
    if (c == '"' || c == '\\') out << '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out << c;
  }
  out << "\"}";
  out << ", \"demonstration\": {\"active\": ";
  WriteJsonString(out, summary.demonstrationActive);
  out << ", \"angle\": " << summary.demonstrationAngle
      << ", \"profileMode\": " << summary.demonstrationProfileMode
      << ", \"tones\": " << summary.demonstrationTones << '}';
  // The key is left out entirely when the run had no textbook, so readers must treat it as
  // optional.
  if (summary.textbook) {
    out << ", \"textbook\": {\"page\": ";
    WriteJsonString(out, summary.textbookPage);
    out << ", \"title\": ";
    WriteJsonString(out, summary.textbookTitle);
    out << ", \"commands\": [";
    for (std::size_t k = 0; k < summary.textbookCommands.size(); ++k) {
      if (k > 0) out << ", ";
      WriteJsonString(out, summary.textbookCommands[k]);
    }
    out << "]}";
  }
  out << "}\n";
}

// Gives the exit status: 2 when ParseArguments refuses the line, 1 when RunScenario fails or a
// violation was found, 0 otherwise. Results go to out and all messages to err, so the JSON can be
// piped on by itself.
int RunSonaviSim(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // Scanned ahead of the real parsing, so that help or the version is given even if another
  // argument on the line is wrong.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out << kUsage << kHelp;
      return 0;
    }
    if (arg == "--version") {
      out << "sonavi-sim " << kVersion << '\n';
      return 0;
    }
    // The text after --at is a command, not an option.
    if (arg == "--at" || arg == "--click") i += 2;
  }
  std::string error;
  std::optional<RunOptions> options = ParseArguments(argc, argv, error);
  if (!options) {
    err << "sonavi-sim: " << error << '\n' << kUsage << "Try 'sonavi-sim --help' for more information.\n";
    return 2;
  }
  ScenarioSummary summary;
  if (!RunScenario(*options, summary, error)) {
    err << "sonavi-sim: " << error << '\n';
    return 1;
  }
  // Notes tell of commands or clicks without effect and of messages from the program; they do not
  // change the exit status.
  for (const std::string& note : summary.notes) err << "sonavi-sim: " << note << '\n';
  if (options->summary) WriteSummaryJson(summary, out);
  // A checked run (the soaks) also tells how often the velocity bound held
  // velocities back.
  if (options->check) {
    err << "sonavi-sim: velocity bound engaged in " << summary.jetLimitSteps << " of "
        << summary.integrationSteps << " integration steps (" << summary.jetLimitValues << " values)\n";
  }
  // Comes last, so a run stopped by a violation still delivers its summary and the bound count
  // before it returns 1.
  if (!summary.violation.empty()) {
    err << "sonavi-sim: " << summary.violation << '\n';
    return 1;
  }
  return 0;
}

}  // namespace sonavi::tools
