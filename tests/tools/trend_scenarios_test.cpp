// The trend monitor in sonavi-sim: a CO2 reactivity test run by textbook
// commands gives a physiological reactivity that agrees with the per-beat
// rows of --trends; an unwritable --trends file fails at once.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "run_scenario.h"

namespace sonavi::tools {
namespace {

struct BeatRow {
  double time = 0.0;
  std::vector<std::string> fields;
};

std::vector<BeatRow> ReadRows(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // the header
  std::vector<BeatRow> rows;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    BeatRow row;
    std::getline(fields, field, ',');
    row.time = std::stod(field);
    while (std::getline(fields, field, ',')) row.fields.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

TEST(TrendScenario, Co2ReactivityTestAgreesWithTheTrendRows) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("sonavi_trends_" + std::to_string(::getpid()) + ".csv");
  const ScenarioSummary summary =
      RunArguments({"--seconds", "95", "--at", "0", "@_trd1{EtCO2}", "--at", "55", "@_trd1{read1}", "--at",
                    "60", "@_hem1{addco30}", "--at", "90", "@_trd1{read2}", "--trends", file.string()});
  ASSERT_EQ(summary.trendReadings.size(), 2u);
  EXPECT_GE(summary.trendReactivity, 2.0);
  EXPECT_LE(summary.trendReactivity, 5.0);
  EXPECT_EQ(summary.trendText.rfind("CO2 Reactivity : ", 0), 0u) << summary.trendText;
  // Each reading is the beat mean of the last beat before its command.
  const std::vector<BeatRow> rows = ReadRows(file);
  ASSERT_GT(rows.size(), 60u);
  for (std::size_t r = 0; r < 2; ++r) {
    const double at = r == 0 ? 55.0 : 90.0;
    const BeatRow* last = nullptr;
    for (const BeatRow& row : rows) {
      if (row.time < at) last = &row;
    }
    ASSERT_NE(last, nullptr);
    ASSERT_GE(last->fields.size(), 4u);
    EXPECT_EQ(last->fields[0], "MCA L");
    EXPECT_EQ(last->fields[2], "EtCO2");
    EXPECT_NEAR(std::stod(last->fields[1]), summary.trendReadings[r][0], 1e-3);
    EXPECT_NEAR(std::stod(last->fields[3]), summary.trendReadings[r][1], 1e-3);
  }
  // The velocity reads a vessel from the first second on.
  EXPECT_GT(std::stod(rows[2].fields[1]), 10.0);
  std::filesystem::remove(file);
}

TEST(TrendScenario, AnUnwritableTrendsFileFailsAtOnce) {
  const char* argv[] = {"sonavi-sim", "--seconds", "1", "--trends", "/nonexistent-folder/trends.csv"};
  std::ostringstream out, err;
  EXPECT_EQ(RunSonaviSim(5, argv, out, err), 1);
  EXPECT_NE(err.str().find("--trends: cannot write '/nonexistent-folder/trends.csv'"), std::string::npos);
}

}  // namespace
}  // namespace sonavi::tools
