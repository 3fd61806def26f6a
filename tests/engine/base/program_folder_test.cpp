/*
 * Checks how the run mode is chosen and which data, settings and contents paths follow from it.
 * All tests but the last pass flags, paths and environment values as arguments, so their results
 * do not depend on the machine. The last one asks the running process for its own locations. Data
 * folders are strings that end in a slash unless empty, and file names are appended to them.
 */
#include "base/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sonavi::base {
namespace {

namespace fs = std::filesystem;

TEST(RunMode, PortableOnlyWithTheMarkerInAFolderThatCanBeWritten) {
  struct Case {
    bool writable;
    bool marker;
    RunMode mode;
  };
  // All four combinations are listed; either flag alone is not enough for portable mode.
  const Case cases[] = {
      {true, true, RunMode::kPortable},
      // A portable folder its user cannot write: settings go to the user's folder.
      {false, true, RunMode::kInstalled},
      // /usr/share/sonavi/ as root.
      {true, false, RunMode::kInstalled},
      {false, false, RunMode::kInstalled},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseRunMode(c.writable, c.marker), c.mode)
        << "writable " << c.writable << ", marker " << c.marker;
  }
}

TEST(UserFolders, FollowTheXdgVariablesThenHome) {
  struct Case {
    UserEnvironment environment;
    fs::path config;
    fs::path data;
  };
  // Each row gives the config, data and home values in that order. The two folders fall back
  // separately: with only config set, the data folder stays empty. A relative home also gives
  // empty paths, not ones that depend on the working directory.
  const Case cases[] = {
      {{"/x/config", "/x/data", "/home/a"}, "/x/config", "/x/data"},
      {{"", "", "/home/a"}, "/home/a/.config", "/home/a/.local/share"},
      // Relative values are to be ignored.
      {{"config", "./data", "/home/a"}, "/home/a/.config", "/home/a/.local/share"},
      {{"/x/config", "", ""}, "/x/config", ""},
      {{"", "", ""}, "", ""},
      {{"", "", "relative"}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserConfigFolder(c.environment), c.config)
        << c.environment.configHome << "|" << c.environment.home;
    EXPECT_EQ(UserDataFolder(c.environment), c.data) << c.environment.dataHome << "|" << c.environment.home;
  }
}

TEST(DataFolder, IsTheProgramsFolderUnlessInstalledDataLiesBesideIt) {
  // The first flag outweighs the second: with both set, the program's own folder is kept.
  EXPECT_EQ(DataFolderFor("/opt/sonavi/", true, true), "/opt/sonavi/");
  EXPECT_EQ(DataFolderFor("/opt/sonavi", false, false), "/opt/sonavi/");
  EXPECT_EQ(DataFolderFor("/usr/bin/", false, true), "/usr/share/sonavi/");
  // The shared folder is derived from the program's path, so a tree under another root finds its
  // own data. An empty path stays empty and does not become "/".
  EXPECT_EQ(DataFolderFor("/tmp/root/usr/bin/", false, true), "/tmp/root/usr/share/sonavi/");
  EXPECT_EQ(DataFolderFor("", false, false), "");
}

TEST(Locations, PortableKeepsEverythingBesideTheProgram) {
  // The user folders are filled in on purpose: none of them may show up in a portable result.
  const ProgramLocations where = LocationsFor(RunMode::kPortable, "/p/program", {"/x/c", "/x/d", "/home/a"});
  EXPECT_EQ(where.dataFolder, "/p/program/");
  EXPECT_EQ(where.settingsFile, fs::path("/p/program/Sonavi.ini"));
  EXPECT_EQ(where.contentsFile, fs::path("/p/program/Sonavi.htm"));
  EXPECT_TRUE(where.settingsTemplate.empty());
}

TEST(Locations, InstalledKeepsTheUsersFilesInTheUsersFolders) {
  // The empty config value falls back to home while the data value is used as given, so the two
  // files land under different roots.
  const ProgramLocations where =
      LocationsFor(RunMode::kInstalled, "/usr/share/sonavi/", {"", "/x/data", "/home/a"});
  EXPECT_EQ(where.dataFolder, "/usr/share/sonavi/");
  EXPECT_EQ(where.settingsFile, fs::path("/home/a/.config/sonavi/Sonavi.ini"));
  EXPECT_EQ(where.contentsFile, fs::path("/x/data/sonavi/Sonavi.htm"));
  EXPECT_EQ(where.settingsTemplate, fs::path("/usr/share/sonavi/Sonavi.ini"));

  // Without any user folder there is nowhere to keep them.
  const ProgramLocations nowhere = LocationsFor(RunMode::kInstalled, "/usr/share/sonavi/", {});
  EXPECT_TRUE(nowhere.settingsFile.empty());
  EXPECT_TRUE(nowhere.contentsFile.empty());
}

TEST(Locations, ThisTestProgramIsAnInstalledCopyInItsOwnFolder) {
  // The test's folder holds no marker and no installed data folder beside it.
  const ProgramLocations& where = CurrentLocations();
  EXPECT_EQ(where.mode, RunMode::kInstalled);
  EXPECT_EQ(where.dataFolder, ExecutableFolder());
  EXPECT_EQ(ProgramFolder(), ExecutableFolder());
  // Plain string concatenation, so this holds only if ExecutableFolder() ends in a slash.
  EXPECT_EQ(where.settingsTemplate, fs::path(ExecutableFolder() + "Sonavi.ini"));
}

}  // namespace
}  // namespace sonavi::base
