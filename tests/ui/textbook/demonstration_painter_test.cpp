/*
 * Paints hand-built demonstration frames into an image and reads single pixels back, so the
 * painter is checked by colour and needs no stored reference pictures. PulsedWaveFrame and
 * SpriteOnly fill a frame, Paint runs the painter over a white image that is 20 rows taller than
 * the painted area, and At turns frame coordinates into device pixels. A pixel still white was not
 * painted, and the grey brush (200, 200, 200) marks where the background stood in for a picture.
 */
#include "textbook/demonstration_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include <QColor>
#include <QImage>
#include <QPainter>

namespace sonavi::ui {
namespace {

using sim::DemonstrationFrame;

DemonstrationFrame PulsedWaveFrame() {
  DemonstrationFrame f;
  // The origin is 0, 0, so item coordinates are also image coordinates here; the angle tests use
  // 2, 38 and have to add it to each probe.
  f.Clear(DemonstrationFrame::Kind::kPulsedWave, 0, 0);
  f.wholePicture = true;
  f.AddFill(21, 41, 500, 200, 0x101820);
  f.AddDisc(132, 166, 8, 0xFFFFFF, 0xFF8040);
  f.AddLine(60, 150, 60, 180, 0x00E0FF);
  f.AddDot(300, 100, 0xFF9020);
  f.sprite = true;
  f.spriteX = 2;
  f.spriteY = 159;
  return f;
}

// Paints at a device pixel ratio and reads back in frame pixels.
QImage Paint(const DemonstrationFrame& f, const QImage& picture, qreal ratio, int width = 600) {
  QImage image(static_cast<int>(width * ratio), static_cast<int>(320 * ratio), QImage::Format_ARGB32);
  // Has to be set before the painter opens on the image: the painter then works in frame pixels,
  // and at ratio 2 each one covers 2 x 2 device pixels.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintDemonstrationFrame(p, f, picture, QBrush(QColor(200, 200, 200)), QRect(0, 0, width, 300));
  // Ends the painting before the return, so the image is not handed over with a painter still
  // active on it.
  p.end();
  return image;
}

// At ratio 2 the frame pixel (132, 166) is read at device pixel (264, 332), the top left of its
// four.
QColor At(const QImage& image, int x, int y) {
  const qreal r = image.devicePixelRatio();
  return image.pixelColor(static_cast<int>(x * r), static_cast<int>(y * r));
}

QImage Solid(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Has no fill and asks for no picture, so all around the sprite stays white and its exact bounds
// can be tested.
DemonstrationFrame SpriteOnly() {
  DemonstrationFrame f;
  f.Clear(DemonstrationFrame::Kind::kPulsedWave, 0, 0);
  f.sprite = true;
  f.spriteX = 2;
  f.spriteY = 159;
  return f;
}

TEST(DemonstrationPainter, DrawsTheFrameAtBothRatiosOverTheBackgroundWhenThePictureIsMissing) {
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QImage image = Paint(PulsedWaveFrame(), QImage(), ratio);
    EXPECT_EQ(At(image, 132, 166), QColor(0xFF, 0x80, 0x40));  // the object's fill
    EXPECT_EQ(At(image, 60, 165), QColor(0x00, 0xE0, 0xFF));   // a wavefront
    EXPECT_EQ(At(image, 300, 100), QColor(0xFF, 0x90, 0x20));  // a dot
    EXPECT_EQ(At(image, 100, 100), QColor(0x10, 0x18, 0x20));  // the dark field
    EXPECT_EQ(At(image, 8, 50), QColor(200, 200, 200));        // no picture: the background
    EXPECT_EQ(At(image, 100, 310), QColor(Qt::white));         // clipped below the area
  }
}

TEST(DemonstrationPainter, AnglePartsComeFromTheAreaPictureAtItsOrigin) {
  QImage picture(560, 256, QImage::Format_RGB32);
  picture.fill(QColor(90, 20, 20));
  DemonstrationFrame f;
  f.Clear(DemonstrationFrame::Kind::kAngle, 2, 38);
  f.picturePart = true;
  // Read as left, top, width and height, the band covers x 140 to 331 and y 178 to 201 before the
  // origin is added, so it holds both the dot at (150, 189) and the probe at (200, 180).
  f.part = {140, 178, 192, 24, 0};
  f.AddDot(150, 189, 0xFF9020);
  const QImage image = Paint(f, picture, 1.0);
  EXPECT_EQ(At(image, 2 + 150, 38 + 189), QColor(0xFF, 0x90, 0x20));
  EXPECT_EQ(At(image, 2 + 200, 38 + 180), QColor(90, 20, 20));  // inside the band
  EXPECT_EQ(At(image, 2 + 100, 38 + 100), QColor(Qt::white));   // outside: untouched
  // The demonstration's own picture did not load: an older one is not shown.
  f.pictureMissing = true;
  // The same probe as above now shows the brush, although a valid picture is still passed in: the
  // flag wins over the picture.
  EXPECT_EQ(At(Paint(f, picture, 1.0), 2 + 200, 38 + 180), QColor(200, 200, 200));
}

TEST(DemonstrationPainter, TheTransducerIsTheSpriteForTheRatioOrItsOwnDrawing) {
  const QColor one(10, 200, 30), two(200, 30, 160);
  struct Case {
    const char* name;
    bool hasOne, hasTwo;
    qreal ratio;
    QColor expected;  // at every pixel of the sprite; invalid: the drawing
  };
  const Case cases[] = {
      {"1x at ratio 1", true, true, 1.0, one},         {"2x at ratio 2", true, true, 2.0, two},
      {"1x scaled at ratio 2", true, false, 2.0, one}, {"2x scaled at ratio 1", false, true, 1.0, two},
      {"none: drawn", false, false, 1.0, QColor()},
  };
  // Paint passes no sprite, so this is the painter's own drawing, the reference for the last case.
  const QImage drawn = Paint(SpriteOnly(), QImage(), 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemonstrationSprite sprite;
    if (c.hasOne) sprite.one = Solid(18, 14, one);
    if (c.hasTwo) sprite.two = Solid(36, 28, two);
    QImage image(static_cast<int>(600 * c.ratio), static_cast<int>(320 * c.ratio), QImage::Format_ARGB32);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintDemonstrationFrame(p, SpriteOnly(), QImage(), QBrush(QColor(200, 200, 200)), QRect(0, 0, 600, 300),
                            sprite);
    p.end();
    if (!c.expected.isValid()) {
      // Whole images can be compared only because this case runs at ratio 1, the ratio of the
      // reference.
      EXPECT_EQ(image, drawn);
      continue;
    }
    // Every device pixel of the 18 x 14 frame pixels at (2, 159), none beyond.
    const int r = static_cast<int>(c.ratio);
    // At ratio 2 this covers rows 318 to 345 and columns 4 to 39. The exact match also fails if
    // scaling blends the sprite's edge with the white around it.
    for (int y = 159 * r; y < (159 + 14) * r; ++y)
      for (int x = 2 * r; x < (2 + 18) * r; ++x)
        ASSERT_EQ(image.pixelColor(x, y), c.expected) << x << "," << y;
    // Column 20 is the first to the right of the sprite (2 + 18), and row 173 below is the first
    // under it (159 + 14).
    EXPECT_EQ(image.pixelColor(20 * r, 165 * r), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5 * r, 173 * r), QColor(Qt::white));
  }
  // The drawn transducer: its cyan face on the housing's right.
  EXPECT_EQ(At(drawn, 2 + 15, 159 + 6), QColor(0, 200, 230));
}

TEST(DemonstrationPainter, LoadsTheSpriteFilesFromTheIconFolder) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "sonavi-demonstration-sprite-test" / "icons";
  std::filesystem::create_directories(folder / "demonstration");
  Solid(18, 14, Qt::red).save(QString::fromStdString((folder / "demonstration" / "transducer.png").string()));
  // The folder has a fixed name, so a run that broke off could have left this file behind, and the
  // isNull check on the double-size image would fail.
  std::filesystem::remove(folder / "demonstration" / "transducer@2x.png");
  const DemonstrationSprite loaded = LoadDemonstrationSprite(folder);
  EXPECT_EQ(loaded.one.size(), QSize(18, 14));
  EXPECT_TRUE(loaded.two.isNull());
  EXPECT_TRUE(LoadDemonstrationSprite(folder / "missing").one.isNull());
  EXPECT_TRUE(LoadDemonstrationSprite({}).one.isNull());
  std::filesystem::remove_all(folder.parent_path());
}

TEST(DemonstrationPainter, ANarrowWindowClipsAndNoFrameDrawsNothing) {
  const QImage narrow = Paint(PulsedWaveFrame(), QImage(), 1.0, 100);
  EXPECT_EQ(narrow.width(), 100);
  // Never cleared to a kind, so the place where the pulsed wave has its disc must stay white.
  DemonstrationFrame none;
  const QImage blank = Paint(none, QImage(), 1.0);
  EXPECT_EQ(At(blank, 132, 166), QColor(Qt::white));
}

// The angle's caption at the beam's end lies past the right edge of the
// textbook's default width at small angles: it moves left to show whole,
// over its shadow; with room enough it stays where the frame puts it.
TEST(DemonstrationPainter, ACaptionPastTheRightEdgeMovesInToShowWhole) {
  DemonstrationFrame f;
  f.Clear(DemonstrationFrame::Kind::kAngle, 2, 38);
  f.AddText(454, 80, 0x00FFFF, "phi=30");
  // Returns the first and last column with pure cyan in rows 100 to 139, around the caption at 80
  // + 38 = 118. Blended glyph edges do not count. Without any cyan, last stays -1.
  const auto cyanColumns = [](const QImage& image) {
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 100; y < 140; ++y)
        if (image.pixelColor(x, y) == QColor(0x00, 0xFF, 0xFF))
          first = std::min(first, x), last = std::max(last, x);
    return std::pair{first, last};
  };
  // The caption's place is 2 + 454 = 456, which leaves 15 columns at width 471 and plenty at 600.
  for (const int width : {471, 600}) {
    SCOPED_TRACE(width);
    const QImage image = Paint(f, QImage(), 1.0, width);
    const auto [first, last] = cyanColumns(image);
    ASSERT_GE(last, 0) << "the caption shows";
    EXPECT_LT(last, width - 2);
    if (width == 600) {
      EXPECT_GE(first, 456);
    } else {
      EXPECT_LT(first, 456);
      EXPECT_GT(first, 400);
    }
    // The shadow: dark pixels beside the caption's.
    bool shadowed = false;
    // Pure cyan has a lightness of 127, and the grey and white are lighter still, so a value below
    // 100 can come only from the shadow.
    for (int x = first; x <= last && !shadowed; ++x)
      for (int y = 100; y < 140 && !shadowed; ++y) shadowed = image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(shadowed);
  }
}

}  // namespace
}  // namespace sonavi::ui
