#pragma once

// The tokeniser every command sub-language reads its parameter list with. A
// list is a run of tokens separated by '_' (a '}' also ends a token), each a
// keyword followed by an optional decimal integer: "velo3", "zero-20",
// "exit". Works on views of the caller's text and never allocates.

#include <string_view>

namespace sonavi::base {

struct Token {
  std::string_view keyword;  // up to the first digit or '-', within the token
  int value = 0;             // 0 when the token has no digits; saturates at the int range
  bool more = false;         // true when a '_' follows the token
};

// Only the first kTokenSearchLimit characters are searched for separators and for
// the end of a token's value.
inline constexpr int kTokenSearchLimit = 128;

// Token k (0, 1, 2 ...) of list. Token 0 starts at the first character; token
// k starts after the k-th separator. When that separator is not within the
// search limit the token is empty, 0 and has no successor. A NUL character
// ends the text.
Token Tokenise(int k, std::string_view list);

}  // namespace sonavi::base
