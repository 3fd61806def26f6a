#pragma once

// The looping sound buffer the Doppler audio, the main step's audio control
// and the demonstration tones play through: 131072 bytes of 16-bit signed
// stereo PCM (left = quadrature, right = in-phase), 4 bytes per frame, played
// as a loop at an adjustable frame rate. Implemented on SDL2 by the platform
// layer and by a manual-clock double in tests.

#include <cstdint>

namespace sonavi::doppler {

class SoundBuffer {
 public:
  static constexpr int kBytes = 131072;
  static constexpr int kBytesPerFrame = 4;

  virtual ~SoundBuffer() = default;

  // Lock, write and unlock: count 16-bit values from data at the byte
  // offset (even, 0..131071), continuing at the start of the buffer when the
  // region wraps past its end.
  virtual void Write(int offsetBytes, const std::int16_t* data, int count) = 0;
  // Play as a loop from the current position.
  virtual void Play() = 0;
  // Stop; the play position stays where it was.
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  // Play position in bytes, 0..131071; it advances 4 bytes per frame at the
  // set frequency while playing.
  virtual void SetPlayPosition(int bytes) = 0;
  virtual int PlayPosition() const = 0;
  // Frames per second; the callers keep it within 2000..20000.
  virtual void SetFrequency(int framesPerSecond) = 0;
  // True once the device behind the buffer is gone (unplugged, or the sound
  // server went away); the buffer then plays nothing again and is to be
  // replaced by a new one.
  virtual bool DeviceLost() const { return false; }
};

}  // namespace sonavi::doppler
