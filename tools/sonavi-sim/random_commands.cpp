/*
 * Produces a repeatable list of timed random command strings for the simulator. RandomCommands
 * makes one source from the seed and alternates between Next, which composes a command from the
 * word tables, and a draw for the gap to the following one. Both use the same generator state, so
 * adding, removing or reordering a single draw changes everything that comes after it for a given
 * seed.
 */
#include "random_commands.h"

#include <array>
#include <cstdio>

namespace sonavi::tools {

namespace {

// Model words with the values they accept.
struct Word {
  const char* word;
  // Bounds passed to Between for the number that is glued to the word; equal bounds fix it, as in
  // setctrl0.
  int lo, hi;
};

// The size must match the list: with fewer entries than stated, the rest would hold null words
// that Next could still pick.
constexpr std::array<Word, 33> kModelWords = {{
    {"sahml", 0, 196},   {"sahmr", 0, 196}, {"sahal", 0, 96},        {"sahar", 0, 96},  {"cadl", 0, 100},
    {"cadr", 0, 100},    {"subl", 0, 100},  {"subr", 0, 100},        {"avml", 0, 3},    {"avmr", 0, 3},
    {"siphl", 0, 100},   {"siphr", 0, 100}, {"basil", 0, 100},       {"vertl", 0, 4},   {"vertr", 0, 4},
    {"acoa", 0, 5},      {"pcol", 0, 3},    {"pcor", 0, 3},          {"trauma", 0, 3},  {"icpset", -5, 150},
    {"csfvol", -24, 24}, {"addco", 0, 50},  {"vent", 16, 75},        {"abp", 40, 160},  {"dvol", -30, 30},
    {"baro", 0, 1},      {"pnoise", 0, 3},  {"visualstim", 51, 199}, {"legcuff", 0, 1}, {"armcl", 0, 1},
    {"armcr", 0, 1},     {"csfr", 2, 200},  {"csfq", 20, 2000},
}};

// The monitors' words, with values a little past both ends of what they accept.
constexpr std::array<Word, 21> kTrendWords = {{
    {"scale", 40, 520}, {"zero", -110, 210}, {"sweep", 0, 420}, {"setctrl", 0, 0}, {"stim", 0, 0},
    {"cpre", -60, 90},  {"read", -1, 5},     {"day", -1, 33},   {"chan", 0, 5},    {"delay", -1, 11},
    {"reset", -1, 101}, {"freeze", 0, 5},    {"EtCO", 1, 5},    {"pCO", 1, 5},     {"ABP", 1, 5},
    {"CVR", 2, 4},      {"HR", 2, 4},        {"ICP", 2, 4},     {"CPO", 2, 4},     {"(off)", 2, 4},
    {"Vcsf", 2, 4},
}};
// Shares its words with the table above, but sweep has a much smaller range here.
constexpr std::array<Word, 8> kWaveWords = {{
    {"scale", 40, 520},
    {"zero", -110, 210},
    {"sweep", 0, 70},
    {"setctrl", 0, 0},
    {"stim", 0, 0},
    {"cpre", -60, 90},
    {"reset", -1, 101},
    {"freeze", 0, 5},
}};

constexpr std::array<int, 7> kCases = {1, 2, 3, 100, 101, 102, 201};
// Next draws from this list with a literal 5 and from the arteries with a literal 6, so those
// numbers must change along with the lists.
constexpr std::array<const char*, 5> kInstrumentWords = {"depth", "scale", "zero", "dir", "sweep"};
constexpr std::array<const char*, 6> kReportArteries = {"MCA", "ACA", "PCA", "ICA", "VA", "BA"};

}  // namespace

// Gives 0 to n - 1, and 0 when n is 1 or less; the state moves on in either case. From state 1 the
// three shifts give 270369, and Below(12) returns 9. The state must not be zero, because xorshift
// would then stay at zero for good.
int RandomCommandSource::Below(int n) {
  // xorshift32: the same numbers on every platform.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return n <= 1 ? 0 : static_cast<int>(state_ % static_cast<std::uint32_t>(n));
}

std::string RandomCommandSource::Next() {
  char text[96];
  // The repeated labels are weights: 4 draws in 12 give model words, 2 in 12 monitor words and
  // each other kind 1 in 12. A draw of 9 has no label of its own and falls to the default, the
  // artery report.
  switch (Below(12)) {
    case 0:
    case 1:
    case 2:
    case 3: {  // one to three model words at once
      std::string words;
      const int count = Between(1, 3);
      for (int k = 0; k < count; ++k) {
        const Word& w = kModelWords[static_cast<std::size_t>(Below(static_cast<int>(kModelWords.size())))];
        // Words are joined by underscores, as in cadl50_abp90. The same word may come up twice in
        // one command.
        std::snprintf(text, sizeof text, "%s%s%d", k > 0 ? "_" : "", w.word, Between(w.lo, w.hi));
        words += text;
      }
      return "@_hem1{" + words + "}";
    }
    case 4:
      // Half of these commands are a reset; the other half pick one of the listed cases.
      if (Below(2) == 0) return "@_hem1{reset}";
      std::snprintf(text, sizeof text, "@_hem1{case%d}",
                    kCases[static_cast<std::size_t>(Below(static_cast<int>(kCases.size())))]);
      return text;
    case 5: {
      const char* word = kInstrumentWords[static_cast<std::size_t>(Below(5))];
      std::snprintf(text, sizeof text, "@_fft1{%s%d}", word, Between(0, 100));
      return text;
    }
    case 6:
      std::snprintf(text, sizeof text, "@_ani1{view%d}", Between(0, 9));
      return text;
    case 7:
      std::snprintf(text, sizeof text, "@_ana1{%s%d}", Below(2) == 0 ? "ccal" : "ccar", Between(0, 2));
      return text;
    case 8:
      std::snprintf(text, sizeof text, "@_ana1{probe%d}", Between(0, 7));
      return text;
    case 10:
    case 11: {  // one or two monitor words
      // Drawn once per command, so that all its words come from the table that belongs to its
      // prefix.
      const bool trend = Below(2) == 0;
      std::string words;
      const int count = Between(1, 2);
      for (int k = 0; k < count; ++k) {
        const Word& w =
            trend ? kTrendWords[static_cast<std::size_t>(Below(static_cast<int>(kTrendWords.size())))]
                  : kWaveWords[static_cast<std::size_t>(Below(static_cast<int>(kWaveWords.size())))];
        std::snprintf(text, sizeof text, "%s%s%d", k > 0 ? "_" : "", w.word, Between(w.lo, w.hi));
        words += text;
      }
      return (trend ? "@_trd1{" : "@_wav1{") + words + "}";
    }
    default:
      std::snprintf(text, sizeof text, "_arteria_%c %d %s %d %d %d", Below(2) == 0 ? 'L' : 'R', Between(0, 1),
                    kReportArteries[static_cast<std::size_t>(Below(6))], Between(0, 100), Between(0, 90),
                    Between(0, 100));
      return text;
  }
}

std::vector<ScheduledCommand> RandomCommands(std::uint32_t seed, double seconds, double first, double minGap,
                                             double maxGap) {
  // The first command comes at exactly the given time, unrounded. If that is not before the end,
  // the list is empty.
  RandomCommandSource source(seed);
  std::vector<ScheduledCommand> commands;
  // Times on the 10 ms grid of the model calls.
  for (double t = first; t < seconds;) {
    commands.push_back({t, source.Next()});
    // The draw runs from 0 to 1000, so both minGap and maxGap can occur: with gaps from 1 to 3
    // seconds, a draw of 250 gives 1.5.
    const double gap = minGap + (maxGap - minGap) * source.Below(1001) / 1000.0;
    // Rounds to the nearest hundredth for times that are not negative: 2.0 plus a gap of 1.2345
    // becomes 3.23. The gaps must be at least one grid step, since one below 5 ms can round back
    // to the same time and the loop would not advance.
    t = static_cast<double>(static_cast<long>((t + gap) * 100.0 + 0.5)) / 100.0;
  }
  return commands;
}

}  // namespace sonavi::tools
