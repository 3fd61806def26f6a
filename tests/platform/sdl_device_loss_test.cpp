// A device that fails mid-run, on SDL's disk driver: writing to /dev/full
// fails, which SDL treats as a device that went away, as when a card is
// unplugged. The audio feed closes it and reopens on a writable file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "disk_audio_support.h"
#include "doppler/doppler_audio.h"
#include "doppler/sample_ring.h"
#include "platform/sdl_sound_device_factory.h"

namespace sonavi::platform {
namespace {

using test_support::DiskAudioTest;

TEST_F(DiskAudioTest, AFailingDeviceIsReportedLostAndReplacedWhenItCanBeOpenedAgain) {
  setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  SdlSoundDeviceFactory factory(SdlAudioOptions{0, SampleFormat::kInt16, 512});
  auto audio = std::make_unique<doppler::DopplerAudio>();
  ASSERT_FALSE(audio->OpenDopplerAudio(factory).has_value());
  audio->StartPlayback();
  const std::shared_ptr<SdlAudioDevice> failing = factory.Device();
  ASSERT_NE(failing, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return failing->Lost(); }));

  auto ring = std::make_unique<doppler::SampleRing>();
  audio->FeedDopplerAudio(*ring);
  EXPECT_FALSE(audio->AudioReady());
  EXPECT_TRUE(audio->DeviceLost());
  EXPECT_EQ(factory.Device(), nullptr);

  // The device can be opened again: the next attempt takes it.
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  for (int i = 0; i < doppler::DopplerAudio::kReopenIntervalFeeds && !audio->AudioReady(); ++i) {
    audio->FeedDopplerAudio(*ring);
  }
  ASSERT_TRUE(audio->AudioReady());
  ASSERT_NE(factory.Device(), nullptr);
  EXPECT_NE(factory.Device(), failing);
  EXPECT_FALSE(factory.Device()->Lost());
  EXPECT_TRUE(factory.Device()->Mixer().LoopPlaying());
  EXPECT_TRUE(WaitForOutput(4096, test_support::BytesPerFrame(SampleFormat::kInt16)));
  audio->CloseDopplerAudio();
}

}  // namespace
}  // namespace sonavi::platform
