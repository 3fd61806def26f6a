#include "click_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonavi::assets {

std::vector<std::int16_t> SynthesiseClick() {
  constexpr double kDurationS = 0.030;
  constexpr double kPeak = 0.25;  // of full scale
  const int n = static_cast<int>(kDurationS * kClickSampleRate);
  std::vector<double> x(static_cast<std::size_t>(n));
  // A damped woody resonance with a brighter overtone, plus a touch of
  // filtered noise for the attack; the noise comes from a fixed-seed LCG.
  std::uint32_t state = 0x5EED1234u;
  double lowPassed = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kClickSampleRate;
    state = state * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(state >> 8) / 16777216.0) * 2.0 - 1.0;
    lowPassed += 0.35 * (noise - lowPassed);
    const double body = std::sin(2.0 * std::numbers::pi * 1850.0 * t) * std::exp(-t / 0.0045);
    const double overtone =
        0.45 * std::sin(2.0 * std::numbers::pi * 3900.0 * t + 0.6) * std::exp(-t / 0.0022);
    const double tick = 0.6 * lowPassed * std::exp(-t / 0.0012);
    // 0.4 ms raised-cosine attack so the first sample is silent.
    const double attack = t < 0.0004 ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / 0.0004) : 1.0;
    x[static_cast<std::size_t>(i)] = attack * (body + overtone + tick);
  }
  // Remove the mean, then fade the last 5 ms to silence.
  double mean = 0.0;
  for (double v : x) mean += v;
  mean /= n;
  const int fade = static_cast<int>(0.005 * kClickSampleRate);
  double peak = 0.0;
  for (int i = 0; i < n; ++i) {
    double& v = x[static_cast<std::size_t>(i)];
    v -= mean;
    const int left = n - 1 - i;
    if (left < fade) v *= 0.5 - 0.5 * std::cos(std::numbers::pi * left / fade);
    peak = std::max(peak, std::abs(v));
  }
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  const double gain = peak > 0.0 ? kPeak * 32767.0 / peak : 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = std::floor(x[static_cast<std::size_t>(i)] * gain + 0.5);
    out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::clamp(v, -32767.0, 32767.0));
  }
  return out;
}

}  // namespace sonavi::assets
