// The main view: the zoom that keeps a background picture on the screen, the
// start picture's place, what a missing picture does, the painted pixels at
// device pixel ratios 1 and 2.

#include <QPainter>

#include "app/menu_commands.h"
#include "app/sonavi_view.h"
#include "app_fixture.h"

namespace sonavi::ui {
namespace {

using testing::AppTest;
using testing::WritePicture;

TEST(FitZoom, ReducesThePictureToTheScreenEdges) {
  struct Case {
    int x, y, width, height, zoom, expected;
  };
  const Case cases[] = {
      {300, 0, 2000, 100, 1000, 362},     // (1024 - 300) x 1000 / 2000
      {300, 0, 500, 100, 1000, 1000},     // fits
      {0, 668, 100, 200, 1000, 500},      // bottom edge: (768 - 668) x 1000 / 200
      {0, 0, 2048, 1536, 1000, 500},      // right edge, then the bottom edge still fits
      {0, 0, 2048, 3072, 1000, 250},      // right edge, then bottom edge
      {1000, 0, 10, 10, 5000, 5000},      // 10 pixels or less are not reduced
      {1100, 0, 100, 10, 1000, 0},        // placed past the edge: not drawn, never mirrored
      {0, 0, 16384, 16384, 2000000, 46},  // no overflow of width x zoom
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSonaviView::FitZoom(c.x, c.y, c.width, c.height, c.zoom, 1024, 768), c.expected)
        << c.x << "," << c.y << " " << c.width << "x" << c.height << " zoom " << c.zoom;
  }
}

class ViewTest : public AppTest {
 protected:
  CSonaviView& View() { return app->View(); }
  // The view's drawing at a device pixel ratio.
  QImage Paint(qreal ratio) {
    View().resize(kScreenWidth, kScreenHeight - 100);
    QImage image(View().size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::red);
    QPainter painter(&image);
    View().Render(painter);
    return image;
  }
};

TEST_F(ViewTest, WidePictureIsShownAtTheReducedZoom) {
  WritePicture(ImageFolder() / "wide.bmp", 2000, 20, qRgb(0, 200, 0));
  View().ShowBackground("wide.bmp", 300, 10, 1000);
  EXPECT_EQ(View().BackgroundPicture().zoom, 362);
  const QImage image = Paint(1);
  EXPECT_EQ(image.pixel(301, 11), qRgb(0, 200, 0));
  EXPECT_EQ(image.pixel(1020, 11), qRgb(0, 200, 0));
  EXPECT_EQ(image.pixel(299, 11), qRgb(0, 0, 0));
}

TEST_F(ViewTest, MissingPictureKeepsThePreviousOne) {
  WritePicture(ImageFolder() / "z_doppler.bmp", 40, 50, qRgb(200, 180, 0));
  View().OnCommand(cmd::kPicture);
  EXPECT_EQ(View().BackgroundPicture().name, "z_doppler.bmp");
  EXPECT_EQ(View().BackgroundPicture().x, 300);
  EXPECT_EQ(View().BackgroundPicture().y, 280);
  View().ShowBackground("no_such_picture.bmp", 0, 0, 1000);
  View().ShowBackground("../Sonavi.ini", 0, 0, 1000);
  EXPECT_EQ(View().BackgroundPicture().name, "z_doppler.bmp");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ViewTest, StartPictureIsCentredUntilStartUp) {
  WritePicture(ImageFolder() / "z_start.bmp", 200, 100, qRgb(20, 40, 200));
  const QImage image = Paint(1);
  // ((1024 - 200) / 2, (768 - 100 - 100) / 2)
  EXPECT_EQ(View().BackgroundPicture().x, 412);
  EXPECT_EQ(View().BackgroundPicture().y, 284);
  EXPECT_EQ(image.pixel(412, 284), qRgb(20, 40, 200));
  EXPECT_EQ(image.pixel(611, 383), qRgb(20, 40, 200));
  EXPECT_EQ(image.pixel(411, 284), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(412, 384), qRgb(0, 0, 0));
}

TEST_F(ViewTest, PictureStaysSharpAtDevicePixelRatioTwo) {
  // One white column in a black picture.
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::black);
  for (int y = 0; y < 10; ++y) picture.setPixel(10, y, qRgb(255, 255, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString((ImageFolder() / "line.bmp").string()), "BMP"));
  View().ShowBackground("line.bmp", 100, 100, 1000);

  const QImage image = Paint(2);
  const int row = 2 * 105;
  EXPECT_EQ(image.pixel(2 * 110 - 1, row), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(2 * 110, row), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2 * 110 + 1, row), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2 * 110 + 2, row), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace sonavi::ui
