#pragma once

// The textbook's link click: a short, soft, decaying tick.

#include <cstdint>
#include <vector>

namespace sonavi::assets {

inline constexpr int kClickSampleRate = 44100;  // Hz, mono

// 16-bit mono samples of the click: about 30 ms, peak near a quarter of full
// scale, no DC offset, ending at zero.
std::vector<std::int16_t> SynthesiseClick();

}  // namespace sonavi::assets
