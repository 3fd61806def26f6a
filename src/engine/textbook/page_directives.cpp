/*
 * Collects a page's display settings and its start and exit commands. Numbers and flags come from
 * plain searches of the raw text, the commands from the links the parser finds in that same
 * length-limited text.
 */
#include "textbook/page_directives.h"

#include <cstddef>

#include "textbook/markup_text.h"
#include "textbook/page_parser.h"
#include "textbook/parsed_page.h"

namespace sonavi::textbook {

namespace {

// Far above every range, so that saturation cannot bring a number into one.
constexpr int kNumberCap = 1000000;

std::optional<int> FindNumber(std::string_view text, std::string_view key, std::size_t skip, int low,
                              int high) {
  // Only the first occurrence of key counts, and a number out of range is dropped, not clamped: a
  // quoted forcewidth of 640 gives nothing, since 639 is the limit.
  const auto at = FindPositionAfter(text, key, skip);
  if (!at || !DigitAt(text, *at)) return std::nullopt;
  const int n = ReadNumber(text, *at, kNumberCap);
  if (n < low || n > high) return std::nullopt;
  return n;
}

}  // namespace

PageDirectives ScanDirectives(std::string_view rawText) {
  if (rawText.size() > static_cast<std::size_t>(kMaxPageBytes)) rawText = rawText.substr(0, kMaxPageBytes);
  PageDirectives found;
  found.chapter = FindNumber(rawText, "{chap", 0, 1, 199);
  found.forcedWidth = FindNumber(rawText, "forcewidth=", 1, 101, 639);
  found.pictureHeight = FindNumber(rawText, "forceyoffset=", 1, 11, 399);
  found.contentsHeading = Contains(rawText, "<meta nolink>");
  found.contentsSequence = Contains(rawText, "<meta sequence");

  ParsedPage page;
  ParsePageText(rawText, page);
  // Only the page's first link can be the start command, while the exit command is the first match
  // among all links.
  if (!page.links.empty() && page.links.front().starts_with('@') && Contains(page.links.front(), "{init")) {
    found.startCommand = page.links.front();
  }
  for (const std::string& target : page.links) {
    if (Contains(target, "{exit")) {
      found.exitCommand = target;
      break;
    }
  }
  return found;
}

}  // namespace sonavi::textbook
