// The run without its sound device: a device lost mid-run leaves the tick
// paced by the timer alone, and the device is taken back when it returns.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "doppler/doppler_audio.h"
#include "doppler/manual_sound_buffer.h"
#include "engine/sim/fake_panels.h"
#include "sim/sim_context.h"

namespace sonavi::sim {
namespace {

using testing::FakePanels;

class SoundDeviceLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = std::make_unique<CSimContext>(1280, 1024);
    context->panels = fakes.All();
    context->soundDevices = &devices;
    context->OnTimerTick();  // start-up and the first main step
    ASSERT_TRUE(context->instrument.audio.AudioReady());
  }

  // One tick; with a buffer its play position is put 8000 bytes behind the
  // write position first, where the stream asks for no extra step.
  struct Tick {
    int mainSteps;
    unsigned modelCalls;
  };
  Tick RunTick() {
    if (doppler::ManualSoundBuffer* buffer = devices.buffer(); buffer != nullptr) {
      buffer->SetPlayPosition((context->instrument.audio.WritePositionBytes() - 8000) & 0x1FFFF);
    }
    fakes.log.Clear();
    const unsigned before = context->model->modelCallCount;
    context->OnTimerTick();
    if (fakes.log.Has("view.ShowWarning", true)) ++warnings;
    return {fakes.log.Count("textbook.IdleWork()"), context->model->modelCallCount - before};
  }

  FakePanels fakes;
  doppler::ManualSoundDeviceFactory devices;
  int warnings = 0;  // ticks that showed a message box
  std::unique_ptr<CSimContext> context;
};

TEST_F(SoundDeviceLossTest, TheRunKeepsItsTimeByTheThirdTickAndReopensWhenTheDeviceReturns) {
  doppler::DopplerAudio& audio = context->instrument.audio;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RunTick().mainSteps, 1) << "with the sound clock, tick " << i;
  ASSERT_TRUE(devices.buffer()->IsPlaying());

  devices.buffer()->LoseDevice();
  devices.SetAvailable(false);
  const int attemptsBefore = devices.OpenAttempts();
  std::vector<int> steps;
  int mainSteps = 0;
  for (int tick = 0; tick < 30; ++tick) {
    const Tick t = RunTick();
    steps.push_back(t.mainSteps);
    mainSteps += t.mainSteps;
    // Every main step still runs the model in full.
    EXPECT_EQ(t.modelCalls, static_cast<unsigned>(t.mainSteps * kSubStepsPerMainStep)) << "tick " << tick;
  }
  EXPECT_FALSE(audio.AudioReady());
  EXPECT_TRUE(audio.DeviceLost());
  EXPECT_EQ(devices.buffer(), nullptr);
  std::vector<int> thirdTickRule;
  for (int tick = 1; tick <= 30; ++tick) thirdTickRule.push_back(tick % 3 == 0 ? 2 : 1);
  EXPECT_EQ(steps, thirdTickRule);
  // The feed that found the loss does not retry; one attempt per interval after it.
  EXPECT_EQ(devices.OpenAttempts() - attemptsBefore,
            (mainSteps - 1) / doppler::DopplerAudio::kReopenIntervalFeeds);

  // The instrument goes on while the device is away; the reopened one follows it.
  context->instrument.settings.prf = 9000;
  devices.SetAvailable(true);
  int ticks = 0;
  while (!audio.AudioReady() && ticks < 2 * doppler::DopplerAudio::kReopenIntervalFeeds) {
    RunTick();
    ++ticks;
  }
  ASSERT_TRUE(audio.AudioReady());
  EXPECT_LE(ticks, doppler::DopplerAudio::kReopenIntervalFeeds);
  ASSERT_NE(devices.buffer(), nullptr);
  EXPECT_TRUE(devices.buffer()->IsPlaying());
  EXPECT_EQ(devices.buffer()->Frequency(), 9000);
  // The sound clock paces again: one main step a tick.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RunTick().mainSteps, 1) << "after the reopening, tick " << i;
  // Neither the loss nor the failed attempts nor the reopening show a box.
  EXPECT_EQ(warnings, 0);
}

}  // namespace
}  // namespace sonavi::sim
