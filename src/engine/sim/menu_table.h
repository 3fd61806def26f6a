#pragma once

// The main window's menu and toolbar commands as one table of rows
// {command, value, execute, state}: what a command does to the engine and
// how its item looks (enabled, check mark). The view looks a command up
// here; what only a screen can do goes through MenuHost.

#include <string_view>

#include "sim/menu_command_ids.h"

namespace sonavi::sim {

class CSimContext;

// What a command's menu item and toolbar button show.
struct CommandState {
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
  bool operator==(const CommandState&) const = default;
};

// What the commands ask of the screen around the engine.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  // Prints the view, or shows its print preview.
  virtual void PrintView(bool preview) = 0;
  virtual void ShowAbout() = 0;
  // Asks whether to remove the program and explains how.
  virtual void RunUninstaller() = 0;
  // The "Not Implemented" warning with the command's caption.
  virtual void ShowNotImplemented(std::string_view caption) = 0;
  // Shows a picture of the picture folder as the view's background and
  // repaints (zoom in per mille).
  virtual void ShowPicture(std::string_view pictureName, int x, int y, int zoomPerMille) = 0;
  // Repaints the instrument's display after a change of its colours.
  virtual void RedrawInstrument() = 0;
  // Repaints the main view.
  virtual void RepaintView() = 0;
  // A passing note in the status bar.
  virtual void ShowStatus(std::string_view text) = 0;
};

inline constexpr std::string_view kFileOpenCaption = "FILE OPEN";
inline constexpr std::string_view kFileSaveCaption = "FILE SAVE";
inline constexpr std::string_view kFileSaveAsCaption = "FILE SAVE AS";
// The "Picture" command's background: a portrait of the physicist after whom
// the Doppler effect is named, at (300, 280), zoom 1000.
inline constexpr std::string_view kDopplerPortrait = "z_doppler.bmp";
inline constexpr int kPictureX = 300, kPictureY = 280;

// Said when an emboli rate is chosen without a source: the next beat would
// drop it without a word.
inline constexpr std::string_view kEmboliNeedSourceText =
    "No emboli: they need a stenosed internal carotid artery (Pathology) as their source";

// Respiration amplitudes of the levels Off, Light, Moderate and Strong.
inline constexpr float kRespirationAmplitudes[] = {0.0f, 10.0f, 20.0f, 40.0f};

// The item's look. A command of no row (and of no panel) is greyed.
CommandState MenuCommandState(const CSimContext& context, int command);
// Runs the command when its item is enabled (the file commands answer even
// though greyed). Returns whether a row took it.
bool ExecuteMenuCommand(CSimContext& context, MenuHost& host, int command);

}  // namespace sonavi::sim
