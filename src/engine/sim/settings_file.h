#pragma once

// The settings file Sonavi.ini: lines of a key ending in '=' directly followed
// by a decimal integer, and an end-marker line beginning "[end " before which
// new keys go. No cache: every read opens and scans the file again, every
// write rewrites it at once. A write replaces the file as a whole (a
// temporary file beside it, flushed to disk, renamed over it), so a crash
// leaves either the old or the new content. A symbolic link is followed: the
// file it names is replaced, beside itself, with its owner and mode.
//
// Nothing here throws. Only a regular file is ever opened: a directory, FIFO
// or device of that name, an unreadable file or one without write permission
// is left exactly as it is, reads give the caller's defaults, and the first
// such problem goes once to the problem handler.

#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/program_folder.h"
#include "sim/settings_store.h"

namespace sonavi::sim {

inline constexpr std::string_view kSettingsFileName = "Sonavi.ini";
inline constexpr std::string_view kSettingsEndMarker = "[end ";
// Files of this many bytes or fewer count as absent.
inline constexpr std::size_t kSettingsMinBytes = 10;
// Only this many leading bytes are searched; the rest of a longer file is
// kept by writes but never read.
inline constexpr std::size_t kSettingsReadLimit = 99999;

// One key with the value a reader assumes when it is missing and the values
// it accepts. limited: the reader clamps into [minValue, maxValue]; otherwise
// the range names the values that mean something and the reader decides what
// others do.
struct SettingKey {
  std::string_view key;
  int defaultValue;
  int minValue;
  int maxValue;
  bool limited;
};

// Textbook width in pixels. At start-up the default is half the screen width
// minus 40; the instrument's window sizing assumes 477.
inline constexpr SettingKey kExploreDx{"exploredx=", 477, 320, 640, true};
// Textbook font size in percent.
inline constexpr SettingKey kExploreFontSize{"explorefontsize=", 100, 50, 200, true};
// Textbook font: 1 Arial, 2 MS Sans Serif, 3 Times, 4 Georgia; other values
// leave the font unchanged.
inline constexpr SettingKey kExploreFontType{"explorefonttype=", 1, 1, 4, false};
// 1: click sound on textbook links, 0: off.
inline constexpr SettingKey kExploreSound{"exploresound=", 1, 0, 1, false};
// 0 or absent: textbook scroll mode on; 1: off.
inline constexpr SettingKey kScroll{"scroll=", 0, 0, 1, false};
// Chapter expanded in the contents.
inline constexpr SettingKey kExplorePage{"explorepage=", 1, INT_MIN, INT_MAX, false};
// Above 0: red filter on the left eye in anaglyph mode.
inline constexpr SettingKey kRedLeft{"redleft=", 0, INT_MIN, INT_MAX, false};
// 1 or more: the 3D window starts in anaglyph mode.
inline constexpr SettingKey kAnaglyph{"anaglyph=", 0, INT_MIN, INT_MAX, false};
// 3D window animation size in pixels as read; a resize writes the size
// limited to the wider ranges below.
inline constexpr SettingKey kAnimaDx{"animadx=", 480, 400, 640, true};
inline constexpr SettingKey kAnimaDy{"animady=", 240, 240, 640, true};
inline constexpr int kAnimaDxWriteMin = 128;
inline constexpr int kAnimaDxWriteMax = 640;
inline constexpr int kAnimaDyWriteMin = 160;
inline constexpr int kAnimaDyWriteMax = 600;
// Special settings panel.
inline constexpr SettingKey kRevVmax{"revvmax=", 1, INT_MIN, INT_MAX, false};
// Heart-rate trigger level, kept divided by 5; read, never written.
inline constexpr SettingKey kHrTrig{"hr_trig=", 20, 0, 100, true};
// 1 on the Vista family of frames, else 0; written at every start, never read.
inline constexpr SettingKey kMsVista{"ms_vista=", 0, 0, 1, false};
// 1: the 3D window composes its stereo pictures through least-squares
// anaglyph matrices instead of the plain channel split; 0: the plain split.
inline constexpr SettingKey kStereoFit{"stereofit=", 0, 0, 1, false};

inline constexpr SettingKey kSettingKeys[] = {
    kExploreDx, kExploreFontSize, kExploreFontType, kExploreSound, kScroll, kExplorePage, kRedLeft,
    kAnaglyph,  kAnimaDx,         kAnimaDy,         kRevVmax,      kHrTrig, kMsVista,     kStereoFit};

// The value clamped into the key's range when the key is limited, else as is.
int LimitSetting(const SettingKey& key, int value);

enum class SettingsWriteResult {
  kWritten,
  kNoFile,      // missing or 10 bytes or less: nothing changed
  kNoPlace,     // neither the key nor the end marker: nothing changed, the caller beeps
  kFailed,      // the new file could not be written: the old one stands
  kNotAFile,    // a directory, FIFO, device or socket: never opened
  kUnreadable,  // a regular file that cannot be read: nothing changed
  kReadOnly,    // a regular file without write permission: nothing changed
};

// What kept the settings file from being used, as its problem handler hears it.
enum class SettingsProblem {
  kNotAFile,     // reads give the defaults, nothing is written
  kUnreadable,   // reads give the defaults, nothing is written
  kReadOnly,     // reads work, nothing is written
  kWriteFailed,  // a write could not replace the file; it stands as it was
};

// The message that tells the user of a problem with the settings file at path.
std::string SettingsProblemText(SettingsProblem problem, const std::filesystem::path& path);

// The reader on file content (the whole file or at least its first
// kSettingsReadLimit bytes). Sets value and returns true when the key occurs;
// otherwise leaves value alone. Values beyond the int range saturate.
bool ReadSettingFromText(std::string_view content, std::string_view key, int& value);

// The writer on the whole file content: on kWritten content holds the new
// file; otherwise it is unchanged. Only the first kSettingsReadLimit bytes are
// searched; everything past the replaced line is kept byte for byte.
SettingsWriteResult WriteSettingToText(std::string& content, std::string_view key, int value);

class SettingsFile : public SettingsStore {
 public:
  explicit SettingsFile(std::filesystem::path file);

  void ReadInt(std::string_view key, int& value) const override;
  // Calls the beep handler on kNoPlace.
  void WriteInt(std::string_view key, int value) override;
  SettingsWriteResult Write(std::string_view key, int value);

  void SetBeepHandler(std::function<void()> beep) { beep_ = std::move(beep); }
  // Hears the first problem that a read or a write meets, once for the life
  // of this object: one message, not one per setting.
  void SetProblemHandler(std::function<void(SettingsProblem)> handler) { problem_ = std::move(handler); }
  // Test seam: runs after the temporary file is complete and on disk, just
  // before it replaces the settings file. Returning false abandons the write.
  void SetBeforeReplaceHook(std::function<bool()> hook) { beforeReplace_ = std::move(hook); }

  const std::filesystem::path& Path() const { return file_; }

 private:
  bool ReplaceFile(const std::filesystem::path& target, const struct stat& old,
                   const std::string& content) const;
  void Report(SettingsProblem problem) const;

  std::filesystem::path file_;
  std::function<void()> beep_;
  std::function<bool()> beforeReplace_;
  std::function<void(SettingsProblem)> problem_;
  mutable bool reported_ = false;
};

// The settings file of this process: Sonavi.ini beside the program in a
// portable copy, the user's own in an installed one (see base/program_folder.h).
std::filesystem::path SettingsFilePath();

}  // namespace sonavi::sim
