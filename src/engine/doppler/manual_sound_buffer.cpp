/*
 * Steps a play position through a looping array of values and, while recording, copies the frames
 * it passes into a vector that TakeRecorded hands out.
 */
#include "doppler/manual_sound_buffer.h"

#include <memory>
#include <utility>

namespace sonavi::doppler {

void ManualSoundBuffer::Write(int offsetBytes, const std::int16_t* data, int count) {
  unsigned index = static_cast<unsigned>(offsetBytes / 2);
  for (int i = 0; i < count; ++i) {
    // The mask wraps the write: after value 65535 comes value 0.
    values[index & (kBytes / 2 - 1)] = data[i];
    ++index;
  }
}

void ManualSoundBuffer::SetPlayPosition(int bytes) {
  positionFrames = (bytes / kBytesPerFrame) & (kFrames - 1);
}

void ManualSoundBuffer::AdvanceFrames(int frames) {
  for (int i = 0; i < frames; ++i) {
    if (recording) {
      // Each frame is two values, so frame 3 reads values 6 and 7.
      const int index = 2 * positionFrames;
      recorded.push_back(playing ? values[static_cast<unsigned>(index)] : std::int16_t{0});
      recorded.push_back(playing ? values[static_cast<unsigned>(index + 1)] : std::int16_t{0});
    }
    if (playing) positionFrames = (positionFrames + 1) & (kFrames - 1);
  }
}

std::vector<std::int16_t> ManualSoundBuffer::TakeRecorded() {
  return std::exchange(recorded, {});
}

std::unique_ptr<SoundBuffer> ManualSoundDeviceFactory::CreateBuffer(SoundBufferFailure& failure) {
  failure = SoundBufferFailure{};
  auto made = std::make_unique<ManualSoundBuffer>();
  // The caller owns the buffer; this pointer only observes it until ReleaseDevice clears it or
  // another buffer replaces it.
  buffer_ = made.get();
  return made;
}

}  // namespace sonavi::doppler
