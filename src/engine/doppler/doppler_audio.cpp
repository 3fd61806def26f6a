#include "doppler/doppler_audio.h"

#include <algorithm>
#include <cmath>

namespace sonavi::doppler {
namespace {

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
      return {};
  }
}

AudioOpenError MakeError(std::string_view text) {
  return AudioOpenError{kAudioErrorCaption, std::string(text)};
}

}  // namespace

std::optional<AudioOpenError> DopplerAudio::OpenDopplerAudio(SoundDeviceFactory& factory) {
  if (buffer) return MakeError(kAudioAlreadyAllocatedText);

  writePositionBytes = 0;
  playbackRate = kDefaultRate;
  const SoundDeviceError deviceError = factory.CreateDevice();
  if (deviceError != SoundDeviceError::kNone) return MakeError(DeviceErrorText(deviceError));

  if (!factory.SetNormalCooperation()) {
    factory.ReleaseDevice();
    return MakeError(kAudioCooperationFailedText);
  }

  SoundBufferFailure failure;
  std::unique_ptr<SoundBuffer> created = factory.CreateBuffer(failure);
  if (!created) {
    factory.ReleaseDevice();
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
  feedValues.fill(0);
  for (int offset = 0; offset < SoundBuffer::kBytes; offset += 2 * kMaxFeedValues) {
    buffer->Write(offset, feedValues.data(), kMaxFeedValues);
  }
  writePositionBytes = kStartWriteBytes;
  return std::nullopt;
}

void DopplerAudio::FeedDopplerAudio(const SampleRing& ring) {
  if (!buffer) return;

  const int w = ring.writeIndex;
  int n = (w - readPosition) & SampleRing::kEvenMask;
  if (n > kMaxFeedValues) n = kMaxFeedValues;  // older values are dropped

  // One value before an even index: each frame is (quadrature, in-phase).
  int e = (w - n) & SampleRing::kEvenMask;
  e = (e - 1) & SampleRing::kIndexMask;
  const int g = muted ? 0 : gain;
  for (int i = 0; i < n; ++i) {
    // The 16-bit product wraps at loud settings, as the instrument does.
    feedValues[static_cast<unsigned>(i)] = static_cast<std::int16_t>(ring.At(e) * g);
    e = (e + 1) & SampleRing::kIndexMask;
  }
  buffer->Write(writePositionBytes, feedValues.data(), n);

  const int p = buffer->PlayPosition();
  const unsigned lag = static_cast<unsigned>((writePositionBytes - p) & kBufferMask);
  extraStepRequest = lag - kMinLagBytes > static_cast<unsigned>(kMaxLagBytes - kMinLagBytes);

  writePositionBytes = (writePositionBytes + 2 * n) & kBufferMask;
  readPosition = w;
}

void DopplerAudio::CloseDopplerAudio() {
  if (!buffer) return;
  buffer->Stop();
  buffer.reset();
}

void DopplerAudio::StartPlayback() {
  if (!buffer) return;
  buffer->Play();
  audioPlaying = true;
}

void DopplerAudio::StopPlayback() {
  if (!buffer) return;
  buffer->Stop();
}

void DopplerAudio::ApplyAudioControl(const AudioControlInputs& inputs) {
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

}  // namespace sonavi::doppler
