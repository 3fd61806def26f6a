#include "platform/sdl_sound_device_factory.h"

#include <new>

#include "platform/sdl_sound_buffer.h"

namespace sonavi::platform {
namespace {

// SDL reports failures as -1 and has no error numbers of its own.
constexpr int kSdlErrorNumber = -1;

}  // namespace

doppler::SoundDeviceError SdlSoundDeviceFactory::CreateDevice() {
  // A lost device stays stopped for good: drop this share of it (a holder
  // of another share closes it when done) and open a new one.
  if (device && device->Lost()) device.reset();
  if (device) return doppler::SoundDeviceError::kNone;
  doppler::SoundDeviceError error = doppler::SoundDeviceError::kNone;
  device = SdlAudioDevice::Open(options, error);
  return error;
}

std::unique_ptr<doppler::SoundBuffer> SdlSoundDeviceFactory::CreateBuffer(
    doppler::SoundBufferFailure& failure) {
  if (!device) {
    failure = {doppler::SoundBufferError::kUninitialized, kSdlErrorNumber};
    return nullptr;
  }
  if (!device->ClaimLoop()) {
    failure = {doppler::SoundBufferError::kAllocated, kSdlErrorNumber};
    return nullptr;
  }
  std::unique_ptr<doppler::SoundBuffer> buffer(new (std::nothrow) SdlSoundBuffer(device));
  if (!buffer) {
    device->ReleaseLoop();
    failure = {doppler::SoundBufferError::kOutOfMemory, kSdlErrorNumber};
  }
  return buffer;
}

}  // namespace sonavi::platform
