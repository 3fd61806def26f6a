/*
 * Decodes a WAV file to stereo floats at the device's rate and moves them into a mixer voice,
 * which is reached only after a successful conversion.
 */
#include "platform/wave_player.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <utility>
#include <vector>

namespace sonavi::platform {

WavePlayResult WavePlayer::PlayWave(const std::string& path) {
  if (!device) return WavePlayResult::kNoDevice;

  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &spec, &data, &length) == nullptr) return WavePlayResult::kUnreadable;

  // SDL_AudioCVT rather than SDL_AudioStream: the stream's flush drops the
  // last 20 ms or so of a resampled sound.
  std::vector<float> frames;
  bool converted = false;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, device->OutputRate()) >=
      0) {
    // The conversion runs in place, so the buffer must hold the source length times len_mult; the
    // extra float covers the division's remainder.
    const std::size_t capacity = static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult);
    frames.resize(capacity / sizeof(float) + 1);
    std::memcpy(frames.data(), data, length);
    cvt.buf = reinterpret_cast<Uint8*>(frames.data());
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) == 0) {
      // Drops the unused capacity and keeps whole left-right pairs: 28 converted bytes are 7
      // floats, cut to 6.
      frames.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(float) / 2 * 2);
      converted = true;
    }
  }
  SDL_FreeWAV(data);
  if (!converted) return WavePlayResult::kUnconvertible;

  return device->Mixer().StartVoice(std::move(frames)) ? WavePlayResult::kStarted
                                                       : WavePlayResult::kNoFreeVoice;
}

}  // namespace sonavi::platform
