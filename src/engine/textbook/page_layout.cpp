/*
 * Places a parsed page's words, lines, pictures and buttons in one pass over its text, then
 * answers questions about the result. Run moves a pen through the characters: each space finishes
 * a word, and the format codes due at that point change the font, colour, margin or pen before the
 * next character. Positions are page coordinates at scroll 0 and go straight into the result, with
 * link boxes and anchors filled by index. The visibility, hit and anchor functions work from that
 * stored result and a scroll value, so they need a layout made from the same page.
 */
#include "textbook/page_layout.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace sonavi::textbook {

namespace {

// Cell heights at 100 percent, indexed by font size. Size 3 gives 19 pixels.
constexpr std::array<int, kFontSizeCount> kFontTable = {10, 12, 14, 19, 24, 34, 44, 56};
constexpr int kPageMargin = 16;
constexpr int kFirstLineOffset = 20;
constexpr int kStartLineHeight = 16;
constexpr int kParagraphSpacing = 10;
constexpr int kIndexParagraphSpacing = 2;
// A longer word is cut to this many characters in its run; the next word still starts at the space
// that ended it.
constexpr std::size_t kMaxWordChars = 255;
constexpr int kMinButtonWidth = 24;
constexpr int kMaxButtonWidth = 200;
constexpr int kCheckBoxWidth = 18;

// Underlines sit this far above the cell bottom, by font size.
int UnderlineOffset(int size) {
  if (size >= 6) return 5;
  if (size >= 4) return 4;
  return 2;
}

struct Underline {
  bool open = false;
  int startX = 0;
  std::uint32_t colour = 0;
  int link = -1;
};

// Good for one page: Run relies on the initial values of the fields below and does not reset them,
// so LayoutPage makes a new object for each call.
class Layouter {
 public:
  Layouter(const ParsedPage& page, const PageArea& area, PageMetrics& metrics, PageLayoutResult& out)
      : page_(page), a_(area), metrics_(metrics), out_(out) {}

  void Run() {
    out_.Clear();
    out_.area = a_;
    out_.links.resize(page_.links.size());
    out_.buttons.resize(page_.buttons.size());
    // -1 marks an anchor whose code has not been met; FindAnchorScroll skips those.
    out_.anchors.assign(page_.anchors.size(), -1);
    y_ = a_.top + kFirstLineOffset;
    x_ = a_.left + kPageMargin;
    const std::string& text = page_.text;
    const std::size_t codeCount = page_.formatCodes.size();
    std::size_t nextCode = 0;
    std::size_t wordStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A rule waits for the next character, so that codes stored after it at the same position,
      // such as a paragraph, have moved y_ before the lines are placed.
      if (pendingRule_) DrawRule();
      if (text[i] == ' ') {
        // The run includes the space that ends it, and the next run starts at that same space. In
        // "ab cd " the runs are "ab " and " cd ". A word is placed only when its closing space is
        // met, so the text has to end in a space for its last word to appear.
        FinishWord(static_cast<std::uint32_t>(wordStart),
                   static_cast<std::uint32_t>(std::min(i - wordStart + 1, kMaxWordChars)));
        wordStart = i;
      }
      // A code at position p applies after character p - 1 (position 0 after
      // the first); codes apply in stored order, a later-positioned one
      // holding back those stored after it.
      while (nextCode < codeCount && page_.formatCodes[nextCode].position <= i + 1) {
        Apply(page_.formatCodes[nextCode]);
        ++nextCode;
      }
    }
    out_.contentHeight = y_;
  }

 private:
  TextExtent Measure(std::uint32_t start, std::uint32_t length) {
    return metrics_.MeasureWord(font_, std::string_view(page_.text).substr(start, length));
  }

  // Underlines are closed first, while y_ is still the old line's bottom. The flow check comes
  // before x_ is set because EndFlow changes margin_. An open link records where its first line
  // ended once, at its first wrap; later wraps only push secondBottom down.
  void NewLine() {
    lastLineEnd_ = x_;
    if (linkLine_.open) DrawUnderline(linkLine_, x_);
    if (tagLine_.open) DrawUnderline(tagLine_, x_);
    y_ += h_;
    k_ = 0;
    if (floating_ && flowEnd_ < y_) EndFlow();
    x_ = a_.left + margin_;
    if (openLink_ >= 0) {
      LinkBox& box = out_.links[static_cast<std::size_t>(openLink_)];
      if (!box.wraps) box.firstEndX = lastLineEnd_;
      box.wraps = true;
      box.secondStartX = x_;
      box.secondBottom = y_;
    }
    if (linkLine_.open) linkLine_.startX = x_ - 2;
    if (tagLine_.open) tagLine_.startX = x_ - 2;
  }

  // Returns to the margin last set by a margin code. Several floating pictures each add to
  // margin_, and this drops all their indents together.
  void EndFlow() {
    floating_ = false;
    margin_ = savedMargin_;
  }

  // Wraps before placing the word if it would pass the right margin. The first word of a line sets
  // the line height: y_ is the bottom of the cell, so going from 16 to 19 pixels moves y_ down by
  // 3. Taller words later in the line leave h_ alone.
  void FinishWord(std::uint32_t start, std::uint32_t length) {
    const TextExtent e = Measure(start, length);
    if (x_ + e.width > a_.right - kPageMargin) NewLine();
    int drawX = x_;
    if (k_ == 0) {
      if (e.height != h_) {
        y_ += e.height - h_;
        h_ = e.height;
      }
      // Moves the line's first word left by a third of its height, as its run normally begins with
      // the space that ended the word before.
      drawX = x_ - e.height / 3;
      firstHeight_ = e.height;
    }
    out_.runs.push_back({drawX, y_, font_, colour_, start, length});
    ++k_;
    // Takes back about one space, a quarter of the first word's height, because the next run
    // begins with the same space. With fixed metrics at 100 percent, "ab " drawn at 10 is 22 wide,
    // so the pen goes to 10 + 22 - 4 + 1 = 29.
    x_ = drawX + e.width - firstHeight_ / 4 + 1;
  }

  void DrawUnderline(const Underline& u, int toX) {
    const int y = y_ - UnderlineOffset(font_.size);
    out_.lines.push_back({u.startX, toX, y, u.colour, u.link});
  }

  void DrawRule() {
    pendingRule_ = false;
    // The top of the current line; the rule goes into the gap above it. With y_ 100 and h_ 19 the
    // base is 81 and the lines lie at 73, 74 and 75.
    const int base = y_ - h_;
    out_.lines.push_back({a_.left + 9, a_.right - 9, base - 8, page_colour::kRuleDark, -1});
    out_.lines.push_back({a_.left + 8, a_.right - 8, base - 7, page_colour::kRuleMid, -1});
    out_.lines.push_back({a_.left + 9, a_.right - 9, base - 6, page_colour::kWhite, -1});
  }

  void SelectFont() {
    font_.style = bold_ ? FontStyle::kBold : italic_ ? FontStyle::kItalic : FontStyle::kNormal;
  }

  void Apply(const FormatCode& code) {
    const std::uint32_t p = code.Parameter();
    switch (code.Kind()) {
      case FormatKind::kNone:
        break;
      case FormatKind::kParagraph:
        k_ = 0;
        y_ += h_ + (page_.kind == PageKind::kIndex ? kIndexParagraphSpacing : kParagraphSpacing);
        // Beside a floating picture the spacing just added is replaced: text goes on 8 pixels
        // below the end of the flow, without the picture's indent.
        if (floating_) {
          y_ = flowEnd_ + 8;
          EndFlow();
        }
        x_ = a_.left + margin_;
        break;
      case FormatKind::kMargin: {
        // A narrow window keeps the margin inside it.
        const int room = std::max(0, a_.right - a_.left - 100);
        // x_ is not touched, so the new margin counts from the next line start. In an area 500
        // wide the room is 400, and an indent of 600 becomes 400 + 16 = 416.
        margin_ = std::min(room, static_cast<int>(std::min<std::uint32_t>(p, 100000))) + kPageMargin;
        savedMargin_ = margin_;
        break;
      }
      case FormatKind::kFontSize:
        if (static_cast<int>(p) != font_.size && p >= 1 && p <= 7) font_.size = static_cast<int>(p);
        break;
      case FormatKind::kFontColour:
        colour_ = p;
        break;
      // The two styles do not combine; the one switched on last decides the font.
      case FormatKind::kBoldOn:
        bold_ = true;
        font_.style = FontStyle::kBold;
        break;
      case FormatKind::kItalicOn:
        italic_ = true;
        font_.style = FontStyle::kItalic;
        break;
      case FormatKind::kBoldOff:
      case FormatKind::kItalicOff:
        // The end of either style selects the normal font: the end of bold
        // also ends italic and the other way round.
        bold_ = italic_ = false;
        font_.style = FontStyle::kNormal;
        break;
      case FormatKind::kUnderlineOn:
        tagLine_ = {true, x_ + 6, page_colour::kUnderline, -1};
        break;
      case FormatKind::kUnderlineOff:
        if (tagLine_.open) DrawUnderline(tagLine_, x_);
        tagLine_.open = false;
        break;
      case FormatKind::kLinkStart:
        StartLink(code);
        break;
      case FormatKind::kLinkEnd:
        EndLink();
        break;
      case FormatKind::kAnchor:
        // Stores the bottom of the line the pen is on. If an anchor's code occurs twice, the later
        // place wins.
        if (p < out_.anchors.size()) out_.anchors[p] = y_;
        break;
      case FormatKind::kImage:
        PlaceImage(static_cast<int>(p));
        break;
      case FormatKind::kRule:
        y_ += 10;
        pendingRule_ = true;
        break;
      case FormatKind::kButton:
      case FormatKind::kCheckBox:
        PlaceButton(static_cast<int>(p), code.Kind() == FormatKind::kCheckBox);
        break;
    }
  }

  // The underline starts 3 pixels further on unless the link opens near the line's start. With the
  // margin at 16, a pen at 29 moves to 31, beyond 26, so the line starts at 34; a pen at 16 moves
  // to 18 and starts there. An index past the page's link table is ignored.
  void StartLink(const FormatCode& code) {
    std::uint32_t k = code.Parameter();
    if (k > 63) k = 0;
    if (k >= out_.links.size()) return;
    const bool command = code.IsCommandLink();
    x_ += 2;
    const int start = x_ > a_.left + margin_ + 10 ? x_ + 3 : x_;
    linkLine_ = {true, start, command ? page_colour::kCommandLinkUnderline : page_colour::kPageLinkUnderline,
                 static_cast<int>(k)};
    // EndLink restores this colour, so a font colour code inside the link ends with the link.
    colourBeforeLink_ = colour_;
    colour_ = command ? page_colour::kCommandLink : page_colour::kPageLink;
    LinkBox& box = out_.links[k];
    box = {};
    box.startX = box.endX = x_;
    box.top = y_ - h_;
    box.bottom = y_;
    box.lineHeight = h_;
    box.lineY = y_;
    box.command = command;
    box.placed = true;
    openLink_ = static_cast<int>(k);
    buttonInLink_ = false;
  }

  // An end without an open link does nothing. A link holding a button gets no closing underline;
  // its box grows by 2 above and 3 below to take in the button's frame.
  void EndLink() {
    if (openLink_ < 0) return;
    LinkBox& box = out_.links[static_cast<std::size_t>(openLink_)];
    if (buttonInLink_) {
      box.top -= 2;
      box.bottom += 3;
      if (box.wraps) box.secondBottom += 3;
    } else if (linkLine_.open) {
      DrawUnderline(linkLine_, x_);
    }
    box.endX = x_;
    linkLine_.open = false;
    colour_ = colourBeforeLink_;
    openLink_ = -1;
  }

  void PlaceImage(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= page_.images.size()) return;
    const PageImage& image = page_.images[static_cast<std::size_t>(index)];
    int w = image.width;
    int ht = image.height;
    // A dimension missing from the tag comes from the picture file. Only a height taken from the
    // file is capped at kMaxImageHeight, while the width is capped in both cases. A picture
    // without a readable size still gets an item, 0 by 0.
    if (w <= 0 || ht <= 0) {
      const TextExtent size = metrics_.PictureSize(image.fileName);
      if (w <= 0) w = size.width;
      if (ht <= 0) ht = std::min(size.height, kMaxImageHeight);
    }
    w = std::clamp(w, 0, kMaxImageWidth);
    ht = std::max(ht, 0);
    ImageItem item;
    item.index = index;
    item.left = a_.left + margin_;
    item.frameTop = y_ - h_ + 4;
    item.width = w;
    item.height = ht;
    // A picture too wide for text beside it takes a block of its own; others float at the left.
    // With the right edge at 421 the limit is 301: a width of 320 stands alone, and a width of 200
    // at margin 16 moves the text to 236.
    if (w > a_.right - 120) {
      y_ += ht + 20;
    } else {
      item.floating = true;
      margin_ += w + 20;
      floating_ = true;
      flowEnd_ = y_ + ht + 8;
    }
    out_.images.push_back(item);
    x_ = a_.left + margin_;
  }

  void PlaceButton(int index, bool checkBox) {
    if (index < 0 || static_cast<std::size_t>(index) >= out_.buttons.size()) return;
    int width = kCheckBoxWidth;
    if (!checkBox) {
      // Adds padding and rounds down to a multiple of 8 before clamping: a label of 45 gives 65,
      // then 64; an empty label gives 16, raised to 24.
      width = (metrics_.MeasureButtonLabel(page_.buttons[static_cast<std::size_t>(index)]) + 20) / 8 * 8;
      width = std::clamp(width, kMinButtonWidth, kMaxButtonWidth);
      if (openLink_ >= 0) {
        // Takes back the 2 pixels StartLink added and tells EndLink to frame the button instead of
        // underlining it. Check boxes do not do this.
        x_ -= 2;
        colour_ = page_colour::kUnderline;
        buttonInLink_ = true;
      }
    }
    // With the right edge at 421 and a width of 64, a button at 344 stays on its line and one at
    // 345 moves down.
    if (x_ + width + 12 >= a_.right) {
      y_ += h_;
      x_ = a_.left + margin_;
    }
    ButtonItem& b = out_.buttons[static_cast<std::size_t>(index)];
    b.index = index;
    b.left = x_;
    b.top = y_ - 18;
    b.right = x_ + width;
    b.bottom = checkBox ? y_ : y_ + 3;
    b.lineY = y_;
    b.checkBox = checkBox;
    b.placed = true;
    x_ += width + 10;
  }

  const ParsedPage& page_;
  const PageArea a_;
  PageMetrics& metrics_;
  PageLayoutResult& out_;

  // The pen, with y_ at the bottom of the current line, the line's height, the number of words on
  // it and the height of its first word. k_ at 0 makes the next word set the height again.
  int x_ = 0, y_ = 0, h_ = kStartLineHeight, k_ = 0, firstHeight_ = kStartLineHeight;
  int margin_ = kPageMargin, savedMargin_ = kPageMargin;
  int lastLineEnd_ = 0;
  PageFont font_;
  bool bold_ = false, italic_ = false;
  std::uint32_t colour_ = page_colour::kText, colourBeforeLink_ = page_colour::kText;
  Underline linkLine_, tagLine_;
  int openLink_ = -1;
  bool buttonInLink_ = false;
  bool floating_ = false;
  // Has a meaning only while floating_ is true.
  int flowEnd_ = 0;
  bool pendingRule_ = false;
};

bool InsideArea(const PageArea& a, int x, int y) {
  return x > a.left && x < a.right && y > a.top && y < a.bottom;
}

}  // namespace

// Small results are raised to kMinFontHeight: size 1 at 50 percent gives 6, so 11 is used. Size 3
// at 150 percent gives 28.
int PageFontHeight(int sizeIndex, int percent) {
  const int index = std::clamp(sizeIndex, 0, kFontSizeCount - 1);
  return std::max(kMinFontHeight, percent * kFontTable[static_cast<std::size_t>(index)] / 100);
}

int ButtonFontHeight(int percent) {
  return percent * 19 / 100;
}

TextExtent FixedPageMetrics::MeasureWord(PageFont font, std::string_view text) {
  const int height = PageFontHeight(font.size, percent_);
  int width = 0;
  for (const char c : text) {
    width += c == ' ' ? height / 4 : height / 2 + (font.style == FontStyle::kBold ? 1 : 0);
  }
  return {width, height};
}

int FixedPageMetrics::MeasureButtonLabel(std::string_view label) {
  return static_cast<int>(label.size()) * (ButtonFontHeight(percent_) / 2);
}

void PageLayoutResult::Clear() {
  runs.clear();
  lines.clear();
  images.clear();
  buttons.clear();
  links.clear();
  anchors.clear();
  contentHeight = 0;
}

bool LinkBox::Contains(int x, int y) const {
  if (!placed) return false;
  if (!wraps) return x >= startX && x < endX && y >= top && y < bottom;
  if (x < secondStartX || x >= firstEndX || y < top || y >= secondBottom) return false;
  if (y < top + lineHeight && x < startX) return false;
  if (y >= secondBottom - lineHeight && x >= endX) return false;
  return true;
}

void LayoutPage(const ParsedPage& page, const PageArea& area, PageMetrics& metrics,
                PageLayoutResult& result) {
  Layouter(page, area, metrics, result).Run();
}

// Judged by the line the link starts on alone: once that line has left the area, the link does not
// count as visible even if a later line of it still shows.
bool LinkVisible(const PageLayoutResult& layout, int link, int scroll) {
  if (link < 0 || static_cast<std::size_t>(link) >= layout.links.size()) return false;
  const LinkBox& box = layout.links[static_cast<std::size_t>(link)];
  const int y = box.lineY - scroll;
  return box.placed && y > layout.area.top && y < layout.area.bottom;
}

bool ButtonVisible(const PageLayoutResult& layout, int button, int scroll) {
  if (button < 0 || static_cast<std::size_t>(button) >= layout.buttons.size()) return false;
  const ButtonItem& b = layout.buttons[static_cast<std::size_t>(button)];
  const int y = b.lineY - scroll;
  // A button reaches 18 pixels above its line, so its top can still show when the line is up to 15
  // pixels below the area.
  return b.placed && y > layout.area.top && y < layout.area.bottom + 16;
}

int HitLink(const PageLayoutResult& layout, int scroll, int x, int y) {
  if (!InsideArea(layout.area, x, y)) return -1;
  for (std::size_t k = 0; k < layout.links.size(); ++k) {
    // The area test uses client coordinates, while boxes are in page coordinates, hence y +
    // scroll.
    if (LinkVisible(layout, static_cast<int>(k), scroll) && layout.links[k].Contains(x, y + scroll))
      return static_cast<int>(k);
  }
  return -1;
}

int HitButton(const PageLayoutResult& layout, int scroll, int x, int y) {
  if (!InsideArea(layout.area, x, y)) return -1;
  for (std::size_t k = 0; k < layout.buttons.size(); ++k) {
    const ButtonItem& b = layout.buttons[k];
    const int py = y + scroll;
    if (ButtonVisible(layout, static_cast<int>(k), scroll) && x >= b.left && x < b.right && py >= b.top &&
        py < b.bottom)
      return static_cast<int>(k);
  }
  return -1;
}

std::optional<int> FindAnchorScroll(const ParsedPage& page, const PageLayoutResult& layout,
                                    std::string_view text) {
  const std::size_t count = std::min(page.anchors.size(), layout.anchors.size());
  // Leaves the anchor's line bottom 30 pixels below the top of the area: y 500 with the top at 40
  // gives 430.
  auto scrollTo = [&](std::size_t k) { return std::max(0, layout.anchors[k] - layout.area.top - 30); };
  for (std::size_t k = 0; k < count; ++k) {
    if (layout.anchors[k] >= 0 && page.anchors[k] == text) return scrollTo(k);
  }
  for (std::size_t k = 0; k < count; ++k) {
    // An empty name has to be skipped, because it would be found in every text.
    if (layout.anchors[k] >= 0 && !page.anchors[k].empty() &&
        text.find(page.anchors[k]) != std::string_view::npos)
      return scrollTo(k);
  }
  return std::nullopt;
}

}  // namespace sonavi::textbook
