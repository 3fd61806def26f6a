#pragma once

// Adds embolic signals into the sample ring just behind the write index.
//
// An embolus is placed so that its first value lands 14 + n values before the
// write index and its last 15 values before it. The display and the sound
// take the ring's values once per main step, from the values that main step
// wrote; an embolus drawn early in a main step would reach back into values
// already taken and be shown and heard only in part (often just its fading
// tail). Such an embolus starts at the first value not yet taken instead, and
// the part of it that then lies at or beyond the write index waits here and
// is added as the following blocks are written.

#include <array>
#include <cstdint>

#include "doppler/sample_ring.h"

namespace sonavi::doppler {

class EmbolusInjection {
 public:
  static constexpr int kEndGap = 15;       // values between the embolus's end and the write index
  static constexpr int kQueueSize = 2048;  // above the longest embolus (1020 values)
  static constexpr int kClipActiveBelow = 30000;

  // Adds n values, each times gain; with clip below 30000 each sum is limited
  // to at most clip. oldestUntaken is the ring index of the first value the
  // display and the sound have not taken yet.
  void Inject(SampleRing& ring, const std::int32_t* values, int n, int oldestUntaken, int gain, int clip);

  // After a block was written: adds the waiting values the ring now holds.
  void Flush(SampleRing& ring, int clip);

  // Values still waiting for the ring.
  int Waiting() const { return count_; }
  // Emboli injected since construction.
  long Injected() const { return injected_; }

 private:
  static void AddAt(SampleRing& ring, int index, std::int64_t value, int clip);

  std::array<std::int64_t, kQueueSize> queue_{};  // by ring index modulo kQueueSize
  int from_ = 0;                                  // ring index of the first waiting value
  int count_ = 0;
  long injected_ = 0;
};

}  // namespace sonavi::doppler
