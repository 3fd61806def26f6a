#pragma once

// Runs sonavi-sim's scenario logic on a command line, as the tool would.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scenario_runner.h"

namespace sonavi::tools {

// args without the program name. Failures are reported to the running test.
inline ScenarioSummary RunArguments(std::vector<std::string> args) {
  args.insert(args.begin(), "sonavi-sim");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::string error;
  auto options = ParseArguments(static_cast<int>(argv.size()), argv.data(), error);
  EXPECT_TRUE(options) << error;
  ScenarioSummary summary;
  EXPECT_TRUE(options && RunScenario(*options, summary, error)) << error;
  return summary;
}

// The whole tool on a command line: its exit status and what it wrote.
struct SimResult {
  int status = 0;
  std::string out, err;
};

inline SimResult Invoke(std::vector<std::string> args) {
  args.insert(args.begin(), "sonavi-sim");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = RunSonaviSim(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

}  // namespace sonavi::tools
