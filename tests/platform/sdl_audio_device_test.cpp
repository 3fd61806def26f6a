/*
 * Checks how the audio device opens and how a failed open is reported. A table covers the mapping
 * from SDL's message text to error kinds, one test opens with a driver name SDL does not know, and
 * another opens, plays and closes on the disk driver. The driver is chosen through environment
 * variables, which must be set before the device is opened. The feed opens its device through the
 * factory, and the tests inspect that device through factory.Device().
 */
#include "platform/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "disk_audio_support.h"
#include "doppler/doppler_audio.h"
#include "platform/sdl_sound_device_factory.h"

namespace sonavi::platform {
namespace {

using doppler::SoundDeviceError;

struct ErrorCase {
  std::string_view message;
  // Only the out-of-memory message is listed with both values, and it maps to the same kind either
  // way.
  bool subsystemStarted;
  SoundDeviceError kind;
};

class SdlSoundOpenErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SdlSoundOpenErrors, MapSdlMessagesOntoErrorKinds) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(ClassifySdlAudioError(c.message, c.subsystemStarted), c.kind);
}

// The two ALSA rows share their prefix and differ in the reason after it, so the prefix alone
// cannot decide: a busy device gives kAllocated, a missing one kNoDriver.
INSTANTIATE_TEST_SUITE_P(
    Messages, SdlSoundOpenErrors,
    ::testing::Values(ErrorCase{"Audio target 'pulse' not available", false, SoundDeviceError::kNoDriver},
                      ErrorCase{"No available audio device", false, SoundDeviceError::kNoDriver},
                      ErrorCase{"Out of memory", false, SoundDeviceError::kOutOfMemory},
                      ErrorCase{"Out of memory", true, SoundDeviceError::kOutOfMemory},
                      ErrorCase{"ALSA: Couldn't open audio device: Device or resource busy", true,
                                SoundDeviceError::kAllocated},
                      ErrorCase{"Too many open audio devices", true, SoundDeviceError::kAllocated},
                      ErrorCase{"ALSA: Couldn't open audio device: No such device", true,
                                SoundDeviceError::kNoDriver},
                      ErrorCase{"Couldn't connect to PulseAudio server", true, SoundDeviceError::kOther},
                      ErrorCase{"", true, SoundDeviceError::kOther}));

TEST(SdlSoundOpen, AMissingDriverIsReportedAsNotFound) {
  // The value stays in the process environment after this test; DiskAudioTest::SetUp overwrites it
  // for the disk tests.
  setenv("SDL_AUDIODRIVER", "sonavi_no_such_driver", 1);
  SdlSoundDeviceFactory factory;
  auto audio = std::make_unique<doppler::DopplerAudio>();

  const std::optional<doppler::AudioOpenError> error = audio->OpenDopplerAudio(factory);

  ASSERT_TRUE(error.has_value());
  // The leading space is part of the expected caption.
  EXPECT_EQ(error->caption, " Audio System Error");
  EXPECT_EQ(error->text, "Audio Driver Not Found");
  EXPECT_FALSE(audio->AudioReady());
  EXPECT_EQ(factory.Device(), nullptr);
}

class SdlSoundOpenOnDisk : public test_support::DiskAudioTest {};

TEST_F(SdlSoundOpenOnDisk, TheAudioFeedOpensPlaysAndClosesTheDevice) {
  SdlSoundDeviceFactory factory;
  auto audio = std::make_unique<doppler::DopplerAudio>();
  // An empty optional means success; a value describes the failure.
  ASSERT_FALSE(audio->OpenDopplerAudio(factory).has_value());
  ASSERT_TRUE(audio->AudioReady());
  // This shared pointer keeps the device alive after the feed has closed, so its mixer can still
  // be queried at the end.
  std::shared_ptr<SdlAudioDevice> device = factory.Device();
  ASSERT_NE(device, nullptr);
  // Without a preferred format from the driver: 32-bit float at 48 kHz.
  EXPECT_EQ(device->Format(), SampleFormat::kFloat32);
  EXPECT_EQ(device->OutputRate(), 48000);

  // One loop per device: a second feed on the same device is refused.
  auto second = std::make_unique<doppler::DopplerAudio>();
  const std::optional<doppler::AudioOpenError> refused = second->OpenDopplerAudio(factory);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->text, "Audio Buffer Failure -1\nAlready Allocated");

  audio->ApplyAudioControl({50, 7000, false, false, false});
  // The control call both starts the loop and sets its rate: the 7000 passed above has to arrive
  // in the mixer unchanged.
  EXPECT_TRUE(device->Mixer().LoopPlaying());
  EXPECT_EQ(device->Mixer().LoopFrequency(), 7000);
  // A position past 8000 shows that the device is really consuming the loop; the wait gives up
  // after 20 s.
  ASSERT_TRUE(WaitUntil([&] { return audio->PlayPosition() > 8000; }));

  audio->CloseDopplerAudio();
  EXPECT_FALSE(device->Mixer().LoopPlaying());
  EXPECT_TRUE(device->ClaimLoop());  // released with the buffer
}

}  // namespace
}  // namespace sonavi::platform
