#pragma once

// A sound buffer whose clock runs only when told: the play position moves by
// AdvanceFrames, never by itself. For tests and for the headless runner,
// which can record what the loop played and write it out as sound.

#include <array>
#include <cstdint>
#include <vector>

#include "doppler/doppler_audio.h"
#include "doppler/sound_buffer.h"

namespace sonavi::doppler {

class ManualSoundBuffer : public SoundBuffer {
 public:
  static constexpr int kFrames = kBytes / kBytesPerFrame;

  void Write(int offsetBytes, const std::int16_t* data, int count) override;
  void Play() override { playing = true; }
  void Stop() override { playing = false; }
  bool IsPlaying() const override { return playing; }
  void SetPlayPosition(int bytes) override;
  int PlayPosition() const override { return positionFrames * kBytesPerFrame; }
  void SetFrequency(int framesPerSecond) override { frequency = framesPerSecond; }
  bool DeviceLost() const override { return deviceLost; }

  // Lets frames of device time pass: while playing the position advances,
  // wrapping at the end of the loop; while stopped it stays.
  void AdvanceFrames(int frames);
  int Frequency() const { return frequency; }
  // Simulates the device going away: from then on it reports itself lost.
  void LoseDevice() { deviceLost = true; }

  // The 16-bit value at a value index (offset in bytes / 2), 0..65535.
  std::int16_t ValueAt(int valueIndex) const {
    return values[static_cast<unsigned>(valueIndex) & (kBytes / 2 - 1)];
  }

  // Recording of the device output, interleaved left and right values, off
  // until enabled. Frames that pass while stopped record as silence.
  void EnableRecording(bool on) { recording = on; }
  const std::vector<std::int16_t>& Recorded() const { return recorded; }
  std::vector<std::int16_t> TakeRecorded();

 private:
  std::array<std::int16_t, kBytes / 2> values{};
  int positionFrames = 0;
  int frequency = 8192;  // frames per second; the nominal rate of a new buffer
  bool playing = false;
  bool recording = false;
  bool deviceLost = false;
  std::vector<std::int16_t> recorded;
};

// A sound system that hands out one ManualSoundBuffer at a time, which stays
// reachable through buffer() while the audio output holds it. It opens
// unless made unavailable, which simulates a device that is gone.
class ManualSoundDeviceFactory : public SoundDeviceFactory {
 public:
  SoundDeviceError CreateDevice() override {
    ++openAttempts_;
    return available_ ? SoundDeviceError::kNone : SoundDeviceError::kNoDriver;
  }
  bool SetNormalCooperation() override { return true; }
  std::unique_ptr<SoundBuffer> CreateBuffer(SoundBufferFailure& failure) override;
  // Called once a lost buffer is destroyed: buffer() is null until the next.
  void ReleaseDevice() override { buffer_ = nullptr; }
  ManualSoundBuffer* buffer() const { return buffer_; }
  void SetAvailable(bool on) { available_ = on; }
  int OpenAttempts() const { return openAttempts_; }

 private:
  ManualSoundBuffer* buffer_ = nullptr;
  bool available_ = true;
  int openAttempts_ = 0;
};

}  // namespace sonavi::doppler
