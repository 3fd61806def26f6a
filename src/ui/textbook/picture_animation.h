#pragma once

// The textbook's animated picture: a CPictureEx child of the textbook window
// behind the TourAnimation the window asks. Loaded pictures are placed,
// shown and started; a stop stops and unloads the control and hides it.

#include <filesystem>

#include "textbook/picture_ex.h"
#include "textbook/tour_window.h"

namespace sonavi::ui {

class PictureAnimation : public TourAnimation {
 public:
  explicit PictureAnimation(QWidget* window);

  bool ShowAnimation(const std::filesystem::path& file, int x, int y, bool& playing) override;
  void StopAnimation() override;
  void SetPlaybackSpeed(int speed) override;

  CPictureEx& Picture() { return picture_; }

 private:
  CPictureEx picture_;
};

}  // namespace sonavi::ui
