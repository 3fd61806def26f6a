// The anatomy display's repaints at the largest size (200 %, the 600 x 720
// picture 1:1): the full repaint of the window into an offscreen image, and
// the redraw a hover inside an open option list causes, which covers the
// list's rectangle only. The bare picture blit into the same image is the
// baseline both compare with.

#include <benchmark/benchmark.h>

#if defined(SONAVI_BENCH_HAS_UI)

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <filesystem>
#include <memory>

#include "anatomy/anatomy_display.h"
#include "anatomy/anatomy_display_panel.h"
#include "anatomy/anatomy_window.h"
#include "bench_application.h"
#include "graphics/bitmap_file.h"
#include "graphics/qt_conversions.h"
#include "model/circulation_model.h"
#include "sim/sim_context.h"

namespace {

using namespace sonavi;

std::filesystem::path Images() {
#if defined(SONAVI_BENCH_IMAGES_DIR)
  return SONAVI_BENCH_IMAGES_DIR;
#else
  return "Images";
#endif
}

// The display with its picture at 200 %, a few pathology drawings and the
// artery labels: what a student's screen typically shows.
struct Display {
  Display() : app(bench::BenchApplication()), context(1920, 1080), panel(context), window(panel) {
    window.SetPictureFolder(Images());
    panel.Create();
    context.model->ApplyPathology(18, 100);  // left ICA occlusion
    context.model->SetMcaDisease(1, 45);     // right MCA spasm
    panel.ToggleArteryLabels();
    panel.PostRequest(200, 0);
    for (int i = 0; i < 16; ++i) panel.TakeAnimationRequest();
  }
  QApplication& app;  // before any widget
  sim::CSimContext context;
  anatomy::AnatomyDisplayPanel panel;
  ui::CAnatomy window;
};

void SkipWithoutPicture(benchmark::State& state, const Display& d) {
  if (!d.window.HasPicture()) state.SkipWithError("z_willis.bmp not found: build the assets first");
}

void BM_AnatomyPictureBlit200(benchmark::State& state) {
  Display d;
  SkipWithoutPicture(state, d);
  graphics::PictureSlot slot;
  graphics::LoadBitmapFile(Images(), anatomy::kAnatomyPictureFile, slot);
  const QImage picture = ui::ToQImage(slot.image);
  QImage image(d.window.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    p.drawImage(QPoint(anatomy::kPictureLeft, anatomy::kPictureTop), picture);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_AnatomyPictureBlit200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_AnatomyFullRepaint200(benchmark::State& state) {
  Display d;
  SkipWithoutPicture(state, d);
  QImage image(d.window.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    d.window.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_AnatomyFullRepaint200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The display with the right MCA's option list open (at x = 200 of the
// picture): the pointer moves between two of its rows.
struct OpenList : Display {
  OpenList() {
    Send(QEvent::MouseButtonPress, {anatomy::kPictureLeft + 106 * kScale, anatomy::kPictureTop + 40 * kScale},
         Qt::RightButton);
  }
  void Send(QEvent::Type type, QPointF at, Qt::MouseButton button) {
    QMouseEvent event(type, at, window.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
  }
  // Window pixels of the middle of row (0 the first option).
  QPointF Row(int row) const {
    const int h = window.State().OptionList().rowHeight;
    return {anatomy::kPictureLeft + (anatomy::kOptionListRightX + 30) * kScale,
            anatomy::kPictureTop + (anatomy::kOptionListTop + (row + 1) * h + h / 2) * kScale};
  }
  static constexpr double kScale = 2.0;
};

// What reaches the window's paintEvent, in pixels.
class PaintedArea : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += r.width() * r.height();
    }
    return false;
  }
  long pixels = 0;
};

// The list's rectangle alone rendered offscreen: the paint a hover causes,
// next to the full repaint above.
void BM_AnatomyListRegionRender200(benchmark::State& state) {
  OpenList d;
  SkipWithoutPicture(state, d);
  if (!d.window.State().OptionList().open) state.SkipWithError("the option list did not open");
  QImage image(d.window.size(), QImage::Format_ARGB32_Premultiplied);
  const QRegion list(d.window.OptionListArea());
  for (auto _ : state) {
    d.window.render(&image, QPoint(), list);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_AnatomyListRegionRender200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The hover as the program runs it: the shown window, each iteration a
// pointer move to the other of two rows and the event loop painting what
// that invalidated (the list's rectangle, checked beforehand).
void BM_AnatomyListHoverRepaint200(benchmark::State& state) {
  OpenList d;
  SkipWithoutPicture(state, d);
  d.window.show();
  QApplication::processEvents();
  if (!d.window.State().OptionList().open) state.SkipWithError("the option list did not open");
  PaintedArea painted;
  d.window.installEventFilter(&painted);
  d.Send(QEvent::MouseMove, d.Row(2), Qt::NoButton);
  QApplication::processEvents();
  const QRect list = d.window.OptionListArea();
  if (painted.pixels != static_cast<long>(list.width()) * list.height()) {
    state.SkipWithError("a hover painted more than the list");
  }
  int row = 1;
  for (auto _ : state) {
    row = 3 - row;  // 1, 2, 1 ...
    d.Send(QEvent::MouseMove, d.Row(row), Qt::NoButton);
    QApplication::processEvents();
  }
  d.window.removeEventFilter(&painted);
  state.counters["list_px"] = static_cast<double>(list.width() * list.height());
  state.counters["window_px"] = static_cast<double>(d.window.width() * d.window.height());
}
BENCHMARK(BM_AnatomyListHoverRepaint200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

#endif
