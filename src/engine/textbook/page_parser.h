#pragma once

// Reading and parsing of textbook pages: 8-bit files in a small subset of HTML.

#include <filesystem>
#include <string>
#include <string_view>

#include "textbook/parsed_page.h"

namespace sonavi::textbook {

// Only the first kMaxPageBytes bytes of a page count.
inline constexpr int kMaxPageBytes = 65536;

// Reads at most kMaxPageBytes bytes of a file into bytes. False when the file
// cannot be opened or read; an empty file reads as true with no bytes.
bool ReadPageFile(const std::filesystem::path& file, std::string& bytes);

// Parses page bytes (the first kMaxPageBytes of them) into page, which is
// reset first.
void ParsePageText(std::string_view bytes, ParsedPage& page);

// Reads and parses a page file. False when the file cannot be read or is
// empty; page and rawText are then left as they were. rawText, when given,
// receives the bytes that were parsed, for the directive scan.
bool ParsePage(const std::filesystem::path& file, ParsedPage& page, std::string* rawText = nullptr);

}  // namespace sonavi::textbook
