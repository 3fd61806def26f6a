#pragma once

// Decimal texts for the spectral display, its scales and the beat digits, as
// printf's "%*.*f" and "%d" write them in the C locale: the decimal point is
// always '.', whatever locale the process runs in (Qt sets the user's locale
// at start-up, which would make snprintf write a comma in some languages).

#include <charconv>
#include <string_view>

#include "model/model_controls.h"

namespace sonavi::doppler {

// The characters of value with precision decimals, right-aligned in width
// characters (like "%width.precisionf"), into buffer; returns the length
// written, 0 when the buffer is too small.
int FormatFixed(double value, int width, int precision, char* buffer, int capacity);

// Appends "%width.precisionf" of value to text.
template <int Capacity>
void AppendFixed(model::FixedText<Capacity>& text, double value, int width, int precision) {
  char buffer[64];
  const int length = FormatFixed(value, width, precision, buffer, static_cast<int>(sizeof buffer));
  text.Append(std::string_view(buffer, static_cast<size_t>(length)));
}

// Appends "%d" of value to text.
template <int Capacity>
void AppendInteger(model::FixedText<Capacity>& text, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.Append(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

}  // namespace sonavi::doppler
