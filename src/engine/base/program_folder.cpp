/*
 * Decides where the program reads its data and keeps its user files. FindLocations gathers the
 * facts (program folder, marker, installed folder, write access, environment) and hands them to
 * functions that choose from their arguments alone. The data folder is settled first, because the
 * run mode depends on what that folder holds, and the file paths depend on both. The result is
 * kept for the life of the process, so later changes to the environment or the marker go
 * unnoticed.
 */
#include "base/program_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace sonavi::base {

namespace fs = std::filesystem;

namespace {

// Empty stays empty: a '/' added to "not found" would name the root folder.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// An XDG base folder: the variable when it is an absolute path (a relative
// one is to be ignored), else the fallback under HOME.
fs::path BaseFolder(const std::string& variable, const std::string& home, std::string_view underHome) {
  if (!variable.empty() && variable.front() == '/') return fs::path(variable);
  if (!home.empty() && home.front() == '/') return fs::path(home) / underHome;
  return {};
}

// A std::string must not be built from a null pointer, so an unset variable becomes an empty
// string, the same as one set to nothing.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

ProgramLocations FindLocations() {
  const std::string programFolder = ExecutableFolder();
  // "./" serves the lookups only. DataFolderFor still gets the empty name, so that names can stay
  // relative to the current folder.
  const std::string ownFolder = programFolder.empty() ? std::string("./") : programFolder;
  std::error_code ec;
  const bool marker = fs::exists(fs::path(ownFolder) / kPortableMarkerName, ec);
  const bool installed = IsFolder(fs::path(ownFolder + std::string(kInstalledDataFolder)));
  std::string dataFolder = DataFolderFor(programFolder, marker, installed);
  const std::string checked = dataFolder.empty() ? std::string(".") : dataFolder;
  // Tested again because the chosen folder may be the installed one, not the program folder looked
  // at above.
  const bool hasMarker = fs::exists(fs::path(checked) / kPortableMarkerName, ec);
  const bool writable = ::access(checked.c_str(), W_OK) == 0;
  const UserEnvironment environment{Environment("XDG_CONFIG_HOME"), Environment("XDG_DATA_HOME"),
                                    Environment("HOME")};
  return LocationsFor(ChooseRunMode(writable, hasMarker), dataFolder, environment);
}

}  // namespace

RunMode ChooseRunMode(bool dataFolderWritable, bool holdsPortableMarker) {
  return dataFolderWritable && holdsPortableMarker ? RunMode::kPortable : RunMode::kInstalled;
}

fs::path UserConfigFolder(const UserEnvironment& environment) {
  return BaseFolder(environment.configHome, environment.home, ".config");
}

fs::path UserDataFolder(const UserEnvironment& environment) {
  return BaseFolder(environment.dataHome, environment.home, ".local/share");
}

std::string DataFolderFor(const std::string& programFolder, bool programFolderHasMarker,
                          bool installedDataFolderExists) {
  if (programFolderHasMarker || !installedDataFolderExists) return WithSeparator(programFolder);
  // Spelled out without "..", so that names built on it read plainly.
  const fs::path installed = (fs::path(programFolder) / kInstalledDataFolder).lexically_normal();
  // For "/usr/bin/" the joined "/usr/bin/../share/sonavi/" becomes "/usr/share/sonavi/".
  return WithSeparator(installed.string());
}

ProgramLocations LocationsFor(RunMode mode, const std::string& dataFolder,
                              const UserEnvironment& environment) {
  ProgramLocations where;
  where.mode = mode;
  where.dataFolder = WithSeparator(dataFolder);
  if (mode == RunMode::kPortable) {
    where.settingsFile = fs::path(where.dataFolder + std::string(kSettingsFileName));
    where.contentsFile = fs::path(where.dataFolder + std::string(kContentsFileName));
    return where;
  }
  where.settingsTemplate = fs::path(where.dataFolder + std::string(kSettingsFileName));
  // Without the test, an empty base would give the relative path "sonavi/Sonavi.ini", and settings
  // would land in whatever folder is current.
  if (const fs::path config = UserConfigFolder(environment); !config.empty()) {
    where.settingsFile = config / kUserFolderName / kSettingsFileName;
  }
  if (const fs::path data = UserDataFolder(environment); !data.empty()) {
    where.contentsFile = data / kUserFolderName / kContentsFileName;
  }
  return where;
}

std::string ExecutableFolder() {
  std::error_code ec;
  // On Linux this link names the running executable, however the program was started.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return WithSeparator(exe.parent_path().string());
}

const ProgramLocations& CurrentLocations() {
  static const ProgramLocations locations = FindLocations();
  return locations;
}

std::string ProgramFolder() {
  return CurrentLocations().dataFolder;
}

fs::path ContentsFilePath() {
  return CurrentLocations().contentsFile;
}

}  // namespace sonavi::base
