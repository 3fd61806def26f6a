// The anatomy display on a started simulation context: the first paint opens
// the start gate, the option lists post to the model through real mouse
// clicks, the size requests fit the window, and the pathology drawings show
// on the picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "anatomy/anatomy_window.h"
#include "engine/sim/fake_panels.h"
#include "sim/sim_context.h"
#include "ui/app/app_fixture.h"

namespace sonavi::ui {
namespace {

using testing::RecordingBoxes;
using testing::TempFolder;

// A 1-pixel checkerboard: any smoothing of it shows.
QRgb Checker(int x, int y) {
  return (x + y) % 2 == 0 ? qRgb(250, 250, 250) : qRgb(20, 40, 60);
}

// No settings file: every key keeps its default.
class NoSettings : public sim::SettingsStore {
 public:
  void ReadInt(std::string_view, int&) const override {}
  void WriteInt(std::string_view, int) override {}
};

void WriteChecker(const std::filesystem::path& file) {
  QImage image(anatomy::kPictureWidth * 2, anatomy::kPictureHeight * 2, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, Checker(x, y));
  }
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

class AnatomyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Images());
    WriteChecker(Images() / "z_willis.bmp");
  }

  // Start-up as the first tick runs it, with the real display.
  void Start(bool withPicture = true) {
    context = std::make_unique<sim::CSimContext>(1920, 1080);
    context->settings = &settings;
    context->panels = fakes.All();
    panel = std::make_unique<anatomy::AnatomyDisplayPanel>(*context);
    window = std::make_unique<CAnatomy>(*panel);
    window->SetMessageBoxes(&boxes);
    window->SetPictureFolder(withPicture ? Images() : folder.Path() / "none");
    context->panels.anatomy = panel.get();
    context->OnTimerTick();
  }

  void TearDown() override {
    window.reset();
    panel.reset();
  }

  std::filesystem::path Images() const { return folder.Path() / "Images"; }

  QImage Render(qreal ratio = 1.0) { return testing::RenderOverRed(*window, ratio); }

  // Client pixels of a picture pixel at 100 %.
  static QPoint At(int x, int y) { return {anatomy::kPictureLeft + x, anatomy::kPictureTop + y}; }

  TempFolder folder;
  NoSettings settings;
  sim::testing::FakePanels fakes;
  RecordingBoxes boxes;
  std::unique_ptr<sim::CSimContext> context;
  std::unique_ptr<anatomy::AnatomyDisplayPanel> panel;
  std::unique_ptr<CAnatomy> window;
};

TEST_F(AnatomyWindowTest, FirstPaintOpensTheStartGate) {
  Start();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(window->HasPicture());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Cerebrovascular Anatomy and Pathology");
  for (int i = 0; i < 4; ++i) context->OnTimerTick();
  EXPECT_FALSE(panel->HasPainted());
  EXPECT_EQ(context->model->modelCallCount, 0u);

  window->grab();
  EXPECT_TRUE(panel->HasPainted());
  context->OnTimerTick();
  EXPECT_GT(context->model->modelCallCount, 0u);
}

TEST_F(AnatomyWindowTest, MissingPictureShowsBothTextsAndKeepsWorking) {
  Start(false);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, "Bitmap Load fail");
  EXPECT_EQ(boxes.boxes[1].text, "Bitmap Load Error");
  EXPECT_EQ(boxes.boxes[0].caption, "");
  // The failed load names the file it looked for.
  EXPECT_EQ(boxes.boxes[0].detail, (folder.Path() / "none" / "z_willis.bmp").string());
  EXPECT_EQ(boxes.boxes[1].detail, "");
  EXPECT_FALSE(window->HasPicture());
  panel->PostRequest(150, 0);
  panel->TakeAnimationRequest();
  EXPECT_EQ(window->width(), 455);
  window->grab();
  EXPECT_TRUE(panel->HasPainted());
}

TEST_F(AnatomyWindowTest, MenuChoicePostsToTheModelThroughTheMouse) {
  Start();
  // The left MCA's hot spot lies right of the middle: its list opens at x = 4.
  QTest::mouseClick(window.get(), Qt::RightButton, {}, At(194, 40));
  const anatomy::OptionListState& list = window->State().OptionList();
  ASSERT_TRUE(list.open);
  EXPECT_EQ(list.arteryCode, 34);
  EXPECT_EQ(list.x, anatomy::kOptionListLeftX);

  // "Severe Stenosis" is the eighth row under the heading.
  const int rowY = anatomy::kOptionListTop + 8 * list.rowHeight + list.rowHeight / 2;
  QTest::mouseMove(window.get(), At(40, rowY));
  EXPECT_EQ(context->hoverPanel, sim::hover::kAnatomyDisplay);
  EXPECT_EQ(list.hovered, 7);
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, At(40, rowY));
  EXPECT_FALSE(window->State().OptionList().open);
  ASSERT_EQ(context->model->pathology.queueCount, 1);
  EXPECT_EQ(context->model->pathology.queue[0], (std::array<int, 2>{34, 150}));
}

TEST_F(AnatomyWindowTest, SecondCompressionAsksAndNoLeavesItOff) {
  Start();
  boxes.yes = true;
  const anatomy::PictureRect left = anatomy::CompressionButton(0);
  const anatomy::PictureRect right = anatomy::CompressionButton(1);
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, At((left.left + left.right) / 2, left.top + 5));
  EXPECT_TRUE(window->State().Compressed(0));
  EXPECT_TRUE(boxes.boxes.empty());
  boxes.yes = false;
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, At((right.left + right.right) / 2, right.top + 5));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].kind, "yesno");
  EXPECT_EQ(boxes.boxes[0].caption, "Malpractice Warning");
  EXPECT_EQ(boxes.boxes[0].text, "Danger!!  Do you really want to compress both CCA's?");
  EXPECT_FALSE(window->State().Compressed(1));
}

TEST_F(AnatomyWindowTest, SizeRequestsFitAndShowTheWindow) {
  Start();
  struct Case {
    int request;
    int width, height;
  };
  for (const Case c : {Case{150, 455, 565}, Case{200, 605, 745}, Case{100, 305, 385}}) {
    panel->Show(false);
    panel->PostRequest(c.request, 0);
    panel->TakeAnimationRequest();
    EXPECT_TRUE(window->isVisible()) << c.request;
    EXPECT_EQ(window->size(), QSize(c.width, c.height)) << c.request;
    EXPECT_EQ(panel->SizePercent(), c.request);
  }
}

TEST_F(AnatomyWindowTest, IcaOcclusionIsDrawnOnTheArtery) {
  Start();
  const QImage healthy = Render();
  context->model->ApplyPathology(18, 100);
  for (int i = 0; i < 16; ++i) panel->TakeAnimationRequest();
  ASSERT_EQ(window->State().PathologyClass(28), 7);

  const auto changedNearIca = [&](const QImage& image) {
    const QPoint centre = At(198, 155);
    int changed = 0;
    for (int y = centre.y() - 20; y <= centre.y() + 20; ++y) {
      for (int x = centre.x() - 20; x <= centre.x() + 20; ++x)
        changed += image.pixel(x, y) != healthy.pixel(x, y);
    }
    return changed;
  };
  EXPECT_GT(changedNearIca(Render()), 20);
  panel->HidePathologyPictures(true);
  EXPECT_EQ(changedNearIca(Render()), 0);
  // The pathology list would tell what the hidden pictures conceal.
  const QImage hidden = Render();
  panel->TogglePathologyList();
  ASSERT_TRUE(panel->PathologyListShown());
  EXPECT_EQ(Render(), hidden);
}

TEST_F(AnatomyWindowTest, HidingAndShowingRequestsMarkThePanelForTheMenu) {
  Start();
  ASSERT_TRUE(context->panelState.flags.anatomy);
  panel->PostRequest(anatomy::kRequestHide, 0);
  panel->TakeAnimationRequest();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(context->panelState.flags.anatomy);
  EXPECT_EQ(panel->SizePercent(), 0);

  // Shown by a size request while the 3D window is up: it takes its place.
  // (Hiding through the panel manager queued a redraw request before it.)
  context->panelState.insonationWindowShown = true;
  panel->PostRequest(150, 0);
  panel->TakeAnimationRequest();
  panel->TakeAnimationRequest();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(context->panelState.flags.anatomy);
  EXPECT_FALSE(context->panelState.insonationWindowShown);
  EXPECT_EQ(panel->SizePercent(), 150);
}

TEST_F(AnatomyWindowTest, AngleRequestDrawsTheBeamAndTheResetRemovesIt) {
  Start();
  const QImage before = Render();
  panel->PostRequest(anatomy::kRequestAngle, 60);
  panel->TakeAnimationRequest();
  const anatomy::InsonationBeam beam = window->State().Beam();
  ASSERT_TRUE(beam.shown);
  EXPECT_EQ(beam.degrees, 60);
  const QImage with = Render();
  // Along the beam from its start to the sample volume.
  int samples = 0, changed = 0;
  for (double t = 0.1; t <= 0.9; t += 0.05, ++samples) {
    const double x = beam.from.x + t * (beam.through.x - beam.from.x);
    const double y = beam.from.y + t * (beam.through.y - beam.from.y);
    const QPoint at = At(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    changed += with.pixel(at) != before.pixel(at);
  }
  EXPECT_EQ(changed, samples);

  // Sharp on a DPR 2 screen: the core of the line keeps its full colour.
  const QImage hi = Render(2.0);
  const double mx = anatomy::kPictureLeft + 0.5 * (beam.from.x + beam.through.x);
  const double my = anatomy::kPictureTop + 0.5 * (beam.from.y + beam.through.y);
  const QColor core = hi.pixelColor(static_cast<int>(mx * 2), static_cast<int>(my * 2));
  EXPECT_GE(core.red(), 245);
  EXPECT_GE(core.green(), 225);

  panel->PostRequest(anatomy::kRequestAngleReset, 0);
  panel->TakeAnimationRequest();
  EXPECT_FALSE(window->State().Beam().shown);
  EXPECT_EQ(Render(), before);
}

// What reaches the window's paintEvent.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
  std::vector<QRegion> regions;
};

TEST_F(AnatomyWindowTest, HoverInsideTheOpenListRedrawsOnlyTheList) {
  Start();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QTest::mouseClick(window.get(), Qt::RightButton, {}, At(194, 40));
  const anatomy::OptionListState& list = window->State().OptionList();
  ASSERT_TRUE(list.open);
  const auto rowCentre = [&](int row) {
    return At(list.x + 20, anatomy::kOptionListTop + (row + 1) * list.rowHeight + list.rowHeight / 2);
  };
  QTest::mouseMove(window.get(), rowCentre(1));
  QApplication::processEvents();

  PaintRecorder recorder;
  window->installEventFilter(&recorder);
  // Another row: the list alone is repainted.
  QTest::mouseMove(window.get(), rowCentre(3));
  QApplication::processEvents();
  ASSERT_EQ(list.hovered, 3);
  ASSERT_FALSE(recorder.regions.empty());
  for (const QRegion& region : recorder.regions) {
    EXPECT_EQ(region.boundingRect(), window->OptionListArea());
  }
  // The same row again: nothing is repainted.
  recorder.regions.clear();
  QTest::mouseMove(window.get(), rowCentre(3) + QPoint(5, 2));
  QApplication::processEvents();
  EXPECT_TRUE(recorder.regions.empty());
  window->removeEventFilter(&recorder);
}

// Painting skips what lies outside the area being repainted; what it does
// paint must match a full repaint there.
TEST_F(AnatomyWindowTest, APartialRepaintMatchesTheFullOne) {
  Start();
  context->model->ApplyPathology(18, 100);
  for (int i = 0; i < 16; ++i) panel->TakeAnimationRequest();
  panel->PostRequest(anatomy::kRequestAngle, 45);
  panel->TakeAnimationRequest();
  QTest::mouseClick(window.get(), Qt::RightButton, {}, At(194, 40));
  QTest::mouseMove(window.get(),
                   At(30, anatomy::kOptionListTop + 3 * window->State().OptionList().rowHeight));
  const QImage full = Render();
  const QRect areas[] = {window->OptionListArea(), window->HintArea(), QRect(At(178, 135), QSize(40, 40)),
                         QRect(At(60, 200), QSize(120, 90))};
  for (const QRect& area : areas) {
    QImage partial = full.copy();
    QPainter(&partial).fillRect(area, Qt::red);
    window->render(&partial, area.topLeft(), QRegion(area));
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor a = full.pixelColor(x, y), b = partial.pixelColor(x, y);
        worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())});
      }
    }
    // Strokes clipped at the area's edge may differ by a level of antialiasing.
    EXPECT_LE(worst, 2) << area.x() << ", " << area.y() << " " << area.width() << " x " << area.height();
  }
}

// The bitmap is twice the grid: at 100 % on a DPR 2 screen and at 200 % it
// lands 1:1 on device pixels, with no smoothing.
TEST_F(AnatomyWindowTest, PictureIsSharpWhereItIsOneToOne) {
  Start();
  struct Case {
    int percent;
    qreal ratio;
  };
  for (const Case c : {Case{100, 2.0}, Case{200, 1.0}}) {
    panel->PostRequest(c.percent, 0);
    panel->TakeAnimationRequest();
    const QImage image = Render(c.ratio);
    const int deviceScale = static_cast<int>(c.ratio) * c.percent / 100;  // device pixels per picture pixel
    const QPoint origin(static_cast<int>(anatomy::kPictureLeft * c.ratio),
                        static_cast<int>(anatomy::kPictureTop * c.ratio));
    // The picture's top left corner carries no drawing over it.
    for (int y = 0; y < 10 * deviceScale; ++y) {
      for (int x = 0; x < 20 * deviceScale; ++x) {
        ASSERT_EQ(image.pixel(origin + QPoint(x, y)), Checker(x, y)) << c.percent << ": " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace sonavi::ui
