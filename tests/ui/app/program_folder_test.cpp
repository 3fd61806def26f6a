// The program folder: the settings template that is installed beside the
// program, and the staging that ./run uses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "sim/settings_file.h"

namespace sonavi::ui {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that line ends are compared as they stand. A file that cannot be opened
// gives an empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SettingsTemplate, HoldsEveryKeyWithItsDefaultBeforeTheEndMarker) {
  const std::string text = ReadText(fs::path(SONAVI_SOURCE_DIR) / "data" / "Sonavi.ini");
  // The line break in the search text ties the marker to the start of a line.
  const std::size_t marker = text.find("\n[end ");
  ASSERT_NE(marker, std::string::npos);
  for (const sim::SettingKey& key : sim::kSettingKeys) {
    SCOPED_TRACE(std::string(key.key));
    // Starts away from the default, so a read that leaves the value untouched cannot pass: a
    // default of 0 begins as 12345.
    int value = key.defaultValue + 12345;
    ASSERT_TRUE(sim::ReadSettingFromText(text, key.key, value));
    EXPECT_LT(text.find(key.key), marker);
    EXPECT_EQ(value, key.defaultValue);
  }
  EXPECT_GT(text.size(), sim::kSettingsMinBytes);
}

TEST(StageProgram, CopiesTheFolderAndKeepsTheUsersSettings) {
  testing::TempFolder folder;
  const fs::path build = folder.Path() / "build", out = folder.Path() / "program";
  fs::create_directories(build / "assets" / "Images");
  fs::create_directories(build / "assets" / "icons" / "toolbar");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // script runs.
  std::ofstream(build / "sonavi") << "program";
  std::ofstream(build / "assets" / "Images" / "z_start.bmp") << "picture";
  std::ofstream(build / "assets" / "icons" / "toolbar" / "about.png") << "icon";
  std::ofstream(build / "assets" / "click.wav") << "click";

  // The single quotes keep each path one argument for the shell, even with blanks in it.
  const std::string command = std::string(SONAVI_SOURCE_DIR) + "/tools/setup/stage-program.sh '" +
                              (build / "sonavi").string() + "' '" + (build / "assets").string() + "' '" +
                              out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadText(out / "sonavi"), "program");
  EXPECT_EQ(ReadText(out / "Images" / "z_start.bmp"), "picture");
  EXPECT_EQ(ReadText(out / "icons" / "toolbar" / "about.png"), "icon");
  EXPECT_EQ(ReadText(out / "click.wav"), "click");
  // The build folder above has no Html folder, so the staging must make it.
  EXPECT_TRUE(fs::is_directory(out / "Html"));
  EXPECT_EQ(ReadText(out / "Sonavi.ini"), ReadText(fs::path(SONAVI_SOURCE_DIR) / "data" / "Sonavi.ini"));
  // The program file was written as plain text without the execute bit; the staging has to set it.
  EXPECT_NE(fs::status(out / "sonavi").permissions() & fs::perms::owner_exec, fs::perms::none);
  // The staged folder is a portable copy.
  EXPECT_TRUE(fs::is_regular_file(out / "Sonavi.portable"));

  // Settings the user changed survive the next staging; the program is replaced.
  std::ofstream(out / "Sonavi.ini") << "exploredx=600\r\n[end \r\n";
  std::ofstream(build / "sonavi") << "program 2";
  // Runs the same command on a folder that is already filled. The program text changes to the new
  // one, while the short settings text stays byte for byte.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadText(out / "Sonavi.ini"), "exploredx=600\r\n[end \r\n");
  EXPECT_EQ(ReadText(out / "sonavi"), "program 2");
}

}  // namespace
}  // namespace sonavi::ui
