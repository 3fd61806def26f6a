#include "platform/sinc_kernel.h"

#include <cmath>
#include <numbers>

namespace sonavi::platform {
namespace {

constexpr double kCutoff = 0.45;  // of the input rate
constexpr double kKaiserBeta = 8.6;

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

double WindowedSinc(double t) {
  constexpr double kHalfWidth = SincKernel::kTaps / 2;
  const double r = t / kHalfWidth;
  if (r <= -1.0 || r >= 1.0) return 0.0;
  const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / BesselI0(kKaiserBeta);
  const double x = 2.0 * kCutoff * t;
  const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  return 2.0 * kCutoff * sinc * window;
}

}  // namespace

SincKernel::SincKernel() {
  for (int phase = 0; phase <= kPhases; ++phase) {
    const double mu = static_cast<double>(phase) / kPhases;
    double row[kTaps];
    double sum = 0.0;
    for (int k = 0; k < kTaps; ++k) {
      row[k] = WindowedSinc(k - kCentreTap - mu);
      sum += row[k];
    }
    // Unit gain at every phase: a gain that varied with the phase would
    // modulate the signal and add images of its own.
    for (int k = 0; k < kTaps; ++k) {
      table[static_cast<unsigned>(phase * kTaps + k)] = static_cast<float>(row[k] / sum);
    }
  }
}

}  // namespace sonavi::platform
