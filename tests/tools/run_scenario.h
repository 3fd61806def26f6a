#pragma once

// Runs sonavi-sim's scenario logic on a command line, as the tool would.

#include <gtest/gtest.h>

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

}  // namespace sonavi::tools
