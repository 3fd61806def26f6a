/*
 * Builds each output block in a fixed order: the loop overwrites the buffer, the voices add to it,
 * and the sum is clamped to -1..1. Loop position and play flag share one atomic word, so neither
 * thread can see or leave them half updated. A voice slot goes from free to playing to finished
 * and back to free, and its state decides which thread may touch its samples.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sonavi::platform {
namespace {

// Splits the 32-bit fraction: the top 9 bits pick a kernel row, the low 23 bits weigh that row
// against the next.
constexpr int kWeightBits = 32 - SincKernel::kPhaseBits;
constexpr std::uint32_t kWeightMask = (1u << kWeightBits) - 1;
constexpr float kWeightScale = 1.0f / static_cast<float>(1u << kWeightBits);
constexpr float kValueScale = 1.0f / 32768.0f;

}  // namespace

SoundMixer::SoundMixer(int rate) : outputRate(rate) {
  for (std::atomic<std::int16_t>& value : loop) value.store(0, std::memory_order_relaxed);
}

SoundMixer::~SoundMixer() = default;

void SoundMixer::WriteLoop(int offsetBytes, const std::int16_t* data, int count) {
  // Counts 16-bit values, not bytes. The mask wraps a write past the end: offset 131070 gives
  // index 65535, and the following value lands at 0.
  unsigned index = static_cast<unsigned>(offsetBytes) / 2;
  for (int i = 0; i < count; ++i) {
    loop[index & (kLoopBytes / 2 - 1)].store(data[i], std::memory_order_relaxed);
    ++index;
  }
}

void SoundMixer::SetLoopPlaying(bool on) {
  if (on) {
    loopState.fetch_or(kPlayingBit, std::memory_order_acq_rel);
  } else {
    loopState.fetch_and(~kPlayingBit, std::memory_order_acq_rel);
  }
}

void SoundMixer::SetLoopPosition(int bytes) {
  const auto frame = static_cast<std::uint64_t>(static_cast<unsigned>(bytes) / 4 % kLoopFrames);
  std::uint64_t state = loopState.load(std::memory_order_relaxed);
  // Retried because the audio thread may advance the word in between; a failed exchange reloads
  // state, so the current play bit is kept. The fraction restarts at zero.
  while (!loopState.compare_exchange_weak(state, (state & kPlayingBit) | (frame << kFractionBits),
                                          std::memory_order_acq_rel, std::memory_order_relaxed)) {
  }
}

int SoundMixer::LoopPosition() const {
  return static_cast<int>((loopState.load(std::memory_order_acquire) & kPositionMask) >> kFractionBits) * 4;
}

bool SoundMixer::StartVoice(std::vector<float> frames) {
  ReclaimFinishedVoices();
  for (WaveVoice& voice : voices) {
    if (voice.state.load(std::memory_order_acquire) != WaveVoice::kFree) continue;
    // Frames and cursor are set before the release store, so an audio thread that sees kPlaying
    // sees them too.
    voice.frames = std::move(frames);
    voice.cursorFrames = 0;
    voice.state.store(WaveVoice::kPlaying, std::memory_order_release);
    return true;
  }
  return false;
}

void SoundMixer::ReclaimFinishedVoices() {
  for (WaveVoice& voice : voices) {
    if (voice.state.load(std::memory_order_acquire) != WaveVoice::kFinished) continue;
    std::vector<float>().swap(voice.frames);  // freed here, never on the audio thread
    voice.state.store(WaveVoice::kFree, std::memory_order_relaxed);
  }
}

void SoundMixer::Render(float* out, int frames) {
  for (int done = 0; done < frames; done += kBlockFrames) {
    RenderBlock(out + 2 * done, std::min(kBlockFrames, frames - done));
  }
}

void SoundMixer::Render(std::int16_t* out, int frames) {
  float block[2 * kBlockFrames];
  for (int done = 0; done < frames; done += kBlockFrames) {
    const int count = std::min(kBlockFrames, frames - done);
    RenderBlock(block, count);
    for (int i = 0; i < 2 * count; ++i) {
      // Full scale 1.0 becomes 32768, one above the 16-bit range, so the clamp must come before
      // the narrowing.
      out[2 * done + i] =
          static_cast<std::int16_t>(std::lrint(std::clamp(block[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
  }
}

void SoundMixer::RenderBlock(float* out, int frames) {
  RenderLoop(out, frames);
  MixVoices(out, frames);
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SoundMixer::RenderLoop(float* out, int frames) {
  const std::uint64_t start = loopState.load(std::memory_order_acquire);
  if ((start & kPlayingBit) == 0) {
    std::fill(out, out + 2 * frames, 0.0f);
    return;
  }
  const auto frequency = static_cast<std::uint64_t>(loopFrequency.load(std::memory_order_relaxed));
  // Loop frames per output frame, 32 fraction bits.
  const std::uint64_t step = (frequency << kFractionBits) / static_cast<std::uint64_t>(outputRate);

  std::uint64_t p = start & kPositionMask;
  float taps[SincKernel::kTaps];
  for (int n = 0; n < frames; ++n) {
    const auto frame = static_cast<int>(p >> kFractionBits);
    const auto fraction = static_cast<std::uint32_t>(p);
    const float* below = kernel.Row(static_cast<int>(fraction >> kWeightBits));
    // For the last phase, 511, this is row 512, the table's extra row.
    const float* above = below + SincKernel::kTaps;
    const float weight = static_cast<float>(fraction & kWeightMask) * kWeightScale;
    for (int k = 0; k < SincKernel::kTaps; ++k) taps[k] = below[k] + weight * (above[k] - below[k]);

    float left = 0.0f;
    float right = 0.0f;
    // At frame 0 this is -15, which the mask below turns into 32753, so the filter reads across
    // the join of the loop.
    const int first = frame - SincKernel::kCentreTap;
    for (int k = 0; k < SincKernel::kTaps; ++k) {
      const unsigned index = static_cast<unsigned>((first + k) & (kLoopFrames - 1)) * 2;
      left += taps[k] * loop[index].load(std::memory_order_relaxed);
      right += taps[k] * loop[index + 1].load(std::memory_order_relaxed);
    }
    out[2 * n] = left * kValueScale;
    out[2 * n + 1] = right * kValueScale;
    // At 8192 loop frames per second and 48000 output, step is about 0.17 frame. The mask wraps at
    // the loop's end and keeps p clear of the play bit.
    p = (p + step) & kPositionMask;
  }
  // Fails when the user-interface thread stopped the loop or set a position
  // meanwhile; its word then stands.
  std::uint64_t expected = start;
  loopState.compare_exchange_strong(expected, kPlayingBit | p, std::memory_order_acq_rel,
                                    std::memory_order_relaxed);
}

void SoundMixer::MixVoices(float* out, int frames) {
  for (WaveVoice& voice : voices) {
    if (voice.state.load(std::memory_order_acquire) != WaveVoice::kPlaying) continue;
    const int total = static_cast<int>(voice.frames.size() / 2);
    // A voice ending in this block adds just what remains: of 300 frames in blocks of 256, the
    // second pass adds 44 and marks it finished.
    const int count = std::min(frames, total - voice.cursorFrames);
    const float* source = voice.frames.data() + 2 * voice.cursorFrames;
    for (int i = 0; i < 2 * count; ++i) out[i] += source[i];
    voice.cursorFrames += count;
    if (voice.cursorFrames >= total) voice.state.store(WaveVoice::kFinished, std::memory_order_release);
  }
}

}  // namespace sonavi::platform
