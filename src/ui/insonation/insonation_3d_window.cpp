/*
 * Runs the 3D insonation panel as a Qt window around window_, which holds the approach, side,
 * stereo and drag state. Clicks, mouse moves and panel calls go to window_, which answers with
 * requests; Act takes them and CarryOut turns them into resizing, moving, showing, control updates
 * and redrawing. The renderer draws into its own pixel surface, and paintEvent copies that to the
 * screen. stale_ marks a surface that must be drawn anew before it is shown. Create has to run
 * before the first showing, and Show sees to that.
 */
#include "insonation/insonation_3d_window.h"

// [SECTION] Construction and the controls band
// [SECTION] The panel interface
// [SECTION] Requests and drawing
// [SECTION] Events

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

#include "app/message_boxes.h"
#include "base/program_folder.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "graphics/window_placement.h"
#include "sim/settings_file.h"

namespace sonavi::ui {
namespace {

using anatomy::Approach;

constexpr std::string_view kTipInsonation = " Change insonation approach ";
constexpr std::string_view kTipCombo = " Select insonation approach ";
constexpr std::string_view kTipLeft = " Left side approach ";
constexpr std::string_view kTipRight = " Right side approach ";
constexpr std::string_view kTipDepthMinus = " Decrease Doppler Depth ";
constexpr std::string_view kTipDepthPlus = " Increase Doppler Depth ";
constexpr std::string_view kTipHelp = " Help on using the 3D insonation Window ";
constexpr std::string_view kTipStereoOn = " Click for normal 3D mode";
constexpr std::string_view kTipStereoOff = " Anaglyphic 3D mode";

// The user's limits on the window's client size.
constexpr int kMinClientWidth = 400, kMinClientHeight = 240;
constexpr int kMaxClientHeight = 600;

const QColor kBandColour(212, 208, 200);

// How much wider than width the control must be to show its whole text in
// the font it has (0 when it fits). The widths were made for a narrow
// bitmap font; the system's stand-in for it is often wider.
int MissingTextWidth(QWidget& w, int width) {
  const QFontMetrics metrics(w.font());
  QStyle& style = *w.style();
  if (auto* combo = qobject_cast<QComboBox*>(&w)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = QRect(0, 0, width, anatomy::kControlBandHeight - 2);
    // The style tells how much of the box is left for text once its arrow and borders are taken
    // off.
    const int field =
        style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    // The widest entry counts, not the current one, so the box need not grow when the selection
    // changes.
    int text = 0;
    for (int i = 0; i < combo->count(); ++i)
      text = std::max(text, metrics.horizontalAdvance(combo->itemText(i)));
    // With a field of 50 pixels and a widest entry of 61, the result is 61 + 1 - 50 = 12 more
    // pixels.
    return std::max(0, text + 1 - field);
  }
  auto* button = qobject_cast<QAbstractButton*>(&w);
  // Buttons with no text or only blanks, such as the help button, keep their given width.
  if (button == nullptr || button->text().trimmed().isEmpty()) return 0;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.rect = QRect(0, 0, width, anatomy::kControlBandHeight - 2);
  // For check boxes and radio buttons the contents rectangle leaves out the indicator, so only the
  // room beside it is compared with the text.
  const QStyle::SubElement contents =
      qobject_cast<QCheckBox*>(button) != nullptr      ? QStyle::SE_CheckBoxContents
      : qobject_cast<QRadioButton*>(button) != nullptr ? QStyle::SE_RadioButtonContents
                                                       : QStyle::SE_PushButtonContents;
  const int room = style.subElementRect(contents, &option, button).width();
  // A pixel to spare: a text measured at one scale factor may come out a
  // fraction wider at another.
  return std::max(0, metrics.horizontalAdvance(button->text()) + 1 - room);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Construction and the controls band

C3D::C3D(sim::SettingsStore* settings, QWidget* owner)
    : QWidget(nullptr, Qt::Window), settings_(settings), owner_(owner) {
  setWindowTitle(ToQString(kInsonationCaption));
  // Without tracking, Qt sends moves only while a button is down, and the cursor could not change
  // over the probe's handles.
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so paintEvent has to cover the window
  // itself: the band first, then the picture below it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(kMinClientWidth, kMinClientHeight);
  setMaximumSize(anatomy::kMaxClientWidth, kMaxClientHeight);
  window_.SetPictureSource(&pictures_);
  BuildControls();
  resize(anatomy::kDefaultWindowWidth, anatomy::kDefaultWindowHeight);
}

C3D::~C3D() {
  // window_ holds a pointer to pictures_; clearing it here means the order in which the members
  // are destroyed does not matter.
  window_.SetPictureSource(nullptr);
}

void C3D::SetPictureFolder(std::optional<std::filesystem::path> folder) {
  // Create reads the save-under picture from this folder just once, so a folder meant for that
  // read must be set earlier.
  pictures_.SetFolder(std::move(folder));
}

void C3D::BuildControls() {
  // Without the narrow bitmap face, the program's Arial-like face (as the
  // other panels have) before the system's wider default sans.
  QFont font;
  font.setFamilies(
      {QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(10);
  // The left edge of the next control. The widths below add up to 398, so with no control widened
  // x ends at 399, just inside the usual minimum of 400.
  int x = 1;
  const auto place = [&](QWidget* w, int width, std::string_view tip) {
    w->setParent(this);
    w->setFont(font);
    // Measured after setFont, and for the combo box after its entries are added, because both
    // decide the width needed.
    width += MissingTextWidth(*w, width);
    w->setGeometry(x, 1, width, anatomy::kControlBandHeight - 2);
    w->setFocusPolicy(Qt::NoFocus);
    if (!tip.empty()) w->setToolTip(ToQString(tip));
    x += width;
  };
  insonationButton_ = new QPushButton(QStringLiteral("Insonation:"));
  place(insonationButton_, 54, kTipInsonation);
  combo_ = new QComboBox;
  // RefreshControls uses the approach's number directly as the list index, so this order must
  // match the enumerators' values.
  for (const Approach a : {Approach::kTemporal, Approach::kTempPariet, Approach::kOrbital,
                           Approach::kSuboccipital, Approach::kExtracranial})
    combo_->addItem(ToQString(anatomy::ApproachName(a)));
  place(combo_, 78, kTipCombo);
  leftRadio_ = new QRadioButton(QStringLiteral("Left"));
  place(leftRadio_, 36, kTipLeft);
  rightRadio_ = new QRadioButton(QStringLiteral("Right"));
  place(rightRadio_, 40, kTipRight);
  stereoBox_ = new QCheckBox(QStringLiteral("3D"));
  place(stereoBox_, 30, kTipStereoOff);
  redLeftBox_ = new QCheckBox(QStringLiteral("Red Left"));
  place(redLeftBox_, 52, {});
  depthPlus_ = new QPushButton(QStringLiteral("Depth +"));
  place(depthPlus_, 40, kTipDepthPlus);
  depthMinus_ = new QPushButton(QStringLiteral("Depth --"));
  place(depthMinus_, 42, kTipDepthMinus);
  help_ = new QPushButton;
  place(help_, 20, kTipHelp);
  blank_ = new QPushButton(QStringLiteral(" "));
  place(blank_, 6, {});
  // Its place in the row stays reserved; RefreshStereoControls shows it while stereo is on.
  redLeftBox_->hide();
  // Controls grown to their texts may need more than the usual minimum.
  setMinimumWidth(std::max(kMinClientWidth, x));

  // Only the user's own selections act: the program's refreshes block them.
  connect(insonationButton_, &QPushButton::clicked, this, [this] {
    // The handlers follow one pattern: window_ changes its state first, then Act carries out what
    // it asks for.
    window_.NextApproachButton();
    Act();
  });
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    window_.SelectComboText(combo_->itemText(index).toStdString());
    Act();
    setFocus();
  });
  connect(leftRadio_, &QRadioButton::clicked, this, [this] {
    window_.SelectSide(false);
    Act();
  });
  connect(rightRadio_, &QRadioButton::clicked, this, [this] {
    window_.SelectSide(true);
    Act();
  });
  connect(stereoBox_, &QCheckBox::clicked, this, [this](bool on) {
    window_.SetStereoCheckBox(on);
    Act();
  });
  connect(redLeftBox_, &QCheckBox::clicked, this, [this](bool on) {
    window_.SetRedLeftCheckBox(on);
    Act();
  });
  // The depth and help buttons only tell window_. No Act follows here, so a request left by them
  // waits for the next one, for example in TakeReport.
  connect(depthPlus_, &QPushButton::clicked, this, [this] { window_.DepthPlusButton(); });
  connect(depthMinus_, &QPushButton::clicked, this, [this] { window_.DepthMinusButton(); });
  connect(help_, &QPushButton::clicked, this, [this] { window_.HelpButton(); });
}

QCursor C3D::LoadCursor(std::string_view stem, Qt::CursorShape fallback) const {
  const bool large = Ratio() >= 2;
  const QString base = ToQString(base::ProgramFolder()) + ToQString(stem);
  QPixmap pixmap(base + (large ? QStringLiteral("_64.png") : QStringLiteral("_32.png")));
  // On a large display a missing 64-pixel picture falls back to the 32-pixel one before the system
  // cursor is used.
  if (pixmap.isNull()) pixmap = QPixmap(base + QStringLiteral("_32.png"));
  if (pixmap.isNull()) return QCursor(fallback);
  // Ratio 2 makes a 64-pixel picture appear 32 units wide. The 32-pixel fallback keeps ratio 1 and
  // so has the same size on screen.
  if (large && pixmap.width() >= 64) pixmap.setDevicePixelRatio(2.0);
  // Centred hot spot.
  return QCursor(pixmap, -1, -1);
}

int C3D::Ratio() const {
  // Rounded to a whole factor of 1 or 2: a screen ratio of 1.25 gives 1, while 1.5 and 3 both give
  // 2.
  return std::clamp(static_cast<int>(std::lround(devicePixelRatioF())), 1, 2);
}

// ---------------------------------------------------------------------------
// [SECTION] The panel interface

void C3D::Create() {
  // Later calls do nothing, so the icons, cursors and settings are read a single time. The display
  // ratio at that moment picks the cursor pictures.
  if (created_) return;
  created_ = true;
  if (const QIcon icon = WindowIcon(kInsonationWindowIcon); !icon.isNull()) setWindowIcon(icon);
  QIcon helpIcon;
  for (const char* size : {"_16.png", "_32.png"}) {
    const QPixmap pixmap(ToQString(base::ProgramFolder()) + QStringLiteral("icons/insonation/help") +
                         QString::fromLatin1(size));
    if (!pixmap.isNull()) helpIcon.addPixmap(pixmap);
  }
  if (!helpIcon.isNull()) help_->setIcon(helpIcon);
  tiltCursor_ = LoadCursor("icons/cursors/tilt", Qt::PointingHandCursor);
  moveCursor_ = LoadCursor("icons/cursors/move", Qt::SizeAllCursor);

  // A positive depth that is already set is kept; otherwise the primary screen's depth counts, or
  // 32 when there is no screen.
  if (colourBits_ <= 0) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    colourBits_ = screen != nullptr ? screen->depth() : 32;
  }
  // The save-under file is read as the program always has, but the probe
  // erases back to our own copy of the screen: a missing file leaves no
  // trails.
  graphics::PictureSlot restore;
  saveUnderRead_ = graphics::LoadBitmapFile(pictures_.Folder(), anatomy::kSaveUnderPictureName, restore) != 0;
  // The fitted anaglyph matrices only when asked for.
  int fit = sim::kStereoFit.defaultValue;
  if (settings_ != nullptr) settings_->ReadInt(sim::kStereoFit.key, fit);
  // Only the value 1 turns the fitted matrices on; without a settings store the default decides.
  pictures_.SetMatrices(fit == 1);
  window_.Start(settings_, colourBits_);
  Act();
}

std::string C3D::TakeReport() {
  // The report is copied out before Act, which can change window_ again.
  std::string report(window_.TakeReport());
  Act();
  return report;
}

void C3D::ExecuteWindowCommand(std::string_view text) {
  window_.ExecuteWindowCommand(text);
  Act();
}

void C3D::RequestApproach(char selector) {
  window_.RequestApproach(selector);
  Act();
}

void C3D::InitializeOnce() {
  // Only the first call places the window, so later calls do not undo a move by the user.
  if (initialized_) return;
  initialized_ = true;
  window_.Place(2, 300);
  Act();
}

bool C3D::Show(bool show) {
  // Hiding also creates the panel if need be. window_.Show merely records the wish; the window
  // appears or goes when Act carries it out.
  if (!created_) Create();
  window_.Show(show);
  Act();
  return true;
}

void C3D::Destroy() {
  // The object and created_ stay as they are, so a later Show brings the same panel back without
  // running Create again.
  EndDragging();
  hide();
}

// ---------------------------------------------------------------------------
// [SECTION] Requests and drawing

void C3D::Act() {
  // A request may lead to another (the colour warning's answer).
  for (int round = 0; round < 3; ++round) {
    // A local copy: resizing in CarryOut can lead through resizeEvent to a nested Act, which must
    // not alter the set being worked through.
    const anatomy::WindowRequests requests = window_.TakeRequests();
    CarryOut(requests);
    // Just these three requests start another round; other ones that came up meanwhile wait for
    // the next Act.
    if (!window_.PendingRequests().fullRedraw && !window_.PendingRequests().stereoChanged &&
        !window_.PendingRequests().drawProbe)
      break;
  }
}

void C3D::CarryOut(const anatomy::WindowRequests& r) {
  // Size and place come first and drawing last, so that the picture is drawn for the final size
  // and only if the window ended up visible.
  if (r.place) {
    const int w = std::clamp(std::min(r.placeWidth, anatomy::kMaxClientWidth), kMinClientWidth,
                             anatomy::kMaxClientWidth);
    // A height of 0 becomes 240 and one of 900 becomes 600.
    const int h = std::clamp(r.placeHeight, kMinClientHeight, kMaxClientHeight);
    resize(w, h);
    // A negative coordinate means that the window keeps its present one. The move follows the
    // resize because the placement needs the new size.
    MoveOnScreen(*this, QPoint(r.placeX >= 0 ? r.placeX : x(), r.placeY >= 0 ? r.placeY : y()));
  }
  if (r.resizeWidth > 0) resize(r.resizeWidth, height());
  if (r.stereoWarning) {
    MessageBoxes fallback;
    MessageBoxes& boxes = boxes_ != nullptr ? *boxes_ : fallback;
    const bool yes = boxes.AskYesNo(this, ToQString(kStereoWarningCaption), ToQString(kStereoWarningText));
    // The answer can raise new requests in window_, which the next round of Act picks up.
    window_.StereoWarningAnswered(yes);
  }
  if (r.stereoChanged) RefreshStereoControls();
  if (r.refreshControls) RefreshControls();
  if (r.show) show();
  if (r.hide) {
    // Hiding in the middle of a drag would otherwise leave the mouse grabbed and the cursor blank.
    EndDragging();
    hide();
  }
  if (r.bringToFront && isVisible()) raise();
  if (r.centreOnOwner && owner_ != nullptr) {
    const QPoint centre = owner_->frameGeometry().center();
    // With the owner's centre at (500, 400) and a 600 x 400 frame, the wished corner is (200,
    // 200); MoveOnScreen then shifts it if the window would run off the screen.
    MoveOnScreen(*this, centre - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
  if (r.focusToWindow) setFocus();
  if (r.fullRedraw) {
    // Set even for a hidden window, whose next paint then draws the whole picture.
    stale_ = true;
    if (isVisible()) FullRedraw();
  } else if (r.drawProbe) {
    if (isVisible() && !stale_) {
      RedrawProbe();
    } else {
      // The probe layer alone can only go onto a current surface, so here the whole picture is
      // left to the next paint.
      stale_ = true;
    }
  }
}

void C3D::RefreshControls() {
  const QSignalBlocker blockCombo(combo_);
  combo_->setCurrentIndex(static_cast<int>(window_.CurrentApproach()));
  const bool suboccipital = window_.CurrentApproach() == Approach::kSuboccipital;
  // No choice for Suboccipital: the buttons lose their exclusivity to clear.
  leftRadio_->setAutoExclusive(false);
  rightRadio_->setAutoExclusive(false);
  leftRadio_->setChecked(!suboccipital && !window_.RightSide());
  rightRadio_->setChecked(!suboccipital && window_.RightSide());
  // Exclusive again before the user can click, so that choosing one side clears the other.
  leftRadio_->setAutoExclusive(true);
  rightRadio_->setAutoExclusive(true);
}

void C3D::RefreshStereoControls() {
  // setChecked does not emit clicked, so this update does not come back as a user's choice.
  stereoBox_->setChecked(window_.Stereo());
  stereoBox_->setToolTip(ToQString(window_.Stereo() ? kTipStereoOn : kTipStereoOff));
  redLeftBox_->setChecked(window_.RedLeft());
  redLeftBox_->setVisible(window_.Stereo());
}

void C3D::FullRedraw() {
  // The size is in window units; the ratio tells the renderer how many pixels each unit has.
  renderer_.SetSize(width(), height(), Ratio());
  renderer_.FullRedraw(window_, pictures_.Picture());
  stale_ = false;
  update();
}

void C3D::RedrawProbe() {
  renderer_.RedrawProbeLayer(window_);
  // Only the save-under rectangle is repainted, so a change of the probe layer outside it would
  // not reach the screen yet.
  update(QRect(window_.Layout().saveUnder.left, window_.Layout().saveUnder.top, anatomy::kSaveUnderWidth,
               anatomy::kSaveUnderHeight));
}

QImage C3D::SurfaceImage() const {
  const anatomy::PixelSurface& s = renderer_.Surface();
  if (s.pixels.empty()) return {};
  // This constructor wraps the surface's pixels instead of copying them, so use the image before
  // the renderer draws again. A row is width * 4 bytes: 640 pixels take 2560.
  QImage image(reinterpret_cast<const uchar*>(s.pixels.data()), s.width, s.height,
               static_cast<qsizetype>(s.width) * 4, QImage::Format_RGB32);
  image.setDevicePixelRatio(renderer_.Ratio());
  return image;
}

// ---------------------------------------------------------------------------
// [SECTION] Events

void C3D::paintEvent(QPaintEvent*) {
  // Besides a stale picture, a changed display ratio or window size calls for a redraw; the
  // surface is measured in device pixels, hence the factor.
  if (stale_ || renderer_.Ratio() != Ratio() || renderer_.Surface().width != width() * Ratio() ||
      renderer_.Surface().height != height() * Ratio())
    FullRedraw();
  QPainter p(this);
  p.fillRect(QRect(0, 0, width(), anatomy::kControlBandHeight), kBandColour);
  const QImage image = SurfaceImage();
  if (image.isNull()) return;
  const int ratio = renderer_.Ratio();
  const QRect below(0, anatomy::kControlBandHeight, width(), height() - anatomy::kControlBandHeight);
  // The source rectangle counts surface pixels and the target window units: at ratio 2, a window
  // 600 wide takes 1200 pixels of each row.
  p.drawImage(below, image,
              QRect(0, anatomy::kControlBandHeight * ratio, width() * ratio, below.height() * ratio));
}

void C3D::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  if (window_.BeginDrag(at.x(), at.y()) == anatomy::DragMode::kNone) return;
  // With the grab, moves and the release still arrive when the pointer leaves the window.
  // EndDragging gives it back.
  grabMouse();
  setCursor(Qt::BlankCursor);
}

void C3D::mouseMoveEvent(QMouseEvent* event) {
  if (onHover_) onHover_();
  const QPoint at = event->position().toPoint();
  if (window_.Drag() != anatomy::DragMode::kNone) {
    // The button went up where we never heard of it (a box opened).
    if (!(event->buttons() & Qt::LeftButton)) {
      // No return here: the code goes on to pick the cursor for the place the pointer is at now.
      EndDragging();
    } else {
      if (window_.DragTo(at.x(), at.y())) Act();
      // The cursor stays blank during a drag, so the handle check below is skipped.
      return;
    }
  }
  switch (window_.HandleNear(at.x(), at.y())) {
    case anatomy::ProbeHandle::kTilt:
      setCursor(tiltCursor_);
      break;
    case anatomy::ProbeHandle::kMove:
      setCursor(moveCursor_);
      break;
    case anatomy::ProbeHandle::kNone:
      setCursor(Qt::ArrowCursor);
      break;
  }
}

void C3D::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EndDragging();
}

void C3D::EndDragging() {
  // Read before EndDrag ends the drag. Without a drag the cursor is left alone, so callers need
  // not check first.
  const bool dragging = window_.Drag() != anatomy::DragMode::kNone;
  window_.EndDrag();
  if (QWidget::mouseGrabber() == this) releaseMouse();
  if (dragging) setCursor(Qt::ArrowCursor);
}

void C3D::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A minimized window keeps its last layout; window_ hears nothing of that size.
  if (isMinimized()) return;
  // Qt marks a resize as spontaneous when it comes from the window system, which lets window_ tell
  // it from the program's own resize calls.
  window_.OnResized(width(), height(), event->spontaneous());
  Act();
}

void C3D::closeEvent(QCloseEvent* event) {
  // A close the program sends (quitting closes every window first) is
  // taken: ignoring it would keep the program running.
  if (!event->spontaneous()) {
    EndDragging();
    event->accept();
    return;
  }
  // A click on the close box is only noted in window_. Ignoring the event keeps Qt from hiding the
  // window itself.
  CloseBoxClicked();
  event->ignore();
}

void C3D::CloseBoxClicked() {
  // The context hides the window when it reads "close".
  window_.CloseBox();
}

void C3D::changeEvent(QEvent* event) {
  // Once another window is active the button's release may not arrive here, so the drag ends now.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) EndDragging();
  QWidget::changeEvent(event);
}

bool C3D::event(QEvent* event) {
  // A lost grab ends the drag.
  if (event->type() == QEvent::UngrabMouse) EndDragging();
  return QWidget::event(event);
}

}  // namespace sonavi::ui
