#include "doppler/instrument_layout.h"

#include <algorithm>

namespace sonavi::doppler {

namespace {

constexpr int kZaVadevudWindowWidth = 380, kZaVadevudWindowHeight = 432;
constexpr int kZaVadevudBelowDisplay = 50;  // room for the depth gauge under the display
constexpr int kGenericClientHeight = 240;
constexpr int kStretchedExtraHeight = 192;
constexpr int kScreenWidthExtra = 24;  // the generic window reaches 24 pixels past the screen's width
constexpr int kTextbookGap = 8;        // less the textbook's width and this

}  // namespace

InstrumentWindowSize InstrumentWindowLayout(const InstrumentLayoutInputs& in) {
  const int frameHeight = in.newerFrames ? kInstrumentFrameHeightNewer : kInstrumentFrameHeightOlder;
  InstrumentWindowSize size;
  if (in.style == 1) {
    size.clientWidth = kZaVadevudWindowWidth - kInstrumentFrameWidth;
    size.clientHeight =
        std::max(kZaVadevudWindowHeight - frameHeight, in.displayBottom + kZaVadevudBelowDisplay);
  } else {
    const int windowWidth = in.screenWidth + kScreenWidthExtra - in.textbookWidth - kTextbookGap;
    size.clientWidth =
        std::clamp(windowWidth - kInstrumentFrameWidth, kInstrumentMinClientWidth, kGenericMaxClientWidth);
    size.clientHeight = kGenericClientHeight + (in.stretched ? kStretchedExtraHeight : 0);
  }
  size.windowWidth = size.clientWidth + kInstrumentFrameWidth;
  size.windowHeight = size.clientHeight + frameHeight;
  return size;
}

}  // namespace sonavi::doppler
