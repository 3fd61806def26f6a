/*
 * Shows a hypertext page in a Qt window and turns Qt's events into calls on state_, which decides
 * what they mean. Buttons, scroll bar, mouse and keys call state_; the calls it makes back through
 * the host methods change fonts, pictures, caption and cursor here. QtPageMetrics supplies the
 * word sizes for the layout, and PaintPage draws with the same fonts, so measured and drawn text
 * agree. Prepared text and the held page picture are caches of the current page, dropped when
 * Metrics() is asked for. Painting reads the state's layout and area, so the state is updated
 * before the controls are placed and a repaint is scheduled.
 */
#include "textbook/tour_window.h"

#include "textbook/demonstration_painter.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

#include "app/message_boxes.h"
#include "app/startup_timings.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "sim/sim_context.h"
#include "textbook/ansi_text.h"
#include "textbook/contents_builder.h"
#include "textbook/picture_animation.h"

namespace sonavi::ui {

namespace {

namespace tb = textbook;

// Controls by their dialog ids.
constexpr int kBackId = 1125, kNextId = 1131, kContentsId = 1127, kHelpId = 1128;
// Position k means the same button here, in the three tables below and in buttons_. The
// constructor ties positions 0 to 3 to Back, Next, Contents and Help, so an entry has to move in
// all of them together.
constexpr std::array<int, 4> kButtonIds = {kBackId, kNextId, kContentsId, kHelpId};
// The tooltips, strings 130, 134, 131 and 132.
constexpr std::array<std::string_view, 4> kTooltips = {" Back to Previous Page Shown ",
                                                       " Next Page in Contents ", " Show Table of Contents",
                                                       " Help on using Vadeum "};
// The pictures the generator makes for bitmaps 170, 175, 176 and 177, and
// the text shown while a picture is missing.
constexpr std::array<std::string_view, 4> kButtonIcons = {"back", "next", "contents", "help"};
constexpr std::array<const char*, 4> kButtonTexts = {"<", ">", "\u2261", "?"};
constexpr int kButtonWidth = 40, kButtonHeight = 33;
constexpr int kHelpRoom = 240;  // the Help button moves right only in wider windows

// Red sits in the low byte and blue in the third: 0x0000FF gives (255, 0, 0), pure red. Bits above
// the 24th are ignored.
QColor Colour(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// Each byte becomes exactly one QChar, so a byte offset into the page text is also the index into
// the converted string. QtPageMetrics::Text depends on that.
QString AnsiQString(std::string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (const char c : text)
    out += QChar(static_cast<char16_t>(tb::AnsiCodePoint(static_cast<unsigned char>(c))));
  return out;
}

// The enum's numeric value is the column in faces_. SetFonts makes column 1 bold and column 2
// italic, so the order of the enumerators must agree with it.
int StyleIndex(tb::FontStyle style) {
  return static_cast<int>(style);
}

// Lines are filled pixel rows and columns, sharp at any device ratio: a
// horizontal one from x1 up to x2, a vertical one from y1 up to y2.
void HLine(QPainter& p, int x1, int x2, int y, const QColor& colour) {
  if (x2 > x1) p.fillRect(QRect(x1, y, x2 - x1, 1), colour);
}
void VLine(QPainter& p, int x, int y1, int y2, const QColor& colour) {
  if (y2 > y1) p.fillRect(QRect(x, y1, 1, y2 - y1), colour);
}
// QRect::right() and bottom() are the last pixel inside, while the line helpers stop before their
// end, hence the + 1. For left 10 and width 5, right() is 14 and the line fills 10 to 14.
void Frame(QPainter& p, const QRect& r, const QColor& colour) {
  HLine(p, r.left(), r.right() + 1, r.top(), colour);
  HLine(p, r.left(), r.right() + 1, r.bottom(), colour);
  VLine(p, r.left(), r.top(), r.bottom() + 1, colour);
  VLine(p, r.right(), r.top(), r.bottom() + 1, colour);
}

}  // namespace

// [SECTION] Page metrics

QtPageMetrics::QtPageMetrics() {
  // Fills the tables before the first measurement; buttonMetrics_ is null until SetFonts has run.
  SetFonts(100, 4);
}

// Rebuilds every face, its advance table and the button font. Text prepared with the earlier fonts
// no longer fits afterwards, which is why CTour::SetPageFonts marks its runs stale.
void QtPageMetrics::SetFonts(int percent, int face) {
  percent_ = percent;
  const QString family = ToQString(tb::FontFaceName(face));
  for (int size = 0; size < tb::kFontSizeCount; ++size) {
    const int cell = tb::PageFontHeight(size, percent);
    for (int style = 0; style < 3; ++style) {
      // Three styles lie side by side for each size: size 2 in bold is entry 2 * 3 + 1 = 7. FaceOf
      // uses the same formula.
      Face& f = faces_[static_cast<std::size_t>(size * 3 + style)];
      f.font = QFont(family);
      f.font.setKerning(false);
      if (style == 1) f.font.setBold(true);
      if (style == 2) f.font.setItalic(true);
      // The page font height is the whole cell: shrink the em until it fits.
      int pixels = cell;
      // With a cell of 20 and a font 24 high at 20 pixels, the loop tries 19, 18 and so on until
      // the height is at most 20 or the size reaches 6. A cell of 6 or less is taken as it is.
      f.font.setPixelSize(pixels);
      while (pixels > 6 && QFontMetrics(f.font).height() > cell) f.font.setPixelSize(--pixels);
      const QFontMetrics metrics(f.font);
      f.descent = metrics.descent();
      f.ascent = metrics.ascent();
      // The line height given to the layout is the requested cell, not the height the font came
      // out with, so a font that ends up smaller does not pull the lines together.
      f.cell = std::max(cell, tb::kMinFontHeight);
      for (int c = 0; c < 256; ++c) {
        // The table is indexed by the page's own byte, so MeasureWord needs no conversion. A
        // negative advance is raised to 0 first, since it would wrap to a huge width in 16
        // unsigned bits.
        const char32_t u = tb::AnsiCodePoint(static_cast<unsigned char>(c));
        f.advance[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(
            std::max(0, metrics.horizontalAdvance(QChar(static_cast<char16_t>(u)))));
      }
    }
  }
  buttonFont_ = QFont(QStringLiteral("MS Sans Serif"));
  buttonFont_.setBold(true);
  // Multiplying before dividing keeps the integer fraction: a height of 18 gives 54 / 4 = 13
  // pixels. The floor of 6 keeps the size positive, as setPixelSize requires.
  buttonFont_.setPixelSize(std::max(6, tb::ButtonFontHeight(percent) * 3 / 4));
  // QFontMetrics keeps the font it was built from, so it is made anew once the bold and the pixel
  // size are set.
  buttonMetrics_ = std::make_unique<QFontMetrics>(buttonFont_);
}

void QtPageMetrics::SetPage(const std::string& text) {
  // Replacing the string ends the life of the views Text() has handed out, so prepared runs must
  // be dropped along with it, as CTour::Metrics does.
  pageText_ = AnsiQString(text);
}

// A size outside the table gets the nearest one. The style is not clamped and must be 0 to 2.
QtPageMetrics::Face& QtPageMetrics::FaceOf(tb::PageFont font) {
  const int size = std::clamp(font.size, 0, tb::kFontSizeCount - 1);
  return faces_[static_cast<std::size_t>(size * 3 + StyleIndex(font.style))];
}

const QFont& QtPageMetrics::Font(tb::PageFont font) const {
  // FaceOf is non-const only because it returns a mutable reference; nothing is changed through
  // the cast here or in the two methods below.
  return const_cast<QtPageMetrics*>(this)->FaceOf(font).font;
}

int QtPageMetrics::Descent(tb::PageFont font) const {
  return const_cast<QtPageMetrics*>(this)->FaceOf(font).descent;
}

int QtPageMetrics::Ascent(tb::PageFont font) const {
  return const_cast<QtPageMetrics*>(this)->FaceOf(font).ascent;
}

QString QtPageMetrics::Text(std::uint32_t start, std::uint32_t length) const {
  // Both values are widened before they are added, so on a 64-bit build two large 32-bit numbers
  // cannot wrap past the test. On a page of 10 characters, start 8 with length 2 passes, while
  // length 3 gives an empty string.
  if (static_cast<qsizetype>(start) + static_cast<qsizetype>(length) > pageText_.size()) return {};
  // No characters are copied: the result points into pageText_ and must not be read after the next
  // SetPage.
  return QString::fromRawData(pageText_.constData() + start, static_cast<qsizetype>(length));
}

tb::TextExtent QtPageMetrics::MeasureWord(tb::PageFont font, std::string_view text) {
  const Face& f = FaceOf(font);
  int width = 0;
  // Plain char may be signed, so without the cast a byte above 127 could index before the table.
  for (const char c : text) width += f.advance[static_cast<unsigned char>(c)];
  return {width, f.cell};
}

int QtPageMetrics::MeasureButtonLabel(std::string_view label) {
  return buttonMetrics_->horizontalAdvance(AnsiQString(label));
}

tb::TextExtent QtPageMetrics::PictureSize(std::string_view fileName) {
  // Only the size is used here; PageImage loads the picture for drawing. One that does not load
  // yields a default extent.
  const QImage image = LoadSharedPicture(fileName, pictureFolder_);
  if (image.isNull()) return {};
  // The same caps limit the source rectangle in PaintPage, so the space reserved and the part
  // drawn agree.
  return {std::min(image.width(), tb::kMaxImageWidth), std::min(image.height(), tb::kMaxImageHeight)};
}

// [SECTION] Construction

CTour::CTour(sim::CSimContext& context, const std::filesystem::path& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), state_(*this, programFolder), panel_(state_, *this) {
  // metrics_ is declared before state_, so it already exists when state_ receives this window as
  // its host. Members declared after state_, such as the scroll bar and animation pointers, are
  // not initialised at that moment.
  metrics_.SetPictureFolder(programFolder / std::string(tb::kPageFolderName));
  setWindowTitle(ToQString(tb::kDefaultCaption));
  // Without tracking, Qt reports moves only while a mouse button is held, and the state would not
  // learn what the pointer is over.
  setMouseTracking(true);
  // Qt no longer clears the window before a paint, so paintEvent has to lay down the window colour
  // around the page itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  if (const QIcon icon = WindowIcon("vadeum"); !icon.isNull()) setWindowIcon(icon);
  for (std::size_t k = 0; k < buttons_.size(); ++k) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(kButtonIds[k]));
    button->setToolTip(ToQString(kTooltips[k]));
    button->setText(QString::fromUtf8(kButtonTexts[k]));
    button->setAutoRaise(false);
    // Focus stays with the window after a click, so the arrow, page, Home and End keys go on
    // reaching keyPressEvent. The scroll bar is set up likewise.
    button->setFocusPolicy(Qt::NoFocus);
    // A child without a cursor of its own takes its parent's, and would show the hand that
    // SetCursor gives the window over a link.
    button->setCursor(Qt::ArrowCursor);
    buttons_[k] = button;
  }
  connect(buttons_[0], &QToolButton::clicked, this, [this] { state_.Back(); });
  connect(buttons_[1], &QToolButton::clicked, this, [this] { state_.Next(); });
  connect(buttons_[2], &QToolButton::clicked, this, [this] { state_.Contents(); });
  connect(buttons_[3], &QToolButton::clicked, this, [this] { state_.Help(); });
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setObjectName(QStringLiteral("1152"));
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->setCursor(Qt::ArrowCursor);
  // actionTriggered comes from scroll actions and not from setValue, and it arrives before the
  // bar's value changes, so OnScrollAction can still put the state's position in place of Qt's.
  connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) { OnScrollAction(action); });
  auto animation = std::make_unique<PictureAnimation>(this);
  animation->Picture().setObjectName(QStringLiteral("1256"));
  // animation_ is the pointer used for every call and owns nothing; ownAnimation_ holds the
  // object. As a member it is destroyed before the QWidget base deletes the remaining child
  // widgets.
  animation_ = animation.get();
  ownAnimation_ = std::move(animation);
  // An empty folder gives the buttons their text faces until a real folder is set.
  SetIconFolder(std::filesystem::path());
  // A hidden widget gets its resize event only when it is shown, so the controls are placed
  // directly after this instead of waiting for resizeEvent.
  resize(state_.ClientWidth(), state_.ClientHeight());
  PlaceControls();
}

CTour::~CTour() {
  // Runs before any member is destroyed, so playback ends while the state is still there.
  if (animation_ != nullptr) animation_->StopAnimation();
}

void CTour::SetIconFolder(const std::filesystem::path& folder) {
  demonstrationSprite_ = LoadDemonstrationSprite(folder);
  for (std::size_t k = 0; k < buttons_.size(); ++k) {
    QIcon icon;
    if (!folder.empty()) {
      const std::filesystem::path base = folder / "textbook" / std::string(kButtonIcons[k]);
      const QString one = QString::fromStdString(base.string() + ".png");
      // An icon given a file name counts as non-null even if the file cannot be read, so existence
      // is tested first; otherwise the text fallback below would not be chosen.
      if (QFile::exists(one)) icon.addFile(one);
      // The double-size picture for scale factor 2, named as the toolbar's.
      const QString two = QString::fromStdString(base.string() + "@2x.png");
      if (QFile::exists(two)) icon.addFile(two);
    }
    buttons_[k]->setIcon(icon);
    buttons_[k]->setIconSize(QSize(24, 24));
    buttons_[k]->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  }
}

// Gives null for an id that is not one of the four.
QToolButton* CTour::Button(int id) const {
  for (std::size_t k = 0; k < kButtonIds.size(); ++k)
    if (kButtonIds[k] == id) return buttons_[k];
  return nullptr;
}

// [SECTION] Host

void CTour::ReadInt(std::string_view key, int& value) const {
  // Without settings the value is left untouched, so whatever the caller put there beforehand
  // stands as the default.
  if (context_.settings != nullptr) context_.settings->ReadInt(key, value);
}

void CTour::WriteInt(std::string_view key, int value) {
  if (context_.settings != nullptr) context_.settings->WriteInt(key, value);
}

int CTour::ScreenWidth() const {
  return context_.screenWidth;
}
int CTour::ScreenHeight() const {
  return context_.screenHeight;
}

// Takes 6 off the width and 28 off the height for the frame: an outer 606 x 428 becomes a client
// of 600 x 400. Very small sizes stop at 1 x 1.
void CTour::MoveWindow(int left, int top, int width, int height) {
  // The outer rectangle's client: the frame is the window system's.
  setGeometry(left, top, std::max(1, width - 6), std::max(1, height - 28));
}

void CTour::ShowWindow(bool show) {
  if (show) {
    // The parameter hides the method of the same name, so this-> is needed to reach QWidget::show.
    this->show();
  } else {
    hide();
  }
}

void CTour::ActivateWindow() {
  // A hidden window is left alone: activating does not show it.
  if (isVisible()) {
    raise();
    activateWindow();
  }
}

void CTour::SetCaption(std::string_view caption) {
  setWindowTitle(AnsiQString(caption));
  heldImage_ = -1;  // a new page: its pictures are read again
}

void CTour::Repaint() {
  // Controls and scroll bar follow the state's present area before the paint. update() only
  // schedules, so several calls in a row end in one paintEvent.
  PlaceControls();
  SyncScrollBar();
  update();
}

void CTour::SetCursor(tb::CursorShape shape) {
  switch (shape) {
    case tb::CursorShape::kHand:
      setCursor(Qt::PointingHandCursor);
      break;
    case tb::CursorShape::kText:
      setCursor(Qt::IBeamCursor);
      break;
    default:
      setCursor(Qt::ArrowCursor);
      break;
  }
}

void CTour::ShowWarning(std::string_view caption, std::string_view text) {
  if (boxes_ != nullptr) {
    boxes_->Warning(this, ToQString(caption), ToQString(text));
  } else {
    QMessageBox::warning(this, ToQString(caption), ToQString(text));
  }
}

void CTour::PlaySoundFile(const std::filesystem::path& file) {
  // Calling an empty std::function throws, so with no player set the sound is skipped.
  if (playSound_) playSound_(file);
}

void CTour::SetPageFonts(int percent, int face) {
  metrics_.SetFonts(percent, face);
  // The prepared runs hold glyph positions of the earlier fonts; PaintPage makes them again on its
  // next pass.
  staticRunsStale_ = true;
}

tb::PageMetrics& CTour::Metrics() {
  // The current page's text is converted before the metrics are handed out, so the state must have
  // its new page in place before it asks. The caches go at the same time, as the prepared runs
  // point into the text replaced here.
  metrics_.SetPage(state_.Page().text);
  heldImage_ = -1;
  staticRunsStale_ = true;
  return metrics_;
}

bool CTour::LoadAreaPicture(const std::filesystem::path& file) {
  // Loaded into a local first, so a file that fails leaves the earlier area picture as it was.
  QImage image = LoadSharedPicture(file.filename().string(), file.parent_path());
  if (image.isNull()) return false;
  areaPicture_ = image.convertToFormat(QImage::Format_RGB32);
  return true;
}

void CTour::CopyAreaPicture(int x, int y, int width, int height) {
  if (areaPicture_.isNull()) return;
  // A null image has size 0 x 0, so the surface is made at the first copy. It is not cleared
  // later: parts copied from earlier pictures stay visible until they are copied over.
  if (areaSurface_.size() != QSize(tb::kMaxImageWidth, tb::kMaxImageHeight)) {
    areaSurface_ = QImage(tb::kMaxImageWidth, tb::kMaxImageHeight, QImage::Format_ARGB32_Premultiplied);
    areaSurface_.fill(Qt::transparent);
  }
  // Source and target use the same coordinates, cut to both images. With a picture 300 wide, x =
  // 280 and width 50 copy only columns 280 to 299, if the surface reaches that far.
  const QRect part = QRect(x, y, width, height) & areaPicture_.rect() & areaSurface_.rect();
  if (part.isEmpty()) return;
  QPainter p(&areaSurface_);
  // Replaces the pixels of the surface outright instead of blending with what an earlier copy left
  // there.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(part.topLeft(), areaPicture_, part);
  update();
}

bool CTour::ShowAnimation(const std::filesystem::path& file, int x, int y, bool& playing) {
  // Set first, so the caller reads a definite value even when there is no animation control.
  playing = false;
  return animation_ != nullptr && animation_->ShowAnimation(file, x, y, playing);
}

void CTour::StopAnimation() {
  if (animation_ != nullptr) animation_->StopAnimation();
}

void CTour::SetAnimationPlaybackSpeed(int speed) {
  if (animation_ != nullptr) animation_->SetPlaybackSpeed(speed);
}

// [SECTION] Geometry and scroll bar

void CTour::PlaceControls() {
  const int w = width();
  const tb::PageArea& a = state_.Area();
  buttons_[0]->setGeometry(2, 1, kButtonWidth, kButtonHeight);
  buttons_[1]->setGeometry(44, 1, kButtonWidth, kButtonHeight);
  buttons_[2]->setGeometry(86, 1, kButtonWidth, kButtonHeight);
  // At 240 or narrower the button keeps its last place, so that it does not slide over the three
  // on the left, which end at x = 126. At 600 it stands at 556.
  if (w > kHelpRoom) buttons_[3]->setGeometry(w - 44, 1, kButtonWidth, kButtonHeight);
  scrollBar_->setGeometry(w - tb::kScrollBarWidth, a.top, tb::kScrollBarWidth,
                          std::max(1, a.bottom - a.top + 1));
}

void CTour::SyncScrollBar() {
  syncing_ = true;
  // A maximum of 1000 with a page of 400 gives the range 0 to 600. When nothing needs scrolling
  // the range is 0 to 0 and the bar is disabled.
  const int page = state_.ScrollBarPage();
  // Qt counts its maximum at the top of the last page.
  scrollBar_->setRange(0, state_.NeedsScrolling() ? std::max(0, state_.ScrollBarMaximum() - page) : 0);
  scrollBar_->setPageStep(std::max(1, page));
  scrollBar_->setSingleStep(8);
  scrollBar_->setEnabled(state_.NeedsScrolling());
  // Set after the range, because Qt clamps the value to the range in force.
  scrollBar_->setValue(state_.Scroll());
  syncing_ = false;
}

void CTour::OnScrollAction(int action) {
  // Passes each action to the state and then overwrites Qt's proposed slider position with the
  // state's own, so the bar cannot drift from the page. Actions arriving while SyncScrollBar sets
  // the bar are dropped.
  if (syncing_) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      state_.ScrollLine(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      state_.ScrollLine(-1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      state_.ScrollPageStep(1);
      break;
    case QAbstractSlider::SliderPageStepSub:
      state_.ScrollPageStep(-1);
      break;
    case QAbstractSlider::SliderMove:
      // The dragged position is read from the slider, since the bar's value is not yet updated
      // when the action arrives.
      state_.ScrollThumb(scrollBar_->sliderPosition());
      break;
    case QAbstractSlider::SliderToMinimum:
      state_.ScrollHome();
      break;
    case QAbstractSlider::SliderToMaximum:
      state_.ScrollEnd();
      break;
    default:
      break;
  }
  // The state decides where the page goes.
  scrollBar_->setSliderPosition(state_.Scroll());
  update();
}

// [SECTION] Painting

const QImage& CTour::PageImage(int index) {
  // The index is stored before loading, so a picture that fails is remembered as null and not
  // tried again at each paint. The returned reference shows another picture after a call with a
  // different index, so it is used at once.
  if (index != heldImage_) {
    heldImage_ = index;
    heldPicture_ = QImage();
    const auto& images = state_.Page().images;
    if (index >= 0 && static_cast<std::size_t>(index) < images.size()) {
      if (const auto file = state_.PageFile(images[static_cast<std::size_t>(index)].fileName))
        heldPicture_ = LoadSharedPicture(file->filename().string(), file->parent_path());
    }
  }
  return heldPicture_;
}

// Layout positions are page coordinates; subtracting s gives window rows, so an item at 500 with a
// scroll of 300 is drawn at 200. Layout and page must belong together, since buttons and pictures
// refer to the page by index.
void CTour::PaintPage(QPainter& p) {
  const tb::PageLayoutResult& layout = state_.Layout();
  const tb::PageArea& a = state_.Area();
  const int s = state_.DrawnScroll();
  // The area's right and bottom are themselves frame pixels. With left 10 and right 110 the inside
  // is 99 wide, columns 11 to 109.
  const QRect inside(a.left + 1, a.top + 1, std::max(0, a.right - a.left - 1),
                     std::max(0, a.bottom - a.top - 1));
  p.fillRect(inside, Colour(tb::page_colour::kBackground));
  Frame(p, QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)), Colour(tb::page_colour::kFrame));
  p.save();
  p.setClipRect(inside);
  // A run's y is the bottom of its text, so one lying just below the area can still show its upper
  // part. The margin lets such runs through and the clip cuts them.
  const int top = a.top - 80, bottom = a.bottom + 80;

  for (const tb::ImageItem& image : layout.images) {
    const int y = image.frameTop - s;
    if (y + image.height < a.top || y > a.bottom) continue;
    Frame(p, QRect(QPoint(image.left, y), QPoint(image.left + image.width, y + image.height)),
          Colour(tb::page_colour::kImageFrame));
    const QImage& picture = PageImage(image.index);
    if (!picture.isNull()) {
      // A picture larger than its frame is cropped at the right and bottom, not scaled. When it is
      // missing, only the frame shows.
      const QRect source(0, 0, std::min({picture.width(), image.width, tb::kMaxImageWidth}),
                         std::min({picture.height(), image.height, tb::kMaxImageHeight}));
      p.drawImage(QPoint(image.left, y + 1), picture, source);
    }
  }

  const tb::ParsedPage& page = state_.Page();
  (void)page;
  // Lines follow each other down the page: start at the first run that can
  // show and stop well below the area.
  const auto first = std::partition_point(layout.runs.begin(), layout.runs.end(),
                                          [&](const tb::TextRun& run) { return run.y - s < top; });
  // Entry k belongs to layout.runs[k], so a different number of runs also forces a fresh start.
  if (staticRunsStale_ || staticRuns_.size() != layout.runs.size()) {
    staticRuns_.assign(layout.runs.size(), QStaticText());
    staticRunsStale_ = false;
  }
  tb::PageFont font;
  std::uint32_t colour = 0;
  for (auto it = first; it != layout.runs.end(); ++it) {
    const tb::TextRun& run = *it;
    const int y = run.y - s;
    // Runs a little below the margin are skipped, and only one 200 pixels further ends the loop,
    // so a slightly higher run later in the list is still drawn.
    if (y > bottom + 200) break;
    if (y < top || y > bottom) continue;
    // Font and pen change only where a run differs from the one before. The first run sets them
    // regardless, as its font may equal the default value while the painter still holds another.
    if (it == first || run.font != font) {
      font = run.font;
      p.setFont(metrics_.Font(font));
    }
    if (it == first || run.colour != colour) {
      colour = run.colour;
      p.setPen(Colour(colour));
    }
    QStaticText& text = staticRuns_[static_cast<std::size_t>(it - layout.runs.begin())];
    // Empty text marks a run not yet prepared. It is filled when the run first comes near the
    // view, so opening a long page does not pay for all its words.
    if (text.text().isEmpty()) {
      text.setTextFormat(Qt::PlainText);
      text.setPerformanceHint(QStaticText::AggressiveCaching);
      text.setText(metrics_.Text(run.start, run.length));
      // Prepared with the painter's transform and the run's font, so the layout work is done once
      // and later paints reuse it.
      text.prepare(p.transform(), metrics_.Font(run.font));
    }
    // drawStaticText takes the top left corner, not the baseline. With y = 200, ascent 12 and
    // descent 4 the top is 184 and the baseline 196.
    p.drawStaticText(QPointF(run.x, y - metrics_.Descent(run.font) - metrics_.Ascent(run.font)), text);
  }

  for (const tb::LineItem& line : layout.lines) {
    const int y = line.y - s;
    if (y < top || y > bottom) continue;
    std::uint32_t lineColour = line.colour;
    // A negative link marks a line that belongs to no link; it keeps its own colour whatever
    // CurrentLink() returns.
    if (line.link >= 0 && line.link == state_.CurrentLink())
      lineColour = tb::page_colour::kCurrentLinkUnderline;
    HLine(p, line.x1, line.x2, y, Colour(lineColour));
  }

  p.setFont(metrics_.ButtonFont());
  for (std::size_t k = 0; k < layout.buttons.size(); ++k) {
    const tb::ButtonItem& b = layout.buttons[k];
    // k, the position in the layout, is what the state uses for pressed and ticked buttons, while
    // b.index finds the label in the page.
    if (!tb::ButtonVisible(layout, static_cast<int>(k), s)) continue;
    const QRect r(b.left, b.top - s, b.right - b.left, b.bottom - b.top);
    const bool pressed = state_.PressedButton() == static_cast<int>(k);
    p.fillRect(r, Colour(b.checkBox ? tb::page_colour::kWhite : tb::page_colour::kButtonFace));
    // Swapping the light and dark edges makes a pressed button look sunken; the label below moves
    // one pixel right and down with it.
    const QColor light = Colour(pressed ? tb::page_colour::kButtonDark : tb::page_colour::kWhite);
    const QColor dark = Colour(pressed ? tb::page_colour::kWhite : tb::page_colour::kButtonDark);
    HLine(p, r.left(), r.right() + 1, r.top(), light);
    VLine(p, r.left(), r.top(), r.bottom() + 1, light);
    HLine(p, r.left(), r.right() + 1, r.bottom(), dark);
    VLine(p, r.right(), r.top(), r.bottom() + 1, dark);
    p.setPen(Qt::black);
    if (b.checkBox) {
      if (state_.ButtonTicked(static_cast<int>(k))) {
        p.drawLine(r.left() + 4, r.center().y(), r.center().x(), r.bottom() - 4);
        p.drawLine(r.center().x(), r.bottom() - 4, r.right() - 3, r.top() + 4);
      }
    } else {
      p.drawText(r.translated(pressed ? 1 : 0, pressed ? 1 : 0), Qt::AlignCenter,
                 AnsiQString(page.buttons[static_cast<std::size_t>(b.index)]));
    }
  }
  // Takes away the page clip, font and pen together.
  p.restore();
}

void CTour::paintEvent(QPaintEvent*) {
  // Paints back to front: window colour, area picture, demonstration frame, page. The two pictures
  // are clipped to the strip above a.top, so they cannot run into the page.
  QPainter p(this);
  const tb::PageArea& a = state_.Area();
  // The window colour around the page area; the page paints its own.
  const QBrush window = palette().window();
  p.fillRect(QRect(0, 0, width(), a.top), window);
  p.fillRect(QRect(a.right + 1, a.top, std::max(0, width() - a.right - 1), height() - a.top), window);
  p.fillRect(QRect(0, a.bottom + 1, a.right + 1, std::max(0, height() - a.bottom - 1)), window);
  if (state_.PictureHeight() > 0 && !areaSurface_.isNull()) {
    // The area picture stays in the picture area, above the page.
    p.save();
    p.setClipRect(QRect(0, 0, width(), a.top));
    p.drawImage(QPoint(tb::kAreaPictureX, tb::kAreaPictureY), areaSurface_);
    p.restore();
  }
  // The frame is only pointed to, so its owner must keep it alive or set null before it goes.
  if (demonstrationFrame_ != nullptr && state_.PictureHeight() > 0) {
    // A frame that redraws only part of the picture relies on the rest being
    // on screen still; every paint starts afresh here, so the whole picture
    // goes under it first.
    if (demonstrationFrame_->picturePart && !demonstrationFrame_->pictureMissing && !areaPicture_.isNull()) {
      p.save();
      p.setClipRect(QRect(0, 0, width(), a.top));
      p.drawImage(QPoint(tb::kAreaPictureX, tb::kAreaPictureY), areaPicture_);
      p.restore();
    }
    PaintDemonstrationFrame(p, *demonstrationFrame_, areaPicture_, window, QRect(0, 0, width(), a.top),
                            demonstrationSprite_);
  }
  PaintPage(p);
}

void CTour::DemonstrationFrameChanged() {
  // Only the strip above the page is marked; Qt clips the paint to it, so a running demonstration
  // leaves the page's pixels untouched.
  update(QRect(0, 0, width(), state_.Area().top));
}

// [SECTION] Events

void CTour::resizeEvent(QResizeEvent*) {
  // The state comes first: the two calls after it read the area and scroll limits that follow from
  // the new size.
  state_.Resize(width(), height());
  PlaceControls();
  SyncScrollBar();
}

void CTour::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // Comparing the queue position before and after the press tells whether the press queued a
  // command; only then is the start of a link timing noted.
  const int queued = state_.QueueTop();
  state_.MouseDown(at.x(), at.y());
  if (state_.QueueTop() != queued) startup_timings::NoteLinkPress();
}

std::string CTour::TimedPanel::TakePendingCommand() {
  // The other end of the link timing. An empty result means nothing was waiting and is not noted.
  std::string command = TextbookStatePanel::TakePendingCommand();
  if (!command.empty()) startup_timings::NoteLinkDispatch();
  return command;
}

// QWidget's own handler would pass the second press on to mousePressEvent, so the override has to
// stay even though it is empty.
void CTour::mouseDoubleClickEvent(QMouseEvent*) {
  // The first press of the double click has followed the link already.
}

void CTour::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press even if the pointer has left it, so the
  // state also hears of a release outside the window.
  if (event->button() == Qt::LeftButton) state_.MouseUp();
}

void CTour::mouseMoveEvent(QMouseEvent* event) {
  context_.hoverPanel = sim::hover::kTextbook;
  const QPoint at = event->position().toPoint();
  state_.MouseMove(at.x(), at.y());
}

// Left and Right without Alt are consumed without effect. Keys not listed go to QWidget, which
// leaves them unaccepted.
void CTour::keyPressEvent(QKeyEvent* event) {
  const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
  switch (event->key()) {
    case Qt::Key_Left:
      if (alt) state_.Back();
      break;
    case Qt::Key_Right:
      if (alt) state_.Next();
      break;
    case Qt::Key_Up:
      state_.ScrollLine(-1);
      break;
    case Qt::Key_Down:
      state_.ScrollLine(1);
      break;
    case Qt::Key_PageUp:
      state_.ScrollPageStep(-1);
      break;
    case Qt::Key_PageDown:
      state_.ScrollPageStep(1);
      break;
    case Qt::Key_Home:
      state_.ScrollHome();
      break;
    case Qt::Key_End:
      state_.ScrollEnd();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // Keys change the state without going through the scroll bar, so the bar is brought into line
  // afterwards.
  SyncScrollBar();
  update();
}

void CTour::closeEvent(QCloseEvent* event) {
  // Closing only hides: the exit command and "close" go to the queue.
  state_.CloseBox();
  // Accepting lets Qt hide the window. Delete-on-close is not set here, so the object and its
  // state live on and ShowWindow can bring it back.
  event->accept();
}

}  // namespace sonavi::ui
