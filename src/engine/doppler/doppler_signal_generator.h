#pragma once

// DopplerSignalGenerator: synthesises the complex baseband Doppler signal of
// the sample volume from the model's segment velocities: one sinusoid per
// Doppler bin with amplitudes following the velocity distribution of up to
// three insonated segments, turbulence or a musical murmur, background noise,
// and, separately, embolic signals (HITS).
//
// [SECTION] Sample-volume slots and statistics
// [SECTION] The generator
//
// One call of GenerateDopplerSamples is one model sub-step: PRF / 100 complex
// samples (10 ms) at the PRF as sample rate. All per-sample arithmetic is
// integer and wraps in 32 bits; every random number comes from the model's
// shared generator, in a fixed order, so that a run repeats bit for bit.

#include <array>
#include <cstdint>

#include "doppler/embolus_injection.h"
#include "model/circulation_model.h"

namespace sonavi::doppler {

// [SECTION] Sample-volume slots and statistics

// Where the sample volume lies in the vessel network.
struct SampleVolumeSlot {
  int segment = -1;            // vessel network code, -1 = empty
  float cosine = 1.0f;         // of the insonation angle
  float depthFraction = 0.0f;  // share of the sample volume in the segment: amplitude weight
  float position = 0.5f;       // position within the segment: turbulence weight
};

using SampleVolumeSlots = std::array<SampleVolumeSlot, 4>;

// The true peak velocity (cm/s, the largest angle-corrected velocity of the
// synthesised vessels) of every call since the last reset.
struct TruePeakStatistics {
  float sum = 0.0f;
  int count = 0;
  float maximum = 0.0f;
  float minimum = 2000.0f;
};

// [SECTION] The generator

class DopplerSignalGenerator final : public model::DopplerSampleSource {
 public:
  static constexpr int kBins = 128;                             // component frequencies and time indices
  static constexpr int kPoolSize = 34816;                       // random and noise pool values
  static constexpr int kMaxCount = 256;                         // ring values per call
  static constexpr int kMaxSamples = (kMaxCount + 31) / 2 + 1;  // complex samples synthesised per call
  static constexpr int kMaxVesselBins = 120;
  static constexpr int kMaxEmbolusValues = 1020;         // 510 complex samples
  static constexpr float kTurbulenceThreshold = 140.0f;  // cm/s of raw segment speed

  // Reads the model's velocities and Doppler inputs, writes its
  // insonated-segment record and draws from its shared random generator.
  explicit DopplerSignalGenerator(model::CirculationModel& model);

  // Table set-up, part of the model's initialisation (random pools, noise,
  // component tables, phases, profile tables).
  void InitDopplerTables() override;

  // Writes count values (Q, I, Q, I ...; 16-bit signal values in 32-bit
  // integers) and returns count. count is the column step: even, 16..256;
  // larger counts are cut to 256.
  int GenerateDopplerSamples(std::int32_t* out, int count) override;

  // Takes a copy of the four slots; updates the dominant slot, the occupied
  // count and the model's insonated-segment record. The caller's slots are
  // not changed.
  void SetSampleVolume(const SampleVolumeSlots& slots);

  // One embolic signal of n / 2 complex samples as n values (I, Q ...; at
  // most kMaxEmbolusValues); 0 when no embolus applies.
  int GenerateEmbolus(std::int32_t* out, bool speedUpOn);

  // Where the context adds the emboli into the sample ring; it keeps the part
  // of an embolus that waits for the next blocks.
  EmbolusInjection& Injection() { return injection_; }
  const EmbolusInjection& Injection() const { return injection_; }

  // Refills the noise pool (on) or clears it; the flag is the model's
  // dopplerNoise.
  void SetDopplerNoise(bool on);
  bool DopplerNoise() const { return model_.dopplerNoise; }

  // ---- State read by the model, the context and the panels ----
  const TruePeakStatistics& TruePeak() const { return truePeak_; }
  void ResetTruePeak() { truePeak_ = TruePeakStatistics{}; }
  int FastestSegment() const { return fastestSegment_; }
  int OccupiedSlots() const { return occupiedSlots_; }
  const SampleVolumeSlot& Slot(int i) const { return slots_[static_cast<std::size_t>(i & 3)]; }
  int DominantSegment() const { return dominantSegment_; }
  float DominantCosine() const { return dominantCosine_; }
  bool Enabled() const { return enabled_; }

  // ---- Synthesis state, for inspection ----
  int VesselBins(int vessel) const { return vesselBins_[static_cast<std::size_t>(vessel)]; }
  bool VesselReverse(int vessel) const { return reverse_[static_cast<std::size_t>(vessel)]; }
  int TurbulentBins() const { return turbulentBins_; }
  int TurbulenceWidth() const { return turbulenceWidth_; }
  bool Musical() const { return musical_; }
  int HoldCounter() const { return holdCounter_; }
  int TimeIndex() const { return timeIndex_; }
  int NoiseIndex() const { return noiseIndex_; }
  int TurbulenceEntry(int i) const { return turbulence_[static_cast<std::size_t>(i)]; }
  int ProfileEntry(int vessel, int i) const {
    return profiles_[static_cast<std::size_t>(vessel)][static_cast<std::size_t>(i)];
  }
  // cos[t][b] and sin[t][b]: trunc(512 cos(2 pi b t / 128)) and the sine.
  int ComponentCos(int t, int b) const { return cosColumns_[ColumnIndex(b, t)]; }
  int ComponentSin(int t, int b) const { return sinColumns_[ColumnIndex(b, t)]; }
  int RandomPoolValue(int i) const { return randomPool_[static_cast<std::size_t>(i)]; }
  int NoisePoolValue(int i) const { return noisePool_[static_cast<std::size_t>(i)]; }

  // The summing loop in plain C++ instead of the SSE2 one (x86-64). The
  // output is the same to the bit; for tests and speed comparisons.
  void SetPortableSynthesis(bool on) { portableSynthesis_ = on; }

 private:
  EmbolusInjection injection_;
  // The component tables are stored by bin: column b holds cos[t][b] for
  // t = 0..127 and then repeats its start, so that the kMaxSamples rows a
  // call reads from any start row lie in order in memory.
  static constexpr int kColumnLength = 272;  // >= 127 + kMaxSamples, a multiple of 16
  static std::size_t ColumnIndex(int b, int t) {
    return static_cast<std::size_t>(b) * kColumnLength + static_cast<std::size_t>(t);
  }

  // One bin's share of a call: its column slices from the call's start row
  // and its weight split into 16-bit halves.
  struct Term {
    const std::int16_t* cosColumn;
    const std::int16_t* sinColumn;
    std::int16_t low;
    std::int16_t high;
  };
  static Term MakeTerm(const std::int16_t* cosColumn, const std::int16_t* sinColumn, std::uint32_t w);
  // The terms of one sum, those whose weight has a high half and those
  // without one, each list in whole groups of four once padded.
  struct TermSet {
    std::array<Term, kBins + 3> full;
    std::array<Term, kBins + 3> lowOnly;
    int fullCount = 0;
    int lowOnlyCount = 0;
    void Add(const Term& term);
    void Pad(const std::int16_t* silentColumn);
  };
  static void SumTermsPortable(const TermSet& set, const std::int16_t* Term::*column, int sampleCount,
                               std::uint32_t* out);
  static void AddFourTerms(const Term* group, const std::int16_t* Term::*column, int sampleCount,
                           std::uint32_t* low, std::uint16_t* high);
  static void SumTermsSimd(const TermSet& set, const std::int16_t* Term::*column, int sampleCount,
                           std::uint32_t* out);

  struct ProfileRequest {
    bool build;
    float shape;
    float amplitude;
    int bins;
  };

  float SegmentVelocity(int code) const;
  void BuildVelocityProfiles(const std::array<ProfileRequest, 3>& requests);
  void UpdateTurbulence(float speed, int slot, int strength);
  void FillTurbulence(float strength, int width);
  void FillMurmur(float strength, int bin);
  void SynthesiseSums(int sampleCount);

  model::CirculationModel& model_;

  std::array<SampleVolumeSlot, 4> slots_{};
  int dominantSegment_ = 0;
  float dominantCosine_ = 0.0f;
  int occupiedSlots_ = 0;
  bool enabled_ = false;
  bool portableSynthesis_ = false;

  std::array<std::int16_t, kBins * kColumnLength> cosColumns_{};
  std::array<std::int16_t, kBins * kColumnLength> sinColumns_{};
  std::array<std::int16_t, kPoolSize> randomPool_{};
  std::array<std::int16_t, kPoolSize> noisePool_{};
  std::array<int, kBins> amplitude_{};
  std::array<std::uint16_t, kBins> phase_{};
  std::array<std::array<int, kBins>, 3> profiles_{};
  std::array<int, kBins> turbulence_{};

  std::array<int, 3> vesselBins_{};
  std::array<bool, 3> reverse_{};  // flow away from the probe
  int turbulenceWidth_ = 0;
  int turbulentBins_ = 0;
  bool musical_ = false;
  int holdCounter_ = 5;
  int timeIndex_ = 0;
  int noiseIndex_ = 0;
  std::int32_t lastI_ = 0, lastQ_ = 0;
  // The I and Q sums of the samples of the last call (32-bit wrap-around).
  std::array<std::uint32_t, kMaxSamples> sumI_{}, sumQ_{};

  TruePeakStatistics truePeak_;
  int fastestSegment_ = -1;
};

}  // namespace sonavi::doppler
