// sonavi-sim's argument parser: the input, split at NUL bytes, is the
// command line. Checks that the parser never crashes, that every refusal
// says why, and that what it accepts is a run the tool can make.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario_runner.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"sonavi-sim"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  if (words.size() > 64) return 0;
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());

  std::string error;
  const auto options = sonavi::tools::ParseArguments(static_cast<int>(argv.size()), argv.data(), error);
  if (!options) {
    Check(!error.empty());
    return 0;
  }
  Check(options->seconds > 0.0 && options->seconds <= 7.0 * 86400.0);
  Check(options->window > 0.0 && std::isfinite(options->window));
  Check(options->patient >= 0 && options->patient <= 255);
  for (std::size_t i = 0; i < options->commands.size(); ++i) {
    Check(options->commands[i].time >= 0.0 && std::isfinite(options->commands[i].time));
    if (i > 0) Check(options->commands[i - 1].time <= options->commands[i].time);
  }
  return 0;
}
