#pragma once

// The captions of the program's own top-level windows, as the tests that run
// the whole program on Xvfb see them: any other visible window (an error
// box) fails them.

#include <set>
#include <string>

#include "anatomy/anatomy_display.h"

namespace sonavi::e2e {

inline const std::set<std::string>& OwnWindowCaptions() {
  static const std::set<std::string> captions = {
      "Sonavi - Cerebral Blood Flow Dynamics and Transcranial Doppler (TCD)",
      std::string(anatomy::kAnatomyCaption),
      " Ultrasound Doppler Instrument ",
      // Opens by itself when a territory is short of blood (a spasm, a compression).
      " Patient Alarm",
      // The textbook, captioned by the page it shows (the contents at start).
      "Table of Contents",
      "Vadeum",
  };
  return captions;
}

}  // namespace sonavi::e2e
