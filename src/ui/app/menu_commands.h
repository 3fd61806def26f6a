#pragma once

// The command numbers of the main window's menu and toolbar, their prompt
// texts (status-bar text before "\n", tooltip after it), the menu layout
// and the toolbar order.

#include <span>
#include <string_view>

#include "sim/menu_command_ids.h"

namespace sonavi::ui {

namespace cmd = sim::cmd;

// The main frame's title.
inline constexpr std::string_view kFrameTitle =
    "Sonavi - Cerebral Blood Flow Dynamics and Transcranial Doppler (TCD)";
inline constexpr std::string_view kReadyText = "Ready";
inline constexpr std::string_view kCapsIndicator = "CAP";
inline constexpr std::string_view kNumIndicator = "NUM";
inline constexpr std::string_view kScrollIndicator = "SCRL";

inline constexpr std::string_view kNotImplementedText = "Not Implemented";
inline constexpr std::string_view kUninstallCaption = " Sonavi Uninstaller";
inline constexpr std::string_view kUninstallQuestion = " Do you want to remove Sonavi from your Computer?";

// The prompt of a command (empty when it has none).
std::string_view CommandPrompt(int command);
// The status-bar part (before "\n", without a trailing "\r") and the tooltip
// part (after "\n"; the whole prompt when there is no "\n").
std::string_view StatusText(std::string_view prompt);
std::string_view TooltipText(std::string_view prompt);

// One entry of the menu: a command, a separator, or a pop-up whose entries
// follow up to its end marker.
struct MenuEntry {
  enum class Kind { kCommand, kSeparator, kPopup, kEndPopup };
  Kind kind;
  int command = 0;
  std::string_view text;
};

// The main menu, flattened: kPopup ... kEndPopup nest.
std::span<const MenuEntry> MainMenu();

// The main toolbar's buttons in order; 0 is a separator.
std::span<const int> ToolbarButtons();
// A short label for toolbar buttons without an icon file and without a menu item.
std::string_view ToolbarLabel(int command);
// The file name stem of the button's icon in the picture folder, or empty.
std::string_view ToolbarIconName(int command);

}  // namespace sonavi::ui
