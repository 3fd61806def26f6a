#pragma once

// Where the running program lives: the folder its pictures and pages are read
// from, and where its settings and generated contents page are kept.
//
// Sonavi runs in one of two ways. A portable copy (the folder ./run stages,
// or a copy of it) keeps everything beside the program, as it always has. An
// installed copy (/usr/bin/sonavi with its data in /usr/share/sonavi/) reads
// its data from the installed folder and keeps each user's files in the
// user's own folders: Sonavi.ini in $XDG_CONFIG_HOME/sonavi/, Sonavi.htm in
// $XDG_DATA_HOME/sonavi/. Which of the two it is follows from one rule,
// ChooseRunMode; the rest of this file finds the facts the rule needs.

#include <filesystem>
#include <string>
#include <string_view>

namespace sonavi::base {

// The file whose presence in the data folder marks a portable copy.
inline constexpr std::string_view kPortableMarkerName = "Sonavi.portable";
// An installed program's data folder, relative to the program's own folder
// (bin/ beside share/).
inline constexpr std::string_view kInstalledDataFolder = "../share/sonavi/";
// The folder named after the program in each of the user's base folders.
inline constexpr std::string_view kUserFolderName = "sonavi";
inline constexpr std::string_view kSettingsFileName = "Sonavi.ini";
inline constexpr std::string_view kContentsFileName = "Sonavi.htm";

enum class RunMode { kPortable, kInstalled };

// The rule: a data folder that carries the portable marker and that this
// process may write is a portable copy; anything else is installed. A marker
// alone is not enough: a portable folder put where its user cannot write
// (a read-only share for a class) would lose every setting silently. Write
// access alone is not enough either: root may write /usr/share/sonavi/.
RunMode ChooseRunMode(bool dataFolderWritable, bool holdsPortableMarker);

// The user's base folders as the environment gives them: XDG_CONFIG_HOME,
// XDG_DATA_HOME and HOME. Empty means unset.
struct UserEnvironment {
  std::string configHome;
  std::string dataHome;
  std::string home;
};

// The folders that count: an XDG variable that holds an absolute path, else
// HOME/.config or HOME/.local/share when HOME is absolute; empty when
// neither is.
std::filesystem::path UserConfigFolder(const UserEnvironment& environment);
std::filesystem::path UserDataFolder(const UserEnvironment& environment);

// Every place the program reads or writes.
struct ProgramLocations {
  RunMode mode = RunMode::kPortable;
  // Pictures, pages, icons and sounds, with a trailing separator; empty when
  // the program's folder could not be found (names are then relative to the
  // current folder).
  std::string dataFolder;
  // The settings file in use; empty when an installed copy has no user
  // folder for it.
  std::filesystem::path settingsFile;
  // The settings an installed copy copies for a user who has none yet; empty
  // in a portable copy, which never makes its settings file.
  std::filesystem::path settingsTemplate;
  // The generated contents page; empty as settingsFile.
  std::filesystem::path contentsFile;
};

// The data folder for a program in programFolder: the program's own folder
// when it carries the portable marker or when no installed data folder lies
// beside it, else that installed data folder. Both with a trailing separator.
std::string DataFolderFor(const std::string& programFolder, bool programFolderHasMarker,
                          bool installedDataFolderExists);

// The places for a data folder run in the given mode.
ProgramLocations LocationsFor(RunMode mode, const std::string& dataFolder,
                              const UserEnvironment& environment);

// The folder of the running program's file with a trailing separator, or
// empty when it cannot be found.
std::string ExecutableFolder();

// The locations of this process, found once from the file system and the
// environment at the first call.
const ProgramLocations& CurrentLocations();

// CurrentLocations().dataFolder: the folder pictures, pages and icons are read
// from (in a portable copy, the folder of the running program).
std::string ProgramFolder();

// CurrentLocations().contentsFile.
std::filesystem::path ContentsFilePath();

}  // namespace sonavi::base
