#pragma once

// Playback of a GIF animation on a plain pixel surface: the frame order, the
// frame waits, the disposal methods, the clearing at the end of each loop
// and the playback speed. The player owns no clock and no thread: the
// animated picture control drives it, one frame at a time, and waits the
// time it is told between frames. Nothing allocates once a player is loaded.
//
// One pass of the control's thread:
//   player.Begin();
//   while (!exit) {
//     if (player.ShowFrame()) publish(player.Surface());
//     wait(player.FrameWaitMs(speed));   // woken early by a stop
//     if (exit) break;
//     player.Advance();
//   }

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonavi::graphics {

// Milliseconds per hundredth of a second of frame delay: 10 plays a file at
// its nominal speed, larger is slower.
inline constexpr int kDefaultPlaybackSpeed = 10;
inline constexpr int kMinPlaybackSpeed = 1;
inline constexpr int kMaxPlaybackSpeed = 1000;
// Delays of at most this many hundredths (and frames without a control
// extension) play for kShortFrameMs whatever the speed.
inline constexpr int kShortFrameDelay = 4;
inline constexpr int kShortFrameMs = 100;

// One decoded frame. Pixels are 0xAARRGGBB, rows top-down; alpha 0 is
// transparent (the surface shows through), anything else is drawn opaque.
struct AnimationFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = -1;    // hundredths of a second; -1 without a control extension
  int disposal = 0;  // 2: background after; 3: previous contents after
  bool hasPicture = true;
  std::vector<std::uint32_t> pixels;  // width * height
};

// The wait after a frame with this delay at this playback speed.
int FrameWaitMs(int delay, int speed);

class AnimationPlayer {
 public:
  // Takes the frames and sizes the surface (filled with `background`). A
  // frame whose pixel count is not width * height is kept without a picture.
  // Sides below 1 give an empty player.
  void Load(int screenWidth, int screenHeight, std::uint32_t background, std::vector<AnimationFrame> frames);
  void Clear();

  // The colour of disposal 2 and of the clearing after the last frame.
  void SetBackground(std::uint32_t colour) { background_ = colour; }
  std::uint32_t Background() const { return background_; }
  // Fills the whole surface (the first fill, before any frame).
  void Fill(std::uint32_t colour);

  // Before the loop: the current frame's disposal is carried out, so that
  // drawing again starts from a clean area.
  void Begin();
  // Draws the current frame (saving the area under it first for disposal 3).
  // False when it has no picture: nothing changed.
  bool ShowFrame();
  // The wait after the current frame.
  int FrameWaitMs(int speed) const;
  // Disposes of the current frame and moves to the next; after the last the
  // surface is cleared to the background and frame 0 follows.
  void Advance();

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t FrameCount() const { return frames_.size(); }
  std::size_t CurrentFrame() const { return current_; }
  const AnimationFrame& Frame(std::size_t i) const { return frames_[i]; }
  const std::vector<std::uint32_t>& Surface() const { return surface_; }
  std::uint32_t At(int x, int y) const { return surface_[static_cast<std::size_t>(y) * width_ + x]; }
  // The loops completed since Load.
  std::uint64_t Loops() const { return loops_; }

 private:
  struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // clipped to the surface
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
  };
  Rect Clip(const AnimationFrame& frame) const;
  void FillRect(const Rect& r, std::uint32_t colour);
  void Dispose();
  void RestoreSaved();

  int width_ = 0;
  int height_ = 0;
  std::uint32_t background_ = 0xFFFFFFFFu;
  std::vector<AnimationFrame> frames_;
  std::vector<std::uint32_t> surface_;
  std::vector<std::uint32_t> saved_;  // area under a disposal-3 frame, capacity reserved at load
  Rect savedRect_;
  bool hasSaved_ = false;
  std::size_t current_ = 0;
  std::uint64_t loops_ = 0;
};

}  // namespace sonavi::graphics
