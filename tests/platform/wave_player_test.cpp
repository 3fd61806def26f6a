/*
 * Plays a short WAV over the running loop on the disk driver, then measures the recorded output.
 * The two sounds are told apart by frequency, 500 Hz for the loop and 3000 Hz for the wave, so
 * each 10 ms block shows how loud either one was. The output file is read only after the buffer,
 * the player and the factory have let go of the device. A second test covers the results for no
 * device, a missing file and a malformed one.
 */
#include "platform/wave_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include "disk_audio_support.h"
#include "platform/sdl_sound_buffer.h"
#include "platform/sdl_sound_device_factory.h"

namespace sonavi::platform {
namespace {

class WavePlayerTest : public test_support::DiskAudioTest {
 protected:
  void SetUp() override {
    // The base class has to run first: it picks the unique path from which the WAV name is
    // derived.
    DiskAudioTest::SetUp();
    wavPath = path;
    wavPath.replace_extension(".wav");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(wavPath, ignored);
    DiskAudioTest::TearDown();
  }
  std::filesystem::path wavPath;
};

TEST_F(WavePlayerTest, PlaysOnceMixedOverTheLoop) {
  // 0.25 s of 3000 Hz at half scale, mono, 22050 Hz.
  std::vector<std::int16_t> wave(5512);
  for (std::size_t i = 0; i < wave.size(); ++i) {
    wave[i] =
        static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * std::numbers::pi * 3000 * i / 22050.0)));
  }
  test_support::WriteWav(wavPath, 22050, wave);

  SdlSoundDeviceFactory factory;
  ASSERT_EQ(factory.CreateDevice(), doppler::SoundDeviceError::kNone);
  doppler::SoundBufferFailure failure;
  std::unique_ptr<doppler::SoundBuffer> buffer = factory.CreateBuffer(failure);
  ASSERT_NE(buffer, nullptr);
  const int rate = factory.Device()->OutputRate();
  const SampleFormat format = factory.Device()->Format();
  const int frameBytes = test_support::BytesPerFrame(format);
  WavePlayer player(factory.Device());

  // The loop: 500 Hz at a quarter of full scale (2048 cycles at 8000 frames/s).
  const std::vector<std::int16_t> loop = test_support::SineLoop(2048, 8192);
  buffer->Write(0, loop.data(), static_cast<int>(loop.size()));
  buffer->SetFrequency(8000);
  buffer->Play();
  // At least a quarter second of loop alone, so the wave's beginning falls inside the measured
  // range.
  ASSERT_TRUE(WaitForOutput(rate / 4, frameBytes));
  ASSERT_EQ(player.PlayWave(wavPath.string()), WavePlayResult::kStarted);
  // One more second of output, four times the wave's length, so the wave ends before the loop is
  // stopped.
  ASSERT_TRUE(WaitForOutput(rate, frameBytes));
  buffer->Stop();
  buffer.reset();
  // Replaces the player that was given the device, before the factory releases it.
  player = WavePlayer(nullptr);
  factory.ReleaseDevice();
  const test_support::PlayedSound played = ReadPlayed(format, rate);

  int first = 0;
  while (first < played.Frames() && played.Silent(first)) ++first;
  int last = played.Frames() - 1;
  while (last > first && played.Silent(last)) --last;
  // At 48000 Hz a block is 480 frames, 5 cycles of 500 Hz and 30 of 3000 Hz, so neither tone leaks
  // into the other's measurement.
  const int block = rate / 100;  // 10 ms: whole cycles of both tones
  int waveBlocks = 0;
  int waveRuns = 0;
  bool inWave = false;
  int loudBlocks = 0;
  // Whole blocks between the loop's start and its stop.
  for (int start = first + block; start + 2 * block <= last; start += block) {
    for (int channel = 0; channel < 2; ++channel) {
      const double loopTone = test_support::ToneAmplitude(played.values, channel, start, block, 500, rate);
      // 8192 / 32768 is the expected 0.25.
      ASSERT_NEAR(loopTone, 0.25, 0.02) << "the loop goes on under the wave, block at " << start;
    }
    const double waveTone = test_support::ToneAmplitude(played.values, 0, start, block, 3000, rate);
    // Half of the wave's 0.5 amplitude, so a block at either edge counts when the wave fills about
    // half of it.
    const bool loud = waveTone > 0.25;
    // Counts only changes from quiet to loud; a gap or a repeat would make a second run.
    if (loud && !inWave) ++waveRuns;
    if (loud) ++waveBlocks;
    if (waveTone > 0.45) ++loudBlocks;
    // The mono file has to come out equally loud on both channels.
    EXPECT_NEAR(test_support::ToneAmplitude(played.values, 1, start, block, 3000, rate), waveTone, 0.01);
    inWave = loud;
  }
  EXPECT_EQ(waveRuns, 1);
  EXPECT_NEAR(waveBlocks, 25, 1);  // 0.25 s
  // The 25 blocks less one partly filled block at each end.
  EXPECT_GE(loudBlocks, 23);       // at full level between its edges
}

TEST_F(WavePlayerTest, ReportsFilesItCannotPlay) {
  // The file does not exist yet either, so the missing device takes precedence over the unreadable
  // file.
  EXPECT_EQ(WavePlayer(nullptr).PlayWave(wavPath.string()), WavePlayResult::kNoDevice);

  SdlSoundDeviceFactory factory;
  ASSERT_EQ(factory.CreateDevice(), doppler::SoundDeviceError::kNone);
  WavePlayer player(factory.Device());
  EXPECT_EQ(player.PlayWave(wavPath.string()), WavePlayResult::kUnreadable);  // missing
  {
    // The inner scope closes the stream, which flushes the text to disk before the player reads
    // it.
    std::ofstream out(wavPath, std::ios::binary);
    // The first four bytes match a real WAV file, so the RIFF tag alone must not be enough.
    out << "RIFF not really a wave file";
  }
  EXPECT_EQ(player.PlayWave(wavPath.string()), WavePlayResult::kUnreadable);
}

}  // namespace
}  // namespace sonavi::platform
