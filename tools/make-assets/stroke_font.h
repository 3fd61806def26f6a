#pragma once

// A hand-made single-stroke font: every glyph is a few polylines and arcs on a
// grid with cap height 10 and x-height 7, drawn as round-capped strokes. It
// covers A-Z, a-z, 0-9, the space and . , : ; - – / ' ( ) + = ·. Text is UTF-8;
// characters the font lacks advance like a space.

#include <string>
#include <string_view>
#include <vector>

#include "raster.h"

namespace sonavi::assets {

struct TextStyle {
  double capHeight = 10.0;  // pixels
  double weight = 1.5;      // stroke width in pixels
  double tracking = 0.0;    // extra pixels after every character
  double slant = 0.0;       // horizontal shift per pixel of height (0.2 is a light italic)
};

enum class Align { kLeft, kCentre, kRight };

// Width of the text from the first glyph's left edge to the last glyph's
// right edge, in pixels.
double TextWidth(std::string_view text, const TextStyle& style);

// Centre lines of the glyphs in pixels, origin at the left end of the
// baseline, y downwards.
std::vector<std::vector<Vec2>> TextStrokes(std::string_view text, const TextStyle& style);

// Coverage of the text with its baseline at y and its left edge, centre or
// right edge (by align) at x.
Mask TextMask(std::string_view text, Vec2 anchor, Align align, const TextStyle& style, Size image);

void DrawText(Canvas& canvas, std::string_view text, Vec2 anchor, Align align, const TextStyle& style,
              const Paint& paint);

// Collects every text laid out into a picture (TextMask, DrawText) while it
// exists, so that a test can see what a drawing writes. One at a time.
class TextRecorder {
 public:
  TextRecorder();
  ~TextRecorder();
  TextRecorder(const TextRecorder&) = delete;
  TextRecorder& operator=(const TextRecorder&) = delete;
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  friend Mask TextMask(std::string_view, Vec2, Align, const TextStyle&, Size);
  std::vector<std::string> texts_;
};

}  // namespace sonavi::assets
