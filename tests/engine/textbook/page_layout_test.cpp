#include "textbook/page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "textbook/page_parser.h"

namespace sonavi::textbook {
namespace {

// Fixed metrics at 100 %: the base font is 19 pixels high, a character 9
// pixels wide (bold 10), a space 4. The page area is 400 wide from T = 36.
constexpr PageArea kArea{0, 36, 400, 600};

struct Laid {
  ParsedPage page;
  PageLayoutResult layout;
};

Laid Lay(std::string_view body, PageArea area = kArea, bool index = false) {
  Laid out;
  std::string bytes = index ? "<head><meta index></head>" : "";
  bytes += "<body>";
  bytes += body;
  ParsePageText(bytes, out.page);
  FixedPageMetrics metrics;
  LayoutPage(out.page, area, metrics, out.layout);
  return out;
}

std::string RunText(const Laid& l, const TextRun& run) {
  return l.page.text.substr(run.start, run.length);
}

// "text@x,y" per run, with "b"/"i" for the style and "#colour" when the
// colour is not the default text colour.
std::string Describe(const Laid& l) {
  std::string out;
  for (const TextRun& run : l.layout.runs) {
    if (!out.empty()) out += ' ';
    out += "[" + RunText(l, run) + "]@" + std::to_string(run.x) + "," + std::to_string(run.y);
    if (run.font.style == FontStyle::kBold) out += "b";
    if (run.font.style == FontStyle::kItalic) out += "i";
    if (run.font.size != kBaseFontSizeIndex) out += "s" + std::to_string(run.font.size);
    if (run.colour != page_colour::kText) {
      char hex[12];
      std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(run.colour));
      out += hex;
    }
  }
  return out;
}

TEST(TextbookLayout, FontHeightsFollowTheTableAndThePercentage) {
  EXPECT_EQ(PageFontHeight(3, 100), 19);
  EXPECT_EQ(PageFontHeight(0, 100), 11);  // 10 is below the least height
  EXPECT_EQ(PageFontHeight(7, 200), 112);
  EXPECT_EQ(PageFontHeight(3, 50), 11);
  EXPECT_EQ(ButtonFontHeight(100), 19);
}

// The words, their positions, fonts and colours, for the Part's cases.
TEST(TextbookLayout, WordsFontsAndColoursTable) {
  struct Case {
    const char* name;
    const char* body;
    const char* expected;
  };
  // The first word of a line stands trunc(19 / 3) = 6 left of x, the line
  // moves down by 19 - 16; each next word starts trunc(19 / 4) - 1 = 3
  // pixels before the previous one's end, over its ending space.
  const Case cases[] = {
      {"first word without leading space, later words with theirs", "Hello world ",
       "[Hello ]@10,59 [ world ]@56,59"},
      {"a bold run ends after the space that follows it", "a <b>bold run</b> next ",
       "[a ]@10,59 [ bold ]@20,59b [ run ]@65,59b [ next ]@100,59"},
      // The late bold end and the italic start both apply before the word's
      // ending space: the word is drawn whole, in italic.
      {"closing bold then italic keeps the italic", "a <b>bb</b><i>cc dd</i> e ",
       "[a ]@10,59 [ bbcc ]@20,59i [ dd ]@61,59i [ e ]@84,59"},
      {"a br tag has no effect", "a<br>b ", "[ab ]@10,59"},
      {"two paragraphs add two spacings", "a <p><p>b ", "[a ]@10,59 [ b ]@10,117"},
      // A later word of the line keeps the line's y whatever its size.
      {"size 9 gives the base size, size 5 its own", "<font size=\"9\">a </font><font size=\"5\">b </font>",
       "[a ]@10,59#000000 [ b ]@20,59s5#000000"},
      {"a font tag without colour is black; text before any is dark blue", "a <font size=\"3\">b </font>",
       "[a ]@10,59 [ b ]@20,59#000000"},
      {"page links blue, command links dark red", "<a href=\"p.htm\">p</a> <a href=\"@_hem1{x}\">c</a> ",
       "[p ]@12,59#C00000 [ c ]@24,59#0000A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(Lay(c.body)), c.expected) << c.name;
}

TEST(TextbookLayout, WordsWrapAtTheRightMarginAndIndexPagesSpaceLess) {
  // 40 words of " word ": the line holds what fits left of R - 16.
  std::string body;
  for (int k = 0; k < 40; ++k) body += "word ";
  const Laid l = Lay(body);
  int lines = 1;
  for (std::size_t k = 1; k < l.layout.runs.size(); ++k) {
    const TextRun& run = l.layout.runs[k];
    EXPECT_LE(run.x + 44, kArea.right - 16 + 44);
    if (run.y != l.layout.runs[k - 1].y) {
      ++lines;
      EXPECT_EQ(run.y - l.layout.runs[k - 1].y, 19);
      EXPECT_EQ(run.x, 16 - 6);
    }
  }
  EXPECT_GT(lines, 3);
  EXPECT_EQ(l.layout.contentHeight, l.layout.runs.back().y);

  EXPECT_EQ(Lay("a <p>b ", kArea, true).layout.runs[1].y - 59, 19 + 2);
  EXPECT_EQ(Lay("a <p>b ").layout.runs[1].y - 59, 19 + 10);
}

TEST(TextbookLayout, MarginsIndentAndAreKeptInsideNarrowAreas) {
  // margin-left: 40 gives an indent of 20 + 16.
  const Laid l = Lay("a <p style=\"margin-left: 40px\">b </p>c <p>d ");
  ASSERT_EQ(l.layout.runs.size(), 4u);
  EXPECT_EQ(l.layout.runs[1].x, 36 - 6);
  EXPECT_EQ(l.layout.runs[3].x, 16 - 6);  // the closing paragraph set it back

  // A forced width of 101 leaves a page area of 76: margins stay inside it.
  const PageArea narrow{0, 36, 76, 100};
  const Laid n = Lay("<p style=\"margin-left: 600px\">some words that do not fit here at all ", narrow);
  for (const TextRun& run : n.layout.runs) EXPECT_LT(run.x, narrow.right);
}

TEST(TextbookLayout, RulesAreThreeLinesAboveTheNextText) {
  const Laid l = Lay("a <hr>b ");
  std::vector<LineItem> rules;
  for (const LineItem& line : l.layout.lines)
    if (line.link < 0) rules.push_back(line);
  ASSERT_EQ(rules.size(), 3u);
  // y after the rule is 59 + 10; the lines stand at y - h - 8, - 7, - 6.
  EXPECT_EQ(rules[0].y, 69 - 19 - 8);
  EXPECT_EQ(rules[0].colour, page_colour::kRuleDark);
  EXPECT_EQ(rules[1].colour, page_colour::kRuleMid);
  EXPECT_EQ(rules[2].colour, page_colour::kWhite);
  EXPECT_EQ(rules[1].x1, 8);
  EXPECT_EQ(rules[1].x2, kArea.right - 8);
  EXPECT_EQ(rules[0].x1, 9);
}

TEST(TextbookLayout, LinksGetUnderlinesAndBoxes) {
  const Laid l = Lay("see <a href=\"p.htm\">this page</a> and <a href=\"@_hem1{x}\">run</a> now ");
  ASSERT_EQ(l.layout.links.size(), 2u);
  const LinkBox& page = l.layout.links[0];
  EXPECT_TRUE(page.placed);
  EXPECT_FALSE(page.command);
  EXPECT_EQ(page.top, 59 - 19);
  EXPECT_EQ(page.bottom, 59);
  EXPECT_LT(page.startX, page.endX);
  EXPECT_TRUE(l.layout.links[1].command);
  int underlines = 0;
  for (const LineItem& line : l.layout.lines) {
    if (line.link == 0) {
      ++underlines;
      EXPECT_EQ(line.colour, page_colour::kPageLinkUnderline);
      EXPECT_EQ(line.y, 59 - 2);
      // Not at the line start: the underline begins 3 pixels in.
      EXPECT_EQ(line.x1, page.startX + 3);
      EXPECT_EQ(line.x2, page.endX);
    }
    if (line.link == 1) {
      EXPECT_EQ(line.colour, page_colour::kCommandLinkUnderline);
    }
  }
  EXPECT_EQ(underlines, 1);
  // Hit: inside the box at S = 0; outside the page area never.
  EXPECT_EQ(HitLink(l.layout, 0, page.startX + 1, page.top + 1), 0);
  EXPECT_EQ(HitLink(l.layout, 0, page.endX + 1, page.top + 1), -1);
  // Scrolled so that the line is above the page area: no longer hit, even
  // where its box lies over the picture area.
  EXPECT_EQ(HitLink(l.layout, 40, page.startX + 1, page.top + 1 - 40), -1);
}

TEST(TextbookLayout, AWrappedLinkIsHitOnlyOnItsText) {
  std::string body = "words words words words words words words ";
  body += "<a href=\"p.htm\">a link that wraps over the line end</a> tail ";
  const Laid l = Lay(body);
  const LinkBox& box = l.layout.links[0];
  ASSERT_TRUE(box.wraps);
  const int firstMid = box.top + 5;
  const int secondMid = box.secondBottom - 5;
  EXPECT_TRUE(box.Contains(box.startX + 2, firstMid));
  EXPECT_FALSE(box.Contains(box.startX - 2, firstMid));  // left of the link in its first line
  EXPECT_TRUE(box.Contains(box.secondStartX + 1, secondMid));
  EXPECT_FALSE(box.Contains(box.endX + 2, secondMid));  // right of its end in the second line
  EXPECT_FALSE(box.Contains(box.firstEndX + 1, firstMid));
  EXPECT_EQ(box.secondBottom - box.top, 2 * 19);
}

TEST(TextbookLayout, WideImagesPushTextBelowNarrowOnesFloat) {
  // R - 120 = 280: 300 does not float.
  const Laid wide = Lay("a <img src=\"x.bmp\" width=\"300\" height=\"100\">b ");
  ASSERT_EQ(wide.layout.images.size(), 1u);
  EXPECT_FALSE(wide.layout.images[0].floating);
  EXPECT_EQ(wide.layout.images[0].frameTop, 59 - 19 + 4);
  EXPECT_EQ(wide.layout.runs[1].y, 59 + 100 + 20);

  const Laid narrow = Lay("a <img src=\"x.bmp\" width=\"100\" height=\"60\">b <p>c ");
  ASSERT_EQ(narrow.layout.images.size(), 1u);
  EXPECT_TRUE(narrow.layout.images[0].floating);
  EXPECT_EQ(narrow.layout.runs[1].y, 59);
  EXPECT_EQ(narrow.layout.runs[1].x, 16 + 120);
  // The paragraph ends the flow: below the image's flow end + 8, back at the margin.
  EXPECT_EQ(narrow.layout.runs[2].y, 59 + 60 + 8 + 8);
  EXPECT_EQ(narrow.layout.runs[2].x, 16 - 6);
}

TEST(TextbookLayout, ButtonsAndCheckBoxes) {
  const Laid l = Lay("a <input type=\"button\" value=\"Go\"> <input type=\"radio\"> b ");
  ASSERT_EQ(l.layout.buttons.size(), 2u);
  const ButtonItem& button = l.layout.buttons[0];
  // "Go": 18 + 20 = 38, down to 32.
  EXPECT_EQ(button.right - button.left, 32);
  EXPECT_EQ(button.top, 59 - 18);
  EXPECT_EQ(button.bottom, 59 + 3);
  const ButtonItem& box = l.layout.buttons[1];
  EXPECT_TRUE(box.checkBox);
  EXPECT_EQ(box.right - box.left, 18);
  EXPECT_EQ(box.bottom, 59);
  EXPECT_EQ(HitButton(l.layout, 0, button.left + 1, button.top + 1), 0);
  EXPECT_EQ(HitButton(l.layout, 0, box.left + 1, box.top + 1), 1);
}

TEST(TextbookLayout, AnchorsAndFindAnchor) {
  std::string body = "<a name=\"top\"></a>start <p>";
  for (int k = 0; k < 60; ++k) body += "<p>line ";
  body += "<a name=\"mca\"></a>here <a name=\"mcaext\"></a>there ";
  const Laid l = Lay(body);
  ASSERT_EQ(l.layout.anchors.size(), 3u);
  EXPECT_GT(l.layout.anchors[1], 1000);
  // The exact name wins over a name that occurs in the text first.
  EXPECT_EQ(FindAnchorScroll(l.page, l.layout, "mcaext"), l.layout.anchors[2] - 36 - 30);
  EXPECT_EQ(FindAnchorScroll(l.page, l.layout, "mca"), l.layout.anchors[1] - 36 - 30);
  EXPECT_EQ(FindAnchorScroll(l.page, l.layout, "xx_mca_yy"), l.layout.anchors[1] - 36 - 30);
  EXPECT_EQ(FindAnchorScroll(l.page, l.layout, "top"), 0);
  EXPECT_FALSE(FindAnchorScroll(l.page, l.layout, "none"));
}

TEST(TextbookLayout, BadPagesLayOutSafely) {
  // Binary bytes, a very long word, a tiny area: nothing outside the area's width.
  std::string binary = "<body>";
  for (int k = 0; k < 3000; ++k) binary += static_cast<char>((k * 37) % 256);
  ParsedPage page;
  ParsePageText(binary, page);
  FixedPageMetrics metrics;
  PageLayoutResult layout;
  LayoutPage(page, PageArea{0, 36, 10, 40}, metrics, layout);
  LayoutPage(page, kArea, metrics, layout);
  EXPECT_GE(layout.contentHeight, 56);
  const Laid longWord = Lay(std::string(1000, 'x') + " y ");
  ASSERT_EQ(longWord.layout.runs.size(), 2u);
  EXPECT_EQ(longWord.layout.runs[0].length, 255u);
}

}  // namespace
}  // namespace sonavi::textbook
