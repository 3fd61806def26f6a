// The transform's input from the sample ring. A file apart from the
// transform's, so that it keeps the sanitizers the transform is built
// without (src/engine/doppler/CMakeLists.txt).

#include "doppler/fixed_point_fft.h"

#include <cstdint>

#include "doppler/doppler_settings.h"
#include "doppler/sample_ring.h"

namespace sonavi::doppler {
namespace {

using U32 = std::uint32_t;

// The input gain for a decimation, in percent: summing without dividing
// raises the level, and this keeps the intensity about the same.
constexpr int DecimationGainPercent(int decimation) {
  switch (decimation) {
    case 2:
      return 80;
    case 3:
      return 70;
    case 4:
      return 62;
    case 8:
      return 50;
    default:
      return 100;
  }
}

}  // namespace

void AssembleSpectralInput(const SampleRing& ring, int end, const DopplerSettings& settings, SpectralArray& a,
                           SpectralArray& b) {
  const int s = settings.decimation;
  // trunc(g x 0.8) and the others, in integers so that no rounding of the
  // factor can move a whole number.
  const auto gain = static_cast<U32>(settings.inputGain * DecimationGainPercent(s) / 100);
  U32 e = static_cast<U32>(end - 256 * s);
  for (int n = 0; n < kSpectrumPoints; ++n) {
    U32 sumA = 0;
    U32 sumB = 0;
    for (int i = 0; i < s; ++i) {
      const U32 even = e + 2u * static_cast<U32>(i);
      sumA += gain * static_cast<U32>(ring.values[even & SampleRing::kIndexMask]);
      sumB += gain * static_cast<U32>(ring.values[(even - 1u) & SampleRing::kIndexMask]);
    }
    a[n] = static_cast<std::int32_t>(sumA);
    b[n] = static_cast<std::int32_t>(sumB);
    e += 2u * static_cast<U32>(s);
  }
}

}  // namespace sonavi::doppler
