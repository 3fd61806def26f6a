#include "base/tokeniser.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

namespace sonavi::base {
namespace {

struct TokenCase {
  std::string_view list;
  int k;
  std::string_view keyword;
  int value;
  bool more;
};

class TokeniseTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokeniseTable, SplitsKeywordValueAndMore) {
  const TokenCase& c = GetParam();
  const Token t = Tokenise(c.k, c.list);
  EXPECT_EQ(t.keyword, c.keyword);
  EXPECT_EQ(t.value, c.value);
  EXPECT_EQ(t.more, c.more);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokeniseTable,
    ::testing::Values(
        TokenCase{"velo3", 0, "velo", 3, false}, TokenCase{"zero-20_sweep4}", 0, "zero", -20, true},
        TokenCase{"zero-20_sweep4}", 1, "sweep", 4, false},
        // A token without digits ends at its brace.
        TokenCase{"exit}", 0, "exit", 0, false},
        // Both '_' and '}' separate tokens; only '_' announces another.
        TokenCase{"scale8_depth50}", 1, "depth", 50, false}, TokenCase{"a1}b2_c3", 1, "b", 2, true},
        TokenCase{"a1}b2_c3", 2, "c", 3, false},
        // The keyword never runs past its token.
        TokenCase{"abc_def5", 0, "abc", 0, true}, TokenCase{"name=z_tcd.bmp", 1, "tcd.bmp", 0, false},
        // Text after the value does not end the token early.
        TokenCase{"velo3abc_x1", 0, "velo", 3, true}, TokenCase{"xvelo5", 0, "xvelo", 5, false},
        // A lone '-' is a value of 0.
        TokenCase{"x-_y", 0, "x", 0, true}, TokenCase{"x-}", 0, "x", 0, false},
        // Tokens beyond the last separator, and invalid indices, are empty.
        TokenCase{"a1_b2", 2, "", 0, false}, TokenCase{"", 0, "", 0, false},
        TokenCase{"a1_b2", -1, "", 0, false}, TokenCase{"_a1", 0, "", 0, true},
        TokenCase{"_a1", 1, "a", 1, false},
        // Saturation instead of overflow.
        TokenCase{"v2147483647", 0, "v", INT_MAX, false}, TokenCase{"v-2147483648", 0, "v", INT_MIN, false},
        TokenCase{"v99999999999999999999_w", 0, "v", INT_MAX, true},
        TokenCase{"v-99999999999999999999", 0, "v", INT_MIN, false}));

TEST(Tokenise, SearchesSeparatorsOnlyInTheFirst128Characters) {
  // Separator at index 127: still found.
  std::string list = std::string(127, 'x') + "_y5";
  EXPECT_TRUE(Tokenise(0, list).more);
  Token t = Tokenise(1, list);
  EXPECT_EQ(t.keyword, "y");
  EXPECT_EQ(t.value, 5);

  // Separator at index 128: beyond the limit, so token 0 has no successor
  // and token 1 is empty.
  list = std::string(128, 'x') + "_y5";
  EXPECT_FALSE(Tokenise(0, list).more);
  t = Tokenise(1, list);
  EXPECT_TRUE(t.keyword.empty());
  EXPECT_EQ(t.value, 0);
  EXPECT_FALSE(t.more);
}

TEST(Tokenise, EndsTheTextAtNul) {
  const std::string_view list("a1\0_b2", 6);
  EXPECT_FALSE(Tokenise(0, list).more);
  EXPECT_TRUE(Tokenise(1, list).keyword.empty());
}

TEST(Tokenise, KeywordIsAViewIntoTheList) {
  const std::string list = "abp80_vent40";
  const Token t = Tokenise(1, list);
  EXPECT_EQ(t.keyword.data(), list.data() + 6);
}

}  // namespace
}  // namespace sonavi::base
