#pragma once

// The maximum-velocity estimator of the spectral display ("Velocity
// Estimator") and the per-beat digits beside the spectrum ("Digits Display"):
// for every spectral column the top edge of the flow's spectrum in bins, and
// at every heart beat the mean, peak-systolic and end-diastolic velocities
// with the pulsatility and resistance indices.

#include <array>
#include <cstdint>
#include <string_view>

#include "doppler/fixed_point_fft.h"
#include "model/model_controls.h"

namespace sonavi::doppler {

struct DopplerSettings;

// The check boxes and sliders of the "Special Settings" window that the
// estimator and the digits read.
struct SpecialSettings {
  static constexpr int kThresholdMin = 30, kThresholdMax = 80;
  static constexpr int kTimeMin = 20, kTimeMax = 80;
  static constexpr int kDampingMin = 20, kDampingMax = 80;

  // "Velocity Estimator"
  bool autoGain = true;       // "AutoGain": the threshold adapts
  bool smoothing = true;      // "Smoothing": second-order smoothing of the estimate
  bool showOutline = true;    // "Show Outline"; always off in 'ZaVadevud'
  bool biDirectional = true;  // "Bi-directional", kept in the settings file as revvmax=
  int threshold = 50;         // slider 30..80: read while AutoGain is off, moved by it while on
  int secondThreshold = 50;   // slider 30..80, no effect
  int time = 40;              // "T" slider 20..80: smoothing speed, outline delay trunc(T) / 20 columns
  int damping = 40;           // "D" slider 20..80: smoothing damping
  // "Digits Display"
  bool hiAccuracy = false;  // "Hi Accuracy": one decimal below 100
  bool systDiast = true;    // "Syst/Diast": peak systolic (S) and end diastolic (D) velocity
  bool pi = false;          // "PI"
  bool ri = false;          // "RI"
};

inline constexpr std::string_view kMeanLabel = "Vmean";
inline constexpr std::string_view kSystolicLabel = "S:";
inline constexpr std::string_view kDiastolicLabel = "D:";
inline constexpr std::string_view kPulsatilityLabel = "PI:";
inline constexpr std::string_view kResistanceLabel = "RI:";

// One text of the digits panel, its top-left corner at (x, y) in window client pixels.
struct DigitsText {
  int x = 0;
  int y = 0;
  model::FixedText<16> text;
};

// What the digits panel shows after a beat, in drawing order.
struct BeatDigits {
  static constexpr int kCapacity = 10;

  // The panel, x from 6 to the display's left edge - 40, the spectrum's height.
  int boxLeft = 0;
  int boxTop = 0;
  int boxRight = 0;
  int boxBottom = 0;
  bool hasMean = false;  // at least one column in the beat
  float mean = 0.0f;     // cm/s, signed as the estimates
  // S and D: for a beat shown below the baseline (negative mean) the most
  // negative and the least negative estimate, else the highest and lowest.
  float maximum = 0.0f;
  float minimum = 0.0f;
  float pulsatility = 0.0f;
  float resistance = 0.0f;
  int textCount = 0;
  std::array<DigitsText, kCapacity> texts{};
};

class VelocityEnvelope {
 public:
  static constexpr int kInitialThreshold = 45;
  static constexpr float kMinimumStart = 20000.0f;  // a beat without columns leaves the minimum here

  // At the start of every display batch: the threshold slider while AutoGain
  // is off, and the T and D sliders while Smoothing is on.
  void ReadSettings(const SpecialSettings& special);

  // One spectral column's intensity codes (0..255, as ComputeSpectrum leaves
  // them) to the estimate in bins, negative for flow shown below the
  // baseline. Uses the zero offset, direction, bi-directional flag and
  // velocity per bin of doppler; with AutoGain on it moves special.threshold
  // to the adapted threshold. Adds the estimate in cm/s to the beat's sums.
  float EstimateEnvelope(const SpectralArray& codes, const DopplerSettings& doppler,
                         SpecialSettings& special);

  // One more column for the beat's mean (once per live column).
  void CountColumn() { columnCount_ += 1.0f; }

  // The beat's digits for a display whose left edge and top are given, then
  // a fresh beat.
  BeatDigits ShowBeatDigits(const SpecialSettings& special, int displayLeft, int displayTop,
                            int displayBottom);

  // Forgets the beat so far (the sums, the maximum and minimum and the count).
  void ResetBeat();

  int Threshold() const { return threshold_; }
  float AdaptiveThreshold() const { return adaptiveThreshold_; }
  bool Reversed() const { return reversed_; }

 private:
  static constexpr int kBins = kSpectrumPoints;
  struct Level {
    int before = 0;    // r(t-2)
    int previous = 0;  // r(t-1)
    int current = 0;   // r(t)
    float jitter = 0.0f;
  };

  std::array<int, kBins> previousCodes_{};
  int threshold_ = kInitialThreshold;
  float adaptiveThreshold_ = static_cast<float>(kInitialThreshold);
  std::array<Level, 3> levels_{};
  float y1_ = 0.0f;
  float y2_ = 0.0f;
  float speed_ = 0.6f;    // a = 24 / T
  float damping_ = 0.8f;  // b = 0.02 D
  bool reversed_ = false;

  float velocitySum_ = 0.0f;
  float velocityMax_ = 0.0f;  // starts at 0: the peak of flow shown above the baseline
  float velocityMin_ = kMinimumStart;
  float velocityHighest_ = -kMinimumStart;  // the true maximum, for flow shown below it
  float columnCount_ = 0.0f;
};

}  // namespace sonavi::doppler
