// The soak's command generator: the same seed gives the same commands, at
// the promised spacing, from every sub-language.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "random_commands.h"

namespace sonavi::tools {
namespace {

TEST(RandomCommands, SeededSpacedAndCoveringEverySubLanguage) {
  const auto a = RandomCommands(7, 3600.0);
  const auto b = RandomCommands(7, 3600.0);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].text, b[i].text);
  EXPECT_NE(RandomCommands(8, 3600.0)[0].text + RandomCommands(8, 3600.0)[1].text, a[0].text + a[1].text);

  std::set<std::string> languages;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i > 0) {
      const double gap = a[i].time - a[i - 1].time;
      EXPECT_GE(gap, 1.995);
      EXPECT_LE(gap, 8.005);
    }
    EXPECT_LT(a[i].time, 3600.0);
    languages.insert(a[i].text.substr(0, a[i].text.find_first_of("{ ")));
  }
  EXPECT_EQ(languages, (std::set<std::string>{"@_hem1", "@_fft1", "@_ani1", "@_ana1", "@_trd1", "@_wav1",
                                              "_arteria_L", "_arteria_R"}));
}

}  // namespace
}  // namespace sonavi::tools
