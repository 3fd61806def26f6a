#pragma once

// One slot for a sound played once over the loop. The user-interface thread
// fills a free slot and hands it over; the audio thread plays it and hands it
// back; only the owner of the current state touches frames and cursor.

#include <atomic>
#include <vector>

namespace sonavi::platform {

struct WaveVoice {
  enum State : int { kFree, kPlaying, kFinished };

  std::atomic<int> state{kFree};
  std::vector<float> frames;  // interleaved stereo at the output rate
  int cursorFrames = 0;
};

}  // namespace sonavi::platform
