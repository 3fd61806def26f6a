#pragma once

// A textbook page as the parser leaves it for the layout: the visible text, the
// format codes that style it and the tables the codes point into.

#include <cstdint>
#include <string>
#include <vector>

namespace sonavi::textbook {

// Table limits. A full table keeps taking entries by overwriting its last one.
inline constexpr int kMaxTextChars = 65535;
inline constexpr int kMaxFormatCodes = 16384;
inline constexpr int kMaxLinks = 63;
inline constexpr int kMaxLinkChars = 256;
inline constexpr int kMaxAnchors = 31;
inline constexpr int kMaxAnchorChars = 32;
inline constexpr int kMaxButtons = 32;
inline constexpr int kMaxButtonLabelChars = 31;
inline constexpr int kMaxImages = 16;
inline constexpr int kMaxImageNameChars = 31;

// The link and anchor text pools (16382 and 1022 characters) are never the
// binding limit: full tables of full-length entries fit in them.
static_assert(kMaxLinks * kMaxLinkChars <= 16382);
static_assert(kMaxAnchors * kMaxAnchorChars <= 1022);

enum class FormatKind : std::uint8_t {
  kNone = 0,
  kParagraph,
  kMargin,      // indent in pixels
  kFontSize,    // 1 ... 7
  kFontColour,  // 0xBBGGRR
  kBoldOn,
  kBoldOff,
  kItalicOn,
  kItalicOff,
  kUnderlineOn,
  kUnderlineOff,
  kLinkStart,  // link index, flagged for command and chapter links
  kLinkEnd,
  kAnchor,  // anchor index
  kImage,   // image index
  kRule,
  kButton,    // button index
  kCheckBox,  // button index
};

// Code layout: kind in bits 26..31, the two link flags in bits 24 and 25, the
// parameter in bits 0..23 (wide enough for a colour).
inline constexpr int kFormatKindShift = 26;
inline constexpr std::uint32_t kFormatParameterMask = 0x00FFFFFFu;
inline constexpr std::uint32_t kCommandLinkFlag = 1u << 24;
inline constexpr std::uint32_t kChapterLinkFlag = 1u << 25;
static_assert(static_cast<int>(FormatKind::kCheckBox) < (1 << (32 - kFormatKindShift)));

constexpr std::uint32_t PackFormatCode(FormatKind kind, std::uint32_t parameter, std::uint32_t flags = 0) {
  return (static_cast<std::uint32_t>(kind) << kFormatKindShift) |
         (flags & (kCommandLinkFlag | kChapterLinkFlag)) | (parameter & kFormatParameterMask);
}

struct FormatCode {
  std::uint32_t code = 0;
  // The code applies right after the text character before this position.
  std::uint32_t position = 0;

  constexpr FormatKind Kind() const { return static_cast<FormatKind>(code >> kFormatKindShift); }
  constexpr std::uint32_t Parameter() const { return code & kFormatParameterMask; }
  constexpr bool IsCommandLink() const { return (code & kCommandLinkFlag) != 0; }
  constexpr bool IsChapterLink() const { return (code & kChapterLinkFlag) != 0; }
};

struct PageImage {
  std::string fileName;  // in the page folder; " " when the tag names none
  int width = 0;
  int height = 0;
};

enum class PageKind : std::uint8_t { kNormal, kIndex };

struct ParsedPage {
  std::string text;  // 8-bit characters, tags removed, entities replaced
  // In the order the tags were read: a late code may stand before an earlier
  // positioned one ("</b><i>" gives positions p + 1, then p).
  std::vector<FormatCode> formatCodes;
  std::vector<std::string> links;  // targets; "@..." are command links
  std::vector<std::string> anchors;
  std::vector<std::string> buttons;  // labels of buttons and check boxes alike
  std::vector<PageImage> images;
  std::string title;
  PageKind kind = PageKind::kNormal;
};

}  // namespace sonavi::textbook
