#include "base/tokeniser.h"

#include <climits>
#include <cstddef>

namespace sonavi::base {

namespace {

bool IsSeparator(char c) {
  return c == '_' || c == '}';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Token Tokenise(int k, std::string_view list) {
  // Command texts come from C buffers: the text ends at its first NUL.
  if (const std::size_t nul = list.find('\0'); nul != std::string_view::npos) list = list.substr(0, nul);
  const std::size_t n = list.size();
  const std::size_t limit = n < static_cast<std::size_t>(kTokenSearchLimit) ? n : kTokenSearchLimit;

  Token token;
  if (k < 0) return token;

  // Start of token k: right after the k-th separator within the limit.
  std::size_t start = 0;
  if (k > 0) {
    int found = 0;
    std::size_t i = 0;
    for (; i < limit; ++i) {
      if (IsSeparator(list[i]) && ++found == k) break;
    }
    if (i >= limit) return token;
    start = i + 1;
  }

  // Keyword: up to the first digit or '-', never past the token's end.
  std::size_t pos = start;
  while (pos < n && !IsSeparator(list[pos]) && !IsDigit(list[pos]) && list[pos] != '-') ++pos;
  token.keyword = list.substr(start, pos - start);

  // Value: an optional '-' and digits, saturated instead of overflowing.
  if (pos < n && (IsDigit(list[pos]) || list[pos] == '-')) {
    const bool negative = list[pos] == '-';
    std::size_t d = negative ? pos + 1 : pos;
    long long magnitude = 0;
    const long long cap = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    while (d < n && IsDigit(list[d])) {
      magnitude = magnitude * 10 + (list[d] - '0');
      if (magnitude > cap) magnitude = cap;
      ++d;
    }
    token.value = negative ? static_cast<int>(-magnitude) : static_cast<int>(magnitude);
    pos = d;
  }

  // More: the next separator after the value, within the limit, is a '_'.
  while (pos < limit && !IsSeparator(list[pos])) ++pos;
  token.more = pos < limit && list[pos] == '_';
  return token;
}

}  // namespace sonavi::base
