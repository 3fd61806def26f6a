#include "doppler/doppler_settings.h"

namespace sonavi::doppler {

namespace {

// c / 2 / 128 for a speed of sound of 1560 m/s, in the units of kHz, us and cm/s.
constexpr double kVelocityConstant = 609375.0;

}  // namespace

void UpdateScaleFactors(DopplerSettings& settings) {
  const int f = settings.transmitFrequency;
  const int s = settings.decimation;
  const long long product = static_cast<long long>(f) * settings.prfPeriodUs * s;
  if (product <= 0) return;  // not a state the instrument can reach; keep the last factors
  settings.velocityPerBin = static_cast<float>(kVelocityConstant / static_cast<double>(product));
  settings.binsPerVelocity = static_cast<float>(1.0 / (static_cast<double>(settings.velocityPerBin) * s));
  // Equals 2000 x period / 609375: the murmur pitch does not follow the transmit frequency.
  settings.murmurFactor = static_cast<float>(static_cast<double>(settings.binsPerVelocity) * 2000.0 / f);
}

int DisplayedDepthTenths(int depthUs) {
  // 0.133333 us of round trip per tenth of a millimetre of depth.
  return static_cast<int>(static_cast<float>(depthUs) / 0.133333f);
}

}  // namespace sonavi::doppler
