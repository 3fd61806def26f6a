#include "doppler/embolus_injection.h"

#include <algorithm>

namespace sonavi::doppler {

namespace {

constexpr int kQueueMask = EmbolusInjection::kQueueSize - 1;
constexpr int kHalfRing = SampleRing::kSize / 2;

// How far index lies behind the write index (1 = the value just written);
// 0 or more than half the ring: at or ahead of it.
int Behind(const SampleRing& ring, int index) {
  const int d = (ring.writeIndex - index) & SampleRing::kIndexMask;
  return d > kHalfRing ? 0 : d;
}

}  // namespace

void EmbolusInjection::AddAt(SampleRing& ring, int index, std::int64_t value, int clip) {
  std::int16_t& slot = ring.values[static_cast<unsigned>(index) & SampleRing::kIndexMask];
  std::int64_t v = slot + value;
  if (clip < kClipActiveBelow && v > clip) v = clip;
  // Stored as 16 bits: louder sums wrap, as every 16-bit product of the chain does.
  slot = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

void EmbolusInjection::Inject(SampleRing& ring, const std::int32_t* values, int n, int oldestUntaken,
                              int gain, int clip) {
  if (n <= 0) return;
  n = std::min(n, kQueueSize - kEndGap);
  ++injected_;
  int start = ring.writeIndex - kEndGap + 1 - n;
  const int untaken = Behind(ring, oldestUntaken);
  if (untaken > 0 && Behind(ring, start) > untaken) start = oldestUntaken;
  if (count_ == 0) from_ = ring.writeIndex;
  for (int i = 0; i < n; ++i) {
    const int index = (start + i) & SampleRing::kIndexMask;
    const std::int64_t v = static_cast<std::int64_t>(values[i]) * gain;
    if (Behind(ring, index) > 0) {
      AddAt(ring, index, v, clip);
      continue;
    }
    // At or beyond the write index: waits for its block.
    const int offset = (index - from_) & SampleRing::kIndexMask;
    if (offset >= kQueueSize) break;
    queue_[static_cast<unsigned>(index & kQueueMask)] += v;
    count_ = std::max(count_, offset + 1);
  }
}

void EmbolusInjection::Flush(SampleRing& ring, int clip) {
  if (count_ == 0) return;
  const int written = (ring.writeIndex - from_) & SampleRing::kIndexMask;
  const int k = std::min(count_, written);
  for (int j = 0; j < k; ++j) {
    const int index = (from_ + j) & SampleRing::kIndexMask;
    std::int64_t& v = queue_[static_cast<unsigned>(index & kQueueMask)];
    AddAt(ring, index, v, clip);
    v = 0;
  }
  from_ = (from_ + k) & SampleRing::kIndexMask;
  count_ -= k;
}

}  // namespace sonavi::doppler
