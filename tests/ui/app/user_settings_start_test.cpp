// An installed copy's start with the user's settings folder in a state of
// its own: the program makes or keeps the user's file and says once what it
// could not use. The user's folders are set through the environment before
// the program's locations are first looked up; a test program that has
// looked them up already (all tests in one process) skips these.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app_fixture.h"
#include "base/program_folder.h"
#include "sim/settings_file.h"

namespace sonavi::ui::testing {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct StartCase {
  const char* name;
  // What stands at the user's Sonavi.ini before the start; null: nothing.
  const char* existing;
  bool message;   // one warning about the settings
  bool setAside;  // the old file is kept as Sonavi.ini.bad
};

class UserSettingsStart : public ::testing::TestWithParam<StartCase> {};

const StartCase kStartCases[] = {
    {"FirstRun", nullptr, false, false},
    {"Usable", "exploredx=600\r\nms_vista=3\r\n[end of settings]\r\n", false, false},
    {"Truncated", "exploredx", true, true},
    {"NoEndMarker", "exploredx=600\r\nanimadx=500\r\nrevvmax=1\r\n", true, true},
};

TEST_P(UserSettingsStart, MakesOrKeepsTheUsersFileAndSaysOnceWhatItCouldNotUse) {
  const StartCase& c = GetParam();
  TempFolder folder;
  ::setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
  const fs::path file = folder.Path() / "config" / "sonavi" / "Sonavi.ini";
  if (base::CurrentLocations().settingsFile != file) GTEST_SKIP() << "the locations were looked up before";
  ASSERT_EQ(base::CurrentLocations().mode, base::RunMode::kInstalled);
  if (c.existing != nullptr) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << c.existing;
  }

  doppler::ManualSoundDeviceFactory sound;
  RecordingBoxes boxes;
  AppOptions options;
  options.soundDevices = &sound;
  options.boxes = &boxes;
  options.screenSize = QSize(1024, 768);
  options.imageFolder = folder.Path() / "Images";
  options.iconFolder = folder.Path() / "icons";
  auto app = std::make_unique<CSonaviApp>(options);
  app->Context().OnTimerTick();
  app->Context().settings->WriteInt(sim::kExploreDx.key, 500);
  QCoreApplication::processEvents();

  fs::path bad = file;
  bad += ".bad";
  int messages = 0;
  for (const auto& box : boxes.boxes) {
    if (box.text.find("settings") == std::string::npos) continue;
    ++messages;
    EXPECT_EQ(box.kind, "warning");
    if (c.setAside) {
      EXPECT_NE(box.text.find(bad.string()), std::string::npos) << box.text;
    }
  }
  EXPECT_EQ(messages, c.message ? 1 : 0);
  EXPECT_EQ(fs::exists(bad), c.setAside);
  if (c.setAside) {
    EXPECT_EQ(Bytes(bad), c.existing);
  }
  // The run's settings went into the user's file, and the contents page's
  // folder is there.
  int value = 0;
  sim::SettingsFile(file).ReadInt(sim::kExploreDx.key, value);
  EXPECT_EQ(value, 500);
  EXPECT_TRUE(fs::is_directory(folder.Path() / "data" / "sonavi"));
  if (c.existing != nullptr && !c.setAside) {
    int vista = -1;
    sim::SettingsFile(file).ReadInt(sim::kMsVista.key, vista);
    EXPECT_EQ(vista, 0);
  }
  app.reset();
}

INSTANTIATE_TEST_SUITE_P(States, UserSettingsStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace sonavi::ui::testing
