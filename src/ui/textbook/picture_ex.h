#pragma once

// CPictureEx: the animated picture control (control 1256 of the textbook,
// and the demonstrations' animations). It shows a picture file; a GIF with
// several frames plays on a thread of its own.
//
// Loading: a GIF's blocks are walked by the engine (graphics/gif_file.h,
// which also refuses huge screens, thousands of frames and more than 16 M
// decoded pixels); each frame is cut out as a stand-alone single-image GIF
// whose screen is the frame's own size and decoded with Qt, which applies
// the GIF transparency, interlacing and local colour tables. A GIF with one
// image, and any other file Qt reads (BMP, JPEG, PNG), is a still picture.
//
// Playing: the thread drives an engine AnimationPlayer (order, waits,
// disposal 0..3, clearing at the end of each loop, playback speed) that
// composes into the thread's own pixel buffer. Each finished frame is copied
// under a mutex into the image that paintEvent draws, and a queued update is
// posted (at most one outstanding). The stop flag and the speed are atomics;
// a condition variable wakes the frame wait at once, so StopPicture returns
// within a few milliseconds and always joins the thread.
//
// How the textbook uses it (a child widget above the page area):
//   CPictureEx* picture = new CPictureEx(this);
//   picture->SetBackgroundColour(windowBackground);  // fill, disposal, loop clearing
//   if (picture->LoadPictureFile(folder + name)) {   // resizes to the picture
//     picture->move(pageArea.left() + 4, pageArea.top() + 4);
//     picture->show();
//     picture->DrawPicture();                        // plays or shows the still
//     running = picture->IsPlaying();
//   }
//   picture->SetPlaybackSpeed(s);                    // any time; read once a frame
//   picture->StopPicture();  picture->UnloadPicture();
// Every member is for the user-interface thread only.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "graphics/animation_player.h"

namespace sonavi::ui {

class CPictureEx : public QWidget {
 public:
  // Files above this size are refused (the file is read whole).
  static constexpr qint64 kMaxPictureFileBytes = qint64{64} << 20;

  explicit CPictureEx(QWidget* parent = nullptr);
  // Stops and joins the thread.
  ~CPictureEx() override;
  CPictureEx(const CPictureEx&) = delete;
  CPictureEx& operator=(const CPictureEx&) = delete;

  // Reads the whole file and loads it; false (and an empty control) when it
  // cannot be read or decoded.
  bool LoadPictureFile(const QString& path);
  // Unloads, then loads the bytes; the control is resized to the logical
  // screen (a GIF's header size, a still's pixel size). False leaves it empty.
  bool LoadPictureData(const QByteArray& bytes);
  // Animated: (re)starts the thread at the current frame and sets the playing
  // flag. Still: draws the picture at the logical screen size. Nothing while
  // nothing is loaded.
  void DrawPicture();
  // Ends the thread (the last frame stays shown); the playing flag keeps its
  // value until the next DrawPicture or UnloadPicture.
  void StopPicture();
  // Stops, releases every picture and resets the control to empty.
  void UnloadPicture();

  bool IsLoaded() const { return loaded_; }
  // A GIF with more than one decoded frame.
  bool IsAnimatedPicture() const { return isGif_ && player_.FrameCount() > 1; }
  // Set by DrawPicture when it started the animation.
  bool IsPlaying() const { return playing_; }
  // The thread exists (between DrawPicture and StopPicture).
  bool IsThreadRunning() const { return worker_.joinable(); }

  // Milliseconds per hundredth of a second of frame delay, 1..1000 (10 is
  // the file's own speed, larger is slower).
  void SetPlaybackSpeed(int speed);

  // The colour of the first fill, of disposal 2 and of the clearing after
  // each loop; the palette's window colour until set. Takes effect at the
  // next load, or at once while stopped.
  void SetBackgroundColour(const QColor& colour);

  // The logical screen size (empty when nothing is loaded).
  QSize PictureSize() const { return screen_; }
  // The GIF header's background colour (white without a global table).
  QColor FileBackgroundColour() const { return fileBackground_; }
  // The picture as shown now (a copy).
  QImage ShownImage() const;
  // Frames the thread has finished and published since the last load.
  std::uint64_t FramesPublished() const { return published_.load(std::memory_order_relaxed); }
  // The decoded frames (their pixels as Qt decoded them) and the player's
  // state; read them only while the thread is not running.
  const graphics::AnimationPlayer& Player() const { return player_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool LoadGif(const QByteArray& bytes);
  bool LoadStill(const QByteArray& bytes, QSize screen);
  void PrepareSurface(QSize size);
  void Run();
  void Publish();
  void PostUpdate();

  // Owned by the thread while it runs, by the user-interface thread otherwise.
  graphics::AnimationPlayer player_;
  std::thread worker_;

  mutable std::mutex mutex_;  // guards shown_ and the wake-up
  std::condition_variable wake_;
  QImage shown_;  // what paintEvent draws

  std::atomic<bool> exit_{false};
  std::atomic<int> speed_{graphics::kDefaultPlaybackSpeed};
  std::atomic<bool> updatePending_{false};
  std::atomic<std::uint64_t> published_{0};

  bool loaded_ = false;
  bool isGif_ = false;
  bool playing_ = false;
  QImage still_;
  QSize screen_;
  QColor background_;
  QColor fileBackground_{Qt::white};
};

}  // namespace sonavi::ui
