#pragma once

// Page names as links and commands give them: a file name in the page folder,
// optionally followed by an anchor ("c_willis.htm#mca").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sonavi::textbook {

inline constexpr int kMaxReferenceAnchorChars = 63;

struct PageReference {
  std::string fileName;
  std::string anchor;  // empty without one
};

// After "htm#" comes the anchor (at most kMaxReferenceAnchorChars characters);
// the file name then ends at the "htm".
PageReference SplitPageReference(std::string_view name);

// The path of a file that a page names (a picture, a page, a sound) in folder,
// or nothing when the name could reach outside it: only plain file names are
// taken, without '/', '\\' or NUL, and not "." or "..".
std::optional<std::filesystem::path> ResolvePageFile(const std::filesystem::path& folder,
                                                     std::string_view fileName);

}  // namespace sonavi::textbook
