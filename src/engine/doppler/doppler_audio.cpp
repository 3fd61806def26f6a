/*
 * Streams Doppler values from a sample ring into a circular sound buffer and uses the distance
 * between writing and playing to ask for extra simulation steps. Opening fills the buffer with
 * silence and sets the write position ahead of the start; each feed then copies the newest values,
 * measures the lag and moves the write position on. Control inputs act only when they change. A
 * lost device is noticed by the feed, which drops the buffer and retries the opening at intervals.
 * Without a buffer, feeding and playback calls do nothing audible.
 */
#include "doppler/doppler_audio.h"

#include <algorithm>
#include <cmath>

namespace sonavi::doppler {
namespace {

// Masking stands in for a modulo, which holds only while kBytes is a power of two.
constexpr int kBufferMask = SoundBuffer::kBytes - 1;

std::string_view DeviceErrorText(SoundDeviceError error) {
  switch (error) {
    case SoundDeviceError::kNoDriver:
      return kAudioDriverNotFoundText;
    case SoundDeviceError::kOutOfMemory:
      return kAudioInsufficientMemoryText;
    case SoundDeviceError::kAllocated:
      return kAudioAlreadyAllocatedText;
    case SoundDeviceError::kNoAggregation:
      return kAudioCannotBeSharedText;
    default:
      return kAudioCouldNotInitializeText;
  }
}

std::string_view BufferErrorReason(SoundBufferError error) {
  switch (error) {
    case SoundBufferError::kUnsupported:
      return kBufferUnsupportedText;
    case SoundBufferError::kNoAggregation:
      return kBufferNoAggregationText;
    case SoundBufferError::kOutOfMemory:
      return kBufferOutOfMemoryText;
    case SoundBufferError::kInvalidParameter:
      return kBufferInvalidParameterText;
    case SoundBufferError::kAllocated:
      return kBufferAlreadyAllocatedText;
    case SoundBufferError::kControlUnavailable:
      return kBufferControlUnavailableText;
    case SoundBufferError::kInvalidCall:
      return kBufferInvalidCallText;
    case SoundBufferError::kBadFormat:
      return kBufferBadFormatText;
    case SoundBufferError::kUninitialized:
      return kBufferUninitializedText;
    case SoundBufferError::kBufferTooSmall:
      return kBufferTooSmallText;
    case SoundBufferError::kVersionRequired:
      return kBufferVersionRequiredText;
    default:
      // An empty reason makes the caller leave out the second line of the message.
      return {};
  }
}

AudioOpenError MakeError(std::string_view text) {
  return AudioOpenError{kAudioErrorCaption, std::string(text)};
}

}  // namespace

std::optional<AudioOpenError> DopplerAudio::OpenDopplerAudio(SoundDeviceFactory& soundFactory) {
  if (buffer) return MakeError(kAudioAlreadyAllocatedText);

  writePositionBytes = 0;
  // This overwrites the rate in use, which is why TryReopen saves it before calling here.
  playbackRate = kDefaultRate;
  const SoundDeviceError deviceError = soundFactory.CreateDevice();
  if (deviceError != SoundDeviceError::kNone) return MakeError(DeviceErrorText(deviceError));

  // From here on a failure must release the device just created, so that a later attempt starts
  // afresh.
  if (!soundFactory.SetNormalCooperation()) {
    soundFactory.ReleaseDevice();
    return MakeError(kAudioCooperationFailedText);
  }

  SoundBufferFailure failure;
  std::unique_ptr<SoundBuffer> created = soundFactory.CreateBuffer(failure);
  if (!created) {
    soundFactory.ReleaseDevice();
    std::string text(kAudioBufferFailureText);
    text += ' ';
    text += std::to_string(failure.number);
    const std::string_view reason = BufferErrorReason(failure.kind);
    if (!reason.empty()) {
      text += '\n';
      text += reason;
    }
    return AudioOpenError{kAudioErrorCaption, std::move(text)};
  }

  buffer = std::move(created);
  buffer->Stop();
  // The buffer is created at a nominal 8192 frames/s; play at the rate the
  // feed state holds until the PRF is applied, or the pacing clock runs fast.
  buffer->SetFrequency(playbackRate);
  SilenceBuffer();
  writePositionBytes = kStartWriteBytes;
  // Stored only on success and not owned: the factory must outlive its use here, since
  // HandleLostDevice and TryReopen go back to it.
  factory = &soundFactory;
  lost = false;
  return std::nullopt;
}

// Returns true when this feed has nowhere to write. The feed on which a reopening succeeds returns
// false and carries on as normal.
bool DopplerAudio::HandleLostDevice() {
  if (buffer && buffer->DeviceLost()) {
    // No message: the run goes on paced by the timer alone, and a box on
    // every loss of a flaky device would stop the simulation each time.
    buffer.reset();
    if (factory != nullptr) factory->ReleaseDevice();
    lost = true;
    feedsSinceLoss = 0;
    extraStepRequest = false;
    return true;
  }
  if (!lost) return false;
  if (++feedsSinceLoss >= kReopenIntervalFeeds) {
    feedsSinceLoss = 0;
    TryReopen();
  }
  return !buffer;
}

void DopplerAudio::TryReopen() {
  if (factory == nullptr) return;
  // ApplyAudioControl acts on changes alone and would not restore an unchanged rate or running
  // playback, so both are carried across the reopening here.
  const int rate = playbackRate;
  const bool play = playRequested;
  // A failed attempt says nothing: the device is still away.
  const bool failed = OpenDopplerAudio(*factory).has_value();
  playbackRate = rate;
  if (failed) return;
  buffer->SetFrequency(playbackRate);
  if (play) StartPlayback();
}

void DopplerAudio::FeedDopplerAudio(const SampleRing& ring) {
  if (HandleLostDevice()) {
    // Nothing is kept for a later device: it starts at the newest values.
    readPosition = ring.writeIndex;
    return;
  }
  if (!buffer) return;

  const int w = ring.writeIndex;
  int n = (w - readPosition) & SampleRing::kEvenMask;
  if (n > kMaxFeedValues) n = kMaxFeedValues;  // older values are dropped

  // One value before an even index: each frame is (quadrature, in-phase).
  int e = (w - n) & SampleRing::kEvenMask;
  e = (e - 1) & SampleRing::kIndexMask;
  // Muting still writes zeros, so the write position and the lag measurement keep going.
  const int g = muted ? 0 : gain;
  for (int i = 0; i < n; ++i) {
    // The 16-bit product wraps at loud settings, as the instrument does.
    feedValues[static_cast<unsigned>(i)] = static_cast<std::int16_t>(ring.At(e) * g);
    e = (e + 1) & SampleRing::kIndexMask;
  }
  buffer->Write(writePositionBytes, feedValues.data(), n);

  const int p = buffer->PlayPosition();
  // The lag is taken to the start of the block just written, as the write position moves on only
  // below. If playback is 10 bytes past that point, the mask gives kBytes - 10, a large lag.
  const unsigned lag = static_cast<unsigned>((writePositionBytes - p) & kBufferMask);
  // One unsigned comparison tests both limits: a lag below the minimum wraps to a huge number.
  // With a lag of 10 and a minimum of 100, say, the difference is 4294967206, so the request is
  // set.
  extraStepRequest = lag - kMinLagBytes > static_cast<unsigned>(kMaxLagBytes - kMinLagBytes);

  // Positions count bytes and n counts 16-bit values, hence the factor 2.
  writePositionBytes = (writePositionBytes + 2 * n) & kBufferMask;
  readPosition = w;
}

void DopplerAudio::CloseDopplerAudio() {
  // Clearing both fields, even without a buffer, stops later feeds from retrying a device that had
  // been lost.
  lost = false;  // closed on purpose: no reopening
  factory = nullptr;
  if (!buffer) return;
  buffer->Stop();
  buffer.reset();
}

void DopplerAudio::StartPlayback() {
  if (!buffer) return;
  buffer->Play();
  playRequested = true;
  audioPlaying = true;
}

void DopplerAudio::StopPlayback() {
  if (!buffer) return;
  buffer->Stop();
  playRequested = false;
}

void DopplerAudio::ApplyAudioControl(const AudioControlInputs& inputs) {
  // Leaving before the last values are updated lets a change made while the device is away be
  // noticed on the first call after it returns.
  if (!buffer) return;

  if (inputs.volumePosition != lastVolumePosition) {
    lastVolumePosition = inputs.volumePosition;
    SetVolumePosition(inputs.volumePosition);
  }
  if (inputs.audioRate != lastAudioRate) {
    lastAudioRate = inputs.audioRate;
    playbackRate = std::clamp(inputs.audioRate, kMinRate, kMaxRate);
    buffer->SetFrequency(playbackRate);
  }
  if (inputs.speedUp != lastSpeedUp) {
    lastSpeedUp = inputs.speedUp;
    if (inputs.speedUp) {
      StopPlayback();
    } else {
      StartPlayback();
    }
  }
  if (inputs.frozen != lastFrozen) {
    lastFrozen = inputs.frozen;
    if (!inputs.frozen) {
      // Unfreezing sets both positions back, restoring the lead over playback that opening gives.
      buffer->SetPlayPosition(0);
      StartPlayback();
      writePositionBytes = kStartWriteBytes;
    } else if (!inputs.replay) {
      StopPlayback();
    }
  }
  lastPlayPosition = buffer->PlayPosition();
  if (!inputs.speedUp && !audioPlaying && !inputs.frozen) StartPlayback();
}

void DopplerAudio::WriteTone(int amplitude, int frequencyValue) {
  if (!buffer || frequencyValue <= 9) return;

  // The sine's argument reaches about 500 radians at toneLength whatever the frequencyValue,
  // nearly 80 cycles if kToneValues leaves room. A frequencyValue of 1000 gives 1000 values, about
  // 12.6 to a cycle; the rest of the block is zero.
  const int toneLength = 1000000 / frequencyValue;
  for (int i = 0; i < kToneValues; ++i) {
    int value = 0;
    if (i < toneLength) {
      value = static_cast<int>(amplitude * std::sin(static_cast<double>(i) * frequencyValue / 2000.0));
    }
    toneValues[static_cast<unsigned>(i)] = static_cast<std::int16_t>(value);
  }
  buffer->SetPlayPosition(0);
  StartPlayback();
  buffer->Write(0, toneValues.data(), kToneValues);
  writePositionBytes = 0;
}

void DopplerAudio::SilenceBuffer() {
  // The feed block doubles as the source of zeros. The steps cover the buffer exactly only if
  // kBytes is a multiple of 2 * kMaxFeedValues.
  feedValues.fill(0);
  for (int offset = 0; offset < SoundBuffer::kBytes; offset += 2 * kMaxFeedValues) {
    buffer->Write(offset, feedValues.data(), kMaxFeedValues);
  }
}

void DopplerAudio::RestartStream() {
  if (!buffer) return;
  // Old sound is wiped before playback returns to the start, or it would be heard again ahead of
  // the new values.
  SilenceBuffer();
  buffer->SetPlayPosition(0);
  writePositionBytes = kStartWriteBytes;
  StartPlayback();
}

void DopplerAudio::SetPlaybackRate(int rate) {
  // The rate is kept even without a buffer, and TryReopen applies it once the device is back.
  playbackRate = std::clamp(rate, kMinRate, kMaxRate);
  if (buffer) buffer->SetFrequency(playbackRate);
}

}  // namespace sonavi::doppler
