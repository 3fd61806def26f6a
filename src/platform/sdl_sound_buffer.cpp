/*
 * Stops the shared loop before giving up the claim, so the next owner finds it silent.
 */
#include "platform/sdl_sound_buffer.h"

#include <utility>

namespace sonavi::platform {

SdlSoundBuffer::SdlSoundBuffer(std::shared_ptr<SdlAudioDevice> sharedDevice)
    : device(std::move(sharedDevice)) {}

SdlSoundBuffer::~SdlSoundBuffer() {
  Stop();
  device->ReleaseLoop();
}

}  // namespace sonavi::platform
