#pragma once

// Plays a WAV file once, asynchronously, mixed over the Doppler loop on the
// same SDL2 device. The file is read and converted to the device's rate on
// the calling (user-interface) thread; the device only mixes it.

#include <memory>
#include <string>
#include <utility>

#include "platform/sdl_audio_device.h"

namespace sonavi::platform {

enum class WavePlayResult {
  kStarted,
  kNoDevice,       // the sound device could not be opened
  kUnreadable,     // missing, unreadable or not a WAV file
  kUnconvertible,  // a WAV format SDL cannot convert
  kNoFreeVoice,    // every voice is still playing
};

class WavePlayer {
 public:
  // device may be null: every play then reports kNoDevice.
  explicit WavePlayer(std::shared_ptr<SdlAudioDevice> sharedDevice) : device(std::move(sharedDevice)) {}

  WavePlayResult PlayWave(const std::string& path);

 private:
  std::shared_ptr<SdlAudioDevice> device;
};

}  // namespace sonavi::platform
