#pragma once

// Opens the Doppler audio on SDL2 for the audio feed's opening sequence, and
// keeps the device for the WavePlayer.

#include <memory>

#include "doppler/doppler_audio.h"
#include "platform/sdl_audio_device.h"

namespace sonavi::platform {

class SdlSoundDeviceFactory : public doppler::SoundDeviceFactory {
 public:
  explicit SdlSoundDeviceFactory(SdlAudioOptions openOptions = {}) : options(openOptions) {}

  doppler::SoundDeviceError CreateDevice() override;
  // SDL has no cooperation levels.
  bool SetNormalCooperation() override { return true; }
  std::unique_ptr<doppler::SoundBuffer> CreateBuffer(doppler::SoundBufferFailure& failure) override;
  void ReleaseDevice() override { device.reset(); }

  // The open device, or null; the buffer keeps its own share of it.
  std::shared_ptr<SdlAudioDevice> Device() const { return device; }

 private:
  SdlAudioOptions options;
  std::shared_ptr<SdlAudioDevice> device;
};

}  // namespace sonavi::platform
