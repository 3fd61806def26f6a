#pragma once

// The one SDL2 sound device of the program: opened at the device's own rate
// and sample format (32-bit float or 16-bit), always running; its callback
// plays the SoundMixer. The Doppler loop (SdlSoundBuffer) and the one-shot
// sounds (WavePlayer) share it and keep it open while either exists.

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string_view>

#include "doppler/doppler_audio.h"
#include "platform/sound_mixer.h"

namespace sonavi::platform {

enum class SampleFormat { kFloat32, kInt16 };

struct SdlAudioOptions {
  int rate = 0;                        // frames per second; 0 = the device's own
  std::optional<SampleFormat> format;  // none = as the device prefers
  int periodFrames = 512;              // frames per callback
};

// Maps SDL's error text after a failed start of the audio subsystem
// (subsystemStarted false) or of the device onto an error kind.
doppler::SoundDeviceError ClassifySdlAudioError(std::string_view message, bool subsystemStarted);

class SdlAudioDevice {
 public:
  // Starts SDL's audio subsystem and the device; null with error set on failure.
  static std::shared_ptr<SdlAudioDevice> Open(const SdlAudioOptions& options,
                                              doppler::SoundDeviceError& error);
  ~SdlAudioDevice();
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  SoundMixer& Mixer() { return *mixer; }
  int OutputRate() const { return mixer->OutputRate(); }
  SampleFormat Format() const { return format; }

  // True once SDL has given the device up (removed, or its server gone):
  // a lost device stays stopped and is replaced by opening a new one.
  bool Lost() const { return id == 0 || SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED; }

  // The loop has one owner at a time (user-interface thread).
  bool ClaimLoop();
  void ReleaseLoop() { loopClaimed = false; }

 private:
  SdlAudioDevice() = default;
  static void SDLCALL Callback(void* userdata, Uint8* stream, int length);

  SDL_AudioDeviceID id = 0;
  bool subsystemStarted = false;
  SampleFormat format = SampleFormat::kFloat32;
  std::unique_ptr<SoundMixer> mixer;  // set before the device is unpaused
  bool loopClaimed = false;
};

}  // namespace sonavi::platform
