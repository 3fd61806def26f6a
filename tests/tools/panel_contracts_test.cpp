// The panel contracts run against the engine tests' recording stand-ins and
// against the headless panels sonavi-sim runs with (HeadlessProgram), the
// program's own 3D window state included. The program's windows run the
// same contracts in the UI tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "anatomy/insonation_window_panel.h"
#include "engine/sim/fake_panels.h"
#include "engine/sim/panel_contracts.h"
#include "headless_panels.h"
#include "sim/sim_context.h"
#include "test_folder.h"

namespace sonavi::sim::testing {
namespace {

// A context whose panels are all stand-ins.
struct FakeRig {
  // The context is built first in the initialiser list's effect, and only then are its panels set
  // from fakes.All(), so a test that calls through the context reaches the same objects that the
  // derived rigs hand out by name.
  FakeRig() : context(std::make_unique<CSimContext>(1920, 1080)) { context->panels = fakes.All(); }
  CSimContext& Context() { return *context; }
  void Settle() {}
  // Declared before context, so it is constructed before it and destroyed after it. The context's
  // panels refer to these objects, so swapping the two members would leave the context outliving
  // them.
  FakePanels fakes;
  std::unique_ptr<CSimContext> context;
};

// sonavi-sim's program.
struct HeadlessRig {
  // Hands out the program's own context instead of building one, so that the context and the
  // panels the derived rigs return belong to the same program.
  CSimContext& Context() { return *program.context; }
  void Settle() {}
  tools::HeadlessProgram program;
};

// ---- anatomy display

struct FakeAnatomyRig : FakeRig {
  static constexpr const char* kName = "Fake";
  AnatomyDisplay& Display() { return fakes.anatomy; }
  void PickPoint() { fakes.anatomy.animationRequest = " _ani2{*PCA0}"; }
};

struct HeadlessAnatomyRig : HeadlessRig {
  static constexpr const char* kName = "Headless";
  AnatomyDisplay& Display() { return program.anatomy.panel; }
  // Goes through a real click: PcaPointClient gives the position in the panel's client
  // coordinates, and the panel itself has to turn it into a request.
  void PickPoint() {
    const auto [x, y] = PcaPointClient();
    program.anatomy.panel.LeftClick(x, y);
  }
};

using AnatomyRigs = ::testing::Types<FakeAnatomyRig, HeadlessAnatomyRig>;
// The contract's tests are written once against the rig's interface and are compiled and run for
// each type in the list. A rig without a member they use fails to compile rather than being
// skipped.
INSTANTIATE_TYPED_TEST_SUITE_P(Engine, AnatomyDisplayContract, AnatomyRigs, RigNames);

// ---- 3D window

struct FakeInsonationRig : FakeRig {
  static constexpr const char* kName = "Fake";
  InsonationWindowPanel& Window() { return fakes.insonation; }
  void ProduceReport() { fakes.insonation.report = "_arteria_L 1 MCA 100 10 50"; }
};

struct HeadlessInsonationRig : HeadlessRig {
  static constexpr const char* kName = "Headless";
  InsonationWindowPanel& Window() { return program.insonation; }
  // A new depth: the geometry reports what the sample volume finds.
  void ProduceReport() { program.insonation.ExecuteWindowCommand("dep560_"); }
};

// sonavi-sim's: the geometry without a screen (the program shows C3D).
struct ProgramInsonationRig : FakeRig {
  static constexpr const char* kName = "Program";
  ProgramInsonationRig() { context->panels.insonation = &window; }
  InsonationWindowPanel& Window() { return window; }
  void ProduceReport() { window.ExecuteWindowCommand("dep560_"); }
  anatomy::HeadlessInsonationWindow window{false};
};

using InsonationRigs = ::testing::Types<FakeInsonationRig, HeadlessInsonationRig, ProgramInsonationRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Engine, InsonationWindowContract, InsonationRigs, RigNames);

// ---- instrument window

struct FakeInstrumentRig : FakeRig {
  static constexpr const char* kName = "Fake";
  InstrumentWindow& Window() { return fakes.instrument; }
};

struct HeadlessInstrumentRig : HeadlessRig {
  static constexpr const char* kName = "Headless";
  InstrumentWindow& Window() { return program.instrument; }
};

using InstrumentRigs = ::testing::Types<FakeInstrumentRig, HeadlessInstrumentRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Engine, InstrumentWindowContract, InstrumentRigs, RigNames);

// ---- trend monitor

struct FakeTrendRig : FakeRig {
  static constexpr const char* kName = "Fake";
  TrendMonitor& Trend() { return fakes.trend; }
};

struct HeadlessTrendRig : HeadlessRig {
  static constexpr const char* kName = "Headless";
  TrendMonitor& Trend() { return program.trend; }
};

using TrendRigs = ::testing::Types<FakeTrendRig, HeadlessTrendRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Engine, TrendMonitorContract, TrendRigs, RigNames);

// ---- waveform monitor

struct FakeWaveformRig : FakeRig {
  static constexpr const char* kName = "Fake";
  WaveformMonitor& Waveform() { return fakes.waveform; }
};

struct HeadlessWaveformRig : HeadlessRig {
  static constexpr const char* kName = "Headless";
  WaveformMonitor& Waveform() { return program.waveform; }
};

using WaveformRigs = ::testing::Types<FakeWaveformRig, HeadlessWaveformRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Engine, WaveformMonitorContract, WaveformRigs, RigNames);

// ---- view host

struct FakeViewRig : FakeRig {
  static constexpr const char* kName = "Fake";
  ViewHost& View() { return fakes.view; }
  bool Answer(bool yes) {
    fakes.view.answerYes = yes;
    return true;
  }
  int Warnings() const {
    int n = 0;
    for (const std::string& e : fakes.log.entries) n += e.starts_with("view.ShowWarning(") ? 1 : 0;
    return n;
  }
};

struct HeadlessViewRig : HeadlessRig {
  static constexpr const char* kName = "Headless";
  ViewHost& View() { return program.view; }
  // Nobody answers: always No.
  bool Answer(bool yes) { return !yes; }
  // Counts whatever the view has kept in messages, without looking at the kind of message.
  int Warnings() const { return static_cast<int>(program.view.messages.size()); }
};

using ViewRigs = ::testing::Types<FakeViewRig, HeadlessViewRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Engine, ViewHostContract, ViewRigs, RigNames);

// ---- rCBF image

struct FakeRcbfRig : FakeRig {
  static constexpr const char* kName = "Fake";
  RcbfImage& Image() { return fakes.rcbf; }
};

struct HeadlessRcbfRig : HeadlessRig {
  static constexpr const char* kName = "Headless";
  RcbfImage& Image() { return program.rcbf; }
};

using RcbfRigs = ::testing::Types<FakeRcbfRig, HeadlessRcbfRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Engine, RcbfImageContract, RcbfRigs, RigNames);

// ---- textbook

// sonavi-sim's textbook on the pages of the textbook fixture, copied to a
// folder of its own (the start-up writes the contents page there).
struct HeadlessTextbookRig : HeadlessRig {
  static constexpr const char* kName = "Headless";
  HeadlessTextbookRig() {
    // The order matters: the folder must exist before the fixture is copied into it, and the pages
    // must be there before the program is given the folder.
    folder = tools::MakeTestFolder();
    tools::CopyTextbookFixture(folder);
    program.EnableTextbook(folder.string());
  }
  // A destructor's body runs before the base class is destroyed, so the program is still alive
  // when its folder goes. Nothing in the program's own destruction may therefore depend on these
  // files.
  ~HeadlessTextbookRig() { std::filesystem::remove_all(folder); }
  // This and QueueCommand dereference program.textbook, so they rely on the constructor having
  // called EnableTextbook.
  TextbookPanel& Textbook() { return program.textbook->panel; }
  // Puts the command into the textbook's state, not through the panel, so the panel has to pick it
  // up from there.
  void QueueCommand(const std::string& text) { program.textbook->state.PushCommand(text); }
  std::filesystem::path folder;
};

using TextbookRigs = ::testing::Types<HeadlessTextbookRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Engine, TextbookContract, TextbookRigs, RigNames);

}  // namespace
}  // namespace sonavi::sim::testing
