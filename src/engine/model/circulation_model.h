#pragma once

// CirculationModel: the lumped-parameter model of the heart, the systemic
// circulation, the neck and arm arteries, the vertebrobasilar system, the Circle
// of Willis and the cerebral territories, with baroreflex, autoregulation, CO2
// reactivity, ICP and CSF, pathologies and interventions.
//
// [SECTION] Constants and helper records
// [SECTION] Host interfaces (context side, Doppler generator)
// [SECTION] The model: segment arrays, parameters, scalar state
// [SECTION] Operations
//
// Units: mmHg, ml/s, cm/s, ml and seconds, stored in single precision. One
// AdvanceModel call is two integration steps of dt = 5 ms.
//
// The implementation is split by topic: circulation_model.cpp (set-up, reset,
// names, queries), patient_presets.cpp, heart.cpp, cerebral_regulation.cpp,
// integration_step.cpp, pathology.cpp, interventions.cpp.

#include <array>
#include <cstdint>
#include <string_view>

#include "model/model_controls.h"
#include "model/shared_random.h"

namespace sonavi::model {

// [SECTION] Constants and helper records

inline constexpr int kSegmentCount = 58;
inline constexpr int kTerritoryCount = 8;
inline constexpr int kQueueCapacity = 7;

using SegmentArray = std::array<float, kSegmentCount>;

// Segment indices used by name in the code. Left is even, right odd.
// Velocity factors (cm/s per ml/s) of the vessels whose displayed velocity
// was recalibrated so that the young adult's means fall in the published
// normal ranges, beside the factors their pressure-loss rules keep: the
// network's flows and pressures were tuned with the latter, and a narrowing
// scales both by the same 1 / (remaining area fraction).
namespace velocity_base {
inline constexpr float kVertebral = 19.0f, kVertebralLoss = 32.0f;  // slots 12, 13 (and 54, 55)
inline constexpr float kBasilar = 14.0f, kBasilarLoss = 32.0f;      // slot 20
inline constexpr float kP1 = 28.0f;                                 // slots 22, 23: no loss rule
inline constexpr float kP2 = 22.0f, kP2Loss = 50.0f;                // slots 24, 25
inline constexpr float kA1 = 27.0f, kA1Loss = 60.0f;                // slots 36, 37
}  // namespace velocity_base

namespace seg {
inline constexpr int kLeftAtrium = 0, kLeftVentricle = 1, kAorta = 2;
inline constexpr int kCcaL = 4, kCcaR = 5, kEcaL = 6, kEcaR = 7, kSubL = 8, kSubR = 9;
inline constexpr int kArmL = 10, kArmR = 11, kVaL = 12, kVaR = 13, kLowerBody = 14, kLowerBodyTone = 15;
inline constexpr int kOphtL = 16, kOphtR = 17, kIcaL = 18, kIcaR = 19, kBasilar = 20, kConfluence = 21;
inline constexpr int kP1L = 22, kP1R = 23, kPcaL = 24, kPcaR = 25, kPcoaL = 26, kPcoaR = 27;
inline constexpr int kIcaSite1L = 28, kIcaSite1R = 29, kIcaSite2L = 30, kIcaSite2R = 31;
inline constexpr int kSiphonL = 32, kSiphonR = 33, kMcaL = 34, kMcaR = 35, kA1L = 36, kA1R = 37, kAcoa = 38;
inline constexpr int kAcaL = 40, kAcaR = 41, kMcaSiteA = 42, kMcaSiteB = 43, kMcaSiteC = 44, kMcaSiteD = 45;
inline constexpr int kBrainstemL = 46, kBrainstemR = 47, kCca2L = 50, kCca2R = 51, kMca3L = 52, kMca3R = 53;
inline constexpr int kVa2L = 54, kVa2R = 55;
}  // namespace seg

// Territory order of the perfusion arrays: ACA, MCA, PCA, brainstem and
// cerebellum, left then right.
inline constexpr std::array<int, kTerritoryCount> kTerritorySegments = {
    seg::kAcaL, seg::kMcaL, seg::kPcaL, seg::kBrainstemL,
    seg::kAcaR, seg::kMcaR, seg::kPcaR, seg::kBrainstemR};

// Per-call output: [0] velocity of the insonated segment, [1..3] the three
// monitored values in monitor-code order, [4..7] zero.
struct ModelSample {
  std::array<float, 8> values{};
};

// Segment code and angle cosine of the dominant sample-volume slot, written by
// the Doppler signal generator.
struct InsonatedSegmentRecord {
  int segment = 0;
  float cosine = 0.0f;
};

// [SECTION] Host interfaces

// What the model asks of the program around it. Every operation has a no-op
// default; a missing host behaves as a program without speed-up and without
// panels.
class ModelHost {
 public:
  virtual ~ModelHost() = default;
  virtual bool IsSpeedUpOn() const { return false; }
  // Sets the context's speed-up flag and asks the timer bar to tick its
  // SpeedUP box; the model sets its own countdown.
  virtual void StartSpeedUp() {}
  // After a reset during a demonstration: instrument preset 68 or 70.
  virtual void RequestInstrumentPreset(int /*preset*/) {}
  // The default system beep.
  virtual void Beep() {}
  // The patient alarm's shown state or text changed.
  virtual void AlarmChanged() {}
};

// The Doppler signal generator, called at the end of every call. The model
// owns nothing of it; it only keeps the call order.
class DopplerSampleSource {
 public:
  virtual ~DopplerSampleSource() = default;
  virtual void InitDopplerTables() = 0;
  // Writes count values (Q, I, Q, I ...) and returns the number written.
  virtual int GenerateDopplerSamples(std::int32_t* out, int count) = 0;
};

// [SECTION] The model

class CirculationModel {
 public:
  explicit CirculationModel(SharedRandom& random);

  void SetHost(ModelHost* host) { host_ = host; }
  void SetDopplerSource(DopplerSampleSource* source) { doppler_ = source; }
  SharedRandom& Random() { return *random_; }

  // ---- Lifecycle ----
  void InitializeModel();
  void ResetModel();
  // code bits 0..7: patient 1..7; bit 16: reset first. speed > 0 starts a
  // timed speed-up run unless speed-up is already on.
  void SetPatient(int code, int speed);
  static constexpr int kResetBit = 1 << 16;
  // Starts a timed speed-up run of about seconds - 1 model seconds unless
  // speed-up is already on.
  void BeginTimedSpeedUp(int seconds);

  // One model sub-step: two integration steps. Returns the number of Doppler
  // samples written into sampleBuffer (0 when the generator was not called).
  int AdvanceModel(std::int32_t* sampleBuffer, int sampleRequest);

  // ---- Names and units ----
  static std::string_view SegmentName(int index);  // empty outside 0..57
  static std::string_view UnitSuffix(int kind);
  float MonitoredValue(int code) const;

  // ---- Segment rules (one integration step each) ----
  void UpdateCompliantSegment(int i, float pin, float pout, float qout);
  void UpdateTurbulentSegment(int i, float pin, float pout, float qout);
  void UpdateTerritory(int i, float pin, float pext, float qextra);
  void UpdateTerritoryCompliance(int i);
  void UpdateRelaxedLink(int i, float pa, float pb);
  // The stenotic ICA nodes, the junction nodes (A1s and the basilar top),
  // the damping of all five and the vertebral split are solved together,
  // in lanes, inside the iteration of IntegrationStep.

  // One integration step of the whole network (step 0 or 1 of a call).
  void IntegrationStep(int step);

  // ---- Heart and systemic circulation ----
  void BuildHeartTables();
  void HeartStep();
  void BeatStart();
  void UpdateAorticStiffness();
  // The heart's and the baroreflex's parts of the 100 ms slow step.
  void HeartSlowStep();
  void BaroreflexSlowStep();

  // ---- Regulation, CO2, ICP, CSF ----
  void RespirationStep();
  void UpdateAutoregulation();
  void UpdatePeripheralTone(int i);
  void IntracranialStep();
  float IcpOfVolume(float totalVolume) const;
  void SetIcpDirectly(float target);
  void SlowStep();
  void IschemiaCheck();
  void SetHypoperfusionWarning(bool enabled);
  // Builds the alarm text for ischemia bits I and infarction bits N.
  static void BuildAlarmText(int ischemiaBits, int infarctionBits, FixedText<512>& out);

  // ---- Pathology ----
  void SetIcaStenosis(int side, int grade);
  void SetSiphonStenosis(int side, int grade);
  void SetCcaStenosis(int side, int grade);
  void SetCcaCompression(int side, bool on);
  void SetSubclavianStenosis(int side, int grade);
  void SetVertebralDisease(int side, int type);
  void SetBasilarStenosis(int grade);
  void SetMcaDisease(int side, int value);
  void SetAcaSpasm(int side, int grade);
  enum class Link { kAcoa, kPcoaLeft, kPcoaRight };
  void SetCommunicatingArtery(Link which, int type);
  void SetAvm(int side, int size);
  void SetCsfOutflowObstruction(int type);
  void SetPviReduction(int type);
  void SetHeadTrauma(int grade);
  void ClearPathology();
  // Returns false when the queue was full and the entry was dropped.
  bool QueuePathology(int code, int value);
  void ApplyPathology(int code, int value);
  int GetLesionValue(int code) const;
  bool TakePathologyChanged();
  float RemainingLumenFraction(int segment) const;
  void UpdateEmbolusMask();

  // ---- Interventions ----
  void PollInterventionsPanel();
  // Fills out with the active maneuvers, each text followed by its blanks.
  void DescribeActiveInterventions(FixedText<256>& out) const;
  void SetLegCuffs(int n);
  void SetArmCuff(int side, bool on);
  void SetVisualStimulation(int n);
  void ForceVentilation(int n);
  void SetInspiredCo2(int n);
  void SetAdrenergic(int n);
  void SetVolumeBalance(int n);
  void SetVolumeOffset(int n);
  void SetAbpTarget(int n);
  void SetBaroreflexAuto(bool on);
  void ForcePressure(int n);
  void SetIcpTarget(int n);
  void SetSinusPressure(int n);
  void SetCsfOutflowConductance(int n);
  void SetCsfProduction(int n);
  void SetPviIndex(int n);
  void AddCsfVolume(int n);
  void SetFluctuations(int bits);
  void SetMusicalMurmur(int n);
  void StartTimedSpeedUp(int n);
  void ApplyCase(int n);
  void ApplyAgePreset(int k);
  // Edit box 1079: returns 0 when accepted or ignored, 1 for the
  // "Negative Values not Allowed" box, 2 for the "Malpractice Warning" box.
  int EnterBolusAmount(int n);
  void RefreshInterventionCaptions();

  // ==== State (plain data; panels read it, change it only through the
  // operations above and the control records) ====

  // Per-segment state.
  SegmentArray pressure{}, flow{}, velocity{}, volume{}, bedFlow{}, demand{};
  SegmentArray toneTarget{}, tone{}, closingPressure{}, complianceFlow{}, transmural{}, territoryVolume{};
  // Per-segment parameters.
  SegmentArray inertiaGain{}, elastance{}, resistance{}, viscousTerm{}, bedConductance{};
  SegmentArray velocityFactor{}, bedWeight{}, bedWeightInverse{}, bedVolumeScale{};
  // The velocity per unit flow that the pressure losses of the junction
  // nodes, the territories and the vertebral split are computed with;
  // equal to velocityFactor except for the recalibrated vessels above.
  SegmentArray lossFactor{};
  // A territory's velocity from lossFactor, where its next loss starts;
  // velocity holds the same scaled to velocityFactor.
  SegmentArray lossVelocity{};

  // Global scalars.
  float dt = 0.005f;
  float ageYears = 25.0f;
  float velocityScale = 1.0f;
  int beatStep = 0;
  int insonatedSegment = 34;
  InsonatedSegmentRecord insonated;
  int speedUpCountdown = 0;
  std::array<int, 3> monitorCode{34, 34, 34};
  int watchedSegment = 34;       // second watched segment of the context
  float watchedVelocity = 0.0f;  // its velocity, stored every integration step
  std::uint32_t modelCallCount = 0;
  bool beatReport = false;
  int resetRequest = 0;
  int aliasingDemoMode = 0;
  int turbulenceDemoMode = 0;
  int patientCode = 3;
  ModelSample sample;        // written by the first integration step of a call
  ModelSample secondSample;  // written by the second; beat extremes only

  // Doppler inputs: bins per velocity and murmur frequency factor copied
  // from the instrument; the signal strength set by the context.
  std::array<float, 2> dopplerScale{0.4f, 0.4f};
  int signalStrength = 6000;
  int velocityProfileMode = 0;
  bool dopplerNoise = true;

  // Heart and systemic circulation.
  struct Heart {
    std::array<float, 64> kickTable{};
    std::array<float, 128> activationTable{};  // also the respiratory waveform
    int baseHeartRate = 72;
    int heartRate = 72;
    int beatPeriod = 120;  // 10 ms units
    float contractilityTarget = 125.0f;
    float smoothedContractility = 120.0f;
    float contractility = 120.0f;
    float forceVelocityConstant = 5.0f;
    float baseResistance = 110.0f;
    float resistance = 100.0f;
    float venousToneTarget = 12.0f;
    float smoothedVenousTone = 12.0f;
    float venousTone = 12.0f;
    float abpTarget = 96.0f;
    float stiffnessTarget = 1.0f;
    float smoothedStiffness = 1.0f;
    float stiffnessMultiplier = 1.0f;
    float aorticViscousTerm = 0.05f;
    float heartSizeFactor = 1.0f;
    float conductanceFactorTarget = 1.0f;
    float conductanceFactor = 1.0f;
    float conductanceFactorInverse = 1.0f;
    // Baroreflex drives, gains and rates.
    float heartRateDrive = 0, contractilityDrive = 0, resistanceDrive = 0, venousDrive = 0;
    float heartRateGain = 1.5f, contractilityGain = 2.5f, resistanceGain = 1.0f, venousGain = 0.32f;
    float heartRateRate = 0.015f, contractilityRate = 0.007f, resistanceRate = 0.004f, venousRate = 0.004f;
    // Muscle.
    float sarcomereLength = 1.9f, lengthTarget = 2.0f, seriesExtension = 0.1f, force = 0.0f,
          shorteningVelocity = 0.0f;
    float activationForce = 10.0f;
    float activePressure = 0.0f;  // monitor code 63
    bool mitralOpen = false, aorticOpen = false, ejectionArmed = true;
    float venousVolume = 200.0f, venousReturn = 100.0f;
    float venousReturnConductance = 40.0f;
    float rightAtrialPressure = 10.0f, leftAtrialPressure = 5.0f;
    float intrathoracicPressure = -4.0f;
    float venousOutflowPressure = 2.0f;
    float kickAmplitude = 8.0f;
    float valveClosingFlow = -120.0f;
    float collateralConductance[2] = {0.0075f, 0.0075f};
    float meanAorticStage1 = 20.0f, meanAorticPressure = 20.0f;  // m1, m2
    double strokeSum = 0, pressureSum = 0;
    int stepCount = 0;
    int beatsSinceReset = 0;
    bool baroreflexArmed = false;
    // 100 ms aortic pressure samples for the 3 s baroreflex delay.
    std::array<float, 32> delayLine{};
    int delayIndex = 0;
    float baroreflexInput = 20.0f;  // the pressure the reflex compared last
    float respirationAmplitude = 0.0f;
    bool abpFluctuations = false, cerebralBWaves = false, respiratoryFluctuations = false;
    float contractilityNoise = 0.0f;
    // Per-beat values.
    float abp = 0.0f, cardiacOutput = 0.0f;
    float beatMaxVelocity = 0.0f, beatMinVelocity = 2000.0f;       // of the running beat
    float lastBeatMaxVelocity = 0.0f, lastBeatMinVelocity = 0.0f;  // codes 56, 57
  } heart;

  // Cerebral regulation, CO2, ICP, CSF.
  struct Cerebral {
    float respiratoryPhase = 0.0f;
    float phaseIncrement = 0.12f;
    float inspiredCo2Level = 0.0f;
    int inspiredCo2Setting = 0;
    float inspiredCo2Rate = 0.005f;
    float capnogramCo2 = 0.0f;
    float paco2 = 38.0f;
    float targetPaco2 = 38.0f;
    float ventilation = 30.0f;
    float ventilationIntegral = 30.0f, ventilationDrive = 30.0f;
    float chemoIntegralGain = 0.008f, chemoProportionalGain = 0.75f;
    float csfVolume = 50.0f;
    float csfProduction = 0.002f;
    float csfOutflowConductance = 0.001f;
    float sinusPressure = 8.0f;
    float pviCoefficient = 0.1f;
    bool csfDynamics = true;
    float icpTarget = 10.0f;
    int settlingCountdown = 1000;
    float icp = 8.0f;
    float intracranialBloodVolume = 0.0f;
    float territoryVolumeLag = 0.0f;
    float cbvGain = 0.2f;
    float visualStimulation = 1.0f;
    float bWaveNoise = 0.0f, respiratoryNoise = 0.0f;
    std::array<double, kTerritoryCount> perfusionSum{};
    std::array<float, kTerritoryCount> perfusion{};
    std::array<float, kTerritoryCount> smoothedPerfusion{};
    std::array<float, kTerritoryCount> viability{};
    int storedIschemiaBits = 0, accumulatedInfarctionBits = 0;
    bool alarmRaised = false;
    int beepCount = 0;
    int slowCountdown = 10;   // not touched by ResetModel
    int checkCountdown = 10;  // every tenth slow step; not touched by beats or resets
  } cerebral;

  struct Pathology {
    int icaGrade[2] = {0, 0}, siphonGrade[2] = {0, 0}, ccaGrade[2] = {0, 0};
    bool ccaCompressed[2] = {false, false};
    float savedCcaResistance[2] = {0.13f, 0.13f}, savedCcaInertia[2] = {0.087f, 0.087f};
    int subclavianGrade[2] = {0, 0};
    int vertebralType[2] = {0, 0};
    int basilarGrade = 0;
    int mcaGrade[2] = {0, 0};
    bool mcaSpasm[2] = {true, true};
    int mcaFocalGrade[2] = {0, 0};
    int acaGrade[2] = {0, 0};
    float a1ResistanceTarget[2] = {0.7f, 0.7f};
    int acoaType = 2, pcoaType[2] = {2, 2};
    float acoaResistanceTarget = 15.0f, pcoaResistanceTarget[2] = {15.0f, 15.0f};
    int avmSize[2] = {0, 0};
    bool avmActive[2] = {false, false};
    float avmShunt[2] = {0.0f, 0.0f};
    int csfObstruction = 0, pviType = 0, traumaGrade = 0;
    int emboliRate = 0;  // 0..4, 255 = disabled
    int emboliMask = 0;
    bool changed = false;
    std::array<std::array<int, 2>, kQueueCapacity> queue{};
    int queueCount = 0;
  } pathology;

  struct Interventions {
    bool armCuff[2] = {false, false};
    bool legCuffs = false;
    int bolusAmount = 1;
    int bolusRequest = 0;
    bool ventilationForced = false;
    float ventilationTarget = 38.0f;
    int volumeBalance = 100;
    int adrenergicLevel = 0;
    bool ventricularFibrillation = false;
    int fibrillationPolls = 0;
    float volumeOffset = 0.0f;
    float forcedPressure = 0.0f;  // 0 = off
    int musicalMurmur = 0;
  } interventions;

  // The panels' controls (plain data the Qt panels bind to).
  CardiovascularControls cardiovascularPanel;
  InterventionControls interventionsPanel;
  bool interventionsPanelExists = false;
  PatientAlarm alarm;

  // How often the velocity bound (the Bernoulli velocity of 350 mmHg) held
  // velocities back since the model was made: the integration steps in
  // which it did and the values it clamped. Read by the soaks; nothing in
  // the model reads it.
  struct JetLimitCount {
    long steps = 0;
    long values = 0;
  } jetLimitCount;

 private:
  void SetDefaultParameters();
  void ClearStateArrays();
  // One iteration of the Circle of Willis; 0 when it converged, else how far
  // (mmHg) its furthest node moved through it.
  float IterateCerebralNetwork();
  // Opens the settling window after a change of a lesion's geometry.
  void NoteGeometryChanged();
  struct TerritoryLanes;
  void GatherTerritories(TerritoryLanes& lanes, float icp) const;
  static void SolveTerritoryLanes(TerritoryLanes& lanes);
  static void SolveTerritoryGroup(TerritoryLanes& lanes, int group);
  struct VertebralConstants;
  VertebralConstants VertebralConstantsNow() const;
  void StoreVertebralFlows(float ql, float qr, float il, float ir);
  void StoreOccludedVertebrals(float confluenceBefore);
  void WriteOutputRecord(ModelSample& out);

  // Per side, how far the MCA territory's pressure moved from the pressure its
  // AVM shunt was computed from at the last pass (mmHg); a change of sign
  // marks a shunt that swings instead of settling.
  float avmResidual_[2] = {0.0f, 0.0f};

  // Integration steps left in which an unconverged Circle of Willis is
  // iterated again. A lesion set at once (a new resistance and velocity
  // factor) moves the nodes behind it by tens of mmHg, and the damped nodes
  // cover about 8 mmHg per iteration: without more iterations the first
  // steps read the old flow through the new narrowing, velocities of
  // thousands of cm/s for 10..300 ms.
  int settleSteps_ = 0;

  SharedRandom* random_;
  ModelHost* host_ = nullptr;
  DopplerSampleSource* doppler_ = nullptr;
};

}  // namespace sonavi::model
