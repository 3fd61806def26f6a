#pragma once

// The spectrum's colours: 80 palette entries at indices 128..207 (a colour
// table, a grey ramp and a print colour table), the four colour styles of the
// "FFT display" menu and the colour map from intensity code to palette index.

#include <array>
#include <cstdint>
#include <string_view>

namespace sonavi::doppler {

struct PaletteColour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const PaletteColour&) const = default;
};

inline constexpr int kSpectralPaletteFirst = 128;
inline constexpr int kSpectralPaletteSize = 80;  // indices 128..207
inline constexpr int kPaletteBlack = 128;
inline constexpr int kBrightnessPercent =
    90;  // the two colour tables are scaled by this; the grey ramp is not

// Entry i is palette index 128 + i.
using SpectralPalette = std::array<PaletteColour, kSpectralPaletteSize>;
SpectralPalette BuildSpectralPalette();

// ---- Colour styles ----

enum class ColourStyle { kColor = 0, kGrayscale = 1, kInvGrayscale = 2, kInvColor = 3 };
inline constexpr int kColourStyleCount = 4;

inline constexpr std::array<std::string_view, kColourStyleCount> kColourStyleMenuTexts = {
    "Color", "Grayscale", "Inv. Grayscale", "Inv. Color"};

// The ramp a style walks along: start at first, step by step, stay within
// lowest..highest.
struct ColourRamp {
  int first;
  int lowest;
  int highest;
  int step;
};
inline constexpr std::array<ColourRamp, kColourStyleCount> kColourRamps = {{
    {128, 128, 151, +1},
    {160, 160, 191, +2},
    {191, 160, 191, -2},
    {192, 192, 207, +1},
}};

// ---- Colour map ----

// Palette index of every intensity code 0..255.
using ColourMap = std::array<std::uint8_t, 256>;

// Codes up to attenuation + 2 show the ramp's first entry; every further two
// codes step once along it, to its end. style is 0..3 (others count as 0).
ColourMap BuildColourMap(int style, int attenuation);

}  // namespace sonavi::doppler
