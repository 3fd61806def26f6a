/*
 * Turns the bytes of a textbook page into plain text, format codes and the tables those codes
 * index. One pass over the bytes collects each tag up to its '>' and interprets it at once, while
 * characters outside tags go to the title or, once the body tag has been seen, to the text. A code
 * records how much text is stored when its tag is read, so text and codes must be produced in
 * step. The page is reset before the parser runs, since the parser only appends to it.
 */
#include "textbook/page_parser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "textbook/markup_text.h"

namespace sonavi::textbook {

namespace {

// Characters beyond this are dropped, and the tag is still interpreted from its beginning.
constexpr std::size_t kMaxTagChars = 1023;
constexpr int kBaseFontSize = 3;
constexpr std::uint32_t kFormMargin = 32;
constexpr int kMaxMarginLeft = 600;
constexpr std::string_view kNoImageName = " ";
constexpr std::string_view kNoButtonLabel = "    ";

struct Entity {
  std::string_view name;
  unsigned char character;
};

// Windows ANSI codes. Compared by the beginning of the name; no name here is a
// prefix of another, so at most one matches.
constexpr std::array<Entity, 13> kEntities = {{
    {"nbsp", ' '},
    {"amp", '&'},
    {"gt", '>'},
    {"lt", '<'},
    {"quot", '"'},
    {"egrave", 232},
    {"Egrave", 200},
    {"agrave", 224},
    {"ograve", 242},
    {"ugrave", 249},
    {"eacute", 233},
    {"igrave", 236},
    {"rsquo", 146},
}};
// Length of the longest name above. It bounds the search for the semicolon, so a longer name added
// to the table needs a larger value.
constexpr std::size_t kMaxEntityName = 6;

// An unknown name gives '&', and so does an empty one.
unsigned char EntityCharacter(std::string_view name) {
  for (const Entity& entity : kEntities) {
    if (name.starts_with(entity.name)) return entity.character;
  }
  return '&';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Six characters RRGGBB at pos (missing ones count as 0), as 0xBBGGRR.
std::uint32_t ReadColour(std::string_view t, std::size_t pos) {
  std::array<int, 6> digits{};
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (pos + k < t.size()) digits[k] = HexDigitValue(t[pos + k]);
  }
  const auto channel = [&](std::size_t k) {
    return static_cast<std::uint32_t>(digits[k] * 16 + digits[k + 1]);
  };
  // "FF8000" gives the channels 255, 128 and 0, packed as 0x0080FF.
  return channel(0) | (channel(2) << 8) | (channel(4) << 16);
}

// Returns the index to put in the format code. When the table is full, codes already holding the
// last index refer to the new entry from then on: a 64th link replaces the one at index 62. The
// limit must be at least 1, because back() needs an entry.
template <typename T>
std::size_t AddToTable(std::vector<T>& table, T entry, int limit) {
  if (table.size() < static_cast<std::size_t>(limit)) {
    table.push_back(std::move(entry));
  } else {
    table.back() = std::move(entry);
  }
  return table.size() - 1;
}

class PageParser {
 public:
  explicit PageParser(ParsedPage& page) : page_(page) {}

  void Parse(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(kMaxPageBytes)) bytes = bytes.substr(0, kMaxPageBytes);
    std::string tag;
    tag.reserve(kMaxTagChars);
    bool inTag = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      // A '<' inside a tag starts the tag afresh: the contents page relies on
      // it after its unclosed sequence meta tag.
      if (c == '<') {
        inTag = true;
        tag.clear();
        continue;
      }
      if (inTag) {
        if (c == '>') {
          inTag = false;
          if (!InterpretTag(tag)) return;
        } else if (tag.size() < kMaxTagChars) {
          tag.push_back(c);
        }
        continue;
      }
      // Title bytes are kept raw, without entity replacement, and this comes before the body test
      // because a title normally precedes the body.
      if (titleOpen_) {
        page_.title.push_back(c);
        continue;
      }
      // Only text is held back before the body; tags there are interpreted and can already add
      // codes, at position 0.
      if (!bodySeen_) continue;
      // Unsigned, so that codes from 128 up pass the test for 32 even where char is signed.
      const auto u = static_cast<unsigned char>(c);
      if (c == '\n') {
        // Other control characters are dropped, so a CR LF pair gives one space.
        StoreCharacter(' ');
      } else if (c == '&') {
        i = ReadEntity(bytes, i);
      } else if (u >= 32) {
        StoreCharacter(u);
      }
    }
  }

 private:
  // Returns the index of the last byte the entity used.
  std::size_t ReadEntity(std::string_view bytes, std::size_t amp) {
    // One character more than the longest name, so that the semicolon after "egrave" is still in
    // view.
    const std::string_view ahead = bytes.substr(amp + 1, kMaxEntityName + 1);
    const std::size_t semicolon = ahead.find(';');
    if (semicolon == std::string_view::npos) {
      // Without a semicolon in reach only the '&' is used, and what follows is read as ordinary
      // text.
      StoreCharacter('&');
      return amp;
    }
    StoreCharacter(EntityCharacter(ahead.substr(0, semicolon)));
    // For "&amp;" at index 10 the semicolon is at 3 in the part ahead, so this gives 14; the
    // caller's loop then steps to 15.
    return amp + 1 + semicolon;
  }

  void StoreCharacter(unsigned char c) {
    // Once the text is full, further characters are lost but codes are still added, at the final
    // position.
    if (page_.text.size() >= static_cast<std::size_t>(kMaxTextChars)) return;
    page_.text.push_back(static_cast<char>(c));
  }

  // Current codes take the number of characters stored so far; late ones one
  // more, so that a closing tag takes effect after the space ending its run.
  void AddCode(FormatKind kind, bool late = false, std::uint32_t parameter = 0, std::uint32_t flags = 0) {
    // Unlike the tables, a full code list drops new codes and keeps its last one.
    if (page_.formatCodes.size() >= static_cast<std::size_t>(kMaxFormatCodes)) return;
    // A late code with no character after it lies one past the end of the text: after "ab" it gets
    // position 3.
    const auto position = static_cast<std::uint32_t>(page_.text.size() + (late ? 1 : 0));
    page_.formatCodes.push_back({PackFormatCode(kind, parameter, flags), position});
  }

  void AddParagraph() {
    marginParagraph_ = false;
    AddCode(FormatKind::kParagraph);
  }

  // False when the tag ends the parse.
  bool InterpretTag(std::string_view t) {
    // The tests below read t[0], and those after the one-letter case also t[1], so the short tags
    // must be handled first. Tag names match in lower case only, and an unmatched tag, "/font"
    // among them, has no effect.
    if (t.empty()) return true;
    if (t.size() == 2 && t[0] == '/') {
      InterpretClosingLetter(t[1]);
      return true;
    }
    if (t.size() == 1) {
      switch (t[0]) {
        case 'b':
          AddCode(FormatKind::kBoldOn);
          break;
        case 'i':
          AddCode(FormatKind::kItalicOn);
          break;
        case 'u':
          AddCode(FormatKind::kUnderlineOn);
          break;
        case 'p':
          AddParagraph();
          break;
        default:
          break;
      }
      return true;
    }
    // Takes every longer tag that begins with 'p', not just paragraphs with attributes.
    if (t[0] == 'p') {
      InterpretParagraph(t);
      return true;
    }
    if (t[0] == 'a') {
      InterpretAnchorTag(t);
      return true;
    }
    if (t[0] == 'h' && t[1] == 'r') {
      AddCode(FormatKind::kRule, true);
      return true;
    }
    if (t.starts_with("font")) {
      InterpretFont(t);
    } else if (t.starts_with("/title")) {
      titleOpen_ = false;
    } else if (t.starts_with("title")) {
      titleOpen_ = true;
      page_.title.clear();
    } else if (t.starts_with("/body")) {
      return false;
    } else if (t.starts_with("body")) {
      bodySeen_ = true;
    } else if (t.starts_with("/form")) {
      AddCode(FormatKind::kMargin, false, 0);
    } else if (t.starts_with("form")) {
      AddCode(FormatKind::kMargin, false, kFormMargin);
    } else if (t.starts_with("meta index")) {
      page_.kind = PageKind::kIndex;
    } else if (t.starts_with("input")) {
      InterpretInput(t);
    } else if (t.starts_with("img")) {
      InterpretImage(t);
    }
    return true;
  }

  void InterpretClosingLetter(char letter) {
    switch (letter) {
      case 'a':
        // The end tag of a named anchor, or a stray one, adds no code because no link is open.
        if (linkOpen_) AddCode(FormatKind::kLinkEnd, true);
        linkOpen_ = false;
        break;
      case 'b':
        AddCode(FormatKind::kBoldOff, true);
        break;
      case 'i':
        AddCode(FormatKind::kItalicOff, true);
        break;
      case 'u':
        AddCode(FormatKind::kUnderlineOff, true);
        break;
      case 'p':
        // Takes the indent back to 0 only if the current paragraph set one.
        if (marginParagraph_) AddCode(FormatKind::kMargin, true, 0);
        marginParagraph_ = false;
        break;
      default:
        break;
    }
  }

  void InterpretParagraph(std::string_view t) {
    if (!Contains(t, "margin-left:") && !Contains(t, "MARGIN-LEFT:")) {
      AddParagraph();
      return;
    }
    // Takes the first digit anywhere in the tag, even one standing before the margin attribute.
    const std::size_t digits = t.find_first_of("0123456789");
    const int n = digits == std::string_view::npos ? 0 : ReadNumber(t, digits, kMaxMarginLeft);
    // The indent is half the number read, rounded down: 45 gives 22.
    AddCode(FormatKind::kMargin, false, static_cast<std::uint32_t>(n / 2));
    AddCode(FormatKind::kParagraph);
    marginParagraph_ = true;
  }

  void InterpretAnchorTag(std::string_view t) {
    // A tag with both attributes counts as a link only, and its name is not stored.
    if (const auto target = FindQuotedValue(t, "href=", kMaxLinkChars)) {
      std::uint32_t flags = 0;
      // Tested first, so a target gets at most one of the two flags.
      if (target->starts_with('@')) {
        flags = kCommandLinkFlag;
      } else if (Contains(*target, "xpchapt:")) {
        flags = kChapterLinkFlag;
      }
      const std::size_t index = AddToTable(page_.links, std::string(*target), kMaxLinks);
      AddCode(FormatKind::kLinkStart, false, static_cast<std::uint32_t>(index), flags);
      linkOpen_ = true;
    } else if (const auto name = FindQuotedValue(t, "name=", kMaxAnchorChars)) {
      const std::size_t index = AddToTable(page_.anchors, std::string(*name), kMaxAnchors);
      AddCode(FormatKind::kAnchor, false, static_cast<std::uint32_t>(index));
    }
  }

  // Adds both codes every time, so a tag that gives only a colour also returns the size to 3, and
  // one that gives only a size returns the colour to black.
  void InterpretFont(std::string_view t) {
    int size = kBaseFontSize;
    if (const auto at = FindPositionAfter(t, "size=", 1);
        at && *at < t.size() && t[*at] >= '1' && t[*at] <= '7') {
      size = t[*at] - '0';
    }
    AddCode(FormatKind::kFontSize, false, static_cast<std::uint32_t>(size));
    std::uint32_t colour = 0;  // black without a colour
    if (const auto at = FindPositionAfter(t, "color=", 2)) colour = ReadColour(t, *at);
    AddCode(FormatKind::kFontColour, false, colour);
  }

  void InterpretInput(std::string_view t) {
    FormatKind kind;
    // Searches the whole tag, so "button" wins over "radio" wherever it stands. Other input tags
    // add nothing.
    if (Contains(t, "button")) {
      kind = FormatKind::kButton;
    } else if (Contains(t, "radio")) {
      kind = FormatKind::kCheckBox;
    } else {
      return;
    }
    const auto label = FindQuotedValue(t, "value=", kMaxButtonLabelChars);
    const std::size_t index =
        AddToTable(page_.buttons, std::string(label ? *label : kNoButtonLabel), kMaxButtons);
    AddCode(kind, false, static_cast<std::uint32_t>(index));
  }

  void InterpretImage(std::string_view t) {
    PageImage image;
    // A longer name is not cut into the name of some other file.
    const auto name = FindQuotedValue(t, "src=", kMaxImageNameChars + 1);
    // A missing or overlong name still takes a table entry and a code, so the picture keeps its
    // place and size in the page.
    image.fileName =
        name && name->size() <= static_cast<std::size_t>(kMaxImageNameChars) ? *name : kNoImageName;
    if (const auto at = FindPositionAfter(t, "width=", 1)) image.width = ReadNumber(t, *at, kMaxImageSide);
    if (const auto at = FindPositionAfter(t, "height=", 1)) image.height = ReadNumber(t, *at, kMaxImageSide);
    const std::size_t index = AddToTable(page_.images, std::move(image), kMaxImages);
    AddCode(FormatKind::kImage, false, static_cast<std::uint32_t>(index));
  }

  // Width and height are only bounded here to keep them far from overflow;
  // the layout limits what it draws.
  static constexpr int kMaxImageSide = 1000000;

  ParsedPage& page_;
  bool titleOpen_ = false;
  bool bodySeen_ = false;
  bool linkOpen_ = false;
  bool marginParagraph_ = false;
};

}  // namespace

bool ReadPageFile(const std::filesystem::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string buffer(kMaxPageBytes, '\0');
  in.read(buffer.data(), kMaxPageBytes);
  // A file shorter than the buffer sets the end and fail bits, which is no error here; gcount()
  // then gives the true length.
  if (in.bad()) return false;
  buffer.resize(static_cast<std::size_t>(in.gcount()));
  bytes = std::move(buffer);
  return true;
}

// The bytes must not be a view into the page's own strings, which are cleared before parsing.
void ParsePageText(std::string_view bytes, ParsedPage& page) {
  page.text.clear();
  page.formatCodes.clear();
  page.links.clear();
  page.anchors.clear();
  page.buttons.clear();
  page.images.clear();
  page.title.clear();
  page.kind = PageKind::kNormal;
  PageParser(page).Parse(bytes);
}

bool ParsePage(const std::filesystem::path& file, ParsedPage& page, std::string* rawText) {
  std::string bytes;
  if (!ReadPageFile(file, bytes) || bytes.empty()) return false;
  ParsePageText(bytes, page);
  // Moved only now, because the parser reads through a view of these bytes.
  if (rawText != nullptr) *rawText = std::move(bytes);
  return true;
}

}  // namespace sonavi::textbook
