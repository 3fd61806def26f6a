/*
 * Feeds the picture control small GIF fixtures, stills and damaged data, and checks the decoded
 * frames, the composed image and the life of the playing thread. Loading prepares a picture,
 * DrawPicture shows it and starts the thread if it is animated, StopPicture ends the thread but
 * leaves the control counted as playing, and UnloadPicture ends both. The thread keeps its own
 * time, so the playing tests wait on FramesPublished through WaitFor, and the composed image is
 * compared with the player only after a stop.
 */
#include "textbook/picture_ex.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "course_assets.h"
#include "gif_file.h"

namespace sonavi::ui {
namespace {

// Alpha comes first and is full, so these compare directly with what QImage::pixel returns.
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kYellow = 0xFFFFFF00u;
// Differs from the four frame colours above, so a magenta pixel shows that the background is
// visible there.
constexpr QRgb kMagenta = 0xFFFF00FFu;  // the window background in these tests

// The map is built on the first call and kept. An unknown name throws from at(), which fails the
// test. The returned array holds its own copy of the bytes, so callers may cut and extend it.
QByteArray Fixture(const std::string& name) {
  static const std::map<std::string, assets::Bytes> all = [] {
    std::map<std::string, assets::Bytes> m;
    for (const assets::GifFixture& f : assets::GifFixtures()) m[f.name] = f.bytes;
    return m;
  }();
  const assets::Bytes& b = all.at(name);
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// Runs the event loop until `done` holds; false after 10 s.
bool WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tested before the clock, so one that already holds returns at once without
  // running any events. Otherwise events are processed on each turn, which lets queued repaints
  // run while a test waits for the thread.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  return true;
}

// Describes a frame as stored in the file: its own rectangle on the screen, not the composed
// picture. Delays are in hundredths of a second as in the GIF format; the no_control fixture,
// whose frames set neither value, expects delay -1 and disposal 0.
struct FrameExpect {
  int left, top, width, height, delay, disposal;
  QRgb topLeft;  // the decoded frame's own pixel (0, 0)
};

TEST(CPictureEx, GifFramesDecodeAsTheirOwnPixels) {
  struct Case {
    std::string fixture;
    std::vector<FrameExpect> frames;
  };
  const std::vector<Case> cases = {
      {"delays",
       {{0, 0, 8, 6, 0, 1, kRed},
        {0, 0, 8, 6, 4, 1, kGreen},
        {0, 0, 8, 6, 5, 1, kBlue},
        {0, 0, 8, 6, 20, 1, kYellow}}},
      {"disposal2", {{0, 0, 8, 6, 10, 1, kRed}, {2, 1, 3, 3, 10, 2, kBlue}, {6, 4, 1, 1, 10, 1, kGreen}}},
      {"disposal3", {{0, 0, 8, 6, 10, 1, kRed}, {2, 1, 3, 3, 10, 3, kBlue}, {6, 4, 1, 1, 10, 1, kGreen}}},
      {"no_control", {{0, 0, 8, 6, -1, 0, kRed}, {4, 0, 4, 6, -1, 0, kBlue}}},
      {"transparent", {{0, 0, 8, 6, 10, 1, kBlue}, {1, 1, 3, 3, 10, 1, kYellow}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadPictureData(Fixture(c.fixture)));
    EXPECT_TRUE(picture.IsAnimatedPicture());
    EXPECT_EQ(picture.PictureSize(), QSize(8, 6));
    EXPECT_EQ(picture.size(), QSize(8, 6));
    const graphics::AnimationPlayer& player = picture.Player();
    // Asserts rather than expects, because the loop indexes both lists by the expected count. The
    // pixel count below is asserted for the same reason before pixels[0] is read.
    ASSERT_EQ(player.FrameCount(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const graphics::AnimationFrame& f = player.Frame(i);
      const FrameExpect& e = c.frames[i];
      EXPECT_EQ(f.left, e.left) << i;
      EXPECT_EQ(f.top, e.top) << i;
      EXPECT_EQ(f.width, e.width) << i;
      EXPECT_EQ(f.height, e.height) << i;
      EXPECT_EQ(f.delay, e.delay) << i;
      EXPECT_EQ(f.disposal, e.disposal) << i;
      ASSERT_EQ(f.pixels.size(), static_cast<std::size_t>(e.width * e.height)) << i;
      EXPECT_EQ(f.pixels[0], e.topLeft) << i;
    }
  }
  // The transparent centre of the ring decodes with alpha 0.
  CPictureEx ring;
  ASSERT_TRUE(ring.LoadPictureData(Fixture("transparent")));
  // The frame is 3 x 3, so index 4 is row 1, column 1 (1 * 3 + 1). The shift leaves the alpha byte
  // alone.
  EXPECT_EQ(ring.Player().Frame(1).pixels[4] >> 24, 0u);
}

TEST(CPictureEx, OneImageIsStillAndNeverPlays) {
  CPictureEx picture;
  // Set before the load, because loading already fills the prepared image with it, as the magenta
  // pixel before DrawPicture shows.
  picture.SetBackgroundColour(QColor::fromRgb(kMagenta));
  ASSERT_TRUE(picture.LoadPictureData(Fixture("single")));
  EXPECT_FALSE(picture.IsAnimatedPicture());
  EXPECT_EQ(picture.PictureSize(), QSize(8, 6));
  // The colour named in the file is only reported. The prepared image takes the control's own
  // background, not this blue.
  EXPECT_EQ(picture.FileBackgroundColour(), QColor::fromRgb(kBlue));
  EXPECT_EQ(picture.ShownImage().pixel(3, 3), kMagenta);  // prepared, not drawn yet
  picture.DrawPicture();
  EXPECT_FALSE(picture.IsPlaying());
  EXPECT_FALSE(picture.IsThreadRunning());
  EXPECT_EQ(picture.ShownImage().pixel(0, 0), kGreen);
  EXPECT_EQ(picture.ShownImage().pixel(7, 5), kGreen);
}

// Played through the thread at 10 ms a frame; after the stop, the image shown
// is the player's surface, which is what the current frame must look like.
TEST(CPictureEx, PlayingComposesDisposalsAndLoops) {
  struct Case {
    std::string fixture;
    // One check for each frame, in file order. The stop can land on any frame, so the test picks
    // the check by the player's current frame, and the list's size doubles as the frame count.
    std::vector<std::function<void(const QImage&)>> byFrame;
  };
  auto solid = [](QRgb c) {
    return [c](const QImage& im) {
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(im.pixel(x, y), c) << x << "," << y;
    };
  };
  const std::vector<Case> cases = {
      {"disposal2",
       {solid(kRed),
        [](const QImage& im) {
          EXPECT_EQ(im.pixel(3, 2), kBlue);
          EXPECT_EQ(im.pixel(1, 2), kRed);
        },
        [](const QImage& im) {
          // The blue square covers x 2 to 4 and y 1 to 3, so (3, 2) is its centre. Disposal 2
          // clears it before the third frame is drawn, while red stays outside it.
          EXPECT_EQ(im.pixel(3, 2), kMagenta);  // the square went back to the background
          EXPECT_EQ(im.pixel(6, 4), kGreen);
          EXPECT_EQ(im.pixel(0, 0), kRed);
        }}},
      {"disposal3",
       {solid(kRed), [](const QImage& im) { EXPECT_EQ(im.pixel(3, 2), kBlue); },
        [](const QImage& im) {
          EXPECT_EQ(im.pixel(3, 2), kRed);  // what was under the square
          EXPECT_EQ(im.pixel(6, 4), kGreen);
        }}},
      {"no_control",
       {solid(kRed),
        [](const QImage& im) {
          // The second frame covers only x 4 to 7, so column 0 keeps the red of the first and
          // column 5 turns blue.
          EXPECT_EQ(im.pixel(0, 0), kRed);
          EXPECT_EQ(im.pixel(5, 0), kBlue);
        }}},
      {"transparent",
       {solid(kBlue),
        [](const QImage& im) {
          EXPECT_EQ(im.pixel(1, 1), kYellow);
          EXPECT_EQ(im.pixel(2, 2), kBlue);  // through the hole
        }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    CPictureEx picture;
    picture.SetBackgroundColour(QColor::fromRgb(kMagenta));
    ASSERT_TRUE(picture.LoadPictureData(Fixture(c.fixture)));
    picture.SetPlaybackSpeed(1);
    picture.DrawPicture();
    EXPECT_TRUE(picture.IsPlaying());
    // Two loops and more; no_control's frames take 100 ms each.
    ASSERT_TRUE(WaitFor([&] { return picture.FramesPublished() >= 2 * c.byFrame.size() + 1; }));
    // Stops before comparing, since a running thread could move the player on between reading the
    // image and reading the player. A stop is not an unload: the thread is gone, yet IsPlaying
    // stays true.
    picture.StopPicture();
    EXPECT_FALSE(picture.IsThreadRunning());
    EXPECT_TRUE(picture.IsPlaying());
    const graphics::AnimationPlayer& player = picture.Player();
    // A fixture of three frames was waited on for 2 * 3 + 1 = 7 publications, which takes the
    // player past its last frame at least once.
    EXPECT_GE(player.Loops(), 1u);
    const QImage shown = picture.ShownImage();
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(shown.pixel(x, y), player.At(x, y)) << x << "," << y;
    }
    c.byFrame[player.CurrentFrame()](shown);
    // The queued repaint draws it.
    QCoreApplication::processEvents();
    EXPECT_EQ(picture.grab().toImage().pixel(0, 0), shown.pixel(0, 0));
  }
}

TEST(CPictureEx, StopWakesALongFrameWaitAndDrawingAgainRestarts) {
  CPictureEx picture;
  ASSERT_TRUE(picture.LoadPictureData(Fixture("slow")));  // 600 s a frame
  picture.DrawPicture();
  ASSERT_TRUE(WaitFor([&] { return picture.FramesPublished() >= 1; }));
  picture.StopPicture();  // would hang for ten minutes if the wait were not woken
  EXPECT_FALSE(picture.IsThreadRunning());
  // Waking the wait must end the thread without moving on to the next frame, so the count is still
  // 1 and the current frame still 0.
  EXPECT_EQ(picture.FramesPublished(), 1u);
  EXPECT_EQ(picture.Player().CurrentFrame(), 0u);
  EXPECT_EQ(picture.ShownImage().pixel(4, 4), kRed);
  picture.DrawPicture();
  // The count carries on across the stop. A restart that began again from zero would need the full
  // 600 s to reach 2, and WaitFor would give up first.
  ASSERT_TRUE(WaitFor([&] { return picture.FramesPublished() >= 2; }));
  EXPECT_EQ(picture.Player().Loops(), 0u);
  picture.UnloadPicture();
  EXPECT_FALSE(picture.IsPlaying());
  EXPECT_FALSE(picture.IsLoaded());
  EXPECT_FALSE(picture.IsThreadRunning());
}

TEST(CPictureEx, ThousandStartStopCycles) {
  auto picture = std::make_unique<CPictureEx>();
  ASSERT_TRUE(picture->LoadPictureData(Fixture("delays")));
  for (int i = 0; i < 1000; ++i) {
    // Speeds run from 1 to 20. With the occasional yield and event run below, the stop meets the
    // thread at varying points: barely started, waiting in a frame, or with repaints queued.
    picture->SetPlaybackSpeed(1 + i % 20);
    picture->DrawPicture();
    if (i % 7 == 0) QThread::yieldCurrentThread();
    if (i % 50 == 0) QCoreApplication::processEvents();
    picture->StopPicture();
    ASSERT_FALSE(picture->IsThreadRunning());
  }
  EXPECT_TRUE(picture->IsPlaying());
  // Loading again, unloading and destroying while the thread runs all join it.
  picture->DrawPicture();
  ASSERT_TRUE(picture->LoadPictureData(Fixture("disposal2")));
  EXPECT_FALSE(picture->IsPlaying());
  picture->DrawPicture();
  picture->UnloadPicture();
  ASSERT_TRUE(picture->LoadPictureData(Fixture("disposal3")));
  picture->DrawPicture();
  picture.reset();
  QCoreApplication::processEvents();  // a repaint queued for the gone control is dropped
}

TEST(CPictureEx, TheCourseAnimationsLoadFrameByFrame) {
  struct Case {
    const char* path;
    QSize size;
    std::size_t frames;
  };
  const Case cases[] = {
      {"Html/h_bat.gif", QSize(assets::kBatAnimationSize.width, assets::kBatAnimationSize.height),
       static_cast<std::size_t>(assets::kBatAnimationFrames)},
      {"Html/h_vonkarman.gif", QSize(assets::kVortexAnimationSize.width, assets::kVortexAnimationSize.height),
       static_cast<std::size_t>(assets::kVortexAnimationFrames)},
  };
  const std::vector<assets::AssetFile> files = assets::BuildCourseAssets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto file =
        std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.path == c.path; });
    // Asserted because the iterator is dereferenced to load the bytes.
    ASSERT_NE(file, files.end());
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadPictureData(QByteArray(reinterpret_cast<const char*>(file->bytes.data()),
                                                   static_cast<qsizetype>(file->bytes.size()))));
    EXPECT_TRUE(picture.IsAnimatedPicture());
    EXPECT_EQ(picture.PictureSize(), c.size);
    EXPECT_EQ(picture.Player().FrameCount(), c.frames);
  }
}

TEST(CPictureEx, BmpAndJpegAreStills) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage source(30, 20, QImage::Format_RGB32);
  source.fill(QColor(40, 120, 200));
  for (const char* format : {"BMP", "JPEG"}) {
    SCOPED_TRACE(format);
    const QString path = dir.filePath(QString("still.") + format);
    ASSERT_TRUE(source.save(path, format));
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadPictureFile(path));
    EXPECT_FALSE(picture.IsAnimatedPicture());
    EXPECT_EQ(picture.PictureSize(), QSize(30, 20));
    picture.DrawPicture();
    EXPECT_FALSE(picture.IsPlaying());
    const QColor c = picture.ShownImage().pixelColor(15, 10);
    // JPEG is lossy, so each channel may be off by up to 6; the BMP passes through the same check.
    EXPECT_NEAR(c.red(), 40, 6);
    EXPECT_NEAR(c.green(), 120, 6);
    EXPECT_NEAR(c.blue(), 200, 6);
  }
}

TEST(CPictureEx, BadFilesLeaveTheControlEmpty) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Builds a tiny GIF by hand. Width and height are stored low byte first, so 5000 becomes 0x88
  // 0x13. With image false the file goes straight from its header to the closing 0x3B.
  auto gif = [](int width, int height, bool image) {
    QByteArray b("GIF89a");
    b.append(char(width & 0xFF))
        .append(char(width >> 8))
        .append(char(height & 0xFF))
        .append(char(height >> 8));
    b.append(char(0)).append(char(0)).append(char(0));
    if (image) {
      // The length is given because the data contains zero bytes; without it the append would stop
      // at the first one.
      b.append("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    }
    b.append(char(0x3B));
    return b;
  };
  QByteArray manyFrames = Fixture("delays");
  // Removes the closing 0x3B so that more frames can follow; it is put back after the loop.
  manyFrames.chop(1);
  // Skips the 13 + 768 bytes in front of the frame and drops the closing byte, leaving one frame
  // that can be repeated. mid returns less than 1200 bytes if the data ends sooner.
  const QByteArray oneFrame = Fixture("single").mid(13 + 768, 1200).chopped(1);
  // Added to the four frames already in the fixture, this makes 2005.
  for (int i = 0; i < 2001; ++i) manyFrames.append(oneFrame);
  manyFrames.append(char(0x3B));
  const std::vector<std::pair<std::string, QByteArray>> cases = {
      {"empty", QByteArray()},
      {"text", QByteArray("not a picture at all")},
      {"GIF without an image", gif(4, 4, false)},
      {"GIF screen above 4096", gif(5000, 4, true)},
      {"GIF of 2000 frames and more", manyFrames},
      {"cut inside the first frame", Fixture("delays").left(13 + 768 + 19 + 8 + 12)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    CPictureEx picture;
    // A good animation goes in first, so the checks below prove that a failed load clears the
    // earlier picture instead of leaving it in place.
    ASSERT_TRUE(picture.LoadPictureData(Fixture("delays")));
    EXPECT_FALSE(picture.LoadPictureData(bytes));
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_FALSE(picture.IsAnimatedPicture());
    EXPECT_TRUE(picture.PictureSize().isEmpty());
    picture.DrawPicture();  // nothing to draw, nothing started
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_FALSE(picture.IsThreadRunning());
  }
  CPictureEx picture;
  EXPECT_FALSE(picture.LoadPictureFile(dir.filePath("missing.gif")));
  EXPECT_FALSE(picture.LoadPictureFile(dir.path()));  // a directory
  // A good 1 x 1 GIF loads (the hand-made image data above is sound).
  EXPECT_TRUE(picture.LoadPictureData(gif(1, 1, true)));
}

}  // namespace
}  // namespace sonavi::ui
