#include "platform/sdl_audio_device.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

namespace sonavi::platform {
namespace {

using doppler::SoundDeviceError;

// The loop plays at up to 20000 frames per second; below this output rate
// SDL is asked for 48000 and converts to the device.
constexpr int kMinOutputRate = 40000;
constexpr int kFallbackRate = 48000;

bool Contains(std::string_view text, std::string_view word) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return std::search(text.begin(), text.end(), word.begin(), word.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

SoundDeviceError ClassifySdlAudioError(std::string_view message, bool subsystemStarted) {
  if (Contains(message, "out of memory")) return SoundDeviceError::kOutOfMemory;
  // The subsystem starts when at least one driver does.
  if (!subsystemStarted) return SoundDeviceError::kNoDriver;
  if (Contains(message, "busy") || Contains(message, "too many open")) return SoundDeviceError::kAllocated;
  if (Contains(message, "no such device") || Contains(message, "no available audio device")) {
    return SoundDeviceError::kNoDriver;
  }
  return SoundDeviceError::kOther;
}

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Open(const SdlAudioOptions& options,
                                                     SoundDeviceError& error) {
  std::shared_ptr<SdlAudioDevice> device(new (std::nothrow) SdlAudioDevice);
  if (!device) {
    error = SoundDeviceError::kOutOfMemory;
    return nullptr;
  }
  // The program, not SDL, decides what SIGINT and SIGTERM do: SDL's own
  // handlers would turn them into quit events nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = ClassifySdlAudioError(SDL_GetError(), false);
    return nullptr;
  }
  device->subsystemStarted = true;

  SDL_AudioSpec preferred{};
  const bool known = SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0;
  int rate = options.rate;
  int allowedChanges = 0;
  if (rate <= 0) {
    if (known) {
      rate = preferred.freq;
    } else {
      rate = kFallbackRate;
      allowedChanges = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;  // let the driver choose its own
    }
  }
  if (rate < kMinOutputRate) {
    rate = kFallbackRate;
    allowedChanges = 0;
  }
  SampleFormat format = SampleFormat::kFloat32;
  if (options.format) {
    format = *options.format;
  } else if (known && !SDL_AUDIO_ISFLOAT(preferred.format)) {
    format = SampleFormat::kInt16;
  }

  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = format == SampleFormat::kFloat32 ? AUDIO_F32SYS : AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = static_cast<Uint16>(std::clamp(options.periodFrames, 64, 8192));
  wanted.callback = &SdlAudioDevice::Callback;
  wanted.userdata = device.get();
  SDL_AudioSpec obtained{};
  device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, allowedChanges);
  if (device->id != 0 && obtained.freq < kMinOutputRate) {
    SDL_CloseAudioDevice(device->id);
    wanted.freq = kFallbackRate;
    device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  }
  if (device->id == 0) {
    error = ClassifySdlAudioError(SDL_GetError(), true);
    return nullptr;
  }

  device->format = format;
  device->mixer.reset(new (std::nothrow) SoundMixer(obtained.freq));
  if (!device->mixer) {
    error = SoundDeviceError::kOutOfMemory;
    return nullptr;
  }
  // The device runs from here on; the loop and the voices start silent.
  SDL_PauseAudioDevice(device->id, 0);
  error = SoundDeviceError::kNone;
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (id != 0) SDL_CloseAudioDevice(id);  // waits for the callback to return
  if (subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::ClaimLoop() {
  if (loopClaimed) return false;
  loopClaimed = true;
  return true;
}

void SDLCALL SdlAudioDevice::Callback(void* userdata, Uint8* stream, int length) {
  auto* device = static_cast<SdlAudioDevice*>(userdata);
  if (device->format == SampleFormat::kFloat32) {
    device->mixer->Render(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
  } else {
    device->mixer->Render(reinterpret_cast<std::int16_t*>(stream),
                          length / static_cast<int>(2 * sizeof(std::int16_t)));
  }
}

}  // namespace sonavi::platform
