#pragma once

// Icons and the instrument's small bitmaps: toolbar buttons, window icons,
// the speaker button, the baseline and direction markers of the velocity
// scale and the 8-bit colour-scale strip.

#include <string>
#include <string_view>
#include <vector>

#include "image_files.h"
#include "raster.h"

namespace sonavi::assets {

enum class Glyph {
  kDopplerSpectra,  // the Doppler instrument
  kInsonation,      // the 3D insonation window
  kAnatomy,         // the anatomy and pathology display
  kWaveformMonitor,
  kTrendMonitor,
  kCbfImage,
  kCardiovascular,  // cardiovascular control centre
  kInterventions,
  kTextbook,  // the Vadeum textbook
  kAbout,
  kPrint,
  kFileNew,
  kFileOpen,
  kFileSave,
  kFftDisplay,      // the second, disabled FFT display button
  kAutoregulation,  // autoregulation index window
  kProgram,         // Sonavi itself
};

struct ToolbarIcon {
  int command;  // the toolbar command the button sends
  Glyph glyph;
  std::string_view name;  // file name stem
};

// Toolbar buttons in toolbar order that get an icon (the separators and the
// two buttons with no meaning have none).
const std::vector<ToolbarIcon>& ToolbarIcons();

struct WindowIcon {
  Glyph glyph;
  std::string_view name;
};
const std::vector<WindowIcon>& WindowIcons();

// Toolbar glyph on a transparent square of the given size (designed on a
// 24-pixel grid; 48 is the 2x version).
Canvas DrawToolbarIcon(Glyph glyph, int size);
// Window icon: the glyph on a rounded dark tile (32 and 64 pixels).
Canvas DrawWindowIcon(Glyph glyph, int size);

// The textbook's toolbar buttons: their bitmap numbers and file stems.
enum class TextbookButton {
  kBack,      // bitmap 170: an arrow to the left
  kNext,      // bitmap 175: an arrow to the right
  kContents,  // bitmap 176: a contents list with a pointing hand
  kHelp,      // bitmap 177: a question mark on a blue disc
};
struct TextbookButtonIcon {
  int bitmap;
  TextbookButton button;
  std::string_view name;
};
const std::vector<TextbookButtonIcon>& TextbookButtonIcons();
// On a transparent square (24-pixel design grid; 48 is the 2x version).
Canvas DrawTextbookButton(TextbookButton button, int size);

// The program's icon for the desktop, in the hicolor theme: the main
// window's icon drawn at each size.
inline constexpr int kDesktopIconSizes[] = {48, 64, 128, 256};
inline std::string DesktopIconPath(int size) {
  const std::string px = std::to_string(size);
  return "desktop/icons/hicolor/" + px + "x" + px + "/apps/sonavi.png";
}

// Speaker button images (sound on, muted), on a transparent square.
Canvas DrawSpeaker(bool on, int size);
// The velocity scale's markers: three square cells side by side — the
// baseline marker, the arrow for flow towards the probe (up) and the arrow
// for flow away (down).
Canvas DrawScaleMarkers(int cell);

// The 3D window's cursors on a transparent square, their hot spot at the
// centre: tilt (the probe with a curved double arrow round its head) and
// move (a four-way arrow); designed on a 32-pixel grid, 64 for HiDPI.
Canvas DrawTiltCursor(int size);
Canvas DrawMoveCursor(int size);
// The help button's icon: a white question mark on a blue roundel (16, 32).
Canvas DrawHelpIcon(int size);

// The colour-scale strip: 32 x 86 palette indices (rows top-down), four ramps
// of 8 columns each — "Color" (128..151), "Grayscale" (160..191),
// "Inv. Grayscale" (191..160) and "Inv. Color" (192..207) — running from the
// lowest intensity at the bottom to the highest at the top.
inline constexpr Size kStripSize{32, 86};
Bytes BuildStripIndices();

}  // namespace sonavi::assets
