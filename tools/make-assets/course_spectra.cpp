/*
 * Runs a fixed list of simulation scenarios and turns the spectrogram from each into a captioned
 * 24-bit figure. All runs share one scratch BMP: the scenario runner is told to write it, ReadBmp8
 * decodes it to RGB, and its newest columns are copied out before the next run reuses the file. A
 * scenario whose run or decoding fails adds no figure, so the result can be shorter than the list.
 */
#include "course_spectra.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "image_files.h"
#include "scenario_runner.h"
#include "stroke_font.h"

namespace sonavi::assets {

namespace {

// An 8-bit bottom-up BMP as sonavi-sim writes it, as RGB rows top-down.
bool ReadBmp8(const std::filesystem::path& file, int& width, int& height, Bytes& rgb) {
  std::ifstream in(file, std::ios::binary);
  const Bytes d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 54 bytes are the file header and the 40-byte info header; byte 28 holds the low byte of
  // the bits per pixel. A file that did not open leaves d empty and is refused here, before the
  // header fields are read.
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || d[28] != 8) return false;
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
  };
  const std::uint32_t offset = u32(10);
  width = static_cast<int>(u32(18));
  height = static_cast<int>(u32(22));
  // Stored rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8.
  const std::size_t stride = static_cast<std::size_t>((width + 3) / 4 * 4);
  if (width <= 0 || height <= 0 || d.size() < offset + stride * static_cast<std::size_t>(height))
    return false;
  rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = offset + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      // A palette entry is four bytes, blue first, so index 2 starts at byte 62 and its red is
      // byte 64.
      const std::size_t entry = 54 + 4u * d[row + static_cast<std::size_t>(x)];
      const std::size_t out = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
      rgb[out] = d[entry + 2];
      rgb[out + 1] = d[entry + 1];
      rgb[out + 2] = d[entry];
    }
  }
  return true;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const std::vector<SpectrumScenario>& SpectrumScenarios() {
  static const std::vector<SpectrumScenario> scenarios = {
      {"h_spec_mca.bmp", "@_hem1{reset}_ani1{initt1_*MCA40}", "Normal left MCA at about 50 mm"},
      {"h_spec_sten.bmp", "@_hem1{reset_sahml150}_ani1{initt1_*MCA40}_fft1{scale14}",
       "50 percent MCA stenosis, scale 14 kHz"},
      {"h_spec_spasm.bmp", "@_hem1{reset_sahml40}_ani1{initt1_*MCA40}_fft1{scale14}",
       "40 percent MCA vasospasm, scale 14 kHz"},
      {"h_spec_alias.bmp", "@_hem1{reset_sahml50}_ani1{initt1_*MCA40}_fft1{scale6}",
       "The same artery at 6 kHz: aliasing"},
      {"h_spec_icp.bmp", "@_hem1{reset_icpset100}_ani1{initt1_*MCA40}", "ICP set point 100 mmHg: high PI"},
      // ICP above the arterial mean: as much blood runs back in diastole as
      // forward in systole.
      {"h_spec_osc.bmp", "@_hem1{reset_icpset150}_ani1{initt1_*MCA40}",
       "ICP set point 150 mmHg: oscillating flow"},
      // The emboli demonstration's rate at gain 4 (1 by default, up to 99):
      // short bright tracks inside the spectrum, as the instrument shows them.
      // Emboli come at random; at 64 s the newest stretch holds several.
      {"h_spec_emb.bmp", "@_hem1{reset}_ani1{initt1_*MCA40}", "Left MCA: emboli, high-intensity signals",
       "@_dop{initem_emba4}", 64.0},
  };
  return scenarios;
}

std::vector<AssetFile> BuildCourseSpectra() {
  std::vector<AssetFile> files;
  const Size s = kSpectrumFigureSize;
  // The process id keeps two generators running at once from overwriting each other's spectrogram.
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("sonavi_spectrum_" + std::to_string(::getpid()) + ".bmp");
  for (const SpectrumScenario& scenario : SpectrumScenarios()) {
    tools::RunOptions options;
    options.patient = 3;
    options.seconds = scenario.seconds;
    options.commands.push_back({0.5, scenario.commands});
    if (*scenario.then != '\0') options.commands.push_back({2.0, scenario.then});
    options.spectrogramFile = scratch.string();
    tools::ScenarioSummary summary;
    std::string error;
    int width = 0, height = 0;
    Bytes spectrum;
    if (!tools::RunScenario(options, summary, error) || !ReadBmp8(scratch, width, height, spectrum)) continue;

    // The newest columns at the right, the caption strip below.
    Canvas c(s.width, s.height, Hex(0x000000));
    // A spectrogram 600 wide gives its columns 120 to 599; one 300 wide fills figure columns 180
    // to 479 and leaves the left black.
    const int columns = std::min(width, s.width);
    const int rows = std::min(height, s.height - 24);
    Bytes rgb(static_cast<std::size_t>(s.width * s.height) * 3, 0);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        const std::size_t from = (static_cast<std::size_t>(y) * width + (width - columns + x)) * 3;
        const std::size_t to = (static_cast<std::size_t>(y) * s.width + (s.width - columns + x)) * 3;
        for (int k = 0; k < 3; ++k) rgb[to + k] = spectrum[from + k];
      }
    }
    Canvas caption(s.width, 24, Hex(0x101820));
    TextStyle style;
    style.capHeight = 10;
    style.weight = 1.3;
    DrawText(caption, scenario.caption, {8, 17}, Align::kLeft, style, Paint::Solid(Hex(0xE8EEF4)));
    const Bytes strip = caption.ToRgb8(Hex(0x101820));
    // With the full 192 rows the strip starts at byte 276480 and its 34560 bytes end exactly with
    // the buffer. A shorter spectrogram pulls the strip up under its last row.
    std::copy(strip.begin(), strip.end(), rgb.begin() + static_cast<std::ptrdiff_t>(s.width * rows * 3));

    files.push_back(BmpAsset(std::string("Html/") + scenario.file, s.width, s.height, rgb));
  }
  // The error_code form does not throw, so a failed deletion cannot lose the finished figures.
  std::error_code ec;
  std::filesystem::remove(scratch, ec);
  return files;
}

}  // namespace sonavi::assets
