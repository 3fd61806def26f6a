// The program as the package installs it (unpacked into a scratch root), on
// an X server (Xvfb), with HOME and the XDG folders in a scratch folder: it
// shows the instrument with flow, makes the user's settings there from the
// template, leaves its data folder as it was, and on its next start reads
// the settings the user's file holds.
//
// Usage: sonavi_installed_program_test ROOT FRAMEBUFFER_FOLDER
// (run-under-xvfb.sh beside it starts Xvfb with -fbdir and passes both).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/anatomy_display.h"
#include "doppler/doppler_settings.h"
#include "doppler/spectral_display.h"
#include "e2e/own_windows.h"
#include "e2e/x_session.h"

namespace sonavi::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string g_root;
std::string g_framebufferFolder;

constexpr std::string_view kInstrumentName = "Ultrasound Doppler Instrument";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Every file below folder by its relative name, with a hash of its bytes
// and its mode: what "untouched" means for the data folder.
std::map<std::string, std::uint64_t> TreeHash(const fs::path& folder) {
  std::map<std::string, std::uint64_t> hashes;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    const auto mix = [&h](unsigned char c) {
      h ^= c;
      h *= 1099511628211ull;
    };
    if (entry.is_regular_file()) {
      for (const char c : ReadText(entry.path())) mix(static_cast<unsigned char>(c));
    }
    for (const char c : std::to_string(static_cast<unsigned>(entry.status().permissions())))
      mix(static_cast<unsigned char>(c));
    hashes[fs::relative(entry.path(), folder).string()] = h;
  }
  return hashes;
}

std::string ReplaceLine(std::string text, const std::string& key, const std::string& value) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return text;
  const std::size_t end = text.find_first_of("\r\n", at);
  return text.replace(at + key.size(), end - at - key.size(), value);
}

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(g_root.empty()) << "usage: test ROOT FRAMEBUFFER_FOLDER";
    // Absolute: the program starts in a folder of its own.
    program_ = fs::absolute(g_root) / "usr/bin/sonavi";
    data_ = fs::absolute(g_root) / "usr/share/sonavi";
    ASSERT_TRUE(fs::is_regular_file(program_)) << program_;
    scratch_ = fs::temp_directory_path() / ("sonavi-installed-" + std::to_string(getpid()));
    fs::remove_all(scratch_);
    for (const char* folder : {"home", "config", "data", "cache", "runtime", "work"}) {
      fs::create_directories(scratch_ / folder);
    }
    fs::permissions(scratch_ / "runtime", fs::perms::owner_all);
    errors_ = scratch_ / "stderr.txt";
  }

  void TearDown() override {
    if (child_) child_->Kill();
    if (HasFailure()) {
      std::printf("--- the program's standard error ---\n%s\n", ReadText(errors_).c_str());
    }
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  fs::path UserSettings() const { return scratch_ / "config/sonavi/Sonavi.ini"; }

  void Start() {
    // A process object per start: one that has ended stays ended.
    child_ = std::make_unique<ChildProcess>();
    ASSERT_TRUE(child_->Start(
        program_.string(), (scratch_ / "work").string(),
        {"HOME=" + (scratch_ / "home").string(), "XDG_CONFIG_HOME=" + (scratch_ / "config").string(),
         "XDG_DATA_HOME=" + (scratch_ / "data").string(), "XDG_CACHE_HOME=" + (scratch_ / "cache").string(),
         "XDG_RUNTIME_DIR=" + (scratch_ / "runtime").string(), "SDL_AUDIODRIVER=disk",
         "SDL_DISKAUDIOFILE=" + (scratch_ / "sound.raw").string(), "QT_QPA_PLATFORM=xcb", "SONAVI_TIMINGS=1"},
        errors_.string()));
  }

  Screenshot Shot() {
    std::string error;
    auto shot = Screenshot::Read(g_framebufferFolder + "/Xvfb_screen0", error);
    EXPECT_TRUE(shot) << error;
    return shot ? std::move(*shot) : Screenshot{};
  }

  // Waits for the instrument, then for flow toward the probe on it: most of
  // the bright spectrum above the baseline, over a few hundred columns.
  // Gives the instrument window's geometry.
  WindowGeometry ExpectInstrumentWithFlow() {
    const auto id = WaitForWindow(std::string(kInstrumentName), 90s);
    EXPECT_TRUE(id) << "no instrument";
    if (!id) return {};
    WindowGeometry geometry;
    long above = 0;
    long below = 0;
    const auto end = std::chrono::steady_clock::now() + 90s;
    while (std::chrono::steady_clock::now() < end && child_->Running()) {
      // Looked up each time: the window takes its size from the settings
      // once it has been laid out.
      if (const auto now = GetWindowGeometry(*id)) geometry = *now;
      doppler::SpectralDisplay display;
      display.RelayoutDisplay(geometry.width, geometry.height);
      const doppler::DisplayGeometry& g = display.Geometry();
      const int left = geometry.x + g.left + 1;
      const int top = geometry.y + g.top + 1;
      const int bottom = geometry.y + g.bottom - 1;
      const int baseline = geometry.y + display.BaselineY(doppler::DopplerSettings{}.zeroOffset);
      const Screenshot shot = Shot();
      above = 0;
      below = 0;
      for (int c = 0; c < g.width; ++c) {
        for (int y = top; y <= bottom; ++y) {
          const Rgb p = shot.At(left + c, y);
          if (p.r + p.g + p.b < 150) continue;
          if (y < baseline - 3) ++above;
          if (y > baseline + 3) ++below;
        }
      }
      // Flow over 300 columns or more at several bright pixels a column.
      if (above > 3000 && above > 3 * below) break;
      std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(child_->Running()) << "the program ended";
    EXPECT_GT(above, 3000) << "bright spectrum above the baseline";
    EXPECT_GT(above, 3 * below) << "above / below the baseline: " << above << " / " << below;
    return geometry;
  }

  // Only the program's own windows: an error box fails the test.
  void ExpectNoMessageBox() {
    const std::set<std::string>& kOwn = e2e::OwnWindowCaptions();
    for (const std::string& id : VisibleWindowIds(".")) {
      const std::string name = WindowName(id);
      EXPECT_TRUE(kOwn.count(name) != 0) << "unexpected window \"" << name << "\"";
    }
  }

  // SIGTERM ends the program as File > Exit does.
  void Quit() {
    ASSERT_TRUE(child_ && child_->Pid() > 0);
    ::kill(child_->Pid(), SIGTERM);
    const std::optional<int> status = child_->WaitForExit(60s);
    ASSERT_TRUE(status) << "the program did not quit";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "exit status " << *status;
    std::istringstream lines(ReadText(errors_));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("sonavi: ", 0) == 0) std::printf("installed %s\n", line.c_str());
    }
  }

  fs::path program_;
  fs::path data_;
  fs::path scratch_;
  fs::path errors_;
  std::unique_ptr<ChildProcess> child_;
};

TEST_F(InstalledProgram, KeepsTheUsersSettingsInTheUsersFoldersAndLeavesItsDataAlone) {
  const auto dataBefore = TreeHash(data_);
  ASSERT_GT(dataBefore.size(), 50u);
  const std::string shipped = ReadText(data_ / "Sonavi.ini");

  // First start: the instrument with flow; the user's settings made from
  // the template.
  ASSERT_NO_FATAL_FAILURE(Start());
  const WindowGeometry first = ExpectInstrumentWithFlow();
  ExpectNoMessageBox();
  ASSERT_NO_FATAL_FAILURE(Quit());
  ASSERT_TRUE(fs::is_regular_file(UserSettings()));
  EXPECT_EQ(ReadText(UserSettings()), shipped);
  EXPECT_TRUE(fs::is_directory(scratch_ / "data/sonavi")) << "the contents page's folder";
  EXPECT_FALSE(fs::exists(fs::path(UserSettings()) += ".bad"));
  EXPECT_TRUE(fs::is_empty(scratch_ / "work")) << "nothing lands in the working folder";
  EXPECT_EQ(TreeHash(data_), dataBefore) << "the data folder changed";

  // The user's own file: a wider textbook, which narrows the instrument, a
  // line of the user's, and a key the program writes at every start.
  std::string mine = ReplaceLine(ReadText(UserSettings()), "exploredx=", "640");
  mine = ReplaceLine(mine, "ms_vista=", "7");
  mine = "; my settings\r\n" + mine;
  WriteText(UserSettings(), mine);

  // Second start: it reads that file, writes into it, and copies nothing
  // over it.
  ASSERT_NO_FATAL_FAILURE(Start());
  const WindowGeometry second = ExpectInstrumentWithFlow();
  ExpectNoMessageBox();
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_LT(second.width, first.width) << "the instrument did not follow exploredx=640";
  const std::string after = ReadText(UserSettings());
  EXPECT_EQ(after, ReplaceLine(mine, "ms_vista=", "0"));
  EXPECT_EQ(TreeHash(data_), dataBefore) << "the data folder changed";
}

}  // namespace
}  // namespace sonavi::e2e

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc == 3) {
    sonavi::e2e::g_root = argv[1];
    sonavi::e2e::g_framebufferFolder = argv[2];
  }
  return RUN_ALL_TESTS();
}
