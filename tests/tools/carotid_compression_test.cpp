// Carotid compression through the anatomy words, run the sonavi-sim way: the
// compressed common carotid's flow collapses and the MCA on its side slows
// (the circle of Willis makes up the rest), and releasing it restores both.
// Without a screen the malpractice question is answered Yes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "run_scenario.h"

namespace sonavi::tools {
namespace {

constexpr double kSeconds = 40.0;
constexpr double kWindow = 10.0;
// Released at 40 s, measured over the last 10 of another 30.
constexpr double kReleasedSeconds = 70.0;

ScenarioSummary Simulate(const std::vector<std::pair<double, std::string>>& commands,
                         double seconds = kSeconds) {
  std::vector<std::string> args = {"--patient", "3",
                                   "--seconds", std::to_string(seconds),
                                   "--window",  std::to_string(kWindow),
                                   "--trace",   "q4,q5,v34,v35"};
  for (const auto& [time, text] : commands) {
    args.push_back("--at");
    args.push_back(std::to_string(time));
    args.push_back(text);
  }
  return RunArguments(std::move(args));
}

double Mean(const ScenarioSummary& s, const std::string& name) {
  for (const QuantityStats& q : s.quantities) {
    if (q.name == name) return q.mean;
  }
  ADD_FAILURE() << name << " was not traced";
  return 0.0;
}

bool NoteHas(const ScenarioSummary& s, const std::string& text) {
  return std::any_of(s.notes.begin(), s.notes.end(),
                     [&](const std::string& note) { return note.find(text) != std::string::npos; });
}

TEST(CarotidCompression, CompressingACommonCarotidSlowsItsMcaAndReleasingRestoresIt) {
  // Rest over the same closing windows as the cases.
  const ScenarioSummary restEarly = Simulate({}), restLate = Simulate({}, kReleasedSeconds);
  ASSERT_GT(Mean(restEarly, "q4"), 2.0);
  ASSERT_GT(Mean(restEarly, "v34"), 35.0);

  struct Case {
    const char* name;
    std::vector<std::pair<double, std::string>> commands;
    double seconds;
    bool leftCompressed, rightCompressed;
  };
  const Case cases[] = {
      {"left", {{20.0, "@_ana1{ccal0}"}}, kSeconds, true, false},
      {"right", {{20.0, "@_ana1{ccar0}"}}, kSeconds, false, true},
      {"left released", {{20.0, "@_ana1{ccal0}"}, {40.0, "@_ana1{ccal1}"}}, kReleasedSeconds, false, false},
      {"right released", {{20.0, "@_ana1{ccar0}"}, {40.0, "@_ana1{ccar1}"}}, kReleasedSeconds, false, false},
      // The second side asks whether both are meant; headless the answer is Yes.
      {"both", {{15.0, "@_ana1{ccal0}"}, {20.0, "@_ana1{ccar0}"}}, kSeconds, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScenarioSummary s = Simulate(c.commands, c.seconds);
    const ScenarioSummary& rest = c.seconds == kSeconds ? restEarly : restLate;
    EXPECT_FALSE(NoteHas(s, "had no effect"));
    const struct {
      const char* cca;
      const char* mca;
      bool compressed;
    } sides[] = {{"q4", "v34", c.leftCompressed}, {"q5", "v35", c.rightCompressed}};
    for (const auto& side : sides) {
      SCOPED_TRACE(side.cca);
      const double cca = Mean(s, side.cca), mca = Mean(s, side.mca);
      if (side.compressed) {
        EXPECT_LT(cca, 0.1 * Mean(rest, side.cca));
        EXPECT_LT(mca, 0.9 * Mean(rest, side.mca));
        // The other carotid and the basilar still feed it through the circle.
        EXPECT_GT(mca, 0.3 * Mean(rest, side.mca));
      } else if (!c.leftCompressed && !c.rightCompressed) {
        EXPECT_NEAR(cca, Mean(rest, side.cca), 0.05 * Mean(rest, side.cca));
        EXPECT_NEAR(mca, Mean(rest, side.mca), 0.05 * Mean(rest, side.mca));
      } else {
        // The open carotid carries more for the other side.
        EXPECT_GT(cca, Mean(rest, side.cca));
      }
    }
    EXPECT_EQ(NoteHas(s, "Danger!!  Do you really want to compress both CCA's? (answered Yes)"),
              c.leftCompressed && c.rightCompressed);
  }
}

}  // namespace
}  // namespace sonavi::tools
