// The spectral input assembly and the fixed-point transform: its window, its
// edge cases, its accuracy against an exact DFT, and the power and code rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "doppler/doppler_settings.h"
#include "doppler/fixed_point_fft.h"
#include "doppler/sample_ring.h"

namespace sonavi::doppler {
namespace {

constexpr double kPi = std::numbers::pi;

// The windowed input exactly as the rule defines it: 64-bit product, >> 31.
std::int32_t Windowed(std::int32_t x, int n) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(x) * kSpectralWindow[n]) >> 31);
}

struct ComplexSpectrum {
  std::array<double, kSpectrumPoints> re{};
  std::array<double, kSpectrumPoints> im{};
};

// sum of x[n] e^(+2 pi i m n / 128) over the windowed block, in long double.
ComplexSpectrum ExactDft(const SpectralArray& a, const SpectralArray& b) {
  ComplexSpectrum x;
  for (int m = 0; m < kSpectrumPoints; ++m) {
    long double re = 0.0L, im = 0.0L;
    for (int n = 0; n < kSpectrumPoints; ++n) {
      const long double angle = 2.0L * kPi * ((m * n) % kSpectrumPoints) / kSpectrumPoints;
      const long double wa = Windowed(a[n], n), wb = Windowed(b[n], n);
      re += wa * std::cos(angle) - wb * std::sin(angle);
      im += wa * std::sin(angle) + wb * std::cos(angle);
    }
    x.re[m] = static_cast<double>(re);
    x.im[m] = static_cast<double>(im);
  }
  return x;
}

// A complex tone at bin k: a = A cos(2 pi k n / 128), b = sign A sin(...).
void FillTone(SpectralArray& a, SpectralArray& b, int k, double amplitude, int sign) {
  for (int n = 0; n < kSpectrumPoints; ++n) {
    const double angle = 2.0 * kPi * k * n / kSpectrumPoints;
    a[n] = static_cast<std::int32_t>(std::lround(amplitude * std::cos(angle)));
    b[n] = static_cast<std::int32_t>(std::lround(sign * amplitude * std::sin(angle)));
  }
}

std::uint32_t Power(const SpectralArray& a, int m) {
  return static_cast<std::uint32_t>(a[m]);
}

TEST(FixedPointFftWindow, IsTheTruncatedSineTaperAndFlatTop) {
  for (int n = 0; n <= 30; ++n) {
    EXPECT_EQ(kSpectralWindow[n], static_cast<std::int32_t>(std::sin(kPi * (n + 1) / 64) * 2147483647.0))
        << n;
    EXPECT_EQ(kSpectralWindow[127 - n], kSpectralWindow[n]) << n;
  }
  for (int n = 31; n <= 96; ++n) EXPECT_EQ(kSpectralWindow[n], 2147483647) << n;
}

// ---- Edge cases ----

struct EdgeCase {
  std::string name;
  std::function<void(SpectralArray&, SpectralArray&)> fill;
  std::function<void(const SpectralArray& power, const SpectralArray& code)> check;
};

TEST(FixedPointFftEdgeCases, Table) {
  const std::vector<EdgeCase> cases = {
      {"zero block", [](SpectralArray&, SpectralArray&) {},
       [](const SpectralArray& power, const SpectralArray& code) {
         for (int m = 0; m < kSpectrumPoints; ++m) {
           EXPECT_EQ(Power(power, m), 0u) << m;
           EXPECT_EQ(code[m], 4) << m;
         }
       }},
      // The flat window is 2147483647 / 2^31, so the impulse enters as
      // 2^23 - 1 with sign (-1)^m. After the arithmetic >> 8 the odd bins
      // floor to -32768 (code 4 x 29 + 2 = 118); the even bins keep 32767,
      // a hair under 2^30 (code 4 x 28 + 3 = 115).
      {"impulse 2^23 at n = 64", [](SpectralArray& a, SpectralArray&) { a[64] = 1 << 23; },
       [](const SpectralArray& power, const SpectralArray& code) {
         for (int m = 0; m < kSpectrumPoints; ++m) {
           const bool odd = (m & 1) != 0;
           EXPECT_EQ(Power(power, m), odd ? 32768u * 32768u : 32767u * 32767u) << m;
           EXPECT_EQ(code[m], odd ? 118 : 115) << m;
         }
       }},
      // 255 more keeps |X| >> 8 at 32768 or more in every bin.
      {"impulse 2^23 + 256 at n = 64: code 118 everywhere",
       [](SpectralArray& a, SpectralArray&) { a[64] = (1 << 23) + 256; },
       [](const SpectralArray&, const SpectralArray& code) {
         for (int m = 0; m < kSpectrumPoints; ++m) EXPECT_EQ(code[m], 118) << m;
       }},
      // Every bin holds the impulse times the first window value, 0.049:
      // 2^20 x 105372028 / 2^31 = 51451, >> 8 = 200.
      {"impulse 2^20 at n = 0", [](SpectralArray& a, SpectralArray&) { a[0] = 1 << 20; },
       [](const SpectralArray& power, const SpectralArray& code) {
         for (int m = 0; m < kSpectrumPoints; ++m) {
           EXPECT_EQ(Power(power, m), 200u * 200u) << m;
           EXPECT_EQ(code[m], IntensityCode(200u * 200u)) << m;
         }
       }},
      // Powers wrap modulo 2^32: 2^30 - 1 >> 8 squared leaves 2^32 - 2^23 + 1
      // in the even bins, 2^22 squared leaves 0 in the odd ones.
      {"impulse 2^30 at n = 64 wraps", [](SpectralArray& a, SpectralArray&) { a[64] = 1 << 30; },
       [](const SpectralArray& power, const SpectralArray& code) {
         for (int m = 0; m < kSpectrumPoints; ++m) {
           const bool odd = (m & 1) != 0;
           EXPECT_EQ(Power(power, m), odd ? 0u : 4286578689u) << m;
           EXPECT_EQ(code[m], odd ? 4 : 123) << m;
         }
       }},
      // |X[5]| = 105.7 A; the window's leakage falls off with the distance
      // from the tone: the mirror bin, ten bins away, lies 65 codes (49 dB)
      // below the peak, as in the exact transform.
      {"tone toward the probe at bin 5",
       [](SpectralArray& a, SpectralArray& b) { FillTone(a, b, 5, 100000.0, -1); },
       [](const SpectralArray& power, const SpectralArray& code) {
         const double magnitude = std::sqrt(static_cast<double>(Power(power, 5))) * 256.0;
         EXPECT_NEAR(magnitude / 100000.0, 105.7, 0.5);
         for (int m = 0; m < kSpectrumPoints; ++m) {
           if (m != 5) {
             EXPECT_LT(code[m], code[5]) << m;
           }
         }
         EXPECT_GT(code[4], code[2]);
         EXPECT_GT(code[6], code[8]);
         EXPECT_EQ(code[5], 119);
         EXPECT_LE(code[123], code[5] - 60);
       }},
      {"the same tone away from the probe peaks at bin 123",
       [](SpectralArray& a, SpectralArray& b) { FillTone(a, b, 5, 100000.0, +1); },
       [](const SpectralArray&, const SpectralArray& code) {
         for (int m = 0; m < kSpectrumPoints; ++m) {
           if (m != 123) {
             EXPECT_LT(code[m], code[123]) << m;
           }
         }
         EXPECT_LE(code[5], code[123] - 60);
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpectralArray a{}, b{};
    c.fill(a, b);
    ComputeSpectrum(a, b);
    c.check(a, b);
  }
}

// ---- Accuracy ----

// Each Q31 product rounds toward minus infinity, so the rounding is biased;
// the bias of the twiddled rows adds up in the bins next to zero frequency,
// where the transform lies furthest from the exact one (27 units at most).
TEST(FixedPointFftAccuracy, AgreesWithADoublePrecisionDftWithinAFewUnits) {
  constexpr double kTolerance = 32.0;
  std::mt19937 rng(2024);
  double worst = 0.0;
  double biasSum = 0.0;
  int samples = 0;
  for (int trial = 0; trial < 60; ++trial) {
    // 2^4 .. 2^23: below the level where sums of 128 of them would wrap.
    const int amplitude = 1 << (4 + trial % 20);
    std::uniform_int_distribution<int> value(-amplitude, amplitude);
    SpectralArray a, b;
    for (int n = 0; n < kSpectrumPoints; ++n) {
      a[n] = value(rng);
      b[n] = value(rng);
    }
    const ComplexSpectrum exact = ExactDft(a, b);
    TransformSpectralBlock(a, b);
    for (int m = 0; m < kSpectrumPoints; ++m) {
      const double dr = a[m] - exact.re[m], di = b[m] - exact.im[m];
      worst = std::max({worst, std::abs(dr), std::abs(di)});
      biasSum += dr + di;
      samples += 2;
    }
  }
  EXPECT_LE(worst, kTolerance);
  EXPECT_LT(std::abs(biasSum / samples), 0.5);
}

TEST(FixedPointFftAccuracy, PowerAndCodeFollowFromTheTransform) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 200; ++trial) {
    // Up to full-scale inputs, so that the powers also wrap.
    const int shift = trial % 31;
    SpectralArray a, b;
    for (int n = 0; n < kSpectrumPoints; ++n) {
      a[n] = static_cast<std::int32_t>(rng()) >> shift;
      b[n] = static_cast<std::int32_t>(rng()) >> shift;
    }
    SpectralArray re = a, im = b;
    TransformSpectralBlock(re, im);
    ComputeSpectrum(a, b);
    for (int m = 0; m < kSpectrumPoints; ++m) {
      const std::uint32_t p = BinPower(re[m], im[m]);
      ASSERT_EQ(Power(a, m), p) << "trial " << trial << " bin " << m;
      ASSERT_EQ(b[m], IntensityCode(p)) << "trial " << trial << " bin " << m;
    }
  }
}

TEST(FixedPointFftAccuracy, VectorAndPortableArithmeticAgreeBitForBit) {
  std::mt19937 rng(5);
  const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max(), -1, 0, 1};
  for (int trial = 0; trial < 300; ++trial) {
    SpectralArray a, b;
    for (int n = 0; n < kSpectrumPoints; ++n) {
      if (trial < 25) {
        a[n] = extremes[(trial + n) % 5];
        b[n] = extremes[(trial / 5 + 3 * n) % 5];
      } else {
        const int shift = static_cast<int>(rng() % 32);
        a[n] = static_cast<std::int32_t>(rng()) >> shift;
        b[n] = static_cast<std::int32_t>(rng()) >> shift;
      }
    }
    // ComputeSpectrum may run a variant built for a newer instruction set;
    // the baseline vector code is checked as well.
    SpectralArray pa = a, pb = b, ba = a, bb = b;
    ComputeSpectrum(a, b);
    fft_detail::ComputeSpectrumBaseline(ba, bb);
    fft_detail::ComputeSpectrumPortable(pa, pb);
    ASSERT_EQ(a, pa) << "trial " << trial;
    ASSERT_EQ(b, pb) << "trial " << trial;
    ASSERT_EQ(ba, pa) << "trial " << trial;
    ASSERT_EQ(bb, pb) << "trial " << trial;
  }
}

TEST(FixedPointFftCode, TwoCodesPerDoublingFrom4To123) {
  const struct {
    std::uint32_t power;
    int code;
  } cases[] = {{0, 4},
               {1, 4},
               {2, 5},
               {3, 5},
               {7, 7},
               {8, 10},
               {11, 10},
               {12, 11},
               {15, 11},
               {16, 14},
               {24, 15},
               {1u << 30, 118},
               {0x7FFFFFFFu, 119},
               {0x80000000u, 122},
               {0xBFFFFFFFu, 122},
               {0xC0000000u, 123},
               {0xFFFFFFFFu, 123}};
  for (const auto& c : cases) EXPECT_EQ(IntensityCode(c.power), c.code) << c.power;
}

// ---- Input assembly ----

class FixedPointFftInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ring = std::make_unique<SampleRing>();
    for (int i = 0; i < SampleRing::kSize; ++i)
      ring->values[i] = static_cast<std::int16_t>((i * 37) % 2001 - 1000);
  }
  std::unique_ptr<SampleRing> ring;
  DopplerSettings settings;
};

TEST_F(FixedPointFftInput, SumsDecimatedPairsTimesTheCompensatedGain) {
  const struct {
    int decimation;
    int gain;  // trunc(16 x factor)
  } cases[] = {{1, 16}, {2, 12}, {3, 11}, {4, 9}, {8, 8}};
  // A block that ends just after the ring's start reads round its end.
  for (const int end : {40000, 200}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "end " << end << ", decimation " << c.decimation);
      settings.decimation = c.decimation;
      settings.inputGain = 16;
      SpectralArray a, b;
      AssembleSpectralInput(*ring, end, settings, a, b);
      for (int n = 0; n < kSpectrumPoints; ++n) {
        int sumEven = 0, sumOdd = 0;
        for (int i = 0; i < c.decimation; ++i) {
          const int even = end - 256 * c.decimation + 2 * (n * c.decimation + i);
          sumEven += ring->At(even);
          sumOdd += ring->At(even - 1);
        }
        ASSERT_EQ(a[n], c.gain * sumEven) << n;
        ASSERT_EQ(b[n], c.gain * sumOdd) << n;
      }
    }
  }
}

}  // namespace
}  // namespace sonavi::doppler
