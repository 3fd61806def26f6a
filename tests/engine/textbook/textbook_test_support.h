/*
 * The free functions are inline, so several test sources can include them. Whole-file reads and
 * writes are binary, so bytes pass through unchanged, and neither helper reports an error: a file
 * that cannot be opened reads as an empty string. DescribeCodes flattens a page's codes into one
 * line, which lets a test compare the whole list, order included, with a single string.
 */
#pragma once

// Helpers shared by the textbook tests: fixture paths, fresh temporary
// folders, whole-file reads and a readable form of format codes.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "textbook/parsed_page.h"

namespace sonavi::textbook::testing {

// An absolute argument would replace the fixture root instead of extending it, as the path
// operator/ does.
inline std::filesystem::path FixturePath(std::string_view relative) {
  return std::filesystem::path(SONAVI_TEXTBOOK_FIXTURES) / relative;
}

inline std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A new empty folder, removed with everything in it at the end of its scope.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp needs the six X at the very end and writes the chosen name over them, so the pattern
    // has to be a mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "sonavi_textbook_XXXXXX").string();
    // On failure path_ stays empty: Path() then returns an empty path and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // With the error_code overload, a folder that cannot be removed does not throw a
    // filesystem_error out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder at the end of its own scope, while the other object still
  // uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// "b@4 /b@18 link1cmd@23 colourFFA0C0@20 ...": kind, parameter, flags and
// position of every code, in stored order.
inline std::string DescribeCodes(const ParsedPage& page) {
  std::string out;
  for (const FormatCode& code : page.formatCodes) {
    if (!out.empty()) out += ' ';
    const std::string n = std::to_string(code.Parameter());
    switch (code.Kind()) {
      case FormatKind::kParagraph:
        out += "para";
        break;
      case FormatKind::kMargin:
        out += "margin" + n;
        break;
      case FormatKind::kFontSize:
        out += "size" + n;
        break;
      case FormatKind::kFontColour: {
        // Room for seven digits and the terminator. %06X pads short values, so 0xFF prints as
        // 0000FF.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(code.Parameter()));
        out += std::string("colour") + hex;
        break;
      }
      case FormatKind::kBoldOn:
        out += "b";
        break;
      case FormatKind::kBoldOff:
        out += "/b";
        break;
      case FormatKind::kItalicOn:
        out += "i";
        break;
      case FormatKind::kItalicOff:
        out += "/i";
        break;
      case FormatKind::kUnderlineOn:
        out += "u";
        break;
      case FormatKind::kUnderlineOff:
        out += "/u";
        break;
      case FormatKind::kLinkStart:
        out += "link" + n;
        // The suffixes are tested independently and come after the number, so link 1 with both
        // reads link1cmdchap.
        if (code.IsCommandLink()) out += "cmd";
        if (code.IsChapterLink()) out += "chap";
        break;
      case FormatKind::kLinkEnd:
        out += "/link";
        break;
      case FormatKind::kAnchor:
        out += "anchor" + n;
        break;
      case FormatKind::kImage:
        out += "img" + n;
        break;
      case FormatKind::kRule:
        out += "rule";
        break;
      case FormatKind::kButton:
        out += "button" + n;
        break;
      case FormatKind::kCheckBox:
        out += "check" + n;
        break;
      default:
        // A kind without a case shows its raw code, so code 99 at position 5 would read ?99@5.
        out += "?" + std::to_string(code.code);
        break;
    }
    out += '@' + std::to_string(code.position);
  }
  return out;
}

}  // namespace sonavi::textbook::testing
