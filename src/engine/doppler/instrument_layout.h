#pragma once

// The instrument window's size rules, shared by the engine (which lays the
// spectral display out for the window's size before the window exists) and
// the window itself, so both always agree on one size.

namespace sonavi::doppler {

// The window frame: its borders take 8 pixels of the width and 49 of the
// height (39 with older frames).
inline constexpr int kInstrumentFrameWidth = 8;
inline constexpr int kInstrumentFrameHeightNewer = 49;
inline constexpr int kInstrumentFrameHeightOlder = 39;
// The textbook width the instrument assumes when exploredx= is missing.
inline constexpr int kInstrumentTextbookDefault = 477;
// The smallest client area the window may take.
inline constexpr int kInstrumentMinClientWidth = 160;
inline constexpr int kInstrumentMinClientHeight = 120;
// The spectral image holds 952 columns right of the 96-pixel scale area: a
// wider generic window would only add a blank band (the display's right
// edge is then 1055).
inline constexpr int kGenericMaxClientWidth = 96 + 952 + 8;

struct InstrumentLayoutInputs {
  int style = 0;        // 0 generic, 1 'ZaVadevud'
  int screenWidth = 0;  // the screen's available width, pixels
  int textbookWidth = kInstrumentTextbookDefault;
  bool newerFrames = true;
  // Generic: the display is stretched (vertical stretch above 1.5), which
  // adds 192 pixels of height.
  bool stretched = false;
  // 'ZaVadevud': the display's bottom edge (client pixels); the depth gauge
  // below it must fit whatever the frame takes. 0: not known yet.
  int displayBottom = 0;
};

// Sizes in pixels; the client area is the window less its frame.
struct InstrumentWindowSize {
  int windowWidth = 0;
  int windowHeight = 0;
  int clientWidth = 0;
  int clientHeight = 0;
};

// 'ZaVadevud': 380 x 432. Generic: the width fills the screen up to the
// textbook, screen width + 24 - textbook width - 8 (the client within
// 160..kGenericMaxClientWidth); the height 240 plus the frame, plus 192 when
// stretched.
InstrumentWindowSize InstrumentWindowLayout(const InstrumentLayoutInputs& inputs);

}  // namespace sonavi::doppler
