#include "scenario_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>

#include "model/circulation_model.h"
#include "sim/hem_language.h"

namespace sonavi::tools {

namespace {

constexpr int kCallsPerSecond = 100;  // one call is 10 ms of model time

bool ParseInt(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseDouble(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

// The runner plays the part of the simulation context for the model: it owns
// the speed-up flag and ends a timed run when the model's countdown runs out.
class RunnerHost : public model::ModelHost {
 public:
  bool IsSpeedUpOn() const override { return speedUp; }
  void StartSpeedUp() override { speedUp = true; }
  bool speedUp = false;
};

// Executes a command text's model part: the list of the form "_hemX{...}"
// (X any character). Returns the number of tokens that had an effect.
int ExecuteCommandText(const std::string& text, model::CirculationModel& model) {
  const size_t at = text.find("_hem");
  if (at == std::string::npos || at + 5 >= text.size() || text[at + 5] != '{') return 0;
  return sim::ExecuteHemCommands(std::string_view(text).substr(at + 6), model, nullptr);
}

double ReadQuantity(const model::CirculationModel& m, const Quantity& q) {
  const size_t i = static_cast<size_t>(q.index);
  switch (q.kind) {
    case Quantity::Kind::kPressure:
      return m.pressure[i];
    case Quantity::Kind::kFlow:
      return m.flow[i];
    case Quantity::Kind::kVelocity:
      return m.velocity[i];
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
  return 0.0;
}

void WriteNumber(std::ostream& out, double value) {
  if (!std::isfinite(value)) {
    out << "null";
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  out << buffer;
}

}  // namespace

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
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    int index = 0;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    if (digits.front() == '-' || digits.front() == '+' || !ParseInt(digits, index)) return std::nullopt;
    if (index < 0 || index >= count) return std::nullopt;
    return Quantity{name, kind, index};
  };
  if (auto q = indexed("perf", Kind::kPerfusion, model::kTerritoryCount)) return q;
  if (auto q = indexed("p", Kind::kPressure, model::kSegmentCount)) return q;
  if (auto q = indexed("q", Kind::kFlow, model::kSegmentCount)) return q;
  if (auto q = indexed("v", Kind::kVelocity, model::kSegmentCount)) return q;
  return std::nullopt;
}

std::optional<RunOptions> ParseArguments(int argc, const char* const* argv, std::string& error) {
  RunOptions options;
  auto value = [&](int& i, const char* flag) -> const char* {
    if (i + 1 >= argc) {
      error = std::string(flag) + " needs a value";
      return nullptr;
    }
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
      if (!ParseDouble(v, options.seconds) || options.seconds <= 0.0 || options.seconds > 1.0e7) {
        error = "--seconds: '" + std::string(v) + "' is not a positive number of seconds";
        return std::nullopt;
      }
    } else if (arg == "--window") {
      const char* v = value(i, "--window");
      if (v == nullptr) return std::nullopt;
      if (!ParseDouble(v, options.window) || options.window <= 0.0) {
        error = "--window: '" + std::string(v) + "' is not a positive number of seconds";
        return std::nullopt;
      }
    } else if (arg == "--at") {
      if (i + 2 >= argc) {
        error = "--at needs a time and a command text";
        return std::nullopt;
      }
      ScheduledCommand command;
      const std::string time = argv[++i];
      if (!ParseDouble(time, command.time) || command.time < 0.0) {
        error = "--at: '" + time + "' is not a model time in seconds";
        return std::nullopt;
      }
      command.text = argv[++i];
      options.commands.push_back(std::move(command));
    } else if (arg == "--trace") {
      const char* v = value(i, "--trace");
      if (v == nullptr) return std::nullopt;
      std::stringstream list(v);
      std::string name;
      bool any = false;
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
    } else if (arg == "--summary") {
      options.summary = true;
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  // Commands run in time order; equal times keep their order on the line.
  std::stable_sort(options.commands.begin(), options.commands.end(),
                   [](const ScheduledCommand& a, const ScheduledCommand& b) { return a.time < b.time; });
  return options;
}

bool RunScenario(const RunOptions& options, ScenarioSummary& summary, std::string& error) {
  SharedRandom random(SharedRandom::kDefaultSeed);
  auto model = std::make_unique<model::CirculationModel>(random);
  RunnerHost host;
  model->SetHost(&host);
  model->InitializeModel();
  if (options.patient != 0) model->SetPatient(options.patient | model::CirculationModel::kResetBit, 0);

  std::ofstream csv;
  if (!options.csvFile.empty()) {
    csv.open(options.csvFile);
    if (!csv) {
      error = "--csv: cannot write '" + options.csvFile + "'";
      return false;
    }
    csv << "time";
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

  const long totalCalls = std::max(1L, std::lround(options.seconds * kCallsPerSecond));
  const long windowStart = totalCalls - std::max(1L, std::lround(options.window * kCallsPerSecond));
  const size_t n = options.trace.size();
  std::vector<double> sum(n, 0.0);
  std::vector<double> lo(n, std::numeric_limits<double>::infinity());
  std::vector<double> hi(n, -std::numeric_limits<double>::infinity());
  long windowCalls = 0;
  size_t nextCommand = 0;
  summary = ScenarioSummary{};

  char line[64];
  for (long call = 0; call < totalCalls; ++call) {
    const double now = static_cast<double>(call) / kCallsPerSecond;
    while (nextCommand < options.commands.size() && options.commands[nextCommand].time <= now + 1e-9) {
      const ScheduledCommand& command = options.commands[nextCommand];
      if (ExecuteCommandText(command.text, *model) == 0) {
        std::snprintf(line, sizeof line, "%g", command.time);
        summary.notes.push_back("the command at " + std::string(line) + " s had no effect: " + command.text);
      }
      ++nextCommand;
    }
    model->AdvanceModel(nullptr, 0);
    if (host.speedUp && model->speedUpCountdown == 1) {
      host.speedUp = false;
      model->speedUpCountdown = 0;
    }
    const double time = static_cast<double>(call + 1) / kCallsPerSecond;

    if (model->beatReport) {
      model->beatReport = false;
      ++summary.beatCount;
      summary.heartRate = model->heart.heartRate;
      summary.abp = model->heart.abp;
      summary.cardiacOutput = model->heart.cardiacOutput;
      if (beats.is_open()) {
        std::snprintf(line, sizeof line, "%.2f", time);
        beats << line << ',' << model->heart.heartRate;
        for (double v :
             {static_cast<double>(model->heart.abp), static_cast<double>(model->heart.cardiacOutput),
              static_cast<double>(model->heart.lastBeatMaxVelocity),
              static_cast<double>(model->heart.lastBeatMinVelocity)}) {
          std::snprintf(line, sizeof line, ",%.6g", v);
          beats << line;
        }
        beats << '\n';
      }
    }

    if (csv.is_open()) {
      std::snprintf(line, sizeof line, "%.2f", time);
      csv << line;
    }
    const bool inWindow = call >= windowStart;
    if (inWindow) ++windowCalls;
    for (size_t k = 0; k < n; ++k) {
      const double v = ReadQuantity(*model, options.trace[k]);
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
  }

  for (size_t k = 0; k < n; ++k) {
    summary.quantities.push_back({options.trace[k].name,
                                  windowCalls > 0 ? sum[k] / static_cast<double>(windowCalls) : 0.0, lo[k],
                                  hi[k]});
  }
  if ((csv.is_open() && !csv.flush()) || (beats.is_open() && !beats.flush())) {
    error = "cannot finish writing the output files";
    return false;
  }
  return true;
}

void WriteSummaryJson(const ScenarioSummary& summary, std::ostream& out) {
  out << '{';
  for (const QuantityStats& q : summary.quantities) {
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
  out << "}}\n";
}

int RunSonaviSim(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<RunOptions> options = ParseArguments(argc, argv, error);
  if (!options) {
    err << "sonavi-sim: " << error << '\n';
    return 2;
  }
  ScenarioSummary summary;
  if (!RunScenario(*options, summary, error)) {
    err << "sonavi-sim: " << error << '\n';
    return 1;
  }
  for (const std::string& note : summary.notes) err << "sonavi-sim: " << note << '\n';
  if (options->summary) WriteSummaryJson(summary, out);
  return 0;
}

}  // namespace sonavi::tools
