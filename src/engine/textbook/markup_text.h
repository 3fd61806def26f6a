#pragma once

// Small searches in tag and page texts shared by the parser, the directive
// scan and the contents builder. Every position is checked against the text's
// end: a key at the very end of a tag yields an empty value, never a read
// past it.

#include <cstddef>
#include <optional>
#include <string_view>

namespace sonavi::textbook {

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The position `skip` characters after the first occurrence of key; it may
// lie at or past the end of text.
inline std::optional<std::size_t> FindPositionAfter(std::string_view text, std::string_view key,
                                                    std::size_t skip) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  return at + key.size() + skip;
}

// The text after key and one more character (normally the opening quote
// mark) up to the next quote mark or the end of text, at most maxChars long.
inline std::optional<std::string_view> FindQuotedValue(std::string_view text, std::string_view key,
                                                       std::size_t maxChars) {
  const auto start = FindPositionAfter(text, key, 1);
  if (!start) return std::nullopt;
  if (*start >= text.size()) return std::string_view();
  const std::string_view rest = text.substr(*start);
  return rest.substr(0, rest.find('"')).substr(0, maxChars);
}

// The decimal digits from pos on, saturated at maxValue; 0 when there are none.
inline int ReadNumber(std::string_view text, std::size_t pos, int maxValue) {
  int value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    const int digit = text[pos] - '0';
    value = value > (maxValue - digit) / 10 ? maxValue : value * 10 + digit;
  }
  return value;
}

// Whether digits start at pos.
inline bool DigitAt(std::string_view text, std::size_t pos) {
  return pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
}

}  // namespace sonavi::textbook
