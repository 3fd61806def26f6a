/*
 * Splits page names into file and anchor, and turns a file name into a path inside a given folder.
 */
#include "textbook/page_reference.h"

#include <cstddef>

namespace sonavi::textbook {

PageReference SplitPageReference(std::string_view name) {
  constexpr std::string_view kAnchorMark = "htm#";
  const std::size_t mark = name.find(kAnchorMark);
  if (mark == std::string_view::npos) return {std::string(name), {}};
  const std::size_t anchorStart = mark + kAnchorMark.size();
  // For "ab.htm#mca" the mark is at 3 and the anchor starts at 7, so the file name is the first 6
  // characters.
  return {std::string(name.substr(0, anchorStart - 1)),
          std::string(name.substr(anchorStart, kMaxReferenceAnchorChars))};
}

std::optional<std::filesystem::path> ResolvePageFile(const std::filesystem::path& folder,
                                                     std::string_view fileName) {
  if (fileName.empty() || fileName == "." || fileName == "..") return std::nullopt;
  // The explicit length 3 keeps the NUL in the set.
  if (fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return std::nullopt;
  return folder / std::filesystem::path(std::string(fileName));
}

}  // namespace sonavi::textbook
