/*
 * Composes animation frames one after another onto a single pixel surface and undoes each as its
 * disposal asks. Load prepares the frames, the surface and the save buffer; then ShowFrame draws
 * the frame at current_, and Advance disposes of it before moving on, wrapping to frame 0 on a
 * cleared surface. Drawing and undoing share Clip, so both touch the same area.
 */
#include "graphics/animation_player.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace sonavi::graphics {

int FrameWaitMs(int delay, int speed) {
  if (delay <= kShortFrameDelay) return kShortFrameMs;
  const long long s = std::clamp(speed, kMinPlaybackSpeed, kMaxPlaybackSpeed);
  // Widened so the product cannot overflow before the cap. Delay 7 at speed 10 waits 70 ms, while
  // delay 4 has already returned 100 ms, so a longer delay can give a shorter wait.
  const long long ms = static_cast<long long>(delay) * s;
  return static_cast<int>(std::min<long long>(ms, std::numeric_limits<int>::max()));
}

void AnimationPlayer::Clear() {
  width_ = height_ = 0;
  frames_.clear();
  surface_.clear();
  saved_.clear();
  hasSaved_ = false;
  current_ = 0;
  loops_ = 0;
}

void AnimationPlayer::Load(int screenWidth, int screenHeight, std::uint32_t background,
                           std::vector<AnimationFrame> frames) {
  Clear();
  if (screenWidth < 1 || screenHeight < 1) return;
  width_ = screenWidth;
  height_ = screenHeight;
  background_ = background;
  frames_ = std::move(frames);
  std::size_t savedCapacity = 0;
  for (AnimationFrame& f : frames_) {
    const bool sized =
        f.width > 0 && f.height > 0 &&
        f.pixels.size() == static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height);
    if (!sized) {
      f.hasPicture = false;
      f.pixels.clear();
    }
    // One area is saved at a time, so the largest clipped one sets the capacity. Clip reads width_
    // and height_, which must be set by now.
    if (f.hasPicture && f.disposal == 3) {
      const Rect r = Clip(f);
      if (!r.Empty()) {
        savedCapacity = std::max(savedCapacity, static_cast<std::size_t>(r.x1 - r.x0) * (r.y1 - r.y0));
      }
    }
  }
  surface_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background_);
  saved_.reserve(savedCapacity);
}

AnimationPlayer::Rect AnimationPlayer::Clip(const AnimationFrame& f) const {
  Rect r;
  r.x0 = std::clamp(f.left, 0, width_);
  r.y0 = std::clamp(f.top, 0, height_);
  // The sum is 64-bit because left + width may pass the int range. Left -5 and width 20 on a
  // surface 10 wide give x0 0 and x1 10.
  r.x1 = static_cast<int>(std::clamp<long long>(static_cast<long long>(f.left) + f.width, 0, width_));
  r.y1 = static_cast<int>(std::clamp<long long>(static_cast<long long>(f.top) + f.height, 0, height_));
  return r;
}

void AnimationPlayer::FillRect(const Rect& r, std::uint32_t colour) {
  for (int y = r.y0; y < r.y1; ++y) {
    auto row = surface_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    std::fill(row + r.x0, row + r.x1, colour);
  }
}

void AnimationPlayer::Fill(std::uint32_t colour) {
  std::fill(surface_.begin(), surface_.end(), colour);
}

void AnimationPlayer::RestoreSaved() {
  // Nothing was saved for a disposal-3 frame without a picture or wholly off the surface, so
  // disposing of it changes nothing.
  if (!hasSaved_) return;
  const int w = savedRect_.x1 - savedRect_.x0;
  for (int y = savedRect_.y0; y < savedRect_.y1; ++y) {
    const auto from = saved_.begin() + static_cast<std::ptrdiff_t>(y - savedRect_.y0) * w;
    std::copy(from, from + w, surface_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + savedRect_.x0);
  }
  hasSaved_ = false;
  saved_.clear();
}

void AnimationPlayer::Dispose() {
  if (frames_.empty()) return;
  const AnimationFrame& f = frames_[current_];
  if (f.disposal == 2) {
    FillRect(Clip(f), background_);
  } else if (f.disposal == 3) {
    RestoreSaved();
  }
}

// Without this, restarting on a disposal-3 frame that is still drawn would make ShowFrame save
// that frame's own pixels as the area beneath it.
void AnimationPlayer::Begin() {
  Dispose();
}

bool AnimationPlayer::ShowFrame() {
  if (frames_.empty()) return false;
  const AnimationFrame& f = frames_[current_];
  if (!f.hasPicture) return false;
  const Rect r = Clip(f);
  if (f.disposal == 3 && !r.Empty()) {
    // Within the capacity reserved at load: no allocation.
    saved_.clear();
    for (int y = r.y0; y < r.y1; ++y) {
      const auto row = surface_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
      saved_.insert(saved_.end(), row + r.x0, row + r.x1);
    }
    savedRect_ = r;
    hasSaved_ = true;
  }
  for (int y = r.y0; y < r.y1; ++y) {
    // Skips the source pixels that Clip cut off: with left -5, drawing starts at column 5 of the
    // frame's row.
    const std::uint32_t* from =
        f.pixels.data() + static_cast<std::size_t>(y - f.top) * f.width + (r.x0 - f.left);
    std::uint32_t* to = surface_.data() + static_cast<std::size_t>(y) * width_ + r.x0;
    for (int x = r.x0; x < r.x1; ++x, ++from, ++to) {
      if ((*from >> 24) != 0) *to = *from | 0xFF000000u;
    }
  }
  return true;
}

int AnimationPlayer::FrameWaitMs(int speed) const {
  if (frames_.empty()) return kShortFrameMs;
  return graphics::FrameWaitMs(frames_[current_].delay, speed);
}

void AnimationPlayer::Advance() {
  if (frames_.empty()) return;
  Dispose();
  if (++current_ >= frames_.size()) {
    current_ = 0;
    ++loops_;
    Fill(background_);
    hasSaved_ = false;
  }
}

}  // namespace sonavi::graphics
