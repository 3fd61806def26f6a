#include "sim/sim_context.h"

// [SECTION] Construction and small requests
// [SECTION] The timer tick
// [SECTION] The main step
// [SECTION] The model sub-step and the embolus injection
// [SECTION] Wheel, power warning, animation requests, batches, audio control
// [SECTION] Start-up and shut-down
// [SECTION] Model and model-language hosts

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
constexpr int kTimerBarOffsetX = 232;
constexpr int kTimerBarVistaExtraX = 270;
constexpr int kTimerBarOffsetY = 22, kTimerBarOffsetYNewer = 30, kTimerBarOffsetYVista = 27;
constexpr int kModelCallsPerSecond = 100;
constexpr int kAnatomyTopOffset = 287;
constexpr int kAnatomyOlderFramesLift = 12;
constexpr int kTrendStartX = 20, kTrendStartY = 320;
constexpr int kTextbookMinWidth = 320, kTextbookMaxWidth = 640;
constexpr int kTextbookHeightMargin = 32;
constexpr int kInstrumentTextbookDefault = 477;  // what the instrument assumes without exploredx=
constexpr int kZaVadevudWindowWidth = 380, kZaVadevudWindowHeight = 432;
constexpr int kGenericWindowHeight = 240, kGenericFrameNewer = 49, kGenericFrameOlder = 39;
constexpr std::string_view kTextbookWidthKey = "exploredx=";

// Orbital power warning.
constexpr float kOrbitalPowerLimit = 0.56f;
constexpr float kReducedPowerLevel = 0.55f;
constexpr int kPowerWarningSteps = 100;
constexpr int kMaxPowerReductionSteps = 10;

// Embolus injection: the random draw hits when (r AND mask) equals 7; the
// added values end 15 values before the write index.
constexpr int kEmbolusHit = 7;
constexpr int kEmbolusEndGap = 15;
constexpr int kEmbolusClipActiveBelow = 30000;

constexpr int kMaxSweep = 4;

}  // namespace

// [SECTION] Construction and small requests

CSimContext::CSimContext(int screenWidthPixels, int screenHeightPixels)
    : screenWidth(screenWidthPixels), screenHeight(screenHeightPixels) {
  model = std::make_unique<model::CirculationModel>(random);
  generator = std::make_unique<doppler::DopplerSignalGenerator>(*model);
  model->SetDopplerSource(generator.get());
  model->SetHost(this);
  spectralDisplay = std::make_unique<doppler::SpectralDisplay>();
  ring = std::make_unique<doppler::SampleRing>();
  wallpaperX = screenWidthPixels / 2;
  // Room for the longest texts, so that the main step never allocates for them.
  wallpaperName.reserve(64);
  lastAnimationCommand.reserve(256);
  lastArteryCommand.reserve(256);
}

CSimContext::~CSimContext() = default;

void CSimContext::AddWheel(int parameter) {
  const std::int64_t sum = static_cast<std::int64_t>(wheelAccumulator) + parameter;
  wheelAccumulator = static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

void CSimContext::SetAudioPlayback(int mode) {
  if (!audio.AudioReady()) return;
  if (mode == 0) {
    audio.StopPlayback();
  } else if (mode == 1 || mode == 2) {
    audio.StartPlayback();
    audioPlaying = true;
  }
}

void CSimContext::SetEmboliRate(int rate) {
  model->pathology.emboliRate = std::clamp(rate, 0, 4);
}

int CSimContext::EmboliRate() const {
  return model->pathology.emboliRate;
}

void CSimContext::SetSampleVolumeSlots(const doppler::SampleVolumeSlots& newSlots) {
  slots = newSlots;
  generator->SetSampleVolume(slots);
}

void CSimContext::SetSlotCosines(float cosine) {
  for (doppler::SampleVolumeSlot& slot : slots) slot.cosine = cosine;
  generator->SetSampleVolume(slots);
}

void CSimContext::ReportInstrumentEvents(const doppler::InstrumentEvents& events) {
  if (events.depthReport != 0) pendingDepthReport = events.depthReport;
  if ((events.redraw & doppler::redraw::kLayout) != 0) scaleFactorsPending = true;
  if (panels.instrument != nullptr) panels.instrument->ShowEvents(events);
}

void CSimContext::ApplyInstrumentStyle() {
  const int style = instrumentStyle == 1 ? 1 : 0;
  const doppler::InstrumentEvents events = doppler::SetInstrumentStyle(instrument, instrumentPanel, style);
  ApplyStyleToDisplay();
  if (panels.instrument != nullptr) panels.instrument->StyleChanged();
  ReportInstrumentEvents(events);
}

void CSimContext::ApplyStyleToDisplay() {
  // The window's own size follows when it relays itself out; until then the
  // display takes the size the window gets for the style.
  const int style = instrument.instrumentStyle == 1 ? 1 : 0;
  if (style == 1) {
    spectralDisplay->ApplyInstrumentStyle(style, kZaVadevudWindowWidth, kZaVadevudWindowHeight);
  } else {
    const int width = screenWidth + 24 - TextbookWidthSetting(kInstrumentTextbookDefault) - 8;
    const int height = kGenericWindowHeight + (newerFrames ? kGenericFrameNewer : kGenericFrameOlder);
    spectralDisplay->ApplyInstrumentStyle(style, width, height);
  }
  spectralDisplay->SetAttenuation(instrument.attenuation);
}

int CSimContext::TextbookWidthSetting(int defaultWidth) const {
  int width = defaultWidth;
  if (settings != nullptr) settings->ReadInt(kTextbookWidthKey, width);
  return std::clamp(width, kTextbookMinWidth, kTextbookMaxWidth);
}

// [SECTION] The timer tick

void CSimContext::OnTimerTick() {
  if (viewBeingDestroyed) return;
  RouteWheel();

  if (wallpaperDelay > 0 && --wallpaperDelay == 0 && panels.view != nullptr) {
    panels.view->ShowBackground(wallpaperName, wallpaperX, wallpaperY, wallpaperZoom);
  }

  if (requestedInterval >= 0) {
    // 0 only withdraws the request.
    if (requestedInterval > 0 && panels.view != nullptr) panels.view->SetTimerInterval(requestedInterval);
    requestedInterval = -1;
  }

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

  if (splashCountdown > 0) {
    --splashCountdown;
    if (splashCountdown == kSplashPrfStepAt) {
      ReportInstrumentEvents(doppler::SetPrf(instrument, instrumentPanel, -doppler::kPrfButtonStep));
    }
    if (splashCountdown == 0 && panels.view != nullptr) {
      const int y = std::max(0, screenHeight - kSplashPictureBottomMargin);
      panels.view->ShowBackground(kBackgroundPicture, kSplashPictureX, y, 1000);
    }
  }

  if (speedUp) {
    for (int i = 0; i < kSpeedUpMainSteps; ++i) {
      RunMainStep();
      if (!speedUp) break;  // switched off during the step
    }
  }
  RunMainStep();

  if (audio.ExtraStepRequested()) RunMainStep();
  audio.ClearExtraStepRequest();

  if (!audio.AudioReady()) {
    // Without the sound card's clock every third tick makes up the missing time.
    if (++thirdTickCounter > 2) {
      RunMainStep();
      thirdTickCounter = 0;
    }
  }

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
  const int n = std::snprintf(text, sizeof text, "dep%d_", doppler::DisplayedDepthTenths(instrument.depth));
  if (n > 0) panels.insonation->ExecuteWindowCommand(std::string_view(text, static_cast<std::size_t>(n)));
}

void CSimContext::RunMainStep() {
  RouteWheel();
  if (panels.textbook != nullptr) panels.textbook->IdleWork();

  model->dopplerScale = {instrument.binsPerVelocity, instrument.murmurFactor};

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
    extraButtons = 0;
  }

  int embolusMask = model->pathology.emboliMask;
  if (panels.demonstrations != nullptr && panels.demonstrations->ProfileActive()) {
    embolusMask = panels.demonstrations->EmboliMaskOverride();
  }
  // No model work before the anatomy display has painted once.
  if (panels.anatomy == nullptr || !panels.anatomy->HasPainted()) return;

  if (!gatedStepSeen) {
    gatedStepSeen = true;
    SetAudioPlayback(1);
  }

  bool slowPanels = false;
  if (++slowPanelCounter >= kSlowPanelPeriod) {
    slowPanelCounter = 0;
    slowPanels = true;
  }
  if (slowPanels) {
    if (frameLeft != lastFrameLeft || frameTop != lastFrameTop) {
      lastFrameLeft = frameLeft;
      lastFrameTop = frameTop;
      const int x = frameLeft + kTimerBarOffsetX + (vistaFamily ? kTimerBarVistaExtraX : 0);
      const int y = frameTop + (vistaFamily ? kTimerBarOffsetYVista
                                            : (newerFrames ? kTimerBarOffsetYNewer : kTimerBarOffsetY));
      if (timerBar.MoveTo(x, y) && panels.timerBar != nullptr) panels.timerBar->MoveTo(x, y);
      if (panels.textbook != nullptr) panels.textbook->Activate();
    }
    if (panels.trend != nullptr) {
      panels.trend->SetInsonatedSegment(model->insonated);
      // The trend monitor's first channel is the insonated segment's code,
      // which the model records as its insonated segment.
      model->insonatedSegment = model->insonated.segment;
    }
  }

  const int second = static_cast<int>(model->modelCallCount / kModelCallsPerSecond);
  if (second != lastClockSecond) {
    lastClockSecond = second;
    model::FixedText<256> message;
    model->DescribeActiveInterventions(message);
    timerBar.SetMessageText(message.View());
    if (timerBar.UpdateClock(second) && panels.timerBar != nullptr) panels.timerBar->Refresh();
  }

  if (pendingDepthReport != 0) {
    const int direction = pendingDepthReport == doppler::kDepthReportDeeper ? 1 : -1;
    if (!panelState.insonationWindowShown && panels.anatomy != nullptr)
      panels.anatomy->DepthStepped(direction);
    SendDepthToInsonationWindow();
    pendingDepthReport = 0;
  }

  if (slowPanels && panelState.flags.rcbf && panels.rcbf != nullptr && panels.rcbf->Exists()) {
    panels.rcbf->UpdateFlows(*model);
  }

  if (TrendMonitor* trend = panels.trend; trend != nullptr) {
    model->monitorCode = trend->ChannelSelections();
    const float polarity = instrument.direction != 0 ? -1.0f : 1.0f;
    trend->SetPolarity(polarity);
    if (panels.waveform != nullptr) {
      panels.waveform->SetPolarity(polarity);
      if (slowPanels) panels.waveform->AdoptChannels(*trend);
    }
  }

  // The columns of this step start at the newest samples.
  spectralDisplay->ResetReadIndex(ring->writeIndex, instrument.columnStep);

  const int subSteps = speedUp ? kSubStepsInSpeedUp : kSubStepsPerMainStep;
  int produced = 0;
  for (int i = 0; i < subSteps; ++i) produced = RunModelSubStep(embolusMask);

  if (produced > 0 && !speedUp && instrument.frozen == 0) audio.FeedDopplerAudio(*ring);

  TakeAnimationRequest();
  RunPowerWarning();

  if (pendingCommand.empty() && panels.textbook != nullptr)
    pendingCommand = panels.textbook->TakePendingCommand();
  if (!pendingCommand.empty()) {
    // Taken out first: a tick nested inside the command (a message box)
    // must not run the same text again.
    const std::string command = std::move(pendingCommand);
    pendingCommand.clear();
    ExecuteCommand(*this, command);
  }

  if (Demonstrations* demo = panels.demonstrations; demo != nullptr) {
    if (const int preset = demo->TakePendingInstrumentPreset(); preset != 0)
      demo->ApplyInstrumentPreset(preset);
    if (const int preset = pendingInstrumentPreset; preset != 0) {
      pendingInstrumentPreset = 0;
      demo->ApplyInstrumentPreset(preset);
    }
  } else {
    pendingInstrumentPreset = 0;
  }
  if (requestedTransmitFrequency > 0) {
    const int kiloHertz = requestedTransmitFrequency;
    requestedTransmitFrequency = 0;
    ReportInstrumentEvents(doppler::SetTransmitFrequency(instrument, kiloHertz));
  }

  if (InsonationWindowPanel* window = panels.insonation; window != nullptr) {
    const std::string report = window->TakeReport();
    if (!report.empty()) {
      window->ClearReport();
      ExecuteArteryCommand(*this, report);
    }
  }
  if (dopplerNoise != model->dopplerNoise) {
    generator->SetDopplerNoise(dopplerNoise);
    return;
  }
  if (instrument.outputPower != lastOutputPower) {
    lastOutputPower = instrument.outputPower;
    model->signalStrength = doppler::SignalStrengthOfPower(instrument.outputPower);
  }

  if (!speedUp) {
    ++stepCounter;
    RunSpectralBatches();
  }

  ApplyAudioControl();
}

// [SECTION] The model sub-step and the embolus injection

int CSimContext::RunModelSubStep(int embolusMask) {
  int n = model->AdvanceModel(sampleBlock_.data(), instrument.columnStep);
  n = std::clamp(n, 0, static_cast<int>(sampleBlock_.size()));
  const model::ModelSample snapshot = model->sample;

  if (n > 0) {
    const std::int32_t* values = sampleBlock_.data();
    int count = n;
    if (Demonstrations* demo = panels.demonstrations; demo != nullptr && demo->ProfileActive()) {
      const int synthetic = std::min(demo->SyntheticSamples(syntheticBlock_.data(), n), n);
      if (synthetic > 0) {
        values = syntheticBlock_.data();
        count = synthetic;
      }
    }
    ring->Append(values, count);
  }

  // The beat flag is cleared even without a trend monitor, or the display
  // would see a beat in every later batch.
  const bool beat = model->beatReport;
  model->beatReport = false;
  if (beat) beatSinceBatch = true;
  if (TrendMonitor* trend = panels.trend; trend != nullptr) {
    WaveformMonitor* wave = panelState.flags.waveform ? panels.waveform : nullptr;
    if (beat) {
      trend->MarkBeat();
      if (wave != nullptr) wave->SetNewBeat();
    }
    if (wave != nullptr) wave->RecordWaveSample(snapshot);
    trend->RecordSample(snapshot);
  }

  if (embolusMask != 0 && n > 0 && (random.Next() & embolusMask) == kEmbolusHit) {
    const int m = generator->GenerateEmbolus(embolusBlock_.data(), speedUp);
    if (m > 0) InjectEmbolus(embolusBlock_.data(), std::min(m, static_cast<int>(embolusBlock_.size())));
  }
  return n;
}

void CSimContext::InjectEmbolus(const std::int32_t* values, int n) {
  if (n <= 0) return;
  n = std::min(n, doppler::SampleRing::kSize);
  const bool clipped = embolusClip < kEmbolusClipActiveBelow;
  int index = ring->writeIndex - kEmbolusEndGap + 1 - n;
  for (int i = 0; i < n; ++i, ++index) {
    std::int16_t& slot = ring->values[static_cast<unsigned>(index) & doppler::SampleRing::kIndexMask];
    std::int64_t v = slot + static_cast<std::int64_t>(values[i]) * embolusGain;
    if (clipped && v > embolusClip) v = embolusClip;
    // Stored as 16 bits: louder sums wrap, as every 16-bit product of the chain does.
    slot = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
  }
}

// [SECTION] Wheel, power warning, animation requests, batches, audio control

void CSimContext::RouteWheel() {
  const int sum = wheelAccumulator;
  wheelAccumulator = 0;
  if (sum == 0) return;
  const int direction = sum > 0 ? 1 : -1;  // upward rotation is positive
  switch (hoverPanel) {
    case hover::kInstrument:
    case hover::kInsonationWindow:
    case hover::kAnatomyDisplay:
      ReportInstrumentEvents(doppler::SetDepthStep(instrument, instrumentPanel, direction, true));
      break;
    case hover::kTextbook:
      // Upward rotation scrolls toward the page's top.
      if (panels.textbook != nullptr) panels.textbook->ScrollPage(-direction * kWheelScrollPixels);
      break;
    default:
      break;
  }
}

void CSimContext::RunPowerWarning() {
  // Nested steps inside the open box neither count nor reset.
  if (powerWarningOnScreen) return;
  if (orbitalInsonation && instrument.outputPower > kOrbitalPowerLimit) {
    ++powerWarningCounter;
  } else {
    powerWarningCounter = 0;
  }
  if (powerWarningCounter <= kPowerWarningSteps || panels.view == nullptr) return;

  powerWarningCounter /= 2;
  powerWarningOnScreen = true;
  const bool reduce = panels.view->AskYesNo(kPowerWarningCaption, kPowerWarningText);
  powerWarningOnScreen = false;
  if (!reduce) return;
  doppler::InstrumentEvents events;
  for (int i = 0; i < kMaxPowerReductionSteps && instrument.outputPower > kReducedPowerLevel; ++i) {
    events.Merge(doppler::StepOutputPower(instrument, instrumentPanel, -1));
  }
  ReportInstrumentEvents(events);
}

void CSimContext::TakeAnimationRequest() {
  AnatomyDisplay* anatomy = panels.anatomy;
  if (anatomy == nullptr) return;
  anatomy->RefreshInstrumentOnAnatomyChange();
  const std::string request = anatomy->TakeAnimationRequest();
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
  const int sweep = std::clamp(instrument.sweep, 1, kMaxSweep);
  for (int k = 0; k < sweep; ++k) {
    if (doppler::AdvanceWarningCountdown(instrumentPanel) && panels.instrument != nullptr) {
      panels.instrument->HideDepthPrfWarning();
    }
    if (spectralDisplay->InstrumentStyle() == doppler::SpectralDisplay::kGenericStyle) {
      spectralDisplay->SetOutlineShown(specialSettings.showOutline);
      instrument.biDirectional = specialSettings.biDirectional ? 1 : 0;
    } else {
      spectralDisplay->SetOutlineShown(false);
    }
    if (spectralDisplay->LayoutPending() || scaleFactorsPending) {
      scaleFactorsPending = false;
      doppler::UpdateScaleFactors(instrument);
      doppler::RefreshInstrumentTexts(instrument, instrumentPanel);
    }
    const doppler::SpectralBatch& batch =
        spectralDisplay->AdvanceSpectralDisplay(*ring, instrument, specialSettings, beatSinceBatch, random);
    if (!batch.frozen) beatSinceBatch = false;
    if (panels.instrument != nullptr) panels.instrument->ShowBatch(batch);
  }
}

void CSimContext::ApplyAudioControl() {
  if (!audio.AudioReady()) return;
  audio.SetMuted(instrumentPanel.muted || !instrumentSound);
  doppler::AudioControlInputs inputs;
  inputs.volumePosition = doppler::AudioVolume(instrument, instrumentPanel);
  inputs.audioRate = instrument.prf;
  inputs.speedUp = speedUp;
  inputs.frozen = instrument.frozen != 0;
  inputs.replay = false;  // the instrument has no replay of its own: freezing stops the sound
  audio.ApplyAudioControl(inputs);
  if (audio.AudioPlaying()) audioPlaying = true;
}

// [SECTION] Start-up and shut-down

void CSimContext::StartSimulation() {
  if (!startUpPending) {
    // The "Doppler Spectra" command after start-up.
    TogglePanel(*this, Panel::kInstrument);
    return;
  }
  // Here rather than in the tick: the "Doppler Spectra" command may start
  // the simulation before the first tick.
  if (panels.view != nullptr) panels.view->CreateSharedObjects();
  startUpPending = false;
  panelState.flags.instrument = false;

  if (panels.insonation != nullptr) panels.insonation->Create();

  lastArteryCommand.clear();
  model->InitializeModel();
  if (soundDevices != nullptr) {
    if (const auto error = audio.OpenDopplerAudio(*soundDevices);
        error.has_value() && panels.view != nullptr) {
      panels.view->ShowWarning(error->caption, error->text);
    }
  }
  audioReady = audio.AudioReady();

  if (panels.timerBar != nullptr) panels.timerBar->Create();
  ApplyPanel(*this, Panel::kTimerBar);

  const doppler::InstrumentEvents initial = doppler::InitializeInstrument(instrument, instrumentPanel);
  instrumentStyle = instrument.instrumentStyle;
  ApplyStyleToDisplay();
  if (panels.instrument != nullptr) {
    panels.instrument->Create();
    panels.instrument->PlaceAt(0, instrumentTop);
  }
  ReportInstrumentEvents(initial);

  if (AnatomyDisplay* anatomy = panels.anatomy; anatomy != nullptr) {
    anatomy->Create();
    anatomy->PlaceAt(1, instrumentTop + kAnatomyTopOffset - (newerFrames ? 0 : kAnatomyOlderFramesLift));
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

  ReportInstrumentEvents(doppler::SetDepthStep(instrument, instrumentPanel, +1, false));
  // The geometry learns the start depth and reports what the sample volume
  // finds there, which fills the slots on the first main steps.
  SendDepthToInsonationWindow();
  if (panels.insonation != nullptr) panels.insonation->Show(false);

  if (panels.view != nullptr) {
    panels.view->Beep();
    if (!panels.view->SetTimerInterval(kRunTimerMs)) {
      panels.view->ShowWarning(kTimerErrorCaption, kTimerErrorText);
    }
  }

  SetPanelVisible(*this, Panel::kInstrument, true);
}

void CSimContext::ShutDownPanels() {
  if (audio.AudioReady()) audio.CloseDopplerAudio();
  audioReady = false;
  ShutDownPanelWindows(panels);
}

// [SECTION] Model and model-language hosts

void CSimContext::StartSpeedUp() {
  speedUp = true;
  timerBar.RequestSpeedUpBox(kSpeedUpBoxSet);
}

void CSimContext::RequestInstrumentPreset(int preset) {
  pendingInstrumentPreset = preset;
}

void CSimContext::Beep() {
  if (panels.view != nullptr) panels.view->Beep();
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

}  // namespace sonavi::sim
