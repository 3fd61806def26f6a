#include "doppler/fixed_point_fft.h"

#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sonavi::doppler {
namespace {

// [Index]
//   Arithmetic   the offset Q31 products, in four-lane vectors
//   Constants    twiddles in the layout the vector products read
//   Transform    pass A (window, 8-point butterflies, twiddles), pass B
//                (sixteen-point transforms side by side), power and code
//
// The transform is a decimation in frequency, 128 = 8 x 16. Pass A runs an
// 8-point butterfly over the rows n = j + 16 k (k = 0..7) for each j and
// multiplies output r by W^(r' j); pass B runs the sixteen-point transforms
// over j, four groups side by side after a 4 x 4 transpose. Values are 32-bit
// two's complement held in uint32_t lanes so that sums wrap, never overflow.
//
// A Q31 product with an offset lets one unsigned 32 x 32 -> 64 multiply serve
// signed data: with xu = x + 2^31, floor(x w / 2^31) = floor(xu w / 2^31) - w
// for a constant 0 <= w <= 2^31 (w = 2^31 is an exact 1.0, used where a lane
// needs no twiddle). A complex product sums its two 64-bit products before
// the shift by 31.

using U32 = std::uint32_t;
using U64 = std::uint64_t;

constexpr int kLanes = 4;
constexpr U32 kSignBit = 0x80000000u;
constexpr U32 kOne = 0x80000000u;

// ---------------------------------------------------------------------------
// [Constants]

// A per-lane Q31 constant w and its offset correction. The vector product
// reads the constants of lanes 0 and 2 from even[0], even[2] and those of
// lanes 1 and 3 from odd[0], odd[2], doubled when 2 w fits in 32 bits (then
// floor(xu w / 2^31) is the high half of the 64-bit product).
struct alignas(16) LaneConstant {
  U32 lane[kLanes]{};
  U32 even[kLanes]{};
  U32 odd[kLanes]{};
  U32 bias[kLanes]{};
  bool doubled = true;
};

constexpr LaneConstant MakeLaneConstant(const U32 (&w)[kLanes], const U32 (&bias)[kLanes], bool doubled) {
  LaneConstant k;
  k.doubled = doubled;
  const U32 scale = doubled ? 2u : 1u;
  for (int l = 0; l < kLanes; ++l) {
    k.lane[l] = w[l];
    k.bias[l] = bias[l];
    // An exact 1.0 (2^31) cannot be doubled; the product sets that lane aside.
    const U32 stored = doubled && w[l] == kOne ? 0u : w[l] * scale;
    if ((l & 1) != 0) {
      k.odd[l & 2] = stored;
    } else {
      k.even[l & 2] = stored;
    }
  }
  return k;
}
constexpr LaneConstant BroadcastConstant(U32 w) {
  const U32 lanes[kLanes] = {w, w, w, w};
  return MakeLaneConstant(lanes, lanes, true);
}

// Angles in units of pi / 64, 128 to the turn.
constexpr std::int32_t Q31Sin(int k) {
  k &= 127;
  if (k <= 32) return fft_detail::kQuarterSine[k];
  if (k <= 64) return fft_detail::kQuarterSine[64 - k];
  if (k <= 96) return -fft_detail::kQuarterSine[k - 64];
  return -fft_detail::kQuarterSine[128 - k];
}
constexpr std::int32_t Q31Cos(int k) {
  return Q31Sin(k + 32);
}

// The twiddles of one vector. When every lane's angle falls in one quarter
// turn after an optional conjugation, the product takes first-quadrant
// constants (c, s >= 0) and is rotated by i^quarter afterwards; otherwise it
// takes constants offset by 2^31, which accept any sign.
enum class TwiddleForm { kFirstQuadrant, kConjugate, kOffset };

struct alignas(16) VectorTwiddle {
  TwiddleForm form = TwiddleForm::kOffset;
  int quarter = 0;
  bool exactLane0 = false;  // lane 0 needs no twiddle (angle 0 after the rotation)
  LaneConstant c;           // cosines; their bias corrects the real part
  LaneConstant s;           // sines; their bias corrects the imaginary part
};

constexpr VectorTwiddle MakeTwiddle(const int (&angles)[kLanes]) {
  VectorTwiddle t;
  for (int conjugate = 0; conjugate < 2; ++conjugate) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      int residual[kLanes]{};
      bool fits = true;
      for (int l = 0; l < kLanes; ++l) {
        residual[l] = (conjugate != 0 ? 32 * quarter - angles[l] : angles[l] - 32 * quarter) & 127;
        if (residual[l] >= 32) fits = false;
      }
      if (!fits) continue;
      U32 c[kLanes]{}, s[kLanes]{}, reBias[kLanes]{}, imBias[kLanes]{};
      for (int l = 0; l < kLanes; ++l) {
        c[l] = residual[l] == 0 ? kOne : static_cast<U32>(Q31Cos(residual[l]));
        s[l] = static_cast<U32>(Q31Sin(residual[l]));
        reBias[l] = conjugate != 0 ? c[l] + s[l] : c[l] - s[l];
        imBias[l] = conjugate != 0 ? c[l] - s[l] : c[l] + s[l];
      }
      t.form = conjugate != 0 ? TwiddleForm::kConjugate : TwiddleForm::kFirstQuadrant;
      t.quarter = quarter;
      t.exactLane0 = residual[0] == 0;
      t.c = MakeLaneConstant(c, reBias, true);
      t.s = MakeLaneConstant(s, imBias, true);
      return t;
    }
  }
  U32 c[kLanes]{}, s[kLanes]{}, reBias[kLanes]{}, imBias[kLanes]{};
  for (int l = 0; l < kLanes; ++l) {
    c[l] = static_cast<U32>(Q31Cos(angles[l])) + kSignBit;
    s[l] = static_cast<U32>(Q31Sin(angles[l])) + kSignBit;
    reBias[l] = c[l] - s[l];
    imBias[l] = c[l] + s[l];
  }
  t.c = MakeLaneConstant(c, reBias, false);
  t.s = MakeLaneConstant(s, imBias, false);
  return t;
}

// Pass A multiplies output r of its butterfly by W^(r' j), r' = r up to 4 and
// r - 8 above: the conjugate pairs keep the angles small. A group twiddled
// with r - 8 yields bin r + 8 (m - 1) at its output m.
constexpr int PassAFactor(int r) {
  return r <= 4 ? r : r - 8;
}

struct PassATables {
  VectorTwiddle twiddle[4][8];  // [vector of j][r]
  LaneConstant window[4][8];    // [vector of j][row k], rows 0, 1, 6, 7
};
constexpr PassATables MakePassATables() {
  PassATables tables{};
  for (int v = 0; v < 4; ++v) {
    for (int r = 1; r < 8; ++r) {
      int angles[kLanes]{};
      for (int l = 0; l < kLanes; ++l) angles[l] = (PassAFactor(r) * (4 * v + l)) & 127;
      tables.twiddle[v][r] = MakeTwiddle(angles);
    }
    for (int k = 0; k < 8; ++k) {
      U32 w[kLanes]{};
      for (int l = 0; l < kLanes; ++l) w[l] = static_cast<U32>(kSpectralWindow[4 * v + l + 16 * k]);
      tables.window[v][k] = MakeLaneConstant(w, w, true);
    }
  }
  return tables;
}
constexpr PassATables kPassA = MakePassATables();

// Pass B: W16^(r j), the angle 8 r j, the same in every lane.
constexpr VectorTwiddle BroadcastTwiddle(int angle) {
  const int angles[kLanes] = {angle, angle, angle, angle};
  return MakeTwiddle(angles);
}
struct PassBTables {
  VectorTwiddle twiddle[4][4];  // [j][r]
};
constexpr PassBTables MakePassBTables() {
  PassBTables tables{};
  for (int j = 0; j < 4; ++j)
    for (int r = 0; r < 4; ++r) tables.twiddle[j][r] = BroadcastTwiddle((8 * r * j) & 127);
  return tables;
}
constexpr PassBTables kPassB = MakePassBTables();

template <int J, int R>
struct PassATwiddleAt {
  static constexpr const VectorTwiddle& kValue = kPassA.twiddle[J][R];
};
template <int J, int R>
struct PassBTwiddleAt {
  static constexpr const VectorTwiddle& kValue = kPassB.twiddle[J][R];
};

// cos 45 degrees: (1 + i) / sqrt 2 = kHalfSqrt2 (1 + i).
constexpr LaneConstant kHalfSqrt2 = BroadcastConstant(static_cast<U32>(fft_detail::kQuarterSine[16]));

// ---------------------------------------------------------------------------
// [Arithmetic] Two implementations of the same integer arithmetic: SSE2 on
// x86-64, and plain lanes for any other target (and as a check of the first).

struct PortableOps {
  struct V {
    U32 v[kLanes];
  };
  static V Load(const std::int32_t* p) {
    V r;
    for (int l = 0; l < kLanes; ++l) r.v[l] = static_cast<U32>(p[l]);
    return r;
  }
  static V LoadWork(const U32* p) {
    V r;
    for (int l = 0; l < kLanes; ++l) r.v[l] = p[l];
    return r;
  }
  static void StoreWork(U32* p, const V& x) {
    for (int l = 0; l < kLanes; ++l) p[l] = x.v[l];
  }
  static void Store(std::int32_t* p, const V& x) {
    for (int l = 0; l < kLanes; ++l) p[l] = static_cast<std::int32_t>(x.v[l]);
  }
  static V Add(const V& x, const V& y) {
    V r;
    for (int l = 0; l < kLanes; ++l) r.v[l] = x.v[l] + y.v[l];
    return r;
  }
  static V Sub(const V& x, const V& y) {
    V r;
    for (int l = 0; l < kLanes; ++l) r.v[l] = x.v[l] - y.v[l];
    return r;
  }
  static V Neg(const V& x) {
    V r;
    for (int l = 0; l < kLanes; ++l) r.v[l] = 0u - x.v[l];
    return r;
  }
  // The plain lanes read the true constants (lane[]) whatever the vector
  // layout, an exact 1.0 included.
  template <bool kDoubled>
  static V MulQ31(const V& x, const LaneConstant& w) {
    V r;
    for (int l = 0; l < kLanes; ++l)
      r.v[l] = static_cast<U32>((static_cast<U64>(x.v[l] ^ kSignBit) * w.lane[l]) >> 31) - w.bias[l];
    return r;
  }
  // Real and imaginary part of x * (c + i s) (conjugate: c - i s) before the
  // bias correction.
  template <TwiddleForm kForm, bool kDoubled, bool kExactLane0>
  static void MulComplex(const V& re, const V& im, const VectorTwiddle& t, V& outRe, V& outIm) {
    for (int l = 0; l < kLanes; ++l) {
      const U64 xr = re.v[l] ^ kSignBit;
      const U64 xi = im.v[l] ^ kSignBit;
      const U64 c = t.c.lane[l];
      const U64 s = t.s.lane[l];
      U64 pr, pi;
      if constexpr (kForm == TwiddleForm::kConjugate) {
        pr = xr * c + xi * s;
        pi = xi * c - xr * s;
      } else {
        pr = xr * c - xi * s;
        pi = xr * s + xi * c;
      }
      outRe.v[l] = static_cast<U32>(pr >> 31) - t.c.bias[l];
      outIm.v[l] = static_cast<U32>(pi >> 31) - t.s.bias[l];
    }
  }
  static V WindowFlat(const V& x) {
    V r;
    for (int l = 0; l < kLanes; ++l) {
      const U32 positive = static_cast<std::int32_t>(x.v[l]) > 0 ? 1u : 0u;
      const U32 lowest = x.v[l] == kSignBit ? 1u : 0u;
      r.v[l] = x.v[l] - positive + lowest;
    }
    return r;
  }
  static void Transpose(V& a, V& b, V& c, V& d) {
    const V r[4] = {a, b, c, d};
    for (int l = 0; l < kLanes; ++l) {
      a.v[l] = r[l].v[0];
      b.v[l] = r[l].v[1];
      c.v[l] = r[l].v[2];
      d.v[l] = r[l].v[3];
    }
  }
  // Lane 0 of lead, lanes 1..3 of rest.
  static V TakeLane0(const V& lead, const V& rest) {
    V r = rest;
    r.v[0] = lead.v[0];
    return r;
  }
  template <int kCount>
  static void PowerAndCode(const V* re, const V* im, std::int32_t* power, std::int32_t* code, int stride) {
    for (int i = 0; i < kCount; ++i) {
      for (int l = 0; l < kLanes; ++l) {
        const U32 p = BinPower(static_cast<std::int32_t>(re[i].v[l]), static_cast<std::int32_t>(im[i].v[l]));
        power[i * stride + l] = static_cast<std::int32_t>(p);
        code[i * stride + l] = IntensityCode(p);
      }
    }
  }
};

#if defined(__SSE2__)
struct Sse2Ops {
  struct V {
    __m128i x;
  };
  static V Load(const std::int32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
  static V LoadWork(const U32* p) { return {_mm_load_si128(reinterpret_cast<const __m128i*>(p))}; }
  static void StoreWork(U32* p, const V& x) { _mm_store_si128(reinterpret_cast<__m128i*>(p), x.x); }
  static void Store(std::int32_t* p, const V& x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x.x); }
  static V Add(const V& x, const V& y) { return {_mm_add_epi32(x.x, y.x)}; }
  static V Sub(const V& x, const V& y) { return {_mm_sub_epi32(x.x, y.x)}; }
  static V Neg(const V& x) { return {_mm_sub_epi32(_mm_setzero_si128(), x.x)}; }
  static __m128i Get(const U32* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
  // The products are taken with doubled constants, so floor(P / 2^31) is the
  // high half of each 64-bit lane: gather those of the even and odd lanes.
  static __m128i Join(__m128i even, __m128i odd) {
    const __m128i t = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(even), _mm_castsi128_ps(odd), _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0));
  }
  // The same for products with plain constants: shift each lane by 31 first.
  static __m128i JoinShifted(__m128i even, __m128i odd) {
    const __m128 e = _mm_castsi128_ps(_mm_srli_epi64(even, 31));
    const __m128 o = _mm_castsi128_ps(_mm_srli_epi64(odd, 31));
    const __m128i t = _mm_castps_si128(_mm_shuffle_ps(e, o, _MM_SHUFFLE(2, 0, 2, 0)));
    return _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0));
  }
  static __m128i OddLanes(__m128i x) { return _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 1, 1)); }
  template <bool kDoubled>
  static V MulQ31(const V& x, const LaneConstant& w) {
    const __m128i xu = _mm_xor_si128(x.x, _mm_set1_epi32(static_cast<int>(kSignBit)));
    const __m128i even = _mm_mul_epu32(xu, Get(w.even));
    const __m128i odd = _mm_mul_epu32(OddLanes(xu), Get(w.odd));
    return {_mm_sub_epi32(kDoubled ? Join(even, odd) : JoinShifted(even, odd), Get(w.bias))};
  }
  template <TwiddleForm kForm, bool kDoubled, bool kExactLane0>
  static void MulComplex(const V& re, const V& im, const VectorTwiddle& t, V& outRe, V& outIm) {
    const __m128i sign = _mm_set1_epi32(static_cast<int>(kSignBit));
    const __m128i xr = _mm_xor_si128(re.x, sign);
    const __m128i xi = _mm_xor_si128(im.x, sign);
    const __m128i xro = OddLanes(xr);
    const __m128i xio = OddLanes(xi);
    const __m128i ce = Get(t.c.even), co = Get(t.c.odd), se = Get(t.s.even), so = Get(t.s.odd);
    __m128i reE, reO, imE, imO;
    if constexpr (kForm == TwiddleForm::kConjugate) {
      reE = _mm_add_epi64(_mm_mul_epu32(xr, ce), _mm_mul_epu32(xi, se));
      reO = _mm_add_epi64(_mm_mul_epu32(xro, co), _mm_mul_epu32(xio, so));
      imE = _mm_sub_epi64(_mm_mul_epu32(xi, ce), _mm_mul_epu32(xr, se));
      imO = _mm_sub_epi64(_mm_mul_epu32(xio, co), _mm_mul_epu32(xro, so));
    } else {
      reE = _mm_sub_epi64(_mm_mul_epu32(xr, ce), _mm_mul_epu32(xi, se));
      reO = _mm_sub_epi64(_mm_mul_epu32(xro, co), _mm_mul_epu32(xio, so));
      imE = _mm_add_epi64(_mm_mul_epu32(xr, se), _mm_mul_epu32(xi, ce));
      imO = _mm_add_epi64(_mm_mul_epu32(xro, so), _mm_mul_epu32(xio, co));
    }
    if constexpr (kDoubled) {
      outRe.x = _mm_sub_epi32(Join(reE, reO), Get(t.c.bias));
      outIm.x = _mm_sub_epi32(Join(imE, imO), Get(t.s.bias));
    } else {
      outRe.x = _mm_sub_epi32(JoinShifted(reE, reO), Get(t.c.bias));
      outIm.x = _mm_sub_epi32(JoinShifted(imE, imO), Get(t.s.bias));
    }
    if constexpr (kExactLane0) {
      outRe = TakeLane0(re, outRe);
      outIm = TakeLane0(im, outIm);
    }
  }
  static V WindowFlat(const V& x) {
    const __m128i positive = _mm_cmpgt_epi32(x.x, _mm_setzero_si128());
    const __m128i lowest = _mm_cmpeq_epi32(x.x, _mm_set1_epi32(static_cast<int>(kSignBit)));
    return {_mm_sub_epi32(_mm_add_epi32(x.x, positive), lowest)};
  }
  static void Transpose(V& a, V& b, V& c, V& d) {
    const __m128i t0 = _mm_unpacklo_epi32(a.x, b.x);
    const __m128i t1 = _mm_unpacklo_epi32(c.x, d.x);
    const __m128i t2 = _mm_unpackhi_epi32(a.x, b.x);
    const __m128i t3 = _mm_unpackhi_epi32(c.x, d.x);
    a.x = _mm_unpacklo_epi64(t0, t1);
    b.x = _mm_unpackhi_epi64(t0, t1);
    c.x = _mm_unpacklo_epi64(t2, t3);
    d.x = _mm_unpackhi_epi64(t2, t3);
  }
  static V TakeLane0(const V& lead, const V& rest) {
    return {_mm_castps_si128(_mm_move_ss(_mm_castsi128_ps(rest.x), _mm_castsi128_ps(lead.x)))};
  }
  // Power and code of kCount vectors of bins, the i-th stored at
  // power + i * stride and code + i * stride. The steps run across all
  // vectors in turn: the chains are long and the scheduler is short.
  template <int kCount>
  static void PowerAndCode(const V* re, const V* im, std::int32_t* power, std::int32_t* code, int stride) {
    __m128i p[kCount], lift[kCount], x[kCount];
    for (int i = 0; i < kCount; ++i) {
      const __m128i r = _mm_srai_epi32(re[i].x, 8);
      const __m128i q = _mm_srai_epi32(im[i].x, 8);
      // r * r + q * q modulo 2^32: the low halves of the 64-bit squares.
      const __m128i even = _mm_add_epi64(_mm_mul_epu32(r, r), _mm_mul_epu32(q, q));
      const __m128i ro = OddLanes(r), qo = OddLanes(q);
      const __m128i odd = _mm_add_epi64(_mm_mul_epu32(ro, ro), _mm_mul_epu32(qo, qo));
      const __m128i t = _mm_castps_si128(
          _mm_shuffle_ps(_mm_castsi128_ps(even), _mm_castsi128_ps(odd), _MM_SHUFFLE(2, 0, 2, 0)));
      p[i] = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0));
    }
    // The code 4 k + (p >> k), k >= 1 the fewest shifts that leave p >> k
    // below 4, from the exponent and the first mantissa bit of p / 2 as a
    // float. The bit two below the top is cleared first so that rounding
    // cannot carry into those two; halves below 2 are lifted by 2 and the
    // code lowered by 2 to match.
    for (int i = 0; i < kCount; ++i) {
      const __m128i half = _mm_srli_epi32(p[i], 1);
      lift[i] = _mm_and_si128(_mm_cmpgt_epi32(_mm_set1_epi32(2), half), _mm_set1_epi32(2));
      const __m128i lifted = _mm_or_si128(half, lift[i]);
      x[i] = _mm_andnot_si128(_mm_srli_epi32(lifted, 2), lifted);
    }
    for (int i = 0; i < kCount; ++i) x[i] = _mm_srli_epi32(_mm_castps_si128(_mm_cvtepi32_ps(x[i])), 22);
    for (int i = 0; i < kCount; ++i) {
      const __m128i twice = _mm_add_epi32(x[i], _mm_andnot_si128(_mm_set1_epi32(1), x[i]));
      const __m128i c = _mm_sub_epi32(twice, _mm_add_epi32(lift[i], _mm_set1_epi32(506)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(power + i * stride), p[i]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(code + i * stride), c);
    }
  }
};
using NativeOps = Sse2Ops;
#else
using NativeOps = PortableOps;
#endif

// ---------------------------------------------------------------------------
// [Transform]

// Calls f(std::integral_constant<int, i>) for i = 0..N-1, unrolled.
template <int N, class F>
inline void Unroll(F&& f) {
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (f(std::integral_constant<int, I>{}), ...);
  }
  (std::make_integer_sequence<int, N>{});
}

template <class Ops>
struct Kernel {
  using V = typename Ops::V;
  struct C {
    V re, im;
  };

  static C Add(const C& x, const C& y) { return {Ops::Add(x.re, y.re), Ops::Add(x.im, y.im)}; }
  static C Sub(const C& x, const C& y) { return {Ops::Sub(x.re, y.re), Ops::Sub(x.im, y.im)}; }
  // x + i y, x - i y
  static C AddTimesI(const C& x, const C& y) { return {Ops::Sub(x.re, y.im), Ops::Add(x.im, y.re)}; }
  static C SubTimesI(const C& x, const C& y) { return {Ops::Add(x.re, y.im), Ops::Sub(x.im, y.re)}; }
  template <int kQuarter>
  static C Rotate(const C& x) {
    if constexpr ((kQuarter & 3) == 1) {
      return {Ops::Neg(x.im), x.re};
    } else if constexpr ((kQuarter & 3) == 2) {
      return {Ops::Neg(x.re), Ops::Neg(x.im)};
    } else if constexpr ((kQuarter & 3) == 3) {
      return {x.im, Ops::Neg(x.re)};
    } else {
      return x;
    }
  }
  // Tw names its twiddle as Tw::kValue (a reference into the pass tables;
  // a tag type rather than a reference parameter, which some compilers do
  // not take for a sub-object).
  template <typename Tw>
  static C MulTwiddle(const C& x) {
    constexpr const VectorTwiddle& T = Tw::kValue;
    C r;
    Ops::template MulComplex<T.form, T.c.doubled, T.exactLane0>(x.re, x.im, T, r.re, r.im);
    if constexpr (T.form == TwiddleForm::kOffset) {
      // floor(x c / 2^31) = floor(xu c' / 2^31) - c' - x for c' = c + 2^31.
      r.re = Ops::Add(r.re, Ops::Sub(x.im, x.re));
      r.im = Ops::Sub(r.im, Ops::Add(x.re, x.im));
      return r;
    } else {
      return Rotate<T.quarter>(r);
    }
  }
  // x (1 + i) / sqrt 2 and x (-1 + i) / sqrt 2, two products each.
  static C MulEighth(const C& x) {
    return {Ops::template MulQ31<true>(Ops::Sub(x.re, x.im), kHalfSqrt2),
            Ops::template MulQ31<true>(Ops::Add(x.re, x.im), kHalfSqrt2)};
  }
  static C MulThreeEighths(const C& x) {
    return {Ops::Neg(Ops::template MulQ31<true>(Ops::Add(x.re, x.im), kHalfSqrt2)),
            Ops::template MulQ31<true>(Ops::Sub(x.re, x.im), kHalfSqrt2)};
  }

  struct Work {
    alignas(16) U32 re[kSpectrumPoints];
    alignas(16) U32 im[kSpectrumPoints];
  };

  // Pass A for the four j of vector Vj: window, 8-point butterfly with
  // e^(+2 pi i r k / 8) over the rows k, twiddles; output r of j goes to
  // work[16 r + j].
  template <int Vj>
  static void PassA(const SpectralArray& a, const SpectralArray& b, Work& work) {
    constexpr int j = 4 * Vj;
    C y[8];
    Unroll<8>([&](auto kc) {
      constexpr int k = decltype(kc)::value;
      const V re = Ops::Load(&a[j + 16 * k]);
      const V im = Ops::Load(&b[j + 16 * k]);
      if constexpr (k >= 2 && k <= 5) {
        // rows 2..5 lie on the flat part of the window, (2^31 - 1) / 2^31
        y[k] = {Ops::WindowFlat(re), Ops::WindowFlat(im)};
      } else {
        y[k] = {Ops::template MulQ31<true>(re, kPassA.window[Vj][k]),
                Ops::template MulQ31<true>(im, kPassA.window[Vj][k])};
      }
    });
    // Outputs r = 0, 2, 4, 6 come from the sums s, the odd ones from the
    // differences d.
    C s[4], d[4];
    for (int k = 0; k < 4; ++k) {
      s[k] = Add(y[k], y[k + 4]);
      d[k] = Sub(y[k], y[k + 4]);
    }
    d[1] = MulEighth(d[1]);
    d[2] = Rotate<1>(d[2]);
    d[3] = MulThreeEighths(d[3]);
    C out[8];
    for (int half = 0; half < 2; ++half) {
      const C* t = half == 0 ? s : d;
      const C e0 = Add(t[0], t[2]), e1 = Sub(t[0], t[2]);
      const C f0 = Add(t[1], t[3]), f1 = Sub(t[1], t[3]);
      out[half] = Add(e0, f0);
      out[half + 4] = Sub(e0, f0);
      out[half + 2] = AddTimesI(e1, f1);
      out[half + 6] = SubTimesI(e1, f1);
    }
    Unroll<8>([&](auto rc) {
      constexpr int r = decltype(rc)::value;
      C z = out[r];
      if constexpr (r != 0) z = MulTwiddle<PassATwiddleAt<Vj, r>>(z);
      Ops::StoreWork(&work.re[16 * r + j], z.re);
      Ops::StoreWork(&work.im[16 * r + j], z.im);
    });
  }

  template <int J, int R>
  static C PassBTwiddle(const C& x) {
    constexpr int angle = (8 * R * J) & 127;
    if constexpr (angle == 0) {
      return x;
    } else if constexpr (angle % 32 == 0) {
      return Rotate<angle / 32>(x);
    } else if constexpr (angle % 32 == 16) {
      return Rotate<angle / 32>(MulEighth(x));
    } else {
      return MulTwiddle<PassBTwiddleAt<J, R>>(x);
    }
  }

  // out[k16], lane l: output k16 of the sixteen-point transform of group
  // 4 batch + l (a 4 x 4 transpose puts the groups into the lanes).
  static void PassB(const Work& work, int batch, C (&out)[16]) {
    C z[16];
    for (int q = 0; q < 4; ++q) {
      V re[4], im[4];
      for (int l = 0; l < kLanes; ++l) {
        re[l] = Ops::LoadWork(&work.re[16 * (4 * batch + l) + 4 * q]);
        im[l] = Ops::LoadWork(&work.im[16 * (4 * batch + l) + 4 * q]);
      }
      Ops::Transpose(re[0], re[1], re[2], re[3]);
      Ops::Transpose(im[0], im[1], im[2], im[3]);
      for (int e = 0; e < 4; ++e) z[4 * q + e] = {re[e], im[e]};
    }
    Unroll<4>([&](auto jc) {
      constexpr int J = decltype(jc)::value;
      const C e0 = Add(z[J], z[J + 8]), e1 = Sub(z[J], z[J + 8]);
      const C f0 = Add(z[J + 4], z[J + 12]), f1 = Sub(z[J + 4], z[J + 12]);
      z[J] = Add(e0, f0);
      z[J + 4] = PassBTwiddle<J, 1>(AddTimesI(e1, f1));
      z[J + 8] = PassBTwiddle<J, 2>(Sub(e0, f0));
      z[J + 12] = PassBTwiddle<J, 3>(SubTimesI(e1, f1));
    });
    for (int r = 0; r < 4; ++r) {
      const C e0 = Add(z[4 * r], z[4 * r + 2]), e1 = Sub(z[4 * r], z[4 * r + 2]);
      const C f0 = Add(z[4 * r + 1], z[4 * r + 3]), f1 = Sub(z[4 * r + 1], z[4 * r + 3]);
      out[r] = Add(e0, f0);
      out[r + 8] = Sub(e0, f0);
      out[r + 4] = AddTimesI(e1, f1);
      out[r + 12] = SubTimesI(e1, f1);
    }
  }

  template <bool kPower>
  static void Run(SpectralArray& a, SpectralArray& b) {
    Work work;
    PassA<0>(a, b, work);
    PassA<1>(a, b, work);
    PassA<2>(a, b, work);
    PassA<3>(a, b, work);
    for (int batch = 0; batch < 2; ++batch) {
      C out[16];
      PassB(work, batch, out);
      // Bins 8 K + 4 batch + l. Groups 5, 6, 7 (batch 1, lanes 1..3) hold
      // bin r + 8 K in output K + 1.
      if (batch == 1) {
        const C first = out[0];
        for (int K = 0; K < 16; ++K) {
          const C& next = K < 15 ? out[K + 1] : first;
          out[K] = {Ops::TakeLane0(out[K].re, next.re), Ops::TakeLane0(out[K].im, next.im)};
        }
      }
      for (int K = 0; K < 16; K += 4) {
        const int m = 8 * K + 4 * batch;
        V re[4] = {out[K].re, out[K + 1].re, out[K + 2].re, out[K + 3].re};
        V im[4] = {out[K].im, out[K + 1].im, out[K + 2].im, out[K + 3].im};
        if constexpr (kPower) {
          Ops::template PowerAndCode<4>(re, im, &a[m], &b[m], 8);
        } else {
          for (int i = 0; i < 4; ++i) {
            Ops::Store(&a[m + 8 * i], re[i]);
            Ops::Store(&b[m + 8 * i], im[i]);
          }
        }
      }
    }
  }
};

}  // namespace

#if defined(__SSE2__) && defined(__GNUC__)
namespace {
// The same SSE2 kernel compiled again with VEX encodings: their three
// operands spare most of the register copies of the two-operand forms. The
// instructions compute the same values, so the bits are the same.
[[gnu::target("avx"), gnu::flatten]] void ComputeSpectrumAvx(SpectralArray& a, SpectralArray& b) {
  Kernel<NativeOps>::Run<true>(a, b);
}
}  // namespace

void ComputeSpectrum(SpectralArray& a, SpectralArray& b) {
  static const bool hasAvx = __builtin_cpu_supports("avx") != 0;
  if (hasAvx) {
    ComputeSpectrumAvx(a, b);
  } else {
    Kernel<NativeOps>::Run<true>(a, b);
  }
}
#else
void ComputeSpectrum(SpectralArray& a, SpectralArray& b) {
  Kernel<NativeOps>::Run<true>(a, b);
}
#endif
void TransformSpectralBlock(SpectralArray& a, SpectralArray& b) {
  Kernel<NativeOps>::Run<false>(a, b);
}

namespace fft_detail {
void ComputeSpectrumPortable(SpectralArray& a, SpectralArray& b) {
  Kernel<PortableOps>::Run<true>(a, b);
}
void ComputeSpectrumBaseline(SpectralArray& a, SpectralArray& b) {
  Kernel<NativeOps>::Run<true>(a, b);
}
}  // namespace fft_detail

}  // namespace sonavi::doppler
