/*
 * Runs one picture control for the textbook window: each request clears the previous picture, then
 * loads, places and shows the next before starting it.
 */
#include "textbook/picture_animation.h"

#include <QString>

namespace sonavi::ui {

PictureAnimation::PictureAnimation(QWidget* window) : picture_(window) {
  picture_.hide();
}

bool PictureAnimation::ShowAnimation(const std::filesystem::path& file, int x, int y, bool& playing) {
  StopAnimation();
  playing = false;
  if (!picture_.LoadPictureFile(QString::fromStdString(file.string()))) return false;
  picture_.move(x, y);
  picture_.show();
  picture_.raise();
  picture_.DrawPicture();
  // Valid only after DrawPicture, which sets the flag; a still picture leaves it false.
  playing = picture_.IsPlaying();
  return true;
}

void PictureAnimation::StopAnimation() {
  picture_.StopPicture();
  picture_.UnloadPicture();
  picture_.hide();
}

void PictureAnimation::SetPlaybackSpeed(int speed) {
  picture_.SetPlaybackSpeed(speed);
}

}  // namespace sonavi::ui
