/*
 * Drives the whole simulation from a window timer: a tick runs one or more main steps, and a main
 * step advances the circulation model in several sub-steps. The sub-steps append Doppler samples
 * to the instrument's ring; the main step then feeds the sound, runs waiting commands and
 * requests, and builds the spectral batches for the display. Ticks, commands and window callbacks
 * share the context's state, so requests are mostly left in a field and taken at a fixed point of
 * the step. Panel pointers may be null, during the run as well as before start-up and after
 * shut-down, and are tested before use. Start-up runs once, from the first tick that reaches it or
 * from a command.
 */
#include "sim/sim_context.h"

// [SECTION] Construction and small requests
// [SECTION] The timer tick
// [SECTION] The main step
// [SECTION] The model sub-step and the embolus injection
// [SECTION] Wheel, timer bar, depth report, power warning, animation requests, batches
// [SECTION] Start-up and shut-down
// [SECTION] Model, model-language and window hosts

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "sim/command_language.h"
#include "sim/panel_manager.h"

namespace sonavi::sim {

namespace {

constexpr int kSplashPrfStepAt = 32;  // countdown value at which the PRF is lowered once
constexpr int kSplashPictureX = 300;
constexpr int kSplashPictureBottomMargin = 820;
constexpr int kWheelScrollPixels = 40;
// 250 model calls give second 2 on the timer bar's clock, since the division drops the remainder.
constexpr int kModelCallsPerSecond = 100;
constexpr int kAnatomyTopOffset = 287;
// With the older frames the anatomy display sits 287 - 12 = 275 pixels below the instrument's top.
constexpr int kAnatomyOlderFramesLift = 12;
constexpr int kTrendStartX = 20, kTrendStartY = 320;
constexpr int kTextbookMinWidth = 320, kTextbookMaxWidth = 640;
constexpr int kTextbookHeightMargin = 32;
constexpr std::string_view kTextbookWidthKey = "exploredx=";

// Embolus injection: the random draw hits when (r AND mask) equals 7.
constexpr int kEmbolusHit = 7;

}  // namespace

// [SECTION] Construction and small requests

CSimContext::CSimContext(int screenWidthPixels, int screenHeightPixels)
    : screenWidth(screenWidthPixels), screenHeight(screenHeightPixels) {
  // The generator is built on the model, so the model comes first and gets its pointer to the
  // generator afterwards. Both the model and the embolus draw use the context's one random source,
  // so an extra draw anywhere shifts the numbers that follow.
  model = std::make_unique<model::CirculationModel>(random);
  generator = std::make_unique<doppler::DopplerSignalGenerator>(*model);
  model->SetDopplerSource(generator.get());
  model->SetHost(this);
  wallpaper.x = screenWidthPixels / 2;
  // Room for the longest texts, so that the main step never allocates for them.
  wallpaper.name.reserve(64);
  // Matches the 255 characters that TakeAnimationRequest keeps at most.
  lastAnimationCommand.reserve(256);
  lastArteryCommand.reserve(256);
}

CSimContext::~CSimContext() = default;

// Adds in 64 bits and saturates, so fast rotation between two ticks cannot overflow. RouteWheel
// uses just the sign of the sum, so nothing is lost at the limits.
void CSimContext::AddWheel(int parameter) {
  const std::int64_t sum = static_cast<std::int64_t>(wheelAccumulator) + parameter;
  wheelAccumulator = static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

// Mode 0 stops, 1 and 2 both start, and other values do nothing. Without an open sound device the
// request is dropped, not kept for later.
void CSimContext::SetAudioPlayback(int mode) {
  doppler::DopplerAudio& audio = instrument.audio;
  if (!audio.AudioReady()) return;
  if (mode == 0) {
    audio.StopPlayback();
  } else if (mode == 1 || mode == 2) {
    audio.StartPlayback();
    audioPlaying = true;
  }
}

// A command already waiting in the context goes first; the textbook is asked for one only when
// there is none.
void CSimContext::RunPendingCommand() {
  if (pendingCommand.empty() && panels.textbook != nullptr)
    pendingCommand = panels.textbook->TakePendingCommand();
  if (pendingCommand.empty()) return;
  // Taken out first: a tick nested inside the command (a message box) must
  // not run the same text again.
  const std::string command = std::move(pendingCommand);
  // A moved-from string has no guaranteed content, so it is emptied explicitly; the nested tick's
  // test for an empty command relies on this.
  pendingCommand.clear();
  ExecuteCommand(*this, command);
}

// Out-of-range rates are limited, not refused: 7 becomes 4 and -1 becomes 0.
void CSimContext::SetEmboliRate(int rate) {
  model->pathology.emboliRate = std::clamp(rate, 0, 4);
}

int CSimContext::EmboliRate() const {
  return model->pathology.emboliRate;
}

// A grade from 1 to 99 in any entry counts as a source; 0 and 100 do not.
bool CSimContext::HasEmboliSource() const {
  for (const int grade : model->pathology.icaGrade) {
    if (grade >= 1 && grade <= 99) return true;
  }
  return false;
}

void CSimContext::SetSampleVolumeSlots(const doppler::SampleVolumeSlots& newSlots) {
  slots = newSlots;
  generator->SetSampleVolume(slots);
}

// Changes the cosine in the context's own slots and hands the whole set over again, so the context
// and the generator keep the same values.
void CSimContext::SetSlotCosines(float cosine) {
  for (doppler::SampleVolumeSlot& slot : slots) slot.cosine = cosine;
  generator->SetSampleVolume(slots);
}

// The instrument takes note of the events even when it has no window. The result tells whether a
// window was there to show them.
bool CSimContext::ReportInstrumentEvents(const doppler::InstrumentEvents& events) {
  instrument.NoteEvents(events);
  if (panels.instrument == nullptr) return false;
  panels.instrument->ShowEvents(events);
  return true;
}

// Any style but 1 is treated as 0. The settings and the display layout change before the window is
// told, so that it finds the new style in place, and the resulting events are reported last.
void CSimContext::ApplyInstrumentStyle() {
  const int style = instrument.style == 1 ? 1 : 0;
  const doppler::InstrumentEvents events =
      doppler::SetInstrumentStyle(instrument.settings, instrument.panel, style);
  ApplyStyleToDisplay();
  if (panels.instrument != nullptr) panels.instrument->StyleChanged();
  ReportInstrumentEvents(events);
}

void CSimContext::ApplyStyleToDisplay() {
  instrument.ApplyStyleToDisplay(screenWidth, TextbookWidthSetting(doppler::kInstrumentTextbookDefault),
                                 newerFrames);
}

// A missing key leaves the caller's default, and the clamp covers both cases. With start-up's
// default of half the screen less 40, a screen 1280 wide gives 600, one 1920 wide gives 920 and so
// 640, and one 640 wide gives 280 and so 320.
int CSimContext::TextbookWidthSetting(int defaultWidth) const {
  int width = defaultWidth;
  if (settings != nullptr) settings->ReadInt(kTextbookWidthKey, width);
  return std::clamp(width, kTextbookMinWidth, kTextbookMaxWidth);
}

// [SECTION] The timer tick

void CSimContext::OnTimerTick() {
  if (viewBeingDestroyed) return;
  // Done before the demonstrations can end the tick, so the wheel also works while they run. A
  // main step routes again, but finds only rotation that arrived since.
  RouteWheel();

  if (wallpaper.TickDue() && panels.view != nullptr) {
    panels.view->ShowBackground(wallpaper.name, wallpaper.x, wallpaper.y, wallpaper.zoom);
  }

  // A negative value means that no request is waiting, which is why it is reset to -1 and not to
  // 0.
  if (requestedInterval >= 0) {
    // 0 only withdraws the request.
    if (requestedInterval > 0 && panels.view != nullptr) panels.view->SetTimerInterval(requestedInterval);
    requestedInterval = -1;
  }

  // A demonstration may take the whole tick: the pulsed-wave one always does, the profile and
  // angle ones when they ask for a skip. Start-up, the splash countdown and the main steps then
  // wait for a later tick.
  if (Demonstrations* demo = panels.demonstrations; demo != nullptr) {
    if (demo->PulsedWaveActive()) {
      demo->RunPulsedWaveTick();
      return;
    }
    if (demo->ProfileActive()) {
      if (demo->ProfileDrawSkips()) return;
    } else if (demo->AngleActive() && demo->AngleDrawSkips()) {
      return;
    }
  }

  if (startUpPending) StartSimulation();

  // Counts ticks that get this far. On reaching 32 the PRF goes down one button step; on reaching
  // 0 the background picture appears, on a screen 1080 high at y = 1080 - 820 = 260, on one 768
  // high at 0.
  if (splashCountdown > 0) {
    --splashCountdown;
    if (splashCountdown == kSplashPrfStepAt) {
      ReportInstrumentEvents(
          doppler::SetPrf(instrument.settings, instrument.panel, -doppler::kPrfButtonStep));
    }
    if (splashCountdown == 0 && panels.view != nullptr) {
      const int y = std::max(0, screenHeight - kSplashPictureBottomMargin);
      panels.view->ShowBackground(kBackgroundPicture, kSplashPictureX, y, 1000);
    }
  }

  // These steps come on top of the regular one below, so a tick in speed-up runs kSpeedUpMainSteps
  // + 1 main steps. A command run inside a step may end speed-up, hence the test after it.
  if (speedUp) {
    for (int i = 0; i < kSpeedUpMainSteps; ++i) {
      RunMainStep();
      if (!speedUp) break;  // switched off during the step
    }
  }
  RunMainStep();

  // Cleared after the extra step and whether or not it ran, so a tick grants one such step at
  // most.
  if (instrument.audio.ExtraStepRequested()) RunMainStep();
  instrument.audio.ClearExtraStepRequest();

  if (!instrument.audio.AudioReady()) {
    // Without the sound card's clock every third tick makes up the missing time.
    if (++thirdTickCounter > 2) {
      // Reached when the counter gets to 3, so three ticks without sound give four regular main
      // steps.
      RunMainStep();
      thirdTickCounter = 0;
    }
  }

  // The value 1 marks the end of speed-up. Setting the countdown to 0 keeps the next tick from
  // ending a speed-up that was started anew.
  if (model->speedUpCountdown == 1) {
    speedUp = false;
    timerBar.RequestSpeedUpBox(kSpeedUpBoxClear);
    model->speedUpCountdown = 0;
  }
}

// [SECTION] The main step

void CSimContext::SendDepthToInsonationWindow() {
  if (panels.insonation == nullptr) return;
  char text[24];
  // The command reads "dep505_" for 505 tenths. The longest int takes 11 characters, so the text
  // needs at most 16 bytes with its terminator and n is its true length.
  const int n =
      std::snprintf(text, sizeof text, "dep%d_", doppler::DisplayedDepthTenths(instrument.settings.depth));
  if (n > 0) panels.insonation->ExecuteWindowCommand(std::string_view(text, static_cast<std::size_t>(n)));
}

// The step can end early in three places: when the waveform monitor asks for a skip, while the
// start gate is closed, and after a change of the Doppler noise. Work that must go on in those
// cases has to stand before the return concerned.
void CSimContext::RunMainStep() {
  RouteWheel();
  if (panels.textbook != nullptr) panels.textbook->IdleWork();

  // Set ahead of the sub-steps, so that they work with the instrument's current scale.
  model->dopplerScale = {instrument.settings.binsPerVelocity, instrument.settings.murmurFactor};

  if (panels.trend != nullptr) panels.trend->SetArterialPaco2(model->cerebral.paco2);
  if (WaveformMonitor* wave = panels.waveform; wave != nullptr && wave->SkipRequested()) {
    // A new layout of the monitor: this step is left out.
    wave->ClearSkipRequest();
    return;
  }

  if (extraButtons != 0) {
    if (panelState.flags.textbook && panels.textbook != nullptr) {
      if ((extraButtons & kFirstExtraButton) != 0) panels.textbook->ExtraButton(1);
      if ((extraButtons & kSecondExtraButton) != 0) panels.textbook->ExtraButton(2);
    }
    // Cleared even when the textbook is hidden or missing, so an old press does not act once it is
    // shown.
    extraButtons = 0;
  }

  // The profile demonstration puts its own mask in place of the pathology's for this step. A mask
  // of 0 turns injection off in the sub-steps.
  int embolusMask = model->pathology.emboliMask;
  if (panels.demonstrations != nullptr && panels.demonstrations->ProfileActive()) {
    embolusMask = panels.demonstrations->EmboliMaskOverride();
  }
  // While the gate is closed the model stands still and pending commands stay waiting; wheel,
  // textbook idle work and extra buttons have already been served.
  if (!StartGateOpen()) return;

  if (!gatedStepSeen) {
    gatedStepSeen = true;
    SetAudioPlayback(1);
  }

  bool slowPanels = false;
  // Counts main steps that pass the gate; every kSlowPanelPeriod-th of them also does the slower
  // panel work.
  if (++slowPanelCounter >= kSlowPanelPeriod) {
    slowPanelCounter = 0;
    slowPanels = true;
  }
  if (slowPanels) {
    FollowFrameWithTimerBar();
    if (panels.trend != nullptr) {
      // The generator writes the record only above a depth fraction; until
      // it names a segment the dominant occupied sample-volume slot stands
      // in, and with neither the monitor keeps its vessel.
      model::InsonatedSegmentRecord record = model->insonated;
      if (record.segment < 1 && generator != nullptr && generator->DominantSegment() >= 1) {
        record = {generator->DominantSegment(), generator->DominantCosine()};
      }
      panels.trend->SetInsonatedSegment(record);
      // The trend monitor's first channel is the insonated segment's code,
      // which the model records as its insonated segment.
      if (record.segment >= 1) model->insonatedSegment = record.segment;
    }
  }

  StepTimerBarClock();
  PassDepthReport();

  if (slowPanels && panelState.flags.rcbf && panels.rcbf != nullptr && panels.rcbf->Exists()) {
    panels.rcbf->UpdateFlows(*model);
  }

  // The waveform monitor takes its angle cosine and channels from the trend monitor, so without a
  // trend monitor it gets none of these updates.
  if (TrendMonitor* trend = panels.trend; trend != nullptr) {
    model->monitorCode = trend->ChannelSelections();
    const float polarity = instrument.settings.direction != 0 ? -1.0f : 1.0f;
    trend->SetPolarity(polarity);
    if (panels.waveform != nullptr) {
      panels.waveform->SetPolarity(polarity);
      panels.waveform->SetAngleCosine(trend->AngleCosine());
      if (slowPanels) panels.waveform->AdoptChannels(*trend);
    }
  }

  // The columns of this step start at the newest samples.
  instrument.ResetReadIndex();

  const int subSteps = speedUp ? kSubStepsInSpeedUp : kSubStepsPerMainStep;
  int produced = 0;
  // Keeps the count of the last sub-step, not a sum; below it serves only to tell whether new
  // samples came.
  for (int i = 0; i < subSteps; ++i) produced = RunModelSubStep(embolusMask);

  if (produced > 0 && !speedUp && instrument.settings.frozen == 0)
    instrument.audio.FeedDopplerAudio(*instrument.ring);

  TakeAnimationRequest();
  RunPowerWarning();

  // Commands run after the sub-steps, so what they change in the model acts from the next step on.
  // The refresh follows at once, so that panels show a command's effect in this same step.
  RunPendingCommand();
  RefreshModelPanels();

  if (Demonstrations* demo = panels.demonstrations; demo != nullptr) {
    // The demonstration's own preset is applied first, so one requested through the context has
    // the last word. With no demonstrations the request is dropped, so it cannot take effect much
    // later.
    if (const int preset = demo->TakePendingInstrumentPreset(); preset != 0)
      demo->ApplyInstrumentPreset(preset);
    if (const int preset = pendingInstrumentPreset; preset != 0) {
      pendingInstrumentPreset = 0;
      demo->ApplyInstrumentPreset(preset);
    }
  } else {
    pendingInstrumentPreset = 0;
  }
  if (const auto events = instrument.TakeTransmitFrequencyRequest(); events.has_value())
    ReportInstrumentEvents(*events);

  if (InsonationWindowPanel* window = panels.insonation; window != nullptr) {
    const std::string report = window->TakeReport();
    if (!report.empty()) {
      // Cleared before the command runs; clearing afterwards would also wipe a report that the
      // command itself caused.
      window->ClearReport();
      ExecuteArteryCommand(*this, report);
    }
  }
  // When the wanted noise differs from the model's, the step ends after passing it on. The output
  // power, the spectral batches and the audio control wait for a step in which the two agree.
  if (dopplerNoise != model->dopplerNoise) {
    generator->SetDopplerNoise(dopplerNoise);
    return;
  }
  if (instrument.TakeOutputPowerChange())
    model->signalStrength = doppler::SignalStrengthOfPower(instrument.settings.outputPower);

  // Speed-up builds no batches and does not advance the step counter.
  if (!speedUp) {
    ++stepCounter;
    RunSpectralBatches();
  }

  if (instrument.ApplyAudioControl(speedUp)) audioPlaying = true;
}

// [SECTION] The model sub-step and the embolus injection

int CSimContext::RunModelSubStep(int embolusMask) {
  // Advances the model by one column of samples, appends them to the ring, feeds the monitors and
  // may inject an embolus. Returns the model's sample count, limited to the block size, even when
  // synthetic samples took their place.
  int n = model->AdvanceModel(sampleBlock_.data(), instrument.settings.columnStep);
  n = std::clamp(n, 0, static_cast<int>(sampleBlock_.size()));
  const model::ModelSample snapshot = model->sample;

  if (n > 0) {
    const std::int32_t* values = sampleBlock_.data();
    int count = n;
    if (Demonstrations* demo = panels.demonstrations; demo != nullptr && demo->ProfileActive()) {
      // Replaces the model's samples when the demonstration supplies some, possibly fewer than n;
      // with 0 the model's own go to the ring.
      const int synthetic = std::min(demo->SyntheticSamples(syntheticBlock_.data(), n), n);
      if (synthetic > 0) {
        values = syntheticBlock_.data();
        count = synthetic;
      }
    }
    instrument.ring->Append(values, count);
    // The part of an embolus that waited for this block.
    if (generator != nullptr) generator->Injection().Flush(*instrument.ring, embolusClip);
  }

  // The beat flag is cleared even without a trend monitor, or the display
  // would see a beat in every later batch.
  const bool beat = model->beatReport;
  model->beatReport = false;
  // Held until a batch is built, since several sub-steps pass between batches and the beat may
  // fall in any of them.
  if (beat) instrument.beatSinceBatch = true;
  if (TrendMonitor* trend = panels.trend; trend != nullptr) {
    // The trend monitor records whether visible or not; the waveform monitor records only while
    // its flag is on.
    WaveformMonitor* wave = panelState.flags.waveform ? panels.waveform : nullptr;
    if (beat) {
      trend->MarkBeat();
      if (wave != nullptr) wave->SetNewBeat();
    }
    if (wave != nullptr) wave->RecordWaveSample(snapshot);
    trend->RecordSample(snapshot);
  }

  // The mask sets the odds: for evenly spread bits, 7 hits one draw in 8 and 15 one in 16. A mask
  // without all three low bits can never give 7. The draw comes last in the test, so no random
  // number is used up when injection is off or no samples came.
  if (embolusMask != 0 && n > 0 && (random.Next() & embolusMask) == kEmbolusHit) {
    const int m = generator->GenerateEmbolus(embolusBlock_.data(), speedUp);
    if (m > 0) InjectEmbolus(embolusBlock_.data(), std::min(m, static_cast<int>(embolusBlock_.size())));
  }
  return n;
}

// Must follow the append of the sub-step's block, because the burst is combined with samples
// already in the ring.
void CSimContext::InjectEmbolus(const std::int32_t* values, int n) {
  if (n <= 0 || generator == nullptr) return;
  // The display and the sound take this main step's values from the write
  // index the step began with: the display's read index plus one column.
  const int stepStart = instrument.display->ReadIndex() + instrument.settings.columnStep;
  const int oldestUntaken = (stepStart & doppler::SampleRing::kEvenMask) + 1;
  generator->Injection().Inject(*instrument.ring, values, n, oldestUntaken, embolusGain, embolusClip);
}

// [SECTION] Wheel, timer bar, depth report, power warning, animation requests, batches

void CSimContext::RouteWheel() {
  // Taken and zeroed at once, so rotation over any other panel is discarded. However far the wheel
  // turned, the result is one step: a sum of 360 acts like 120, and +120 with -120 cancels out.
  const int sum = wheelAccumulator;
  wheelAccumulator = 0;
  if (sum == 0) return;
  const int direction = sum > 0 ? 1 : -1;  // upward rotation is positive
  switch (hoverPanel) {
    case hover::kInstrument:
    case hover::kInsonationWindow:
    case hover::kAnatomyDisplay:
      ReportInstrumentEvents(doppler::SetDepthStep(instrument.settings, instrument.panel, direction, true));
      break;
    case hover::kTextbook:
      // Upward rotation scrolls toward the page's top.
      if (panels.textbook != nullptr) panels.textbook->ScrollPage(-direction * kWheelScrollPixels);
      break;
    default:
      break;
  }
}

void CSimContext::FollowFrameWithTimerBar() {
  const TimerBarState::FrameCheck check = timerBar.FollowFrame(frameLeft, frameTop, newerFrames, vistaFamily);
  if (!check.frameMoved) return;
  if (check.moveWindow && panels.timerBar != nullptr)
    panels.timerBar->MoveTo(check.position.x, check.position.y);
  // The textbook is activated after any move of the frame, also when the timer bar itself could
  // stay.
  if (panels.textbook != nullptr) panels.textbook->Activate();
}

void CSimContext::StepTimerBarClock() {
  // Model time, not wall time: it runs faster in speed-up and stands still while the start gate is
  // closed.
  const int second = static_cast<int>(model->modelCallCount / kModelCallsPerSecond);
  if (!timerBar.TakeSecondChange(second)) return;
  // The message first: the clock update writes both to the controls.
  model::FixedText<256> message;
  model->DescribeActiveInterventions(message);
  timerBar.SetMessageText(message.View());
  if (timerBar.UpdateClock(second) && panels.timerBar != nullptr) panels.timerBar->Refresh();
}

// The anatomy display hears of a step only while the 3D window is hidden, but the 3D window gets
// the depth either way. The report is cleared last, once both have been served.
void CSimContext::PassDepthReport() {
  const int direction = instrument.PendingDepthDirection();
  if (direction == 0) return;
  if (!panelState.insonationWindowShown && panels.anatomy != nullptr) panels.anatomy->DepthStepped(direction);
  SendDepthToInsonationWindow();
  instrument.pendingDepthReport = 0;
}

void CSimContext::RunPowerWarning() {
  // The count is the first operand on purpose: it advances even when there is no view to ask the
  // question.
  if (!instrument.CountPowerWarning(orbitalInsonation) || panels.view == nullptr) return;
  // A modal question: ticks nested inside it neither count nor open another.
  instrument.BeginPowerWarning();
  const bool reduce = panels.view->AskYesNo(kPowerWarningCaption, kPowerWarningText);
  instrument.EndPowerWarning();
  if (reduce) ReportInstrumentEvents(instrument.ReducePowerAfterWarning());
}

void CSimContext::TakeAnimationRequest() {
  AnatomyDisplay* anatomy = panels.anatomy;
  if (anatomy == nullptr) return;
  anatomy->RefreshInstrumentOnAnatomyChange();
  const std::string request = anatomy->TakeAnimationRequest();
  // The form is "_ani", a selector character, then optionally '{' and a window command. For
  // "_ani3{dep505_" the approach '3' is requested and "dep505_" is executed. Selectors '0' and '1'
  // request no approach but may still carry a command. Text before "_ani" is ignored.
  const std::size_t at = request.find("_ani");
  if (at == std::string::npos) return;
  const std::string_view text = std::string_view(request).substr(at);
  lastAnimationCommand.assign(text.substr(0, 255));
  const char selector = text.size() > 4 ? text[4] : '\0';
  if (selector != '0' && selector != '1' && selector != '\0' && panels.insonation != nullptr) {
    panels.insonation->RequestApproach(selector);
  }
  if (text.size() > 5 && text[5] == '{' && panels.insonation != nullptr) {
    panels.insonation->ExecuteWindowCommand(text.substr(6));
  }
}

void CSimContext::RunSpectralBatches() {
  // Batches advance even without an instrument window, and the depth/PRF warning counts down once
  // per batch, so its time depends on the sweep.
  const int sweep = instrument.SweepCount();
  for (int k = 0; k < sweep; ++k) {
    if (doppler::AdvanceWarningCountdown(instrument.panel) && panels.instrument != nullptr) {
      panels.instrument->HideDepthPrfWarning();
    }
    const doppler::SpectralBatch& batch = instrument.AdvanceSpectralBatch(random);
    if (panels.instrument != nullptr) panels.instrument->ShowBatch(batch);
  }
}

// [SECTION] Start-up and shut-down

void CSimContext::StartSimulation() {
  // Order matters throughout: windows are created before they are placed or sent anything, and the
  // instrument is shown last.
  if (!startUpPending) {
    // The "Doppler Spectra" command after start-up.
    TogglePanel(*this, Panel::kInstrument);
    return;
  }
  // Here rather than in the tick: the "Doppler Spectra" command may start
  // the simulation before the first tick.
  if (panels.view != nullptr) panels.view->CreateSharedObjects();
  // Cleared early, so that a tick or command arriving during the rest of start-up does not start
  // everything again.
  startUpPending = false;
  panelState.flags.instrument = false;

  if (panels.insonation != nullptr) panels.insonation->Create();

  lastArteryCommand.clear();
  model->InitializeModel();
  if (soundDevices != nullptr) {
    // A failure to open the sound only warns. The run goes on silently, and OnTimerTick makes up
    // the missing steps.
    if (const auto error = instrument.audio.OpenDopplerAudio(*soundDevices);
        error.has_value() && panels.view != nullptr) {
      panels.view->ShowWarning(error->caption, error->text);
    }
  }
  audioReady = instrument.audio.AudioReady();

  if (panels.timerBar != nullptr) panels.timerBar->Create();
  ApplyPanel(*this, Panel::kTimerBar);

  // The events are kept until the instrument window exists, as it could not show them before.
  const doppler::InstrumentEvents initial =
      doppler::InitializeInstrument(instrument.settings, instrument.panel);
  instrument.style = instrument.settings.instrumentStyle;
  ApplyStyleToDisplay();
  if (panels.instrument != nullptr) {
    panels.instrument->Create();
    panels.instrument->PlaceAt(0, instrument.top);
  }
  ReportInstrumentEvents(initial);

  if (AnatomyDisplay* anatomy = panels.anatomy; anatomy != nullptr) {
    anatomy->Create();
    anatomy->PlaceAt(1, instrument.top + kAnatomyTopOffset - (newerFrames ? 0 : kAnatomyOlderFramesLift));
    anatomy->Show(panelState.flags.anatomy);
  }

  if (panels.textbook != nullptr) panels.textbook->Create();
  if (panels.trend != nullptr) {
    panels.trend->Create();
    panels.trend->PlaceAt(kTrendStartX, kTrendStartY);
  }

  const int textbookWidth = TextbookWidthSetting(screenWidth / 2 - 40);
  panelState.flags.textbook = true;
  if (TextbookPanel* textbook = panels.textbook; textbook != nullptr) {
    textbook->SetTextbookWidth(textbookWidth, screenHeight - kTextbookHeightMargin);
    // Sized and placed here: the first showing needs no placement of its own.
    panelState.FirstShowDone(Panel::kTextbook) = true;
    textbook->Show(true);
    textbook->Activate();
    textbook->BuildContents();
    textbook->OpenPage(kContentsPage);
  }

  ReportInstrumentEvents(doppler::SetDepthStep(instrument.settings, instrument.panel, +1, false));
  // The geometry learns the start depth and reports what the sample volume
  // finds there, which fills the slots on the first main steps.
  SendDepthToInsonationWindow();
  // The 3D window has to exist to receive the start depth, but the run begins with it hidden.
  if (panels.insonation != nullptr) panels.insonation->Show(false);

  if (panels.view != nullptr) {
    panels.view->Beep();
    if (!panels.view->SetTimerInterval(kRunTimerMs)) {
      panels.view->ShowWarning(kTimerErrorCaption, kTimerErrorText);
    }
  }

  // The flag was switched off at the beginning, so this is where the instrument becomes visible,
  // after the other panels are laid out.
  SetPanelVisible(*this, Panel::kInstrument, true);
}

void CSimContext::ShutDownPanels() {
  // Sound stops before the windows go. The shut-down also clears the panel pointers, so later
  // calls find null and skip them.
  if (instrument.audio.AudioReady()) instrument.audio.CloseDopplerAudio();
  audioReady = false;
  ShutDownPanelWindows(panels);
}

// [SECTION] Model, model-language and window hosts

void CSimContext::StartSpeedUp() {
  // Lasts until OnTimerTick sees the model's countdown at 1, unless something else switches it off
  // first.
  speedUp = true;
  timerBar.RequestSpeedUpBox(kSpeedUpBoxSet);
}

void CSimContext::RequestInstrumentPreset(int preset) {
  // Held for the preset stage of a main step. A second request before then replaces the first, and
  // 0 means none.
  pendingInstrumentPreset = preset;
}

void CSimContext::Beep() {
  if (panels.view != nullptr) panels.view->Beep();
}

void CSimContext::RefreshModelPanels() {
  // The shown revision is left alone while the panel is hidden, so changes made meanwhile are
  // caught up in the first refresh after it is shown.
  if (panelState.flags.cardiovascular && panels.cardiovascular != nullptr &&
      model->cardiovascularPanel.revision != shownCardiovascularRevision) {
    shownCardiovascularRevision = model->cardiovascularPanel.revision;
    panels.cardiovascular->Refresh();
  }
  if (panelState.flags.interventions && panels.interventions != nullptr &&
      model->interventionsPanel.revision != shownInterventionsRevision) {
    shownInterventionsRevision = model->interventionsPanel.revision;
    panels.interventions->Refresh();
  }
}

void CSimContext::AlarmChanged() {
  if (panels.patientAlarm != nullptr) panels.patientAlarm->Show(model->alarm.shown);
}

void CSimContext::ShowCardiovascularPanel(bool show) {
  SetPanelVisible(*this, Panel::kCardiovascular, show);
  if (show && panels.cardiovascular != nullptr && panels.cardiovascular->Exists()) {
    panels.cardiovascular->Focus();
  }
}

void CSimContext::ForgetInstrumentWindow(const InstrumentWindow* window) {
  // The comparison protects a newer window: a late call from an old one must not clear the pointer
  // to its successor.
  if (panels.instrument == window) panels.instrument = nullptr;
}

void CSimContext::InstrumentClosed() {
  SetPanelVisible(*this, Panel::kInstrument, false);
}

void CSimContext::RefreshSpecialSettings() {
  if (panelState.flags.specialSettings && panels.specialSettings != nullptr)
    panels.specialSettings->Refresh();
}

void CSimContext::ForgetSpecialSettingsWindow(const SpecialSettingsPanel* window) {
  if (panels.specialSettings == window) panels.specialSettings = nullptr;
}

void CSimContext::SpecialSettingsClosed() {
  SetPanelVisible(*this, Panel::kSpecialSettings, false);
}

TimerBarPosition CSimContext::TimerBarStartPosition() const {
  return TimerBarPositionForFrame(frameLeft, frameTop, newerFrames, vistaFamily);
}

void CSimContext::TimerBarClosed() {
  SetPanelVisible(*this, Panel::kTimerBar, false);
}

}  // namespace sonavi::sim
