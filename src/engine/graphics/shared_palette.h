#pragma once

// What every window draws with: the 8-bit bitmap description whose colour
// table carries the spectral palette, the monitors' channel colours, and the
// shared brushes, pens and fonts as plain descriptions the windows make their
// drawing objects from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doppler/spectral_palette.h"
#include "graphics/bitmap_file.h"

namespace sonavi::graphics {

using RgbColour = doppler::PaletteColour;

// ---- The 8-bit bitmap description ----

inline constexpr int kSharedBitmapWidth = 1024;
inline constexpr int kSharedBitmapHeight = 192;
inline constexpr int kSharedBitmapPixelsPerMetre = 4000;
inline constexpr int kSharedColourCount = 256;

// One colour table entry as a bitmap stores it.
struct ColourEntry {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
  bool operator==(const ColourEntry&) const = default;
};

// 1024 × 192 pixels of 8 bits, uncompressed, image size 0, 4000 pixels per
// metre both ways, colours used 0. Entries 128..207 are the spectral palette,
// all others black.
struct SharedBitmapDescription {
  BitmapInfoHeader header;
  std::array<ColourEntry, kSharedColourCount> colours{};

  // The 40-byte header followed by the 256 4-byte entries.
  std::array<std::uint8_t, kInfoHeaderBytes + 4 * kSharedColourCount> Bytes() const;
  // The colour table as 0xAARRGGBB with alpha 255, for index images.
  std::array<std::uint32_t, kSharedColourCount> ColourTableArgb() const;
};

SharedBitmapDescription BuildSharedBitmapDescription();

// ---- Channel colours (the monitors' eight channel pens, 1 pixel wide) ----

inline constexpr int kChannelCount = 8;
inline constexpr int kChannelPenWidth = 1;
inline constexpr std::array<RgbColour, kChannelCount> kChannelColours = {{
    {0, 255, 0},
    {255, 64, 0},
    {255, 192, 0},
    {160, 0, 255},
    {176, 0, 176},
    {160, 0, 64},
    {128, 160, 0},
    {0, 128, 128},
}};

// ---- Brushes ----

// The three black brushes are separate objects because windows select them
// for different jobs; they look the same.
enum class SharedBrush {
  kBlack1,
  kBlack2,
  kBlack3,
  kNavy,
  kPink,
  kAquamarine,
  kWhite,
  kSilver,
  kRose,
  kDarkRed,
  kYellow,
  kPaleYellow,
};
inline constexpr std::size_t kSharedBrushCount = 12;
static_assert(static_cast<std::size_t>(SharedBrush::kPaleYellow) + 1 == kSharedBrushCount);

inline constexpr std::array<RgbColour, kSharedBrushCount> kSharedBrushColours = {{
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 128},
    {255, 160, 255},
    {0, 255, 207},
    {255, 255, 255},
    {192, 192, 192},
    {255, 32, 128},
    {32, 0, 0},
    {255, 255, 0},
    {255, 255, 192},
}};

constexpr RgbColour BrushColour(SharedBrush brush) {
  return kSharedBrushColours[static_cast<std::size_t>(brush)];
}

// ---- Pens ----

struct PenStyle {
  RgbColour colour;
  int width = 1;  // pixels
};

enum class SharedPen {
  // 1 pixel
  kPink,
  kRed,
  kOrange,
  kYellow,
  kBlue,
  kTeal,
  kCyan,
  kGrey,
  kDarkGrey,
  kWhite,
  kBlack1,
  kBlack2,
  // 2 pixels
  kBlackWide,
  kWhiteWide,
  kLightGreyWide,
  kGreenWide,
  kRedWide,
  kBlueWide,
  // 3 and 8 pixels
  kWhiteThick,
  kRedBroad,
};
inline constexpr std::size_t kSharedPenCount = 20;
static_assert(static_cast<std::size_t>(SharedPen::kRedBroad) + 1 == kSharedPenCount);

inline constexpr std::array<PenStyle, kSharedPenCount> kSharedPens = {{
    {{255, 100, 255}, 1}, {{255, 0, 0}, 1},     {{255, 160, 96}, 1},  {{255, 255, 0}, 1},
    {{0, 0, 255}, 1},     {{0, 200, 200}, 1},   {{0, 255, 255}, 1},   {{160, 160, 160}, 1},
    {{100, 100, 100}, 1}, {{255, 255, 255}, 1}, {{0, 0, 0}, 1},       {{0, 0, 0}, 1},
    {{0, 0, 0}, 2},       {{255, 255, 255}, 2}, {{208, 208, 208}, 2}, {{0, 170, 0}, 2},
    {{204, 0, 0}, 2},     {{0, 0, 204}, 2},     {{255, 255, 255}, 3}, {{255, 4, 0}, 8},
}};

constexpr const PenStyle& Pen(SharedPen pen) {
  return kSharedPens[static_cast<std::size_t>(pen)];
}

// ---- Fonts ----

inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightSemibold = 600;
inline constexpr int kFontWeightBold = 700;

struct FontStyle {
  std::string_view face;
  int height = 0;  // pixels
  int weight = kFontWeightNormal;
};

enum class SharedFont {
  kNormal12,
  kNormal14,
  kBold14,
  kSemibold15,
  kSemibold16,
  kSemibold23,
  kSemibold30,
  kSemibold40,
  kCourier10,
};
inline constexpr std::size_t kSharedFontCount = 9;
static_assert(static_cast<std::size_t>(SharedFont::kCourier10) + 1 == kSharedFontCount);

inline constexpr std::string_view kSharedFontFace = "Arial";
inline constexpr std::string_view kFixedFontFace = "Courier";

inline constexpr std::array<FontStyle, kSharedFontCount> kSharedFonts = {{
    {kSharedFontFace, 12, kFontWeightNormal},
    {kSharedFontFace, 14, kFontWeightNormal},
    {kSharedFontFace, 14, kFontWeightBold},
    {kSharedFontFace, 15, kFontWeightSemibold},
    {kSharedFontFace, 16, kFontWeightSemibold},
    {kSharedFontFace, 23, kFontWeightSemibold},
    {kSharedFontFace, 30, kFontWeightSemibold},
    {kSharedFontFace, 40, kFontWeightSemibold},
    {kFixedFontFace, 10, kFontWeightNormal},
}};

constexpr const FontStyle& Font(SharedFont font) {
  return kSharedFonts[static_cast<std::size_t>(font)];
}

// ---- Frames and the strip picture ----

// Sunken frame: left and top lines dark, right and bottom lines light, one
// pixel outside the rectangle.
inline constexpr RgbColour kSunkenFrameDark = {100, 100, 100};
inline constexpr RgbColour kSunkenFrameLight = {255, 255, 255};

// The strip picture small sprites are copied from, 8 bits per pixel.
inline constexpr int kStripBitmapWidth = 32;
inline constexpr int kStripBitmapHeight = 86;

}  // namespace sonavi::graphics
