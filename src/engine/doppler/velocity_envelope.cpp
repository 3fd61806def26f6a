#include "doppler/velocity_envelope.h"

#include <algorithm>
#include <cmath>

#include "doppler/doppler_settings.h"
#include "doppler/number_text.h"

namespace sonavi::doppler {
namespace {

constexpr int kThresholdLowest = 30;  // the estimator's threshold stays within 30..55
constexpr int kThresholdHighest = 55;
constexpr float kAdaptiveLowest = 40.0f;
constexpr float kAdaptiveHighest = 65.0f;
constexpr float kAdaptiveStep = 0.1f;
constexpr float kJitterWeight = 0.25f;
constexpr int kLevelOffset[3] = {0, 3, 6};  // low, middle, high, around threshold - 3
constexpr int kEnergyBins = 59;             // bins 1..59 toward, 69..127 away
constexpr int kMiddle = 1;

// The digits panel.
constexpr int kDigitsLeft = 6;
constexpr int kDigitsRightInset = 40;  // the panel ends this far left of the display
constexpr int kDigitsDrop = 50;        // first line this far below the display's top

}  // namespace

void VelocityEnvelope::ReadSettings(const SpecialSettings& special) {
  if (!special.autoGain) threshold_ = special.threshold;
  if (special.smoothing) {
    const int t = std::clamp(special.time, SpecialSettings::kTimeMin, SpecialSettings::kTimeMax);
    const int d = std::clamp(special.damping, SpecialSettings::kDampingMin, SpecialSettings::kDampingMax);
    speed_ = 24.0f / static_cast<float>(t);
    damping_ = 0.02f * static_cast<float>(d);
  }
}

float VelocityEnvelope::EstimateEnvelope(const SpectralArray& codes, const DopplerSettings& doppler,
                                         SpecialSettings& special) {
  // A. Sum of this column's and the previous column's codes.
  std::array<int, kBins> sum{};
  for (int k = 0; k < kBins; ++k) {
    sum[k] = codes[k] + previousCodes_[k];
    previousCodes_[k] = codes[k];
  }

  // B. Direction: the mirrored spectrum puts bin 128 - j at j.
  bool mirrored;
  if (doppler.biDirectional != 0) {
    int toward = 0;
    int away = 0;
    for (int i = 1; i <= kEnergyBins; ++i) {
      toward += sum[i];
      away += sum[kBins - i];
    }
    mirrored = away > toward;
    reversed_ = mirrored;
  } else {
    mirrored = doppler.direction == 1;
    reversed_ = false;
  }
  std::array<int, kBins> d{};
  for (int j = 0; j < kBins; ++j) d[j] = mirrored ? sum[(kBins - j) & (kBins - 1)] : sum[j];
  // The spectrum is periodic: bin -k is bin 128 - k, so the sums near zero
  // frequency read round the end of the array.
  const auto at = [&d](int j) { return d[static_cast<unsigned>(j) & (kBins - 1)]; };

  // C. Band sums, scanned down from n, the top of the displayed range. n is
  // kept within the 128 bins there are (a baseline below -64 asks for more).
  const int n = std::min(64 - doppler.zeroOffset, kBins);
  std::array<int, kBins + 1> band{};
  if (n >= 5) {
    int s = 0;
    for (int i = 1; i <= 8; ++i) s += at(n - i);
    int g = n - 8;
    for (int j = n; j >= 5; --j) {
      band[j] = s;
      s = s + at(g) - at(j);
      if (g > 3) --g;
    }
  }

  // D. From the top down, the first bin above the level inside a band that
  // is above the level on average (isolated high bins do not count).
  int result[3];
  for (int k = 0; k < 3; ++k) {
    if (n <= 0) {
      result[k] = n;
      continue;
    }
    int level = threshold_ + kLevelOffset[k] - 3;
    const int m = 5 * level;
    result[k] = 0;
    for (int j = n; j >= 1; --j) {
      if (j < 12) ++level;  // stricter near zero frequency
      if (at(j) > level && (j < 5 || band[j] > m) && (j <= 32 || band[j - 10] >= m)) {
        result[k] = j;
        break;
      }
    }
  }

  // E. Jitter of each level's result, and the adaptive threshold.
  for (int k = 0; k < 3; ++k) {
    Level& level = levels_[k];
    level.before = level.previous;
    level.previous = level.current;
    level.current = result[k];
    const int jitter = std::abs(2 * level.previous - level.before - level.current);
    level.jitter += (static_cast<float>(jitter) - level.jitter) * kJitterWeight;
  }
  const Level& middle = levels_[kMiddle];
  if (special.autoGain) {
    if (middle.previous > 16) {
      if (middle.jitter > levels_[0].jitter) adaptiveThreshold_ -= kAdaptiveStep;
      if (middle.jitter > levels_[2].jitter) adaptiveThreshold_ += kAdaptiveStep;
      adaptiveThreshold_ = std::clamp(adaptiveThreshold_, kAdaptiveLowest, kAdaptiveHighest);
      threshold_ = static_cast<int>(adaptiveThreshold_);
      special.threshold = threshold_;  // the slider follows
    }
  } else {
    adaptiveThreshold_ = static_cast<float>(threshold_);
  }

  // F. The middle level's result, one column late, with a single-column
  // dropout or spike replaced by the mean of its neighbours.
  float estimate = static_cast<float>(middle.previous);
  const float neighbours = static_cast<float>(middle.before + middle.current) * 0.5f;
  if (middle.previous < 4 && middle.current > 20 && middle.before > 20) estimate = neighbours;
  if (2 * middle.previous - middle.before - middle.current > 10) estimate = neighbours;
  threshold_ = std::clamp(threshold_, kThresholdLowest, kThresholdHighest);

  // G. Sign: negative when the stronger flow is the one shown below the baseline.
  if (doppler.biDirectional != 0 && (doppler.direction == 1) != reversed_) estimate = -estimate;

  // H. Second-order smoothing.
  if (special.smoothing) {
    y1_ += (estimate - y2_) * speed_;
    y2_ += (y1_ - damping_ * y2_) * speed_;
    estimate = y2_;
  } else {
    y1_ = 0.0f;
    y2_ = 0.0f;
  }

  // I. The beat's sums, in cm/s.
  const float velocity = estimate * doppler.velocityPerBin;
  velocitySum_ += velocity;
  velocityMax_ = std::max(velocityMax_, velocity);
  velocityMin_ = std::min(velocityMin_, velocity);
  velocityHighest_ = std::max(velocityHighest_, velocity);
  return estimate;
}

BeatDigits VelocityEnvelope::ShowBeatDigits(const SpecialSettings& special, int displayLeft, int displayTop,
                                            int displayBottom) {
  BeatDigits digits;
  digits.boxLeft = kDigitsLeft;
  digits.boxRight = displayLeft - kDigitsRightInset;
  digits.boxTop = displayTop;
  digits.boxBottom = displayBottom;
  digits.maximum = velocityMax_;
  digits.minimum = velocityMin_;

  const auto add = [&digits](int x, int y) -> DigitsText& {
    DigitsText& t = digits.texts[digits.textCount++];
    t.x = x;
    t.y = y;
    return t;
  };

  int y = displayTop + kDigitsDrop;
  if (columnCount_ > 0.99f) {
    digits.hasMean = true;
    digits.mean = velocitySum_ / columnCount_;
    // Flow shown below the baseline (the "Away" setting, or the stronger
    // flow reversed) has negative estimates: its systolic peak is the most
    // negative one. The maximum, which starts at 0, would read "S: 0" and
    // its diastole would be the systolic peak.
    if (digits.mean < 0.0f) {
      digits.maximum = velocityMin_;
      digits.minimum = velocityHighest_;
    }
    const float range = digits.maximum - digits.minimum;
    if (std::abs(digits.maximum) > 5.0f && std::abs(digits.mean) > 1.0f) {
      digits.pulsatility = range / digits.mean;
      digits.resistance = range / digits.maximum;
    }
  }
  // "%4.1f" with Hi Accuracy for a mean below 100, else "%3.0f"; S and D
  // take the mean's format.
  const bool oneDecimal = special.hiAccuracy && digits.hasMean && digits.mean < 100.0f;
  const int width = oneDecimal ? 4 : 3;
  const int precision = oneDecimal ? 1 : 0;

  if (digits.hasMean) {
    AppendFixed(add(kDigitsLeft, y).text, digits.mean, width, precision);
    add(9, y + 20).text.Assign(kMeanLabel);
    y += 40;
  }
  if (special.systDiast) {
    add(6, y + 2).text.Assign(kSystolicLabel);
    add(6, y + 14).text.Assign(kDiastolicLabel);
    AppendFixed(add(16, y).text, digits.maximum, width, precision);
    AppendFixed(add(16, y + 12).text, digits.minimum, width, precision);
    y += 32;
  }
  if (special.pi) {
    add(5, y + 2).text.Assign(kPulsatilityLabel);
    AppendFixed(add(16, y).text, digits.pulsatility, 6, 2);
    y += 24;
  }
  if (special.ri) {
    add(5, y + 2).text.Assign(kResistanceLabel);
    AppendFixed(add(16, y).text, digits.resistance, 6, 2);
  }
  ResetBeat();
  return digits;
}

void VelocityEnvelope::ResetBeat() {
  velocitySum_ = 0.0f;
  velocityMax_ = 0.0f;
  velocityMin_ = kMinimumStart;
  velocityHighest_ = -kMinimumStart;
  columnCount_ = 0.0f;
}

}  // namespace sonavi::doppler
