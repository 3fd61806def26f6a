/*
 * Turns UTF-8 text into pen strokes and then into a coverage mask or painted letters. The text is
 * decoded to code points, each is looked up in a table of small command strings, and those are
 * parsed into polylines scaled to the wanted cap height. A pen position moves along by the same
 * advance that the width measurement sums, so alignment and drawing agree. Laying out a mask also
 * reports the text to the recorder, if one is active, through a pointer shared by the whole file.
 */
#include "stroke_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace sonavi::assets {

namespace {

// Glyph outlines in font units, y up, baseline 0, cap height 10, x-height 7.
// Commands: "M x y" starts a stroke, "L x y" draws a line to the point,
// "A cx cy rx ry a0 a1" continues the stroke along an elliptic arc from angle
// a0 to a1 (degrees, counter-clockwise, 0 = +x), starting one when none is
// open.
struct Glyph {
  char32_t code;
  // Nominal extent in font units without the gap to the next glyph. It is 0 for a glyph that is
  // one upright line at x = 0, such as I.
  double width;
  const char* strokes;
};

constexpr Glyph kGlyphs[] = {
    {U'A', 8.0, "M0 0 L4 10 L8 0 M1.4 3.3 L6.6 3.3"},
    {U'B', 7.2,
     "M0 10 L0 0 L4.5 0 A4.5 2.65 2.7 2.65 -90 90 L0 5.3 M0 5.3 L4.2 5.3 A4.2 7.65 2.4 2.35 -90 90 L0 10"},
    {U'C', 7.8, "A4.6 5 4.6 5 42 318"},
    {U'D', 7.6, "M0 0 L0 10 L2.8 10 A2.8 5 4.8 5 90 -90 L0 0"},
    {U'E', 6.2, "M6.2 10 L0 10 L0 0 L6.2 0 M0 5.2 L5 5.2"},
    {U'F', 6.0, "M6 10 L0 10 L0 0 M0 5.2 L4.8 5.2"},
    {U'G', 8.6, "A4.5 5 4.5 5 42 360 M5.2 5 L9 5 L9 2"},
    {U'H', 7.2, "M0 0 L0 10 M7.2 0 L7.2 10 M0 5.2 L7.2 5.2"},
    {U'I', 0.0, "M0 0 L0 10"},
    {U'J', 5.0, "M5 10 L5 2.6 A2.5 2.6 2.5 2.6 0 -170"},
    {U'K', 7.0, "M0 0 L0 10 M7 10 L0 3.4 M2.5 5.7 L7 0"},
    {U'L', 5.6, "M0 10 L0 0 L5.6 0"},
    {U'M', 9.0, "M0 0 L0 10 L4.5 1.8 L9 10 L9 0"},
    {U'N', 7.4, "M0 0 L0 10 L7.4 0 L7.4 10"},
    {U'O', 9.4, "A4.7 5 4.7 5 0 360"},
    {U'P', 6.8, "M0 0 L0 10 L4 10 A4 7.4 2.8 2.6 90 -90 L0 4.8"},
    {U'Q', 9.4, "A4.7 5 4.7 5 0 360 M5.6 2.6 L9.2 -0.6"},
    {U'R', 7.0, "M0 0 L0 10 L4 10 A4 7.4 2.8 2.6 90 -90 L0 4.8 M3.6 4.8 L7 0"},
    {U'S', 6.8, "A3.4 7.55 3.1 2.45 28 270 A3.4 2.55 3.4 2.55 90 -152"},
    {U'T', 7.4, "M0 10 L7.4 10 M3.7 10 L3.7 0"},
    {U'U', 7.2, "M0 10 L0 3.6 A3.6 3.6 3.6 3.6 180 360 L7.2 10"},
    {U'V', 8.0, "M0 10 L4 0 L8 10"},
    {U'W', 11.0, "M0 10 L2.6 0 L5.5 8.2 L8.4 0 L11 10"},
    {U'X', 7.4, "M0 0 L7.4 10 M0 10 L7.4 0"},
    {U'Y', 7.4, "M0 10 L3.7 5 L7.4 10 M3.7 5 L3.7 0"},
    {U'Z', 7.2, "M0 10 L7.2 10 L0 0 L7.2 0"},

    {U'a', 5.8, "M5.8 3.5 A2.9 3.5 2.9 3.5 0 360 M5.8 7 L5.8 0"},
    {U'b', 5.8, "M0 10.5 L0 0 M5.8 3.5 A2.9 3.5 2.9 3.5 0 360"},
    {U'c', 5.2, "A3 3.5 3 3.5 40 320"},
    {U'd', 5.8, "M5.8 10.5 L5.8 0 M5.8 3.5 A2.9 3.5 2.9 3.5 0 360"},
    {U'e', 5.8, "M0.1 3.6 L5.8 3.6 A2.9 3.5 2.9 3.5 2 318"},
    {U'f', 4.2, "M4.4 9.9 A3 8.6 1.7 1.7 62 180 L1.3 0 M0 7 L3.8 7"},
    {U'g', 5.8, "M5.8 3.5 A2.9 3.5 2.9 3.5 0 360 M5.8 7 L5.8 -0.6 A2.9 -0.6 2.9 2.4 0 -165"},
    {U'h', 5.6, "M0 10.5 L0 0 M0 4 A2.8 4 2.8 3 180 0 L5.6 0"},
    {U'i', 0.0, "M0 0 L0 7 M0 9.6 L0 9.7"},
    {U'j', 2.2, "M2.2 7 L2.2 -1 A0.5 -1 1.7 2 0 -150 M2.2 9.6 L2.2 9.7"},
    {U'k', 5.2, "M0 0 L0 10.5 M5.2 7 L0 2.4 M1.9 4.1 L5.2 0"},
    {U'l', 0.0, "M0 10.5 L0 0"},
    {U'm', 8.6, "M0 0 L0 7 M0 4.6 A2.15 4.6 2.15 2.4 180 0 L4.3 0 M4.3 4.6 A6.45 4.6 2.15 2.4 180 0 L8.6 0"},
    {U'n', 5.6, "M0 0 L0 7 M0 4 A2.8 4 2.8 3 180 0 L5.6 0"},
    {U'o', 6.2, "A3.1 3.5 3.1 3.5 0 360"},
    {U'p', 5.8, "M0 7 L0 -3 M5.8 3.5 A2.9 3.5 2.9 3.5 0 360"},
    {U'q', 5.8, "M5.8 7 L5.8 -3 M5.8 3.5 A2.9 3.5 2.9 3.5 0 360"},
    {U'r', 4.0, "M0 0 L0 7 M0 4 A3.4 4 3.4 3 180 78"},
    {U's', 4.8, "A2.4 5.25 2.2 1.75 28 270 A2.4 1.75 2.4 1.75 90 -152"},
    {U't', 4.0, "M1.3 9.4 L1.3 1.5 A2.8 1.5 1.5 1.5 180 300 M0 7 L3.8 7"},
    {U'u', 5.6, "M0 7 L0 3 A2.8 3 2.8 3 180 360 M5.6 7 L5.6 0"},
    {U'v', 6.0, "M0 7 L3 0 L6 7"},
    {U'w', 9.0, "M0 7 L2.2 0 L4.5 5.8 L6.8 0 L9 7"},
    {U'x', 5.6, "M0 0 L5.6 7 M0 7 L5.6 0"},
    {U'y', 6.0, "M0 7 L3.1 0 M6 7 L1.7 -3"},
    {U'z', 5.6, "M0 7 L5.6 7 L0 0 L5.6 0"},

    {U'0', 6.2, "A3.1 5 3.1 5 0 360"},
    {U'1', 3.0, "M0.4 8 L3 10 L3 0"},
    {U'2', 6.0, "A3 7.1 2.9 2.9 160 -40 L0 0 L6 0"},
    {U'3', 6.0, "A3 7.6 2.7 2.4 150 -90 A3 2.6 3 2.6 90 -150"},
    {U'4', 6.4, "M4.8 0 L4.8 10 L0 3 L6.4 3"},
    {U'5', 6.0, "M5.6 10 L0.9 10 L0.5 5.7 A3 3.2 3 3.2 130 -150"},
    {U'6', 6.0, "A3 5 3 5 68 182 M6 3.1 A3 3.1 3 3.1 0 360"},
    {U'7', 6.0, "M0 10 L6 10 L2 0"},
    {U'8', 6.0, "M5.7 7.6 A3 7.6 2.7 2.4 0 360 M6 2.6 A3 2.6 3 2.6 0 360"},
    {U'9', 6.0, "M6 6.9 A3 6.9 3 3.1 0 360 M6 6.6 A3 5 3 5 2 -112"},

    {U'.', 0.0, "M0 0 L0 0.1"},
    {U',', 0.4, "M0.4 0.2 L-0.4 -1.8"},
    {U':', 0.0, "M0 0 L0 0.1 M0 5.6 L0 5.7"},
    {U';', 0.4, "M0.4 0.2 L-0.4 -1.8 M0.4 5.6 L0.4 5.7"},
    {U'-', 3.6, "M0 4 L3.6 4"},
    {U'\u2013', 5.6, "M0 4 L5.6 4"},
    {U'/', 4.0, "M0 -0.5 L4 10.5"},
    {U'\'', 0.0, "M0 10 L0 7.4"},
    {U'(', 2.4, "A5.6 5 5.6 6.8 138 222"},
    {U')', 2.4, "A-3.2 5 5.6 6.8 42 -42"},
    {U'+', 6.0, "M0 4.2 L6 4.2 M3 1.2 L3 7.2"},
    {U'=', 5.6, "M0 2.8 L5.6 2.8 M0 5.6 L5.6 5.6"},
    {U'\u00B7', 0.0, "M0 4.2 L0 4.3"},
};

constexpr double kSpacing = 2.6;       // font units between glyphs
// The full step for a space or an unknown character; kSpacing is not added to it.
constexpr double kSpaceAdvance = 4.2;  // font units

// Returns null for a character without an entry, the space included; callers must allow for that.
const Glyph* FindGlyph(char32_t c) {
  for (const Glyph& g : kGlyphs) {
    if (g.code == c) return &g;
  }
  return nullptr;
}

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    // Unsigned, because a negative char would pass the ASCII test below.
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
      c = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      c = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      c = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      c = b0 & 0x07;
      extra = 3;
    } else {
      // A stray continuation byte or an impossible lead byte costs one byte, and decoding resumes
      // at the next.
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // i + extra is the index of the sequence's last byte. Stopping here keeps the loop below from
    // reading past the end of the view; the whole tail becomes one U+FFFD.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {  // truncated sequence
      out.push_back(U'\uFFFD');
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits. The en dash E2 80 93 starts as 2, becomes 0x80 and
      // ends as 0x2013.
      c = (c << 6) | (b & 0x3F);
    }
    out.push_back(ok ? c : U'\uFFFD');
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

double Advance(const Glyph* g) {
  return g != nullptr ? g->width + kSpacing : kSpaceAdvance;
}

// Parses one glyph's command string into polylines in pixels.
void AddGlyph(const Glyph& g, double penX, const TextStyle& style, std::vector<std::vector<Vec2>>& out) {
  const double s = style.capHeight / 10.0;
  // Flips y, as the font's points up and the image's down. At cap height 60, s is 6 and the top of
  // A, (4, 10), maps to (penX + 24, -60); a slant of 0.2 would add 12 to x.
  auto map = [&](double gx, double gy) { return Vec2{penX + gx * s + style.slant * gy * s, -gy * s}; };
  const char* p = g.strokes;
  // Reads the next number and moves p behind it; strtod skips the leading spaces itself. The
  // strings must supply every number a command needs.
  auto number = [&]() {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    p = end;
    return v;
  };
  // Stays true once set, so only M starts another stroke within a glyph. The two arcs of S rely on
  // this: the first ends and the second begins at (3.4, 5.1).
  bool open = false;
  while (*p != '\0') {
    const char cmd = *p++;
    if (cmd == ' ') continue;
    if (cmd == 'M') {
      // Separate declarators are evaluated left to right; calling number() twice as function
      // arguments would leave the order of x and y open.
      const double x = number(), y = number();
      out.push_back({map(x, y)});
      open = true;
    } else if (cmd == 'L') {
      const double x = number(), y = number();
      if (!open) {
        out.push_back({});
        open = true;
      }
      out.back().push_back(map(x, y));
    } else if (cmd == 'A') {
      const double cx = number(), cy = number(), rx = number(), ry = number();
      const double a0 = number(), a1 = number();
      if (!open) {
        out.push_back({});
        open = true;
      }
      const double sweep = (a1 - a0) * std::numbers::pi / 180.0;
      // Pieces of at most 0.75 px, judged by the larger radius, until the cap of 512 applies. O at
      // cap height 60 gives 2 pi * 5 * 6 / 0.75, rounded up to 252; tiny arcs still get 6.
      const int n =
          std::clamp(static_cast<int>(std::ceil(std::abs(sweep) * std::max(rx, ry) * s / 0.75)), 6, 512);
      // Includes both ends, so a stroke already open is joined to the arc's start by a line.
      for (int i = 0; i <= n; ++i) {
        const double a = (a0 * std::numbers::pi / 180.0) + sweep * i / n;
        out.back().push_back(map(cx + rx * std::cos(a), cy + ry * std::sin(a)));
      }
    }
  }
}

// The active recorder or null; not owned.
TextRecorder* recorder = nullptr;

}  // namespace

TextRecorder::TextRecorder() {
  recorder = this;
}

TextRecorder::~TextRecorder() {
  // Clears the pointer only if it is still this one, so a recorder that took over later stays
  // active.
  if (recorder == this) recorder = nullptr;
}

double TextWidth(std::string_view text, const TextStyle& style) {
  const std::u32string codes = Decode(text);
  if (codes.empty()) return 0.0;
  const double s = style.capHeight / 10.0;
  double width = 0.0;
  for (char32_t c : codes) width += Advance(FindGlyph(c)) * s + style.tracking;
  // The loop adds a gap and tracking after every character, the last included, so one of each
  // comes off again. "II" at cap height 10 without tracking gives 5.2 - 2.6 = 2.6, the distance
  // between the two strokes. Stroke weight is not counted.
  return width - kSpacing * s - style.tracking;
}

std::vector<std::vector<Vec2>> TextStrokes(std::string_view text, const TextStyle& style) {
  std::vector<std::vector<Vec2>> out;
  const double s = style.capHeight / 10.0;
  double pen = 0.0;
  for (char32_t c : Decode(text)) {
    const Glyph* g = FindGlyph(c);
    // An unknown character draws nothing, but the pen still moves on.
    if (g != nullptr) AddGlyph(*g, pen, style, out);
    pen += Advance(g) * s + style.tracking;
  }
  return out;
}

Mask TextMask(std::string_view text, Vec2 anchor, Align align, const TextStyle& style, Size image) {
  // Stores the text as passed in, before layout, so it is recorded even if it falls outside the
  // image.
  if (recorder != nullptr) recorder->texts_.emplace_back(text);
  double x = anchor.x;
  if (align != Align::kLeft) {
    const double w = TextWidth(text, style);
    // For a width of 20 and an anchor at 100, centred text starts at 90 and right-aligned text at
    // 80.
    x -= align == Align::kCentre ? w / 2.0 : w;
  }
  std::vector<std::vector<Vec2>> lines = TextStrokes(text, style);
  for (std::vector<Vec2>& line : lines) {
    for (Vec2& p : line) p = p + Vec2{x, anchor.y};
  }
  // All strokes share one mask, so translucent paint is applied once where strokes cross.
  return StrokeMask(lines, style.weight, image);
}

void DrawText(Canvas& canvas, std::string_view text, Vec2 anchor, Align align, const TextStyle& style,
              const Paint& paint) {
  // Going through TextMask is what gets drawn text recorded too.
  canvas.Composite(TextMask(text, anchor, align, style, canvas.GetSize()), paint);
}

}  // namespace sonavi::assets
