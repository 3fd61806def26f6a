// The shared graphics: the palette as a colour table, the drawing objects
// from the engine's tables, the strip copy, the frames and the capture; the
// windows take their pictures from the folder it names.

#include <gtest/gtest.h>

#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "doppler/instrument_drawing.h"
#include "doppler/instrument_window.h"
#include "graphics/shared_graphics.h"

namespace sonavi::ui {
namespace {

class SharedGraphicsTest : public ::testing::Test {
 protected:
  SharedGraphicsTest()
      : graphics([this](std::string_view caption, std::string_view text) {
          messages.push_back(std::string(caption) + "|" + std::string(text));
        }) {
    graphics.SetImageFolder(folder.Path());
  }
  testing::TempFolder folder;
  std::vector<std::string> messages;
  SharedGraphics graphics;
};

TEST_F(SharedGraphicsTest, ColourTableIsTheEnginesPalette) {
  ASSERT_TRUE(graphics.PaletteLoaded());
  const auto engine = graphics::BuildSharedBitmapDescription().ColourTableArgb();
  for (int i = 0; i < graphics::kSharedColourCount; ++i) {
    EXPECT_EQ(graphics.ColourTable()[i], engine[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(graphics.ColourTable()[0], qRgb(0, 0, 0));
  EXPECT_NE(graphics.ColourTable()[140], qRgb(0, 0, 0));
  const QImage index = graphics.MakeIndexImage(8, 4);
  EXPECT_EQ(index.format(), QImage::Format_Indexed8);
  EXPECT_EQ(index.pixel(3, 3), engine[0]);
  EXPECT_EQ(SharedGraphics::Current(), &graphics);
  EXPECT_TRUE(messages.empty());
}

TEST_F(SharedGraphicsTest, DrawingObjectsFollowTheTables) {
  EXPECT_FALSE(graphics.ObjectsCreated());
  graphics.CreateSharedObjects();
  ASSERT_TRUE(graphics.ObjectsCreated());
  EXPECT_EQ(graphics.Pen(graphics::SharedPen::kRedBroad).width(), 8);
  EXPECT_EQ(graphics.Pen(graphics::SharedPen::kRedBroad).color(), QColor(255, 4, 0));
  EXPECT_EQ(graphics.Brush(graphics::SharedBrush::kNavy).color(), QColor(0, 0, 128));
  EXPECT_EQ(graphics.ChannelPen(1).color(), QColor(255, 64, 0));
  const QFont& bold = graphics.Font(graphics::SharedFont::kBold14);
  EXPECT_EQ(bold.pixelSize(), 14);
  EXPECT_EQ(bold.weight(), QFont::Bold);
  EXPECT_EQ(graphics.Font(graphics::SharedFont::kSemibold40).weight(), QFont::DemiBold);
  EXPECT_TRUE(graphics.Strip().isNull());  // no strip picture in this folder
  // The instance's objects are the ones the windows make for themselves.
  for (std::size_t i = 0; i < graphics::kSharedPenCount; ++i) {
    const auto pen = static_cast<graphics::SharedPen>(i);
    EXPECT_EQ(graphics.Pen(pen), SharedQPen(pen)) << i;
    EXPECT_EQ(graphics.Pen(pen).capStyle(), Qt::FlatCap) << i;
    EXPECT_EQ(graphics.Pen(pen).joinStyle(), Qt::MiterJoin) << i;
  }
  for (std::size_t i = 0; i < graphics::kSharedFontCount; ++i) {
    const auto font = static_cast<graphics::SharedFont>(i);
    EXPECT_EQ(graphics.Font(font), SharedQFont(font)) << i;
  }
  EXPECT_EQ(graphics.ColourTable(), SpectralColourTable());
}

TEST_F(SharedGraphicsTest, StripIsCopiedOneToOneAndClipped) {
  // An 8-bit strip whose pixels are palette index 140.
  QImage strip(graphics::kStripBitmapWidth, graphics::kStripBitmapHeight, QImage::Format_Indexed8);
  strip.setColorTable(graphics.ColourTable());
  strip.fill(140);
  ASSERT_TRUE(
      strip.save(QString::fromStdString((folder.Path() / std::string(kStripPictureName)).string()), "BMP"));
  graphics.CreateSharedObjects();
  ASSERT_EQ(graphics.Strip().size(), QSize(32, 86));

  QImage canvas(40, 100, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  {
    QPainter painter(&canvas);
    graphics.CopyFromStrip(painter, 10, 10, 8, 200, 28, 80);  // runs past the strip's corner
  }
  const QRgb colour = graphics.ColourTable()[140];
  EXPECT_EQ(canvas.pixel(10, 10), colour);
  EXPECT_EQ(canvas.pixel(13, 15), colour);
  EXPECT_EQ(canvas.pixel(14, 10), qRgb(0, 0, 0));  // strip column 32 does not exist
  EXPECT_EQ(canvas.pixel(10, 16), qRgb(0, 0, 0));  // nor row 86
}

TEST_F(SharedGraphicsTest, SunkenAndStoredFrames) {
  QImage canvas(40, 40, QImage::Format_RGB32);
  canvas.fill(qRgb(10, 10, 10));
  {
    QPainter painter(&canvas);
    SharedGraphics::DrawSunkenFrame(painter, QRect(10, 10, 10, 10));
    graphics.SetFrameRectangle(QRect(25, 25, 5, 5));
    graphics.DrawStoredFrame(painter);
  }
  EXPECT_EQ(canvas.pixel(9, 15), qRgb(100, 100, 100));   // left, one pixel outside
  EXPECT_EQ(canvas.pixel(15, 9), qRgb(100, 100, 100));   // top
  EXPECT_EQ(canvas.pixel(20, 15), qRgb(255, 255, 255));  // right
  EXPECT_EQ(canvas.pixel(15, 20), qRgb(255, 255, 255));  // bottom
  EXPECT_EQ(canvas.pixel(15, 15), qRgb(10, 10, 10));     // inside untouched
  EXPECT_EQ(canvas.pixel(25, 27), qRgb(0, 0, 0));        // stored frame's outline
  EXPECT_EQ(canvas.pixel(30, 27), qRgb(255, 255, 255));  // and its light right line
}

TEST_F(SharedGraphicsTest, CaptureOfAnEmptyAreaIsRefused) {
  QWidget widget;
  widget.resize(50, 40);
  EXPECT_TRUE(graphics.CaptureArea(widget, 0, 0, 0, 10).isNull());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "|Bitmap Creation Error");
  EXPECT_EQ(graphics.CaptureArea(widget, 5, 5, 20, 10).size(), QSize(20, 10));
}

// An installed copy and the tests point the program at its pictures through
// the shared graphics' folder, not the program folder's "Images/".
class WindowPictures : public testing::AppTest {};

TEST_F(WindowPictures, InstrumentWindowLoadsFromTheSharedImageFolder) {
  testing::WritePicture(ImageFolder() / std::string(kSpeakerOnPicture), 4, 4, qRgb(0, 200, 0));
  testing::WritePicture(ImageFolder() / std::string(kSpeakerOffPicture), 4, 4, qRgb(200, 0, 0));
  ASSERT_EQ(SharedGraphics::Current(), &app->Graphics());
  Start();
  auto* speaker = dynamic_cast<QToolButton*>(app->Instrument()->Control(control::kSpeaker));
  ASSERT_NE(speaker, nullptr);
  ASSERT_FALSE(speaker->icon().isNull());
  EXPECT_EQ(speaker->icon().pixmap(QSize(4, 4)).toImage().pixel(1, 1), qRgb(0, 200, 0));

  // A picture the folder lacks is not taken from anywhere else.
  QImage kept(2, 2, QImage::Format_RGB32);
  kept.fill(qRgb(1, 2, 3));
  EXPECT_TRUE(LoadSharedPicture(kScaleMarkersPicture).isNull());
  EXPECT_FALSE(app->Graphics().LoadPicture(kScaleMarkersPicture, kept));
  EXPECT_EQ(kept.pixel(0, 0), qRgb(1, 2, 3));
}

}  // namespace
}  // namespace sonavi::ui
