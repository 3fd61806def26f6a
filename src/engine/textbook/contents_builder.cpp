/*
 * Builds the contents page in one pass from page heads to a finished file. Each page's first bytes
 * yield an entry with title, chapter, section and number; the entries are sorted by those three,
 * filtered to headings and the expanded chapter, and written as link lines between a fixed header
 * and footer. The filter relies on the sort, since it stops at the first chapter past the last one
 * listed. Pages that cannot be read or carry no sequence data are passed over without failing the
 * build.
 */
#include "textbook/contents_builder.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_replacing.h"
#include "base/tokeniser.h"
#include "textbook/markup_text.h"

namespace sonavi::textbook {

namespace {

namespace fs = std::filesystem;

constexpr int kSequenceTokens = 5;
constexpr int kDefaultSequenceValue = 1000;
constexpr std::string_view kPageExtension = ".htm";
constexpr std::string_view kChapterTarget = "xpchapt:";
constexpr std::string_view kIndent = "      ";

// The header lines; the first and the sixth carry an extra line end. The
// sequence meta tag stays unclosed: the parser starts a new tag at the title's
// '<', so the page still reads as chapter 2000 with its title.
constexpr std::string_view kContentsHeader =
    "<html>\r\n\r\n"
    "<head>\r\n"
    "<meta index>\r\n"
    "<meta sequence=\"{chap2000_he2000}\" \r\n"
    "<title>Table of Contents</title>\r\n"
    "</head>\r\n\r\n"
    "<body link=\"#0000ff\" vlink=\"#800080\">\r\n"
    "<p><font size=\"3\" color=\"#000000\">\r\n";
constexpr std::string_view kContentsFooter = "</body>\r\n\r\n</html>\r\n";

// The entry lines are written from one buffer of at most 65535 characters;
// full-length lines of every entry fit in it.
constexpr std::size_t kMaxEntryLinesChars = 65535;
constexpr std::size_t kMaxChapterTargetChars = kChapterTarget.size() + 11 + 1;  // "-2147483648;"
// The longest possible line: both indents, the longer of the two link targets, bold marks and a
// full title. That is 3 + 12 + 9 + 31 + 2 + 3 + 62 + 5 + 10 = 137 characters, and 255 such lines
// take 34935, which the assertion below holds against the buffer size. Raising any of these limits
// is checked at compile time.
constexpr std::size_t kMaxEntryLineChars =
    std::string_view("<p>").size() + 2 * kIndent.size() + std::string_view("<a href=\"").size() +
    std::max<std::size_t>(kMaxContentsNameChars, kMaxChapterTargetChars) + std::string_view("\">").size() +
    std::string_view("<b>").size() + kMaxContentsTitleChars + std::string_view(" </b>").size() +
    std::string_view("</a></p>\r\n").size();
static_assert(kMaxContentsEntries * kMaxEntryLineChars <= kMaxEntryLinesChars);
static_assert(kContentsHeader.find(kContentsTitle) != std::string_view::npos);

// One page as the contents list sees it. A level the meta data does not name keeps 1000, so it
// sorts behind smaller values and, being above 0, still indents the line.
struct ContentsEntry {
  std::string fileName;
  std::string title;
  bool heading = false;
  int chapter = kDefaultSequenceValue;
  int section = kDefaultSequenceValue;
  int number = kDefaultSequenceValue;
};

// The entry a page head describes, or nothing without sequence meta data.
std::optional<ContentsEntry> ReadEntry(std::string_view head) {
  const std::size_t meta = head.find("<meta sequence");
  if (meta == std::string_view::npos) return std::nullopt;
  const std::size_t equals = head.find('=', meta);
  if (equals == std::string_view::npos) return std::nullopt;

  // The +2 steps over the equals sign and the quote mark. When the head ends right after the
  // equals sign the list is empty, which avoids a substr beyond the end.
  ContentsEntry entry;
  // The list starts after the opening quote mark.
  const std::string_view list = equals + 2 <= head.size() ? head.substr(equals + 2) : std::string_view();
  for (int k = 0; k < kSequenceTokens; ++k) {
    const base::Token token = base::Tokenise(k, list);
    if (Contains(token.keyword, "chap")) entry.chapter = token.value;
    if (Contains(token.keyword, "numb")) entry.number = token.value;
    if (Contains(token.keyword, "sect")) entry.section = token.value;
    if (!token.more) break;
  }

  constexpr std::string_view kTitleTag = "<title>";
  if (const std::size_t title = head.find(kTitleTag); title != std::string_view::npos) {
    const std::string_view rest = head.substr(title + kTitleTag.size());
    // Without a '<' in the rest, find gives npos and the minimum falls back to 62 characters, so a
    // title cut off by the end of the head is still bounded.
    entry.title = rest.substr(0, std::min<std::size_t>(rest.find('<'), kMaxContentsTitleChars));
  }
  entry.heading = Contains(head, "<meta nolink>");
  return entry;
}

// Fills head with at most kContentsHeadBytes. A shorter page sets the stream's end and fail flags
// but not bad, so it counts as read, and gcount trims the zero padding to the bytes that arrived.
bool ReadHead(const fs::path& file, std::string& head) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  head.assign(kContentsHeadBytes, '\0');
  in.read(head.data(), kContentsHeadBytes);
  if (in.bad()) return false;
  head.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

// The .htm files of the folder in byte order of their names: listing order
// differs between file systems, and equal entries keep this order.
std::vector<std::string> ListPages(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // An error, including a folder that is missing, ends the walk; the names gathered so far are
  // still returned.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code statusError;
    if (!it->is_regular_file(statusError)) continue;
    std::string name = it->path().filename().native();
    if (name.ends_with(kPageExtension)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Appends one link line, indented once for a section above 0 and once more for a number above 0. A
// heading links to its chapter, such as xpchapt:3; for chapter 3, while a page links to its file
// name.
void AppendEntryLine(const ContentsEntry& entry, std::string& lines) {
  lines += "<p>";
  if (entry.section > 0) lines += kIndent;
  if (entry.number > 0) lines += kIndent;
  lines += "<a href=\"";
  if (entry.heading) {
    lines += kChapterTarget;
    lines += std::to_string(entry.chapter);
    lines += ';';
  } else {
    lines += entry.fileName;
  }
  lines += "\">";
  if (entry.heading) {
    lines += "<b>";
    lines += entry.title;
    lines += " </b>";
  } else {
    lines += entry.title;
  }
  lines += "</a></p>\r\n";
}

}  // namespace

ContentsResult BuildContents(const fs::path& programFolder, int expandedChapter) {
  return BuildContents(programFolder / kPageFolderName, programFolder / kContentsFileName, expandedChapter);
}

ContentsResult BuildContents(const fs::path& pageFolder, const fs::path& contentsFile, int expandedChapter) {
  std::vector<ContentsEntry> entries;
  std::string head;
  for (std::string& name : ListPages(pageFolder)) {
    // The limit applies in name order, before sorting by chapter, so which pages are dropped
    // depends on their names. Pages without sequence data do not use up a place.
    if (entries.size() >= static_cast<std::size_t>(kMaxContentsEntries)) break;
    if (name.size() > static_cast<std::size_t>(kMaxContentsNameChars)) continue;
    if (!ReadHead(pageFolder / name, head)) continue;
    if (auto entry = ReadEntry(head)) {
      // The name is moved only now, because the path for reading the head was built from it.
      entry->fileName = std::move(name);
      entries.push_back(std::move(*entry));
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const ContentsEntry& a, const ContentsEntry& b) {
    if (a.chapter != b.chapter) return a.chapter < b.chapter;
    if (a.section != b.section) return a.section < b.section;
    return a.number < b.number;
  });

  ContentsResult result;
  result.entryCount = static_cast<int>(entries.size());
  std::string lines;
  lines.reserve(kMaxEntryLinesChars);
  int listed = 0;
  for (const ContentsEntry& entry : entries) {
    // The entries are sorted by chapter, so all that follow are past the limit too. Chapter 2000,
    // which the generated header carries, falls in this part.
    if (entry.chapter > kLastContentsChapter) break;
    if (!entry.heading && entry.chapter != expandedChapter) continue;
    ++listed;
    // Counts written lines, not sorted entries: if chapter 1 shows just its heading and chapter 2
    // is expanded, the position is 2, however many pages chapter 1 hides.
    if (!result.contentsPosition && entry.chapter == expandedChapter) result.contentsPosition = listed;
    AppendEntryLine(entry, lines);
  }

  // A write that fails half-way (a full disc) leaves the old contents page whole.
  std::string page(kContentsHeader);
  page += lines;
  page += kContentsFooter;
  result.written = base::WriteFileReplacing(contentsFile, page).ok;
  return result;
}

}  // namespace sonavi::textbook
