// The textbook window paints a running demonstration over its picture area:
// the pulsed wave's dark field and lit object at ratio 1 and 2, and, with
// its picture missing, the window background in the picture's place.

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <memory>

#include "engine/sim/fake_panels.h"
#include "sim/command_language.h"
#include "sim/demonstrations.h"
#include "sim/sim_context.h"
#include "textbook/tour_window.h"
#include "ui/app/app_fixture.h"

namespace sonavi::ui {
namespace {

class TourDemonstrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.Path() / "Html");
    std::filesystem::create_directories(folder.Path() / "Images");
    std::ofstream(folder.Path() / "Html" / "p.htm", std::ios::binary)
        << "<html><head><title>Pulsed wave</title></head><body><p>Words below the picture "
           "area.</body></html>";
    context = std::make_unique<sim::CSimContext>(1920, 1080);
    context->panels = fakes.All();
    window = std::make_unique<CTour>(*context, folder.Path());
    context->panels.textbook = &window->Panel();
    host = std::make_unique<sim::ContextDemonstrationHost>(*context);
    demo = std::make_unique<sim::DemonstrationState>(*host);
    context->panels.demonstrations = demo.get();
    context->panelState.flags.textbook = true;
    window->SetDemonstrationFrame(&demo->Frame());
    window->Panel().Create();
    window->Panel().SetTextbookWidth(606, 728);
    window->Panel().OpenPage("p.htm");
  }
  void TearDown() override {
    window->SetDemonstrationFrame(nullptr);
    window.reset();
  }

  QImage Render(qreal ratio) { return testing::RenderOverRed(*window, ratio); }
  testing::TempFolder folder;
  sim::testing::FakePanels fakes;
  std::unique_ptr<sim::CSimContext> context;
  std::unique_ptr<CTour> window;
  std::unique_ptr<sim::ContextDemonstrationHost> host;
  std::unique_ptr<sim::DemonstrationState> demo;
};

TEST_F(TourDemonstrationTest, ThePulsedWaveIsPaintedOverThePictureArea) {
  sim::ExecuteCommand(*context, "_dop{initpw}");
  ASSERT_TRUE(demo->PulsedWaveActive());
  demo->RunPulsedWaveTick();  // the area grows to 256
  ASSERT_EQ(window->State().PictureHeight(), 256);
  // Until the front reaches the object, which sits lit at the sample depth.
  for (int i = 0; i < 20; ++i) demo->RunPulsedWaveTick();
  const sim::DemonstrationFrame& f = demo->Frame();
  ASSERT_EQ(f.discCount, 1);
  const auto& object = f.discs[0];
  const int top = window->State().Area().top;
  EXPECT_EQ(object.cy, (top + 32) / 2);
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QImage image = Render(ratio);
    EXPECT_EQ(testing::ClientColour(image, ratio, object.cx, object.cy),
              QColor(0xFF, 0x7F, 0x3F));  // fully lit at the gate
    EXPECT_EQ(testing::ClientColour(image, ratio, 300, 60), QColor(0x10, 0x18, 0x20));  // the dark field
    // z_blank.bmp is not in this folder: the background stands in around the field.
    EXPECT_EQ(testing::ClientColour(image, ratio, 8, 60), window->palette().window().color());
  }
  sim::ExecuteCommand(*context, "_dop{exit}");
  EXPECT_EQ(window->State().PictureHeight(), 0);
  EXPECT_EQ(f.kind, sim::DemonstrationFrame::Kind::kNone);
}

TEST_F(TourDemonstrationTest, TheAngleKeepsItsWholePictureWhileOnlyTheBandIsRedrawn) {
  QImage picture(560, 256, QImage::Format_RGB32);
  picture.fill(QColor(150, 100, 80));
  ASSERT_TRUE(
      picture.save(QString::fromStdString((folder.Path() / "Images" / "z_angle.bmp").string()), "BMP"));
  sim::ExecuteCommand(*context, "_dop{initin}");
  ASSERT_TRUE(demo->AngleActive());
  ASSERT_EQ(window->State().PictureHeight(), 256);
  demo->AngleDrawSkips();  // the whole picture: the angle is new
  demo->AngleDrawSkips();  // the band alone
  ASSERT_TRUE(demo->Frame().picturePart);
  const QImage image = Render(1.0);
  // Far from the band, the beam and the captions: the picture still.
  EXPECT_EQ(testing::ClientColour(image, 1.0, 2 + 60, 38 + 240), QColor(150, 100, 80));
  EXPECT_EQ(testing::ClientColour(image, 1.0, 2 + 150, 38 + 189 + 5),
            QColor(150, 100, 80));  // inside the band, between rows
  sim::ExecuteCommand(*context, "_dop{exit}");
}

}  // namespace
}  // namespace sonavi::ui
