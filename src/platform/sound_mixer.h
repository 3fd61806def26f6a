#pragma once

// What the sound device's callback plays: the 131072-byte loop of 16-bit
// stereo, read at its set frequency through the windowed-sinc kernel and
// resampled to the output rate, plus up to four one-shot voices mixed on
// top. Knows nothing of SDL, so a benchmark can drive it without a device.
//
// Threads: the loop contents, its state and the voices are written by the
// user-interface thread; Render runs on the audio thread. No locks, and
// Render allocates nothing.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/sinc_kernel.h"
#include "platform/wave_voice.h"

namespace sonavi::platform {

class SoundMixer {
 public:
  static constexpr int kLoopBytes = 131072;
  static constexpr int kLoopFrames = kLoopBytes / 4;
  static constexpr int kVoiceCount = 4;

  explicit SoundMixer(int rate);
  ~SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  int OutputRate() const { return outputRate; }

  // The loop (user-interface thread).
  void WriteLoop(int offsetBytes, const std::int16_t* data, int count);
  void SetLoopPlaying(bool on);
  bool LoopPlaying() const { return (loopState.load(std::memory_order_acquire) & kPlayingBit) != 0; }
  void SetLoopPosition(int bytes);
  int LoopPosition() const;
  void SetLoopFrequency(int framesPerSecond) {
    loopFrequency.store(framesPerSecond, std::memory_order_relaxed);
  }
  int LoopFrequency() const { return loopFrequency.load(std::memory_order_relaxed); }

  // Plays interleaved stereo frames at the output rate once; false when every
  // voice is busy (user-interface thread).
  bool StartVoice(std::vector<float> frames);

  // The callback's work (audio thread): frames of interleaved stereo.
  void Render(float* out, int frames);
  void Render(std::int16_t* out, int frames);

 private:
  static constexpr int kBlockFrames = 256;  // rendered per pass into a stack block
  static constexpr int kFractionBits = 32;
  static constexpr std::uint64_t kPositionMask = (std::uint64_t{kLoopFrames} << kFractionBits) - 1;
  static constexpr std::uint64_t kPlayingBit = std::uint64_t{1} << 63;

  void RenderBlock(float* out, int frames);
  void RenderLoop(float* out, int frames);
  void MixVoices(float* out, int frames);
  void ReclaimFinishedVoices();

  const int outputRate;
  SincKernel kernel;
  // Interleaved left (quadrature) and right (in-phase) values.
  std::array<std::atomic<std::int16_t>, kLoopBytes / 2> loop;
  // The play position in frames from the loop start with 32 fraction bits,
  // and kPlayingBit. One word, so that a stop or a new position from the
  // user-interface thread always wins over the advance of a period that the
  // audio thread was rendering at the time: after Stop the position stays.
  std::atomic<std::uint64_t> loopState{0};
  std::atomic<int> loopFrequency{8192};
  std::array<WaveVoice, kVoiceCount> voices;
};

}  // namespace sonavi::platform
