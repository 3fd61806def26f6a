#pragma once

// The Doppler demonstrations of the textbook: the pulsed-wave principle, the
// insonation angle, the velocity profiles and the three model-driven ones
// (emboli, turbulence with musical murmurs, aliasing). DemonstrationState
// keeps their fields and runs their algorithms; it reaches the program only
// through DemonstrationHost. Every drawing step leaves a fixed-size
// DemonstrationFrame that the textbook's view paints over its picture area
// (the headless runner keeps it).
//
// [SECTION] Captions
// [SECTION] The frame
// [SECTION] The host
// [SECTION] The state

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "doppler/instrument_state.h"
#include "model/circulation_model.h"
#include "sim/panel_interfaces.h"
#include "sim/panel_manager.h"

namespace sonavi::sim {

// [SECTION] Captions

namespace demo_text {
inline constexpr std::string_view kPulsedWaveTitle = " Pulsed Wave Doppler Principle";
inline constexpr std::string_view kAngleTitle = " Effects of Angle of Insonation";
inline constexpr std::string_view kPulsedWaveInstruction =
    " Use buttons to control Object Velocity and Position";
inline constexpr std::string_view kAngleInstruction = " Use Buttons to Control Insonation Angle";
inline constexpr std::string_view kAngleLabel = " Insonation Angle : ";
inline constexpr std::string_view kDegrees = " degrees";
inline constexpr std::string_view kObject = "Object";
inline constexpr std::string_view kStopped = " has Stopped ";
inline constexpr std::string_view kMoving = " is Moving";
inline constexpr std::string_view kMovingFast = " is Moving Fast";
inline constexpr std::string_view kSpeedOfSound =
    " is Moving at Speed of Sound - has only theoretical interest";
inline constexpr std::string_view kSupersonic = " is Supersonic !!!";
inline constexpr std::string_view kMovingAway = " is Moving Away from Transducer";
inline constexpr std::string_view kBeyondPrf =
    " Depth is beyond PRF limit - signal is received after new burst";
inline constexpr std::string_view kWithinPrf = " Depth is within PRF limit";
inline constexpr std::string_view kProfileTitle = " FFT Spectral Display and Velocity Profiles";
inline constexpr std::array<std::string_view, 5> kProfileModes = {
    "A small number of blood cells\r\nmoving at uniform velocity",
    "A larger number of blood cells\r\nmoving at uniform velocity",
    "Simulation of 'Plug Flow' in Cerebral Artery",
    "Simulation of Parabolic (Laminar)\r\nVelocity Profile",
    "Simulation of Blunt (Typical)\r\nVelocity Profile",
};
// The text of an echo tone class (object velocity -1 .. 4).
std::string_view VelocityText(int velocityClass);
}  // namespace demo_text

// Pictures the demonstrations load into the textbook's picture area.
inline constexpr std::string_view kPulsedWavePicture = "z_blank.bmp";
inline constexpr std::string_view kAnglePicture = "z_angle.bmp";

// [SECTION] The frame

// What one drawing step leaves, in pixels of the frame's origin: the
// textbook's client area for the pulsed wave, the picture area (client
// (2, 38)) for the angle and the profiles. Colours are 0xRRGGBB. The
// capacities hold the largest drawing (profiles in modes 3 to 5); anything
// beyond them is dropped, never written out of bounds.
struct DemonstrationFrame {
  enum class Kind { kNone, kPulsedWave, kAngle, kProfile };
  struct Fill {
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t colour = 0;
  };
  struct Line {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t colour = 0;
  };
  struct Disc {
    int cx = 0, cy = 0, diameter = 0;
    std::uint32_t pen = 0, fill = 0;
  };
  // A half circle open to the right (an echo front travelling left).
  struct Arc {
    int cx = 0, cy = 0, radius = 0;
    std::uint32_t colour = 0;
  };
  struct Dot {
    int x = 0, y = 0;
    std::uint32_t colour = 0;
  };
  struct Text {
    int x = 0, y = 0;
    std::uint32_t colour = 0;
    bool alignRight = false;    // x is the right end of the text
    model::FixedText<96> text;  // "\r\n" breaks a line
  };

  static constexpr int kMaxFills = 4, kMaxLines = 64, kMaxDiscs = 160, kMaxArcs = 8, kMaxDots = 192,
                       kMaxTexts = 6;

  Kind kind = Kind::kNone;
  int originX = 0, originY = 0;
  // The picture of the area: drawn whole, or only the part given, first.
  bool wholePicture = false;
  bool picturePart = false;
  // The area picture could not be read: the window background stands in.
  bool pictureMissing = false;
  Fill part;
  bool sprite = false;  // the transducer, 18 x 14, top-left at (spriteX, spriteY)
  int spriteX = 0, spriteY = 0;
  int fillCount = 0, lineCount = 0, discCount = 0, arcCount = 0, dotCount = 0, textCount = 0;
  std::array<Fill, kMaxFills> fills{};
  std::array<Line, kMaxLines> lines{};
  std::array<Disc, kMaxDiscs> discs{};
  std::array<Arc, kMaxArcs> arcs{};
  std::array<Dot, kMaxDots> dots{};
  std::array<Text, kMaxTexts> texts{};
  int serial = 0;  // counts the frames made

  void Clear(Kind k, int x, int y);
  void AddFill(int x, int y, int width, int height, std::uint32_t colour);
  void AddLine(int x0, int y0, int x1, int y1, std::uint32_t colour);
  void AddDisc(int cx, int cy, int diameter, std::uint32_t pen, std::uint32_t fill);
  void AddArc(int cx, int cy, int radius, std::uint32_t colour);
  void AddDot(int x, int y, std::uint32_t colour);
  Text* AddText(int x, int y, std::uint32_t colour, std::string_view text);
};

// [SECTION] The host

// What the demonstrations need of the program around them.
class DemonstrationHost {
 public:
  virtual ~DemonstrationHost() = default;
  virtual void RequestTimerInterval(int milliseconds) = 0;
  // 0 stops the streaming buffer, 1 starts looping playback.
  virtual void SetAudioPlayback(int mode) = 0;
  // Looping playback again from the start of a silenced buffer.
  virtual void RestartAudioStream() = 0;
  virtual int AudioPlayPosition() const = 0;
  // A tone written over the buffer from 0 and played at the default rate
  // (nothing without audio).
  virtual void PlayTone(int amplitude, int frequencyValue) = 0;
  // The instrument's PRF becomes the playback rate again.
  virtual void ReapplyAudioRate() = 0;
  virtual void SetSlotCosines(float cosine) = 0;
  virtual bool SlotCosinesAre(float cosine) const = 0;
  // The slots as the last report of the 3D window left them.
  virtual void RestoreSlotGeometry() = 0;
  virtual void SaveAndHide(const PanelGroupRecord& mask, PanelGroupRecord& saved) = 0;
  virtual void RestorePanels(const PanelGroupRecord& saved) = 0;
  virtual void ShowInstrument() = 0;
  // The textbook; null when there is none.
  virtual TextbookPanel* Textbook() = 0;
  virtual bool TextbookShown() const = 0;
  virtual void ShowTextbook() = 0;
  // Runs the textbook's pending command, if one is queued.
  virtual void RunPendingTextbookCommand() = 0;
  virtual AnatomyDisplay* Anatomy() = 0;
  // The 3D window takes the probe to an approach (its selector character)
  // and aims at a target on a vessel ("*BASA40").
  virtual void RequestApproach(char selector, std::string_view target) = 0;
  virtual doppler::InstrumentState& Instrument() = 0;
  // After an instrument operation: warnings, redraws, the depth report.
  virtual void ReportInstrumentEvents(const doppler::InstrumentEvents& events) = 0;
  virtual model::CirculationModel& Model() = 0;
  virtual void SetEmboliRate(int rate) = 0;
  // Speed-up off, and the timer bar's box cleared.
  virtual void SwitchSpeedUpOff() = 0;
  // A new frame (or none, after a stop) is there to be painted.
  virtual void FrameDrawn() {}
};

// The host over the simulation context and its panels.
class CSimContext;
class ContextDemonstrationHost : public DemonstrationHost {
 public:
  explicit ContextDemonstrationHost(CSimContext& context) : context_(context) {}
  void RequestTimerInterval(int milliseconds) override;
  void SetAudioPlayback(int mode) override;
  void RestartAudioStream() override;
  int AudioPlayPosition() const override;
  void PlayTone(int amplitude, int frequencyValue) override;
  void ReapplyAudioRate() override;
  void SetSlotCosines(float cosine) override;
  bool SlotCosinesAre(float cosine) const override;
  void RestoreSlotGeometry() override;
  void SaveAndHide(const PanelGroupRecord& mask, PanelGroupRecord& saved) override;
  void RestorePanels(const PanelGroupRecord& saved) override;
  void ShowInstrument() override;
  TextbookPanel* Textbook() override;
  bool TextbookShown() const override;
  void ShowTextbook() override;
  void RunPendingTextbookCommand() override;
  AnatomyDisplay* Anatomy() override;
  void RequestApproach(char selector, std::string_view target) override;
  doppler::InstrumentState& Instrument() override;
  void ReportInstrumentEvents(const doppler::InstrumentEvents& events) override;
  model::CirculationModel& Model() override;
  void SetEmboliRate(int rate) override;
  void SwitchSpeedUpOff() override;
  void FrameDrawn() override {
    if (frameDrawn) frameDrawn();
  }

  // The view that paints the frames repaints its picture area.
  std::function<void()> frameDrawn;

 private:
  CSimContext& context_;
};

// [SECTION] The state

class DemonstrationState : public Demonstrations {
 public:
  // Anatomy display requests: the drawn angle, and back to the geometry's.
  static constexpr int kRequestAngle = 96;
  static constexpr int kRequestAngleReset = 97;
  static constexpr int kFastPeriodMs = 20, kHalfRatePeriodMs = 40, kRunPeriodMs = 80;
  static constexpr int kToneStopBytes = 100000;

  explicit DemonstrationState(DemonstrationHost& host);

  // ---- Demonstrations ----
  bool PulsedWaveActive() const override { return pwActive_; }
  bool AngleActive() const override { return angleActive_; }
  bool ProfileActive() const override { return profileMode_ != 0; }
  void RunPulsedWaveTick() override;
  bool ProfileDrawSkips() override;
  bool AngleDrawSkips() override;
  int SyntheticSamples(std::int32_t* out, int count) override;
  int EmboliMaskOverride() const override { return emboliMaskOverride_; }
  int TakePendingInstrumentPreset() override;
  void ApplyInstrumentPreset(int preset) override;
  void StartPulsedWave() override;
  void StopPulsedWave() override;
  void StartAngle() override;
  void StartProfile() override;
  void StopAll() override;
  void AddObjectVelocity(int delta) override;
  void SetObjectVelocity(int velocity) override;
  void StepSampleDepth(int delta) override;
  void SetSampleDepth(int depth) override;
  void SetPulseInterval(int interval) override;
  void StepPulseInterval(int delta) override;
  int ProfileMode() const override { return profileMode_; }
  void SetProfileMode(int mode) override;
  void SetAngle(int angle) override;
  void ChangeAngle(int delta) override;
  void MarkAliasingActive() override { aliasing_ = true; }
  void MarkTurbulenceActive() override { turbulence_ = true; }
  bool TurbulenceActive() const override { return turbulence_; }
  void MarkEmboliActive() override { emboli_ = true; }
  void NoteMusicalMurmurLevel(int level) override { musicLevel_ = level; }

  void StopAngle();
  void StopProfile();
  // Synthesis modes: 0 off; 1 to 3 synthetic samples; 4 and above the model's.
  void SetSynthesisMode(int mode);
  // One pulsed-wave animation step: bit 0 a pulse left the transducer,
  // bit 1 or 2 an echo reached it (2 when the object was still or receding).
  int AnimationStep();

  // ---- What the views and tests read ----
  const DemonstrationFrame& Frame() const { return frame_; }
  bool EmboliActive() const { return emboli_; }
  bool AliasingActive() const { return aliasing_; }
  int Angle() const { return angle_; }
  int SampleDepth() const { return sampleDepth_; }
  int PulseInterval() const { return pulseInterval_; }
  int ObjectVelocity() const { return objectVelocity_; }
  int EchoToneClass() const { return echoToneClass_; }
  int PulseFront() const { return pulseFront_; }
  int SynthesisMode() const { return synthesisMode_; }
  double PhaseStep() const { return phaseStep_; }
  double Amplitude() const { return amplitude_; }
  int TonesPlayed() const { return tonesPlayed_; }
  int PendingPreset() const { return pendingPreset_; }

 private:
  void RequestPreset(int preset) { pendingPreset_ = preset; }
  void ApplyAngle(int angle);
  void EndEmboli();
  void PlayTone(int amplitude, int frequencyValue);
  // The textbook is shown for a drawing demonstration.
  void ShowTextbookForDrawing();
  bool PictureAreaBusy(int neededHeight);
  void DrawAngle();
  void DrawProfile();
  void SaveInstrumentValue(int what);
  void AnatomyReset(int probe);
  void ClearFrame();

  DemonstrationHost& host_;
  DemonstrationFrame frame_;

  bool pwActive_ = false, angleActive_ = false;
  int profileMode_ = 0;
  bool emboli_ = false, turbulence_ = false, aliasing_ = false;

  // Pulsed wave.
  int sampleDepth_ = 4500, pulseInterval_ = 300, objectVelocity_ = 0, echoToneClass_ = 0;
  int pulseFront_ = 20, objectPosition_ = 5000, positionScale_ = 40;
  int echoStart_ = -1, echoVelocity_ = 1, echoRadius_ = 1;
  bool echoReported_ = false, echoThisPulse_ = false;
  int previousVelocity_ = 0;
  int tonesPlayed_ = 0;

  // Angle.
  int angle_ = 30;
  int drawnAngle_ = -1;
  bool pictureMissing_ = false;  // the running demonstration's picture did not load

  // Profile synthesis.
  int synthesisMode_ = 0;
  double phase_ = 0.0, amplitude_ = 0.0, phaseStep_ = 0.75, stepChange_ = 0.002;
  int emboliMaskOverride_ = 0;
  std::array<double, 5> particles_{0, 4, 4, 0, 0};
  bool displaySaved_ = false;
  bool savedOutline_ = true;
  int gainRaise_ = 0;

  int angleParity_ = 0, profileParity_ = 0;
  PanelGroupRecord angleMask_{}, profileMask_{}, pulsedWaveMask_{};
  PanelGroupRecord angleSaved_{}, profileSaved_{}, pulsedWaveSaved_{};

  int pendingPreset_ = 0;
  int musicLevel_ = 0;
  // What the presets changed, kept for 67 and 69.
  bool powerSaved_ = false, attenuationSaved_ = false, directionSaved_ = false;
  float savedPower_ = 1.0f;
  int savedAttenuation_ = 8, savedDirection_ = 0;
};

}  // namespace sonavi::sim
