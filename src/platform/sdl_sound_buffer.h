#pragma once

// The Doppler loop on the SDL2 device: the 131072-byte loop of 16-bit stereo
// that the device's callback plays at the set frequency. All calls come from
// the user-interface thread.

#include <memory>

#include "doppler/sound_buffer.h"
#include "platform/sdl_audio_device.h"

namespace sonavi::platform {

class SdlSoundBuffer : public doppler::SoundBuffer {
 public:
  // The device's loop must have been claimed for this buffer.
  explicit SdlSoundBuffer(std::shared_ptr<SdlAudioDevice> sharedDevice);
  ~SdlSoundBuffer() override;
  SdlSoundBuffer(const SdlSoundBuffer&) = delete;
  SdlSoundBuffer& operator=(const SdlSoundBuffer&) = delete;

  void Write(int offsetBytes, const std::int16_t* data, int count) override {
    device->Mixer().WriteLoop(offsetBytes, data, count);
  }
  void Play() override { device->Mixer().SetLoopPlaying(true); }
  void Stop() override { device->Mixer().SetLoopPlaying(false); }
  bool IsPlaying() const override { return device->Mixer().LoopPlaying(); }
  void SetPlayPosition(int bytes) override { device->Mixer().SetLoopPosition(bytes); }
  int PlayPosition() const override { return device->Mixer().LoopPosition(); }
  void SetFrequency(int framesPerSecond) override { device->Mixer().SetLoopFrequency(framesPerSecond); }
  bool DeviceLost() const override { return device->Lost(); }

 private:
  std::shared_ptr<SdlAudioDevice> device;
};

}  // namespace sonavi::platform
