/*
 * Builds the textbook's picture files: each toolbar icon as two PNGs, and two help figures as
 * BMPs. A figure starts as a canvas filled with the page colour, and small helpers paint text,
 * lines and buttons over it in call order, so later strokes cover earlier ones. Coordinates are
 * image pixels with y downwards, and text is placed by its baseline.
 */
#include "textbook_assets.h"

#include <string>
#include <string_view>

#include "icons.h"
#include "image_files.h"
#include "stroke_font.h"

namespace sonavi::assets {

namespace {

// The page's colours, as the textbook draws them.
const Colour kPage = Hex(0xFFFFE0);
const Colour kInk = Hex(0x000080);
const Colour kPageLink = Hex(0x0000C0);
const Colour kPageLinkUnderline = Hex(0x0000C8);
const Colour kCommandLink = Hex(0xA00000);
const Colour kCurrentUnderline = Hex(0x00A000);
const Colour kNote = Hex(0x606060);
const Colour kButtonFace = Hex(0xF0F0F0);

void Text(Canvas& c, std::string_view text, Vec2 at, double cap, Colour colour, Align align = Align::kLeft,
          double weight = 1.2) {
  TextStyle style;
  style.capHeight = cap;
  style.weight = weight;
  DrawText(c, text, at, align, style, Paint::Solid(colour));
}

// A one-pixel line needs its centre on a half pixel, as in y = 35.5, to fill one row fully; on a
// whole number it would spread at half strength over two.
void Line(Canvas& c, Vec2 a, Vec2 b, double width, Colour colour) {
  c.StrokePath(Path().MoveTo(a).LineTo(b), width, Paint::Solid(colour));
}

// A raised 40 x 33 push button with the icon centred on it.
void Button(Canvas& c, double x, double y, TextbookButton button) {
  c.FillPath(Path::Rect(x, y, 40, 33), Paint::Solid(kButtonFace));
  Line(c, {x + 0.5, y + 33}, {x + 0.5, y + 0.5}, 1.0, Hex(0xFFFFFF));
  Line(c, {x + 0.5, y + 0.5}, {x + 40, y + 0.5}, 1.0, Hex(0xFFFFFF));
  // The grey edges come after the white ones, so they win at the two corners where both meet.
  Line(c, {x + 39.5, y}, {x + 39.5, y + 33}, 1.0, Hex(0x808080));
  Line(c, {x, y + 32.5}, {x + 40, y + 32.5}, 1.0, Hex(0x808080));
  // Centring a 24 pixel icon gives (40 - 24) / 2 = 8 across and (33 - 24) / 2 = 4.5 down, cut to 4
  // because Draw takes whole pixels.
  c.Draw(DrawTextbookButton(button, 24), static_cast<int>(x) + 8, static_cast<int>(y) + 4);
}

AssetFile Picture(std::string path, const Canvas& canvas) {
  return BmpAsset(std::move(path), canvas, kPage);
}

}  // namespace

// The top of the textbook window: Back, Next and Contents at the left, Help
// at the right, each named below with a leader line.
Canvas DrawTextbookToolbarFigure() {
  const Size s = kTextbookToolbarFigureSize;
  Canvas c(s.width, s.height, kPage);
  c.FillPath(Path::Rect(0, 0, s.width, 36), Paint::Solid(kButtonFace));
  Line(c, {0, 35.5}, {static_cast<double>(s.width), 35.5}, 1.0, Hex(0xA0A0A0));
  struct Named {
    double x;
    TextbookButton button;
    const char* name;
    const char* what;
  };
  // 400 - 44 = 356, so the 40 pixel button ends at 396, just inside the right edge.
  const double help = s.width - 44.0;
  const Named buttons[] = {{2, TextbookButton::kBack, "Back", "before"},
                           {44, TextbookButton::kNext, "Next", "onward"},
                           {86, TextbookButton::kContents, "Contents", "all chapters"},
                           {help, TextbookButton::kHelp, "Help", "this page"}};
  for (int i = 0; i < 4; ++i) {
    const Named& b = buttons[i];
    Button(c, b.x, 1, b.button);
    const double cx = b.x + 20;
    const double labelY = 58;
    // The leader stops at y = 46, three pixels above the capitals, whose tops are at 58 - 9 = 49.
    Line(c, {cx, 36}, {cx, labelY - 12}, 1.0, kNote);
    const Align align = i == 3 ? Align::kRight : Align::kLeft;
    // Help's label ends at 376 + 14 = 390 and grows leftwards; starting at the leader like the
    // others, it could run off the 400 pixel canvas.
    const double tx = i == 3 ? cx + 14 : cx - 4;
    Text(c, b.name, {tx, labelY}, 9, kInk, align, 1.5);
    Text(c, b.what, {tx, labelY + 13}, 7, kNote, align, 1.0);
  }
  return c;
}

// The three link colours: a page link in blue, a command link in dark red,
// and the link clicked last with its green underline.
Canvas DrawLinkColoursFigure() {
  const Size s = kLinkColoursFigureSize;
  Canvas c(s.width, s.height, kPage);
  struct Row {
    const char* link;
    Colour text;
    Colour underline;
    const char* what;
  };
  const Row rows[] = {{"a page link", kPageLink, kPageLinkUnderline, "opens another page"},
                      {"a command link", kCommandLink, kCommandLink, "works the simulator"},
                      {"the link clicked last", kCommandLink, kCurrentUnderline, "underlined in green"}};
  for (int i = 0; i < 3; ++i) {
    const Row& r = rows[i];
    const double y = 24.0 + i * 28;
    TextStyle style;
    style.capHeight = 9;
    style.weight = 1.3;
    // Measured with the same cap height and weight as the Text call below; change both together,
    // or the underline no longer fits its words. It reaches two pixels past the text on either
    // side.
    const double w = TextWidth(r.link, style);
    Text(c, r.link, {12, y}, 9, r.text, Align::kLeft, 1.3);
    Line(c, {10, y + 3}, {14 + w, y + 3}, i == 2 ? 1.6 : 1.0, r.underline);
    Text(c, r.what, {s.width - 10.0, y}, 8, kNote, Align::kRight, 1.0);
  }
  return c;
}

std::vector<AssetFile> BuildTextbookAssets() {
  std::vector<AssetFile> files;
  for (const TextbookButtonIcon& icon : TextbookButtonIcons()) {
    const std::string stem = "icons/textbook/" + std::string(icon.name);
    files.push_back(PngAsset(stem + ".png", DrawTextbookButton(icon.button, 24)));
    // Drawn afresh at 48 pixels, not enlarged from the 24 pixel icon.
    files.push_back(PngAsset(stem + "@2x.png", DrawTextbookButton(icon.button, 48)));
  }
  files.push_back(Picture("Html/h_intro_toolbar.bmp", DrawTextbookToolbarFigure()));
  files.push_back(Picture("Html/h_intro_links.bmp", DrawLinkColoursFigure()));
  return files;
}

}  // namespace sonavi::assets
