/*
 * Checks how page markup is split into plain text, format codes and tables of links, anchors,
 * buttons and images. A format code holds a position in the stored text and often a parameter,
 * which for links, anchors, buttons and images is the index of the table entry. Fixture pages go
 * through ParsePage, which reads a file, and inline markup through ParsePageText. DescribeCodes
 * turns the codes into one line, so that "link0@5" stands for the link with table entry 0 at text
 * position 5.
 */
#include "textbook/page_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/textbook/textbook_test_support.h"

namespace sonavi::textbook {
namespace {

using namespace std::string_literals;
using testing::DescribeCodes;
using testing::FixturePath;

// A fixture that cannot be read fails the test here, but the helper still returns its empty page
// and the caller's checks go on.
ParsedPage ParseFixture(std::string_view name) {
  ParsedPage page;
  EXPECT_TRUE(ParsePage(FixturePath("pages") / name, page)) << name;
  return page;
}

ParsedPage ParseText(std::string_view bytes) {
  ParsedPage page;
  ParsePageText(bytes, page);
  return page;
}

// The separator depends on the output so far, not on the entry's index. An empty table and a table
// with one empty entry therefore both give "", and only the size or the format codes tell them
// apart.
std::string Joined(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& entry : entries) out += (out.empty() ? "" : "|") + entry;
  return out;
}

TEST(TextbookParser, TextStartsWithTheFirstCharacterAfterTheBodyTag) {
  const ParsedPage page = ParseFixture("first_word.htm");
  // A line feed becomes a space; the head's title is not page text.
  EXPECT_EQ(page.text, "Depth sets where the sample volume lies. Deeper vessels need a lower PRF.");
  EXPECT_EQ(page.title, "Insonation depth");
  EXPECT_EQ(page.kind, PageKind::kNormal);
  EXPECT_TRUE(page.formatCodes.empty());
}

TEST(TextbookParser, OnlyTextBetweenBodyAndItsEndIsStored) {
  const ParsedPage page = ParseFixture("outside_body.htm");
  EXPECT_EQ(page.text, " Inside. ");
  EXPECT_EQ(page.title, "Outside");
  // Tags before the body still count; nothing after "/body" does.
  EXPECT_EQ(Joined(page.links), "head.htm");
  EXPECT_EQ(DescribeCodes(page), "link0@0 /link@1");
}

TEST(TextbookParser, CarriageReturnsAndTabsAreDropped) {
  const ParsedPage page = ParseFixture("crlf.htm");
  EXPECT_EQ(page.text, " Twolines of text. ");
  EXPECT_EQ(page.title, "Windows line ends");
}

TEST(TextbookParser, ClosingStyleTagsTakeEffectAfterTheFollowingCharacter) {
  // A closing tag is recorded at the length of the text so far plus one, an opening tag at the
  // length itself.
  const ParsedPage page = ParseFixture("styles.htm");
  EXPECT_EQ(page.text, "The systolic peak is sharp, the diastole slow and the noise low.");
  // "systolic peak" ends at 17: its bold ends after the space at 17.
  EXPECT_EQ(DescribeCodes(page), "b@4 /b@18 i@32 /i@41 u@54 /u@60");
}

TEST(TextbookParser, ParagraphsAndMargins) {
  // A paragraph with a margin gives its margin code first and then the paragraph code at the same
  // position. The first margin ends after "five", where the text is 20 characters long, so its
  // closing code stands at 21.
  const ParsedPage page = ParseFixture("paragraphs.htm");
  EXPECT_EQ(page.text, "Onetwothree fourfivesix seveneight");
  // br and P do nothing; two p tags give two paragraphs; "pre" is a paragraph;
  // only the first /p after a margin paragraph closes its margin, late.
  EXPECT_EQ(DescribeCodes(page),
            "para@6 para@6 para@12 margin20@16 para@16 margin0@21 margin300@29 para@29 margin0@35");
}

TEST(TextbookParser, FontTagsGiveASizeAndAColour) {
  // Each font tag gives two codes at the same position, the size before the colour.
  const ParsedPage page = ParseFixture("fonts.htm");
  EXPECT_EQ(page.text, "Dark blue base size pink black odd");
  // Size 9 and "size=6" without its quote mark give the base size; no colour
  // gives black; a character that is not a hexadecimal digit counts as 0.
  EXPECT_EQ(DescribeCodes(page),
            "size3@10 colour000000@10 size5@20 colourFFA0C0@20 size3@25 colour000000@25 size3@31 "
            "colour560012@31");
}

TEST(TextbookParser, Entities) {
  struct Case {
    std::string markup;
    std::string text;
  };
  // The name runs from '&' to the next ';'. Up to 6 characters it is looked up, and an unknown
  // name leaves just the '&'; a longer name, or one without a ';', stays as typed. Characters
  // outside ASCII are stored as single Windows-1252 bytes, such as 0x92 for the right quote mark.
  const Case cases[] = {
      {"&nbsp;", " "},
      {"&amp;", "&"},
      {"&egrave;", "\xE8"},
      {"&lt;&gt;&quot;", "<>\""},
      {"&Egrave;&agrave;&ograve;&ugrave;&eacute;&igrave;&rsquo;", "\xC8\xE0\xF2\xF9\xE9\xEC\x92"},
      {"&eegrave;", "&eegrave;"},  // a 7-character name is text as typed
      {"&foobar;x", "&x"},         // an unknown name of 6 characters
      {"&;", "&"},
      {"&ampere;", "&"},  // compared by its beginning
      {"&am;p", "&p"},
      {"a & b", "a & b"},
      {"&amp", "&amp"},   // the file ends before any ';'
      {"&a<b>;x", "&x"},  // the entity reaches over the tag
  };
  for (const Case& c : cases) {
    const ParsedPage page = ParseText("<body>" + c.markup);
    EXPECT_EQ(page.text, c.text) << c.markup;
    // This also covers the case with a tag inside the entity: the <b> is swallowed with the name
    // and gives no code.
    EXPECT_TRUE(page.formatCodes.empty()) << c.markup;
  }
}

// Codes stand in the order of their tags, so positions can go down: the last link closes at 54,
// one character late, and the anchor after it is at 53. A target starting with '@' marks a command
// link and one starting with "xpchapt:" a chapter link.
TEST(TextbookParser, LinksAndAnchors) {
  const ParsedPage page = ParseFixture("links.htm");
  EXPECT_EQ(page.text, "Read the circle or run a demonstration. Chapter three ");
  EXPECT_EQ(Joined(page.links), "c_willis.htm#mca|@_fft1{velo3}|xpchapt:3;");
  EXPECT_EQ(Joined(page.anchors), "top|end");
  // A /a without an open link gives nothing.
  EXPECT_EQ(DescribeCodes(page),
            "anchor0@0 link0@5 /link@16 link1cmd@23 /link@39 link2chap@40 /link@54 anchor1@53");
}

// Buttons and check boxes share one table and one numbering, so check1 refers to the second label.
// A rule is placed one character late like a closing tag, which is why rule@10 comes before images
// at 9. Labels are cut to 31 characters.
TEST(TextbookParser, FormsButtonsImagesAndRules) {
  const ParsedPage page = ParseFixture("form.htm");
  EXPECT_EQ(page.text, "Choose:    ");
  EXPECT_EQ(DescribeCodes(page),
            "margin32@0 button0@7 check1@7 button2@8 check3@8 margin0@8 rule@10 img0@9 img1@9 img2@9 "
            "button4@10");
  EXPECT_EQ(Joined(page.buttons), "Start|    |    |Left side|A label that is longer than thi");
  ASSERT_EQ(page.images.size(), 3u);
  EXPECT_EQ(page.images[0].fileName, "z_mca.bmp");
  EXPECT_EQ(page.images[0].width, 200);
  EXPECT_EQ(page.images[0].height, 120);
  EXPECT_EQ(page.images[1].fileName, " ");
  EXPECT_EQ(page.images[1].width, 64);
  EXPECT_EQ(page.images[1].height, 0);
  // A name of 32 characters is not cut into another file's name.
  EXPECT_EQ(page.images[2].fileName, " ");
  EXPECT_EQ(page.images[2].height, 55);
}

TEST(TextbookParser, TagTexts) {
  struct Case {
    std::string name;
    std::string markup;
    std::string text;
    std::string codes;
    std::string links = "";
    PageKind kind = PageKind::kNormal;
  };
  // The character after "href=" is skipped unseen, so page.htm without a quote loses its p. An
  // empty target still takes a table entry and gives a code. A target whose quote never closes
  // ends with the tag, and a tag with no '>' before the end of the text gives nothing. With
  // "@xpchapt:1;" the '@' decides, so the link is a command and not a chapter link. The control
  // bytes case needs the s suffix: a plain literal would end at its zero byte.
  const Case cases[] = {
      {"rules", "<body>a<hr>b<hrule>c<h1>d<html><head><table><br>e", "abcde", "rule@2 rule@3"},
      {"case-sensitive, single letters", "<body><B>x<a>y<abbr title=\"t\">z<q>", "xyz", ""},
      {"meta index", "<body><meta index>x", "x", "", "", PageKind::kIndex},
      {"other meta", "<body><meta nolink><meta name=\"index\">x", "x", ""},
      {"slash tags", "<body>x</x></b></a></font>", "x", "/b@2"},
      {"href without a quote", "<body><a href=page.htm>x", "x", "link0@0", "age.htm"},
      {"href at the end of the tag", "<body><a href=>x</a>", "x", "link0@0 /link@2", ""},
      {"quote never closed", "<body><a href=\"never closed>x", "x", "link0@0", "never closed"},
      {"command link to a chapter", "<body><a href=\"@xpchapt:1;\">", "", "link0cmd@0", "@xpchapt:1;"},
      {"unterminated tag", "<body>x<b", "x", ""},
      {"< at the end", "<body>x<", "x", ""},
      {"< starts the tag again", "<body>x<b <i>y", "xy", "i@1"},
      {"> outside a tag", "<body>a>b", "a>b", ""},
      {"control bytes", "<body>a\0b\tc\r\nd"s, "abc d", ""},
      {"high bytes", "<body>\xE8\xFF\x80", "\xE8\xFF\x80", ""},
      {"before the body", "&amp;words<b><body>x", "x", "b@0"},
      {"body with attributes", "<body link=\"#0000ff\">x</body>y<b>", "x", ""},
      {"tag text beyond 1023 characters", "<body><a " + std::string(1100, ' ') + "href=\"far.htm\">x", "x",
       ""},
  };
  for (const Case& c : cases) {
    const ParsedPage page = ParseText(c.markup);
    EXPECT_EQ(page.text, c.text) << c.name;
    EXPECT_EQ(DescribeCodes(page), c.codes) << c.name;
    EXPECT_EQ(Joined(page.links), c.links) << c.name;
    EXPECT_EQ(page.kind, c.kind) << c.name;
  }
}

TEST(TextbookParser, FullTablesOverwriteTheirLastEntry) {
  std::string markup = "<body>";
  // 62 page links fill entries 0 to 61, the command link takes entry 62, the last of 63, and
  // p63.htm overwrites it. The loops below overfill the other tables by one in the same way: 32
  // anchors for 31 entries, 33 buttons for 32 and 17 images for 16.
  for (int i = 0; i < 62; ++i) markup += "<a href=\"p" + std::to_string(i) + ".htm\">w</a>";
  markup += "<a href=\"@_fft1\">w</a><a href=\"p63.htm\">w</a>";
  for (int i = 0; i < 32; ++i) markup += "<a name=\"n" + std::to_string(i) + "\">";
  for (int i = 0; i < 33; ++i) markup += "<input type=\"button\" value=\"b" + std::to_string(i) + "\">";
  for (int i = 0; i < 17; ++i) markup += "<img src=\"i" + std::to_string(i) + ".bmp\">";
  const ParsedPage page = ParseText(markup);

  ASSERT_EQ(page.links.size(), 63u);
  EXPECT_EQ(page.links[0], "p0.htm");
  EXPECT_EQ(page.links[62], "p63.htm");
  ASSERT_EQ(page.anchors.size(), 31u);
  EXPECT_EQ(page.anchors[30], "n31");
  ASSERT_EQ(page.buttons.size(), 32u);
  EXPECT_EQ(page.buttons[31], "b32");
  ASSERT_EQ(page.images.size(), 16u);
  EXPECT_EQ(page.images[15].fileName, "i16.bmp");

  // The overwriting entries point at the last slot.
  std::vector<std::uint32_t> lastParameters;
  for (const FormatKind kind :
       {FormatKind::kLinkStart, FormatKind::kAnchor, FormatKind::kButton, FormatKind::kImage}) {
    std::uint32_t last = 0;
    for (const FormatCode& code : page.formatCodes) {
      // Codes are in tag order, so the value left after the loop belongs to the last tag of this
      // kind.
      if (code.Kind() == kind) last = code.Parameter();
    }
    lastParameters.push_back(last);
  }
  EXPECT_EQ(lastParameters, (std::vector<std::uint32_t>{62, 30, 31, 15}));

  // The command link whose slot was taken over keeps its own flag; the slot
  // holds the page link that came last.
  std::vector<bool> lastSlotCommandFlags;
  for (const FormatCode& code : page.formatCodes) {
    if (code.Kind() == FormatKind::kLinkStart && code.Parameter() == 62) {
      lastSlotCommandFlags.push_back(code.IsCommandLink());
    }
  }
  EXPECT_EQ(lastSlotCommandFlags, (std::vector<bool>{true, false}));
}

TEST(TextbookParser, LongEntriesAreCutAndCodesStopAtTheirLimit) {
  const std::string target(300, 't');
  const std::string anchor(40, 'n');
  // The whole tag stays well under the 1023 characters a tag can hold, so the cuts at 256 and 32
  // come from the tables and not from the tag.
  const ParsedPage page = ParseText("<body><a href=\"" + target + "\"><a name=\"" + anchor + "\">");
  ASSERT_EQ(page.links.size(), 1u);
  EXPECT_EQ(page.links[0], target.substr(0, 256));
  ASSERT_EQ(page.anchors.size(), 1u);
  EXPECT_EQ(page.anchors[0], anchor.substr(0, 32));

  std::string manyCodes = "<body>";
  // 16 codes more than the 16384 that a page keeps.
  for (int i = 0; i < 16400; ++i) manyCodes += "<b>";
  manyCodes += "<a href=\"kept.htm\">";
  const ParsedPage full = ParseText(manyCodes);
  EXPECT_EQ(full.formatCodes.size(), 16384u);
  // The table still takes the link whose code no longer fits.
  EXPECT_EQ(Joined(full.links), "kept.htm");
}

TEST(TextbookParser, OnlyTheFirst65536BytesOfAFileAreRead) {
  testing::TempFolder folder;
  const std::string head = "<body>";
  // The 6 bytes of "<body>", 65529 letters and the Z make 65536 bytes, so Z is the last byte read.
  // If the limit were one byte higher, the text would end in B.
  std::string bytes = head + std::string(65536 - head.size() - 1, 'a') + "Z" + "BEYOND";
  testing::WriteWholeFile(folder.Path() / "long.htm", bytes);

  ParsedPage page;
  std::string raw;
  ASSERT_TRUE(ParsePage(folder.Path() / "long.htm", page, &raw));
  EXPECT_EQ(raw.size(), 65536u);
  EXPECT_EQ(page.text.size(), 65536u - head.size());
  EXPECT_EQ(page.text.back(), 'Z');

  // Text given directly is held to the same limit.
  EXPECT_EQ(ParseText(bytes).text, page.text);
}

TEST(TextbookParser, AFileThatCannotBeReadOrIsEmptyLeavesThePage) {
  testing::TempFolder folder;
  testing::WriteWholeFile(folder.Path() / "empty.htm", "");
  ParsedPage page = ParseText("<body><title>Kept</title>kept");
  const ParsedPage before = page;
  std::string raw = "untouched";

  // The page and the raw text are replaced only when there is something to parse, so the caller
  // keeps the page it had.
  EXPECT_FALSE(ParsePage(folder.Path() / "missing.htm", page, &raw));
  EXPECT_FALSE(ParsePage(folder.Path() / "empty.htm", page, &raw));
  EXPECT_EQ(page.text, before.text);
  EXPECT_EQ(page.title, before.title);
  EXPECT_EQ(raw, "untouched");

  std::string bytes = "old";
  // Unlike ParsePage, ReadPageFile counts an empty file as read and clears the old bytes.
  EXPECT_TRUE(ReadPageFile(folder.Path() / "empty.htm", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadPageFile(folder.Path() / "missing.htm", bytes));
}

TEST(TextbookParser, ParsingAgainStartsFromAnEmptyPage) {
  ParsedPage page;
  // Fills the title, the kind and every table first, so that anything left over from this page
  // would show in the checks after the second parse.
  ParsePageText("<meta index><title>Old</title><a href=\"x.htm\"><a name=\"y\">" +
                    testing::ReadWholeFile(FixturePath("pages/form.htm")),
                page);
  ASSERT_EQ(page.kind, PageKind::kIndex);
  ASSERT_FALSE(page.images.empty());
  ParsePageText("<body>x", page);
  EXPECT_EQ(page.text, "x");
  EXPECT_TRUE(page.formatCodes.empty());
  EXPECT_TRUE(page.links.empty());
  EXPECT_TRUE(page.anchors.empty());
  EXPECT_TRUE(page.buttons.empty());
  EXPECT_TRUE(page.images.empty());
  EXPECT_TRUE(page.title.empty());
  EXPECT_EQ(page.kind, PageKind::kNormal);
}

}  // namespace
}  // namespace sonavi::textbook
