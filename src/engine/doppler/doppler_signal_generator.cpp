#include "doppler/doppler_signal_generator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// [SECTION] Helpers
// [SECTION] Set-up: tables, noise, sample volume
// [SECTION] Sample synthesis
// [SECTION] Turbulence, murmur and velocity profiles
// [SECTION] Emboli

namespace sonavi::doppler {

// [SECTION] Helpers

namespace {

constexpr double kPi = 3.1415926535;  // the tables and the embolus use this value, not M_PI
constexpr int kComponentAmplitude = 512;
constexpr int kSpliceSamples = 15;
constexpr std::int32_t kSpliceBound = 1 << 28;
constexpr int kOutputShift = 4194304;  // 2^22: sums to 16-bit signal values
constexpr int kNoiseIndexLimit = 32000;
constexpr int kSilentStrength = 20;  // below this signal strength the flow is silent

// Float to int as the processor converts: toward zero, and INT_MIN for a
// value outside the int range or NaN (which only absurd output powers reach).
int TruncToInt(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT_MIN;
  return static_cast<int>(x);
}
int TruncToInt(float x) {
  // Written so that a loop of these becomes vector conversions.
  const bool inRange = x >= -2147483648.0f && x < 2147483648.0f;
  const int v = static_cast<int>(inRange ? x : 0.0f);
  return inRange ? v : INT_MIN;
}

std::int16_t Trunc16(std::int32_t x) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(x) & 0xFFFFu));
}

// |x| of a 32-bit difference, wrapping as the processor does (|INT_MIN| = INT_MIN).
std::uint32_t WrappedAbs(std::uint32_t x) {
  return static_cast<std::int32_t>(x) < 0 ? 0u - x : x;
}

std::int32_t WrappedNegate(std::int32_t x) {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x));
}

}  // namespace

DopplerSignalGenerator::DopplerSignalGenerator(model::CirculationModel& model) : model_(model) {}

float DopplerSignalGenerator::SegmentVelocity(int code) const {
  if (code < 0 || code >= model::kSegmentCount) return 0.0f;
  return model_.velocity[static_cast<std::size_t>(code)];
}

// [SECTION] Set-up: tables, noise, sample volume

void DopplerSignalGenerator::InitDopplerTables() {
  SharedRandom& random = model_.Random();
  for (SampleVolumeSlot& slot : slots_) slot = SampleVolumeSlot{-1, 1.0f, 1.0f, 1.0f};

  model_.dopplerNoise = true;
  for (std::int16_t& v : noisePool_) v = static_cast<std::int16_t>((random.Next() & 255) / 20 - 6);
  for (std::int16_t& v : randomPool_) v = static_cast<std::int16_t>(random.Next() & 511);

  for (int b = 0; b < kBins; ++b) {
    // Columns 0, 1 and 127 stay silent: zero frequency and the two bins beside it.
    const bool silent = b == 0 || b == 1 || b == kBins - 1;
    for (int t = 0; t < kColumnLength; ++t) {
      const int row = t & (kBins - 1);
      const double x = kPi * 0.015625 * b * row;
      const std::size_t i = ColumnIndex(b, t);
      cosColumns_[i] = silent ? 0 : static_cast<std::int16_t>(kComponentAmplitude * std::cos(x));
      sinColumns_[i] = silent ? 0 : static_cast<std::int16_t>(kComponentAmplitude * std::sin(x));
    }
    amplitude_.fill(256);
    phase_[static_cast<std::size_t>(b)] =
        static_cast<std::uint16_t>((phase_[static_cast<std::size_t>(b)] + (random.Next() & 3)) & 127);
    turbulence_[static_cast<std::size_t>(b)] = 0;
  }
  const ProfileRequest start{true, 1.0f, 20.0f, 0};
  BuildVelocityProfiles({start, start, start});
  enabled_ = true;
}

void DopplerSignalGenerator::SetDopplerNoise(bool on) {
  model_.dopplerNoise = on;
  SharedRandom& random = model_.Random();
  // One draw per value whether on or off, so that the sequence does not depend on the flag.
  for (std::int16_t& v : noisePool_) {
    const int r = random.Next();
    v = on ? static_cast<std::int16_t>((r & 255) / 20 - 6) : std::int16_t{0};
  }
}

void DopplerSignalGenerator::SetSampleVolume(const SampleVolumeSlots& slots) {
  occupiedSlots_ = 0;
  int dominant = 0;
  for (int i = 0; i < 4; ++i) {
    const SampleVolumeSlot& in = slots[static_cast<std::size_t>(i)];
    SampleVolumeSlot& slot = slots_[static_cast<std::size_t>(i)];
    slot.segment = in.segment;
    slot.cosine = in.cosine;
    slot.position = in.position;
    float fraction = in.depthFraction;
    // A vertebral artery of condition 2 on its side returns a third of the signal.
    if ((in.segment == model::seg::kVaL || in.segment == model::seg::kVaR) &&
        model_.pathology.vertebralType[in.segment & 1] == 2) {
      fraction = static_cast<float>(fraction / 3.0);
    }
    slot.depthFraction = fraction;
    if (in.segment > 0) ++occupiedSlots_;
    if (fraction > slots_[static_cast<std::size_t>(dominant)].depthFraction) dominant = i;
  }
  const SampleVolumeSlot& d = slots_[static_cast<std::size_t>(dominant)];
  dominantSegment_ = d.segment;
  dominantCosine_ = d.cosine;
  if (static_cast<double>(d.depthFraction) > 0.1) {
    model_.insonated.segment = d.segment;
    model_.insonated.cosine = d.cosine;
  }
}

// [SECTION] Sample synthesis

int DopplerSignalGenerator::GenerateDopplerSamples(std::int32_t* out, int count) {
  if (count > kMaxCount) count = kMaxCount;
  const int strength = model_.signalStrength;
  const float binsPerVelocity = model_.dopplerScale[0];

  // The three synthesised vessels: a fourth slot replaces the slowest of the
  // first three, and only when it is strictly faster.
  std::array<int, 3> choice = {0, 1, 2};
  if (slots_[3].segment >= 1) {
    int candidate = -1;
    float slowest = 1000.0f;
    for (int i = 0; i < 3; ++i) {
      const int code = slots_[static_cast<std::size_t>(i)].segment;
      if (code < 1) continue;
      const float speed = std::fabs(SegmentVelocity(code));
      if (speed < slowest) {
        slowest = speed;
        candidate = i;
      }
    }
    if (candidate >= 0 && std::fabs(SegmentVelocity(slots_[3].segment)) > slowest) {
      choice[static_cast<std::size_t>(candidate)] = 3;
    }
  }

  // Velocities along the beam, cm/s, positive toward the probe.
  std::array<float, 3> velocity{};
  for (int j = 0; j < 3; ++j) {
    const SampleVolumeSlot& slot = slots_[static_cast<std::size_t>(choice[static_cast<std::size_t>(j)])];
    velocity[static_cast<std::size_t>(j)] =
        slot.segment >= 0 ? SegmentVelocity(slot.segment) * slot.cosine : 0.0f;
  }
  if (strength < kSilentStrength) velocity = {0.0f, 0.0f, 0.0f};

  // True peak velocity.
  float peak = velocity[0];
  if (velocity[1] > peak) peak = velocity[1];
  if (velocity[2] > peak) peak = velocity[2];
  truePeak_.sum += peak;
  ++truePeak_.count;
  if (peak > truePeak_.maximum) truePeak_.maximum = peak;
  if (peak < truePeak_.minimum) truePeak_.minimum = peak;

  // Direction.
  for (std::size_t j = 0; j < 3; ++j) {
    reverse_[j] = velocity[j] < 0.0f;
    if (reverse_[j]) velocity[j] = -velocity[j];
  }

  // The fastest raw segment speed of the first three slots (not the chosen
  // vessels); the angle does not enter. It drives turbulence and murmur.
  float fastest = 0.0f;
  int fastestSlot = 0;
  fastestSegment_ = -1;
  for (int i = 0; i < 3; ++i) {
    const int code = slots_[static_cast<std::size_t>(i)].segment;
    if (code < 1) continue;
    const float speed = std::fabs(SegmentVelocity(code));
    if (speed > fastest) {
      fastest = speed;
      fastestSlot = i;
      fastestSegment_ = code;
    }
  }

  UpdateTurbulence(fastest, fastestSlot, strength);

  // Highest Doppler bin of each vessel and its profile; a vessel without bins
  // keeps its old table, which is not read.
  std::array<ProfileRequest, 3> profiles{};
  for (std::size_t j = 0; j < 3; ++j) {
    int bins = TruncToInt(velocity[j] * binsPerVelocity);
    if (bins < 0) bins = 0;
    if (bins > kMaxVesselBins) bins = kMaxVesselBins;
    vesselBins_[j] = bins;
    const float fraction = slots_[static_cast<std::size_t>(choice[j])].depthFraction;
    profiles[j] = ProfileRequest{bins > 0, 1.0f, fraction * static_cast<float>(strength) / 400.0f, bins};
  }
  BuildVelocityProfiles(profiles);

  // Fresh amplitudes and phases: two random offsets into the pool per call
  // instead of one random number per bin.
  SharedRandom& random = model_.Random();
  const int r1 = random.Next() & 32767;
  const int r2 = random.Next() & 32767;
  for (int i = 0; i < kBins; ++i) {
    phase_[static_cast<std::size_t>(i)] =
        static_cast<std::uint16_t>(randomPool_[static_cast<std::size_t>(r2 + i)]);
    amplitude_[static_cast<std::size_t>(i)] = randomPool_[static_cast<std::size_t>(r1 + i)];
  }

  if (noiseIndex_ > kNoiseIndexLimit) noiseIndex_ = 0;

  // Synthesis, with 15 samples more than the output needs for the splice: the
  // output starts at the sample of the first 15 that lies closest to the one
  // the previous call would have produced next, which hides the seam of the
  // new amplitudes and phases. The distance wraps in 32 bits.
  int p = 0;
  if (count + 32 > 0) {
    const int sampleCount = (count + 31) / 2 + 1;
    SynthesiseSums(sampleCount);
    std::int32_t best = kSpliceBound;
    const int candidates = sampleCount < kSpliceSamples ? sampleCount : kSpliceSamples;
    for (int i = 0; i < candidates; ++i) {
      const std::uint32_t dI = sumI_[static_cast<std::size_t>(i)] - static_cast<std::uint32_t>(lastI_);
      const std::uint32_t dQ = sumQ_[static_cast<std::size_t>(i)] - static_cast<std::uint32_t>(lastQ_);
      const auto distance = static_cast<std::int32_t>(WrappedAbs(dI) + WrappedAbs(dQ));
      if (distance < best) {
        best = distance;
        p = i;
      }
    }
  }

  // Output with the noise, Q first; 2^22 brings the sums to 16-bit values.
  const int pairs = count > 0 ? count / 2 : 0;
  const std::int16_t* const noise = &noisePool_[static_cast<std::size_t>(noiseIndex_)];
  const std::uint32_t* const quadrature = &sumQ_[static_cast<std::size_t>(p)];
  const std::uint32_t* const inPhase = &sumI_[static_cast<std::size_t>(p)];
  for (int k = 0; k < pairs; ++k) {
    out[2 * k] = noise[2 * k] - Trunc16(static_cast<std::int32_t>(quadrature[k]) / kOutputShift);
    out[2 * k + 1] = noise[2 * k + 1] + Trunc16(static_cast<std::int32_t>(inPhase[k]) / kOutputShift);
  }
  if (count > 0 && count % 2 != 0) {  // an odd count ends with a quadrature value
    out[count - 1] = noise[2 * pairs] - Trunc16(static_cast<std::int32_t>(quadrature[pairs]) / kOutputShift);
  }
  const int used = (count > 0 ? count + 1 : 0) / 2;  // complex samples, an odd count's last one included
  noiseIndex_ += 2 * used;
  p += used;

  // The sample that would follow, for the next call's splice.
  lastI_ = static_cast<std::int32_t>(sumI_[static_cast<std::size_t>(p)]);
  lastQ_ = static_cast<std::int32_t>(sumQ_[static_cast<std::size_t>(p)]);
  return count;
}

// The I and Q sums of sampleCount samples from the next time index on.
//
// The sums wrap in 32 bits, so the order of the terms is free. The weights of
// all vessels are first merged per bin (the vessels share the bin's phase, so
// they share its table column), then each bin's column is added sample after
// sample, reading memory in order. A weight is split into 16-bit halves,
// w = hi x 65536 + lo with lo signed, so that every product is a 16 x 16 bit
// one: c x w = c x lo + (c x hi mod 65536) x 65536 (mod 2^32). The low parts
// are summed in 32 bits; of the high sums only the low 16 bits count.
void DopplerSignalGenerator::SynthesiseSums(int sampleCount) {
  std::array<std::uint32_t, kBins> flowWeight{};  // cos into I, sin into Q
  std::array<std::uint32_t, kBins> toneWeight{};  // sin into both I and Q: a real tone
  int lowTop = 0;                                 // highest bin counted up from 1
  int reverseBottom = kBins;                      // lowest bin counted down from 127

  for (std::size_t j = 0; j < 3; ++j) {
    const int n = vesselBins_[j];
    if (n <= 0) continue;
    const std::array<int, kBins>& profile = profiles_[j];
    // Bin k reads the profile at (127 + 128 (k - 1)) / n, stepped without dividing.
    const int step = 128 / n, carry = 128 % n;
    int index = 127 / n, remainder = 127 % n;
    // Toward the probe bin k is component k; reverse flow uses component 128 - k.
    const int sign = reverse_[j] ? -1 : 1;
    const int base = reverse_[j] ? kBins : 0;
    if (reverse_[j]) {
      reverseBottom = std::min(reverseBottom, kBins - n);
    } else {
      lowTop = std::max(lowTop, n);
    }
    for (int k = 1; k <= n; ++k) {
      const auto w = static_cast<std::uint32_t>(profile[static_cast<std::size_t>(index)]) *
                     static_cast<std::uint32_t>(amplitude_[static_cast<std::size_t>(k)]);
      flowWeight[static_cast<std::size_t>(base + sign * k)] += w;
      remainder += carry;
      const int wrap = remainder >= n ? 1 : 0;  // without a branch: the pattern is hard to predict
      index += step + wrap;
      remainder -= wrap * n;
    }
  }
  if (turbulentBins_ > 0) {
    int n = musical_ ? 64 : turbulentBins_;
    if (n > kBins - 1) n = kBins - 1;
    lowTop = std::max(lowTop, n);
    // Non-musical bin i reads the table at (63 + 64 (i - 1)) / n, stepped as above.
    const int step = 64 / n, carry = 64 % n;
    int turbulenceIndex = 63 / n, remainder = 63 % n;
    for (int i = 1; i <= n; ++i) {
      const int index = musical_ ? i : turbulenceIndex;
      remainder += carry;
      const int wrap = remainder >= n ? 1 : 0;
      turbulenceIndex += step + wrap;
      remainder -= wrap * n;
      const int a = musical_ ? 100 : amplitude_[static_cast<std::size_t>(i)];
      if (index >= kBins) continue;
      const auto w =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(turbulence_[static_cast<std::size_t>(index)]) *
                                    static_cast<std::uint32_t>(a));
      if (w > 0) toneWeight[static_cast<std::size_t>(i)] += static_cast<std::uint32_t>(w);
    }
  }

  // The bins that add something, each with its column slice and weight
  // halves. Only bins 1..lowTop and reverseBottom..127 can hold a weight, and
  // columns 0, 1 and 127 are all zero and add nothing.
  const int firstRow = timeIndex_ + 1;
  TermSet flow, tone;
  const auto addBin = [&](int b) {
    const std::uint32_t wf = flowWeight[static_cast<std::size_t>(b)];
    const std::uint32_t wt = toneWeight[static_cast<std::size_t>(b)];
    if ((wf | wt) == 0) return;
    const std::size_t at = ColumnIndex(b, (phase_[static_cast<std::size_t>(b)] + firstRow) & (kBins - 1));
    if (wf != 0) flow.Add(MakeTerm(&cosColumns_[at], &sinColumns_[at], wf));
    if (wt != 0) tone.Add(MakeTerm(&cosColumns_[at], &sinColumns_[at], wt));
  };
  const int lowEnd = lowTop < kBins - 2 ? lowTop : kBins - 2;
  for (int b = 2; b <= lowEnd; ++b) addBin(b);
  for (int b = reverseBottom > lowEnd + 1 ? reverseBottom : lowEnd + 1; b < kBins - 1; ++b) addBin(b);

  // Whole groups of four: silent terms (column 0) fill the last ones.
  const std::int16_t* const silent = &cosColumns_[0];
  flow.Pad(silent);
  tone.Pad(silent);

  const auto sum = portableSynthesis_ ? &SumTermsPortable : &SumTermsSimd;
  sum(flow, &Term::cosColumn, sampleCount, sumI_.data());
  sum(flow, &Term::sinColumn, sampleCount, sumQ_.data());
  if (tone.fullCount + tone.lowOnlyCount > 0) {
    std::array<std::uint32_t, kMaxSamples> toneSum;
    sum(tone, &Term::sinColumn, sampleCount, toneSum.data());
    for (std::size_t s = 0; s < static_cast<std::size_t>(sampleCount); ++s) {
      sumI_[s] += toneSum[s];
      sumQ_[s] += toneSum[s];
    }
  }
  timeIndex_ = (timeIndex_ + sampleCount) & (kBins - 1);
}

DopplerSignalGenerator::Term DopplerSignalGenerator::MakeTerm(const std::int16_t* cosColumn,
                                                              const std::int16_t* sinColumn,
                                                              std::uint32_t w) {
  // w = high x 65536 + low with low in -32768..32767; only high mod 65536 matters.
  const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(w & 0xFFFFu));
  const std::uint32_t rest = w - static_cast<std::uint32_t>(static_cast<std::int32_t>(low));
  const auto high = static_cast<std::int16_t>(static_cast<std::uint16_t>(rest >> 16));
  return Term{cosColumn, sinColumn, low, high};
}

void DopplerSignalGenerator::TermSet::Add(const Term& term) {
  // Written to both lists and counted in one: which one is not predictable.
  full[static_cast<std::size_t>(fullCount)] = term;
  lowOnly[static_cast<std::size_t>(lowOnlyCount)] = term;
  const int lowOnlyTerm = term.high == 0 ? 1 : 0;
  lowOnlyCount += lowOnlyTerm;
  fullCount += 1 - lowOnlyTerm;
}

void DopplerSignalGenerator::TermSet::Pad(const std::int16_t* silentColumn) {
  const Term silent{silentColumn, silentColumn, 0, 0};
  while (fullCount % 4 != 0) full[static_cast<std::size_t>(fullCount++)] = silent;
  while (lowOnlyCount % 4 != 0) lowOnly[static_cast<std::size_t>(lowOnlyCount++)] = silent;
}

// out[s] = the sum of w x column[s] over the terms, modulo 2^32, for s <
// sampleCount. In plain C++, four bins at a time (a low-only term is summed
// as any other). Every product is below 2^24 in size, so no int arithmetic
// here overflows; the accumulators wrap as unsigned values.
void DopplerSignalGenerator::SumTermsPortable(const TermSet& set, const std::int16_t* Term::*column,
                                              int sampleCount, std::uint32_t* out) {
  std::array<std::uint32_t, kMaxSamples> low{};
  std::array<std::uint16_t, kMaxSamples> high{};
  for (int t = 0; t < set.fullCount; t += 4) {
    AddFourTerms(&set.full[static_cast<std::size_t>(t)], column, sampleCount, low.data(), high.data());
  }
  for (int t = 0; t < set.lowOnlyCount; t += 4) {
    AddFourTerms(&set.lowOnly[static_cast<std::size_t>(t)], column, sampleCount, low.data(), high.data());
  }
  for (std::size_t s = 0; s < static_cast<std::size_t>(sampleCount); ++s) {
    out[s] = low[s] + (static_cast<std::uint32_t>(high[s]) << 16);
  }
}

void DopplerSignalGenerator::AddFourTerms(const Term* g, const std::int16_t* Term::*column, int sampleCount,
                                          std::uint32_t* low, std::uint16_t* high) {
  const std::int16_t* const c0 = g[0].*column;
  const std::int16_t* const c1 = g[1].*column;
  const std::int16_t* const c2 = g[2].*column;
  const std::int16_t* const c3 = g[3].*column;
  const int l0 = g[0].low, l1 = g[1].low, l2 = g[2].low, l3 = g[3].low;
  const int h0 = g[0].high, h1 = g[1].high, h2 = g[2].high, h3 = g[3].high;
  for (int s = 0; s < sampleCount; ++s) {
    const int v0 = c0[s], v1 = c1[s], v2 = c2[s], v3 = c3[s];
    low[s] += static_cast<std::uint32_t>(v0 * l0 + v1 * l1 + v2 * l2 + v3 * l3);
    high[s] = static_cast<std::uint16_t>(high[s] + v0 * h0 + v1 * h1 + v2 * h2 + v3 * h3);
  }
}

#if defined(__SSE2__)
// The same with SSE2, which every x86-64 processor has: pmaddwd multiplies
// eight pairs of 16-bit values and adds each pair, so the samples of two bins
// are interleaved and each 32-bit lane takes c0 x w0 + c1 x w1 in one step.
// Low-only terms (weights below 32768) skip the high halves. Whole blocks of
// 8 samples are summed; the columns and the sums have room for the samples
// past sampleCount.
void DopplerSignalGenerator::SumTermsSimd(const TermSet& set, const std::int16_t* Term::*column,
                                          int sampleCount, std::uint32_t* out) {
  static_assert(kMaxSamples % 8 == 0 && kColumnLength >= kBins - 1 + kMaxSamples);
  const auto pairOf = [](std::int16_t first, std::int16_t second) {
    const std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::uint16_t>(first)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(second)) << 16);
    return _mm_set1_epi32(static_cast<int>(bits));
  };
  const int blocks = (sampleCount + 7) / 8;
  __m128i low[kMaxSamples / 4], high[kMaxSamples / 4];
  for (int i = 0; i < 2 * blocks; ++i) low[i] = high[i] = _mm_setzero_si128();

  // Four terms: their columns interleaved in pairs, block by block.
  const auto addGroup = [&](const Term* g, bool withHigh) {
    const std::int16_t* const c0 = g[0].*column;
    const std::int16_t* const c1 = g[1].*column;
    const std::int16_t* const c2 = g[2].*column;
    const std::int16_t* const c3 = g[3].*column;
    const __m128i low01 = pairOf(g[0].low, g[1].low), low23 = pairOf(g[2].low, g[3].low);
    const __m128i high01 = pairOf(g[0].high, g[1].high), high23 = pairOf(g[2].high, g[3].high);
    for (int k = 0; k < blocks; ++k) {
      const auto load = [k](const std::int16_t* c) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * k));
      };
      const __m128i v0 = load(c0), v1 = load(c1), v2 = load(c2), v3 = load(c3);
      const __m128i a01 = _mm_unpacklo_epi16(v0, v1), b01 = _mm_unpackhi_epi16(v0, v1);
      const __m128i a23 = _mm_unpacklo_epi16(v2, v3), b23 = _mm_unpackhi_epi16(v2, v3);
      const int i = 2 * k;
      low[i] = _mm_add_epi32(low[i], _mm_add_epi32(_mm_madd_epi16(a01, low01), _mm_madd_epi16(a23, low23)));
      low[i + 1] =
          _mm_add_epi32(low[i + 1], _mm_add_epi32(_mm_madd_epi16(b01, low01), _mm_madd_epi16(b23, low23)));
      if (!withHigh) continue;
      high[i] =
          _mm_add_epi32(high[i], _mm_add_epi32(_mm_madd_epi16(a01, high01), _mm_madd_epi16(a23, high23)));
      high[i + 1] =
          _mm_add_epi32(high[i + 1], _mm_add_epi32(_mm_madd_epi16(b01, high01), _mm_madd_epi16(b23, high23)));
    }
  };
  for (int t = 0; t < set.fullCount; t += 4) addGroup(&set.full[static_cast<std::size_t>(t)], true);
  for (int t = 0; t < set.lowOnlyCount; t += 4) addGroup(&set.lowOnly[static_cast<std::size_t>(t)], false);

  // Only the low 16 bits of the high sums matter: shifted by 16 they wrap away.
  alignas(16) std::array<std::uint32_t, kMaxSamples> sums;
  for (int i = 0; i < 2 * blocks; ++i) {
    _mm_store_si128(reinterpret_cast<__m128i*>(&sums[static_cast<std::size_t>(4 * i)]),
                    _mm_add_epi32(low[i], _mm_slli_epi32(high[i], 16)));
  }
  for (std::size_t s = 0; s < static_cast<std::size_t>(sampleCount); ++s) out[s] = sums[s];
}
#else
void DopplerSignalGenerator::SumTermsSimd(const TermSet& set, const std::int16_t* Term::*column,
                                          int sampleCount, std::uint32_t* out) {
  SumTermsPortable(set, column, sampleCount, out);
}
#endif

// [SECTION] Turbulence, murmur and velocity profiles

void DopplerSignalGenerator::UpdateTurbulence(float speed, int slot, int strength) {
  constexpr float threshold = kTurbulenceThreshold;
  constexpr bool turbulenceEnabled = true;
  if (speed <= threshold || !turbulenceEnabled) {
    turbulentBins_ = 0;
    turbulenceWidth_ = 0;
    holdCounter_ = 5;
    return;
  }
  int w = TruncToInt(speed - threshold - 20.0f);
  if (w < 0) w = 0;
  turbulenceWidth_ = w;

  // A murmur needs its speed window to hold for 5 consecutive calls.
  const int musicalSetting = model_.interventions.musicalMurmur;
  if (w < 55 && holdCounter_ > 0) --holdCounter_;
  if (w < 55 - musicalSetting) holdCounter_ = 5;

  const float q = static_cast<float>(strength * 0.000125);
  float c = speed;
  if (speed > 180.0f) c = static_cast<float>(0.5 * speed + 90.0);
  if (c > 200.0f) c = static_cast<float>(0.5 * c + 100.0);
  const float position = slots_[static_cast<std::size_t>(slot)].position;
  const float murmurFactor = model_.dopplerScale[1];

  if (w < 55 && w > 55 - musicalSetting && musicalSetting != 0) {
    const float d = q * position * speed * (c - threshold - 20.0f);
    if (d > 0.0f && holdCounter_ == 0) {
      const double pitch = fastestSegment_ > 35 ? 0.18 : 0.12;
      const int bin = TruncToInt(speed * murmurFactor * pitch);
      turbulentBins_ = bin;
      FillMurmur(static_cast<float>(0.2 * d), bin);
      musical_ = true;
    } else {
      turbulentBins_ = 0;
    }
  } else {
    const float a = c * static_cast<float>(w) * position * q;
    const float spread = 50.0f * (speed - threshold);
    int n = TruncToInt(std::sqrt(static_cast<double>(spread)) * murmurFactor);
    if (n > 40) n = 50;
    turbulentBins_ = n;
    FillTurbulence(static_cast<float>(a * 0.0002), n);
    musical_ = false;
  }
}

// Broad-band turbulence: flat from bin 64 down to 200 / width, then decaying toward zero frequency.
void DopplerSignalGenerator::FillTurbulence(float strength, int width) {
  const int n = width > 8 ? width : 8;
  const int k = 200 / n;
  float b = 0.0f;
  for (int i = 64; i >= 0; --i) {
    b = i < k ? static_cast<float>(b * 0.7) : b + strength;
    turbulence_[static_cast<std::size_t>(i)] = TruncToInt(b);
  }
}

// A pure tone at the murmur bin with one harmonic at twice the bin.
void DopplerSignalGenerator::FillMurmur(float strength, int bin) {
  const int a = bin > 2 ? bin : 2;
  for (int i = 64; i >= 0; --i) {
    int v = 0;
    if (i == a) {
      v = TruncToInt(strength);
    } else if (i == 2 * a) {
      const double harmonic = 0.75 * strength - 160.0;
      v = TruncToInt(harmonic > 0.0 ? harmonic : 0.0);
    }
    turbulence_[static_cast<std::size_t>(i)] = v;
  }
}

// The velocity profile tables of the vessels that ask for one.
void DopplerSignalGenerator::BuildVelocityProfiles(const std::array<ProfileRequest, 3>& requests) {
  if (model_.velocityProfileMode == 1) {
    // Flat: the uniform spread of velocities of a parabolic profile.
    for (std::size_t j = 0; j < 3; ++j) {
      if (requests[j].build) profiles_[j].fill(48);
    }
    return;
  }
  // Typical (blunt): rising from zero velocity to the peak, flat for the top
  // 28 entries. Each table is a running sum in single precision, one addition
  // after the other; the three sums run side by side.
  std::array<float, 3> step{}, shape{};
  for (std::size_t j = 0; j < 3; ++j) {
    const ProfileRequest& r = requests[j];
    float g7 = 1.0f;
    for (int i = 0; i < 7; ++i) g7 *= r.shape;
    float g = g7 * g7;
    if (g < 0.1f) g = 0.1f;
    const int n = r.bins > 8 ? r.bins : 8;
    step[j] = static_cast<float>(r.amplitude / (std::sqrt(static_cast<double>(n)) * g));
    shape[j] = r.shape;
  }
  std::array<std::array<float, kBins>, 3> h;
  std::array<float, 3> sum = {20.0f, 20.0f, 20.0f};
  for (std::size_t i = 0; i < 100; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      sum[j] += step[j];
      step[j] *= shape[j];
      h[j][i] = sum[j];
    }
  }
  for (std::size_t j = 0; j < 3; ++j) {
    if (!requests[j].build) continue;
    for (std::size_t i = 100; i < kBins; ++i) h[j][i] = sum[j];
    for (std::size_t i = 0; i < kBins; ++i) profiles_[j][i] = TruncToInt(h[j][i]);
  }
}

// [SECTION] Emboli

int DopplerSignalGenerator::GenerateEmbolus(std::int32_t* out, bool speedUpOn) {
  SharedRandom& random = model_.Random();
  random.Next();
  if (speedUpOn) return 0;

  // The embolus travels in an MCA or ICA downstream of a stenosed carotid.
  const int c0 = slots_[0].segment, c1 = slots_[1].segment;
  const auto& pathology = model_.pathology;
  const bool leftSource = pathology.icaGrade[0] != 0 || pathology.emboliRate == 4;
  const bool rightSource = pathology.icaGrade[1] != 0;
  int n = 0;
  float weight = 0.0f;
  const auto isLeft = [](int c) {
    return c == model::seg::kMcaL || c == model::seg::kMca3L || c == model::seg::kIcaL;
  };
  const auto isRight = [](int c) {
    return c == model::seg::kMcaR || c == model::seg::kMca3R || c == model::seg::kIcaR;
  };
  if (leftSource) {
    if (isLeft(c0)) n = vesselBins_[0], weight = slots_[0].depthFraction;
    if (isLeft(c1)) n = vesselBins_[1], weight = slots_[1].depthFraction;
  }
  if (rightSource) {
    if (isRight(c0)) n = vesselBins_[0], weight = slots_[0].depthFraction;
    if (isRight(c1)) n = vesselBins_[1], weight = slots_[1].depthFraction;
  }
  if (!leftSource && !rightSource) return 0;
  if (n <= 0) return 0;
  if (n < 8) n = 8;

  // Amplitude; the factor mask 11 gives 0, 1, 2, 3, 8, 9, 10 or 11.
  const float f = static_cast<float>(static_cast<float>(model_.signalStrength) * weight * 0.00004);
  float h = static_cast<float>((random.Next() & 255) * static_cast<double>(f));
  h = static_cast<float>((random.Next() & 11) * static_cast<double>(h));

  // Chirp and frequency, in bins.
  float d = static_cast<float>(((random.Next() & 1023) - 511) * 0.000002);
  const auto e = static_cast<float>(n);
  const float c = static_cast<float>((random.Next() & 1023) * 0.00095);
  float k = 0.0f;
  if (c < 0.5f) {
    const float x = static_cast<float>((random.Next() & 1023) * static_cast<double>(e) * 0.00095);
    k = x * x;
  } else {
    k = c * e;
  }
  if (k < 8.0f) k = 8.0f;
  if (k > static_cast<float>(n - 3)) k = e - 3.0f;

  int length = TruncToInt(8000.0f / k);
  if (length < 64) length = 64;
  if (length > kMaxEmbolusValues / 2) length = kMaxEmbolusValues / 2;
  float s = static_cast<float>(k * kPi / 64.1);
  if (k < 16.0f) d = std::fabs(d);
  const float q = d > 0.0f ? static_cast<float>(d * 0.005) : 0.0f;

  // The envelope rises toward h in the first half and falls away from it, ever faster, in the second.
  float r = 0.0f;
  float phi = 0.0f;
  for (int i = 0; i < length; ++i) {
    r = i < length / 2 ? static_cast<float>(r + 0.05 * (h - r)) : static_cast<float>(r + 0.05 * (r - h));
    if (r < 0.0f) r = 0.0f;
    if (r > h) r = h;
    out[2 * i] = TruncToInt(r * std::sin(static_cast<double>(phi)));
    out[2 * i + 1] = WrappedNegate(TruncToInt(r * std::cos(static_cast<double>(phi))));
    phi += s;
    s += d;
    d -= q;
  }
  return 2 * length;
}

}  // namespace sonavi::doppler
