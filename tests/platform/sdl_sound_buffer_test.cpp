#include "platform/sdl_sound_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "disk_audio_support.h"
#include "platform/sdl_sound_device_factory.h"

namespace sonavi::platform {
namespace {

using test_support::DiskAudioTest;
using test_support::PlayedSound;

class SdlSoundBufferTest : public DiskAudioTest, public ::testing::WithParamInterface<SampleFormat> {
 protected:
  void Open() {
    factory = std::make_unique<SdlSoundDeviceFactory>(SdlAudioOptions{0, GetParam(), 512});
    ASSERT_EQ(factory->CreateDevice(), doppler::SoundDeviceError::kNone);
    doppler::SoundBufferFailure failure;
    buffer = factory->CreateBuffer(failure);
    ASSERT_NE(buffer, nullptr);
    rate = factory->Device()->OutputRate();
    ASSERT_EQ(factory->Device()->Format(), GetParam());
  }

  // Closes the device, which flushes the file, and reads what it played.
  PlayedSound CloseAndRead() {
    buffer.reset();
    factory.reset();
    return ReadPlayed(GetParam(), rate);
  }

  int FrameBytes() const { return test_support::BytesPerFrame(GetParam()); }

  std::unique_ptr<SdlSoundDeviceFactory> factory;
  std::unique_ptr<doppler::SoundBuffer> buffer;
  int rate = 0;
};

struct Span {
  int first;
  int last;  // inclusive
};

// Runs of sound separated by at least 256 silent frames.
std::vector<Span> SoundingSpans(const PlayedSound& played) {
  std::vector<Span> spans;
  int silentRun = 1 << 30;
  for (int frame = 0; frame < played.Frames(); ++frame) {
    if (played.Silent(frame)) {
      ++silentRun;
      continue;
    }
    if (silentRun >= 256 || spans.empty()) {
      spans.push_back({frame, frame});
    } else {
      spans.back().last = frame;
    }
    silentRun = 0;
  }
  return spans;
}

// Distance in 16-bit steps between a played frame and the loop's triangle at a loop frame.
double TriangleDistance(const PlayedSound& played, int frame, int loopFrame) {
  return std::max(std::abs(played.Left(frame) * 32768.0 - test_support::Triangle(loopFrame)),
                  std::abs(played.Right(frame) * 32768.0 - test_support::Triangle(loopFrame + 256)));
}

// Kaiser window with beta 20: sidelobes near -190 dB, far below anything
// the interpolator leaves, and a main lobe of about 7 bins either side.
double KaiserWindow(int i, int size) {
  auto besselI0 = [](double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 60; ++k) {
      term *= (x / (2.0 * k)) * (x / (2.0 * k));
      sum += term;
    }
    return sum;
  };
  constexpr double kBeta = 20.0;
  const double r = 2.0 * i / (size - 1) - 1.0;
  return besselI0(kBeta * std::sqrt(1.0 - r * r)) / besselI0(kBeta);
}

TEST_P(SdlSoundBufferTest, RampPlaysContinuouslyAcrossTheWrapAndAFrequencyChange) {
  Open();
  // The whole loop as one region that wraps past the end of the buffer.
  const std::vector<std::int16_t> loop = test_support::TriangleLoop();
  constexpr int kWriteOffset = 131072 - 4096;
  std::vector<std::int16_t> region(loop.size());
  for (std::size_t i = 0; i < region.size(); ++i) region[i] = loop[(i + kWriteOffset / 2) % loop.size()];
  buffer->Write(kWriteOffset, region.data(), static_cast<int>(region.size()));

  constexpr int kStart = 131072 - 4 * 4096;  // four triangle periods before the end
  buffer->SetFrequency(6000);
  buffer->SetPlayPosition(kStart);
  buffer->Play();
  ASSERT_TRUE(WaitUntil([&] {
    const int p = buffer->PlayPosition();
    return p >= 4096 && p < kStart;  // past the wrap by a period
  }));
  buffer->SetFrequency(11000);
  ASSERT_TRUE(WaitForOutput(60000, FrameBytes()));
  buffer->Stop();
  const PlayedSound played = CloseAndRead();

  const std::vector<Span> spans = SoundingSpans(played);
  ASSERT_EQ(spans.size(), 1u);
  const int first = spans[0].first + 64;
  const int last = spans[0].last - 64;
  ASSERT_GT(last - first, 60000);

  // No step anywhere: each output frame moves the triangle by at most its
  // slope at the higher frequency (62.5 per loop frame), plus ringing.
  const double slopeLimit = (1.3 * 62.5 * 11000 / rate + 2.0) / 32768.0;
  std::vector<double> risingZeros;
  for (int frame = first + 1; frame <= last; ++frame) {
    ASSERT_LE(std::abs(played.Left(frame) - played.Left(frame - 1)), slopeLimit) << "frame " << frame;
    ASSERT_LE(std::abs(played.Right(frame) - played.Right(frame - 1)), slopeLimit) << "frame " << frame;
    if (played.Left(frame - 1) < 0.0f && played.Left(frame) >= 0.0f) {
      const double a = played.Left(frame - 1);
      const double b = played.Left(frame);
      risingZeros.push_back(frame - 1 + a / (a - b));
    }
  }
  // The triangle's period of 1024 loop frames, first at 6000 and at the end
  // at 11000 frames per second.
  ASSERT_GE(risingZeros.size(), 8u);
  EXPECT_NEAR(risingZeros[1] - risingZeros[0], 1024.0 * rate / 6000, 1.0);
  EXPECT_NEAR(risingZeros[2] - risingZeros[1], 1024.0 * rate / 6000, 1.0);
  const std::size_t n = risingZeros.size();
  EXPECT_NEAR(risingZeros[n - 1] - risingZeros[n - 2], 1024.0 * rate / 11000, 1.0);
}

TEST_P(SdlSoundBufferTest, ToneImagesStayFortyDecibelsDown) {
  Open();
  constexpr int kCycles = 5461;  // 999.94 Hz at 6000 frames per second
  const std::vector<std::int16_t> loop = test_support::SineLoop(kCycles, 16384);
  buffer->Write(0, loop.data(), static_cast<int>(loop.size()));
  buffer->SetFrequency(6000);
  buffer->Play();
  ASSERT_TRUE(WaitForOutput(50000, FrameBytes()));
  buffer->Stop();
  const PlayedSound played = CloseAndRead();

  const std::vector<Span> spans = SoundingSpans(played);
  ASSERT_EQ(spans.size(), 1u);
  constexpr int kSize = 32768;
  const int first = spans[0].first + 1024;
  ASSERT_LT(first + kSize, spans[0].last);

  const double toneHz = kCycles * 6000.0 / 32768.0;
  const int toneBin = static_cast<int>(std::lround(toneHz * kSize / rate));
  for (int channel = 0; channel < 2; ++channel) {
    std::vector<std::complex<double>> x(kSize);
    for (int i = 0; i < kSize; ++i) {
      x[static_cast<std::size_t>(i)] =
          played.values[2 * static_cast<std::size_t>(first + i) + channel] * KaiserWindow(i, kSize);
    }
    test_support::Fft(x);
    double tone = 0.0;
    double worstOther = 0.0;
    for (int bin = 2; bin < kSize / 2; ++bin) {
      const double power = std::norm(x[static_cast<std::size_t>(bin)]);
      if (std::abs(bin - toneBin) <= 8) tone = std::max(tone, power);
      if (std::abs(bin - toneBin) > 24) worstOther = std::max(worstOther, power);
    }
    const double rejectionDb = 10.0 * std::log10(tone / worstOther);
    std::cout << test_support::FormatName(GetParam()) << " channel " << channel << ": everything else "
              << rejectionDb << " dB below the tone at " << rate << " Hz output\n";
    RecordProperty(channel == 0 ? "left_rejection_db" : "right_rejection_db", static_cast<int>(rejectionDb));
    EXPECT_GE(rejectionDb, 40.0) << "channel " << channel;
  }
}

TEST_P(SdlSoundBufferTest, StopKeepsThePositionAndPlayResumesFromIt) {
  Open();
  const std::vector<std::int16_t> loop = test_support::TriangleLoop();
  buffer->Write(0, loop.data(), static_cast<int>(loop.size()));
  buffer->SetFrequency(8000);
  buffer->Play();
  ASSERT_TRUE(WaitForOutput(20000, FrameBytes()));
  buffer->Stop();
  const int stopped = buffer->PlayPosition();
  EXPECT_FALSE(buffer->IsPlaying());
  EXPECT_GT(stopped, 0);
  ASSERT_TRUE(WaitForOutput(20000, FrameBytes()));  // silence meanwhile
  EXPECT_EQ(buffer->PlayPosition(), stopped);
  buffer->Play();
  ASSERT_TRUE(WaitForOutput(20000, FrameBytes()));
  buffer->Stop();
  const PlayedSound played = CloseAndRead();

  const std::vector<Span> spans = SoundingSpans(played);
  ASSERT_EQ(spans.size(), 2u);
  const int stoppedFrame = stopped / 4;
  // Playback resumed at the kept position (which has a fraction of a frame) ...
  EXPECT_LE(std::min(TriangleDistance(played, spans[1].first, stoppedFrame),
                     TriangleDistance(played, spans[1].first, stoppedFrame + 1)),
            50.0);
  // ... which is where the first run ended, within one device period
  // (512 output frames, 86 loop frames at 8000 per second).
  double best = 1e9;
  for (int loopFrame = stoppedFrame - 2; loopFrame <= stoppedFrame + 90; ++loopFrame) {
    best = std::min(best, TriangleDistance(played, spans[0].last, loopFrame));
  }
  EXPECT_LE(best, 50.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlSoundBufferTest,
                         ::testing::Values(SampleFormat::kFloat32, SampleFormat::kInt16),
                         [](const ::testing::TestParamInfo<SampleFormat>& param) {
                           return std::string(test_support::FormatName(param.param));
                         });

}  // namespace
}  // namespace sonavi::platform
