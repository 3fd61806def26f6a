#pragma once

// The sample ring: 131072 signed 16-bit values, quadrature at odd and
// in-phase at even indices (the pair 2k-1, 2k is one complex sample),
// indexed modulo 131072.

#include <array>
#include <cstdint>

namespace sonavi::doppler {

struct SampleRing {
  static constexpr int kSize = 131072;
  static constexpr int kIndexMask = 0x1FFFF;
  static constexpr int kEvenMask = 0x1FFFE;

  std::array<std::int16_t, kSize> values{};
  int writeIndex = 0;

  std::int16_t At(int index) const { return values[static_cast<unsigned>(index) & kIndexMask]; }

  // Appends one sub-step's values (16-bit signal values held in 32-bit
  // integers) starting at the first odd index at or after the write index,
  // and leaves the write index just past the last value.
  void Append(const std::int32_t* samples, int count) {
    int index = (writeIndex & kEvenMask) + 1;
    for (int i = 0; i < count; ++i) {
      values[static_cast<unsigned>(index) & kIndexMask] = static_cast<std::int16_t>(samples[i]);
      ++index;
    }
    writeIndex = index & kIndexMask;
  }
};

}  // namespace sonavi::doppler
