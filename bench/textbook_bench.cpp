// The textbook: the layout of a 64 KB page (10 000 words, 60 links) with
// fixed metrics and, in builds with the UI, with the screen's fonts; a
// screenful's repaint of the window at device ratio 2; and the engine path
// of a link click to the simulator (the press on a command link, the queue,
// the context taking and dispatching the command).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "sim/command_language.h"
#include "sim/sim_context.h"
#include "textbook/headless_textbook.h"
#include "textbook/page_layout.h"
#include "textbook/page_parser.h"
#include "textbook/textbook_state.h"

#if defined(SONAVI_BENCH_HAS_UI)
#include <QApplication>
#include <QImage>

#include "bench_application.h"
#include "textbook/tour_window.h"
#endif

namespace {

using namespace sonavi;

// 10 000 words in paragraphs of 50, with 60 links (30 page, 30 command)
// and some bold and italic runs: about 64 KB.
std::string BigPage() {
  std::string page = "<html><head><title>Big page</title></head><body>";
  int links = 0;
  for (int w = 0; w < 10000; ++w) {
    if (w % 50 == 0) page += "<p>";
    if (w % 166 == 0 && links < 60) {
      page += (links % 2 == 0) ? "<a href=\"c_page.htm\">link</a> " : "<a href=\"@_hem1{vent50}\">cmd</a> ";
      ++links;
      continue;
    }
    if (w % 97 == 0) {
      page += "<b>bold</b> ";
      continue;
    }
    page += (w % 3 == 0) ? "velocity " : (w % 3 == 1) ? "flow " : "MCA ";
  }
  page += "</body></html>";
  return page;
}

void BM_TextbookLayout64kFixedMetrics(benchmark::State& state) {
  textbook::ParsedPage page;
  const std::string bytes = BigPage();
  textbook::ParsePageText(bytes, page);
  textbook::FixedPageMetrics metrics;
  textbook::PageLayoutResult layout;
  const textbook::PageArea area{0, 36, 575, 1014};
  for (auto _ : state) {
    textbook::LayoutPage(page, area, metrics, layout);
    benchmark::DoNotOptimize(layout.contentHeight);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["links"] = static_cast<double>(page.links.size());
}
BENCHMARK(BM_TextbookLayout64kFixedMetrics)->Unit(benchmark::kMicrosecond);

// A program folder with one page of command links, removed at exit.
struct BenchBook {
  BenchBook() {
    folder = std::filesystem::temp_directory_path() / "sonavi_textbook_bench";
    std::filesystem::create_directories(folder / "Html");
    std::ofstream(folder / "Html" / "p.htm")
        << "<html><body><p><a href=\"@_hem1{vent45}\">breathe</a> and more text </body></html>";
    std::ofstream(folder / "Html" / "big.htm") << BigPage();
  }
  ~BenchBook() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
};

void BM_TextbookLinkToSimulatorEnginePath(benchmark::State& state) {
  BenchBook book;
  sim::CSimContext context(1920, 1080);
  textbook::HeadlessTextbookHost host;
  textbook::TextbookState tour(host, book.folder);
  tour.Start();
  tour.SetTextbookWidth(600, 1048);
  tour.OpenPage("p.htm");
  const textbook::LinkBox& box = tour.Layout().links[0];
  for (auto _ : state) {
    tour.MouseDown(box.startX + 2, box.top + 2);
    const std::string command = tour.TakePendingCommand();
    benchmark::DoNotOptimize(sim::ExecuteCommand(context, command));
  }
}
BENCHMARK(BM_TextbookLinkToSimulatorEnginePath)->Unit(benchmark::kMicrosecond);

#if defined(SONAVI_BENCH_HAS_UI)

struct TourRig {
  TourRig() : context(1920, 1080) {
    bench::BenchApplication();
    window = std::make_unique<ui::CTour>(context, book.folder);
    window->Panel().Create();
    window->Panel().SetTextbookWidth(600, 1048);
    window->Panel().OpenPage("big.htm");
  }
  BenchBook book;
  sim::CSimContext context;
  std::unique_ptr<ui::CTour> window;
};

void BM_TextbookLayout64kQtFonts(benchmark::State& state) {
  TourRig rig;
  for (auto _ : state) rig.window->Panel().LayoutPage();
  state.counters["content_height"] = rig.window->State().ContentHeight();
}
BENCHMARK(BM_TextbookLayout64kQtFonts)->Unit(benchmark::kMicrosecond);

void BM_TextbookRepaintRatio2(benchmark::State& state) {
  TourRig rig;
  rig.window->State().ScrollPage(5000);  // a screenful in the middle of the page
  QImage image(rig.window->size() * 2, QImage::Format_RGB32);
  image.setDevicePixelRatio(2.0);
  for (auto _ : state) {
    rig.window->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_TextbookRepaintRatio2)->Unit(benchmark::kMicrosecond);

// The baseline: the same window with a page of one word (the toolbar, the
// scroll bar, the fills).
void BM_TextbookRepaintRatio2OneWordPage(benchmark::State& state) {
  TourRig rig;
  rig.window->Panel().OpenPage("p.htm");
  QImage image(rig.window->size() * 2, QImage::Format_RGB32);
  image.setDevicePixelRatio(2.0);
  for (auto _ : state) {
    rig.window->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_TextbookRepaintRatio2OneWordPage)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
