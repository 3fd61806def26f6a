// The panel contracts run against the program's windows: the anatomy
// display (CAnatomy over its engine panel), the instrument window (CFFT),
// the 3D insonation window (C3D) and the main view (CSonaviView).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <fstream>
#include <memory>

#include "anatomy/anatomy_display_panel.h"
#include "anatomy/anatomy_window.h"
#include "app/sonavi_view.h"
#include "doppler/instrument_window.h"
#include "doppler/special_settings_window.h"
#include "engine/sim/fake_panels.h"
#include "engine/sim/panel_contracts.h"
#include "insonation/insonation_3d_window.h"
#include "monitors/monitor_panels.h"
#include "monitors/trend_window.h"
#include "monitors/wave_window.h"
#include "panels/model_panel_host.h"
#include "panels/rcbf_window.h"
#include "sim/sim_context.h"
#include "textbook/tour_window.h"
#include "ui/app/app_fixture.h"

namespace sonavi::sim::testing {
namespace {

using ui::testing::RecordingBoxes;
using ui::testing::TempFolder;

class NoSettings : public SettingsStore {
 public:
  // Leaves the caller's variable untouched, so whatever it held before the call stands as the
  // setting.
  void ReadInt(std::string_view, int&) const override {}
  void WriteInt(std::string_view, int) override {}
};

// A context whose panels are stand-ins but for the window under test.
struct QtRig {
  // The context holds pointers to the settings and fakes, so it is declared last: they are built
  // before it and destroyed after it.
  QtRig() : context(std::make_unique<CSimContext>(1920, 1080)) {
    context->settings = &settings;
    context->panels = fakes.All();
  }
  CSimContext& Context() { return *context; }
  void Settle() { QApplication::processEvents(); }
  NoSettings settings;
  FakePanels fakes;
  RecordingBoxes boxes;
  std::unique_ptr<CSimContext> context;
};

struct QtAnatomyRig : QtRig {
  static constexpr const char* kName = "Qt";
  QtAnatomyRig() {
    std::filesystem::create_directories(folder.Path() / "Images");
    // The picture has to be on disk before SetPictureFolder names its folder; it is twice the
    // anatomy picture's width and height.
    ui::testing::WritePicture(folder.Path() / "Images" / "z_willis.bmp", 2 * anatomy::kPictureWidth,
                              2 * anatomy::kPictureHeight, qRgb(120, 90, 90));
    window.SetMessageBoxes(&boxes);
    window.SetPictureFolder(folder.Path() / "Images");
    context->panels.anatomy = &panel;
  }
  AnatomyDisplay& Display() { return panel; }
  // What a screen would paint now.
  void Settle() {
    // Hides QtRig's Settle. The window is not shown here, so grab() is what makes it paint, after
    // the queued events have run.
    QApplication::processEvents();
    window.grab();
  }
  void PickPoint() {
    // Takes the point in client coordinates and sends a real left click there, so the pick goes
    // through the window's own mouse handling.
    const auto [x, y] = PcaPointClient();
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(x, y));
  }
  TempFolder folder;
  // The window is built on the panel and the panel on the base's context; this order also destroys
  // the window first.
  anatomy::AnatomyDisplayPanel panel{*context};
  ui::CAnatomy window{panel};
};

using AnatomyRigs = ::testing::Types<QtAnatomyRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, AnatomyDisplayContract, AnatomyRigs, RigNames);

struct QtInstrumentRig : QtRig {
  static constexpr const char* kName = "Qt";
  QtInstrumentRig() {
    // Two real windows replace fakes here, both bound to the context's instrument state, the
    // second to its special part.
    context->panels.instrument = &window;
    context->panels.specialSettings = &special;
  }
  InstrumentWindow& Window() { return window; }
  ui::CFFT window{context->instrument, *context};
  ui::CHR special{context->instrument.special, *context};
};

using InstrumentRigs = ::testing::Types<QtInstrumentRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, InstrumentWindowContract, InstrumentRigs, RigNames);

struct QtInsonationRig : QtRig {
  static constexpr const char* kName = "Qt";
  QtInsonationRig() {
    // Points into the rig's own folder, where no picture is written here.
    window.SetPictureFolder(folder.Path() / "Images");
    window.SetMessageBoxes(&boxes);
    context->panels.insonation = &window;
  }
  InsonationWindowPanel& Window() { return window; }
  // A new depth: the geometry reports what the sample volume finds.
  void ProduceReport() { window.ExecuteWindowCommand("dep560_"); }
  TempFolder folder;
  ui::C3D window{&settings};
};

using InsonationRigs = ::testing::Types<QtInsonationRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, InsonationWindowContract, InsonationRigs, RigNames);

struct QtTrendRig : QtRig {
  static constexpr const char* kName = "Qt";
  QtTrendRig() {
    window.SetMessageBoxes(&boxes);
    context->panels.trend = &panel;
  }
  TrendMonitor& Trend() { return panel; }
  // Declared before the window, which refers to it; the context is given the panel, not the
  // window.
  monitors::TrendMonitorPanel panel;
  ui::CSumm window{panel, *context};
};

using TrendRigs = ::testing::Types<QtTrendRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, TrendMonitorContract, TrendRigs, RigNames);

struct QtWaveformRig : QtRig {
  static constexpr const char* kName = "Qt";
  QtWaveformRig() {
    window.SetMessageBoxes(&boxes);
    context->panels.waveform = &panel;
  }
  WaveformMonitor& Waveform() { return panel; }
  // Built with the same width, 1920, as the context's screen in QtRig.
  monitors::WaveformMonitorPanel panel{1920};
  ui::CWave window{panel, *context};
};

using WaveformRigs = ::testing::Types<QtWaveformRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, WaveformMonitorContract, WaveformRigs, RigNames);

// The program's main view, in the program made as it starts; the panels
// around it are stand-ins.
struct QtViewRig {
  static constexpr const char* kName = "Qt";
  QtViewRig() {
    std::filesystem::create_directories(folder.Path() / "Images");
    ui::AppOptions options;
    // The options carry plain pointers to sound and boxes, so both are declared ahead of app and
    // outlive it.
    options.soundDevices = &sound;
    options.boxes = &boxes;
    options.screenSize = QSize(1024, 768);
    options.settingsFile = folder.Path() / "Sonavi.ini";
    options.imageFolder = folder.Path() / "Images";
    options.iconFolder = folder.Path() / "icons";
    app = std::make_unique<ui::CSonaviApp>(options);
    // Takes the full set of fakes, puts the real view in, and assigns it whole, so the program's
    // other panels are no longer the ones its context calls.
    Panels panels = fakes.All();
    panels.view = &app->View();
    app->Context().panels = panels;
  }
  CSimContext& Context() { return app->Context(); }
  ViewHost& View() { return app->View(); }
  bool Answer(bool yes) {
    boxes.yes = yes;
    return true;
  }
  int Warnings() const {
    int n = 0;
    // Counts just the boxes of kind "warning"; questions and other kinds add nothing.
    for (const RecordingBoxes::Box& b : boxes.boxes) n += b.kind == "warning" ? 1 : 0;
    return n;
  }
  TempFolder folder;
  doppler::ManualSoundDeviceFactory sound;
  RecordingBoxes boxes;
  FakePanels fakes;
  std::unique_ptr<ui::CSonaviApp> app;
};

using ViewRigs = ::testing::Types<QtViewRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, ViewHostContract, ViewRigs, RigNames);

// The rCBF image's window over our template picture.
struct QtRcbfRig : QtRig {
  static constexpr const char* kName = "Qt";
  QtRcbfRig() { context->panels.rcbf = &window; }
  RcbfImage& Image() { return window; }
  void Settle() {
    QApplication::processEvents();
    window.grab();
  }
  TempFolder folder;
  // Wraps the context as the window's host, so it has to exist before the window and outlive it.
  ui::ContextPanelHost host{*context};
  ui::CCBFDlg window{host, folder.Path()};
};

using RcbfRigs = ::testing::Types<QtRcbfRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, RcbfImageContract, RcbfRigs, RigNames);

// The textbook window on a folder of two pages.
struct QtTextbookRig : QtRig {
  static constexpr const char* kName = "Qt";
  QtTextbookRig() {
    std::filesystem::create_directories(folder.Path() / "Html");
    // The temporary stream closes at the end of this statement, so the page is complete on disk
    // before CTour is built on the folder.
    std::ofstream(folder.Path() / "Html" / "a.htm")
        << "<html><head><meta sequence=\"{chap1_numb1}\"><title>A</title></head><body>A page </body></html>";
    window = std::make_unique<ui::CTour>(*context, folder.Path());
    window->SetMessageBoxes(&boxes);
    context->panels.textbook = &window->Panel();
  }
  // Runs before the members are destroyed, so the context no longer points at the panel when its
  // window goes.
  ~QtTextbookRig() { context->panels.textbook = nullptr; }
  TextbookPanel& Textbook() { return window->Panel(); }
  // Puts the text straight into the window's state, with no page click needed.
  void QueueCommand(const std::string& text) { window->State().PushCommand(text); }
  TempFolder folder;
  std::unique_ptr<ui::CTour> window;
};

using TextbookRigs = ::testing::Types<QtTextbookRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, TextbookContract, TextbookRigs, RigNames);

}  // namespace
}  // namespace sonavi::sim::testing
