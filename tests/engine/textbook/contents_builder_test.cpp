#include "textbook/contents_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/textbook/textbook_test_support.h"
#include "textbook/page_parser.h"

namespace sonavi::textbook {
namespace {

namespace fs = std::filesystem;
using testing::FixturePath;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

// With no entries the contents page is exactly these two parts back to back, so their line ends
// and spaces count as well.
constexpr std::string_view kHeader =
    "<html>\r\n\r\n<head>\r\n<meta index>\r\n<meta sequence=\"{chap2000_he2000}\" \r\n"
    "<title>Table of Contents</title>\r\n</head>\r\n\r\n<body link=\"#0000ff\" vlink=\"#800080\">\r\n"
    "<p><font size=\"3\" color=\"#000000\">\r\n";
constexpr std::string_view kFooter = "</body>\r\n\r\n</html>\r\n";

// A program folder holding a copy of the fixture pages.
class TextbookContents : public ::testing::Test {
 protected:
  // Adds three items that must not become entries to the copied pages, so the counts of 16 below
  // also check that they are passed over.
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    std::error_code ec;
    fs::copy(FixturePath("contents/Html"), PageFolder(), fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    // Page heads are read only so far: sequence data further on do not count.
    const std::string padding = "<!--" + std::string(2100, '-') + "-->\n";
    // The sequence tag starts at byte 2120: 12 bytes of tags, then 2108 of padding.
    WriteWholeFile(PageFolder() / "s_late.htm",
                   "<html><head>" + padding + "<meta sequence=\"{chap3_sect1_numb1}\"><title>Late</title>");
    // Here the tag starts at byte 2034 and its sequence data at 2050, so this page tries a place
    // closer to the limit than s_late.htm does.
    WriteWholeFile(PageFolder() / "t_split.htm",
                   "<html><head>" + padding.substr(0, 2022) + "<meta sequence=\"{chap3_sect1_numb1}\">");
    // A folder whose name ends like a page's.
    fs::create_directory(PageFolder() / "u_folder.htm", ec);
  }

  fs::path PageFolder() const { return folder_.Path() / "Html"; }
  fs::path ContentsFile() const { return folder_.Path() / "Sonavi.htm"; }

  TempFolder folder_;
};

TEST_F(TextbookContents, ExpandedChapterListsAllHeadingsAndTheChaptersPages) {
  const ContentsResult result = BuildContents(folder_.Path(), 3);
  EXPECT_TRUE(result.written);
  // The same 16 is expected for chapter 7, which lists headings only: the count does not depend on
  // which chapter is expanded.
  EXPECT_EQ(result.entryCount, 16);
  // Two headings come before chapter 3's own.
  EXPECT_EQ(result.contentsPosition, 3);
  EXPECT_EQ(ReadWholeFile(ContentsFile()), ReadWholeFile(FixturePath("contents/expected_chapter3.htm")));
}

TEST_F(TextbookContents, PagesAndContentsMayLiveInDifferentFolders) {
  // An installed copy: pages read-only in the data folder, the contents page
  // in the user's folder.
  const fs::path elsewhere = folder_.Path() / "user" / "Sonavi.htm";
  fs::create_directories(elsewhere.parent_path());
  const ContentsResult result = BuildContents(PageFolder(), elsewhere, 3);
  EXPECT_TRUE(result.written);
  EXPECT_FALSE(fs::exists(ContentsFile()));
  EXPECT_EQ(ReadWholeFile(elsewhere), ReadWholeFile(FixturePath("contents/expected_chapter3.htm")));
}

TEST_F(TextbookContents, AChapterWithoutPagesListsTheHeadingsOnly) {
  const ContentsResult result = BuildContents(folder_.Path(), 7);
  EXPECT_EQ(result.entryCount, 16);
  EXPECT_EQ(result.contentsPosition, std::nullopt);

  ParsedPage page;
  ASSERT_TRUE(ParsePage(ContentsFile(), page));
  // Chapter 3 appears twice because two headings lead to it.
  EXPECT_EQ(page.links,
            (std::vector<std::string>{"xpchapt:1;", "xpchapt:2;", "xpchapt:3;", "xpchapt:3;", "xpchapt:4;"}));
}

TEST_F(TextbookContents, TheContentsPageReadsAsAnIndexPage) {
  BuildContents(folder_.Path(), 1);
  ParsedPage page;
  ASSERT_TRUE(ParsePage(ContentsFile(), page));
  // The title tag follows the unclosed sequence meta tag.
  EXPECT_EQ(page.title, "Table of Contents");
  EXPECT_EQ(page.kind, PageKind::kIndex);
  // Chapter 1 is expanded, so its page b_probe.htm follows its heading. It is the one link without
  // the chapter flag.
  EXPECT_EQ(page.links, (std::vector<std::string>{"xpchapt:1;", "b_probe.htm", "xpchapt:2;", "xpchapt:3;",
                                                  "xpchapt:3;", "xpchapt:4;"}));
  std::vector<bool> chapterFlags;
  for (const FormatCode& code : page.formatCodes) {
    if (code.Kind() == FormatKind::kLinkStart) chapterFlags.push_back(code.IsChapterLink());
  }
  EXPECT_EQ(chapterFlags, (std::vector<bool>{true, false, true, true, true, true}));
}

TEST_F(TextbookContents, AMissingPageFolderGivesAnEmptyContentsPage) {
  fs::remove_all(PageFolder());
  const ContentsResult result = BuildContents(folder_.Path(), 1);
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.entryCount, 0);
  EXPECT_EQ(ReadWholeFile(ContentsFile()), std::string(kHeader) + std::string(kFooter));
}

TEST_F(TextbookContents, AContentsFileThatCannotBeCreatedStillCountsTheEntries) {
  fs::create_directory(ContentsFile());
  const ContentsResult result = BuildContents(folder_.Path(), 3);
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.entryCount, 16);
  EXPECT_TRUE(fs::is_directory(ContentsFile()));
  EXPECT_FALSE(fs::exists(folder_.Path() / "Sonavi.htm.tmp"));
}

// The new page is written beside the old one and takes its place whole: a
// page that cannot be written leaves the old one as it was.
TEST_F(TextbookContents, TheOldContentsPageStaysUntilTheNewOneIsWritten) {
  ASSERT_TRUE(BuildContents(folder_.Path(), 3).written);
  const std::string old = ReadWholeFile(ContentsFile());
  EXPECT_FALSE(fs::exists(folder_.Path() / "Sonavi.htm.tmp"));
  // The temporary name taken by a folder: the write fails before the old page is touched.
  fs::create_directory(folder_.Path() / "Sonavi.htm.tmp");
  EXPECT_FALSE(BuildContents(folder_.Path(), 1).written);
  EXPECT_EQ(ReadWholeFile(ContentsFile()), old);
  fs::remove(folder_.Path() / "Sonavi.htm.tmp");
  ASSERT_TRUE(BuildContents(folder_.Path(), 1).written);
  EXPECT_NE(ReadWholeFile(ContentsFile()), old);
}

TEST_F(TextbookContents, AtMost255EntriesInNameOrder) {
  fs::remove_all(PageFolder());
  fs::create_directory(PageFolder());
  // Numbers of four digits sort by name as they do by value, so the 255 entries kept are p1000 to
  // p1254 and the last five pages drop out.
  for (int i = 0; i < 260; ++i) {
    const std::string number = std::to_string(1000 + i);
    WriteWholeFile(PageFolder() / ("p" + number + ".htm"),
                   "<meta sequence=\"{chap1_sect1_numb0}\"><title>" + number + "</title>");
  }
  const ContentsResult result = BuildContents(folder_.Path(), 1);
  EXPECT_EQ(result.entryCount, 255);
  EXPECT_EQ(result.contentsPosition, 1);
  ParsedPage page;
  ASSERT_TRUE(ParsePage(ContentsFile(), page));
  // The link table holds 63; the text shows the last listed page.
  EXPECT_EQ(page.links.front(), "p1000.htm");
  EXPECT_TRUE(page.text.ends_with("1254 ")) << page.text.substr(page.text.size() - 20);
}

}  // namespace
}  // namespace sonavi::textbook
