// Long random sweeps of pathology and intervention commands, reproducibility,
// and the absence of allocation in the model step.

#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "sim/hem_language.h"

namespace {
// Counts operator new while a test asks for it.
bool gCountAllocations = false;
// Counted only between the moments a test sets and clears gCountAllocations. It is a plain long
// without atomics, so the count assumes the measured code runs on the test's own thread.
long gAllocations = 0;
}  // namespace

// The replacement pair allocates with malloc and frees with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // The standard operator new[] and std::allocator end up here too, so arrays, strings and vectors
  // are counted as well as single objects. The count goes up before malloc, so a request that
  // fails is still counted.
  if (gCountAllocations) ++gAllocations;
  // malloc(0) may return null, which would be mistaken for exhausted memory, so a request for zero
  // bytes asks for one.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace sonavi::model::testing {
namespace {

// Words of the model sub-language with the values a sweep draws from: some
// in range, some outside.
struct Word {
  const char* text;
  // Both bounds are inclusive, because they go straight into uniform_int_distribution.
  int lo, hi;
};
// One draw of a word and a value gives a token such as "abp120". Where lo equals hi the value is
// fixed, so "reset" becomes "reset0".
constexpr Word kWords[] = {
    {"music", -20, 150}, {"patif", 0, 100},      {"patim", 0, 100},    {"reset", 0, 0},
    {"abp", 20, 200},    {"dvol", -50, 50},      {"baro", -1, 2},      {"pviset", 0, 300},
    {"pnoise", -1, 4},   {"icpset", -20, 200},   {"pforce", -30, 260}, {"csfp", -20, 200},
    {"csfr", -5, 300},   {"csfq", 0, 3000},      {"vent", 0, 100},     {"addco", -10, 80},
    {"adren", -5, 30},   {"volu", 0, 200},       {"legcuff", 0, 1},    {"armcr", 0, 1},
    {"armcl", 0, 1},     {"visualstim", 0, 250}, {"csfvol", -40, 40},  {"case", 0, 202},
    {"acoa", -1, 7},     {"pcol", -1, 4},        {"pcor", -1, 4},      {"trauma", -1, 5},
    {"sahml", -10, 220}, {"sahmr", -10, 220},    {"sahal", -10, 120},  {"sahar", -10, 120},
    {"cadl", -10, 120},  {"cadr", -10, 120},     {"subl", -10, 120},   {"subr", -10, 120},
    {"avml", -1, 4},     {"avmr", -1, 4},        {"siphr", -10, 120},  {"siphl", -10, 120},
    {"basil", -10, 120}, {"vertr", -1, 5},       {"vertl", -1, 5},
};
constexpr int kQueueCodes[] = {2,  3,  240, 241, 4,  5,  8,  9,  12, 13, 18, 19, 20,
                               26, 27, 38,  34,  35, 36, 37, 48, 49, 68, 69, 7,  0};

bool Finite(const SegmentArray& a) {
  for (float v : a) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Checks the stored state against the limits the model keeps; returns what
// failed, or an empty string.
std::string CheckLimits(const CirculationModel& m) {
  // Runs before the range checks, because NaN compares false with both limits and would slip
  // through a test such as "p < 0 or p > 350".
  for (const SegmentArray* a :
       {&m.pressure, &m.flow, &m.velocity, &m.volume, &m.bedFlow, &m.tone, &m.toneTarget, &m.complianceFlow,
        &m.territoryVolume, &m.resistance, &m.velocityFactor, &m.lossFactor, &m.lossVelocity}) {
    if (!Finite(*a)) return "a segment array holds NaN or infinity";
  }
  for (int i = 3; i < kSegmentCount; ++i) {
    if (m.pressure[i] < 0.0f || m.pressure[i] > 350.0f)
      return "pressure " + std::to_string(i) + " out of 0..350";
  }
  if (m.pressure[seg::kAorta] < 10.0f || !std::isfinite(m.pressure[seg::kLeftVentricle]))
    return "aortic pressure";
  // The limit is on the magnitude, so reversed flow down to -100 passes too.
  for (int i : {4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 17}) {
    if (std::fabs(m.flow[i]) > 100.0f) return "flow " + std::to_string(i) + " above 100 ml/s";
  }
  for (int i : kTerritorySegments) {
    if (m.tone[i] < 0.2f || m.tone[i] > 1.7f) return "territory tone " + std::to_string(i);
    if (std::fabs(m.velocity[i]) > 500.0f) return "territory velocity " + std::to_string(i);
  }
  for (int i : {6, 7, 10, 11, 14}) {
    if (m.tone[i] < 0.1f || m.tone[i] > 5.0f) return "bed tone " + std::to_string(i);
  }
  const auto& h = m.heart;
  if (h.heartRate < 30 || h.heartRate > 180) return "heart rate";
  if (h.resistance < 20.0f || h.resistance > 200.0f) return "resistance";
  if (h.venousTone < -4.0f || h.venousTone > 30.0f) return "venous tone";
  // Respiration waves may add up to 40 % of the capnogram on top of 250.
  if (h.contractility < 20.0f || h.contractility > 300.0f || !std::isfinite(h.contractility))
    return "contractility";
  if (!std::isfinite(h.venousVolume) || h.venousVolume < 0.0f) return "venous volume";
  const auto& c = m.cerebral;
  if (c.icp < -10.0f || c.icp > 160.0f) return "ICP";
  if (c.ventilation < 4.0f || c.ventilation > 100.0f) return "ventilation";
  if (!std::isfinite(c.paco2) || !std::isfinite(c.csfVolume) || !std::isfinite(c.capnogramCo2))
    return "CO2 or CSF";
  for (float v : c.viability) {
    if (v < 0.0f || v > 40.0f) return "viability";
  }
  for (float v : m.sample.values) {
    if (!std::isfinite(v)) return "output record";
  }
  return {};
}

// Ten model minutes of random commands, queue entries and panel clicks.
// Returns the output record every 100 calls.
std::vector<float> Sweep(unsigned seed, double seconds, std::string& failure) {
  SharedRandom random;
  CirculationModel m(random);
  m.InitializeModel();
  m.SetPatient(3 | CirculationModel::kResetBit, 0);
  m.heart.respiratoryFluctuations = true;
  m.heart.respirationAmplitude = 20.0f;
  std::mt19937 rng(seed);
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<float> trace;
  // The model makes 100 calls per model second here, so 600 seconds become 60000 calls.
  const long calls = static_cast<long>(seconds * 100.0);
  long nextEvent = 0;
  for (long call = 0; call < calls; ++call) {
    // The first event falls on call 0. Each later one is 20 to 300 calls on, which is 0.2 to 3
    // model seconds. As the step is at least 20, nextEvent stays ahead of call and the equality
    // test cannot miss it.
    if (call == nextEvent) {
      nextEvent += draw(20, 300);
      const int kind = draw(0, 9);
      // Of the ten equally likely kinds, 0 to 5 send a command list, 6 and 7 queue a pathology,
      // and 8 and 9 set the panels.
      if (kind < 6) {
        std::string list;
        const int tokens = draw(1, 3);
        for (int t = 0; t < tokens; ++t) {
          const Word& w = kWords[draw(0, static_cast<int>(std::size(kWords)) - 1)];
          if (t > 0) list += '_';
          list += w.text + std::to_string(draw(w.lo, w.hi));
        }
        // The finished list looks like "abp120_baro2}": it has the closing brace but no opening
        // one, as the text starts behind that brace.
        list += '}';
        sim::ExecuteHemCommands(list, m, nullptr);
      } else if (kind < 8) {
        m.QueuePathology(kQueueCodes[draw(0, static_cast<int>(std::size(kQueueCodes)) - 1)], draw(-10, 200));
      } else {
        InterventionControls& p = m.interventionsPanel;
        p.armCuffLeft = draw(0, 1);
        p.legCuffs = draw(0, 3) == 0;
        p.eyesClosed = draw(0, 1);
        p.forceVentilation = draw(0, 1);
        p.ventilationChanged = true;
        p.ventilationSlider = draw(-65, -20);
        p.volumeSlider = draw(70, 130);
        p.adrenergicSlider = draw(0, 10);
        // True for one value of the 21 possible, so fibrillation is a rare event; the model reset
        // below comes up once in 11 panel events.
        p.ventricularFibrillation = draw(0, 20) == 0;
        p.bolusRequest = draw(-1, 1);
        m.cardiovascularPanel.autoHeart = draw(0, 4) != 0;
        m.cardiovascularPanel.heartRate = draw(30, 120);
        m.cardiovascularPanel.abpSetPoint = draw(50, 150);
        if (draw(0, 10) == 0) m.resetRequest = 1;
      }
    }
    m.AdvanceModel(nullptr, 0);
    // Checking every tenth call keeps the long sweep affordable and still looks at the state ten
    // times per model second.
    if (call % 10 == 0) {
      failure = CheckLimits(m);
      if (!failure.empty()) {
        failure += " at model second " + std::to_string(call / 100);
        // The trace is cut short on a failure, so a caller has to look at the failure text before
        // it uses the trace.
        return trace;
      }
    }
    // Takes the first four output values once per model second: a run of 120 seconds gives 480
    // numbers.
    if (call % 100 == 0) trace.insert(trace.end(), m.sample.values.begin(), m.sample.values.begin() + 4);
  }
  return trace;
}

TEST(ModelRobustness, RandomCommandSweepStaysFiniteAndWithinLimits) {
  for (unsigned seed : {1u, 2u}) {
    std::string failure;
    Sweep(seed, 600.0, failure);
    EXPECT_TRUE(failure.empty()) << "seed " << seed << ": " << failure;
  }
}

// Each Sweep builds its own random source, model and generator, so the two runs can differ only
// through state that outlives a run or through uninitialised data. The values are therefore
// compared exactly, without a tolerance.
TEST(ModelRobustness, SameSeedGivesTheSameRunTwice) {
  std::string failure;
  const std::vector<float> first = Sweep(7, 120.0, failure);
  // Stops here because two traces cut short by a failure could agree and prove nothing.
  ASSERT_TRUE(failure.empty()) << failure;
  const std::vector<float> second = Sweep(7, 120.0, failure);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "value " << i;
}

TEST_F(ModelTest, AdvanceModelNeverAllocates) {
  UsePatient(3);
  model->heart.abpFluctuations = model->heart.cerebralBWaves = model->heart.respiratoryFluctuations = true;
  // Two seconds of running before the count starts keep allocations of the first steps out of the
  // result.
  RunSeconds(2.0);
  gAllocations = 0;
  gCountAllocations = true;
  RunSeconds(30.0);  // beats, slow steps, alarm checks, panel polls
  // Queued while counting is on, so that storing the entries, carrying them out and the model
  // reset are covered as well.
  model->QueuePathology(18, 100);
  model->QueuePathology(68, 3);
  model->QueuePathology(12, 4);
  model->QueuePathology(13, 4);
  model->resetRequest = 1;
  RunSeconds(30.0);
  // Switched off before the expectation, because the test framework may allocate while it reports.
  gCountAllocations = false;
  EXPECT_EQ(gAllocations, 0);
}

}  // namespace
}  // namespace sonavi::model::testing
