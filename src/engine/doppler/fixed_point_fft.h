#pragma once

// One display column's spectrum: the block taken from the sample ring
// (decimation and input gain) and the fixed-point 128-point transform that
// turns it into the power and the logarithmic intensity code of every bin.
// Bin m is the frequency m / 128 of the decimated sample rate: bins 1..63
// flow toward the probe, 65..127 away from it (bin 128 - k for -k), 64 the
// Nyquist frequency.

#include <array>
#include <cstdint>

namespace sonavi::doppler {

struct DopplerSettings;
struct SampleRing;

inline constexpr int kSpectrumPoints = 128;

// Before the transform: a = in-phase, b = quadrature, oldest sample first.
// After ComputeSpectrum: a[m] = power of bin m (an unsigned 32-bit value in
// the same bits), b[m] = intensity code of bin m, 4..123.
using SpectralArray = std::array<std::int32_t, kSpectrumPoints>;

namespace fft_detail {

// sin(pi k / 64), k = 0..32, by its Taylor series at compile time. The
// argument stays within pi / 4 (the cosine of the complement above k = 16);
// the sum is far more precise than the Q31 truncation needs.
constexpr long double SinPiOver64(int k) {
  constexpr long double kPi = 3.14159265358979323846264338327950288L;
  const bool complement = k > 16;
  const long double x = kPi * static_cast<long double>(complement ? 32 - k : k) / 64.0L;
  long double term = complement ? 1.0L : x;
  long double sum = term;
  for (int n = complement ? 0 : 1; n < 40; n += 2) {
    term = -term * x * x / static_cast<long double>((n + 1) * (n + 2));
    sum += term;
  }
  return sum;
}

// trunc(sin(pi k / 64) x 2147483647), k = 0..32: every window value and
// twiddle factor is one of these, signed.
constexpr std::array<std::int32_t, 33> MakeQuarterSine() {
  std::array<std::int32_t, 33> table{};
  for (int k = 0; k <= 32; ++k) table[k] = static_cast<std::int32_t>(SinPiOver64(k) * 2147483647.0L);
  return table;
}
inline constexpr std::array<std::int32_t, 33> kQuarterSine = MakeQuarterSine();

constexpr std::array<std::int32_t, kSpectrumPoints> MakeWindow() {
  std::array<std::int32_t, kSpectrumPoints> window{};
  for (int n = 0; n < kSpectrumPoints; ++n) {
    const int taper = n <= 30 ? n : (n >= 97 ? 127 - n : -1);
    window[n] = taper < 0 ? 2147483647 : kQuarterSine[taper + 1];
  }
  return window;
}

// The same transform in plain integer lanes, bit for bit; what other
// targets than x86-64 run, and the check of the vector code there.
void ComputeSpectrumPortable(SpectralArray& a, SpectralArray& b);

// The vector code as built for the baseline instruction set, whichever
// variant ComputeSpectrum picks on this processor.
void ComputeSpectrumBaseline(SpectralArray& a, SpectralArray& b);

}  // namespace fft_detail

// The window in Q31: W[n] = trunc(sin(pi (n + 1) / 64) x 2147483647) for
// n = 0..30, 2147483647 for 31..96, W[127 - n] above: flat with a
// 31-sample sine taper at each end.
inline constexpr std::array<std::int32_t, kSpectrumPoints> kSpectralWindow = fft_detail::MakeWindow();

static_assert(kSpectralWindow[0] == 105372028 && kSpectralWindow[15] == 1518500249 &&
              kSpectralWindow[30] == 2144896908 && kSpectralWindow[127] == 105372028);
static_assert(fft_detail::kQuarterSine[16] == 0x5A827999);  // cos 45 degrees

// Fills a and b from the ring for the block whose last sample pair ends just
// before the even ring index end: 128 points, each the sum of decimation
// consecutive complex samples (256 x decimation ring values in all) times
// the input gain, lowered for decimation 2, 3, 4 and 8 (x 0.8, 0.7, 0.62,
// 0.5, truncated) to keep the intensity about the same. The even value of a
// pair goes to a, the odd value just before it to b.
void AssembleSpectralInput(const SampleRing& ring, int end, const DopplerSettings& settings, SpectralArray& a,
                           SpectralArray& b);

// Windows, transforms (X[m] = sum of x[n] e^(+2 pi i m n / 128), unscaled)
// and turns the block into power (a) and intensity code (b), in place. A pure
// function of its input, in 32-bit integer arithmetic that wraps.
void ComputeSpectrum(SpectralArray& a, SpectralArray& b);

// The same transform stopped before the power: Re X[m] into a and Im X[m]
// into b, in natural bin order.
void TransformSpectralBlock(SpectralArray& a, SpectralArray& b);

// The power of a bin from Re and Im: (re >> 8)^2 + (im >> 8)^2 modulo 2^32.
constexpr std::uint32_t BinPower(std::int32_t re, std::int32_t im) {
  const auto r = static_cast<std::uint32_t>(re >> 8);
  const auto q = static_cast<std::uint32_t>(im >> 8);
  return r * r + q * q;
}

// The intensity code of a bin's power: p shifted right k >= 1 times until it
// is below 4, then 4 k + what is left. Two codes per doubling, 4..123.
constexpr int IntensityCode(std::uint32_t power) {
  std::uint32_t v = power >> 1;
  int shifts = 1;
  while (v >= 4) {
    v >>= 1;
    ++shifts;
  }
  return 4 * shifts + static_cast<int>(v);
}

}  // namespace sonavi::doppler
