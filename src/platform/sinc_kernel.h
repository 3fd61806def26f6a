#pragma once

// The interpolation kernel of the loop player: a Kaiser-windowed sinc of 32
// taps, tabulated at 512 fractional positions between two input frames. The
// cutoff sits at 0.45 of the input rate; the images of a 1 kHz tone played at
// 6000 frames per second come out about 90 dB below it.

#include <array>

namespace sonavi::platform {

class SincKernel {
 public:
  static constexpr int kTaps = 32;
  static constexpr int kPhaseBits = 9;
  static constexpr int kPhases = 1 << kPhaseBits;
  // Tap k weighs input frame (position - kCentreTap + k), position rounded down.
  static constexpr int kCentreTap = kTaps / 2 - 1;

  SincKernel();

  // The taps for a fractional position phase / kPhases (0..kPhases); row
  // kPhases is row 0 moved by one frame, for interpolation between rows.
  const float* Row(int phase) const { return &table[static_cast<unsigned>(phase) * kTaps]; }

 private:
  std::array<float, (kPhases + 1) * kTaps> table{};
};

}  // namespace sonavi::platform
