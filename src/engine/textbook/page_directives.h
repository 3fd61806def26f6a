#pragma once

// The program's own directives in the raw text of a page, found when the page
// is loaded. The textbook window acts on them; the scan itself changes nothing.

#include <optional>
#include <string>
#include <string_view>

namespace sonavi::textbook {

struct PageDirectives {
  // "{chap" directly followed by N, 1 ... 199: the chapter the contents expand.
  std::optional<int> chapter;
  // "forcewidth=", one character, then N, 101 ... 639: the window width in pixels.
  std::optional<int> forcedWidth;
  // "forceyoffset=", one character, then N, 11 ... 399: the picture area height.
  std::optional<int> pictureHeight;
  // The page's first link when it is a command link containing "{init".
  std::optional<std::string> startCommand;
  // The first link whose target contains "{exit", whole.
  std::optional<std::string> exitCommand;
  // Contents data, read by the contents builder.
  bool contentsHeading = false;   // "<meta nolink>"
  bool contentsSequence = false;  // "<meta sequence"

  bool operator==(const PageDirectives&) const = default;
};

// Scans the raw page bytes (the first 65536 of them). Only the first
// occurrence of each directive string counts; a number out of its range
// counts as no directive. Links are taken as the page parser reads them.
PageDirectives ScanDirectives(std::string_view rawText);

}  // namespace sonavi::textbook
