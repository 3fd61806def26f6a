/*
 * Keeps the monitor's picture in an off-screen image and copies that image to the screen whenever
 * Qt asks for a paint. Drawing lists from the engine state arrive in Draw, which plays their
 * operations into the image in order and then schedules one repaint. For the scale, the ruler and
 * the panel only the kind of operation is read, and the content is fetched from the state at that
 * moment. A resize replaces the image before the state is told, because the state's answer is
 * drawn into the new one.
 */
#include "monitors/monitor_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/message_boxes.h"
#include "graphics/qt_conversions.h"
#include "graphics/scale_drawing.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "graphics/window_placement.h"
#include "sim/sim_context.h"

namespace sonavi::ui {

namespace {

const QColor kBlackColour(0, 0, 0);
const QColor kFrameColour(100, 100, 100);
constexpr int kTextInset = 4;
// A value wider than this is written in smaller type.
constexpr int kPanelTextRoom = 60;

}  // namespace

// Qt::Window makes this a top-level window even when it has a parent; the parent then only owns
// it.
MonitorView::MonitorView(sim::CSimContext& context, int hoverCode, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), hoverCode_(hoverCode) {
  // Without tracking, Qt reports moves only while a button is held, and the hover code would not
  // follow the pointer.
  setMouseTracking(true);
  // Qt skips erasing the background before a paint, which holds because the backing covers the
  // whole client area.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

MonitorView::~MonitorView() = default;

// ---- MonitorWindow ----

void MonitorView::PlaceWindow(int x, int y, int width, int height) {
  // A negative width or height keeps the present one, so a caller can move the window without
  // sizing it. The window ends up hidden until ShowWindow(true).
  resize(width >= 0 ? width : this->width(), height >= 0 ? height : this->height());
  MoveOnScreen(*this, QPoint(x, y));
  hide();
}

void MonitorView::ShowWindow(bool show) {
  if (show) {
    ShowWithoutActivating(*this);
  } else {
    hide();
  }
}

void MonitorView::ActivateWindow() {
  raise();
}

// Only hides: the widget, its controls and its backing stay alive, and a later ShowWindow can
// bring them back.
void MonitorView::DestroyWindow() {
  hide();
}

void MonitorView::Beep() {
  QApplication::beep();
}

void MonitorView::Warning(std::string_view caption, std::string_view text) {
  if (boxes_ != nullptr) {
    boxes_->Warning(this, ToQString(caption), ToQString(text));
  } else {
    QMessageBox::warning(this, ToQString(caption), ToQString(text));
  }
}

// ---- Drawing ----

void MonitorView::DrawSegment(QPainter& painter, int x0, int y0, int x1, int y1, const QColor& colour) {
  if (std::abs(x1 - x0) <= 1) {
    // A step of at most one column: the first half of the run in the first
    // column, the rest in the second, both ends included.
    if (x0 == x1) {
      painter.fillRect(QRect(x0, std::min(y0, y1), 1, std::abs(y1 - y0) + 1), colour);
      return;
    }
    // n counts the rows with both ends included. From (10, 5) to (11, 9) n is 5 and first is 2:
    // rows 5 and 6 go in column 10, rows 7 to 9 in column 11.
    const int n = std::abs(y1 - y0) + 1;
    // One or two rows need just the two end pixels. With n of 1 the split below would give the
    // first column no rows at all.
    if (n <= 2) {
      painter.fillRect(QRect(x0, y0, 1, 1), colour);
      painter.fillRect(QRect(x1, y1, 1, 1), colour);
      return;
    }
    const int step = y1 > y0 ? 1 : -1;
    const int first = n / 2;
    const int yEnd = y0 + step * (first - 1);
    painter.fillRect(QRect(x0, std::min(y0, yEnd), 1, first), colour);
    const int yStart = yEnd + step;
    painter.fillRect(QRect(x1, std::min(yStart, y1), 1, std::abs(y1 - yStart) + 1), colour);
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(colour);
  pen.setWidth(1);
  painter.setPen(pen);
  painter.drawLine(QPoint(x0, y0), QPoint(x1, y1));
  painter.restore();
}

void MonitorView::Draw(const monitors::MonitorDrawing& drawing) {
  // Nothing is lost by returning here: the first resize or paint makes the backing and draws the
  // state into it.
  if (backing_.isNull()) return;
  if (drawing.overflowed) {
    // More than the list held: everything again.
    const monitors::MonitorDrawing all = StatePaint();
    // A full paint that overflows as well is not tried again, so the call nests one level at most.
    if (!all.overflowed) Draw(all);
    return;
  }
  QPainter painter(&backing_);
  for (int i = 0; i < drawing.count; ++i) {
    const monitors::DrawOp& op = drawing.ops[static_cast<std::size_t>(i)];
    switch (op.kind) {
      case monitors::DrawKind::kLine:
        DrawSegment(painter, op.x0, op.y0, op.x1, op.y1, ToQColor(op.colour));
        break;
      case monitors::DrawKind::kPixel:
        painter.fillRect(QRect(op.x0, op.y0, 1, 1), ToQColor(op.colour));
        break;
      case monitors::DrawKind::kFill:
        // Both corners belong to the area, hence the + 1: columns 3 to 7 are 5 wide. Reversed
        // corners mean an empty area.
        if (op.x1 >= op.x0 && op.y1 >= op.y0) {
          painter.fillRect(QRect(op.x0, op.y0, op.x1 - op.x0 + 1, op.y1 - op.y0 + 1), ToQColor(op.colour));
        }
        break;
      case monitors::DrawKind::kValueScale:
        DrawScale(painter);
        break;
      case monitors::DrawKind::kTimeRuler:
        DrawRuler(painter);
        break;
      case monitors::DrawKind::kValuePanel:
        DrawPanel(painter);
        break;
      default:
        // The painter is still open on the backing here. An override must draw with it and must
        // not cause another Draw, since an image takes only one active painter at a time.
        DrawOwn(painter, op);
        break;
    }
  }
  painter.end();
  update();
}

void MonitorView::DrawScale(QPainter& painter) {
  const doppler::ValueScale scale = StateValueScale();
  // Saved and restored so that the pen and font set for the scale do not leak into the operations
  // that follow.
  painter.save();
  DrawValueScaleBox(painter, scale);
  DrawValueScaleLabels(painter, scale, 1);
  painter.restore();
}

void MonitorView::DrawRuler(QPainter& painter) {
  painter.save();
  DrawTimeRuler(painter, StateTimeRuler());
  painter.restore();
}

void MonitorView::DrawPanel(QPainter& painter) {
  const monitors::PanelTexts panel = StatePanel();
  // The corners are inclusive, and a panel without extent in either direction is skipped.
  if (panel.x1 <= panel.x0 || panel.y1 <= panel.y0) return;
  painter.save();
  const QRect area(panel.x0, panel.y0, panel.x1 - panel.x0 + 1, panel.y1 - panel.y0 + 1);
  painter.fillRect(area, kBlackColour);
  painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), kFrameColour);
  painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), kFrameColour);
  painter.fillRect(QRect(area.left(), area.top(), 1, area.height()), kFrameColour);
  painter.fillRect(QRect(area.right(), area.top(), 1, area.height()), kFrameColour);
  // Clips to the inside of the one-pixel frame, so long texts cannot overwrite it; the restore at
  // the end lifts the clip.
  painter.setClipRect(area.adjusted(1, 1, -1, -1));
  const QFont small = SharedQFont(graphics::SharedFont::kSemibold15);
  const int right = panel.x1 - kTextInset;
  for (int i = 0; i < panel.count; ++i) {
    const monitors::PanelEntry& e = panel.entries[static_cast<std::size_t>(i)];
    painter.setPen(ToQColor(e.colour));
    painter.setFont(small);
    DrawTextRightAligned(painter, right, e.labelY, ToQString(e.label.View()));
    // A value too wide for the panel is written smaller.
    QFont big = SharedQFont(graphics::SharedFont::kSemibold30);
    const QString value = ToQString(e.value.View());
    // Tries sizes in steps of 2 until the value fits in kPanelTextRoom. A start of 30 goes 30, 28
    // and so on to 12, and the last size tried is used even if it is still too wide. The font is
    // fetched anew for each entry, so one long value does not shrink the next.
    for (int size = big.pixelSize(); size > 10; size -= 2) {
      big.setPixelSize(size);
      if (QFontMetrics(big).horizontalAdvance(value) <= kPanelTextRoom) break;
    }
    painter.setFont(big);
    DrawTextRightAligned(painter, right, e.valueY, value);
    painter.setFont(small);
    DrawTextRightAligned(painter, right, e.unitY, ToQString(e.unit));
  }
  painter.restore();
}

void MonitorView::SetPixelRatio(qreal ratio) {
  ratio_ = ratio;
  RebuildBacking();
  update();
}

void MonitorView::MakeBacking() {
  const qreal ratio = PixelRatio();
  // At least one pixel each way, because an image of zero size would be null and Draw would ignore
  // it.
  const QSize size(std::max(1, width()), std::max(1, height()));
  // The image is sized in device pixels: a 200 x 100 window at ratio 1.5 gets 300 x 150. Setting
  // the ratio on it lets all drawing go on in window coordinates.
  backing_ = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
  backing_.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, so it is filled before anything is drawn over it.
  backing_.fill(palette().color(QPalette::Window));
}

void MonitorView::RebuildBacking() {
  MakeBacking();
  Draw(StatePaint());
}

// ---- Events ----

void MonitorView::paintEvent(QPaintEvent*) {
  // A new pixel ratio (another screen) draws everything again, sharp.
  if (backing_.isNull() || backing_.devicePixelRatio() != PixelRatio()) RebuildBacking();
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), backing_);
}

void MonitorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Must come before StateResized, whose drawing would otherwise land in a backing of the old
  // size.
  MakeBacking();
  StateResized(width(), height());
}

void MonitorView::mouseMoveEvent(QMouseEvent* event) {
  context_.hoverPanel = hoverCode_;
  QWidget::mouseMoveEvent(event);
}

void MonitorView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* save = menu.addAction(QStringLiteral("Save Picture..."));
  AddMenuItems(menu);
  // The menu and the dialog run ticks: nothing is held across them.
  QAction* chosen = menu.exec(event->globalPos());
  // Null means the menu was dismissed. Entries from AddMenuItems are not handled here; they act
  // through their own signals.
  if (chosen == nullptr || chosen != save) return;
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Picture"), QString(),
                                                    QStringLiteral("PNG pictures (*.png)"));
  if (!path.isEmpty()) SavePicture(path);
}

bool MonitorView::SavePicture(const QString& path) {
  const QString temporary = path + QStringLiteral(".tmp");
  // The picture is encoded into the temporary file first, so a failure while writing leaves an
  // existing picture as it was.
  bool ok = !backing_.isNull() && backing_.save(temporary, "PNG");
  if (ok) {
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(path);
    ok = QFile::rename(temporary, path);
  }
  if (!ok) {
    QFile::remove(temporary);
    const std::string text = "The picture could not be written to " + path.toStdString();
    Warning("Save Picture", text);
  }
  return ok;
}

void MonitorView::closeEvent(QCloseEvent* event) {
  // The override is told before the close is accepted; accepting hides the window and does not
  // delete it.
  Closed();
  event->accept();
}

void MonitorView::MakeButtons() {
  using Wave = monitors::WaveformMonitorState;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto* button = new QPushButton(ToQString(Wave::kButtonTexts[i]), this);
    // Clicking a button must not take the keyboard focus from another control.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(SharedQFont(graphics::SharedFont::kNormal12));
    const int id = Wave::kButtonIds[i];
    connect(button, &QPushButton::clicked, this, [this, id] { Draw(StateButton(id)); });
    buttons_[i] = button;
  }
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    auto* label = new QLabel(ToQString(Wave::kCaptionTexts[i]), this);
    label->setFont(SharedQFont(graphics::SharedFont::kNormal12));
    captions_[i] = label;
  }
}

// Needs MakeButtons to have run, since the pointers are null until then.
void MonitorView::PlaceButtons(const std::array<monitors::ControlRect, 6>& buttons,
                               const std::array<monitors::ControlRect, 3>& captions) {
  const auto place = [](QWidget* w, const monitors::ControlRect& r) {
    w->setGeometry(r.x, r.y, r.width, r.height);
  };
  for (std::size_t i = 0; i < buttons_.size(); ++i) place(buttons_[i], buttons[i]);
  for (std::size_t i = 0; i < captions_.size(); ++i) place(captions_[i], captions[i]);
}

}  // namespace sonavi::ui
