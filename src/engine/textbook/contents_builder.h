#pragma once

// The generated contents page: one line per chapter heading, and the pages of
// the expanded chapter, from the titles and sequence meta data of the pages in
// the page folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace sonavi::textbook {

inline constexpr std::string_view kPageFolderName = "Html";
inline constexpr std::string_view kContentsFileName = "Sonavi.htm";
inline constexpr std::string_view kContentsTitle = "Table of Contents";

inline constexpr int kMaxContentsEntries = 255;
inline constexpr int kContentsHeadBytes = 2048;  // read of each page
inline constexpr int kMaxContentsTitleChars = 62;
inline constexpr int kMaxContentsNameChars = 31;
inline constexpr int kLastContentsChapter = 1999;

struct ContentsResult {
  // Pages with sequence meta data, at most kMaxContentsEntries.
  int entryCount = 0;
  // The line, counted from 1 among the listed entries, of the first entry of
  // the expanded chapter, where Next goes on from; empty when the chapter has
  // no entry. When set, the expanded chapter is the one to keep under
  // explorepage=.
  std::optional<int> contentsPosition;
  // False when the contents file could not be written; an old one stays when
  // it could not be created.
  bool written = false;
};

// Writes programFolder/Sonavi.htm from the .htm files of programFolder/Html,
// taken in byte order of their names. A page whose name is longer than
// kMaxContentsNameChars is not listed: its link could not hold the name.
ContentsResult BuildContents(const std::filesystem::path& programFolder, int expandedChapter);

// The same from the pages of pageFolder into contentsFile, for a program
// whose pages and contents page live apart (an installed copy writes the
// page into the user's data folder, base::ContentsFilePath()).
ContentsResult BuildContents(const std::filesystem::path& pageFolder,
                             const std::filesystem::path& contentsFile, int expandedChapter);

}  // namespace sonavi::textbook
