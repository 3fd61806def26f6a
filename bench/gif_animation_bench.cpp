// An animation of 24 frames of 240 x 180 pixels (a bright disc circling over
// a shaded background, quantised to the generator's colour cube, so that the
// LZW data is as long as a drawn animation's): the engine's block walk of
// the whole file, Qt's decoding of one stand-alone frame (the time is per
// frame), and the player composing one frame onto its surface and disposing
// of it.

#include <benchmark/benchmark.h>

#if defined(SONAVI_BENCH_HAS_ASSET_PAINTER)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "gif_file.h"
#include "graphics/animation_player.h"
#include "graphics/gif_file.h"

#if defined(SONAVI_BENCH_HAS_UI)
#include <sys/resource.h>
#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <chrono>

#include "bench_application.h"
#include "textbook/picture_ex.h"
#endif

namespace {

using namespace sonavi;

constexpr int kWidth = 240;
constexpr int kHeight = 180;
constexpr int kFrames = 24;

// Noise frames: the longest LZW data, the most sub-blocks to walk.
const std::vector<std::uint8_t>& NoisyAnimation() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<assets::GifFrame> frames;
    std::uint32_t seed = 12345;
    for (int f = 0; f < kFrames; ++f) {
      assets::GifFrame frame;
      frame.delayHundredths = 10;
      frame.indices.resize(kWidth * kHeight);
      for (std::uint8_t& i : frame.indices) {
        seed = seed * 1664525u + 1013904223u;
        i = static_cast<std::uint8_t>(seed >> 24);
      }
      frames.push_back(std::move(frame));
    }
    return assets::EncodeGif89a(kWidth, kHeight, assets::CubePalette(), frames);
  }();
  return bytes;
}

const std::vector<std::uint8_t>& Animation() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<assets::GifFrame> frames;
    for (int f = 0; f < kFrames; ++f) {
      const double a = 2 * 3.14159265358979 * f / kFrames;
      const double cx = 120 + 70 * std::cos(a), cy = 90 + 50 * std::sin(a);
      assets::GifFrame frame;
      frame.delayHundredths = 10;
      frame.indices.resize(kWidth * kHeight);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const double d = std::hypot(x - cx, y - cy);
          const auto r = static_cast<std::uint8_t>(d < 24 ? 250 : 40 + x / 2);
          const auto g = static_cast<std::uint8_t>(d < 24 ? 220 - d * 3 : 60 + y / 2);
          const auto b = static_cast<std::uint8_t>(d < 24 ? 60 : 120 + (x + y) / 6);
          frame.indices[static_cast<std::size_t>(y) * kWidth + x] = assets::CubeIndex(r, g, b);
        }
      }
      frames.push_back(std::move(frame));
    }
    return assets::EncodeGif89a(kWidth, kHeight, assets::CubePalette(), frames);
  }();
  return bytes;
}

void BM_GifBlockWalk24Frames(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = Animation();
  for (auto _ : state) {
    graphics::GifReadResult r = graphics::ReadGif(bytes);
    benchmark::DoNotOptimize(r.file.frames.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_GifBlockWalk24Frames)->Unit(benchmark::kMicrosecond);

void BM_GifBlockWalk24NoisyFrames(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = NoisyAnimation();
  for (auto _ : state) {
    graphics::GifReadResult r = graphics::ReadGif(bytes);
    benchmark::DoNotOptimize(r.file.frames.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_GifBlockWalk24NoisyFrames)->Unit(benchmark::kMicrosecond);

// Composing: one frame drawn and disposed of (the player's per-frame work).
void BM_AnimationComposeFrame(benchmark::State& state) {
  std::vector<graphics::AnimationFrame> frames;
  for (int f = 0; f < kFrames; ++f) {
    graphics::AnimationFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.delay = 10;
    frame.disposal = f % 3 == 0 ? 2 : (f % 3 == 1 ? 3 : 1);
    frame.pixels.assign(kWidth * kHeight, 0xFF000000u | static_cast<std::uint32_t>(f * 0x0A0B0C));
    for (std::size_t i = 0; i < frame.pixels.size(); i += 7) frame.pixels[i] = 0;  // transparent dots
    frames.push_back(std::move(frame));
  }
  graphics::AnimationPlayer player;
  player.Load(kWidth, kHeight, 0xFFFFFFFFu, std::move(frames));
  player.Begin();
  for (auto _ : state) {
    player.ShowFrame();
    player.Advance();
    benchmark::DoNotOptimize(player.Surface().data());
  }
}
BENCHMARK(BM_AnimationComposeFrame)->Unit(benchmark::kMicrosecond);

// Baseline for the composing: one plain copy of a frame's pixels.
void BM_FrameCopyBaseline(benchmark::State& state) {
  std::vector<std::uint32_t> from(kWidth * kHeight, 0xFF102030u), to(kWidth * kHeight);
  for (auto _ : state) {
    std::copy(from.begin(), from.end(), to.begin());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopyBaseline)->Unit(benchmark::kMicrosecond);

#if defined(SONAVI_BENCH_HAS_UI)

// One frame: cut out as a stand-alone GIF, decoded by Qt, converted to the
// player's pixel format. Frames taken in turn.
void BM_GifDecodeFrameWithQt(benchmark::State& state) {
  bench::BenchApplication();
  // 0: the drawn frames; 1: noise frames.
  const std::vector<std::uint8_t>& bytes = state.range(0) ? NoisyAnimation() : Animation();
  const graphics::GifReadResult r = graphics::ReadGif(bytes);
  std::size_t i = 0;
  for (auto _ : state) {
    const graphics::GifFrameRecord& record = r.file.frames[i++ % r.file.frames.size()];
    const std::vector<std::uint8_t> one = graphics::StandAloneGifFrame(bytes, r.file, record);
    QImage image = QImage::fromData(QByteArray::fromRawData(reinterpret_cast<const char*>(one.data()),
                                                            static_cast<qsizetype>(one.size())),
                                    "GIF");
    image = image.convertToFormat(QImage::Format_ARGB32);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_GifDecodeFrameWithQt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The control playing the 24 drawn frames at 10 frames/s in a shown window
// (offscreen), the event loop running: the process's CPU time over 5 s of
// playing minus 5 s of the same loop with the control stopped, as a share of
// one core.
void BM_PictureExPlaysTenFramesPerSecond(benchmark::State& state) {
  bench::BenchApplication();
  const std::vector<std::uint8_t>& bytes = Animation();
  QWidget window;
  window.resize(260, 200);
  auto* picture = new sonavi::ui::CPictureEx(&window);
  picture->LoadPictureData(
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  window.show();
  auto run = [](double seconds) {
    const double cpu0 = ProcessCpuSeconds();
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(5);
    }
    return ProcessCpuSeconds() - cpu0;
  };
  constexpr double kSeconds = 5.0;
  for (auto _ : state) {
    const double idle = run(kSeconds);
    picture->DrawPicture();
    const double playing = run(kSeconds);
    picture->StopPicture();
    state.counters["core_percent_above_idle"] = 100.0 * (playing - idle) / kSeconds;
    state.counters["frames"] = static_cast<double>(picture->FramesPublished());
  }
}
BENCHMARK(BM_PictureExPlaysTenFramesPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

#endif
