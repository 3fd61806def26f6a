// The 3D window on screen, offscreen: the surface it shows, its controls,
// cursors, mouse, resizes and close box, and the program's menu items.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include <cmath>
#include <map>
#include <string>

#include "app/main_frame.h"
#include "app/menu_commands.h"
#include "app/sonavi_app.h"
#include "engine/sim/fake_panels.h"
#include "insonation/insonation_3d_window.h"
#include "model/circulation_model.h"
#include "sim/menu_command_ids.h"
#include "sim/sim_context.h"
#include "ui/app/app_fixture.h"

namespace sonavi::ui {
namespace {

using anatomy::Approach;
namespace cmd = sim::cmd;
using testing::RecordingBoxes;
using testing::TempFolder;

// The head pictures in plain colours, one per file, so a probe tells which
// file is shown.
QRgb PictureColour(std::string_view name) {
  // Folds the name into a base-31 hash, then spreads it over three channels of 40 to 129 each. A
  // hash of 8191 gives 8191 % 90 = 1, 91 % 90 = 1 and 8191 / 8100 = 1, so the colour is (41, 41,
  // 41). No channel falls below 40, so no picture can be mistaken for the black of a missing one.
  unsigned h = 0;
  // The cast keeps a byte above 127 from going negative; the unsigned hash may wrap, which is well
  // defined and gives the same colour on every call.
  for (const char c : name) h = h * 31u + static_cast<unsigned char>(c);
  return qRgb(40 + static_cast<int>(h % 90), 40 + static_cast<int>((h / 90) % 90),
              40 + static_cast<int>((h / 8100) % 90));
}

// Puts one plain picture per file name into the folder, creating it if need be. The two
// extracranial pictures are square, 640 by 640; the others are 640 by 540.
void WriteHeadPictures(const std::filesystem::path& images) {
  std::filesystem::create_directories(images);
  for (const char* name : {"z_lat_l.bmp", "z_lat_r.bmp", "z_par_l.bmp", "z_par_r.bmp", "z_orb_m.bmp",
                           "z_orb_l.bmp", "z_orb_r.bmp", "z_sub_l.bmp", "z_sub_r.bmp"})
    testing::WritePicture(images / name, 640, 540, PictureColour(name));
  for (const char* name : {"z_ext_l.bmp", "z_ext_r.bmp"})
    testing::WritePicture(images / name, 640, 640, PictureColour(name));
}

// Delivers the event synchronously, so the window has handled it when this returns and the next
// line can check the result. `button` is the one that changed and `buttons` those held afterwards:
// a press passes left in both, a drag move only in `buttons`, a release only in `button`.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// The window's close box, as the window system reports a click on it.
void ClickCloseBox(C3D& w) {
  // Not the same as close(): this only leaves a "close" report and the window stays visible, while
  // close() really hides it.
  w.CloseBoxClicked();
}

QPoint ToPoint(anatomy::ScreenPoint p) {
  // Drops the fraction, so 12.9 becomes 12.
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// Gives each test its own picture folder, settings and recorded message boxes. The window is not
// made until Open(), so a test can change the set-up first, and Step() stands in for the context
// that would read the window's reports.
class Insonation3D : public ::testing::Test {
 protected:
  // Runs after every member is initialised, so the folder exists here although it is declared
  // further down.
  Insonation3D() { WriteHeadPictures(folder.Path() / "Images"); }
  // The window made, placed and shown as the program does.
  void Open() {
    window = std::make_unique<C3D>(&settings);
    window->SetMessageBoxes(&boxes);
    window->SetPictureFolder(folder.Path() / "Images");
    // The depth is handed over here, so a test that wants another value must set colourBits before
    // it calls Open().
    window->SetColourDepth(colourBits);
    window->Create();
    window->InitializeOnce();
    window->Show(true);
    // Lets pending show and layout events run, so that the tests measure settled geometry.
    QApplication::processEvents();
  }
  // One main step as the context runs it; the report, if any.
  std::string Step() {
    // Takes one report and clears it only if there was one; an empty string means nothing was
    // waiting. Tests also call this just to drop what an earlier action left behind.
    std::string report = window->TakeReport();
    if (!report.empty()) window->ClearReport();
    return report;
  }
  // Grabs the widget with its child controls, so a probe of the surface must use a point below the
  // control band.
  QRgb Shown(QPoint at) { return window->grab().toImage().pixel(at); }

  TempFolder folder;
  sim::testing::MemorySettings settings;
  RecordingBoxes boxes;
  int colourBits = 32;
  // Declared last and so destroyed first: the window was given the addresses of the settings and
  // the boxes, which have to outlive it.
  std::unique_ptr<C3D> window;
};

TEST_F(Insonation3D, CaptionControlsAndTooltipsInOneRow) {
  Open();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("    TCD Approaches and Insonation"));
  struct Control {
    QWidget* widget;
    const char* text;
    const char* tip;
  };
  // Listed from left to right, an order the loop below relies on. A null text skips the text
  // check, as the combo is no button.
  const Control controls[] = {
      {window->InsonationButton(), "Insonation:", " Change insonation approach "},
      {window->ApproachCombo(), nullptr, " Select insonation approach "},
      {window->LeftRadio(), "Left", " Left side approach "},
      {window->RightRadio(), "Right", " Right side approach "},
      {window->StereoBox(), "3D", " Anaglyphic 3D mode"},
      {window->RedLeftBox(), "Red Left", ""},
      {window->DepthPlus(), "Depth +", " Increase Doppler Depth "},
      {window->DepthMinus(), "Depth --", " Decrease Doppler Depth "},
      {window->HelpButton(), "", " Help on using the 3D insonation Window "},
      {window->BlankButton(), " ", ""},
  };
  // The first column still free. QRect::right() is the last column inside, hence the + 1 below: a
  // control at 4 that is 90 wide has right() 93, and the next may start at 94.
  int right = 0;
  for (const Control& c : controls) {
    SCOPED_TRACE(c.tip);
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget); button != nullptr && c.text != nullptr) {
      EXPECT_EQ(button->text(), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(c.widget->toolTip(), QString::fromLatin1(c.tip));
    EXPECT_GE(c.widget->geometry().top(), 0);
    // bottom() is inclusive too, so the band is the 24 rows from 0 to 23.
    EXPECT_LE(c.widget->geometry().bottom(), 23);
    EXPECT_GE(c.widget->geometry().left(), right);
    right = c.widget->geometry().right() + 1;
  }
  // The band fits the narrowest window the user can make.
  EXPECT_LE(right, window->minimumWidth());
  EXPECT_GE(window->minimumWidth(), 400);
  QStringList names;
  for (int i = 0; i < window->ApproachCombo()->count(); ++i) names << window->ApproachCombo()->itemText(i);
  EXPECT_EQ(names, (QStringList{"Temporal", "Temp-Pariet", "Orbital", "Suboccipital", "Extracranial"}));
  // In mono the "Red Left" box is hidden; the side shown is left.
  EXPECT_TRUE(window->RedLeftBox()->isHidden());
  EXPECT_TRUE(window->LeftRadio()->isChecked());
  EXPECT_FALSE(window->RightRadio()->isChecked());
}

// The band's widths were made for a narrow bitmap font: in the font the
// system gives, every text must still show whole (at either scale factor the
// logical widths are the same), and in 3D mode the "Red Left" box too.
TEST_F(Insonation3D, EveryControlShowsItsWholeTextInTheBand) {
  Open();
  // "Red Left" shows only in 3D mode, so stereo goes on before the widths are measured.
  window->StereoBox()->click();
  Step();
  ASSERT_TRUE(window->RedLeftBox()->isVisible());
  int right = 0;
  for (QWidget* w :
       {static_cast<QWidget*>(window->InsonationButton()), static_cast<QWidget*>(window->ApproachCombo()),
        static_cast<QWidget*>(window->LeftRadio()), static_cast<QWidget*>(window->RightRadio()),
        static_cast<QWidget*>(window->StereoBox()), static_cast<QWidget*>(window->RedLeftBox()),
        static_cast<QWidget*>(window->DepthPlus()), static_cast<QWidget*>(window->DepthMinus())}) {
    const QFontMetrics metrics(w->font());
    // `room` is the width the style leaves for the text once frames, arrows and indicators are
    // taken off; `text` is the width the words need in the widget's own font.
    int room = 0, text = 0;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox option;
      option.initFrom(combo);
      room = w->style()
                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                 .width();
      // Measures the widest item, not just the current one, because any of them may be selected.
      for (int i = 0; i < combo->count(); ++i)
        text = std::max(text, metrics.horizontalAdvance(combo->itemText(i)));
    } else {
      auto* button = qobject_cast<QAbstractButton*>(w);
      ASSERT_NE(button, nullptr);
      QStyleOptionButton option;
      option.initFrom(button);
      // initFrom() copies the widget's general state such as its rectangle and font metrics, but
      // not the button's text.
      option.text = button->text();
      // Check boxes and radio buttons lose width to their indicators, so each kind of button needs
      // its own sub-element.
      const QStyle::SubElement contents = qobject_cast<QCheckBox*>(w)      ? QStyle::SE_CheckBoxContents
                                          : qobject_cast<QRadioButton*>(w) ? QStyle::SE_RadioButtonContents
                                                                           : QStyle::SE_PushButtonContents;
      room = w->style()->subElementRect(contents, &option, button).width();
      text = metrics.horizontalAdvance(button->text());
    }
    SCOPED_TRACE(w->metaObject()->className());
    EXPECT_GE(room, text) << w->geometry().width();
    EXPECT_GE(w->geometry().left(), right);
    right = w->geometry().right() + 1;
  }
  EXPECT_LE(right, window->width());
}

// Runs the cases in order on one window, each starting from the state the one before left: "Red
// Left" needs 3D on, and "3D off" needs both to have run. Each case acts, collects the reports and
// then checks the state.
TEST_F(Insonation3D, ControlsReportSetFlagsAndSaveSettings) {
  Open();
  Step();
  // The program's own refreshes of the combo and the radios are no selections.
  window->ExecuteWindowCommand("view3");
  window->ExecuteWindowCommand("initt1");
  // Commands from the program must leave this flag false; the same flag is expected to be true
  // after the user's actions below.
  EXPECT_FALSE(window->Window().ManualAdjustment());
  Step();
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string report;
    std::function<bool()> after;
  };
  const Case cases[] = {
      {"insonation button", [&] { window->InsonationButton()->click(); }, "dirt+",
       [&] { return window->Window().CurrentApproach() == Approach::kTempPariet; }},
      {"combo selection",
       [&] {
         // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the test
         // emits it itself.
         window->ApproachCombo()->setCurrentIndex(2);
         Q_EMIT window->ApproachCombo()->activated(2);
       },
       "", [&] { return window->ApproachCombo()->currentText() == QStringLiteral("Orbital"); }},
      {"right radio", [&] { window->RightRadio()->click(); }, "",
       [&] { return window->Window().RightSide() && window->RightRadio()->isChecked(); }},
      {"3D on", [&] { window->StereoBox()->click(); }, "3don",
       [&] {
         return window->Window().Stereo() && settings.values["anaglyph="] == 1 &&
                window->RedLeftBox()->isVisible() &&
                window->StereoBox()->toolTip() == QStringLiteral(" Click for normal 3D mode");
       }},
      {"Red Left", [&] { window->RedLeftBox()->click(); }, "",
       [&] { return window->Window().RedLeft() && settings.values["redleft="] == 1; }},
      {"3D off", [&] { window->StereoBox()->click(); }, "3doff",
       [&] {
         return !window->Window().Stereo() && settings.values["anaglyph="] == 0 &&
                window->RedLeftBox()->isHidden();
       }},
      {"depth +", [&] { window->DepthPlus()->click(); }, "depth+", [] { return true; }},
      {"depth --", [&] { window->DepthMinus()->click(); }, "depth-", [] { return true; }},
      {"help", [&] { window->HelpButton()->click(); }, "h_tour_1.htm", [] { return true; }},
      {"blank", [&] { window->BlankButton()->click(); }, "", [] { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    // What the next main steps take (a set-up's report comes first).
    const std::string report = Step() + "|" + Step() + "|" + Step();
    if (!c.report.empty()) {
      // The "|" between reports keeps two neighbours from joining into a false match. Which of the
      // three steps brought the report does not matter.
      EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
    EXPECT_TRUE(c.after());
  }
  EXPECT_TRUE(window->Window().ManualAdjustment());
  // Suboccipital has no side: neither radio button is checked.
  window->ExecuteWindowCommand("view2");
  // The number in a view command is not the combo's index: "view2" gives Suboccipital, which is
  // item 3 in the list.
  EXPECT_FALSE(window->LeftRadio()->isChecked());
  EXPECT_FALSE(window->RightRadio()->isChecked());
  // A click would normally check a radio button, so the window has to take the check back and
  // leave the approach alone.
  window->LeftRadio()->click();
  EXPECT_FALSE(window->LeftRadio()->isChecked());
  EXPECT_EQ(window->Window().CurrentApproach(), Approach::kSuboccipital);
}

TEST_F(Insonation3D, TheSurfaceShowsPictureVesselsAndProbe) {
  Open();
  const QImage surface = window->SurfaceImage();
  // The surface is sized in device pixels, the window in logical ones.
  ASSERT_EQ(surface.size(), window->size() * window->devicePixelRatio());
  // The picture from its crop point: the temporal mono picture's colour.
  const anatomy::PixelRect save = window->Window().Layout().saveUnder;
  // Picks a point the probe's save-under does not cover, on row 30 below the controls. A save.left
  // of 100 gives x = 2; a save.left of 0 in a window 400 wide gives x = 397.
  const QPoint clear(save.left > 8 ? 2 : window->width() - 3, 30);
  // The mask drops the alpha byte, so only red, green and blue are compared.
  EXPECT_EQ(surface.pixel(clear) & 0xFFFFFFu, PictureColour("z_lat_l.bmp") & 0xFFFFFFu);
  EXPECT_EQ(Shown(clear) & 0xFFFFFFu, PictureColour("z_lat_l.bmp") & 0xFFFFFFu);
  // The probe at its move handle.
  const QPoint handle = ToPoint(window->Window().MoveHandle());
  const QRgb head = surface.pixel(handle) & 0xFFFFFFu;
  EXPECT_TRUE(head == 0x808080u || head == 0xC0C0C0u || head == 0x404040u) << std::hex << head;
  // The right side shows the right picture mirrored, and another approach
  // its own; a missing picture shows black, never the one before.
  window->ExecuteWindowCommand("side1");
  // The right side is expected to draw from z_lat_l.bmp as well. The pictures are plain, so this
  // probe tells which file is used, not that it is mirrored.
  EXPECT_EQ(window->SurfaceImage().pixel(window->width() - 3, 30) & 0xFFFFFFu,
            PictureColour("z_lat_l.bmp") & 0xFFFFFFu);
  // The file has to be gone before the command below asks for it.
  std::filesystem::remove(folder.Path() / "Images" / "z_orb_m.bmp");
  window->ExecuteWindowCommand("view3");
  EXPECT_EQ(window->SurfaceImage().pixel(2, 30) & 0xFFFFFFu, 0u);
}

TEST_F(Insonation3D, CursorsFollowTheHandlesAndADragMovesOnlyTheProbeLayer) {
  Open();
  Step();
  const QPoint tilt = ToPoint(window->Window().TiltHandle());
  const QPoint move = ToPoint(window->Window().MoveHandle());
  SendMouse(window.get(), QEvent::MouseMove, tilt, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);  // no cursor file: the fallback
  // Beside the move handle, on the side away from the tilt handle.
  const QPointF away = QPointF(move - tilt) / std::hypot(move.x() - tilt.x(), move.y() - tilt.y());
  // `away` has length 1, so this point lies 30 pixels beyond the move handle. With tilt at (100,
  // 100) and move at (130, 140), the distance is 50, `away` is (0.6, 0.8) and the point is (148,
  // 164).
  SendMouse(window.get(), QEvent::MouseMove, move + (away * 30).toPoint(), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->cursor().shape(), Qt::SizeAllCursor);
  SendMouse(window.get(), QEvent::MouseMove, QPoint(5, 200), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

  // The deep copy owns its pixels, so the drag's drawing cannot change the image it is compared
  // with.
  const QImage before = window->SurfaceImage().copy();
  const anatomy::PixelRect save = window->Window().Layout().saveUnder;
  SendMouse(window.get(), QEvent::MouseButtonPress, tilt, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(window->Window().Drag(), anatomy::DragMode::kTilt);
  EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);
  Step();
  SendMouse(window.get(), QEvent::MouseMove, tilt + QPoint(16, -10), Qt::NoButton, Qt::LeftButton);
  const QImage after = window->SurfaceImage();
  // Outside the save-under nothing changed.
  int changedOutside = 0, changedInside = 0;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      // Right and bottom are exclusive: a save-under from 10 to 20 covers columns 10 to 19.
      const bool inside = x >= save.left && x < save.right && y >= save.top && y < save.bottom;
      const bool changed = after.pixel(x, y) != before.pixel(x, y);
      (inside ? changedInside : changedOutside) += changed ? 1 : 0;
    }
  }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(changedInside, 0);
  // A move without the button (its release went elsewhere) ends the drag.
  SendMouse(window.get(), QEvent::MouseMove, tilt + QPoint(20, -10), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->Window().Drag(), anatomy::DragMode::kNone);
  EXPECT_NE(window->cursor().shape(), Qt::BlankCursor);
  // So does a grab taken away (a box opened).
  const QPoint again = ToPoint(window->Window().TiltHandle());
  SendMouse(window.get(), QEvent::MouseButtonPress, again, Qt::LeftButton, Qt::LeftButton);
  // Without a drag under way the ungrab below would have nothing to end, and the check after it
  // would prove nothing.
  ASSERT_EQ(window->Window().Drag(), anatomy::DragMode::kTilt);
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(window.get(), &ungrab);
  EXPECT_EQ(window->Window().Drag(), anatomy::DragMode::kNone);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Insonation3D, CloseBoxReportsAndResizesLayOutAtOnce) {
  Open();
  // Drops any report left by opening, so that the exact comparison with "close" below sees only
  // the click's.
  Step();
  ClickCloseBox(*window);
  EXPECT_TRUE(window->isVisible());  // the context hides it when it reads "close"
  EXPECT_EQ(Step(), "close");
  // A close the program sends as it quits is taken, or the program would
  // keep running.
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  // Closing by the program must not look like a click on the close box.
  EXPECT_EQ(Step().find("close"), std::string::npos);
  window->Show(true);
  // A resize lays out and redraws at once: the origin follows the crop.
  const float x0 = window->Window().State().x0;
  window->resize(560, 300);
  QApplication::processEvents();
  EXPECT_EQ(window->Window().ClientWidth(), 560);
  EXPECT_NE(window->Window().State().x0, x0);
  EXPECT_EQ(window->SurfaceImage().width(), 560 * window->devicePixelRatio());
  const QPoint handle = ToPoint(window->Window().MoveHandle());
  const QRgb head = window->SurfaceImage().pixel(handle) & 0xFFFFFFu;
  EXPECT_TRUE(head == 0x808080u || head == 0xC0C0C0u || head == 0x404040u) << std::hex << head;
}

TEST_F(Insonation3D, NoToTheColourWarningLeavesStereoOffAndSaysSo) {
  // Set before Open(), which passes it to the window.
  colourBits = 15;
  Open();
  Step();
  // Makes the recorded box answer no.
  boxes.yes = false;
  window->StereoBox()->click();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Display Setting not Optimal");
  EXPECT_TRUE(boxes.boxes[0].text.starts_with("Your Color Palette Setting is to low"));
  EXPECT_FALSE(window->Window().Stereo());
  // The click has already checked the box, so the window must uncheck it again after the refusal.
  EXPECT_FALSE(window->StereoBox()->isChecked());
  EXPECT_EQ(settings.values["anaglyph="], 0);
  EXPECT_EQ(Step(), "3doff");
  // Asked once a run.
  window->StereoBox()->click();
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // The answer is still set to no, so stereo coming on here shows that the second click did not
  // ask.
  EXPECT_TRUE(window->Window().Stereo());
}

// ---------------------------------------------------------------------------
// In the program

class Insonation3DInProgram : public testing::AppTest {
 protected:
  // The pictures are written first, so they are there when the program is made.
  Insonation3DInProgram() {
    WriteHeadPictures(ImageFolder());
    MakeApp();
  }
  void Ticks(int n) {
    // Calls the timer handler directly, so the steps do not depend on real time.
    for (int i = 0; i < n; ++i) Context().OnTimerTick();
  }
};

TEST_F(Insonation3DInProgram, MenuItemsShowTheWindowAndSwitchStereo) {
  Start();
  Ticks(3);
  C3D* window = app->Insonation();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  // The items are refreshed before each trigger; Qt ignores trigger() on a disabled action.
  app->Frame().UpdateCommandUi();
  app->Frame().Action(cmd::kInsonation)->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(Context().panelState.insonationWindowShown);
  EXPECT_TRUE(window->isVisible());
  app->Frame().UpdateCommandUi();
  app->Frame().Action(cmd::kStereoscopic)->trigger();
  EXPECT_TRUE(window->Window().Stereo());
  EXPECT_TRUE(window->StereoBox()->isChecked());
  app->Frame().UpdateCommandUi();
  app->Frame().Action(cmd::kStereoscopic)->trigger();
  EXPECT_FALSE(window->Window().Stereo());
  // The close box hides it at the next main step and shows the anatomy display.
  ClickCloseBox(*window);
  Ticks(3);
  EXPECT_FALSE(Context().panelState.insonationWindowShown);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(Insonation3DInProgram, DraggingTheTiltHandleOffTheMcaEmptiesTheSpectrum) {
  Start();
  Ticks(3);
  C3D* window = app->Insonation();
  app->Frame().UpdateCommandUi();
  app->Frame().Action(cmd::kInsonation)->trigger();
  Ticks(3);
  // The spectrum must start on the left MCA, or finding it empty at the end would prove nothing.
  ASSERT_EQ(Context().slots[0].segment, model::seg::kMcaL);
  const QPoint tilt = ToPoint(window->Window().TiltHandle());
  SendMouse(window, QEvent::MouseButtonPress, tilt, Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(window->Window().Drag(), anatomy::DragMode::kTilt);
  // Drags in eight moves of (-10, -12) with a main step before each: the third is at (-30, -36)
  // from the start, the last at (-80, -96), where the button is then released.
  for (int step = 1; step <= 8; ++step) {
    Ticks(1);
    SendMouse(window, QEvent::MouseMove, tilt + QPoint(-10 * step, -12 * step), Qt::NoButton, Qt::LeftButton);
  }
  SendMouse(window, QEvent::MouseButtonRelease, tilt + QPoint(-80, -96), Qt::LeftButton, Qt::NoButton);
  Ticks(3);
  // A segment of -1 means the slot holds no vessel; all slots must be empty, not only the first.
  for (const doppler::SampleVolumeSlot& slot : Context().slots) EXPECT_EQ(slot.segment, -1);
}

}  // namespace
}  // namespace sonavi::ui
