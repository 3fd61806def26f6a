// The sonavi-sim command line: arguments, errors and the files it writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_scenario.h"
#include "scenario_runner.h"
#include "test_folder.h"

namespace sonavi::tools {
namespace {

// Line ends are dropped, and a last line without one still counts. A file that can't be opened
// gives an empty list, so callers check the size before they index a row.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using SonaviSim = FolderTest;

// Each case must end with status 2, name the offending argument on the error stream and leave the
// normal output empty. Invoke runs the tool's logic inside the test process, so no case starts a
// program.
TEST_F(SonaviSim, BadArgumentsNameThemselvesAndExitWith2) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // The cases mix missing values, text that is no number, numbers out of range and unknown names.
  // In a list such as "v34,flux" the message must quote the bad entry, not the whole list. The
  // "same.csv" and "./same.csv" pair differs as text, so it is caught only if the paths are
  // compared as files.
  const Case cases[] = {
      {{"--seconds", "abc"}, "--seconds"},
      {{"--seconds", "-5"}, "--seconds"},
      {{"--seconds"}, "--seconds"},
      {{"--patient", "x"}, "--patient"},
      {{"--patient", "300"}, "--patient"},
      {{"--window", "0"}, "--window"},
      {{"--at", "5"}, "--at"},
      {{"--at", "soon", "@_hem{abp90}"}, "soon"},
      {{"--trace", "v34,flux"}, "'flux'"},
      {{"--trace", "v58"}, "'v58'"},
      {{"--trace", "perf8"}, "'perf8'"},
      {{"--trace", "p-1"}, "'p-1'"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--spectrogram"}, "--spectrogram"},
      {{"--audio"}, "--audio"},
      {{"--envelope"}, "--envelope"},
      {{"--seconds", "1e7"}, "604800"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--window", "inf"}, "--window"},
      {{"--random-commands", "-1"}, "--random-commands"},
      {{"--menu", "1"}, "--menu"},
      {{"--menu", "1", "x"}, "'x'"},
      {{"--menu", "1", "70000"}, "'70000'"},
      {{"--menu", "-1", "32801"}, "'-1' is not a model time"},
      {{"--csv", "same.csv", "--envelope", "./same.csv"}, "same file"},
      {{"--audio", "x.wav", "--beats", "x.wav"}, "same file"},
  };
  for (const Case& c : cases) {
    const SimResult r = Invoke(c.args);
    EXPECT_EQ(r.status, 2) << c.mentions;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    // The message on one line, then the usage.
    const std::string first = r.err.substr(0, r.err.find('\n'));
    // The search is repeated on the first line alone because the usage text that follows can
    // contain option names itself. A search of the whole output could then succeed although the
    // message never named the argument.
    EXPECT_NE(first.find(c.mentions), std::string::npos) << r.err;
    // The leading line break requires the usage to start on a line of its own after the message.
    EXPECT_NE(r.err.find("\nusage: sonavi-sim "), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

// Follows one run into its three outputs: the trace file, the beats file and the summary on the
// normal output.
TEST_F(SonaviSim, WritesCsvBeatsAndSummary) {
  const auto csv = dir / "trace.csv";
  const auto beats = dir / "beats.csv";
  const SimResult r = Invoke({"--patient", "3", "--seconds", "12", "--trace", "v34,abp,perf1,icp", "--csv",
                              csv.string(), "--beats", beats.string(), "--summary", "--window", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = ReadLines(csv);
  // One header and 1200 rows: 12 s at a row every 0.01 s. The first row is stamped 0.01 and the
  // last 12.00, so there is no row for time 0. The check is fatal because the lines below index
  // into the rows.
  ASSERT_EQ(rows.size(), 1u + 1200u);
  EXPECT_EQ(rows[0], "time,v34,abp,perf1,icp");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(rows[1].rfind("0.01,", 0), 0u);
  EXPECT_EQ(rows.back().rfind("12.00,", 0), 0u);
  const std::vector<std::string> beatRows = ReadLines(beats);
  // Ten lines with the header mean at least nine beats in 12 s, which a rate of 45 a minute
  // already gives.
  ASSERT_GE(beatRows.size(), 10u);
  EXPECT_EQ(beatRows[0], "time,hr,abp,co,vmax,vmin");
  for (const char* key :
       {"\"v34\": {\"mean\": ", "\"abp\": {", "\"perf1\": {", "\"icp\": {", "\"beats\": {\"count\": "}) {
    EXPECT_NE(r.out.find(key), std::string::npos) << key << " in " << r.out;
  }
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
}

TEST_F(SonaviSim, SummaryCoversTheClosingWindow) {
  std::string error;
  const char* argv[] = {"sonavi-sim", "--patient", "3",        "--seconds", "20",
                        "--trace",    "hr,v34",    "--window", "5"};
  // The count must equal the number of entries in argv, program name included: nine here.
  auto options = ParseArguments(9, argv, error);
  ASSERT_TRUE(options) << error;
  ScenarioSummary summary;
  ASSERT_TRUE(RunScenario(*options, summary, error)) << error;
  ASSERT_EQ(summary.quantities.size(), 2u);
  // Quantities keep the order of --trace, so index 0 is hr and index 1 is v34.
  const QuantityStats& v = summary.quantities[1];
  EXPECT_EQ(v.name, "v34");
  // Strictly smaller, so a velocity that stood still throughout the window would fail too.
  EXPECT_LT(v.min, v.mean);
  EXPECT_LT(v.mean, v.max);
  EXPECT_GT(summary.beatCount, 15);
  // The summary's heart rate must lie within the range of the traced hr, which ties two separately
  // reported values together.
  EXPECT_LE(summary.heartRate, summary.quantities[0].max);
  EXPECT_GE(summary.heartRate, summary.quantities[0].min);
}

// Two runs that differ only in the command at 20 s, so a difference in pressure can come from
// nothing else.
TEST_F(SonaviSim, CommandsRunAtTheirModelTimes) {
  std::string error;
  const char* base[] = {"sonavi-sim", "--patient", "3", "--seconds", "40", "--trace", "abp", "--window", "5"};
  const char* forced[] = {"sonavi-sim", "--patient", "3", "--seconds", "40", "--trace",
                          "abp",        "--window",  "5", "--at",      "20", "@_hem1{pforce70}"};
  ScenarioSummary plain, withCommand;
  // The counts, 9 and 12, must match the arrays above, and both lists must be valid because the
  // parsed options are dereferenced directly.
  ASSERT_TRUE(RunScenario(*ParseArguments(9, base, error), plain, error));
  ASSERT_TRUE(RunScenario(*ParseArguments(12, forced, error), withCommand, error));
  // The command has the last 20 s of the run to take effect. The margin of 10 keeps a small drift
  // between the runs from passing as its effect.
  EXPECT_LT(withCommand.abp, plain.abp - 10.0);
}

TEST_F(SonaviSim, MenuCommandsActAsTheirItems) {
  // "Frequent" emboli: with a stenosed ICA they are taken; without a source
  // the status bar says why the next beat drops them; a number of no item
  // has no effect.
  const SimResult sourced =
      Invoke({"--seconds", "2", "--trace", "v34", "--at", "0.5", "@_hem1{cadl80}", "--menu", "1", "32801"});
  // The stenosis is set at 0.5 s, before the menu command at 1 s. The empty error output shows
  // that both were accepted and that the status bar had nothing to say.
  EXPECT_EQ(sourced.status, 0);
  EXPECT_EQ(sourced.err, "");
  const SimResult bare =
      Invoke({"--seconds", "2", "--trace", "v34", "--menu", "1", "32801", "--menu", "1.5", "7"});
  // Refused emboli and an unknown item are reported but are no failure: the status stays 0.
  EXPECT_EQ(bare.status, 0);
  EXPECT_NE(bare.err.find("sonavi-sim: status bar: No emboli: they need a stenosed internal carotid artery"),
            std::string::npos)
      << bare.err;
  EXPECT_NE(bare.err.find("the command at 1.5 s had no effect: menu command 7"), std::string::npos)
      << bare.err;
}

TEST_F(SonaviSim, ACommandWithoutEffectIsPointedOut) {
  // The model list takes the form _hemX{...}: "_hem{" has its brace one
  // character early.
  const SimResult r = Invoke(
      {"--seconds", "1", "--trace", "v34", "--at", "0.5", "@_hem{cadl80}", "--at", "0.5", "@_hem1{cadl80}"});
  EXPECT_EQ(r.status, 0);
  // Both commands are due at 0.5 s and differ by one character. Comparing the whole output, not
  // searching in it, also proves that the well-formed one is not reported.
  EXPECT_EQ(r.err, "sonavi-sim: the command at 0.5 s had no effect: @_hem{cadl80}\n");
}

// The soaks read from a checked run how often the velocity bound held
// velocities back: never at rest; in most steps behind a tight basilar
// stenosis at an ICP near the arterial pressure, where the basilar flow
// alternates and the bound holds its velocity at +-935 cm/s.
TEST_F(SonaviSim, ACheckedRunTellsHowOftenTheVelocityBoundEngaged) {
  const SimResult rest = Invoke({"--patient", "3", "--seconds", "6", "--model-only", "--check"});
  EXPECT_EQ(rest.status, 0);
  // 1200 steps in 6 s are 200 steps per model second, or 5 ms each.
  EXPECT_EQ(rest.err, "sonavi-sim: velocity bound engaged in 0 of 1200 integration steps (0 values)\n");
  // The second command comes at 3 s, which leaves 3 s or 600 steps with both settings in force.
  // The check below asks for more than 100 engaged steps.
  const SimResult bound = Invoke({"--patient", "3", "--seconds", "6", "--model-only", "--check", "--at", "2",
                                  "@_hem1{basil94}", "--at", "3", "@_hem1{icpset133}"});
  EXPECT_EQ(bound.status, 0);
  int steps = 0, total = 0, values = 0;
  // sscanf returns how many numbers it converted, and any difference in the text before the last
  // number lowers that. Fewer than three ends the test here, before the starting zeros could be
  // compared.
  ASSERT_EQ(std::sscanf(bound.err.c_str(),
                        "sonavi-sim: velocity bound engaged in %d of %d integration steps (%d values)",
                        &steps, &total, &values),
            3)
      << bound.err;
  EXPECT_GT(steps, 100);
  EXPECT_EQ(total, 1200);
  // A step counts once however many velocities were held in it, and an engaged step holds at least
  // one, so the values can't be fewer than the steps.
  EXPECT_GE(values, steps);
  // Without --check nothing is said.
  EXPECT_EQ(Invoke({"--patient", "3", "--seconds", "1", "--model-only"}).err, "");
}

TEST_F(SonaviSim, HelpListsEveryOptionAndVersionAnswers) {
  // A negative duration is an error by itself, yet --help on the same line must still win and exit
  // with 0.
  const SimResult help = Invoke({"--seconds", "-1", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.err.empty());
  for (const char* option : {"--patient", "--seconds", "--window", "--at", "--trace", "--csv", "--beats",
                             "--spectrogram", "--audio", "--envelope", "--summary", "--check",
                             "--random-commands", "--help", "--version", "Example:", "Exit status"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const SimResult version = Invoke({"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the name and the space after it are checked, so the test survives a change of version
  // number.
  EXPECT_EQ(version.out.rfind("sonavi-sim ", 0), 0u) << version.out;
  // After --at the next two words are a time and a command, whatever they say.
  const SimResult command = Invoke({"--seconds", "0.5", "--at", "1", "--help"});
  // Here "--help" is the command due at 1 s, after the run has ended at 0.5 s. The empty output
  // shows that it was not taken as the option.
  EXPECT_EQ(command.status, 0);
  EXPECT_TRUE(command.out.empty());
}

// A window longer than the run must act as one of exactly the run's length. In rows of 0.01 s,
// 1e17 s would be 1e19 rows, more than a signed 64-bit integer holds (about 9.2e18), so the length
// has to be limited before it is used as such a count.
TEST_F(SonaviSim, LongWindowCoversTheRunAndLateCommandsAreReported) {
  const SimResult whole = Invoke({"--seconds", "3", "--trace", "abp", "--summary", "--window", "3"});
  const SimResult longer = Invoke(
      {"--seconds", "3", "--trace", "abp", "--summary", "--window", "1e17", "--at", "7", "@_hem1{abp90}"});
  ASSERT_EQ(longer.status, 0) << longer.err;
  // The late command is in the second run only, so equal summaries also show that it changed
  // nothing.
  EXPECT_EQ(longer.out, whole.out);
  EXPECT_EQ(longer.err,
            "sonavi-sim: the command at 7 s lies past the end of the run and did not run: @_hem1{abp90}\n");
}

// On Linux /dev/full opens normally, but writing to it fails as on a full disk. This reaches the
// errors that appear during or after the run, where a missing folder fails on opening.
TEST_F(SonaviSim, WriteErrorsNameTheirFile) {
  for (const char* option : {"--csv", "--beats", "--envelope", "--audio"}) {
    const SimResult r = Invoke({"--seconds", "20", "--trace", "abp", option, "/dev/full"});
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_NE(r.err.find("'/dev/full'"), std::string::npos) << option << ": " << r.err;
  }
}

// The sound's header holds lengths that are known only once the run is over, so the sizes written
// there are compared with the finished file.
TEST_F(SonaviSim, StreamedSoundAndEnvelopeHoldTheWholeRun) {
  const auto wav = dir / "sound.wav";
  const auto envelope = dir / "envelope.csv";
  const SimResult r = Invoke({"--patient", "3", "--seconds", "4", "--audio", wav.string(), "--envelope",
                              envelope.string(), "--summary", "--window", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(wav, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u);
  // Reads four bytes, lowest first. The step through unsigned char matters where char is signed: a
  // byte of 0xFF would otherwise widen to 0xFFFFFFFF and spoil the higher bytes.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file, and the data size leaves out the whole
  // 44-byte header.
  EXPECT_EQ(u32(4), bytes.size() - 8);
  EXPECT_EQ(u32(40), bytes.size() - 44);
  const std::uint32_t rate = u32(24);
  // The rate is a divisor in the next check, so a zero must stop the test.
  ASSERT_GT(rate, 0u);
  // Four model seconds of stereo 16-bit frames, within a tick's worth.
  EXPECT_NEAR(static_cast<double>(u32(40)) / (4.0 * rate), 4.0, 0.1);
  const std::vector<std::string> rows = ReadLines(envelope);
  ASSERT_GT(rows.size(), 100u);
  EXPECT_EQ(rows[0], "time,bins,velocity");
  // stod stops at the comma and so yields the row's time. Rows from before 0.5 s to after 3.5 s
  // show that --window 1 does not shorten the envelope file.
  EXPECT_LT(std::stod(rows[1]), 0.5);
  EXPECT_GT(std::stod(rows.back()), 3.5);
}

// The folder "missing" is never created, so the file can't be opened.
TEST_F(SonaviSim, UnwritableOutputIsAnError) {
  const SimResult r =
      Invoke({"--seconds", "1", "--trace", "v34", "--csv", (dir / "missing" / "x.csv").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--csv"), std::string::npos);
}

// Unlike the test above, the message must contain the path itself and not just the option.
TEST_F(SonaviSim, UnwritableInstrumentFilesAreErrors) {
  for (const char* option : {"--spectrogram", "--audio", "--envelope"}) {
    const std::string path = (dir / "missing" / "out").string();
    const SimResult r = Invoke({"--seconds", "1", option, path});
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  }
}

// The one test here that starts the built program, so it also covers the way from the returned
// status to the process's exit code. The shell discards the error output to keep the usage text
// out of the test log.
TEST_F(SonaviSim, TheInstalledToolExitsWith2OnBadArguments) {
  const std::string command = std::string(SONAVI_SIM_EXE) + " --trace nonsense 2>/dev/null";
  const int status = std::system(command.c_str());
  // WEXITSTATUS has a meaning only when the process ended normally, so this is checked first and
  // is fatal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace sonavi::tools
