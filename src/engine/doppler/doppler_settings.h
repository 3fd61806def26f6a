#pragma once

// DopplerSettings: the instrument's settings record, shared by the signal
// generator, the spectral display, the envelope and the audio feed. It is
// changed only through the instrument operations (instrument_settings.h).

namespace sonavi::doppler {

struct DopplerSettings {
  int prf = 7000;                // Hz: the sample rate of the Doppler signal, 4096..12288
  int prfPeriodUs = 128;         // 1000000 / prf, recomputed with every PRF change
  int depth = 62;                // round-trip time to the sample volume, us
  int transmitFrequency = 2000;  // kHz
  int frequencyIndex = 2;        // 0..5 into 1000, 1500, 2000, 3000, 4000, 8000 kHz
  int decimation = 1;            // complex samples summed per spectral input point: 1, 2, 3, 4, 8
  int inputGain = 16;
  int attenuation = 8;       // the GAIN control: colour-map offset, >= 0
  int zeroOffset = -24;      // baseline shift in display rows, -96..96
  int direction = 0;         // 0 toward the probe above the baseline ("Twrd"), 1 inverted ("Away")
  int biDirectional = 1;     // the envelope follows the stronger direction
  float outputPower = 1.0f;  // "TIC", >= 0.00001
  int powerWarningsLeft = 1;
  int sweep = 1;              // 8-column batches per main step, 1..4
  int columnStep = 140;       // ring values per spectral column (prf / 100 x 2, 16..256)
  int columnStepDivisor = 1;  // slow motion during replay; <= 0 counts as 1
  int frozen = 0;
  int instrumentStyle = 0;  // 0 generic, 1 'ZaVadevud'
  // Derived scale factors.
  float velocityPerBin = 0.0f;   // cm/s per displayed bin
  float binsPerVelocity = 0.0f;  // undecimated bins per cm/s, handed to the generator
  float murmurFactor = 0.0f;     // murmur frequency factor, handed to the generator
};

// Velocity per bin, bins per velocity and the murmur frequency factor from
// the transmit frequency, the PRF period and the decimation.
void UpdateScaleFactors(DopplerSettings& settings);

// Displayed depth in tenths of a millimetre: depth / 0.133333, truncated.
int DisplayedDepthTenths(int depthUs);

}  // namespace sonavi::doppler
