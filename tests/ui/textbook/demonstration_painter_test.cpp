#include "textbook/demonstration_painter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

namespace sonavi::ui {
namespace {

using sim::DemonstrationFrame;

DemonstrationFrame PulsedWaveFrame() {
  DemonstrationFrame f;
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
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintDemonstrationFrame(p, f, picture, QBrush(QColor(200, 200, 200)), QRect(0, 0, width, 300));
  p.end();
  return image;
}

QColor At(const QImage& image, int x, int y) {
  const qreal r = image.devicePixelRatio();
  return image.pixelColor(static_cast<int>(x * r), static_cast<int>(y * r));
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
  f.part = {140, 178, 192, 24, 0};
  f.AddDot(150, 189, 0xFF9020);
  const QImage image = Paint(f, picture, 1.0);
  EXPECT_EQ(At(image, 2 + 150, 38 + 189), QColor(0xFF, 0x90, 0x20));
  EXPECT_EQ(At(image, 2 + 200, 38 + 180), QColor(90, 20, 20));  // inside the band
  EXPECT_EQ(At(image, 2 + 100, 38 + 100), QColor(Qt::white));   // outside: untouched
  // The demonstration's own picture did not load: an older one is not shown.
  f.pictureMissing = true;
  EXPECT_EQ(At(Paint(f, picture, 1.0), 2 + 200, 38 + 180), QColor(200, 200, 200));
}

TEST(DemonstrationPainter, ANarrowWindowClipsAndNoFrameDrawsNothing) {
  const QImage narrow = Paint(PulsedWaveFrame(), QImage(), 1.0, 100);
  EXPECT_EQ(narrow.width(), 100);
  DemonstrationFrame none;
  const QImage blank = Paint(none, QImage(), 1.0);
  EXPECT_EQ(At(blank, 132, 166), QColor(Qt::white));
}

}  // namespace
}  // namespace sonavi::ui
