/*
 * Checks the path from the sample ring through DopplerAudio into a looping sound buffer, with a
 * fake device and a clock that the tests move by hand. The factory hands out buffers and fails
 * where a test tells it to. The fixture opens the audio on it and appends a running counter to the
 * ring, so that a gap, a repeat or a wrong gain shows as a wrong number in the buffer. Later tests
 * lose the device, follow the retries, and drive playback through the control inputs and the
 * demonstration tone.
 */
#include "doppler/doppler_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doppler/manual_sound_buffer.h"
#include "doppler/sample_ring.h"

namespace sonavi::doppler {
namespace {

// A manual-clock buffer that counts the writes it takes after its device is lost.
class WatchedBuffer : public ManualSoundBuffer {
 public:
  // Holds a reference to the factory's counter, so the count survives the buffer, and the factory
  // has to outlive the buffers it hands out.
  explicit WatchedBuffer(int& lostWrites) : writesWhileLost(lostWrites) {}
  void Write(int offsetBytes, const std::int16_t* data, int count) override {
    if (DeviceLost()) ++writesWhileLost;
    ManualSoundBuffer::Write(offsetBytes, data, count);
  }

 private:
  int& writesWhileLost;
};

// Hands out manual-clock buffers, or fails at the step it is told to.
class FakeSoundDeviceFactory : public SoundDeviceFactory {
 public:
  // The failure settings stay in force for later attempts until a test changes them, which lets a
  // device stay away for a while and then come back.
  SoundDeviceError deviceError = SoundDeviceError::kNone;
  bool cooperation = true;
  SoundBufferFailure bufferFailure;  // fails when kind is not kNone
  int devicesCreated = 0;
  int devicesReleased = 0;
  int deviceAttempts = 0;
  int buffersCreated = 0;
  int writesIntoLostBuffers = 0;
  ManualSoundBuffer* buffer = nullptr;  // the last buffer handed out, owned by the audio feed

  SoundDeviceError CreateDevice() override {
    // Counts failed attempts as well, while devicesCreated counts successes only. The retry tests
    // need the first number, the release checks compare the second with devicesReleased.
    ++deviceAttempts;
    if (deviceError == SoundDeviceError::kNone) ++devicesCreated;
    return deviceError;
  }
  bool SetNormalCooperation() override { return cooperation; }
  std::unique_ptr<SoundBuffer> CreateBuffer(SoundBufferFailure& failure) override {
    if (bufferFailure.kind != SoundBufferError::kNone) {
      failure = bufferFailure;
      return nullptr;
    }
    auto created = std::make_unique<WatchedBuffer>(writesIntoLostBuffers);
    // A new buffer holds whatever was in memory before.
    std::vector<std::int16_t> junk(SoundBuffer::kBytes / 2, 1234);
    // Covers all 65536 values, so any part that opening fails to silence is still 1234 when a test
    // looks at it.
    created->Write(0, junk.data(), static_cast<int>(junk.size()));
    // With the write position starting at 2048, this play position gives the first feed a lag of
    // 2048 - 400 = 1648 bytes. It also makes a rewind to 0 visible.
    created->SetPlayPosition(400);
    // The pointer is not cleared when the audio gives the buffer up. Between a loss and the
    // reopening a test must not use it.
    buffer = created.get();
    ++buffersCreated;
    return created;
  }
  void ReleaseDevice() override { ++devicesReleased; }
};

// One sub-step's worth of values (70 complex samples at 7000 Hz).
constexpr int kColumnStep = 140;

// Opens the audio on the fake factory before each test. Members are destroyed in reverse order of
// declaration, so the factory, declared first, outlives the audio that holds its buffer.
class DopplerAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ring = std::make_unique<SampleRing>();
    audio = std::make_unique<DopplerAudio>();
    ASSERT_FALSE(audio->OpenDopplerAudio(factory).has_value());
    ASSERT_NE(factory.buffer, nullptr);
  }

  ManualSoundBuffer& Buffer() { return *factory.buffer; }
  // The audio counts positions in bytes and the buffer in 16-bit values, so byte 2048 is value
  // 1024.
  std::int16_t BufferValueAtByte(int offsetBytes) { return Buffer().ValueAt(offsetBytes / 2); }

  // Appends one sub-step of the running counter 1, 2, 3 ... (16-bit wrap).
  void AppendSubStep() {
    std::int32_t block[kColumnStep];
    // The counter keeps its full int value between calls while the ring gets the low 16 bits, so
    // 32767 is followed by -32768. Tests derive expected values from the counter with the same
    // cast.
    for (int& i = counter; std::int32_t & v : block) v = static_cast<std::int16_t>(++i);
    ring->Append(block, kColumnStep);
  }

  FakeSoundDeviceFactory factory;
  std::unique_ptr<SampleRing> ring;
  std::unique_ptr<DopplerAudio> audio;
  int counter = 0;
};

// --- Opening -----------------------------------------------------------------

enum class FailingStep { kDevice, kCooperation, kBuffer };

// Of the step, only kCooperation is ever read. Device and buffer failures are driven by their own
// error fields, and step just labels them.
struct OpenFailureCase {
  FailingStep step;
  SoundDeviceError deviceError;
  SoundBufferFailure bufferFailure;
  std::string text;
};

class DopplerAudioOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(DopplerAudioOpenFailure, ReportsItsTextAndLeavesAudioUnavailable) {
  const OpenFailureCase& c = GetParam();
  FakeSoundDeviceFactory factory;
  factory.deviceError = c.deviceError;
  factory.cooperation = c.step != FailingStep::kCooperation;
  factory.bufferFailure = c.bufferFailure;
  auto audio = std::make_unique<DopplerAudio>();

  const std::optional<AudioOpenError> error = audio->OpenDopplerAudio(factory);

  ASSERT_TRUE(error.has_value());
  // The comparison is exact, so the leading space of the caption is part of the contract.
  EXPECT_EQ(error->caption, " Audio System Error");
  EXPECT_EQ(error->text, c.text);
  EXPECT_FALSE(audio->AudioReady());
  // A device that was created is released again.
  EXPECT_EQ(factory.devicesReleased, factory.devicesCreated);

  // Without audio every audio operation is a no-op.
  auto ring = std::make_unique<SampleRing>();
  // Gives the feed something to read: if it ran in spite of the missing buffer, the read position
  // would leave 0.
  ring->writeIndex = 981;
  audio->FeedDopplerAudio(*ring);
  audio->ApplyAudioControl({});
  audio->WriteTone(8000, 440);
  EXPECT_EQ(audio->ReadPosition(), 0);
  EXPECT_FALSE(audio->ExtraStepRequested());
  EXPECT_FALSE(audio->AudioPlaying());
}

SoundBufferFailure BufferFails(SoundBufferError kind, int number) {
  return SoundBufferFailure{kind, number};
}

constexpr SoundDeviceError kDeviceOk = SoundDeviceError::kNone;
// Relies on a default SoundBufferFailure having the kind kNone, which CreateBuffer takes as
// permission to succeed.
const SoundBufferFailure kBufferOk{};

// Device and cooperation failures have fixed texts. A buffer failure prints its number in signed
// decimal and, where the kind is known, the reason on a second line.
INSTANTIATE_TEST_SUITE_P(
    Texts, DopplerAudioOpenFailure,
    ::testing::Values(
        OpenFailureCase{FailingStep::kDevice, SoundDeviceError::kNoDriver, kBufferOk,
                        "Audio Driver Not Found"},
        OpenFailureCase{FailingStep::kDevice, SoundDeviceError::kOutOfMemory, kBufferOk,
                        "Insufficient Audio Memory"},
        OpenFailureCase{FailingStep::kDevice, SoundDeviceError::kAllocated, kBufferOk,
                        "Audio Driver already Allocated"},
        OpenFailureCase{FailingStep::kDevice, SoundDeviceError::kNoAggregation, kBufferOk,
                        "Audio Driver cannot be shared"},
        OpenFailureCase{FailingStep::kDevice, SoundDeviceError::kOther, kBufferOk, "Could not Initialize"},
        OpenFailureCase{FailingStep::kCooperation, kDeviceOk, kBufferOk, "Audio Cooperation Failed"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kUnsupported, -1),
                        "Audio Buffer Failure -1\nUnsupported on Sound system"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kNoAggregation, 2),
                        "Audio Buffer Failure 2\nNo aggregation"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kOutOfMemory, 3),
                        "Audio Buffer Failure 3\nOut of Memory"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kInvalidParameter, 4),
                        "Audio Buffer Failure 4\nInvalid parameter in allocating buffer"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kAllocated, 5),
                        "Audio Buffer Failure 5\nAlready Allocated"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk,
                        BufferFails(SoundBufferError::kControlUnavailable, 6),
                        "Audio Buffer Failure 6\ncontrol unavailable"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kInvalidCall, 7),
                        "Audio Buffer Failure 7\nInvalid call"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk,
                        BufferFails(SoundBufferError::kBadFormat, -2005401500),
                        "Audio Buffer Failure -2005401500\nBad Format of Buffer"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kUninitialized, 9),
                        "Audio Buffer Failure 9\nDirectSound Uninitialized"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kBufferTooSmall, 10),
                        "Audio Buffer Failure 10\nBuffer too small"},
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kVersionRequired, 11),
                        "Audio Buffer Failure 11\nDirect Sound 8 required"},
        // An error the list does not name ends the text after its number.
        OpenFailureCase{FailingStep::kBuffer, kDeviceOk, BufferFails(SoundBufferError::kOther, 12),
                        "Audio Buffer Failure 12"}));

TEST_F(DopplerAudioTest, OpeningLeavesASilentStoppedBufferAndWritesFrom2048) {
  EXPECT_TRUE(audio->AudioReady());
  EXPECT_FALSE(Buffer().IsPlaying());
  EXPECT_FALSE(audio->AudioPlaying());
  EXPECT_EQ(audio->WritePositionBytes(), 2048);
  EXPECT_EQ(Buffer().Frequency(), 7000);
  // ASSERT rather than EXPECT stops at the first wrong value instead of reporting up to 65536 of
  // them.
  for (int v = 0; v < SoundBuffer::kBytes / 2; ++v) ASSERT_EQ(Buffer().ValueAt(v), 0) << "value " << v;
}

TEST_F(DopplerAudioTest, SecondOpeningReportsAllocatedAndChangesNothing) {
  ManualSoundBuffer* first = factory.buffer;
  // Moves the write position to 2048 + 2 * 140 = 2328, so a second opening that reset it to its
  // start would be noticed.
  AppendSubStep();
  audio->FeedDopplerAudio(*ring);
  const int writePosition = audio->WritePositionBytes();

  const std::optional<AudioOpenError> error = audio->OpenDopplerAudio(factory);

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->caption, " Audio System Error");
  EXPECT_EQ(error->text, "Audio Driver already Allocated");
  EXPECT_EQ(factory.devicesCreated, 1);
  EXPECT_EQ(factory.buffer, first);
  EXPECT_TRUE(audio->AudioReady());
  EXPECT_EQ(audio->WritePositionBytes(), writePosition);

  // After closing, the stream can be opened again.
  audio->CloseDopplerAudio();
  EXPECT_FALSE(audio->AudioReady());
  EXPECT_FALSE(audio->OpenDopplerAudio(factory).has_value());
  EXPECT_TRUE(audio->AudioReady());
}

// --- Feeding -------------------------------------------------------------------

TEST_F(DopplerAudioTest, StreamsTheRingWithoutGapsAcrossFeedsAndBothWraps) {
  audio->SetVolumePosition(5);  // gain 1
  // Every value sent, in order: the first feed starts one value before index 0.
  std::vector<std::int16_t> sent = {0, 0};
  // 200 main steps of 7 sub-steps: the ring (131072 values) and the buffer
  // (65536 values) both wrap.
  for (int step = 0; step < 200; ++step) {
    // Seven sub-steps are 980 values, or 490 frames of two values each.
    for (int s = 0; s < 7; ++s) AppendSubStep();
    audio->FeedDopplerAudio(*ring);
    ASSERT_EQ(audio->ReadPosition(), ring->writeIndex);
  }
  // The last two values of the ring wait for the next feed.
  for (int v = 1; v <= counter - 2; ++v) sent.push_back(static_cast<std::int16_t>(v));
  // Comes to 196000: the two zeros from ring indices 131071 and 0, then counter values 1 to
  // 195998, each at the ring index equal to its number.
  const int total = static_cast<int>(sent.size());
  ASSERT_GT(total, SampleRing::kSize);
  // For 196000 values this is (2048 + 392000) mod 131072 = 832, after three laps of the buffer.
  ASSERT_EQ(audio->WritePositionBytes(), (2048 + 2 * total) % SoundBuffer::kBytes);
  // Only the last 65536 values sent are still in the buffer. Value j went to position 1024 + j,
  // counted from the start at byte 2048; that index runs far past the end and relies on ValueAt to
  // wrap it.
  for (int j = total - SoundBuffer::kBytes / 2; j < total; ++j) {
    ASSERT_EQ(Buffer().ValueAt(1024 + j), sent[static_cast<unsigned>(j)]) << "value " << j;
  }
}

struct FirstValueCase {
  int writeIndex;  // ring write index at the first feed, read position 0
  int count;       // values sent
  int firstIndex;  // ring index of the first value sent
};

class DopplerAudioFirstValue : public DopplerAudioTest,
                               public ::testing::WithParamInterface<FirstValueCase> {};

// Sending starts at an odd ring index, one before the read position, and leaves at least the two
// newest values for later. The count stays even, so frames remain whole and the two channels
// cannot swap.
TEST_P(DopplerAudioFirstValue, StartsOnAQuadratureValueAndSendsAtMost4096) {
  const FirstValueCase& c = GetParam();
  audio->SetVolumePosition(5);
  // Each value is the low 16 bits of its own index, so a start that is off by one shows up at
  // once.
  for (int i = 0; i < SampleRing::kSize; ++i)
    ring->values[static_cast<unsigned>(i)] = static_cast<std::int16_t>(i);
  ring->writeIndex = c.writeIndex;

  audio->FeedDopplerAudio(*ring);

  EXPECT_EQ(audio->WritePositionBytes(), 2048 + 2 * c.count);
  EXPECT_EQ(audio->ReadPosition(), c.writeIndex);
  for (int i = 0; i < c.count; ++i) {
    ASSERT_EQ(BufferValueAtByte(2048 + 2 * i), ring->At(c.firstIndex + i)) << "value " << i;
  }
  EXPECT_EQ(BufferValueAtByte(2048 + 2 * c.count), 0);  // nothing written beyond
}

// Write index 981 sends 980 values, from index 131071 through 978. Write index 5000 starts at 5000
// - 4096 - 1 = 903. For 131071 the same sum gives 126974, which is even, so the start moves down
// to 126973 and three values are held back instead of two.
INSTANTIATE_TEST_SUITE_P(Cases, DopplerAudioFirstValue,
                         ::testing::Values(FirstValueCase{0, 0, 0}, FirstValueCase{2, 2, 131071},
                                           FirstValueCase{981, 980, 131071},
                                           FirstValueCase{4097, 4096, 131071},
                                           // Older values than the newest 4096 are dropped.
                                           FirstValueCase{5000, 4096, 903},
                                           FirstValueCase{131071, 4096, 126973}));

TEST_F(DopplerAudioTest, AFeedAfterAPauseSendsOnlyTheNewest4096AndThenContinues) {
  audio->SetVolumePosition(5);
  for (int s = 0; s < 7; ++s) AppendSubStep();
  audio->FeedDopplerAudio(*ring);
  const int before = audio->WritePositionBytes();
  // A long pause: 50 sub-steps (7000 values) without a feed.
  for (int s = 0; s < 50; ++s) AppendSubStep();
  // The counter stands at 7980, so this feed sends 3883 to 7978. The older unread values are
  // skipped for good, which keeps the sound close to the newest samples after a pause.
  audio->FeedDopplerAudio(*ring);
  EXPECT_EQ(audio->WritePositionBytes(), before + 2 * 4096);
  // The newest values are the counter's last 4096 minus the two held back.
  EXPECT_EQ(BufferValueAtByte(before), static_cast<std::int16_t>(counter - 4096 - 1));
  EXPECT_EQ(BufferValueAtByte(before + 2 * 4095), static_cast<std::int16_t>(counter - 2));

  // Brings the counter to 8120. The next feed then starts at 8120 - 140 - 1 = 7979, right after
  // the 7978 that ended the last one, so the cut leaves no second gap.
  AppendSubStep();
  audio->FeedDopplerAudio(*ring);
  EXPECT_EQ(BufferValueAtByte(before + 2 * 4096), static_cast<std::int16_t>(counter - kColumnStep - 1));
  EXPECT_EQ(audio->WritePositionBytes(), before + 2 * (4096 + kColumnStep));
}

struct GainCase {
  int volumePosition;
  bool muted;
  std::int16_t ringValue;
  std::int16_t played;
};

class DopplerAudioGain : public DopplerAudioTest, public ::testing::WithParamInterface<GainCase> {};

// The gain is the slider position squared over 20 in integer division: 50 gives 125, and 7 gives
// 49 / 20 = 2. Products keep their low 16 bits instead of saturating, so 66 * 500 = 33000 plays as
// 33000 - 65536 = -32536. Muting makes the gain 0.
TEST_P(DopplerAudioGain, ScalesByTheSquareOfTheSliderAndWrapsAt16Bits) {
  const GainCase& c = GetParam();
  audio->SetVolumePosition(c.volumePosition);
  audio->SetMuted(c.muted);
  // Fills the whole ring because the first value sent comes from its last index, 131071, not from
  // index 0.
  ring->values.fill(c.ringValue);
  // An odd write index is rounded down, so 9 sends the eight values checked below.
  ring->writeIndex = 9;

  audio->FeedDopplerAudio(*ring);

  for (int i = 0; i < 8; ++i) ASSERT_EQ(BufferValueAtByte(2048 + 2 * i), c.played) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, DopplerAudioGain,
                         ::testing::Values(GainCase{0, false, 20000, 0},
                                           GainCase{50, false, 100, 12500},  // gain 125
                                           GainCase{100, false, 65, 32500},  // gain 500
                                           GainCase{100, false, 66, -32536}, GainCase{100, false, -66, 32536},
                                           GainCase{100, false, 200, -31072},
                                           GainCase{7, false, 1000, 2000},  // 49 / 20 = 2
                                           GainCase{100, true, 100, 0}));

struct LagCase {
  int playPositionBytes;  // the write position is 2048
  bool extraStep;
};

class DopplerAudioLag : public DopplerAudioTest, public ::testing::WithParamInterface<LagCase> {};

// The lag is how far the write position is ahead of the play position around the loop. Lags of
// 4000 and 60000 themselves raise no request. Play position 2052 has just passed the write
// position, which counts as a lag of 131068 and so does raise one.
TEST_P(DopplerAudioLag, RaisesTheExtraStepExactlyWhenTheLagLeaves4000To60000) {
  const LagCase& c = GetParam();
  // An empty feed at the new buffer's play position (lag 1648) raises the request.
  audio->FeedDopplerAudio(*ring);
  // The request is already up before the feed under test, so the cases expecting false show that a
  // feed also withdraws it.
  ASSERT_TRUE(audio->ExtraStepRequested());

  Buffer().SetPlayPosition(c.playPositionBytes);
  // The lag is taken before this feed's 980 values count: from a lag of 3996 they would lift it to
  // 5956, yet that case still expects the request.
  ring->writeIndex = 981;
  audio->FeedDopplerAudio(*ring);

  EXPECT_EQ(audio->ExtraStepRequested(), c.extraStep);
}

// lag = (2048 - play position) mod 131072, in whole frames.
INSTANTIATE_TEST_SUITE_P(Lags, DopplerAudioLag,
                         ::testing::Values(LagCase{2048, true},             // lag 0
                                           LagCase{131072 - 1948, true},    // lag 3996
                                           LagCase{131072 - 1952, false},   // lag 4000
                                           LagCase{131072 - 27952, false},  // lag 30000
                                           LagCase{131072 - 57952, false},  // lag 60000
                                           LagCase{131072 - 57956, true},   // lag 60004
                                           LagCase{2052, true}));           // lag 131068

TEST_F(DopplerAudioTest, TheSoundClockPacesTheStepsAndThePlayedStreamHasNoGaps) {
  audio->SetVolumePosition(5);
  Buffer().EnableRecording(true);
  int mainSteps = 0;
  // One main step of the caller: append, feed, then control. The first control also starts the
  // loop. Slider position 5 keeps the gain at 1, so the played values are the counter itself.
  auto mainStep = [&] {
    for (int s = 0; s < 7; ++s) AppendSubStep();
    audio->FeedDopplerAudio(*ring);
    audio->ApplyAudioControl({5, 7000, false, false, false});
    ++mainSteps;
  };
  // A main step supplies 70 ms of sound and a tick uses 80 ms, so about every seventh tick needs
  // an extra step, some 457 steps in all. The tolerance of 5 frames per tick allows for about 4
  // steps more or less.
  constexpr int kTicks = 400;  // 32 s at 80 ms
  for (int tick = 0; tick < kTicks; ++tick) {
    mainStep();
    // At most one extra step is run per tick, even if its own feed raises the request again; the
    // next tick's feed judges the lag anew.
    if (audio->ExtraStepRequested()) mainStep();
    audio->ClearExtraStepRequest();
    Buffer().AdvanceFrames(560);  // 80 ms at 7000 frames per second
  }

  // 490 frames per main step keep up with 560 frames per tick.
  EXPECT_NEAR(mainSteps * 490.0 / kTicks, 560.0, 5.0);
  // After the initial silence the loop played the counter, frame by frame.
  const std::vector<std::int16_t>& played = Buffer().Recorded();
  std::size_t first = 0;
  while (first < played.size() && played[first] == 0) ++first;
  // Without this check a run that played only silence would pass, because the loop below would
  // have nothing to compare.
  ASSERT_LT(first, played.size());
  for (std::size_t i = first + 1; i < played.size(); ++i) {
    // The cast lets the expected value wrap from 32767 to -32768 as the counter does in the ring.
    ASSERT_EQ(played[i], static_cast<std::int16_t>(played[i - 1] + 1)) << "value " << i;
  }
}

// --- Losing the device --------------------------------------------------------

// Loses the device of the open buffer; the feed after it finds out.
TEST_F(DopplerAudioTest, ALostDeviceIsClosedAndRetriedAtABoundedRateWithoutWrites) {
  audio->StartPlayback();
  AppendSubStep();
  audio->FeedDopplerAudio(*ring);
  Buffer().LoseDevice();
  factory.deviceError = SoundDeviceError::kNoDriver;  // the device stays away
  // Already 1 here, from the opening in SetUp, so the retries are counted as a difference.
  const int attemptsBefore = factory.deviceAttempts;

  // The first of these feeds is spent on finding the loss, which leaves the tenth interval one
  // feed short and gives nine retries rather than ten.
  const int feeds = 10 * DopplerAudio::kReopenIntervalFeeds;
  for (int i = 0; i < feeds; ++i) {
    AppendSubStep();
    audio->FeedDopplerAudio(*ring);
    ASSERT_FALSE(audio->AudioReady()) << "feed " << i;
    ASSERT_TRUE(audio->DeviceLost());
    ASSERT_FALSE(audio->ExtraStepRequested());  // the caller paces itself
  }
  EXPECT_EQ(factory.writesIntoLostBuffers, 0);
  // The single release belongs to the lost device. The failed retries created none, so they have
  // nothing to release.
  EXPECT_EQ(factory.devicesReleased, 1);
  // The feed that found the loss does not retry; one attempt per interval after it.
  EXPECT_EQ(factory.deviceAttempts - attemptsBefore, 9);
  // Without a buffer the rest of the audio interface is a no-op.
  audio->ApplyAudioControl({});
  audio->WriteTone(8000, 440);
  EXPECT_EQ(audio->PlayPosition(), 0);
}

struct ReopenCase {
  bool playing;  // the loop played when the device went away
  bool muted;
  int prf;
  int volumePosition;
};

class DopplerAudioReopen : public DopplerAudioTest, public ::testing::WithParamInterface<ReopenCase> {};

// Sets a state, loses the device, lets one retry fail and the next succeed, then compares the new
// buffer with the state at the loss. No control call is made between the loss and the first
// checks, so whatever is right there was restored by the feed itself.
TEST_P(DopplerAudioReopen, ResumesAtTheRatePlayStateAndGainOfTheLoss) {
  const ReopenCase c = GetParam();
  audio->ApplyAudioControl({c.volumePosition, c.prf, false, false, false});
  audio->SetMuted(c.muted);
  // The control call above has started the loop, so the stopped case needs an explicit stop.
  if (!c.playing) audio->StopPlayback();
  AppendSubStep();
  audio->FeedDopplerAudio(*ring);
  Buffer().LoseDevice();
  factory.deviceError = SoundDeviceError::kNoDriver;

  AppendSubStep();
  audio->FeedDopplerAudio(*ring);  // finds the loss
  ASSERT_FALSE(audio->AudioReady());
  for (int i = 0; i < DopplerAudio::kReopenIntervalFeeds; ++i) {
    AppendSubStep();
    audio->FeedDopplerAudio(*ring);
  }
  // One attempt came from SetUp, the other is the retry a full interval after the feed that found
  // the loss.
  ASSERT_EQ(factory.deviceAttempts, 2);
  ASSERT_FALSE(audio->AudioReady());              // the first attempt failed
  factory.deviceError = SoundDeviceError::kNone;  // the device is back
  int feedsToReopen = 0;
  // The bound ends the loop after one feed more than an interval, so a device that is never
  // reopened fails the test instead of hanging it.
  while (!audio->AudioReady() && feedsToReopen <= DopplerAudio::kReopenIntervalFeeds) {
    AppendSubStep();
    audio->FeedDopplerAudio(*ring);
    ++feedsToReopen;
  }
  ASSERT_TRUE(audio->AudioReady());
  EXPECT_EQ(feedsToReopen, DopplerAudio::kReopenIntervalFeeds);
  EXPECT_FALSE(audio->DeviceLost());
  // A new buffer (the lost one is gone; its address may be reused).
  ASSERT_EQ(factory.buffersCreated, 2);
  EXPECT_EQ(factory.writesIntoLostBuffers, 0);

  EXPECT_EQ(Buffer().Frequency(), c.prf);
  EXPECT_EQ(audio->PlaybackRate(), c.prf);
  EXPECT_EQ(Buffer().IsPlaying(), c.playing);
  // The reopening feed sent the newest sub-step from 2048, at the gain of the loss.
  const int g = c.muted ? 0 : c.volumePosition * c.volumePosition / 20;
  // A position of 2048 + 280 means that only 140 values were sent. Those appended while the device
  // was away are skipped rather than queued up for the new buffer.
  ASSERT_EQ(audio->WritePositionBytes(), DopplerAudio::kStartWriteBytes + 2 * kColumnStep);
  EXPECT_EQ(BufferValueAtByte(DopplerAudio::kStartWriteBytes + 2 * (kColumnStep - 1)),
            static_cast<std::int16_t>(static_cast<std::int16_t>(counter - 2) * g));
  // A control with unchanged inputs changes nothing of what was restored.
  audio->ApplyAudioControl({c.volumePosition, c.prf, false, false, false});
  EXPECT_EQ(Buffer().Frequency(), c.prf);
}

// The rates all differ from the 7000 of a freshly opened buffer and lie within the 2000 to 20000
// limits, so a rate that was not restored cannot pass. The gains are 320, 0 for the muted case,
// and 500.
INSTANTIATE_TEST_SUITE_P(States, DopplerAudioReopen,
                         ::testing::Values(ReopenCase{true, false, 5000, 80},
                                           ReopenCase{true, true, 12000, 30},
                                           ReopenCase{false, false, 2000, 100}));

// The factory is left able to succeed here, so a retry that still ran would open a device and turn
// AudioReady true as well as raise the attempt count.
TEST_F(DopplerAudioTest, ClosingOnPurposeAfterALossStopsTheRetries) {
  Buffer().LoseDevice();
  AppendSubStep();
  audio->FeedDopplerAudio(*ring);
  ASSERT_TRUE(audio->DeviceLost());
  audio->CloseDopplerAudio();
  const int attempts = factory.deviceAttempts;
  for (int i = 0; i < 3 * DopplerAudio::kReopenIntervalFeeds; ++i) audio->FeedDopplerAudio(*ring);
  EXPECT_EQ(factory.deviceAttempts, attempts);
  EXPECT_FALSE(audio->AudioReady());
  EXPECT_FALSE(audio->DeviceLost());
}

// --- Audio control ---------------------------------------------------------------

TEST_F(DopplerAudioTest, ControlFollowsTheSliderAndThePrfWithinTheRateLimits) {
  // The inputs are, in order, slider position, rate, speed-up, frozen and replaying. Slider
  // position 100 gives 100 * 100 / 20 = 500.
  audio->ApplyAudioControl({100, 12288, false, false, false});
  EXPECT_EQ(audio->Gain(), 500);
  EXPECT_EQ(Buffer().Frequency(), 12288);
  EXPECT_EQ(audio->PlaybackRate(), 12288);

  // A rate of 1000 is raised to the lower limit of 2000; further down, 25000 is cut to 20000, and
  // PlaybackRate reports the limited value.
  audio->ApplyAudioControl({0, 1000, false, false, false});
  EXPECT_EQ(audio->Gain(), 0);
  EXPECT_EQ(Buffer().Frequency(), 2000);

  audio->ApplyAudioControl({0, 25000, false, false, false});
  EXPECT_EQ(Buffer().Frequency(), 20000);
  EXPECT_EQ(audio->PlaybackRate(), 20000);
}

// Control acts on changes of its inputs: the first call that is neither frozen nor sped up starts
// the loop, entering speed-up stops it and leaving speed-up starts it again. Repeating the same
// inputs does nothing.
TEST_F(DopplerAudioTest, ControlStartsPlaybackOnceAndStopsItDuringSpeedUp) {
  audio->ApplyAudioControl({50, 7000, false, true, false});  // frozen: not yet
  EXPECT_FALSE(Buffer().IsPlaying());
  audio->ApplyAudioControl({50, 7000, false, false, false});
  EXPECT_TRUE(Buffer().IsPlaying());
  EXPECT_TRUE(audio->AudioPlaying());

  audio->ApplyAudioControl({50, 7000, true, false, false});
  EXPECT_FALSE(Buffer().IsPlaying());
  audio->ApplyAudioControl({50, 7000, true, false, false});
  EXPECT_FALSE(Buffer().IsPlaying());
  audio->ApplyAudioControl({50, 7000, false, false, false});
  EXPECT_TRUE(Buffer().IsPlaying());

  // A stop from elsewhere is not undone: playback was started already.
  audio->StopPlayback();
  audio->ApplyAudioControl({50, 7000, false, false, false});
  EXPECT_FALSE(Buffer().IsPlaying());
}

// Freezing stops the loop where it stands, and unfreezing restarts it from the beginning of the
// buffer. With the replaying input set, a freeze leaves it running.
TEST_F(DopplerAudioTest, FreezeStopsUnlessReplayingAndUnfreezeRewinds) {
  audio->ApplyAudioControl({50, 7000, false, false, false});
  Buffer().AdvanceFrames(1000);
  audio->ApplyAudioControl({50, 7000, false, true, false});
  EXPECT_FALSE(Buffer().IsPlaying());
  EXPECT_EQ(Buffer().PlayPosition(), 4400);  // 400 at creation + 1000 frames
  EXPECT_EQ(audio->LastPlayPosition(), 4400);

  // Feeding goes on during the freeze and moves the write position 1960 bytes, to 4008. The
  // unfreeze must therefore reset both positions to get back the 2048-byte lead.
  for (int s = 0; s < 7; ++s) AppendSubStep();
  audio->FeedDopplerAudio(*ring);
  audio->ApplyAudioControl({50, 7000, false, false, false});
  EXPECT_TRUE(Buffer().IsPlaying());
  EXPECT_EQ(Buffer().PlayPosition(), 0);
  EXPECT_EQ(audio->WritePositionBytes(), 2048);

  audio->ApplyAudioControl({50, 7000, false, true, true});  // frozen while replaying
  EXPECT_TRUE(Buffer().IsPlaying());
}

// --- Demonstration tone --------------------------------------------------------------

TEST_F(DopplerAudioTest, ToneReplacesTheWholeBufferAndRewinds) {
  // Gain 500 turns the ring's 50 into 25000, well above the tone's 8000, so old samples left in
  // the buffer stand out. The tone itself is expected without any gain.
  audio->SetVolumePosition(100);
  ring->values.fill(50);
  ring->writeIndex = 4097;
  audio->FeedDopplerAudio(*ring);
  Buffer().AdvanceFrames(100);

  audio->WriteTone(8000, 440);

  EXPECT_TRUE(Buffer().IsPlaying());
  EXPECT_TRUE(audio->AudioPlaying());
  // The play position was 400 until now, since a stopped buffer does not advance.
  EXPECT_EQ(Buffer().PlayPosition(), 0);
  EXPECT_EQ(audio->WritePositionBytes(), 0);
  const int length = 1000000 / 440;  // 2272 values
  for (int i = 0; i < SoundBuffer::kBytes / 2; ++i) {
    // The tone ends after 1000000 / 440 = 2272 values and the rest of the buffer must be zero. The
    // cast cuts the fraction off toward zero, so the tone has to be truncated and not rounded to
    // match.
    const int expected = i < length ? static_cast<int>(8000 * std::sin(i * 440 / 2000.0)) : 0;
    ASSERT_EQ(Buffer().ValueAt(i), expected) << "value " << i;
  }

  // A frequency value of 9 or less writes nothing.
  Buffer().AdvanceFrames(100);
  audio->WriteTone(8000, 9);
  // The loop is playing, so 100 frames of 4 bytes move it from 0 to 400. Had the second tone been
  // written, it would have been rewound to 0.
  EXPECT_EQ(Buffer().PlayPosition(), 400);
  EXPECT_EQ(Buffer().ValueAt(1), static_cast<int>(8000 * std::sin(440 / 2000.0)));
}

// --- The manual-clock buffer -------------------------------------------------------------

TEST(DopplerAudioManualBuffer, WrapsWritesAndPlaybackAndRecordsSilenceWhileStopped) {
  auto buffer = std::make_unique<ManualSoundBuffer>();
  const std::int16_t values[] = {1, 2, 3, 4, 5, 6};
  buffer->Write(SoundBuffer::kBytes - 4, values, 6);  // last frame, then the first two
  EXPECT_EQ(buffer->ValueAt(65535), 2);
  EXPECT_EQ(buffer->ValueAt(0), 3);
  EXPECT_EQ(buffer->ValueAt(3), 6);

  buffer->EnableRecording(true);
  // Starts on the last frame, so the two frames played below cross the end of the buffer: values 1
  // and 2, then 3 and 4 from its beginning, which leaves the position at byte 4.
  buffer->SetPlayPosition(SoundBuffer::kBytes - 4);
  buffer->AdvanceFrames(1);  // stopped: silence, position kept
  EXPECT_EQ(buffer->PlayPosition(), SoundBuffer::kBytes - 4);
  buffer->Play();
  buffer->AdvanceFrames(2);
  EXPECT_EQ(buffer->PlayPosition(), 4);
  buffer->Stop();
  buffer->AdvanceFrames(1);
  EXPECT_EQ(buffer->PlayPosition(), 4);
  // One silent frame from before Play, the two played frames, and one silent frame after Stop:
  // time keeps being recorded while the position stands still. Taking the recording also empties
  // it.
  EXPECT_EQ(buffer->TakeRecorded(), (std::vector<std::int16_t>{0, 0, 1, 2, 3, 4, 0, 0}));
  EXPECT_TRUE(buffer->Recorded().empty());
}

}  // namespace
}  // namespace sonavi::doppler
