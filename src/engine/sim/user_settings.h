#pragma once

// An installed copy's per-user settings file: made on the first run from the
// shipped template, and set aside as Sonavi.ini.bad (never overwritten) when
// what stands there cannot be read as settings.

#include <filesystem>
#include <string>
#include <string_view>

namespace sonavi::sim {

inline constexpr std::string_view kSetAsideSuffix = ".bad";
// Written when the template is missing or unusable: enough for every key to
// find its place before the end marker.
inline constexpr std::string_view kMinimalSettings = "[Sonavi]\r\n[end of settings]\r\n";

struct UserSettings {
  // The settings file to use; empty when there is none (reads give the
  // defaults, writes do nothing).
  std::filesystem::path file;
  // What could not be done, for the user, once; empty when all went well.
  std::string problem;
  // The template was copied in this run.
  bool made = false;
  // Where an unreadable file was set aside; empty when none was.
  std::filesystem::path setAside;
};

// True when content is usable settings: more than 10 bytes with the end
// marker within the part a reader searches.
bool LooksLikeSettings(std::string_view content);

// Makes sure settingsFile can be used: its folder is made when missing; a
// file that is not settings is renamed to <name>.bad (or .bad.2 to .bad.9
// when those are taken) before the template takes its place; a missing file
// is copied from templateFile. A file that is not a regular file, or that
// cannot be read, is left as it is for the settings file to report.
UserSettings PrepareUserSettings(const std::filesystem::path& settingsFile,
                                 const std::filesystem::path& templateFile);

// Makes the folder of a per-user file; false when it is not there afterwards.
bool MakeUserFolder(const std::filesystem::path& file);

}  // namespace sonavi::sim
