/*
 * Runs the Doppler teaching demonstrations through command words and checks their state, their
 * drawn frames and the sound they leave behind. A real DemonstrationState works on a real
 * simulator context through a ContextDemonstrationHost, while the panels around them are fakes
 * that log calls and a hand-driven sound device stands in for the hardware. A typical test sends
 * words such as "_dop{initpw}", gives the textbook's picture area a usable height, calls the tick
 * or draw method directly, and then reads the getters or the current frame. Demonstrations borrow
 * shared state (instrument settings, panel flags, timer period, model modes), so many checks
 * compare it before a start and after the stop.
 */
#include "sim/demonstrations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doppler/fixed_point_fft.h"
#include "doppler/manual_sound_buffer.h"
#include "doppler/sample_ring.h"
#include "engine/sim/fake_panels.h"
#include "sim/command_language.h"
#include "sim/sim_context.h"

namespace sonavi::sim {
namespace {

using testing::FakePanels;
using testing::FakeTextbook;

// A textbook whose picture area keeps the height it is given.
class AreaTextbook : public FakeTextbook {
 public:
  using FakeTextbook::FakeTextbook;
  // The base fake only logs the call. Storing the height lets code under test enlarge the area and
  // read the new size back, as the step from 63 to 256 pixels below needs.
  void SetPictureHeight(int h) override {
    FakeTextbook::SetPictureHeight(h);
    pictureHeight = h;
  }
};

class DemonstrationsTest : public ::testing::Test {
 protected:
  // The order matters: All() first wires in the plain fakes, then the textbook and demonstrations
  // entries are replaced by the ones under test. The first timer tick performs start-up, so panels
  // and sound devices must be set before it. The log is cleared last, so a test sees only the
  // calls it caused.
  void SetUp() override {
    context = std::make_unique<CSimContext>(1280, 1024);
    context->panels = fakes.All();
    context->panels.textbook = &textbook;
    host = std::make_unique<ContextDemonstrationHost>(*context);
    demo = std::make_unique<DemonstrationState>(*host);
    context->panels.demonstrations = demo.get();
    // Set before the start-up tick, because the sound tests expect the audio to be ready and the
    // buffer to exist as soon as they begin.
    context->soundDevices = &sound;
    context->OnTimerTick();  // start-up
    // The pulsed-wave picture is centred from this value: (300 + 32) / 2 = 166.
    textbook.pageTop = 300;
    textbook.pageRight = 560;
    fakes.log.Clear();
  }

  // Goes through the command interpreter instead of calling the demonstration directly, so parsing
  // is covered too. One pair of braces may hold several words joined by underscores, which take
  // effect in order.
  void Run(std::string_view command) { ExecuteCommand(*context, command); }

  // Declaration order is also a lifetime rule. The textbook takes a reference to the log inside
  // fakes, so fakes comes first; members are destroyed in reverse, so demo goes before the host
  // and context it was built on, and the context goes before the sound factory and panels it
  // points to.
  FakePanels fakes;
  AreaTextbook textbook{fakes.log};
  doppler::ManualSoundDeviceFactory sound;
  std::unique_ptr<CSimContext> context;
  std::unique_ptr<ContextDemonstrationHost> host;
  std::unique_ptr<DemonstrationState> demo;
};

// ---- The edge cases of starting, switching and stopping ----

TEST_F(DemonstrationsTest, StartsSwitchesAndStopsAsTheWordsAsk) {
  Run("_dop{initpw}");
  EXPECT_TRUE(demo->PulsedWaveActive());
  // The animation asks for a 20 ms timer period; 80 ms is the normal one that the stop asks for
  // again.
  EXPECT_EQ(context->requestedInterval, 20);
  Run("_dop{initpw}");  // the second start is the way out
  EXPECT_FALSE(demo->PulsedWaveActive());
  EXPECT_EQ(context->requestedInterval, 80);

  // A profile mode word starts the demonstration by itself, without initvp before it.
  Run("_dop{velp1}");
  EXPECT_EQ(demo->ProfileMode(), 1);
  EXPECT_EQ(demo->SynthesisMode(), 1);
  // Kept to catch a second raise: switching modes must not add to an attenuation that is already
  // raised.
  const int raisedAttenuation = context->instrument.settings.attenuation;
  Run("_dop{velp3}");  // switches without a restart
  EXPECT_EQ(demo->ProfileMode(), 3);
  EXPECT_EQ(context->instrument.settings.attenuation, raisedAttenuation);
  Run("_dop{exit}");
  EXPECT_FALSE(demo->ProfileActive());

  // The setter takes 5 as it is. The limit of 4 is applied by the tick, which is why the two
  // checks differ.
  Run("_dop{initpw_vabs5}");
  EXPECT_EQ(demo->ObjectVelocity(), 5);
  // 256 is the height the demonstration itself asks for, so this tick animates at once instead of
  // spending itself on enlarging the area.
  textbook.pictureHeight = 256;
  demo->RunPulsedWaveTick();
  EXPECT_EQ(demo->ObjectVelocity(), 4);

  // At 63 pixels the first tick only enlarges the area.
  Run("_dop{exit}");
  Run("_dop{initpw}");
  textbook.pictureHeight = 63;
  const int front = demo->PulseFront();
  demo->RunPulsedWaveTick();
  EXPECT_EQ(textbook.pictureHeight, 256);
  EXPECT_EQ(demo->PulseFront(), front);
  demo->RunPulsedWaveTick();
  EXPECT_EQ(demo->PulseFront(), front + 2);  // two animation steps a tick
}

TEST_F(DemonstrationsTest, OutOfRangeWordsDoNothingAndRepeatedOnesStayInRange) {
  Run("_dop{initpw}");
  // None of the three words sticks. The interval is still 300 after 250 and 600 were asked for,
  // although the single steps below do reach 600.
  Run("_dop{dabs3500_aprf250_aprf600}");
  EXPECT_EQ(demo->SampleDepth(), 4500);
  EXPECT_EQ(demo->PulseInterval(), 300);
  // Lowering the PRF lengthens the interval between pulses, so dprf-1 counts upwards and must come
  // to rest at 600 however often it is repeated.
  for (int i = 0; i < 20; ++i) Run("_dop{dddd1_dprf-1}");
  EXPECT_LE(demo->SampleDepth(), 8000);
  EXPECT_EQ(demo->PulseInterval(), 600);
  // However far the repeated additions get, the next tick must bring the velocity back to 4.
  for (int i = 0; i < 40; ++i) Run("_dop{velo1000000}");
  textbook.pictureHeight = 256;
  demo->RunPulsedWaveTick();
  EXPECT_EQ(demo->ObjectVelocity(), 4);
  Run("_dop{exit}");

  Run("_dop{initin}");
  // Ten steps of 20 would make 200 degrees. The angle is held within 0 to 90, so -5 below gives 0
  // and is not ignored the way an unsuitable depth is.
  for (int i = 0; i < 10; ++i) Run("_dop{dangl20}");
  EXPECT_EQ(demo->Angle(), 90);
  Run("_dop{angle-5}");
  EXPECT_EQ(demo->Angle(), 0);
  // An unknown mode must be turned down before anything is stopped: the angle demonstration keeps
  // running.
  Run("_dop{velp6}");  // beyond the modes
  EXPECT_TRUE(demo->AngleActive());
  EXPECT_FALSE(demo->ProfileActive());
}

TEST_F(DemonstrationsTest, AStartStopsTheRunningOne) {
  // The starts form a ring, pulsed wave to angle to profile and back, so each of the three is once
  // the one that has to give way.
  Run("_dop{initpw}");
  Run("_dop{initin}");
  EXPECT_FALSE(demo->PulsedWaveActive());
  EXPECT_TRUE(demo->AngleActive());
  Run("_dop{initvp}");
  EXPECT_FALSE(demo->AngleActive());
  EXPECT_TRUE(demo->ProfileActive());
  Run("_dop{initpw}");
  EXPECT_FALSE(demo->ProfileActive());
  EXPECT_TRUE(demo->PulsedWaveActive());
}

// ---- Stop all, flag by flag ----

TEST_F(DemonstrationsTest, StopAllEndsEachDemonstrationAndRestoresPanelsAndPeriod) {
  struct Case {
    const char* start;
    int preset;  // asked for by the stop
  };
  // A preset of 0 marks the demonstrations checked by their timer period. The other three ask for
  // an instrument preset when they stop, and that is checked instead.
  const Case cases[] = {{"_dop{initpw}", 0},  {"_dop{initin}", 0}, {"_dop{initvp}", 0},
                        {"_dop{initem}", 67}, {"_dop{turb}", 71},  {"_dop{nyqu}", 69}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // Both panels are on beforehand, so a start that hides them has something to give back.
    context->panelState.flags.trend = true;
    context->panelState.flags.instrument = true;
    demo->TakePendingInstrumentPreset();
    // -1 stands for no request, so a period of 80 found after the stop cannot be left over from
    // the previous round.
    context->requestedInterval = -1;
    Run(c.start);
    // Drops whatever preset the start asked for; what is taken after the exit then comes from the
    // stop alone.
    demo->TakePendingInstrumentPreset();
    Run("_dop{exit}");
    EXPECT_FALSE(demo->PulsedWaveActive() || demo->AngleActive() || demo->ProfileActive() ||
                 demo->EmboliActive() || demo->TurbulenceActive() || demo->AliasingActive());
    EXPECT_TRUE(context->panelState.flags.trend);
    EXPECT_TRUE(context->panelState.flags.instrument);
    if (c.preset != 0) {
      EXPECT_EQ(demo->TakePendingInstrumentPreset(), c.preset);
    } else {
      EXPECT_EQ(context->requestedInterval, 80);
    }
    EXPECT_EQ(context->model->aliasingDemoMode, 0);
    EXPECT_EQ(context->model->turbulenceDemoMode, 0);
    EXPECT_EQ(context->EmboliRate(), 0);
  }
}

// ---- Presets ----

TEST_F(DemonstrationsTest, PresetsChangeWhatTheirTableNames) {
  doppler::DopplerSettings& s = context->instrument.settings;
  // Zero offsets can really be negative, so -99 marks an unchanged one instead of -1. A depth of
  // -2 means shallower than the start, without naming the exact depth.
  struct Case {
    int preset;
    float power;
    int attenuation, direction, zero, prf, depth;
    bool outline;
  };
  // -1 / -1.0: unchanged from the start values.
  const Case cases[] = {
      {66, 0.1f, 14, -1, -99, -1, -1, false},   {68, -1.0f, -1, 1, 0, 6000, 110, true},
      {70, -1.0f, -1, 0, -99, 10000, -2, true}, {71, -1.0f, -1, 0, -20, 8000, -2, true},
      {72, -1.0f, -1, -1, -99, -1, -1, true},   {65, -1.0f, -1, -1, -99, -1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    // Every round begins with the same values, because "unchanged" is checked against them. For
    // preset 68 the power must still be 1.0 and the attenuation 8, while the direction becomes 1,
    // the zero offset 0 and the depth 110.
    s.outputPower = 1.0f;
    s.attenuation = 8;
    s.direction = 0;
    s.zeroOffset = -24;
    s.prf = 7000;
    s.depth = 62;
    context->instrument.special.showOutline = true;
    demo->ApplyInstrumentPreset(c.preset);
    EXPECT_FLOAT_EQ(s.outputPower, c.power < 0 ? 1.0f : c.power);
    EXPECT_EQ(s.attenuation, c.attenuation < 0 ? 8 : c.attenuation);
    EXPECT_EQ(s.direction, c.direction < 0 ? 0 : c.direction);
    EXPECT_EQ(s.zeroOffset, c.zero == -99 ? -24 : c.zero);
    if (c.prf > 0) {
      EXPECT_LE(s.prf, c.prf);  // the PRF rule may lower it for the depth
    }
    if (c.depth > 0) {
      EXPECT_EQ(s.depth, c.depth);
    }
    if (c.depth == -2) {
      // A higher PRF leaves less time for an echo to return, hence less depth: below 60 at 10000,
      // below 70 at 8000.
      EXPECT_LT(s.depth, c.prf == 10000 ? 60 : 70);  // one step shallower
    }
    EXPECT_EQ(context->instrument.special.showOutline, c.outline);
    demo->ApplyInstrumentPreset(67);  // back to what was saved, the outline shown
    EXPECT_FLOAT_EQ(s.outputPower, 1.0f);
    EXPECT_EQ(s.attenuation, 8);
    EXPECT_EQ(s.direction, 0);
    EXPECT_TRUE(context->instrument.special.showOutline);
  }
  // 69 restores only what was saved: nothing, after 67 above.
  s.direction = 1;
  // If a saved record were still held after 67, this call would put the old 0 back over the 1 just
  // written.
  demo->ApplyInstrumentPreset(69);
  EXPECT_EQ(s.direction, 1);
  s.direction = 0;
  // Preset 68 saves the direction 0 before setting it to 1, so this time 69 has something to
  // restore.
  demo->ApplyInstrumentPreset(68);
  demo->ApplyInstrumentPreset(69);
  EXPECT_EQ(s.direction, 0);
}

TEST_F(DemonstrationsTest, ThePresetIsAppliedByTheNextMainStep) {
  // The word sets the emboli rate at once but only leaves the instrument preset pending. The main
  // step takes it, which clears it, and applies it; 0.1 is the power that preset 66 sets in the
  // table above.
  Run("_dop{initem}");
  EXPECT_EQ(context->EmboliRate(), 4);
  EXPECT_TRUE(demo->EmboliActive());
  context->RunMainStep();
  EXPECT_FLOAT_EQ(context->instrument.settings.outputPower, 0.1f);
  EXPECT_EQ(demo->PendingPreset(), 0);
}

// ---- Mended faults ----

TEST_F(DemonstrationsTest, AModeChangeAsksForTheResetAndAUsersResetSurvivesTheStop) {
  Run("_dop{nyqu}");
  // The demonstration asks with 2 and the user with 1, which lets the stop tell its own request
  // from one it must leave alone.
  EXPECT_EQ(context->model->resetRequest, 2);
  Run("_dop{exit}");
  EXPECT_EQ(context->model->resetRequest, 0);  // its own reset, not run yet, is withdrawn
  context->model->resetRequest = 1;            // the user's
  Run("_dop{turb}");
  Run("_dop{exit}");
  EXPECT_EQ(context->model->resetRequest, 1);
}

TEST_F(DemonstrationsTest, TheMusicLevelComesBackWithItsPreset) {
  // The level has to be remembered outside the model, since the model's reset wipes the model's
  // copy and the preset must be able to write 40 again.
  Run("_dop{music40}");
  EXPECT_EQ(context->model->interventions.musicalMurmur, 40);
  context->model->SetMusicalMurmur(0);  // what the model's reset does
  demo->ApplyInstrumentPreset(70);
  EXPECT_EQ(context->model->interventions.musicalMurmur, 40);
}

TEST_F(DemonstrationsTest, ModeZeroRestoresOnlyWhatWasSaved) {
  // Values unlike the usual ones, so that a restore of something never saved would show.
  context->instrument.settings.attenuation = 10;
  context->instrument.special.showOutline = false;
  demo->SetSynthesisMode(0);
  EXPECT_EQ(context->instrument.settings.attenuation, 10);
  EXPECT_FALSE(context->instrument.special.showOutline);

  context->instrument.special.showOutline = true;
  // The start raises the attenuation by 8, from 10 to 18, and hides the outline.
  Run("_dop{initvp}");
  EXPECT_EQ(context->instrument.settings.attenuation, 18);
  EXPECT_FALSE(context->instrument.special.showOutline);
  Run("_dop{velp4}");  // the model's signal: the raise goes again
  EXPECT_EQ(context->instrument.settings.attenuation, 10);
  // Taking the raise off a second time would give 2. The outline returns only here, because mode 4
  // was still a running profile.
  Run("_dop{velp0}");
  EXPECT_EQ(context->instrument.settings.attenuation, 10);
  EXPECT_TRUE(context->instrument.special.showOutline);
}

TEST_F(DemonstrationsTest, VelpZeroWithNothingRunningDoesNothing) {
  // Stopping everything would set the rate to 0 and ask for a period of 80; a rate of 3 and a
  // period of -1 show that no stop ran.
  context->SetEmboliRate(3);
  fakes.log.Clear();
  Run("_dop{velp0}");
  EXPECT_FALSE(demo->ProfileActive());
  EXPECT_EQ(context->EmboliRate(), 3);
  EXPECT_EQ(context->requestedInterval, -1);
}

TEST_F(DemonstrationsTest, TheAngleSurvivesAReportAndItsStopGivesTheGeometryBack) {
  Run("_dop{initin_angle60}");
  // The divisor 57.2 is part of the expectation. It gives about 0.4985 where an exact conversion
  // gives 0.5, far outside what EXPECT_FLOAT_EQ accepts.
  const float c60 = static_cast<float>(std::cos(60 / 57.2));
  for (const auto& slot : context->slots) EXPECT_FLOAT_EQ(slot.cosine, c60);
  EXPECT_TRUE(fakes.log.Has("anatomy.PostRequest(96,60)"));
  // A report of the 3D window writes the geometry's cosines.
  doppler::SampleVolumeSlots slots = context->slots;
  for (auto& slot : slots) slot.cosine = 0.9f;
  context->SetSampleVolumeSlots(slots);
  textbook.pictureHeight = 256;
  demo->AngleDrawSkips();
  for (const auto& slot : context->slots) EXPECT_FLOAT_EQ(slot.cosine, c60);
  Run("_dop{exit}");
  for (const auto& slot : context->slots) EXPECT_FLOAT_EQ(slot.cosine, 1.0f);
  EXPECT_TRUE(fakes.log.Has("anatomy.PostRequest(97)"));
}

TEST_F(DemonstrationsTest, TheProfileStartSwitchesSpeedUpOff) {
  context->SetSpeedUp(true);
  Run("_dop{initvp}");
  EXPECT_FALSE(context->SpeedUp());
}

TEST_F(DemonstrationsTest, TonesSoundAtTheDefaultRateAndThePrfRateComesBack) {
  ASSERT_TRUE(context->instrument.audio.AudioReady());
  // Differs from the tones' 7000, so that both the change and the return of the playback rate are
  // visible.
  context->instrument.settings.prf = 10000;
  context->instrument.ApplyAudioControl(false);
  Run("_dop{initpw}");
  textbook.pictureHeight = 256;
  // The limit keeps the loop from hanging if no tone is played; 20 ticks are 40 animation steps.
  int ticks = 0;
  while (demo->TonesPlayed() == 0 && ticks++ < 20) demo->RunPulsedWaveTick();
  ASSERT_GT(demo->TonesPlayed(), 0);
  EXPECT_EQ(context->instrument.audio.PlaybackRate(), 7000);
  Run("_dop{exit}");
  context->instrument.ApplyAudioControl(false);
  EXPECT_EQ(context->instrument.audio.PlaybackRate(), 10000);
}

// When the pulsed wave stops, the Doppler sound follows at once: the tone
// buffer is silenced and played again from its start, not looped on from
// where the last tone left it while the feed catches up for seconds.
TEST_F(DemonstrationsTest, AfterThePulsedWaveTheDopplerSoundFollowsAtOnce) {
  doppler::ManualSoundBuffer* buffer = sound.buffer();
  ASSERT_NE(buffer, nullptr);
  Run("_dop{initpw}");
  textbook.pictureHeight = 256;
  // 300 ticks are 600 animation steps, a little over two full pulse intervals of 281.
  for (int tick = 0; tick < 300; ++tick) {
    demo->RunPulsedWaveTick();
    buffer->AdvanceFrames(140);  // 20 ms at 7000 Hz
  }
  ASSERT_GT(demo->TonesPlayed(), 0);
  Run("_dop{exit}");
  EXPECT_EQ(buffer->PlayPosition(), 0);
  // Recording starts only after the stop, so the tones cannot be mistaken for the Doppler sound.
  buffer->EnableRecording(true);
  // sounding becomes the index of the first step with a sample other than 0 and stays -1 if there
  // is none within 25 steps, or two seconds. An index of 3 is the fourth step, so the sound may
  // take 320 ms at most.
  int sounding = -1, extraSteps = 0;
  for (int tick = 0; tick < 25 && sounding < 0; ++tick) {
    context->RunMainStep();
    extraSteps += context->instrument.audio.ExtraStepRequested() ? 1 : 0;
    // Plays 80 ms at whatever rate is set now; at 7000 Hz that is 560 frames.
    buffer->AdvanceFrames(buffer->Frequency() * 80 / 1000);
    const std::vector<std::int16_t> played = buffer->TakeRecorded();
    if (std::any_of(played.begin(), played.end(), [](std::int16_t v) { return v != 0; })) sounding = tick;
  }
  EXPECT_GE(sounding, 0);
  EXPECT_LE(sounding, 3) << "main steps of 80 ms before the sound";
  EXPECT_LE(extraSteps, 1);
}

TEST_F(DemonstrationsTest, AHiddenTextbookIsShownAndHidingItStopsTheDemonstration) {
  context->panelState.flags.textbook = false;
  Run("_dop{initpw}");
  EXPECT_TRUE(context->panelState.flags.textbook);
  // Hiding is only a flag here. The next timer tick notices it and ends the demonstration.
  context->panelState.flags.textbook = false;
  context->OnTimerTick();
  EXPECT_FALSE(demo->PulsedWaveActive());
  EXPECT_EQ(context->requestedInterval, 80);
}

TEST_F(DemonstrationsTest, WithoutATextbookNothingIsLeftHidden) {
  context->panels.textbook = nullptr;
  context->panelState.flags.trend = true;
  Run("_dop{initpw}");
  EXPECT_FALSE(demo->PulsedWaveActive());
  EXPECT_TRUE(context->panelState.flags.trend);
  Run("_dop{initin}");
  // Four ticks cover more than one pair of drawing and skipped ticks, all with a null textbook.
  for (int i = 0; i < 4; ++i) context->OnTimerTick();
  Run("_dop{exit}");
  EXPECT_TRUE(context->panelState.flags.trend);
}

TEST_F(DemonstrationsTest, WithoutSoundThePulsedWaveRunsSilentAndEndsCleanly) {
  context->instrument.audio.CloseDopplerAudio();
  context->panelState.flags.trend = true;
  Run("_dop{initpw}");
  ASSERT_TRUE(demo->PulsedWaveActive());
  textbook.pictureHeight = 256;
  // Long enough for several bursts and echoes to fall due, so the places that would play a tone
  // are passed without a device.
  for (int tick = 0; tick < 300; ++tick) demo->RunPulsedWaveTick();
  EXPECT_EQ(demo->Frame().kind, DemonstrationFrame::Kind::kPulsedWave);
  Run("_dop{exit}");
  EXPECT_FALSE(demo->PulsedWaveActive());
  EXPECT_EQ(context->requestedInterval, 80);
  EXPECT_TRUE(context->panelState.flags.trend);
  context->RunMainStep();
  EXPECT_FALSE(context->instrument.audio.AudioReady());
}

// ---- Pulsed-wave frames and sounds ----

TEST_F(DemonstrationsTest, PulsedWaveFramesFollowTheGeometry) {
  Run("_dop{initpw}");
  textbook.pictureHeight = 256;
  const int centre = (textbook.pageTop + 32) / 2;
  bool sawEcho = false, sawPulse = false, sawLitObject = false;
  int pulses = 0, echoes = 0;
  // 700 steps are two whole intervals of 281 and 138 steps of a third.
  for (int step = 0; step < 700; ++step) {
    // The result is a set of bits: 1 when a burst leaves, 2 or 4 when an echo arrives, depending
    // on the object's velocity.
    const int bits = demo->AnimationStep();
    const DemonstrationFrame& f = demo->Frame();
    ASSERT_EQ(f.kind, DemonstrationFrame::Kind::kPulsedWave);
    for (int i = 0; i < f.lineCount; ++i) {
      const auto& l = f.lines[static_cast<std::size_t>(i)];
      // The colour is the only thing that tells a wavefront from the other lines of the frame.
      if (l.colour == 0x00E0FF) {
        EXPECT_GE(l.x0, 23);  // no wavefront left of 23
      }
    }
    for (int i = 0; i < f.discCount; ++i) {
      const auto& d = f.discs[static_cast<std::size_t>(i)];
      EXPECT_EQ(d.cy, centre);
      // Screen positions are shifted by 20, and 40 units of depth make one pixel. At depth 4500
      // the object is at 112, so a disc with cx 132 has distance 0 and full brightness (512 cut to
      // 255). A distance of 20 gives 12 x 16 = 192, and from 32 on no disc is drawn.
      const int x = d.cx - 20;
      const int distance = std::abs(demo->SampleDepth() / 40 - x);
      EXPECT_LT(distance, 32);
      EXPECT_EQ(static_cast<int>(d.pen & 0xFF), std::min(255, (32 - distance) * 16));
      sawLitObject = true;
    }
    if ((bits & 1) != 0) {
      ++pulses;
      sawPulse = true;
    }
    if ((bits & 6) != 0) {
      ++echoes;
      sawEcho = true;
      EXPECT_EQ(bits & 6, 4);  // a still object answers with bit 2
    }
  }
  EXPECT_TRUE(sawPulse && sawEcho && sawLitObject);
  EXPECT_EQ(pulses, 3);  // one every 281 calls: the front runs from 20 to 300
  // An echo needs 2 x 4500 / 40 = 225 steps, so the third burst, sent near step 563, is not
  // answered within the 700.
  EXPECT_EQ(echoes, 2);
  // After the interval the front restarts at 20 with the object back at depth.
  EXPECT_LE(demo->PulseFront(), 300);
}

TEST_F(DemonstrationsTest, EchoPitchFollowsTheObjectsVelocity) {
  struct Case {
    int velocity, echoBit;
  };
  for (const Case c : {Case{-1, 4}, Case{0, 4}, Case{1, 2}, Case{2, 2}}) {
    SCOPED_TRACE(c.velocity);
    // The exit is needed because a second initpw would stop the wave instead of starting it. The
    // velocity is set while nothing runs and must survive the start.
    Run("_dop{exit}");
    demo->SetObjectVelocity(c.velocity);
    Run("_dop{initpw}");
    textbook.pictureHeight = 256;
    int bits = 0;
    for (int step = 0; step < 600 && (bits & 6) == 0; ++step) bits = demo->AnimationStep();
    EXPECT_EQ(bits & 6, c.echoBit);
    EXPECT_EQ(demo->EchoToneClass(), c.velocity);
  }
}

TEST_F(DemonstrationsTest, ThePrfLimitTextAppearsWhenTheEchoComesAfterTheNextBurst) {
  Run("_dop{initpw}");
  textbook.pictureHeight = 256;
  demo->AnimationStep();
  // The PRF text is the last one in the frame. The frame is fetched anew at each call and must
  // hold at least one text, or the index would be out of range.
  auto lastText = [&] {
    const DemonstrationFrame& f = demo->Frame();
    return std::string(f.texts[static_cast<std::size_t>(f.textCount - 1)].text.View());
  };
  // 2 x 4500 / 40 = 225 steps, so the echo is back within the 280 of one run.
  EXPECT_EQ(lastText(), demo_text::kWithinPrf);
  Run("_dop{dabs7000_aprf300}");  // 2 x 7000 / 40 = 350 > 280
  demo->AnimationStep();
  EXPECT_EQ(lastText(), demo_text::kBeyondPrf);
}

// ---- Angle and profile drawing ----

TEST_F(DemonstrationsTest, TheAngleDrawingSkipsEverySecondTickAndDrawsTheBeam) {
  Run("_dop{initin}");
  textbook.pictureHeight = 256;
  EXPECT_FALSE(demo->AngleDrawSkips());
  // A reference, so the checks further down see each later frame without asking for it again.
  const DemonstrationFrame& f = demo->Frame();
  EXPECT_EQ(f.kind, DemonstrationFrame::Kind::kAngle);
  EXPECT_TRUE(f.wholePicture);
  EXPECT_EQ(f.dotCount, 9 * 19);
  ASSERT_GE(f.lineCount, 2);
  EXPECT_TRUE(demo->AngleDrawSkips());
  EXPECT_TRUE(f.picturePart);  // unchanged angle: only the band
  EXPECT_EQ(f.part.x, 140);
  EXPECT_EQ(f.part.width, 192);
  // Busy picture area, too low or about to be painted over by the page's
  // delayed layout: the tick goes on, nothing is drawn.
  const int serial = f.serial;
  // One obstacle at a time: first an area that is too low, then one high enough whose layout is
  // still pending. An unchanged serial means that no new frame was made.
  for (const auto& [height, pending] : {std::pair{100, false}, std::pair{256, true}}) {
    textbook.pictureHeight = height;
    textbook.layoutPending = pending;
    EXPECT_FALSE(demo->AngleDrawSkips());
    EXPECT_EQ(f.serial, serial);
  }
  textbook.layoutPending = false;
  demo->AngleDrawSkips();
  EXPECT_NE(f.serial, serial);
}

TEST_F(DemonstrationsTest, SynthesisSweepsItsLineThroughTheBins) {
  Run("_dop{initvp}");
  // 140 values are 70 complex samples, real and imaginary parts in turn.
  std::vector<std::int32_t> block(140);
  double lowest = 10.0, highest = 0.0;
  for (int i = 0; i < 4000; ++i) {
    // Read before the block is made, because making it moves the sweep on.
    const double step = demo->PhaseStep();
    ASSERT_EQ(demo->SyntheticSamples(block.data(), 140), 140);
    // The block's line sits at the step: successive pairs turn by it.
    const std::complex<double> a(block[0], block[1]), b(block[2], block[3]);
    // A short vector of whole numbers has too coarse an angle to compare, so only blocks that
    // begin with enough amplitude are checked.
    if (i % 50 == 0 && std::abs(a) > 4) {
      // std::arg answers between -pi and pi; adding a full turn brings negative results into the
      // range of the steps.
      double turned = std::arg(b / a);
      if (turned < 0) turned += 2 * 3.141592653589793;
      EXPECT_NEAR(turned, step, 0.3);
    }
    lowest = std::min(lowest, step);
    highest = std::max(highest, step);
  }
  // The sweep runs from 0.1 to 2.0 radians a sample, and 0.1 x 128 / 2 pi is about 2.0, 2.0 x 128
  // / 2 pi about 40.7.
  EXPECT_LT(lowest, 0.1 + 0.02);
  EXPECT_GT(highest, 2.0 - 0.02);
  // Bins 2 to 41 of 128.
  EXPECT_NEAR(lowest * 128 / (2 * 3.141592653589793), 2, 1);
  EXPECT_NEAR(highest * 128 / (2 * 3.141592653589793), 41, 1);
}

// The instrument's own transform sees the synthetic line where its phase
// step puts it: bin step x 128 / 2 pi, within one bin, over the whole sweep.
TEST_F(DemonstrationsTest, TheInstrumentsSpectrumFindsTheLineInItsBin) {
  // Feeds blocks to a fresh ring and notes the strongest bin with the step that made it. The mode
  // argument only labels failures: the caller must already have started that mode.
  auto peakOfMode = [&](int mode, int blocks, std::vector<std::pair<double, int>>& peaks) {
    auto ring = std::make_unique<doppler::SampleRing>();
    std::vector<std::int32_t> block(140);
    for (int i = 0; i < blocks; ++i) {
      const double step = demo->PhaseStep();
      demo->SyntheticSamples(block.data(), 140);
      ring->Append(block.data(), 140);
      doppler::SpectralArray a{}, b{};
      doppler::DopplerSettings settings;
      // Clearing the lowest bit keeps the read position on a whole real and imaginary pair.
      doppler::AssembleSpectralInput(*ring, ring->writeIndex & ~1, settings, a, b);
      doppler::ComputeSpectrum(a, b);
      int best = 1;
      for (int m = 1; m < 64; ++m)
        if (b[static_cast<std::size_t>(m)] > b[static_cast<std::size_t>(best)]) best = m;
      // One block holds 70 of the 128 samples a transform needs, so the first blocks are left out.
      if (i >= 2) peaks.push_back({step, b[static_cast<std::size_t>(best)]});
      if (i >= 2) {
        // The line moves while the block is being filled, so its bin is compared with the mean of
        // the steps before and after.
        EXPECT_NEAR(best, (step + demo->PhaseStep()) / 2 * 128 / (2 * 3.141592653589793), 1.0)
            << "mode " << mode << " block " << i;
      }
    }
  };
  Run("_dop{initvp}");
  std::vector<std::pair<double, int>> weak, strong;
  peakOfMode(1, 2000, weak);
  // Mode 2 from the same start sweeps the same steps: four times the
  // amplitude is sixteen times the power, 16 codes higher (a little more
  // where the weak line's whole-number samples lose some of theirs).
  Run("_dop{exit}");
  Run("_dop{velp2}");
  peakOfMode(2, 200, strong);
  for (std::size_t k = 0; k < strong.size(); k += 20) {
    // The levels may be compared by index only if both runs were at the same step, so that is
    // checked first.
    EXPECT_DOUBLE_EQ(strong[k].first, weak[k].first);
    EXPECT_NEAR(strong[k].second - weak[k].second, 16, 3);
  }
}

TEST_F(DemonstrationsTest, PlugFlowFollowsTheMcaOnTheInstrumentsScale) {
  Run("_dop{initvp_velp3}");
  // 60 at 0.5 bins per unit of velocity is bin 30, a step of 2 pi x 30 / 128, about 1.473. A
  // single block must be enough to reach it.
  context->model->sample.values[0] = 60.0f;
  context->instrument.settings.binsPerVelocity = 0.5f;
  std::vector<std::int32_t> block(140);
  demo->SyntheticSamples(block.data(), 140);
  const double expected = 2 * 3.141592653589793 * 60.0 * 0.5 / 128;
  EXPECT_NEAR(demo->PhaseStep(), expected, 0.01);
}

TEST_F(DemonstrationsTest, ProfileModesDrawTheirRowsAndFronts) {
  struct Case {
    int mode, discs;
  };
  Run("_dop{initvp}");
  textbook.pictureHeight = 128;
  for (const Case c : {Case{1, 14}, Case{2, 42}, Case{3, 126}, Case{4, 126}, Case{5, 126}}) {
    SCOPED_TRACE(c.mode);
    demo->SetProfileMode(c.mode);
    demo->ProfileDrawSkips();
    const DemonstrationFrame& f = demo->Frame();
    EXPECT_EQ(f.kind, DemonstrationFrame::Kind::kProfile);
    EXPECT_EQ(f.discCount, c.discs);
    // Four lines are common to all modes; modes 4 and 5 add 52 more, the others 3.
    EXPECT_EQ(f.lineCount, c.mode >= 4 ? 4 + 52 : 4 + 3);
    EXPECT_EQ(std::string(f.texts[1].text.View()),
              demo_text::kProfileModes[static_cast<std::size_t>(c.mode - 1)]);
    // The dark ground reaches past the mode's text beside the tube, to the
    // widest picture's edge, and fills the area's height.
    ASSERT_GE(f.fillCount, 1);
    EXPECT_EQ(f.fills[0].x, 0);
    EXPECT_GE(f.fills[0].width, 560);
    EXPECT_EQ(f.fills[0].height, 128);
  }
  // The loop ended in mode 5, which leaves the model's own profile mode at 0; mode 4 sets it to 1.
  EXPECT_EQ(context->model->velocityProfileMode, 0);
  demo->SetProfileMode(4);
  EXPECT_EQ(context->model->velocityProfileMode, 1);
}

TEST_F(DemonstrationsTest, CaptionsAreTheProgramsTexts) {
  EXPECT_EQ(demo_text::VelocityText(-1), " is Moving Away from Transducer");
  EXPECT_EQ(demo_text::VelocityText(0), " has Stopped ");
  EXPECT_EQ(demo_text::VelocityText(3), " is Moving at Speed of Sound - has only theoretical interest");
  EXPECT_EQ(demo_text::VelocityText(4), " is Supersonic !!!");
}

}  // namespace
}  // namespace sonavi::sim
