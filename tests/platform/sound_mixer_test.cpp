/*
 * Drives the mixer directly, without an SDL device, so the test decides how many frames are
 * rendered and can work out the result. The clock cases check that the loop position follows the
 * ratio of the two rates and wraps at the end of the 131072-byte loop. The voice test checks that
 * voices add to the loop, clip at full scale and free their slots when they end.
 */
#include "platform/sound_mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace sonavi::platform {
namespace {

struct ClockCase {
  int frequency;   // loop frames per second
  int outputRate;  // output frames per second
};

class SdlSoundMixerClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(SdlSoundMixerClock, PositionAdvancesFourBytesPerLoopFrameAndWraps) {
  const ClockCase& c = GetParam();
  auto mixer = std::make_unique<SoundMixer>(c.outputRate);
  std::vector<float> out(2 * 4800);
  mixer->SetLoopFrequency(c.frequency);
  // 400 bytes are 100 frames of 4 bytes, so the wrap comes early in the run.
  mixer->SetLoopPosition(131072 - 400);

  mixer->Render(out.data(), 4800);  // stopped: silence, no movement
  EXPECT_EQ(mixer->LoopPosition(), 131072 - 400);

  mixer->SetLoopPlaying(true);
  long long outputFrames = 0;
  for (int period = 0; period < 40; ++period) {  // 192000 output frames
    mixer->Render(out.data(), 4800);
    outputFrames += 4800;
  }
  // At 7000 over 48000, 192000 output frames advance 28000 loop frames; 32668 + 28000 wraps to
  // 27900, which is byte 111600.
  const long long loopFrames = outputFrames * c.frequency / c.outputRate;
  const long long expected = (32768 - 100 + loopFrames) % 32768 * 4;
  // The tolerance is one loop frame, for the fraction lost in the division.
  EXPECT_NEAR(mixer->LoopPosition(), expected, 4);
}

INSTANTIATE_TEST_SUITE_P(Rates, SdlSoundMixerClock,
                         ::testing::Values(ClockCase{2000, 48000}, ClockCase{7000, 48000},
                                           ClockCase{12288, 44100}, ClockCase{20000, 44100},
                                           ClockCase{20000, 96000}));

TEST(SdlSoundMixerVoices, MixOnceOverTheLoopClipAndAreReusedWhenFinished) {
  auto mixer = std::make_unique<SoundMixer>(48000);
  // 65536 samples are 32768 stereo frames, the whole loop, so the level is the same at any
  // position.
  const std::vector<std::int16_t> loud(65536, 30000);
  mixer->WriteLoop(0, loud.data(), 65536);
  mixer->SetLoopFrequency(7000);
  mixer->SetLoopPlaying(true);

  for (int v = 0; v < SoundMixer::kVoiceCount; ++v) {
    ASSERT_TRUE(mixer->StartVoice(std::vector<float>(2 * 100, 0.05f)));
  }
  EXPECT_FALSE(mixer->StartVoice(std::vector<float>(2 * 100, 0.05f)));  // all busy

  // 30000 / 32768 + 4 x 0.05 exceeds full scale: clipped, not wrapped.
  std::vector<std::int16_t> out(2 * 150);
  mixer->Render(out.data(), 150);
  EXPECT_EQ(out[0], 32767);
  // Right channel of frame 99, the last one the voices cover.
  EXPECT_EQ(out[2 * 99 + 1], 32767);
  EXPECT_NEAR(out[2 * 100], 30000, 2);  // the voices ended after 100 frames
  EXPECT_NEAR(out[2 * 149 + 1], 30000, 2);

  // Finished voices are free again.
  ASSERT_TRUE(mixer->StartVoice(std::vector<float>(2 * 10, -0.5f)));
  std::vector<float> floats(2 * 20);
  mixer->Render(floats.data(), 20);
  // About 0.916 - 0.5 = 0.416, within full scale, so the plain sum shows without clipping.
  EXPECT_NEAR(floats[0], 30000.0f / 32768 - 0.5f, 1e-4);
  EXPECT_NEAR(floats[2 * 10], 30000.0f / 32768, 1e-4);
}

}  // namespace
}  // namespace sonavi::platform
