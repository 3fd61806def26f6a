/*
 * Converts into a local array first, so that the length is known before the padding and the
 * capacity check.
 */
#include "doppler/number_text.h"

#include <cstring>

namespace sonavi::doppler {

int FormatFixed(double value, int width, int precision, char* buffer, int capacity) {
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc()) return 0;
  const int length = static_cast<int>(result.ptr - digits);
  // A text longer than width is kept whole: 123.4 in width 3 gets no padding.
  const int padding = width > length ? width - length : 0;
  if (padding + length > capacity) return 0;
  std::memset(buffer, ' ', static_cast<size_t>(padding));
  std::memcpy(buffer + padding, digits, static_cast<size_t>(length));
  return padding + length;
}

}  // namespace sonavi::doppler
