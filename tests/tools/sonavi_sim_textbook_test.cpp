// sonavi-sim with the textbook: pages opened by name, links clicked, their
// commands reaching the simulator.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_scenario.h"
#include "scenario_runner.h"
#include "test_folder.h"

namespace sonavi::tools {
namespace {

namespace fs = std::filesystem;

// The number after "key": {"mean": in a summary.
double Mean(const std::string& summary, const std::string& key) {
  // The spacing has to match the summary's own: for v34 the mark is "v34": {"mean": with one space
  // after each colon.
  const std::string mark = "\"" + key + "\": {\"mean\": ";
  const std::size_t at = summary.find(mark);
  if (at == std::string::npos) return -1.0;
  // stod stops at the first character that cannot belong to the number, so the rest of the summary
  // may follow it.
  return std::stod(summary.substr(at + mark.size()));
}

// Runs from the key to the end of the summary, so an exact comparison also pins the closing braces
// and the newline. Empty when the key is absent.
std::string TextbookPart(const std::string& summary) {
  const std::size_t at = summary.find("\"textbook\": ");
  return at == std::string::npos ? std::string() : summary.substr(at);
}

// Each test works on its own copy of the pages, because a run with a program folder writes into
// it.
class SonaviSimTextbook : public FolderTest {
 protected:
  void SetUp() override {
    // Must come first: it makes dir, which the copy then fills.
    FolderTest::SetUp();
    CopyTextbookFixture(dir);
  }

  // Every run built here shares these settings, so the means of two runs differ only through the
  // extra arguments.
  std::vector<std::string> Run(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"--seconds", "16", "--window", "4", "--trace", "v34", "--summary"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST_F(SonaviSimTextbook, APagesStartCommandAndAClickedLinkRaiseTheLeftMca) {
  const SimResult plain = Invoke(Run({}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(TextbookPart(plain.out), "");  // no program folder: no textbook

  // The same --at that sends a command at a given second opens a page when given a page name.
  const SimResult opened = Invoke(Run({"--program-folder", dir.string(), "--at", "2", "t_start.htm"}));
  ASSERT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(TextbookPart(opened.out),
            "\"textbook\": {\"page\": \"t_start.htm\", \"title\": \"Breathing and the MCA\", \"commands\": "
            "[\"@_dop{initny}_hem1{vent50}\"]}}\n");
  // EtCO2 50 widens the MCA's bed: its velocity and the spectrum's envelope rise.
  EXPECT_GT(Mean(opened.out, "v34"), 1.1 * Mean(plain.out, "v34"));
  EXPECT_GT(Mean(opened.out, "envelope"), 1.03 * Mean(plain.out, "envelope"));
  EXPECT_TRUE(fs::exists(dir / "Sonavi.htm"));

  // A page without a start command changes nothing until its link is clicked.
  const SimResult clicked =
      Invoke(Run({"--program-folder", dir.string(), "--at", "2", "t_other.htm", "--click", "3", "1"}));
  ASSERT_EQ(clicked.status, 0) << clicked.err;
  // The closing bracket is part of the search: the link's command is the only one sent, none came
  // from opening the page.
  EXPECT_NE(TextbookPart(clicked.out).find("\"commands\": [\"@_hem1{vent50}\"]"), std::string::npos)
      << clicked.out;
  EXPECT_GT(Mean(clicked.out, "v34"), 1.05 * Mean(plain.out, "v34"));
  EXPECT_GT(Mean(clicked.out, "envelope"), 1.03 * Mean(plain.out, "envelope"));
}

TEST_F(SonaviSimTextbook, ClicksAndPagesThatFindNothingAreNotedOrRefused) {
  // A link number the page lacks leaves a note on err, and the run still ends with 0.
  const SimResult noLink = Invoke(Run({"--program-folder", dir.string(), "--click", "1", "40"}));
  ASSERT_EQ(noLink.status, 0) << noLink.err;
  EXPECT_NE(noLink.err.find("found no link 40"), std::string::npos) << noLink.err;

  // The name leads out of the program folder: the contents page stays open.
  const SimResult missing = Invoke(Run({"--program-folder", dir.string(), "--at", "1", "../t_start.htm"}));
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(TextbookPart(missing.out).find("\"page\": \"Sonavi.htm\""), std::string::npos);

  // Refused with 2: a click without a program folder, link 0 (links count from 1), a time that is
  // no number, and an option without its value.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--click", "1", "1"},
        std::vector<std::string>{"--program-folder", dir.string(), "--click", "1", "0"},
        std::vector<std::string>{"--program-folder", dir.string(), "--click", "x", "1"},
        std::vector<std::string>{"--program-folder"}}) {
    const SimResult bad = Invoke(args);
    EXPECT_EQ(bad.status, 2) << args.front();
  }
}

}  // namespace
}  // namespace sonavi::tools
