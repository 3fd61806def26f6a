#pragma once

// The layout of a parsed page into the textbook's page area: where each word,
// underline, rule, picture and button goes, the box of every link, the y of
// every anchor and the page's content height. Text is measured through a
// narrow interface, so the same arithmetic runs with the screen's fonts and
// with fixed metrics.
//
// A page is laid out once, at scroll position 0, whenever its text, the page
// area's width or the font changes; it is then drawn at any scroll position
// by shifting every item up by S and skipping the items outside the area.
// Every y here is a page y at S = 0, in client pixels (the top line sits at
// T + 20); text runs stand with the bottom of their character cell at y.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "textbook/parsed_page.h"

namespace sonavi::textbook {

inline constexpr int kFontSizeCount = 8;
inline constexpr int kBaseFontSizeIndex = 3;
inline constexpr int kMinFontHeight = 11;
inline constexpr int kMaxImageWidth = 560;
inline constexpr int kMaxImageHeight = 512;

enum class FontStyle : std::uint8_t { kNormal, kBold, kItalic };

struct PageFont {
  int size = kBaseFontSizeIndex;  // 0 ... 7
  FontStyle style = FontStyle::kNormal;
  bool operator==(const PageFont&) const = default;
};

// Font height in pixels (the character cell: ascent + descent) of a size
// index at a size percentage (50 ... 200).
int PageFontHeight(int sizeIndex, int percent);
// The in-page buttons' bold label font.
int ButtonFontHeight(int percent);

struct TextExtent {
  int width = 0;
  int height = 0;
};

// Measures words in the page fonts. Implementations must not allocate per
// call on the layout's path beyond what they keep themselves.
class PageMetrics {
 public:
  virtual ~PageMetrics() = default;
  // A word (8-bit Windows ANSI text) in the page font; height is the cell.
  virtual TextExtent MeasureWord(PageFont font, std::string_view text) = 0;
  // A button label's width in the button font.
  virtual int MeasureButtonLabel(std::string_view label) = 0;
  // The size of a page picture in the page folder, {0, 0} when it cannot be
  // read; asked only for images whose tag gives no size.
  virtual TextExtent PictureSize(std::string_view fileName) = 0;
};

// Fixed metrics for the headless textbook and the tests: a character is
// height / 2 pixels wide (bold one more, a space height / 4), pictures have
// no size.
class FixedPageMetrics : public PageMetrics {
 public:
  explicit FixedPageMetrics(int percent = 100) : percent_(percent) {}
  void SetPercent(int percent) { percent_ = percent; }
  TextExtent MeasureWord(PageFont font, std::string_view text) override;
  int MeasureButtonLabel(std::string_view label) override;
  TextExtent PictureSize(std::string_view) override { return {}; }

 private:
  int percent_;
};

// Colours as 0xBBGGRR.
namespace page_colour {
inline constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16);
}
inline constexpr std::uint32_t kBackground = Rgb(255, 255, 224);
inline constexpr std::uint32_t kFrame = Rgb(0, 0, 0);
inline constexpr std::uint32_t kText = Rgb(0, 0, 128);
inline constexpr std::uint32_t kPageLink = Rgb(0, 0, 192);
inline constexpr std::uint32_t kCommandLink = Rgb(160, 0, 0);
inline constexpr std::uint32_t kUnderline = Rgb(0, 0, 0);
inline constexpr std::uint32_t kPageLinkUnderline = Rgb(0, 0, 200);
inline constexpr std::uint32_t kCommandLinkUnderline = Rgb(160, 0, 0);
inline constexpr std::uint32_t kCurrentLinkUnderline = Rgb(0, 160, 0);
inline constexpr std::uint32_t kImageFrame = Rgb(255, 255, 255);
inline constexpr std::uint32_t kButtonFace = Rgb(192, 192, 192);
inline constexpr std::uint32_t kButtonDark = Rgb(128, 128, 128);
inline constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
inline constexpr std::uint32_t kRuleDark = Rgb(80, 80, 80);
inline constexpr std::uint32_t kRuleMid = Rgb(160, 160, 160);
}  // namespace page_colour

// The page area in client pixels; L is 0 in the window.
struct PageArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Height() const { return bottom - top; }
};

struct TextRun {
  int x = 0, y = 0;  // y: bottom of the character cell
  PageFont font;
  std::uint32_t colour = page_colour::kText;
  std::uint32_t start = 0, length = 0;  // in ParsedPage::text
};

// Underlines and the three lines of a rule; y1 == y2.
struct LineItem {
  int x1 = 0, x2 = 0, y = 0;
  std::uint32_t colour = 0;
  int link = -1;  // the link this underline belongs to
};

struct ImageItem {
  int index = 0;               // in ParsedPage::images
  int left = 0, frameTop = 0;  // the frame: (left, frameTop) to (left + width, frameTop + height)
  int width = 0, height = 0;
  bool floating = false;
  // The picture goes one pixel below the frame's top.
};

struct LinkBox {
  int startX = 0, endX = 0, top = 0, bottom = 0, lineHeight = 0;
  bool wraps = false;
  int secondStartX = 0, firstEndX = 0, secondBottom = 0;
  int lineY = 0;  // the y of the line the link starts on
  bool command = false;
  bool placed = false;  // the link occurs in the text
  // Whether the page point (x, y) lies in the box (the wrapped-link rule).
  bool Contains(int x, int y) const;
};

struct ButtonItem {
  int index = 0;  // in ParsedPage::buttons
  int left = 0, top = 0, right = 0, bottom = 0;
  int lineY = 0;
  bool checkBox = false;
  bool placed = false;
};

struct PageLayoutResult {
  std::vector<TextRun> runs;
  std::vector<LineItem> lines;
  std::vector<ImageItem> images;
  std::vector<ButtonItem> buttons;  // one per button of the page, by index
  std::vector<LinkBox> links;       // one per link of the page, by index
  std::vector<int> anchors;         // y per anchor, by index; -1 when not placed
  int contentHeight = 0;            // the last y, measured from the client top
  PageArea area;

  void Clear();
};

// Lays out page into area. result keeps its capacity from page to page.
// The current link is not part of the layout: a link's underline lines carry
// its index, and the painter draws the current link's in green.
void LayoutPage(const ParsedPage& page, const PageArea& area, PageMetrics& metrics, PageLayoutResult& result);

// The first visible link box (at scroll position s) that contains the client
// point, or -1. Only boxes whose line lies inside the page area count, and
// only points inside the page area.
int HitLink(const PageLayoutResult& layout, int scroll, int x, int y);
// The same for buttons.
int HitButton(const PageLayoutResult& layout, int scroll, int x, int y);

// Whether a link or button is visible at scroll position s.
bool LinkVisible(const PageLayoutResult& layout, int link, int scroll);
bool ButtonVisible(const PageLayoutResult& layout, int button, int scroll);

// The scroll position that shows the anchor named by text: the exact name
// first, else the first anchor, in page order, whose name occurs in text;
// nothing when none is placed.
std::optional<int> FindAnchorScroll(const ParsedPage& page, const PageLayoutResult& layout,
                                    std::string_view text);

}  // namespace sonavi::textbook
