/*
 * Builds the two tables that take an intensity code to a colour: the colour map gives a palette
 * index, and that index less 128 selects the RGB entry. They are built independently and agree
 * only through the index ranges in kColourRamps, so a palette block cannot move without its ramp.
 */
#include "doppler/spectral_palette.h"

namespace sonavi::doppler {
namespace {

// Before the brightness scaling. Indices 152..159 are drawing colours that
// the colour map never uses.
constexpr std::array<PaletteColour, 32> kColourTable = {{
    {0, 0, 0},     {0, 0, 32},     {0, 0, 64},      {0, 0, 128},     {0, 0, 255},     {0, 64, 255},
    {0, 128, 255}, {0, 192, 255},  {0, 255, 255},   {0, 255, 128},   {0, 255, 0},     {128, 255, 0},
    {192, 255, 0}, {255, 255, 0},  {255, 230, 0},   {255, 198, 0},   {255, 128, 0},   {255, 64, 0},
    {255, 0, 0},   {255, 64, 128}, {255, 128, 192}, {255, 192, 255}, {255, 255, 220}, {255, 255, 255},
    {0, 66, 66},   {255, 132, 66}, {255, 0, 0},     {208, 0, 0},     {160, 0, 0},     {112, 0, 0},
    {80, 0, 0},    {32, 0, 0},
}};

constexpr std::array<PaletteColour, 16> kPrintTable = {{
    {255, 255, 255},
    {220, 225, 255},
    {200, 200, 255},
    {160, 200, 255},
    {128, 255, 200},
    {128, 255, 128},
    {160, 255, 80},
    {200, 200, 80},
    {255, 160, 60},
    {255, 128, 48},
    {255, 64, 32},
    {255, 32, 0},
    {240, 0, 0},
    {200, 0, 0},
    {160, 0, 0},
    {100, 0, 32},
}};

// The product is an int, so it cannot overflow the byte, and the division truncates: 255 becomes
// 229.
constexpr std::uint8_t Bright(std::uint8_t component) {
  return static_cast<std::uint8_t>(component * kBrightnessPercent / 100);
}
constexpr PaletteColour Bright(PaletteColour c) {
  return {Bright(c.r), Bright(c.g), Bright(c.b)};
}

}  // namespace

SpectralPalette BuildSpectralPalette() {
  SpectralPalette palette{};
  for (int i = 0; i < 32; ++i) palette[i] = Bright(kColourTable[i]);
  // Ends at grey 240 (index 190), leaving the ramp's last entry for full white.
  for (int k = 0; k <= 30; ++k) {
    const auto grey = static_cast<std::uint8_t>(8 * k);
    palette[32 + k] = {grey, grey, grey};
  }
  palette[63] = {255, 255, 255};
  for (int i = 0; i < 16; ++i) palette[64 + i] = Bright(kPrintTable[i]);
  return palette;
}

ColourMap BuildColourMap(int style, int attenuation) {
  const ColourRamp& ramp = kColourRamps[style >= 0 && style < kColourStyleCount ? style : 0];
  ColourMap map{};
  int d = ramp.first;
  int n = 0;
  for (int e = 0; e < 256; ++e) {
    // Clamping before the store lets d overshoot: style 1 steps 190, 192 and is pulled back to
    // 191.
    if (d < ramp.lowest) d = ramp.lowest;
    if (d > ramp.highest) d = ramp.highest;
    map[e] = static_cast<std::uint8_t>(d);
    // The step follows the store: with attenuation 8, the move made at code 10 first shows at 11,
    // and style 0 reaches 151 at code 55.
    if (e > attenuation) {
      ++n;
      if (n > 1) {
        n = 0;
        d += ramp.step;
      }
    }
  }
  return map;
}

}  // namespace sonavi::doppler
