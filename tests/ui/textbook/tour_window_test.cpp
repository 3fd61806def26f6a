// The textbook window offscreen: its page drawn in the page colours at ratio
// 1 and 2, the toolbar's tooltips, the cursors, the scroll bar's range, the
// clipped area picture, and a click on a command link queuing its command.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>

#include "course_assets.h"
#include "engine/sim/fake_panels.h"
#include "sim/sim_context.h"
#include "textbook/picture_ex.h"
#include "textbook/tour_window.h"
#include "ui/app/app_fixture.h"

namespace sonavi::ui {
namespace {

namespace tb = textbook;
using testing::RecordingBoxes;
using testing::TempFolder;

// The page colours keep red in the lowest byte, so 0x0000FF becomes pure red and 0xFF0000 pure
// blue.
QColor Rgb(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// Binary mode writes the bytes unchanged on every platform, which matters because a GIF also goes
// through here.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The ASSERT leaves only this helper: the failure is recorded, but the caller carries on with its
// next line.
void WriteSolidBmp(const std::filesystem::path& file, int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

// Gives each test a fresh temporary folder with two pages and two pictures, a context with fake
// panels, and a real window that already shows p.htm. The tests find their targets through the
// window's laid-out page and not through fixed positions.
class TourWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto html = folder.Path() / "Html";
    std::filesystem::create_directories(html);
    std::filesystem::create_directories(folder.Path() / "Images");
    // Tests rely on the order of these items: the page link is links[0], the command link
    // links[1], and the button and the picture are the first of their lists.
    WriteFile(html / "p.htm",
              "<html><head><title>Probe page</title></head><body>"
              "<p>Some plain words here <a href=\"q.htm\">page link words</a> and "
              "<a href=\"@_hem1{vent50}\">command link words</a> end "
              "<hr><p>After the rule <input type=\"button\" value=\"Press me\"> "
              "<p><img src=\"pic.bmp\" width=\"300\" height=\"40\"> below "
              "</body></html>");
    WriteFile(html / "q.htm", "<html><body>Other page </body></html>");
    WriteSolidBmp(html / "pic.bmp", 300, 40, QColor(0, 200, 0));
    WriteSolidBmp(folder.Path() / "Images" / "tall.bmp", 400, 500, QColor(200, 0, 200));
    context = std::make_unique<sim::CSimContext>(1920, 1080);
    context->settings = &settings;
    // Replaces the whole set of panels, so the window's own panel can be put in only afterwards;
    // the other way round the fake would overwrite it.
    context->panels = fakes.All();
    window = std::make_unique<CTour>(*context, folder.Path());
    window->SetMessageBoxes(&boxes);
    context->panels.textbook = &window->Panel();
    window->Panel().Create();
    window->Panel().SetTextbookWidth(506, 728);  // client 500 x 700
    window->Panel().OpenPage("p.htm");
  }

  // Destroys the window while the context, the message boxes and the folder it was given still
  // exist.
  void TearDown() override { window.reset(); }

  QImage Render(qreal ratio) { return testing::RenderOverRed(*window, ratio); }

  // Whether a pixel of colour lies in the client rectangle.
  static bool Holds(const QImage& image, qreal ratio, QRect r, QColor colour, int tolerance = 40) {
    // QRect's bottom and right are the last row and column inside, hence the + 1. At ratio 2, rows
    // 10 to 28 are searched as device rows 20 to 57. The rectangle must lie within the image, as
    // nothing here checks it.
    for (int y = static_cast<int>(r.top() * ratio); y < static_cast<int>((r.bottom() + 1) * ratio); ++y) {
      for (int x = static_cast<int>(r.left() * ratio); x < static_cast<int>((r.right() + 1) * ratio); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The tolerance applies to the three channel differences added together, so a glyph pixel
        // slightly blended with the page still counts.
        if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                std::abs(c.blue() - colour.blue()) <=
            tolerance)
          return true;
      }
    }
    return false;
  }

  // Mouse events as the window system delivers them to the window.
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    // Qt reports the buttons still held after the event, so a release carries none, and neither
    // does a plain move.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::MouseButtons(Qt::NoButton)
                                         : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(window->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    // Delivered directly and not queued, so a test can check the result on its next line.
    QApplication::sendEvent(window.get(), &event);
  }

  const tb::TextbookState& State() const { return window->State(); }
  QRect RunRect(std::size_t k) const {
    const tb::TextRun& run = State().Layout().runs[k];
    // Covers the 19 rows just above the run's y and its first 60 columns, enough to find some of
    // the text's colour.
    return QRect(run.x, run.y - 19, 60, 19);
  }
  // Gives the first run with this colour, or -1. Callers must check the result before casting it
  // to an unsigned index, where -1 would become a huge number.
  int RunOf(std::uint32_t colour) const {
    const auto& runs = State().Layout().runs;
    for (std::size_t k = 0; k < runs.size(); ++k)
      if (runs[k].colour == colour) return static_cast<int>(k);
    return -1;
  }

  TempFolder folder;
  sim::testing::MemorySettings settings;
  sim::testing::FakePanels fakes;
  std::unique_ptr<sim::CSimContext> context;
  RecordingBoxes boxes;
  std::unique_ptr<CTour> window;
};

// The window's own animated picture control plays a page folder's GIF at
// (4, 40) and goes away with a stop; a picture that is not there shows none.
TEST_F(TourWindowTest, AnimationsPlayInTheWindowsPictureControl) {
  const std::vector<assets::AssetFile> files = assets::BuildCourseAssets();
  const auto bat =
      std::find_if(files.begin(), files.end(), [](const auto& f) { return f.path == "Html/h_bat.gif"; });
  ASSERT_NE(bat, files.end());
  WriteFile(folder.Path() / "Html" / "h_bat.gif", std::string(bat->bytes.begin(), bat->bytes.end()));
  // The control is a private child of the window, so it is looked up by its object name.
  auto* picture = window->findChild<CPictureEx*>(QStringLiteral("1256"));
  ASSERT_NE(picture, nullptr);
  // isVisibleTo asks whether the control would show if the window did, so the answer does not
  // depend on the window being on screen.
  EXPECT_FALSE(picture->isVisibleTo(window.get()));

  window->Panel().ShowAnimation("h_bat.gif");
  EXPECT_TRUE(picture->isVisibleTo(window.get()));
  EXPECT_EQ(picture->pos(), QPoint(4, 40));
  EXPECT_TRUE(picture->IsPlaying());

  window->Panel().StopAnimation();
  EXPECT_FALSE(picture->isVisibleTo(window.get()));
  EXPECT_FALSE(picture->IsThreadRunning());

  window->Panel().ShowAnimation("no_such.gif");
  EXPECT_FALSE(picture->isVisibleTo(window.get()));
}

TEST_F(TourWindowTest, GeometryCaptionTooltipsAndScrollBar) {
  // The outer size 506 x 728 less 6 across and 28 down.
  EXPECT_EQ(window->size(), QSize(500, 700));
  EXPECT_EQ(window->windowTitle(), "Probe page");
  const tb::PageArea& a = State().Area();
  EXPECT_EQ(a.top, 36);
  EXPECT_EQ(a.right, 500 - 19);
  EXPECT_EQ(a.bottom, 700 - 6);
  // The spaces around these texts are part of what is compared; the one for button 1127 has none
  // at its end.
  EXPECT_EQ(window->Button(1125)->toolTip(), " Back to Previous Page Shown ");
  EXPECT_EQ(window->Button(1131)->toolTip(), " Next Page in Contents ");
  EXPECT_EQ(window->Button(1127)->toolTip(), " Show Table of Contents");
  EXPECT_EQ(window->Button(1128)->toolTip(), " Help on using Vadeum ");
  // Buttons are 40 wide and start every 42 pixels, at 2, 44 and 86. The fourth is placed from the
  // right edge, at 456 here, and so moves with the width.
  EXPECT_EQ(window->Button(1125)->geometry(), QRect(2, 1, 40, 33));
  EXPECT_EQ(window->Button(1131)->geometry(), QRect(44, 1, 40, 33));
  EXPECT_EQ(window->Button(1127)->geometry(), QRect(86, 1, 40, 33));
  EXPECT_EQ(window->Button(1128)->geometry(), QRect(500 - 44, 1, 40, 33));
  // The bar starts at 482, right beside the area's last column 481. The area's bottom row belongs
  // to it, so the height is 694 - 36 + 1 = 659.
  EXPECT_EQ(window->ScrollBar()->geometry(), QRect(500 - 18, 36, 18, a.bottom - a.top + 1));

  // A page taller than the area: Qt's maximum is content + 100 - (B - T).
  window->Panel().SetTextbookWidth(506, 28 + 6 + 36 + 60);
  // An outer height of 130 leaves a client height of 102, so the area runs from 36 to 96. The page
  // step is that difference, 60, and the maximum is the content height plus 40.
  ASSERT_TRUE(State().NeedsScrolling());
  EXPECT_EQ(window->ScrollBar()->pageStep(), 60);
  EXPECT_EQ(window->ScrollBar()->maximum(), State().ContentHeight() + 100 - 60);
  QTest::keyClick(window.get(), Qt::Key_Down);
  // One press of the Down key scrolls by 8, and the bar's value has to follow the page's own
  // scroll position.
  EXPECT_EQ(State().Scroll(), 8);
  EXPECT_EQ(window->ScrollBar()->value(), 8);
}

// The buttons' pictures: the 24-pixel file at scale factor 1, its @2x file
// at 2 (each in its own colour).
TEST_F(TourWindowTest, ButtonPicturesTakeTheirDoubleSizeFileAtRatioTwo) {
  const std::filesystem::path icons = folder.Path() / "icons";
  std::filesystem::create_directories(icons / "textbook");
  for (const auto& [name, size, colour] :
       {std::tuple{"back.png", 24, qRgb(200, 0, 0)}, std::tuple{"back@2x.png", 48, qRgb(0, 0, 200)}}) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString((icons / "textbook" / name).string()), "PNG"));
  }
  window->SetIconFolder(icons);
  const QIcon icon = window->Button(1125)->icon();
  // Asks for 24 x 24 at ratio 2, which needs 48 x 48 real pixels. Blue proves that they came from
  // the @2x file and not from the red one scaled up.
  const QPixmap sharp = icon.pixmap(QSize(24, 24), 2.0);
  EXPECT_EQ(sharp.size(), QSize(48, 48));
  EXPECT_EQ(sharp.toImage().pixel(24, 24), qRgb(0, 0, 200));
  EXPECT_EQ(icon.pixmap(QSize(24, 24), 1.0).toImage().pixel(12, 12), qRgb(200, 0, 0));
}

TEST_F(TourWindowTest, PageColoursAtRatioOneAndTwo) {
  const tb::PageArea& a = State().Area();
  const int commandRun = RunOf(tb::page_colour::kCommandLink);
  const int pageRun = RunOf(tb::page_colour::kPageLink);
  ASSERT_GE(commandRun, 0);
  ASSERT_GE(pageRun, 0);
  // The click makes the command link the current one: its underline turns green.
  const tb::LinkBox& box = State().Layout().links[1];
  // Four pixels in from the link's start and six above its bottom, so inside its box. A command
  // link is clicked because it only queues its command, while a page link would replace the page
  // under test.
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(box.startX + 4, box.bottom - 6));
  EXPECT_EQ(State().CurrentLink(), 1);
  EXPECT_EQ(window->Panel().TakePendingCommand(), "@_hem1{vent50}");

  // Both point into the current layout, as do the button and image below, so nothing later in this
  // test may lay the page out again.
  const tb::LineItem* rule = nullptr;
  const tb::LineItem* underline = nullptr;
  // Finds the first dark line that belongs to no link, and the last line that belongs to link 1.
  for (const tb::LineItem& line : State().Layout().lines) {
    if (line.link < 0 && line.colour == tb::page_colour::kRuleDark && rule == nullptr) rule = &line;
    if (line.link == 1) underline = &line;
  }
  ASSERT_NE(rule, nullptr);
  ASSERT_NE(underline, nullptr);
  const tb::ButtonItem& button = State().Layout().buttons[0];
  const tb::ImageItem& image = State().Layout().images[0];

  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QImage shot = Render(ratio);
    EXPECT_EQ(testing::ClientColour(shot, ratio, a.right - 5, a.bottom - 5),
              Rgb(tb::page_colour::kBackground));
    EXPECT_EQ(testing::ClientColour(shot, ratio, a.left, a.top + 50), Rgb(tb::page_colour::kFrame));
    EXPECT_EQ(testing::ClientColour(shot, ratio, a.right, a.top + 50), Rgb(tb::page_colour::kFrame));
    // Glyph shapes depend on the font, so text is searched for its colour within a rectangle,
    // while lines, frames and faces are read at one exact pixel.
    EXPECT_TRUE(Holds(shot, ratio, RunRect(0), Rgb(tb::page_colour::kText)));
    EXPECT_TRUE(
        Holds(shot, ratio, RunRect(static_cast<std::size_t>(pageRun)), Rgb(tb::page_colour::kPageLink)));
    EXPECT_TRUE(Holds(shot, ratio, RunRect(static_cast<std::size_t>(commandRun)),
                      Rgb(tb::page_colour::kCommandLink)));
    EXPECT_EQ(testing::ClientColour(shot, ratio, underline->x1 + 3, underline->y),
              Rgb(tb::page_colour::kCurrentLinkUnderline));
    // A rule is three rows deep: dark at y, the middle tone at y + 1 and white at y + 2.
    EXPECT_EQ(testing::ClientColour(shot, ratio, a.left + 40, rule->y), Rgb(tb::page_colour::kRuleDark));
    EXPECT_EQ(testing::ClientColour(shot, ratio, a.left + 40, rule->y + 1), Rgb(tb::page_colour::kRuleMid));
    EXPECT_EQ(testing::ClientColour(shot, ratio, a.left + 40, rule->y + 2), Rgb(tb::page_colour::kWhite));
    EXPECT_EQ(testing::ClientColour(shot, ratio, button.left + 2, button.top + 2),
              Rgb(tb::page_colour::kButtonFace));
    EXPECT_EQ(testing::ClientColour(shot, ratio, image.left + 20, image.frameTop),
              Rgb(tb::page_colour::kImageFrame));
    // The frame's right side is the column at left + width; ten rows below the frame's top and
    // inside that column the picture itself shows.
    EXPECT_EQ(testing::ClientColour(shot, ratio, image.left + image.width, image.frameTop + 10),
              Rgb(tb::page_colour::kImageFrame));
    EXPECT_EQ(testing::ClientColour(shot, ratio, image.left + 20, image.frameTop + 10), QColor(0, 200, 0));
  }
}

TEST_F(TourWindowTest, ATallAreaPictureStaysAboveThePage) {
  // The page normally starts at 36, so a picture height of 100 moves it to 136, however tall the
  // file is (500 rows here).
  window->Panel().ShowPicture("tall.bmp", 100);
  EXPECT_EQ(State().Area().top, 136);
  for (const qreal ratio : {1.0, 2.0}) {
    const QImage shot = Render(ratio);
    EXPECT_EQ(testing::ClientColour(shot, ratio, 20, 60), QColor(200, 0, 200));
    EXPECT_EQ(testing::ClientColour(shot, ratio, State().Area().right - 5, 136 + 150),
              Rgb(tb::page_colour::kBackground));
  }
}

TEST_F(TourWindowTest, CursorsFollowTheMouse) {
  const tb::LinkBox& box = State().Layout().links[0];
  Send(QEvent::MouseMove, QPoint(box.startX + 4, box.bottom - 6));
  EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(context->hoverPanel, sim::hover::kTextbook);
  // Row 600 lies in the page but on no link, which gives the text cursor; row 20 below is above
  // the page's top at 36, among the buttons.
  Send(QEvent::MouseMove, QPoint(200, 600));
  EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
  Send(QEvent::MouseMove, QPoint(200, 20));
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TourWindowTest, ADoubleClickFollowsALinkOnceAndWebLinksShowTheBox) {
  const tb::LinkBox& box = State().Layout().links[1];
  const QPoint at(box.startX + 4, box.bottom - 6);
  // The order in which Qt delivers a double click: its second press arrives as the double-click
  // event, between two releases.
  Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, at, Qt::LeftButton);
  Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, at, Qt::LeftButton);
  EXPECT_EQ(window->Panel().TakePendingCommand(), "@_hem1{vent50}");
  // Taking the command empties it, so a second take shows whether the double click left anything
  // more behind.
  EXPECT_EQ(window->Panel().TakePendingCommand(), "");
  // Alt+Right is Next, Alt+Left Back.
  window->Panel().OpenPage("q.htm");
  // q.htm has no title of its own, so the title of the first page shows that Alt+Left really went
  // back.
  QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(window->windowTitle(), "Probe page");
}

}  // namespace
}  // namespace sonavi::ui
