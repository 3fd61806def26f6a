// What the textbook pages say the simulated patient shows, checked through
// the sonavi-sim code path: a page's start command, one of its links, and
// the quantity the page talks about, with the direction and rough size the
// page states. The claims are data; the commands are read from the pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "run_scenario.h"
#include "textbook/page_directives.h"
#include "textbook/page_parser.h"
#include "textbook/parsed_page.h"

namespace sonavi::tools {
namespace {

namespace fs = std::filesystem;

// The left MCA of the normal patient, the reference for "higher than normal".
constexpr const char* kNormalMca = "@_dop{initny}_hem1{reset}_ani1{initt1_*MCA40}";

// Runs scripted simulations of one patient and checks their readings against statements from
// textbook pages. Each table row names a page, up to two of its links, a quantity and a range. The
// page file supplies the start command and the list of links, a cache shared by the rows supplies
// the run, and the quantity is read from its summary. The kind of comparison then decides whether
// the reading is tested as it stands or as a ratio to a second run. A separate test plays whole
// pages through to their exit command and compares the outcome with a normal patient.
enum class Expect {
  kBetween,        // the value with the change lies in [low, high]
  kChangeRatio,    // with the change / the start command alone lies in [low, high]
  kNormalRatio,    // with the change / the normal patient's left MCA set-up lies in [low, high]
  kRatioToChange,  // without the change / with it lies in [low, high]
};

// Rows are filled by position, so the order of the fields matters, and then has to stay last: its
// default lets rows without a second link leave it out.
struct Claim {
  const char* page;
  // Compared as a whole string with the page's links, so it has to match one of them exactly.
  const char* change;  // a link of the page, run 30 s after the start command; "" for none
  // Either one of the four names Read maps to the envelope or the digits, or a name listed in
  // kTrace; anything else fails the row.
  const char* quantity;
  Expect expect;
  // Both bounds are inclusive. They are in the quantity's own unit for kBetween and plain ratios
  // for the other kinds.
  double low, high;
  const char* says;       // what the page says
  const char* then = "";  // a second link of the page, run 30 s after the first; "" for none
};

// Leaves one side of a range open. Because it is finite, a ratio whose divisor is exactly 0 comes
// out infinite or NaN and still fails.
constexpr double kAny = 1e9;

// Readings are signed, and the sign carries the direction: the ACA near 50, away from the probe,
// is bounded by -58 and -42, and a reversed flow has 0 as its upper bound. The envelope and a
// traced velocity can differ: in c1_alias the envelope has to stay at or below 150 while v34 is at
// least 200.
const Claim kClaims[] = {
    {"c1_haemo.htm", "@_hem1{vent50}", "v34", Expect::kChangeRatio, 1.3, 1.55, "EtCO2 50: MCA up about 40 %"},
    {"c4_co2.htm", "@_hem1{vent50}", "v34", Expect::kChangeRatio, 1.3, 1.55, "EtCO2 50: MCA up about 40 %"},
    {"c4_co2.htm", "@_hem1{vent25}", "v34", Expect::kChangeRatio, 0.6, 0.8, "EtCO2 25: MCA down about 30 %"},
    {"c9_confound.htm", "@_hem1{vent25}", "v34", Expect::kChangeRatio, 0.6, 0.8, "hyperventilation: -30 %"},
    {"c9_confound.htm", "@_hem1{patim70}", "digits.pi", Expect::kChangeRatio, 1.1, kAny, "older: PI higher"},
    {"c1_alias.htm", "", "envelope.mean", Expect::kBetween, -kAny, 150.0, "aliased envelope is meaningless"},
    {"c1_alias.htm", "", "v34", Expect::kBetween, 200.0, kAny, "the spasm is faster than the scale"},
    {"c1_alias.htm", "@_fft1{scale14}", "envelope.mean", Expect::kBetween, 180.0, kAny,
     "a higher scale shows it"},
    {"c1_spectrum.htm", "", "digits.mean", Expect::kBetween, 50.0, 70.0, "MCA mean near 60 cm/s"},
    {"c1_spectrum.htm", "", "digits.pi", Expect::kBetween, 0.55, 0.9, "PI near 0.7"},
    {"c3_normals.htm", "", "digits.mean", Expect::kBetween, 50.0, 70.0, "MCA mean near 60 cm/s"},
    {"c3_normals.htm", "@_hem1{patim70}", "v34", Expect::kChangeRatio, 0.0, 0.9,
     "the older patient reads lower"},
    {"c3_normals.htm", "@_hem1{patim70}", "digits.pi", Expect::kChangeRatio, 1.1, kAny, "with a higher PI"},
    {"c3_normals.htm", "@_ani1{*ACA40}", "envelope.mean", Expect::kBetween, -58.0, -42.0,
     "the ACA near 50, away from the probe"},
    {"c3_normals.htm", "@_ani1{*PCA60}", "envelope.mean", Expect::kBetween, 33.0, 46.0, "the PCA near 40"},
    {"c2_submand.htm", "", "envelope.mean", Expect::kBetween, 35.0, 47.0,
     "the extracranial ICA about 41, drawn above the baseline"},
    {"c2_foramen.htm", "", "envelope.mean", Expect::kBetween, -42.0, -32.0,
     "the vertebral artery about 37, away from the probe"},
    {"c2_foramen.htm", "@_ani1{*BASA40}", "envelope.mean", Expect::kBetween, 33.0, 47.0,
     "the note: the basilar drawn above the baseline"},
    {"c2_foramen.htm", "@_ani1{*BASA40}", "v20", Expect::kBetween, 35.0, 46.0, "the basilar artery about 40"},
    {"c3_indices.htm", "@_hem1{icpset30}", "digits.pi", Expect::kChangeRatio, 1.1, kAny,
     "raised ICP: PI rises"},
    {"c3_indices.htm", "@_hem1{vent25}", "digits.pi", Expect::kChangeRatio, 1.1, kAny,
     "hypocapnia: PI rises"},
    {"c3_indices.htm", "@_hem1{vent50}", "digits.pi", Expect::kChangeRatio, 0.0, 0.95,
     "hypercapnia: PI falls"},
    {"c2_orbital.htm", "@_hem1{cadl100}", "q16", Expect::kBetween, -kAny, 0.0, "ophthalmic flow reverses"},
    {"c5_ica.htm", "", "q36", Expect::kBetween, -kAny, 0.0, "the left A1 reverses"},
    {"c5_ica.htm", "", "q16", Expect::kBetween, -kAny, 0.0, "the ophthalmic artery turns around"},
    {"c5_ica.htm", "", "v34", Expect::kNormalRatio, 0.75, 0.98, "the left MCA falls a little"},
    {"c5_ica.htm", "", "v22", Expect::kNormalRatio, 1.5, kAny, "the left PCA rises steeply"},
    {"c10_case1.htm", "", "envelope.mean", Expect::kBetween, 0.0, kAny, "the left A1 runs toward the probe"},
    {"c3_unk1.htm", "", "envelope.mean", Expect::kBetween, -kAny, 0.0, "the ACA runs away from the probe"},
    {"c3_unk2.htm", "", "envelope.mean", Expect::kBetween, 0.0, 35.0, "the ophthalmic: toward, low velocity"},
    {"c5_collat.htm", "", "v22", Expect::kNormalRatio, 2.0, kAny, "the left PCA carries the supply"},
    {"c5_collat.htm", "", "v20", Expect::kNormalRatio, 1.2, kAny, "the basilar velocity rises too"},
    {"c5_collat.htm", "@_ani1{view2_*BASA40}", "v20", Expect::kBetween, 55.0, 80.0,
     "the basilar about 64, under the 70 mark"},
    {"c5_signs.htm", "", "envelope.mean", Expect::kBetween, 180.0, kAny, "about 200 cm/s or more"},
    {"c5_signs.htm", "@_ani1{*MCD40}", "envelope.mean", Expect::kBetween, 35.0, 70.0, "distal MCA near 50"},
    {"c5_grading.htm", "", "envelope.mean", Expect::kBetween, 135.0, 175.0, "40 %: near 155 cm/s"},
    {"c5_grading.htm", "@_hem1{sahml150}", "envelope.mean", Expect::kBetween, 180.0, kAny,
     "50 %: 200 or more"},
    {"c5_steal.htm", "", "q12", Expect::kBetween, -kAny, 0.0, "the left vertebral flow reverses"},
    {"c5_vb.htm", "", "v20", Expect::kNormalRatio, 1.3, kAny, "the basilar velocity rises steeply"},
    {"c5_vb.htm", "", "q12", Expect::kNormalRatio, 0.0, 0.8, "the vertebral inflow falls"},
    {"c6_spasm.htm", "", "envelope.mean", Expect::kBetween, 100.0, 130.0, "30 %: near 115 cm/s"},
    {"c6_spasm.htm", "@_hem1{sahml40}", "envelope.mean", Expect::kBetween, 135.0, 175.0, "40 %: near 155"},
    {"c6_spasm.htm", "@_hem1{sahml50}", "envelope.mean", Expect::kBetween, 180.0, kAny, "50 %: 200 or more"},
    {"c10_case2.htm", "", "envelope.mean", Expect::kBetween, 135.0, 175.0, "a mean near 155 cm/s"},
    {"c6_lindegaard.htm", "@_ani1{view4_*EICS50}", "envelope.mean", Expect::kRatioToChange, 3.0, 4.5,
     "40 % spasm: a Lindegaard ratio of about 3.5"},
    {"c6_icp.htm", "@_hem1{icpset40}", "icp", Expect::kBetween, 30.0, 45.0, "ICP settles near 37"},
    {"c6_icp.htm", "@_hem1{icpset40}", "digits.pi", Expect::kBetween, 0.85, 1.2, "PI only about 1.0"},
    {"c6_icp.htm", "@_hem1{icpset80}", "digits.pi", Expect::kBetween, 1.2, kAny,
     "set point 80: PI above 1.2"},
    {"c6_arrest.htm", "", "digits.pi", Expect::kBetween, 1.2, kAny, "set point 80: PI above 1.2"},
    {"c6_arrest.htm", "@_hem1{icpset100}", "digits.pi", Expect::kBetween, 2.0, kAny, "100: PI above 2"},
    {"c6_arrest.htm", "@_hem1{icpset100}", "envelope.min", Expect::kBetween, -kAny, 5.0,
     "diastole reaches zero"},
    {"c6_arrest.htm", "@_hem1{icpset150}", "envelope.mean", Expect::kBetween, -5.0, 5.0,
     "150: oscillating flow, mean near zero"},
    {"c6_arrest.htm", "@_hem1{icpset150}", "envelope.min", Expect::kBetween, -kAny, -15.0,
     "with reversed diastolic flow"},
    {"c10_case3.htm", "", "digits.pi", Expect::kBetween, 1.2, kAny, "a PI above 1.2"},
    {"c8_avm.htm", "", "envelope.mean", Expect::kNormalRatio, 1.6, 2.4, "about twice normal"},
    {"c8_avm.htm", "", "digits.pi", Expect::kBetween, 0.45, 0.7, "PI about 0.6"},
    {"c8_avm.htm", "@_hem1{avml3}", "envelope.mean", Expect::kChangeRatio, 1.1, kAny, "a larger one more"},
    // Carotid compression held 60 s (then released for 30 s where the claim has a second link).
    {"c3_compress.htm", "@_ana1{ccal0}", "v34", Expect::kChangeRatio, 0.6, 0.85,
     "the left MCA drops, by about a quarter"},
    {"c3_compress.htm", "@_ana1{ccal0}", "envelope.mean", Expect::kChangeRatio, 0.6, 0.85,
     "the insonated left MCA drops"},
    {"c3_compress.htm", "@_ana1{ccal0}", "q36", Expect::kBetween, -kAny, 0.0, "the left A1 reverses"},
    {"c3_compress.htm", "@_ana1{ccal0}", "q37", Expect::kChangeRatio, 1.3, kAny, "the right ACA rises"},
    {"c3_compress.htm", "@_ana1{ccal0}", "v22", Expect::kChangeRatio, 1.5, kAny,
     "the left PCA rises steeply"},
    {"c3_compress.htm", "@_ani1{*ACA40}", "envelope.mean", Expect::kBetween, -kAny, -30.0,
     "the left ACA runs away from the probe"},
    {"c3_compress.htm", "@_ani1{*ACA40}", "envelope.mean", Expect::kBetween, 15.0, kAny,
     "compressed: the left ACA turns toward the probe", "@_ana1{ccal0}"},
    {"c3_compress.htm", "@_ani1{*ACA40}", "q36", Expect::kChangeRatio, 1.3, kAny,
     "right compression: the left ACA rises", "@_ana1{ccar0}"},
    {"c3_compress.htm", "@_ana1{ccal0}", "v34", Expect::kChangeRatio, 0.95, 1.05, "release restores the MCA",
     "@_ana1{ccal1}"},
    {"c3_compress.htm", "@_ana1{ccal0}", "q36", Expect::kChangeRatio, 0.9, 1.1, "and the A1",
     "@_ana1{ccal1}"},
    {"c8_monitor.htm", "@_ana1{ccal0}", "v34", Expect::kChangeRatio, 0.6, 0.85,
     "clamp: the MCA falls by about a quarter"},
    {"c8_monitor.htm", "@_ana1{ccal0}", "envelope.mean", Expect::kChangeRatio, 0.6, 0.85,
     "the monitored MCA falls"},
    {"c8_monitor.htm", "@_ana1{ccal0}", "envelope.mean", Expect::kChangeRatio, 0.95, 1.05,
     "release restores it", "@_ana1{ccal1}"},
};

struct PageCommands {
  std::string start;
  std::vector<std::string> links;
};

PageCommands ReadPage(const std::string& name) {
  PageCommands commands;
  textbook::ParsedPage page;
  std::string raw;
  const fs::path file = fs::path(SONAVI_SOURCE_DIR) / "data" / "Html" / name;
  // An ASSERT cannot be used in a function that returns a value, so a failed parse is recorded
  // here and the caller carries on with whatever was filled in.
  EXPECT_TRUE(textbook::ParsePage(file, page, &raw)) << name;
  commands.links = page.links;
  if (const auto start = textbook::ScanDirectives(raw).startCommand) commands.start = *start;
  return commands;
}

// Each v, q or icp name used in kClaims has to appear here, because Read finds only quantities
// that were traced.
constexpr const char* kTrace = "v20,v22,v34,q12,q16,q36,q37,icp";

// Makes one run for a given triple of commands and keeps its summary, so rows with the same page
// and links, and ratio rows with the same baseline, do not simulate again. The returned reference
// stays valid while other runs are added, because inserting into a std::map does not move its
// elements.
const ScenarioSummary& Simulate(const std::string& start, const std::string& change,
                                const std::string& then = "") {
  static std::map<std::tuple<std::string, std::string, std::string>, ScenarioSummary> runs;
  const auto key = std::make_tuple(start, change, then);
  if (auto it = runs.find(key); it != runs.end()) return it->second;
  // The start command goes in at 0.5 s, and each run has the same length and window, so a ratio
  // compares two patients at the same moment.
  std::vector<std::string> args = {"--patient", "3",    "--seconds", "90",  "--window", "10",
                                   "--trace",   kTrace, "--at",      "0.5", start};
  // An empty command adds no event, so the baseline differs from the changed run only by the
  // links. Without a second link the change acts for 60 s, from 30 to 90; with one it acts alone
  // for only the first 30 s of these.
  if (!change.empty()) {
    args.insert(args.end(), {"--at", "30", change});
  }
  if (!then.empty()) {
    args.insert(args.end(), {"--at", "60", then});
  }
  return runs[key] = RunArguments(std::move(args));
}

double Read(const ScenarioSummary& s, const std::string& quantity) {
  if (quantity == "envelope.mean") return s.envelope.mean;
  if (quantity == "envelope.min") return s.envelope.min;
  if (quantity == "digits.pi") return s.digits.pulsatility;
  if (quantity == "digits.mean") return s.digits.mean;
  for (const QuantityStats& q : s.quantities) {
    if (q.name == quantity) return q.mean;
  }
  // Records the failure and returns NaN. Comparisons with NaN are false, so the caller's bounds
  // checks fail too, even after a division.
  ADD_FAILURE() << quantity << " was not traced";
  return std::nan("");
}

// A reading outside its range is reported and the loop goes on, but a missing start command or
// link ends the whole test, so the rows after it are not checked.
TEST(CourseScenarios, PagesClaimWhatTheirCommandsProduce) {
  for (const Claim& claim : kClaims) {
    SCOPED_TRACE(std::string(claim.page) + " " + claim.change + " " + claim.quantity + ": " + claim.says);
    const PageCommands page = ReadPage(claim.page);
    ASSERT_FALSE(page.start.empty()) << "the page has no start command";
    const std::string change = claim.change, then = claim.then;
    // Ties the table to the pages: a link changed on the page but not in the table stops the test
    // here, instead of simulating a command that no reader can click.
    for (const std::string& link : {change, then}) {
      if (link.empty()) continue;
      ASSERT_NE(std::find(page.links.begin(), page.links.end(), link), page.links.end())
          << "the page has no link " << link;
    }
    const double with = Read(Simulate(page.start, change, then), claim.quantity);
    double value = with;
    switch (claim.expect) {
      case Expect::kBetween:
        break;
      case Expect::kChangeRatio:
        // With 60 from the start command alone and 84 after the link, the value is 84 / 60 = 1.4,
        // inside the 1.3 to 1.55 of the EtCO2 50 rows. If the flow turns round, the ratio is
        // negative, and a range that starts at 0 or above rejects it.
        value = with / Read(Simulate(page.start, ""), claim.quantity);
        break;
      case Expect::kNormalRatio:
        // The same quantity is read from both runs, so v22 is divided by the normal patient's v22
        // although the normal set-up points at the MCA.
        value = with / Read(Simulate(kNormalMca, ""), claim.quantity);
        break;
      case Expect::kRatioToChange:
        // The division is turned round because here the link leads to the vessel that belongs in
        // the divisor: 154 before the link and 44 after it give 3.5, within 3.0 to 4.5.
        value = Read(Simulate(page.start, ""), claim.quantity) / with;
        break;
    }
    EXPECT_GE(value, claim.low);
    EXPECT_LE(value, claim.high);
    // Nothing the page sends is lost on the way.
    for (const std::string& note : Simulate(page.start, change, then).notes) {
      EXPECT_EQ(note.find("had no effect"), std::string::npos) << note;
    }
  }
}

// Leaving a page that changed the patient brings the normal patient back,
// whatever the reader clicked on it.
TEST(CourseScenarios, ExitCommandsRestoreTheNormalPatient) {
  const char* pages[] = {"c1_haemo.htm", "c3_indices.htm", "c3_normals.htm", "c5_ica.htm",
                         "c6_icp.htm",   "c8_avm.htm",     "c9_confound.htm"};
  // The normal patient over the same time.
  const ScenarioSummary normal = RunArguments(
      {"--patient", "3", "--seconds", "150", "--window", "10", "--trace", kTrace, "--at", "0.5", kNormalMca});
  for (const char* name : pages) {
    SCOPED_TRACE(name);
    textbook::ParsedPage page;
    std::string raw;
    ASSERT_TRUE(textbook::ParsePage(fs::path(SONAVI_SOURCE_DIR) / "data" / "Html" / name, page, &raw));
    const auto directives = textbook::ScanDirectives(raw);
    ASSERT_TRUE(directives.startCommand && directives.exitCommand);
    std::vector<std::string> args = {"--patient",
                                     "3",
                                     "--seconds",
                                     "150",
                                     "--window",
                                     "10",
                                     "--trace",
                                     kTrace,
                                     "--at",
                                     "0.5",
                                     *directives.startCommand};
    // Every model link of the page, two seconds apart, then the exit command.
    double at = 10.0;
    // The first link runs at 10 s and the 25th at 58 s, so up to 25 model links fit in before the
    // exit command at 60 s.
    for (const std::string& link : page.links) {
      // Links without a _hem1 part are left out. So is the exit command, which has its own place
      // after all the others.
      if (link.find("_hem1{") == std::string::npos || link == *directives.exitCommand) continue;
      args.insert(args.end(), {"--at", std::to_string(at), link});
      at += 2.0;
    }
    // The run finishes with the same command that set up the normal run, so both PI readings come
    // from the same set-up. 89 s are then left for the model to settle.
    args.insert(args.end(), {"--at", "60", *directives.exitCommand, "--at", "61", kNormalMca});
    const ScenarioSummary after = RunArguments(std::move(args));
    for (const char* quantity : {"v34", "v22"}) {
      // The tolerance is a share of the normal reading: if that is 60, a reading from 54 to 66
      // passes.
      EXPECT_NEAR(Read(after, quantity), Read(normal, quantity), 0.1 * Read(normal, quantity)) << quantity;
    }
    // The CSF volume settles over minutes: the pressure is still on its way.
    EXPECT_NEAR(Read(after, "icp"), Read(normal, "icp"), 0.2 * Read(normal, "icp"));
    // This tolerance is absolute: a normal PI of 0.7 accepts 0.55 to 0.85.
    EXPECT_NEAR(after.digits.pulsatility, normal.digits.pulsatility, 0.15) << "PI";
  }
}

}  // namespace
}  // namespace sonavi::tools
