#pragma once

// The Doppler audio feed: plays the sample ring as a stereo stream through the
// looping sound buffer (quadrature left, in-phase right, at the PRF), and
// paces the simulation by the buffer's play position. Everything here runs on
// the user-interface thread; the buffer's own playback thread only reads the
// region behind the write position.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doppler/sample_ring.h"
#include "doppler/sound_buffer.h"

namespace sonavi::doppler {

// Message texts of a failed opening.
inline constexpr std::string_view kAudioErrorCaption = " Audio System Error";
inline constexpr std::string_view kAudioAlreadyAllocatedText = "Audio Driver already Allocated";
inline constexpr std::string_view kAudioDriverNotFoundText = "Audio Driver Not Found";
inline constexpr std::string_view kAudioInsufficientMemoryText = "Insufficient Audio Memory";
inline constexpr std::string_view kAudioCannotBeSharedText = "Audio Driver cannot be shared";
inline constexpr std::string_view kAudioCouldNotInitializeText = "Could not Initialize";
inline constexpr std::string_view kAudioCooperationFailedText = "Audio Cooperation Failed";
inline constexpr std::string_view kAudioBufferFailureText = "Audio Buffer Failure";
inline constexpr std::string_view kBufferUnsupportedText = "Unsupported on Sound system";
inline constexpr std::string_view kBufferNoAggregationText = "No aggregation";
inline constexpr std::string_view kBufferOutOfMemoryText = "Out of Memory";
inline constexpr std::string_view kBufferInvalidParameterText = "Invalid parameter in allocating buffer";
inline constexpr std::string_view kBufferAlreadyAllocatedText = "Already Allocated";
inline constexpr std::string_view kBufferControlUnavailableText = "control unavailable";
inline constexpr std::string_view kBufferInvalidCallText = "Invalid call";
inline constexpr std::string_view kBufferBadFormatText = "Bad Format of Buffer";
inline constexpr std::string_view kBufferUninitializedText = "DirectSound Uninitialized";
inline constexpr std::string_view kBufferTooSmallText = "Buffer too small";
inline constexpr std::string_view kBufferVersionRequiredText = "Direct Sound 8 required";

// Why the sound system could not create its device.
enum class SoundDeviceError { kNone, kNoDriver, kOutOfMemory, kAllocated, kNoAggregation, kOther };

// Why the sound system could not create the looping buffer.
enum class SoundBufferError {
  kNone,
  kUnsupported,
  kNoAggregation,
  kOutOfMemory,
  kInvalidParameter,
  kAllocated,
  kControlUnavailable,
  kInvalidCall,
  kBadFormat,
  kUninitialized,
  kBufferTooSmall,
  kVersionRequired,
  kOther,  // the message then ends after the number
};

struct SoundBufferFailure {
  SoundBufferError kind = SoundBufferError::kNone;
  int number = 0;  // the sound system's own error number, shown in decimal
};

// The sound system as the opening sequence sees it; the platform layer
// implements it on SDL2, tests with fakes that fail on demand.
class SoundDeviceFactory {
 public:
  virtual ~SoundDeviceFactory() = default;
  virtual SoundDeviceError CreateDevice() = 0;
  virtual bool SetNormalCooperation() = 0;
  // 131072 bytes of 16-bit stereo, looping; null on failure, with failure set.
  // The buffer keeps whatever of the device it needs until it is destroyed.
  virtual std::unique_ptr<SoundBuffer> CreateBuffer(SoundBufferFailure& failure) = 0;
  // Called only after a failed cooperation or buffer step, and after the
  // buffer of a lost device was destroyed (the next CreateDevice opens anew).
  virtual void ReleaseDevice() = 0;
};

// A failed opening, for the caller to show in a warning box.
struct AudioOpenError {
  std::string_view caption;
  std::string text;
};

// What the main step hands to the audio control after each step.
struct AudioControlInputs {
  int volumePosition = 50;  // AUDIO slider, 0..100
  int audioRate = 7000;     // Hz: the instrument's PRF
  bool speedUp = false;
  bool frozen = false;
  bool replay = false;  // the instrument replays while frozen: playback goes on
};

class DopplerAudio {
 public:
  static constexpr int kMaxFeedValues = 4096;
  static constexpr int kStartWriteBytes = 2048;
  static constexpr int kDefaultRate = 7000;
  static constexpr int kMinRate = 2000;
  static constexpr int kMaxRate = 20000;
  static constexpr int kMinLagBytes = 4000;
  static constexpr int kMaxLagBytes = 60000;
  static constexpr int kToneValues = SoundBuffer::kBytes / 2;
  // Feeds (one per main step that made samples) between two attempts to
  // reopen a lost device: about two seconds of a run paced by the 80 ms
  // timer, so a device that stays away costs an attempt now and then, never
  // a busy retry.
  static constexpr int kReopenIntervalFeeds = 30;

  // Creates device and buffer; on failure audio stays unavailable and the
  // returned message is for the caller to show.
  std::optional<AudioOpenError> OpenDopplerAudio(SoundDeviceFactory& soundFactory);
  // Sends what the ring gained since the last feed (at most the newest 4096
  // values) to the buffer and raises or clears the extra-step request.
  // A buffer whose device is lost is closed here, and audio is unavailable
  // (the caller paces itself) until a reopen through the factory of the last
  // opening succeeds; playback then resumes at the last rate and play state.
  void FeedDopplerAudio(const SampleRing& ring);
  // Releases buffer and device; audio is unavailable afterwards.
  void CloseDopplerAudio();

  // The main step's audio control, once after every main step.
  void ApplyAudioControl(const AudioControlInputs& inputs);
  // Looping playback from the current position; nothing without audio.
  void StartPlayback();
  void StopPlayback();
  // Demonstration tone: amplitude x sin(i x f / 2000) over the first
  // 1000000 / f values, silence after, written over the whole buffer from 0.
  void WriteTone(int amplitude, int frequencyValue);
  // Silence over the whole buffer, played again from its start with the feed
  // 2048 bytes ahead, as after unfreezing: nothing a demonstration's tones
  // left sounds again, and the Doppler sound follows at once.
  void RestartStream();
  // The playback rate, 2000..20000 Hz, set at once (the demonstration tones
  // sound at the default rate).
  void SetPlaybackRate(int rate);
  // The next audio control applies the instrument's rate again.
  void ForgetAudioRate() { lastAudioRate = -1; }

  // Gain from the AUDIO slider position: v x v / 20.
  void SetVolumePosition(int position) { gain = position * position / 20; }
  void SetMuted(bool on) { muted = on; }

  bool AudioReady() const { return buffer != nullptr; }
  // The device was lost and has not been reopened yet.
  bool DeviceLost() const { return lost; }
  bool AudioPlaying() const { return audioPlaying; }
  bool ExtraStepRequested() const { return extraStepRequest; }
  void ClearExtraStepRequest() { extraStepRequest = false; }
  bool Muted() const { return muted; }
  int Gain() const { return gain; }
  int ReadPosition() const { return readPosition; }
  int WritePositionBytes() const { return writePositionBytes; }
  int PlaybackRate() const { return playbackRate; }
  // The buffer's play position in bytes; 0 without audio.
  int PlayPosition() const { return buffer ? buffer->PlayPosition() : 0; }
  // Play position as read by the last audio control.
  int LastPlayPosition() const { return lastPlayPosition; }

 private:
  void SilenceBuffer();
  // Closes a buffer whose device is gone; true while the device is away.
  bool HandleLostDevice();
  void TryReopen();

  std::unique_ptr<SoundBuffer> buffer;
  SoundDeviceFactory* factory = nullptr;  // of the last successful opening
  bool lost = false;
  bool playRequested = false;  // the loop should play: restored on a reopen
  int feedsSinceLoss = 0;
  int readPosition = 0;        // ring index of the next value to play
  int writePositionBytes = 0;  // buffer offset of the next feed
  int playbackRate = kDefaultRate;
  int gain = 50 * 50 / 20;
  bool muted = false;
  bool extraStepRequest = false;
  bool audioPlaying = false;  // set by every start, never cleared
  int lastPlayPosition = 0;
  // Values the audio control saw last; -1 = not seen yet.
  int lastVolumePosition = -1;
  int lastAudioRate = -1;
  bool lastSpeedUp = false;
  bool lastFrozen = false;
  std::array<std::int16_t, kMaxFeedValues> feedValues{};
  std::array<std::int16_t, kToneValues> toneValues{};
};

}  // namespace sonavi::doppler
