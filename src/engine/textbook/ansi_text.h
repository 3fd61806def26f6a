#pragma once

// Page text is 8-bit Windows ANSI (code page 1252): bytes 128 to 159 are
// typographic characters there (146 is the right single quote), not the C1
// controls of Latin-1. These give the text in UTF-8 for screens and files.

#include <string>
#include <string_view>

namespace sonavi::textbook {

// The Unicode code point of a Windows ANSI byte; the five bytes the code page
// leaves unassigned map to U+FFFD.
char32_t AnsiCodePoint(unsigned char byte);

// Appends the UTF-8 form of the ANSI text to out.
void AppendAnsiAsUtf8(std::string_view ansi, std::string& out);
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace sonavi::textbook
