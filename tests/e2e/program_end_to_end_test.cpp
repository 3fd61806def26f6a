// The real program, staged as ./run stages it, on an X server (Xvfb) with
// SDL's disk sound driver: it starts with the left MCA on the instrument and
// audible flow, answers the anatomy display's pathology list and the carotid
// compression, follows a command link of the textbook to the simulator,
// shows no error box and quits from its menu.
//
// Usage: sonavi_end_to_end_test PROGRAM_FOLDER FRAMEBUFFER_FOLDER
// (run-under-xvfb.sh starts Xvfb with -fbdir and passes both).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/anatomy_display.h"
#include "anatomy/anatomy_picture_layout.h"
#include "doppler/doppler_settings.h"
#include "doppler/spectral_display.h"
#include "e2e/own_windows.h"
#include "e2e/x_session.h"

namespace sonavi::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string g_programFolder;
std::string g_framebufferFolder;

constexpr std::string_view kFrameTitle =
    "Sonavi - Cerebral Blood Flow Dynamics and Transcranial Doppler \\(TCD\\)";
constexpr std::string_view kInstrumentName = "Ultrasound Doppler Instrument";

void Pause(std::chrono::milliseconds d) {
  std::this_thread::sleep_for(d);
}

// ---------------------------------------------------------------------------
// The spectrum on screen

// The instrument's spectral display in screen pixels and its baseline row.
struct SpectrumArea {
  int left = 0;  // first spectral column
  int columns = 0;
  int top = 0;  // first and last spectral rows
  int bottom = 0;
  int baseline = 0;
};

SpectrumArea SpectrumAreaOf(const WindowGeometry& instrument) {
  // The display lays itself out from the client size alone; without a window
  // manager the X window is the client area.
  doppler::SpectralDisplay display;
  display.RelayoutDisplay(instrument.width, instrument.height);
  const doppler::DisplayGeometry& g = display.Geometry();
  SpectrumArea a;
  a.left = instrument.x + g.left + 1;
  a.columns = g.width;
  a.top = instrument.y + g.top + 1;
  a.bottom = instrument.y + g.bottom - 1;
  a.baseline = instrument.y + display.BaselineY(doppler::DopplerSettings{}.zeroOffset);
  return a;
}

// The envelope is drawn as a white outline over the coloured spectrum.
bool IsOutline(Rgb c) {
  const int lo = std::min({c.r, c.g, c.b});
  const int hi = std::max({c.r, c.g, c.b});
  return lo >= 225 && hi - lo <= 24;
}

// Spectrum pixels: anything clearly brighter than the dark background.
bool IsSignal(Rgb c) {
  return c.r + c.g + c.b >= 150;
}

// Per column, the height of the outline's topmost pixel above the baseline
// in screen pixels (negative below it); -1000 where a column has no outline.
constexpr int kNoOutline = -1000;
std::vector<int> EnvelopeHeights(const Screenshot& shot, const SpectrumArea& a) {
  std::vector<int> heights(static_cast<std::size_t>(a.columns), kNoOutline);
  for (int c = 0; c < a.columns; ++c) {
    for (int y = a.top; y <= a.bottom; ++y) {
      if (IsOutline(shot.At(a.left + c, y))) {
        heights[static_cast<std::size_t>(c)] = a.baseline - y;
        break;
      }
    }
  }
  return heights;
}

// Columns whose pixels differ between the two pictures: those the sweep has
// written since the first was taken.
std::vector<bool> ChangedColumns(const Screenshot& before, const Screenshot& now, const SpectrumArea& a) {
  std::vector<bool> changed(static_cast<std::size_t>(a.columns), false);
  for (int c = 0; c < a.columns; ++c) {
    for (int y = a.top; y <= a.bottom; ++y) {
      const Rgb p = before.At(a.left + c, y);
      const Rgb q = now.At(a.left + c, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) {
        changed[static_cast<std::size_t>(c)] = true;
        break;
      }
    }
  }
  return changed;
}

int Median(std::vector<int> v) {
  if (v.empty()) return kNoOutline;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

int MedianOf(const std::vector<int>& heights, const std::vector<std::size_t>& columns) {
  std::vector<int> v;
  for (const std::size_t c : columns) {
    if (heights[c] != kNoOutline) v.push_back(heights[c]);
  }
  return Median(v);
}

std::vector<std::size_t> AllColumns(const SpectrumArea& a) {
  std::vector<std::size_t> all(static_cast<std::size_t>(a.columns));
  for (std::size_t c = 0; c < all.size(); ++c) all[c] = c;
  return all;
}

// ---------------------------------------------------------------------------
// The running program

struct ScreenPoint {
  int x;
  int y;
};

class ProgramEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(g_programFolder.empty()) << "usage: test PROGRAM_FOLDER FRAMEBUFFER_FOLDER";
    // A copy of the staged folder: the program writes its settings on exit.
    folder_ = fs::temp_directory_path() / ("sonavi-e2e-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::copy(g_programFolder, folder_, fs::copy_options::recursive);
    sound_ = folder_ / "sound.raw";
    errors_ = folder_ / "stderr.txt";
  }

  void TearDown() override {
    program_.Kill();
    if (HasFailure()) {
      std::ifstream in(errors_);
      std::stringstream text;
      text << in.rdbuf();
      std::printf("--- the program's standard error ---\n%s\n", text.str().c_str());
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void StartProgram() {
    ASSERT_TRUE(program_.Start((folder_ / "sonavi").string(), folder_.string(),
                               {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound_.string(),
                                "QT_QPA_PLATFORM=xcb", "SONAVI_TIMINGS=1"},
                               errors_.string()));
  }

  Screenshot Shot() {
    std::string error;
    auto shot = Screenshot::Read(g_framebufferFolder + "/Xvfb_screen0", error);
    EXPECT_TRUE(shot) << error;
    return shot ? std::move(*shot) : Screenshot{};
  }

  // Every visible window is one of the program's own, or the question the
  // step expects: an error box fails the test.
  void ExpectNoUnexpectedWindows(const std::set<std::string>& alsoAllowed = {}) {
    const std::set<std::string>& kOwn = e2e::OwnWindowCaptions();
    for (const std::string& id : VisibleWindowIds(".")) {
      const std::string name = WindowName(id);
      EXPECT_TRUE(kOwn.count(name) != 0 || alsoAllowed.count(name) != 0)
          << "unexpected window \"" << name << "\"";
    }
  }

  // After an action: waits until the sweep has rewritten `columns` columns
  // since `before` was taken, then gives the median envelope over the 300
  // columns written last (the newest model time).
  int EnvelopeAfter(const Screenshot& before, int columns) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end && program_.Running()) {
      const Screenshot now = Shot();
      const std::vector<bool> changed = ChangedColumns(before, now, area_);
      const int count = static_cast<int>(std::count(changed.begin(), changed.end(), true));
      if (count >= columns) {
        // The sweep's write position is where the unchanged run begins.
        const std::size_t n = changed.size();
        std::size_t cursor = 0;
        for (std::size_t c = 0; c < n; ++c) {
          if (changed[c] && !changed[(c + 1) % n]) cursor = (c + 1) % n;
        }
        std::vector<std::size_t> newest;
        for (std::size_t k = 1; k <= 300; ++k) newest.push_back((cursor + n - k) % n);
        return MedianOf(EnvelopeHeights(now, area_), newest);
      }
      Pause(200ms);
    }
    ADD_FAILURE() << "the spectrum did not advance by " << columns << " columns";
    return kNoOutline;
  }

  fs::path folder_;
  fs::path sound_;
  fs::path errors_;
  ChildProcess program_;
  WindowGeometry anatomy_;
  SpectrumArea area_;
};

// Screen position of a picture pixel of the anatomy display at size 100,
// where one picture pixel is one window pixel.
ScreenPoint PictureToScreen(const WindowGeometry& anatomy, int x, int y) {
  return {anatomy.x + anatomy::kPictureLeft + x, anatomy.y + anatomy::kPictureTop + y};
}

std::vector<float> LastSoundSeconds(const fs::path& file, double seconds) {
  // The disk driver writes the device's stream: 32-bit float, two channels,
  // at the rate the program asked for. Only the tail is read.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  const std::streamoff want = static_cast<std::streamoff>(seconds * 48000 * 2 * 4) / 8 * 8;
  if (size < want) return {};
  std::vector<float> samples(static_cast<std::size_t>(want / 4));
  in.seekg((size - want) / 8 * 8);
  in.read(reinterpret_cast<char*>(samples.data()), want);
  return samples;
}

// The help page of this copy: a command link on its first line that resets
// the patient.
constexpr std::string_view kLinkPageTitle = "Link to the simulator";
constexpr std::string_view kLinkPage =
    "<html><head><title>Link to the simulator</title></head><body><a href=\"@_hem1{reset}\">Reset the "
    "patient</a> and go on reading </body></html>\r\n";

TEST_F(ProgramEndToEnd, StartsWithFlowAnswersPathologyAndCompressionAndQuits) {
  std::ofstream(folder_ / "Html" / "h_intro_exp.htm", std::ios::binary | std::ios::trunc) << kLinkPage;
  StartProgram();

  // Start-up: the frame, then after the splash the anatomy display and the
  // instrument.
  const auto frame = WaitForWindow(std::string(kFrameTitle), 60s);
  ASSERT_TRUE(frame) << "no main window";
  const auto anatomyId = WaitForWindow(std::string(anatomy::kAnatomyCaption), 60s);
  ASSERT_TRUE(anatomyId) << "no anatomy display";
  const auto instrumentId = WaitForWindow(std::string(kInstrumentName), 60s);
  ASSERT_TRUE(instrumentId) << "no instrument";
  const auto anatomyGeometry = GetWindowGeometry(*anatomyId);
  const auto instrumentGeometry = GetWindowGeometry(*instrumentId);
  ASSERT_TRUE(anatomyGeometry && instrumentGeometry);
  anatomy_ = *anatomyGeometry;
  area_ = SpectrumAreaOf(*instrumentGeometry);
  ASSERT_GT(area_.columns, 300);

  // The left MCA from the geometry's report: flow toward the probe, above
  // the baseline, once the sweep has drawn four seconds of it.
  const Screenshot startShot = Shot();
  const int startEnvelope = EnvelopeAfter(startShot, 400);
  {
    const Screenshot shot = Shot();
    long above = 0;
    long below = 0;
    for (int c = 0; c < area_.columns; ++c) {
      for (int y = area_.top; y <= area_.bottom; ++y) {
        if (!IsSignal(shot.At(area_.left + c, y))) continue;
        if (y < area_.baseline - 3) ++above;
        if (y > area_.baseline + 3) ++below;
      }
    }
    EXPECT_GT(startEnvelope, 20) << "envelope height above the baseline (pixels)";
    EXPECT_GT(above, 3 * below) << "bright spectrum above / below the baseline: " << above << " / " << below;
  }
  ExpectNoUnexpectedWindows();

  // Doppler sound in the disk driver's stream over the last second.
  {
    const std::vector<float> samples = LastSoundSeconds(sound_, 1.0);
    ASSERT_FALSE(samples.empty()) << "no sound written to " << sound_;
    double sum = 0;
    bool sane = true;
    for (const float s : samples) {
      sane = sane && std::isfinite(s) && std::fabs(s) <= 1.0f;
      sum += double{s} * s;
    }
    EXPECT_TRUE(sane) << "the stream is not 32-bit float samples";
    const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    EXPECT_GT(rms, 0.003) << "the Doppler sound is silent";
    std::printf("sound RMS over the last second: %.4f\n", rms);
  }

  // Right click on the left MCA's hot spot opens its list on the left side;
  // "Severe Spasm" in it raises the velocities.
  const anatomy::HotSpot* mca = nullptr;
  for (const anatomy::HotSpot& h : anatomy::HotSpots()) {
    if (h.code == 34) mca = &h;
  }
  ASSERT_NE(mca, nullptr);
  const Screenshot beforeList = Shot();
  const ScreenPoint hotSpot = PictureToScreen(anatomy_, mca->x, mca->y);
  ASSERT_TRUE(ClickAt(hotSpot.x, hotSpot.y, 3));
  const anatomy::OptionListTable& list = anatomy::OptionListOf(anatomy::ArteryKind::kMca);
  const int listX = mca->x > 150 ? anatomy::kOptionListLeftX : anatomy::kOptionListRightX;
  {
    // The list covers the picture there: most of its pixels change.
    const auto listShown = [&](const Screenshot& shot) {
      int changed = 0;
      int total = 0;
      for (int py = anatomy::kOptionListTop;
           py < anatomy::kOptionListTop + (list.optionCount + 1) * list.rowHeight; py += 3) {
        for (int px = listX; px < listX + anatomy::kOptionListWidth; px += 3) {
          const ScreenPoint s = PictureToScreen(anatomy_, px, py);
          const Rgb a = beforeList.At(s.x, s.y);
          const Rgb b = shot.At(s.x, s.y);
          changed += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
          ++total;
        }
      }
      return changed > total / 2;
    };
    const auto end = std::chrono::steady_clock::now() + 20s;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < end) {
      Pause(200ms);
      shown = listShown(Shot());
    }
    ASSERT_TRUE(shown) << "the MCA option list did not open at x " << listX;
  }
  int severeSpasm = -1;
  for (int i = 0; i < list.optionCount; ++i) {
    if (list.labels[static_cast<std::size_t>(i)] == "Severe Spasm") severeSpasm = i;
  }
  ASSERT_GE(severeSpasm, 0);
  const ScreenPoint row =
      PictureToScreen(anatomy_, listX + anatomy::kOptionListWidth / 2,
                      anatomy::kOptionListTop + (severeSpasm + 1) * list.rowHeight + list.rowHeight / 2);
  const Screenshot beforeSpasm = Shot();
  ASSERT_TRUE(ClickAt(row.x, row.y, 1));
  const int beforeSpasmEnvelope = MedianOf(EnvelopeHeights(beforeSpasm, area_), AllColumns(area_));
  // Ten model seconds: the sweep writes 100 columns a second.
  const int spasmEnvelope = EnvelopeAfter(beforeSpasm, std::min(area_.columns - 40, 1000));
  std::printf("envelope (pixels above the baseline): start %d, before the spasm %d, with the spasm %d\n",
              startEnvelope, beforeSpasmEnvelope, spasmEnvelope);
  EXPECT_GE(spasmEnvelope, beforeSpasmEnvelope + 30) << "Severe Spasm did not raise the envelope";
  ExpectNoUnexpectedWindows();

  // Compressing the left common carotid of a patient with vasospasm asks
  // first; answered Yes, the MCA's velocities fall.
  const ScreenPoint button = [&] {
    const anatomy::PictureRect r = anatomy::CompressionButton(0);
    return PictureToScreen(anatomy_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }();
  const Screenshot beforeCompression = Shot();
  const int beforeCompressionEnvelope =
      MedianOf(EnvelopeHeights(beforeCompression, area_), AllColumns(area_));
  ASSERT_TRUE(ClickAt(button.x, button.y, 1));
  const auto question = WaitForWindow(std::string(anatomy::kMalpracticeCaption), 20s);
  ASSERT_TRUE(question) << "no \"Malpractice Warning\" question";
  ExpectNoUnexpectedWindows({std::string(anatomy::kMalpracticeCaption)});
  const Screenshot answered = Shot();
  ASSERT_TRUE(FocusAndType(*question, "y"));
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!VisibleWindowIds(std::string(anatomy::kMalpracticeCaption)).empty() &&
         std::chrono::steady_clock::now() < end) {
    Pause(100ms);
  }
  ASSERT_TRUE(VisibleWindowIds(std::string(anatomy::kMalpracticeCaption)).empty())
      << "the question stayed open";
  const int compressedEnvelope = EnvelopeAfter(answered, std::min(area_.columns - 40, 1000));
  std::printf("envelope: before the compression %d, compressed %d\n", beforeCompressionEnvelope,
              compressedEnvelope);
  EXPECT_LE(compressedEnvelope, beforeCompressionEnvelope - 10)
      << "the compression did not lower the envelope";
  ExpectNoUnexpectedWindows();

  // The textbook's Help button opens the page above; a click on its command
  // link resets the patient: the spasm and the compression go, and the
  // envelope falls back.
  {
    const auto textbook = WaitForWindow("Table of Contents", 10s);
    ASSERT_TRUE(textbook) << "no textbook";
    const auto geometry = GetWindowGeometry(*textbook);
    ASSERT_TRUE(geometry);
    ASSERT_TRUE(ClickAt(geometry->x + geometry->width - 24, geometry->y + 17, 1));
    ASSERT_TRUE(WaitForWindow(std::string(kLinkPageTitle), 10s)) << "the Help button opened no page";
    const Screenshot beforeLink = Shot();
    ASSERT_TRUE(ClickAt(geometry->x + 60, geometry->y + 50, 1));
    const int resetEnvelope = EnvelopeAfter(beforeLink, std::min(area_.columns - 40, 1000));
    std::printf("envelope: compressed %d, after the textbook's reset link %d\n", compressedEnvelope,
                resetEnvelope);
    EXPECT_LE(resetEnvelope, compressedEnvelope - 20)
        << "the clicked command link did not change the spectrum";
    ExpectNoUnexpectedWindows({std::string(kLinkPageTitle)});
  }

  // File > Exit quits with status 0 (and, in the sanitizer build, no leak).
  // A busy machine may open the menu after the second key has gone to the
  // frame: then the menu is closed and the keys are sent again.
  std::optional<int> status;
  for (int attempt = 0; attempt < 3 && !status; ++attempt) {
    ASSERT_TRUE(FocusAndType(*frame, "alt+f"));
    Pause(1s);
    ASSERT_TRUE(RunTool({"xdotool", "key", "x"}));
    status = program_.WaitForExit(20s);
    if (!status) RunTool({"xdotool", "key", "Escape", "Escape"});
  }
  ASSERT_TRUE(status) << "the program did not quit";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "exit status " << *status;

  std::ifstream in(errors_);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("sonavi: ", 0) == 0) std::printf("%s\n", line.c_str());
  }
}

}  // namespace
}  // namespace sonavi::e2e

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc == 3) {
    sonavi::e2e::g_programFolder = argv[1];
    sonavi::e2e::g_framebufferFolder = argv[2];
  }
  return RUN_ALL_TESTS();
}
