/*
 * Drives three drawn demonstrations (pulsed wave, beam angle, velocity profile) and a set of
 * numbered instrument presets, through a host interface that the last section implements over the
 * simulation context. Starting a drawn demonstration stops the other two first, then saves and
 * hides panels and asks for another timer period; stopping it gives these back. While one runs,
 * its tick or draw call rebuilds a single shared frame of primitives and announces it with
 * FrameDrawn. Presets take a second path: a pending number is taken once by
 * TakePendingInstrumentPreset, and ApplyInstrumentPreset changes the settings and reports the
 * collected events together.
 */
#include "sim/demonstrations.h"

// [SECTION] Captions and the frame
// [SECTION] Stop all, the model-driven demonstrations and the presets
// [SECTION] Pulsed wave
// [SECTION] Angle
// [SECTION] Velocity profiles
// [SECTION] The host over the context

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sim/command_language.h"
#include "sim/sim_context.h"

namespace sonavi::sim {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// ApplyAngle and AngleDrawSkips must both divide by this same constant, because the second
// compares the resulting float exactly with what the first stored. With 57.2 the cosine at 90
// degrees comes out near -0.0026, not 0.
constexpr double kDegreesPerRadian = 57.2;  // the angle's cosine is cos(a / 57.2)

// Colours of the frames.
constexpr std::uint32_t kPulsedWaveBackground = 0x101820;
constexpr std::uint32_t kFrameLine = 0x708090;
constexpr std::uint32_t kWavefront = 0x00E0FF;
constexpr std::uint32_t kEcho = 0xFF9020;
constexpr std::uint32_t kCaption = 0xF0F0F0;
constexpr std::uint32_t kBeam = 0x00E000;
constexpr std::uint32_t kCyan = 0x00FFFF;
constexpr std::uint32_t kParticle = 0xFF9020;
constexpr std::uint32_t kTube = 0xC0C8D0;
constexpr std::uint32_t kProfileBackground = 0x203040;
constexpr std::uint32_t kProfileFront = 0x00E0FF;

// Pulsed wave geometry (textbook client pixels).
constexpr int kFrameLeft = 20, kFrameTop = 40;
constexpr int kMinPictureHeight = 64, kPulsedWaveHeight = 256;
constexpr int kTransducerX = 2, kSpriteHalfHeight = 7;
constexpr int kPulseStart = 20, kPulseEmitted = 21, kTransducerReach = 22;
constexpr int kWavefronts = 5, kWavefrontSpacing = 6, kWavefrontLeftLimit = 23;
constexpr int kEchoArcs = 5;
constexpr int kObjectDiameter = 8;
constexpr int kRangeGateHalfWidth = 32;
constexpr int kObjectStep = -13;      // position units per call and velocity
// 1664 is 128 * 13, so an object of constant velocity v starts v * 1664 units away from the sample
// depth and stands exactly on it 128 calls later, whatever v is. Change this together with
// kObjectStep.
constexpr int kObjectRestart = 1664;  // position units per velocity at a new burst
constexpr int kObjectReach = 2;       // the front meets the object within 2 px of x + 22
constexpr int kMinVelocity = -1, kMaxVelocity = 4;
constexpr int kPulseAmplitude = 25000, kPulseFrequency = 440;
constexpr int kMinPulseInterval = 200, kMaxPulseInterval = 600;
constexpr int kPrfMargin = 20;

// Indexed by velocity class plus one: class -1 takes entry 0 (300, 8000) and class 3 takes entry 4
// (4000, 32000).
struct EchoTone {
  int frequency, amplitude;
};
// Object velocity at the echo -1 .. 4.
constexpr std::array<EchoTone, 6> kEchoTones = {
    {{300, 8000}, {440, 8000}, {600, 8000}, {880, 12000}, {4000, 32000}, {1000, 10000}}};

// Angle geometry (picture pixels).
constexpr int kAngleHeight = 256;
constexpr int kBeamX = 291, kBeamY = 189, kBeamLength = 188;
constexpr int kBeamHalfAtVessel = 13, kBeamHalfAtEnd = 18;
constexpr int kBandX = 140, kBandY = 178, kBandWidth = 192, kBandHeight = 24;
constexpr int kAngleParticleFirstX = 152, kAngleParticleLastX = 339, kParticleSpacing = 10;
constexpr int kAngleRowSpacing = 2;

// Profile geometry (picture pixels).
constexpr int kProfileHeight = 128;
constexpr int kTubeLeft = 10, kTubeRight = 296, kTubeHalfHeight = 29;
constexpr int kProfileAreaWidth = 560;  // the widest area picture
constexpr int kProfileParticleFirstX = 140, kProfileParticleLastX = 270;
constexpr int kProfileRowSpacing = 6;
constexpr int kProfileHalfRows = 26;
constexpr std::array<int, 3> kFrontHalfHeight = {4, 10, 26};
constexpr int kProfileDepthPerStep = 40;

// Synthesis.
constexpr double kStartPhaseStep = 0.75, kSweepStepChange = 0.01;
constexpr double kLowStep = 0.1, kHighStep = 2.0, kRisingChange = 0.008, kFallingChange = -0.01;
constexpr double kPhaseWrap = 100000.0, kPlugStepChange = 0.0001;
constexpr double kWeakAmplitude = 8.0, kStrongAmplitude = 32.0;
constexpr int kDisplayGainRaise = 8;
constexpr int kSpectrumBins = 128;

// Presets.
constexpr int kAliasingPrf = 6000;
constexpr int kPresetEmboli = 66, kPresetEmboliEnd = 67, kPresetAliasing = 68, kPresetAliasingEnd = 69,
              kPresetTurbulence = 70, kPresetTurbulenceEnd = 71, kPresetAngle = 72;
constexpr float kEmboliPower = 0.1f;
constexpr int kEmboliAttenuation = 14;
constexpr int kMcaLeftEvent = 34, kSpasmValue = 45;
// The suboccipital probe position's selector and its basilar point.
constexpr char kSuboccipitalSelector = '8';
constexpr std::string_view kBasilarTarget = "*BASA40";

// Moves a row's offset within 0 to 10, which is the particle spacing, so a row that jumps back to
// 0 looks as if it flowed on. An overshoot is dropped, not carried: 9.5 plus 1.5 gives 0, not 1. A
// step below 0 stops at 0.
void AdvanceParticle(double& position, double step) {
  position += step;
  if (position < 0.0) position = 0.0;
  if (position >= 10.0) position = 0.0;
}

}  // namespace

// [SECTION] Captions and the frame

std::string_view demo_text::VelocityText(int velocityClass) {
  switch (velocityClass) {
    case -1:
      return kMovingAway;
    case 0:
      return kStopped;
    case 1:
      return kMoving;
    case 2:
      return kMovingFast;
    case 3:
      return kSpeedOfSound;
    default:
      return kSupersonic;
  }
}

// Starts a new frame by resetting the counts and flags; the arrays keep their old entries, so a
// reader must stop at the counts. The serial goes up with each call and tells one frame from the
// next.
void DemonstrationFrame::Clear(Kind k, int x, int y) {
  kind = k;
  originX = x;
  originY = y;
  wholePicture = picturePart = pictureMissing = sprite = false;
  fillCount = lineCount = discCount = arcCount = dotCount = textCount = 0;
  ++serial;
}

// As with the other Add methods, an item beyond the capacity is dropped without notice, so a
// larger drawing needs a larger limit as well.
void DemonstrationFrame::AddFill(int x, int y, int width, int height, std::uint32_t colour) {
  if (fillCount < kMaxFills) fills[static_cast<std::size_t>(fillCount++)] = {x, y, width, height, colour};
}

void DemonstrationFrame::AddLine(int x0, int y0, int x1, int y1, std::uint32_t colour) {
  if (lineCount < kMaxLines) lines[static_cast<std::size_t>(lineCount++)] = {x0, y0, x1, y1, colour};
}

void DemonstrationFrame::AddDisc(int cx, int cy, int diameter, std::uint32_t pen, std::uint32_t fill) {
  if (discCount < kMaxDiscs) discs[static_cast<std::size_t>(discCount++)] = {cx, cy, diameter, pen, fill};
}

void DemonstrationFrame::AddArc(int cx, int cy, int radius, std::uint32_t colour) {
  if (arcCount < kMaxArcs) arcs[static_cast<std::size_t>(arcCount++)] = {cx, cy, radius, colour};
}

void DemonstrationFrame::AddDot(int x, int y, std::uint32_t colour) {
  if (dotCount < kMaxDots) dots[static_cast<std::size_t>(dotCount++)] = {x, y, colour};
}

// Returns the stored entry so that the caller can append to it or align it, or null when the frame
// is full. The pointer refers to a slot that is used again after the next Clear, so it must not be
// kept.
DemonstrationFrame::Text* DemonstrationFrame::AddText(int x, int y, std::uint32_t colour,
                                                      std::string_view text) {
  if (textCount >= kMaxTexts) return nullptr;
  Text& t = texts[static_cast<std::size_t>(textCount++)];
  t.x = x;
  t.y = y;
  t.colour = colour;
  // Slots are reused from frame to frame, so a right-aligned caption of the last frame would
  // otherwise pass its alignment on.
  t.alignRight = false;
  t.text.Assign(text);
  return &t;
}

// [SECTION] Stop all, the model-driven demonstrations and the presets

void DemonstrationState::ClearFrame() {
  // An empty frame is announced like a drawn one, so that the last picture of a stopped
  // demonstration does not stay up.
  frame_.Clear(DemonstrationFrame::Kind::kNone, 0, 0);
  host_.FrameDrawn();
}

// Builds the three hide masks once, one entry per member of the panel group. The instrument is
// left out of the profile and angle masks because those demonstrations show it.
DemonstrationState::DemonstrationState(DemonstrationHost& host) : host_(host) {
  for (int slot = 0; slot < kPanelGroupSize; ++slot) {
    const Panel panel = GroupMember(slot).panel;
    const auto i = static_cast<std::size_t>(slot);
    pulsedWaveMask_[i] = true;
    profileMask_[i] = panel != Panel::kInstrument;
    // The anatomy display stays: it draws the demonstrated angle.
    angleMask_[i] = panel != Panel::kInstrument && panel != Panel::kAnatomy;
  }
}

// Ends whatever is running. Each part is guarded by its own flag, so a call with nothing active
// only lays the textbook page out again. The page layout comes last, after the stop methods have
// set the picture height back to 0.
void DemonstrationState::StopAll() {
  model::CirculationModel& model = host_.Model();
  if (aliasing_) {
    model.aliasingDemoMode = 0;
    // The demonstration's own reset, when it has not run yet, is withdrawn;
    // a reset the user asked for stays.
    if (model.resetRequest == 2) model.resetRequest = 0;
    RequestPreset(kPresetAliasingEnd);
  }
  if (pwActive_) StopPulsedWave();
  if (profileMode_ != 0) StopProfile();
  if (angleActive_) StopAngle();
  if (emboli_) EndEmboli();
  if (turbulence_) {
    model.turbulenceDemoMode = 0;
    if (model.resetRequest == 2) model.resetRequest = 0;
    model.SetMusicalMurmur(0);
    musicLevel_ = 0;
    RequestPreset(kPresetTurbulenceEnd);
  }
  emboli_ = aliasing_ = turbulence_ = false;
  if (TextbookPanel* textbook = host_.Textbook(); textbook != nullptr) textbook->LayoutPage();
}

// Clears emboli_ itself, so that StartAngle can end the emboli demonstration without StopAll.
// Power and attenuation are not restored here but when the requested end preset is applied.
void DemonstrationState::EndEmboli() {
  host_.Instrument().settings.sweep = 1;
  RequestPreset(kPresetEmboliEnd);
  host_.SetEmboliRate(0);
  emboli_ = false;
}

// Reading empties the slot, so a preset is applied once. 0 means that none is waiting, and
// ApplyInstrumentPreset ignores it.
int DemonstrationState::TakePendingInstrumentPreset() {
  const int preset = pendingPreset_;
  pendingPreset_ = 0;
  return preset;
}

// Keeps the first value until a restore clears the flag: what is 0 for power, 1 for attenuation, 2
// for direction. If the emboli preset is applied twice, the second call finds powerSaved_ set and
// does not overwrite the user's power with the preset's 0.1.
void DemonstrationState::SaveInstrumentValue(int what) {
  const doppler::InstrumentState& instrument = host_.Instrument();
  if (what == 0 && !powerSaved_) {
    powerSaved_ = true;
    savedPower_ = instrument.settings.outputPower;
  } else if (what == 1 && !attenuationSaved_) {
    attenuationSaved_ = true;
    savedAttenuation_ = instrument.settings.attenuation;
  } else if (what == 2 && !directionSaved_) {
    directionSaved_ = true;
    savedDirection_ = instrument.settings.direction;
  }
}

// Probe position, selections reset, left compression off, the left MCA's
// event back to 0.
void DemonstrationState::AnatomyReset(int probe) {
  if (AnatomyDisplay* anatomy = host_.Anatomy(); anatomy != nullptr) {
    anatomy->SetProbePosition(probe);
    anatomy->ResetSelections();
    anatomy->CompressCarotid(0, 1);
  }
  // Queued even without an anatomy display, since the event belongs to the model.
  host_.Model().QueuePathology(kMcaLeftEvent, 0);
}

// Carries out one preset. The steps merge their events into one record, which goes to the host
// once at the end, so that panels are redrawn for the final settings and not for each intermediate
// one.
void DemonstrationState::ApplyInstrumentPreset(int preset) {
  doppler::InstrumentState& instrument = host_.Instrument();
  doppler::DopplerSettings& settings = instrument.settings;
  doppler::InstrumentPanel& panel = instrument.panel;
  doppler::InstrumentEvents events;
  // Passing 0 runs the PRF rule on the value already in the settings; it is needed after prf or
  // depth has been written directly.
  const auto recheckPrf = [&] { events.Merge(doppler::SetPrf(settings, panel, 0)); };
  // "Audio rate" is the PRF through the PRF rule; the depth register is the
  // round-trip time in microseconds, followed by the depth-limit check.
  const auto setPrfAndDepth = [&](int prf, int depthUs) {
    // The rule runs twice, first with the new PRF at the old depth and then again once the new
    // depth is in place.
    settings.prf = prf;
    recheckPrf();
    // The anatomy display and the 3D window learn the new depth.
    if (depthUs != settings.depth)
      events.depthReport =
          depthUs > settings.depth ? doppler::kDepthReportDeeper : doppler::kDepthReportShallower;
    // Written after the comparison above, which needs the old depth: going from 60 to 110 reports
    // deeper, while 110 to 110 reports nothing.
    settings.depth = depthUs;
    recheckPrf();
    events.redraw |= doppler::redraw::kTexts;
  };
  const auto setDirection = [&](int direction) {
    // Must come before the change, or the demonstration's own direction would be saved as the
    // user's.
    SaveInstrumentValue(2);
    events.Merge(doppler::SetDirection(settings, direction));
  };
  switch (preset) {
    case kPresetEmboli:
      if (AnatomyDisplay* anatomy = host_.Anatomy(); anatomy != nullptr) anatomy->SetProbePosition(0);
      SaveInstrumentValue(0);
      SaveInstrumentValue(1);
      settings.outputPower = kEmboliPower;
      settings.attenuation = kEmboliAttenuation;
      events.redraw |=
          doppler::redraw::kTexts | doppler::redraw::kColourMap | doppler::redraw::kRecomputeFrozen;
      instrument.special.showOutline = false;
      break;
    case kPresetEmboliEnd:
      AnatomyReset(0);
      // The flags also cover an end preset whose start was not applied: nothing was saved then,
      // and the current power and attenuation stay.
      if (powerSaved_) settings.outputPower = savedPower_;
      if (attenuationSaved_) settings.attenuation = savedAttenuation_;
      if (directionSaved_) events.Merge(doppler::SetDirection(settings, savedDirection_));
      // Clearing the flags lets the next demonstration save afresh; a flag left set would bring
      // back an old value later.
      powerSaved_ = attenuationSaved_ = directionSaved_ = false;
      events.redraw |=
          doppler::redraw::kTexts | doppler::redraw::kColourMap | doppler::redraw::kRecomputeFrozen;
      recheckPrf();
      instrument.special.showOutline = true;
      break;
    case kPresetAliasing:
      AnatomyReset(2);
      // The basilar artery through the suboccipital window (probe 2).
      host_.RequestApproach(kSuboccipitalSelector, kBasilarTarget);
      events.Merge(doppler::SetZeroOffset(settings, 0));
      setDirection(1);
      // The tripled basilar peaks at about 155 cm/s along the beam; at 2 MHz
      // that is the Nyquist limit of 8 kHz, so the wrap is shown at 6 kHz,
      // from where SCALE can climb only to the depth's limit (about 8.5 kHz).
      setPrfAndDepth(kAliasingPrf, 110);
      break;
    case kPresetAliasingEnd:
      if (directionSaved_) events.Merge(doppler::SetDirection(settings, savedDirection_));
      directionSaved_ = false;
      recheckPrf();
      break;
    case kPresetTurbulence:
      if (AnatomyDisplay* anatomy = host_.Anatomy(); anatomy != nullptr)
        anatomy->HighlightSegment(kMcaLeftEvent, kSpasmValue);
      host_.Model().QueuePathology(kMcaLeftEvent, kSpasmValue);
      setDirection(0);
      setPrfAndDepth(10000, 60);
      events.Merge(doppler::SetDepthStep(settings, panel, -1, true));
      // The model's reset cleared the level the word set.
      if (musicLevel_ != 0) host_.Model().SetMusicalMurmur(musicLevel_);
      break;
    case kPresetTurbulenceEnd:
      AnatomyReset(0);
      events.Merge(doppler::SetZeroOffset(settings, -20));
      setDirection(0);
      setPrfAndDepth(8000, 70);
      events.Merge(doppler::SetDepthStep(settings, panel, -1, true));
      break;
    case kPresetAngle:
      AnatomyReset(0);
      break;
    default:
      // Leaves without a report, since an unknown number or 0 has changed nothing.
      return;
  }
  host_.ReportInstrumentEvents(events);
}

// [SECTION] Pulsed wave

void DemonstrationState::ShowTextbookForDrawing() {
  if (!host_.TextbookShown()) host_.ShowTextbook();
}

// Sets up the pulse, the object and the panels, and marks the demonstration active at the very
// end. The picture height is not set here; the first tick does it.
void DemonstrationState::StartPulsedWave() {
  if (pwActive_) return;
  // Without a textbook there is nowhere to draw, and the model would stand still.
  TextbookPanel* textbook = host_.Textbook();
  if (textbook == nullptr) return;
  // The others must stop before the panels are saved below. Otherwise the record would hold the
  // panels as the other demonstration had hidden them, and stopping this one would bring back that
  // state.
  if (profileMode_ != 0) StopProfile();
  if (angleActive_) StopAngle();
  ShowTextbookForDrawing();
  host_.SaveAndHide(pulsedWaveMask_, pulsedWaveSaved_);
  pictureMissing_ = !textbook->LoadAreaPicture(kPulsedWavePicture);
  host_.SetAudioPlayback(0);
  host_.RequestTimerInterval(kFastPeriodMs);
  // One below the value that reports the emission. The first call moves the front from 20 to 21
  // and the second reports the pulse, so the tone sounds in the first drawn tick.
  pulseFront_ = kPulseStart;
  objectPosition_ = objectVelocity_ * kObjectRestart + sampleDepth_;
  // -1 means that no echo is on its way.
  echoStart_ = -1;
  echoThisPulse_ = false;
  previousVelocity_ = objectVelocity_;
  pwActive_ = true;
}

void DemonstrationState::StopPulsedWave() {
  if (!pwActive_) return;
  if (TextbookPanel* textbook = host_.Textbook(); textbook != nullptr) textbook->SetPictureHeight(0);
  pwActive_ = false;
  ClearFrame();
  host_.RequestTimerInterval(kRunPeriodMs);
  // Looping from where the last tone left the play position would play
  // seconds of the tone buffer's silence while the feed catches up.
  host_.RestartAudioStream();
  // PlayTone switched playback to the default rate, so the rate in use no longer belongs to the
  // PRF.
  host_.ReapplyAudioRate();
  host_.RestorePanels(pulsedWaveSaved_);
}

void DemonstrationState::AddObjectVelocity(int delta) {
  // Kept in range here too, so that repeated words never run away; the
  // tick keeps it within -1 .. 4.
  objectVelocity_ = std::clamp(objectVelocity_ + delta, -100, 100);
}

void DemonstrationState::SetObjectVelocity(int velocity) {
  objectVelocity_ = std::clamp(velocity, -100, 100);
}

// Steps stop at 3500 and 8000, whereas SetSampleDepth ignores a value outside 3501 to 7999 and
// keeps the old depth.
void DemonstrationState::StepSampleDepth(int delta) {
  sampleDepth_ = std::clamp(sampleDepth_ + delta, 3500, 8000);
}

void DemonstrationState::SetSampleDepth(int depth) {
  if (depth >= 3501 && depth <= 7999) sampleDepth_ = depth;
}

// An interval outside 251 to 599 is ignored, not clamped: 250 leaves the old value in place.
// StepPulseInterval reaches further, from 200 to 600.
void DemonstrationState::SetPulseInterval(int interval) {
  if (interval >= 251 && interval <= 599) pulseInterval_ = interval;
}

void DemonstrationState::StepPulseInterval(int delta) {
  pulseInterval_ = std::clamp(pulseInterval_ + delta, kMinPulseInterval, kMaxPulseInterval);
}

void DemonstrationState::PlayTone(int amplitude, int frequencyValue) {
  host_.PlayTone(amplitude, frequencyValue);
  ++tonesPlayed_;
}

// One timer tick: checks that the textbook can show the picture, advances the animation by two
// steps, runs a waiting textbook command and then plays at most one tone. The frame of the first
// step is overwritten by the second, so just the second is seen.
void DemonstrationState::RunPulsedWaveTick() {
  if (!pwActive_) return;
  if (!host_.TextbookShown()) {
    // The textbook was hidden: nothing would show the demonstration.
    StopAll();
    return;
  }
  TextbookPanel* textbook = host_.Textbook();
  if (textbook == nullptr) {
    StopPulsedWave();
    return;
  }
  // The page has to make room first. This tick only asks for the height, and drawing starts in a
  // later tick that finds the picture at least 64 pixels high.
  if (textbook->PictureHeight() < kMinPictureHeight) {
    textbook->SetPictureHeight(kPulsedWaveHeight);
    return;
  }
  // Stops a tone that has played past its end mark. It has to come before the new tone below,
  // which would otherwise be stopped as soon as it began.
  if (host_.AudioPlayPosition() > kToneStopBytes) host_.SetAudioPlayback(0);
  // The result bits of both steps are joined: 1 for an emitted pulse, 2 for the echo of an
  // approaching object, 4 for the echo of a stopped or receding one. Without the join, an event in
  // the first step would make no sound.
  const int result = AnimationStep() | AnimationStep();
  host_.FrameDrawn();
  host_.RunPendingTextbookCommand();
  if (!pwActive_) return;  // the command stopped it
  // The command may have added any amount between -100 and 100; from here on the velocity is a
  // valid class again.
  objectVelocity_ = std::clamp(objectVelocity_, kMinVelocity, kMaxVelocity);
  // Pulse and echo in one tick share one buffer: the echo sounds.
  if ((result & 6) != 0) {
    // Uses the class stored when the pulse met the object, not the current velocity, which may
    // have changed while the echo travelled. The clamp keeps the table index within 0 to 5.
    const EchoTone tone =
        kEchoTones[static_cast<std::size_t>(std::clamp(echoToneClass_, kMinVelocity, kMaxVelocity) + 1)];
    PlayTone(tone.amplitude, tone.frequency);
  } else if ((result & 1) != 0) {
    PlayTone(kPulseAmplitude, kPulseFrequency);
  }
}

// Advances the object, the echo and the pulse by one call, draws the complete frame and returns
// the event bits. The echo is handled before the pulse, so one that starts in this call is drawn
// from the next call on.
int DemonstrationState::AnimationStep() {
  TextbookPanel* textbook = host_.Textbook();
  const int top = textbook != nullptr ? textbook->PageTop() : kPulsedWaveHeight + 40;
  const int right = textbook != nullptr ? textbook->PageRight() : 560;
  DemonstrationFrame& f = frame_;
  f.Clear(DemonstrationFrame::Kind::kPulsedWave, 0, 0);
  f.wholePicture = true;
  f.pictureMissing = pictureMissing_;
  f.AddFill(kFrameLeft + 1, kFrameTop + 1, right - 1 - (kFrameLeft + 1), top - 9 - (kFrameTop + 1),
            kPulsedWaveBackground);
  f.AddLine(kFrameLeft, kFrameTop, kFrameLeft, top - 8, kFrameLine);
  f.AddLine(kFrameLeft, top - 8, right, top - 8, kFrameLine);
  f.AddLine(right, top - 8, right, kFrameTop, kFrameLine);
  f.AddLine(right, kFrameTop, kFrameLeft, kFrameTop, kFrameLine);
  const int centre = (top + 32) / 2;
  // True for fronts 20 and 21, two successive calls. Since only the second step of a tick is
  // shown, exactly one of the two reaches the screen, and the transducer flashes once per burst.
  if (pulseFront_ < kTransducerReach) {
    f.sprite = true;
    f.spriteX = kTransducerX;
    f.spriteY = centre - kSpriteHalfHeight;
  }

  int result = 0;
  // The object, lit only near the sample depth (the range gate).
  objectPosition_ += kObjectStep * previousVelocity_;
  // The object has just moved by the velocity of the previous call; a new velocity takes effect
  // one call later.
  previousVelocity_ = objectVelocity_;
  const int x = objectPosition_ / positionScale_;
  const int distance = std::abs(sampleDepth_ / positionScale_ - x);
  if (distance < kRangeGateHalfWidth) {
    // Brightness rises as the object nears the sample depth: 31 pixels away gives 16, 17 pixels
    // gives 240, and 16 or closer gives 255. From 32 pixels on it is not drawn.
    const int g = std::clamp((kRangeGateHalfWidth - distance) * 16, 0, 255);
    const auto ug = static_cast<std::uint32_t>(g);
    f.AddDisc(x + kFrameLeft, centre, kObjectDiameter, (ug << 16) | (ug << 8) | ug,
              (ug << 16) | ((ug / 2) << 8) | (ug / 4));
  }

  // The echo: five arcs growing 1 px a call, closer together the faster
  // the object approaches.
  if (echoStart_ >= 0) {
    const int v = echoVelocity_;
    // Needs v above -3, or the divisor would be 0; the classes -1 to 4 satisfy this. Class -1
    // gives 6 * 4 / 2 = 12, class 0 gives 6 like the emitted wavefronts, class 1 gives 3, and the
    // faster classes are held at 2.
    const int spacing = std::clamp(6 * (3 - v) / (3 + v), 2, 18);
    for (int k = 0; k < kEchoArcs; ++k) {
      const int radius = echoRadius_ - k * spacing;
      if (radius > 0) f.AddArc(echoStart_, centre, radius, kEcho);
    }
    // The echo arrives when its first arc reaches x = 22. An echo from x = 150 is reported at
    // radius 128, and the flag keeps the following calls from reporting it again.
    if (!echoReported_ && echoStart_ - echoRadius_ <= kTransducerReach) {
      echoReported_ = true;
      result |= v <= 0 ? 4 : 2;
    }
    // Grown after drawing. The echo ends once its last arc has passed x = 0: starting at 150 with
    // a spacing of 6, that arc trails by 24 pixels, so the echo is gone at radius 175.
    ++echoRadius_;
    // Gone past the transducer with its last arc.
    if (echoStart_ - (echoRadius_ - (kEchoArcs - 1) * spacing) < 0) echoStart_ = -1;
  }

  // The pulse.
  if (pulseFront_ > 0) {
    if (pulseFront_ == kPulseEmitted) result |= 1;
    for (int k = 0; k < kWavefronts; ++k) {
      const int wx = pulseFront_ - k * kWavefrontSpacing;
      // Wavefronts still inside the transducer are left out. With the front at 30, lines stand at
      // 30 and 24, and the next, at 18, ends the loop.
      if (wx < kWavefrontLeftLimit) break;
      f.AddLine(wx, centre - 12 + 2 * k, wx, centre + 12 - 2 * k, kWavefront);
    }
    ++pulseFront_;
    // The front and the object both move between calls, so an exact match could be jumped over;
    // hence the tolerance of 2 pixels. Because that window can last several calls, echoThisPulse_
    // limits each pulse to one echo.
    if (!echoThisPulse_ && std::abs(pulseFront_ - (x + kTransducerReach)) <= kObjectReach) {
      echoThisPulse_ = true;
      echoStart_ = pulseFront_;
      // Frozen for the life of the echo, so a velocity word given meanwhile does not change the
      // spacing of arcs already under way.
      echoVelocity_ = objectVelocity_;
      echoRadius_ = 1;
      echoReported_ = false;
      echoToneClass_ = objectVelocity_;
    }
    if (pulseFront_ > pulseInterval_) {
      pulseFront_ = kPulseStart;
      // Puts the object back on its starting side, so that each burst meets it near the sample
      // depth again instead of finding it further off.
      objectPosition_ = objectVelocity_ * kObjectRestart + sampleDepth_;
      echoThisPulse_ = false;
    }
  }

  // Captions.
  f.AddText(kFrameLeft + 4, kFrameTop + 4, kCaption, demo_text::kPulsedWaveTitle);
  f.AddText(kFrameLeft + 4, kFrameTop + 20, kCaption, demo_text::kPulsedWaveInstruction);
  if (DemonstrationFrame::Text* t = f.AddText(kFrameLeft + 4, top - 26, kCaption, demo_text::kObject); t)
    t->text.Append(demo_text::VelocityText(std::clamp(objectVelocity_, kMinVelocity, kMaxVelocity)));
  // Compares the round trip in pixels with the pulse interval less a margin of 20. At an interval
  // of 400, a round trip of 380 is still within and 381 is beyond.
  const bool beyond = 2 * sampleDepth_ / positionScale_ > pulseInterval_ - kPrfMargin;
  if (DemonstrationFrame::Text* t =
          f.AddText(right - 4, top - 26, kCaption, beyond ? demo_text::kBeyondPrf : demo_text::kWithinPrf);
      t != nullptr)
    t->alignRight = true;
  return result;
}

// [SECTION] Angle

void DemonstrationState::ApplyAngle(int angle) {
  angle_ = angle;
  host_.SetSlotCosines(static_cast<float>(std::cos(angle / kDegreesPerRadian)));
}

// Stops the other demonstrations before the panels are saved, for the same reason as
// StartPulsedWave. It also runs without a textbook; then the slots and the anatomy display follow
// the angle but nothing is drawn.
void DemonstrationState::StartAngle() {
  if (angleActive_) return;
  if (pwActive_) StopPulsedWave();
  if (profileMode_ != 0) StopProfile();
  // Either preset resets the anatomy to probe 0. The emboli end preset does this along with
  // restoring power and attenuation, so the angle preset is not requested on top of it.
  if (emboli_) {
    EndEmboli();
  } else {
    RequestPreset(kPresetAngle);
  }
  host_.ShowInstrument();
  host_.SaveAndHide(angleMask_, angleSaved_);
  if (host_.Textbook() != nullptr) {
    ShowTextbookForDrawing();
    pictureMissing_ = !host_.Textbook()->LoadAreaPicture(kAnglePicture);
    host_.Textbook()->SetPictureHeight(kAngleHeight);
  }
  angleActive_ = true;
  // No angle in 0 to 90 equals -1, so the first draw brings the whole picture.
  drawnAngle_ = -1;
  ApplyAngle(30);
  if (AnatomyDisplay* anatomy = host_.Anatomy(); anatomy != nullptr)
    anatomy->PostRequest(kRequestAngleReset, 0);
  host_.RequestTimerInterval(kHalfRatePeriodMs);
  // 64 is above the synthetic modes 1 to 3, so SyntheticSamples supplies nothing. It also takes
  // back a gain raise and leaves phaseStep_ as it was, which DrawAngle uses for the particles.
  SetSynthesisMode(64);
  host_.ReportInstrumentEvents(doppler::SetDirection(host_.Instrument().settings, 0));
}

void DemonstrationState::StopAngle() {
  if (!angleActive_) return;
  angleActive_ = false;
  ClearFrame();
  SetSynthesisMode(0);
  host_.RequestTimerInterval(kRunPeriodMs);
  host_.RestorePanels(angleSaved_);
  if (AnatomyDisplay* anatomy = host_.Anatomy(); anatomy != nullptr)
    anatomy->PostRequest(kRequestAngleReset, 0);
  // The geometry's own cosines again.
  host_.RestoreSlotGeometry();
}

void DemonstrationState::SetAngle(int angle) {
  if (!angleActive_) return;
  ApplyAngle(std::clamp(angle, 0, 90));
  if (AnatomyDisplay* anatomy = host_.Anatomy(); anatomy != nullptr)
    anatomy->PostRequest(kRequestAngle, angle_);
}

void DemonstrationState::ChangeAngle(int delta) {
  if (!angleActive_) return;
  // The change is clamped before the addition, so a huge number cannot overflow. From 30 degrees,
  // -500 becomes -90, the sum -60, and SetAngle makes it 0.
  SetAngle(std::clamp(delta, -90, 90) + angle_);
}

// A missing textbook counts as busy. DrawProfile relies on this when it uses the textbook without
// a check of its own.
bool DemonstrationState::PictureAreaBusy(int neededHeight) {
  TextbookPanel* textbook = host_.Textbook();
  return textbook == nullptr || textbook->PictureHeight() < neededHeight || textbook->LayoutPending();
}

// Keeps the demonstrated angle in the slots and draws a frame when the picture area is ready.
// Returns true after every second drawn frame, and false whenever nothing was drawn. If the
// textbook exists but has been hidden, the demonstration ends.
bool DemonstrationState::AngleDrawSkips() {
  if (!angleActive_) return false;
  if (!host_.TextbookShown() && host_.Textbook() != nullptr) {
    StopAll();
    return false;
  }
  // A report of the 3D window rewrote the slots: the demonstrated angle again.
  const float cosine = static_cast<float>(std::cos(angle_ / kDegreesPerRadian));
  // An exact comparison is enough because the cosine is computed by the same expression as in
  // ApplyAngle; the slots are rewritten only when they differ.
  if (!host_.SlotCosinesAre(cosine)) host_.SetSlotCosines(cosine);
  if (PictureAreaBusy(kAngleHeight)) return false;
  DrawAngle();
  host_.FrameDrawn();
  angleParity_ ^= 1;
  return angleParity_ == 0;
}

void DemonstrationState::DrawAngle() {
  DemonstrationFrame& f = frame_;
  f.Clear(DemonstrationFrame::Kind::kAngle, 2, 38);
  f.pictureMissing = pictureMissing_;
  // The whole picture is needed when the angle changes, to remove the old beam and label.
  // Otherwise only the band around the vessel is restored, under the moving particles.
  if (angle_ != drawnAngle_) {
    f.wholePicture = true;
    drawnAngle_ = angle_;
  } else {
    f.picturePart = true;
    f.part = {kBandX, kBandY, kBandWidth, kBandHeight, 0};
  }
  // The beam comes in from the upper right at the angle to the vessel axis.
  const double a = angle_ / kDegreesPerRadian;
  // Picture y grows downwards, so the sine is negated to point the beam up. At 30 degrees its
  // outer end lies at about (454, 95).
  const double ux = std::cos(a), uy = -std::sin(a);
  const double nx = -uy, ny = ux;  // the beam's normal
  for (const int side : {-1, 1}) {
    const double x0 = kBeamX + side * kBeamHalfAtVessel * nx, y0 = kBeamY + side * kBeamHalfAtVessel * ny;
    const double x1 = kBeamX + kBeamLength * ux + side * kBeamHalfAtEnd * nx;
    const double y1 = kBeamY + kBeamLength * uy + side * kBeamHalfAtEnd * ny;
    f.AddLine(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
              static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)), kBeam);
  }
  const int endX = static_cast<int>(std::lround(kBeamX + kBeamLength * ux));
  const int endY = static_cast<int>(std::lround(kBeamY + kBeamLength * uy));
  // The label sits 14 pixels above the beam's outer end. At 90 degrees that end is at y = 1, and
  // the limit keeps the label at 0 instead of -13.
  if (DemonstrationFrame::Text* t = f.AddText(std::min(endX, 500), std::max(endY - 14, 0), kCyan, "phi=");
      t) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", angle_);
    t->text.Append(digits);
  }
  // Nine rows of particles with a blunt profile, row pair i sharing one position.
  for (int i = 0; i < 5; ++i) {
    const double i4 = static_cast<double>(i * i * i * i);
    // The factor falls from 1 on the axis to 1 - 256 / 625 = 0.59 in the outermost row; a sixth
    // row, where 5 to the fourth is 625, would stand still.
    AdvanceParticle(particles_[static_cast<std::size_t>(i)], 2.0 * phaseStep_ * (1.0 - i4 / 625.0));
    const int offset = static_cast<int>(particles_[static_cast<std::size_t>(i)]);
    for (int x = kAngleParticleFirstX; x <= kAngleParticleLastX; x += kParticleSpacing) {
      f.AddDot(x + offset, kBeamY + kAngleRowSpacing * i, kParticle);
      // Row 0 is its own mirror image, so it is drawn once.
      if (i != 0) f.AddDot(x + offset, kBeamY - kAngleRowSpacing * i, kParticle);
    }
  }
  f.AddText(4, 4, kCaption, demo_text::kAngleTitle);
  f.AddText(4, 20, kCaption, demo_text::kAngleInstruction);
  if (DemonstrationFrame::Text* t = f.AddText(4, 36, kCaption, demo_text::kAngleLabel); t) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", angle_);
    t->text.Append(digits);
    t->text.Append(demo_text::kDegrees);
  }
}

// [SECTION] Velocity profiles

void DemonstrationState::StartProfile() {
  if (profileMode_ != 0) return;
  if (angleActive_) StopAngle();
  if (pwActive_) StopPulsedWave();
  // One degree makes the slot cosines almost 1, so practically the full velocity is seen along the
  // beam.
  ApplyAngle(1);
  host_.ShowInstrument();
  host_.SaveAndHide(profileMask_, profileSaved_);
  if (TextbookPanel* textbook = host_.Textbook(); textbook != nullptr) {
    ShowTextbookForDrawing();
    if (textbook->PictureHeight() < kProfileHeight) textbook->SetPictureHeight(kProfileHeight);
  }
  profileMode_ = 1;
  SetSynthesisMode(1);
  emboliMaskOverride_ = 0;
  host_.SetEmboliRate(0);
  host_.RequestTimerInterval(kHalfRatePeriodMs);
  // Speed-up would stop every sample the demonstration writes.
  host_.SwitchSpeedUpOff();
}

// Modes 1 to 5 change a running demonstration, 0 stops it, and other numbers are ignored.
void DemonstrationState::SetProfileMode(int mode) {
  if (mode < 0 || mode > 5) return;
  if (mode == 0) {
    StopProfile();
    return;
  }
  if (profileMode_ == 0) return;  // only a running demonstration changes mode
  stepChange_ = kSweepStepChange;
  amplitude_ = mode == 1 ? kWeakAmplitude : kStrongAmplitude;
  SetSynthesisMode(mode);
  // Only modes 4 and 5 set the model's profile; modes 1 to 3 leave it as it is, and StopProfile
  // puts it back to 0.
  if (mode == 4) host_.Model().velocityProfileMode = 1;
  if (mode == 5) host_.Model().velocityProfileMode = 0;
  profileMode_ = mode;
}

void DemonstrationState::StopProfile() {
  if (profileMode_ == 0) return;
  profileMode_ = 0;
  ClearFrame();
  host_.SetEmboliRate(0);
  emboliMaskOverride_ = 0;
  host_.RestorePanels(profileSaved_);
  SetSynthesisMode(0);
  host_.RequestTimerInterval(kRunPeriodMs);
  host_.Model().velocityProfileMode = 0;
  host_.RestoreSlotGeometry();
}

// Switches the signal source together with the display settings that go with it. gainRaise_ is
// nonzero exactly while the raise is in force, so attenuation 20 becomes 28 in mode 1, stays 28 in
// mode 3 and returns to 20 in mode 4. Mode 2 has no branch of its own and continues the sweep with
// the state mode 1 left.
void DemonstrationState::SetSynthesisMode(int mode) {
  doppler::InstrumentState& instrument = host_.Instrument();
  doppler::InstrumentEvents events;
  const auto raiseGain = [&] {
    if (gainRaise_ != 0) return;
    gainRaise_ = kDisplayGainRaise;
    instrument.settings.attenuation += gainRaise_;
    events.redraw |= doppler::redraw::kColourMap | doppler::redraw::kRecomputeFrozen;
  };
  if (mode == 1) {
    amplitude_ = kWeakAmplitude;
    phase_ = 0.0;
    phaseStep_ = kStartPhaseStep;
    stepChange_ = kSweepStepChange;
    events.Merge(doppler::SetDirection(instrument.settings, 0));
    // Guards the saved outline: entering mode 1 a second time would otherwise save the hidden
    // state as the user's.
    if (!displaySaved_) {
      displaySaved_ = true;
      savedOutline_ = instrument.special.showOutline;
      instrument.special.showOutline = false;
    }
    raiseGain();
  } else if (mode == 3) {
    raiseGain();
  } else if (mode >= 4) {
    if (gainRaise_ != 0) {
      instrument.settings.attenuation = std::max(0, instrument.settings.attenuation - gainRaise_);
      gainRaise_ = 0;
      events.redraw |= doppler::redraw::kColourMap | doppler::redraw::kRecomputeFrozen;
    }
  } else if (mode == 0) {
    if (TextbookPanel* textbook = host_.Textbook(); textbook != nullptr) textbook->SetPictureHeight(0);
    // Only what was saved comes back.
    if (displaySaved_) {
      instrument.special.showOutline = savedOutline_;
      displaySaved_ = false;
    }
    if (gainRaise_ != 0) {
      // The raise is subtracted instead of an old value being restored, so a change the user made
      // meanwhile survives. If the attenuation was turned down to 5, the result is 0, not -3.
      instrument.settings.attenuation = std::max(0, instrument.settings.attenuation - gainRaise_);
      gainRaise_ = 0;
      events.redraw |= doppler::redraw::kColourMap | doppler::redraw::kRecomputeFrozen;
    }
  }
  synthesisMode_ = mode;
  if (events.redraw != 0) host_.ReportInstrumentEvents(events);
}

// Fills out with cosine and sine in turn and returns the number of values written, or 0 when no
// synthetic signal applies. With an odd count the last place is left untouched. The phase carries
// over between calls, so successive blocks join without a click.
int DemonstrationState::SyntheticSamples(std::int32_t* out, int count) {
  if (synthesisMode_ < 1 || synthesisMode_ > 3 || out == nullptr || count < 2) return 0;
  if (synthesisMode_ == 3) {
    // Plug flow at the MCA's velocity, on the instrument's scale: the line
    // sits in the bin the model's velocity has.
    const model::CirculationModel& model = host_.Model();
    const double velocity = model.sample.values[0];
    stepChange_ = kPlugStepChange;
    // Turns a spectrum bin into radians per sample pair, 128 bins making a full turn: a velocity
    // that falls on bin 16 gives about 0.785.
    phaseStep_ = kTwoPi * velocity * host_.Instrument().settings.binsPerVelocity / kSpectrumBins;
  }
  const int pairs = count / 2;
  // Spreads stepChange_ over the block, so the total change per call does not depend on the block
  // length. For 512 values, 256 pairs each add 0.01 / 256.
  const double change = stepChange_ * 2.0 / count;
  for (int k = 0; k < pairs; ++k) {
    out[2 * k] = static_cast<std::int32_t>(amplitude_ * std::cos(phase_));
    out[2 * k + 1] = static_cast<std::int32_t>(amplitude_ * std::sin(phase_));
    phase_ += phaseStep_;
    phaseStep_ += change;
  }
  // The sweep turns round at its ends: above 2.0 it falls by 0.01 a block, below 0.1 it rises by
  // 0.008. From 0.75 it takes about 125 blocks to reach the top. Mode 3 derives its step from the
  // model instead.
  if (synthesisMode_ != 3) {
    if (phaseStep_ < kLowStep) stepChange_ = kRisingChange;
    if (phaseStep_ > kHighStep) stepChange_ = kFallingChange;
  }
  // Keeps the phase from growing without limit and losing precision, at the price of one jump in
  // the signal.
  if (phase_ > kPhaseWrap) phase_ = 0.0;
  return pairs * 2;
}

// Works like AngleDrawSkips: draws when the picture area is ready, returns true after every second
// drawn frame, and stops everything if the textbook was hidden.
bool DemonstrationState::ProfileDrawSkips() {
  if (profileMode_ == 0) return false;
  if (!host_.TextbookShown() && host_.Textbook() != nullptr) {
    StopAll();
    return false;
  }
  if (PictureAreaBusy(kProfileHeight)) return false;
  DrawProfile();
  host_.FrameDrawn();
  profileParity_ ^= 1;
  return profileParity_ == 0;
}

void DemonstrationState::DrawProfile() {
  DemonstrationFrame& f = frame_;
  f.Clear(DemonstrationFrame::Kind::kProfile, 2, 38);
  const int height = host_.Textbook()->PictureHeight();
  // Half the height, which is 64 for a picture of 128, but at least 31, so that the tube's upper
  // wall stays inside a low picture.
  const int axis = std::max(kTubeHalfHeight + 2, height / 2);
  // The whole width of the area, so that the mode's text beside the tube
  // stands on the same dark ground.
  f.AddFill(0, 0, kProfileAreaWidth, height, kProfileBackground);
  const int mode = profileMode_;
  // Rows: the axis only, the axis and +-6, or +-6 to +-24.
  const int rows = mode == 1 ? 1 : (mode == 2 ? 2 : 5);
  for (int r = 0; r < 5; ++r) {
    double factor = 1.0;
    if (mode == 4) factor = 1.0 - r * r / 25.0;
    if (mode == 5) factor = 1.0 - static_cast<double>(r * r * r * r) / 625.0;
    // The step comes from phaseStep_, which also sets the pitch of the synthetic signal, so
    // picture and sound speed up together. Rows that the mode does not draw still advance, before
    // the loop skips them.
    AdvanceParticle(particles_[static_cast<std::size_t>(r)], 2.0 * phaseStep_ * factor);
    if (r >= rows) continue;
    const int offset = static_cast<int>(particles_[static_cast<std::size_t>(r)]);
    for (int x = kProfileParticleFirstX; x <= kProfileParticleLastX; x += kParticleSpacing) {
      f.AddDisc(x + offset, axis + kProfileRowSpacing * r, 4, kParticle, kParticle);
      if (r != 0) f.AddDisc(x + offset, axis - kProfileRowSpacing * r, 4, kParticle, kParticle);
    }
  }
  // The tube.
  f.AddLine(kTubeLeft, axis - kTubeHalfHeight, kTubeRight, axis - kTubeHalfHeight, kTube);
  f.AddLine(kTubeLeft, axis + kTubeHalfHeight, kTubeRight, axis + kTubeHalfHeight, kTube);
  f.AddLine(kTubeLeft, axis - kTubeHalfHeight, kTubeLeft, axis + kTubeHalfHeight, kTube);
  f.AddLine(kTubeRight, axis - kTubeHalfHeight, kTubeRight, axis + kTubeHalfHeight, kTube);
  // The profile at its right end.
  const double depth = kProfileDepthPerStep * phaseStep_;
  if (mode >= 4) {
    int px = 0, py = 0;
    // Traces 53 points from one wall to the other, the first of which just sets the starting
    // point. At the walls q is 1 or -1 and the curve touches the tube's end; on the axis it stands
    // back by the full depth. The 52 lines and the tube's 4 must fit in the frame, since AddLine
    // drops the rest.
    for (int n = kProfileHalfRows; n >= -kProfileHalfRows; --n) {
      const double q = static_cast<double>(n) / kProfileHalfRows;
      const double shape = mode == 4 ? q * q : q * q * q * q;
      const int x = static_cast<int>(std::lround(kTubeRight - (1.0 - shape) * depth));
      const int y = axis + n;
      if (n != kProfileHalfRows) f.AddLine(px, py, x, y, kProfileFront);
      px = x;
      py = y;
    }
  } else {
    // Modes 1 to 3 have a flat front, drawn as a box open to the right; the height follows the
    // rows of particles shown.
    const int h = kFrontHalfHeight[static_cast<std::size_t>(mode - 1)];
    const int x = static_cast<int>(std::lround(kTubeRight - depth));
    f.AddLine(kTubeRight, axis - h, x, axis - h, kProfileFront);
    f.AddLine(x, axis - h, x, axis + h, kProfileFront);
    f.AddLine(x, axis + h, kTubeRight, axis + h, kProfileFront);
  }
  f.AddText(4, 2, kCaption, demo_text::kProfileTitle);
  f.AddText(kTubeRight + 8, axis - 12, kCaption,
            demo_text::kProfileModes[static_cast<std::size_t>(mode - 1)]);
}

// [SECTION] The host over the context

void ContextDemonstrationHost::RequestTimerInterval(int milliseconds) {
  context_.RequestTimerInterval(milliseconds);
}

void ContextDemonstrationHost::SetAudioPlayback(int mode) {
  context_.SetAudioPlayback(mode);
}

// Without a ready audio device nothing happens, and audioPlaying is not set for a stream that was
// not restarted.
void ContextDemonstrationHost::RestartAudioStream() {
  doppler::DopplerAudio& audio = context_.instrument.audio;
  if (!audio.AudioReady()) return;
  audio.RestartStream();
  context_.audioPlaying = true;
}

int ContextDemonstrationHost::AudioPlayPosition() const {
  return context_.instrument.audio.PlayPosition();
}

void ContextDemonstrationHost::PlayTone(int amplitude, int frequencyValue) {
  doppler::DopplerAudio& audio = context_.instrument.audio;
  if (!audio.AudioReady()) return;
  // The pitch is the default rate's, whatever the last PRF was.
  audio.SetPlaybackRate(doppler::DopplerAudio::kDefaultRate);
  audio.WriteTone(amplitude, frequencyValue);
  context_.audioPlaying = true;
}

void ContextDemonstrationHost::ReapplyAudioRate() {
  context_.instrument.audio.ForgetAudioRate();
}

void ContextDemonstrationHost::SetSlotCosines(float cosine) {
  context_.SetSlotCosines(cosine);
}

bool ContextDemonstrationHost::SlotCosinesAre(float cosine) const {
  // One differing slot is enough for false, since a report may have rewritten just some of them.
  for (const doppler::SampleVolumeSlot& slot : context_.slots)
    if (slot.cosine != cosine) return false;
  return true;
}

// Undoes a demonstrated angle: the cosines go back to 1, and then the last report of the 3D window
// is run again to work out the real ones. If no report has come yet, they stay at 1.
void ContextDemonstrationHost::RestoreSlotGeometry() {
  for (doppler::SampleVolumeSlot& slot : context_.slots) slot.cosine = 1.0f;
  context_.SetSampleVolumeSlots(context_.slots);
  if (!context_.lastArteryCommand.empty()) {
    // A copy, because ExecuteArteryCommand takes a view; a view of the stored string would dangle
    // if that string were reassigned during the call.
    const std::string command = context_.lastArteryCommand;
    ExecuteArteryCommand(context_, command);
  }
}

void ContextDemonstrationHost::SaveAndHide(const PanelGroupRecord& mask, PanelGroupRecord& saved) {
  // The qualifier is needed: inside the class the plain name finds the member function and hides
  // the free one.
  sim::SaveAndHide(context_, mask, saved);
}

void ContextDemonstrationHost::RestorePanels(const PanelGroupRecord& saved) {
  sim::RestorePanels(context_, saved);
}

void ContextDemonstrationHost::ShowInstrument() {
  SetPanelVisible(context_, Panel::kInstrument, true);
}

// May be null, and a textbook that exists may still be hidden; callers test the pointer and
// TextbookShown separately.
TextbookPanel* ContextDemonstrationHost::Textbook() {
  return context_.panels.textbook;
}

bool ContextDemonstrationHost::TextbookShown() const {
  return context_.panelState.flags.textbook;
}

void ContextDemonstrationHost::ShowTextbook() {
  SetPanelVisible(context_, Panel::kTextbook, true);
}

void ContextDemonstrationHost::RunPendingTextbookCommand() {
  context_.RunPendingCommand();
}

AnatomyDisplay* ContextDemonstrationHost::Anatomy() {
  return context_.panels.anatomy;
}

// Does nothing without an insonation window. The approach is selected first and the target sent
// after it, as the target belongs to that probe position.
void ContextDemonstrationHost::RequestApproach(char selector, std::string_view target) {
  InsonationWindowPanel* window = context_.panels.insonation;
  if (window == nullptr) return;
  window->RequestApproach(selector);
  window->ExecuteWindowCommand(target);
}

doppler::InstrumentState& ContextDemonstrationHost::Instrument() {
  return context_.instrument;
}

void ContextDemonstrationHost::ReportInstrumentEvents(const doppler::InstrumentEvents& events) {
  context_.ReportInstrumentEvents(events);
}

model::CirculationModel& ContextDemonstrationHost::Model() {
  // The context's model must be set before a demonstration runs; there is no check here.
  return *context_.model;
}

void ContextDemonstrationHost::SetEmboliRate(int rate) {
  context_.SetEmboliRate(rate);
}

// Clears both the simulation's setting and the box in the timer bar, so that the two agree.
void ContextDemonstrationHost::SwitchSpeedUpOff() {
  context_.SetSpeedUp(false);
  context_.timerBar.RequestSpeedUpBox(kSpeedUpBoxClear);
}

}  // namespace sonavi::sim
