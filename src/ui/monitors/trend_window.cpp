/*
 * Connects the trend monitor's state with its Qt controls and draws the parts of the picture that
 * only this monitor has. User input goes from a control to the state, and the drawing list the
 * state returns goes through the base class's Draw, which comes back to DrawOwn for curves, tables
 * and control changes. Because the state also sets the controls, updatingControls_ is raised
 * during such changes and the control handlers then return at once. The cursor readout bypasses
 * the lists and is painted straight into the backing image.
 */
#include "monitors/trend_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <vector>

#include "base/file_replacing.h"
#include "graphics/qt_conversions.h"
#include "graphics/scale_drawing.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "monitors/trend_export.h"
#include "sim/panel_manager.h"
#include "sim/sim_context.h"

namespace sonavi::ui {

namespace {

using TrendState = monitors::TrendMonitorState;
// The selectors take their place and width from the state, but always this height.
constexpr int kSelectorHeight = 21;
constexpr int kReadoutWidth = 120, kReadoutHeight = 12;

}  // namespace

// The panel is held by reference and used again in the destructor, so it must outlive the window.
CSumm::CSumm(monitors::TrendMonitorPanel& panel, sim::CSimContext& context, QWidget* parent)
    : MonitorView(context, sim::hover::kTrendMonitor, parent), panel_(panel) {
  setWindowTitle(QStringLiteral("Trend Monitor"));
  setWindowIcon(WindowIcon("trend_monitor"));
  setMinimumSize(TrendState::kMinWidth, TrendState::kMinHeight);
  setMaximumSize(TrendState::kMaxWidth, TrendState::kMaxHeight);
  // The window is still hidden, so Qt holds the resize event back until the first show, when the
  // controls it places exist.
  resize(TrendState::kStartWidth, TrendState::kStartHeight);
  MakeButtons();
  for (int i = 0; i < 3; ++i) {
    auto* box = new QComboBox(this);
    box->setEditable(true);
    // Typed text goes to the state but is not added to the drop-down list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFont(SharedQFont(graphics::SharedFont::kNormal12));
    box->setFocusPolicy(Qt::ClickFocus);
    if (i < 2) {
      for (std::string_view t : TrendState::kSelectorList) box->addItem(ToQString(t));
    } else {
      for (std::string_view t : TrendState::kThirdSelectorList) box->addItem(ToQString(t));
    }
    box->view()->setMinimumHeight(0);
    box->setMaxVisibleItems(12);
    // Runs for a picked entry and for each edit of the text alike. It is connected after the lists
    // are filled, so filling them reports nothing to the state.
    const auto changed = [this, i](const QString& text) {
      if (updatingControls_) return;
      // The bytes are kept in a local because the view passed on only points into them.
      const QByteArray bytes = text.toUtf8();
      Draw(panel_.State().SetSelectorText(
          i, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    };
    connect(box, &QComboBox::currentTextChanged, this, changed);
    selectors_[static_cast<std::size_t>(i)] = box;
  }
  stop_ = new QCheckBox(QStringLiteral("Stop"), this);
  stop_->setFont(SharedQFont(graphics::SharedFont::kNormal12));
  stop_->setFocusPolicy(Qt::NoFocus);
  connect(stop_, &QCheckBox::toggled, this, [this](bool checked) {
    if (!updatingControls_) Draw(panel_.State().SetStop(checked));
  });
  scrollBar_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar_->hide();
  // This signal comes before the bar's value changes, while sliderPosition already holds the new
  // place; that is why the thumb case reads sliderPosition and not value.
  connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) {
    if (updatingControls_) return;
    using S = TrendState::Scroll;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub:
        Draw(panel_.State().ScrollBy(S::kLineLeft));
        break;
      case QAbstractSlider::SliderSingleStepAdd:
        Draw(panel_.State().ScrollBy(S::kLineRight));
        break;
      case QAbstractSlider::SliderPageStepSub:
        Draw(panel_.State().ScrollBy(S::kPageLeft));
        break;
      case QAbstractSlider::SliderPageStepAdd:
        Draw(panel_.State().ScrollBy(S::kPageRight));
        break;
      case QAbstractSlider::SliderMove:
        Draw(panel_.State().ScrollBy(S::kThumb, scrollBar_->sliderPosition()));
        break;
      default:
        break;
    }
    // The state decides the position.
    ShowScrollBar();
  });
  // Registered only now that the controls exist, because a drawing sent by the panel may place
  // them or set their contents.
  panel_.SetWindow(this);
  ShowSelectorTexts();
  PlaceControls();
}

CSumm::~CSumm() {
  // Takes the pointer back, so the panel is not left with the address of a destroyed window.
  panel_.SetWindow(nullptr);
}

// The widgets already exist from the constructor, so this only resets them. Clearing Stop is not
// guarded on purpose of effect: if the box was ticked, its handler runs and the state is started
// again too.
bool CSumm::CreateWindow() {
  ShowSelectorTexts();
  stop_->setChecked(false);
  return true;
}

void CSumm::PlaceControls() {
  const monitors::TrendControls c = panel_.State().Controls();
  PlaceButtons(c.buttons, c.captions);
  for (std::size_t i = 0; i < selectors_.size(); ++i) {
    selectors_[i]->setGeometry(c.selectors[i].x, c.selectors[i].y, c.selectors[i].width, kSelectorHeight);
  }
  stop_->setGeometry(c.stop.x, c.stop.y, c.stop.width, c.stop.height);
  scrollBar_->setGeometry(c.scrollBar.x, c.scrollBar.y, c.scrollBar.width, c.scrollBar.height);
  // Visibility is set along with the geometry, since the state decides both from the same layout.
  scrollBar_->setVisible(c.scrollBarShown);
}

void CSumm::ShowSelectorTexts() {
  updatingControls_ = true;
  for (int i = 0; i < 3; ++i) {
    const QString text = ToQString(panel_.State().SelectorText(i));
    QComboBox* box = selectors_[static_cast<std::size_t>(i)];
    // Equal texts are left alone, because setting the text again would move the caret of a box the
    // user is typing in.
    if (box->currentText() != text) box->setEditText(text);
  }
  updatingControls_ = false;
}

void CSumm::ShowScrollBar() {
  const monitors::ScrollBarState s = panel_.State().ScrollBar();
  updatingControls_ = true;
  // The bar is left as it is while the page covers the whole range.
  if (s.page < s.range) {
    // The highest position is the one where the last page begins: a range of 800 with a page of
    // 600 scrolls from 0 to 200. The range is set before the value, which would otherwise be
    // clamped to the old limits.
    scrollBar_->setRange(0, s.range - s.page);
    scrollBar_->setPageStep(s.page);
    scrollBar_->setSingleStep(16);
    scrollBar_->setValue(s.position);
  }
  updatingControls_ = false;
}

// Called from Draw while the painter is open on the backing. Operations on controls ignore the
// painter and only bring the widgets in line with the state.
void CSumm::DrawOwn(QPainter& painter, const monitors::DrawOp& op) {
  switch (op.kind) {
    case monitors::DrawKind::kLayout:
      PlaceControls();
      break;
    case monitors::DrawKind::kRedrawCurves:
      DrawCurves(painter);
      break;
    case monitors::DrawKind::kReadingsTable:
      DrawReadings(painter);
      break;
    case monitors::DrawKind::kDayChart:
      DrawDayChart(painter);
      break;
    case monitors::DrawKind::kStopBox:
      // Without the guard the toggled handler would call Draw from inside the Draw now running and
      // open a second painter on the same image.
      updatingControls_ = true;
      stop_->setChecked(panel_.State().Stopped());
      updatingControls_ = false;
      break;
    case monitors::DrawKind::kSelectors:
      ShowSelectorTexts();
      break;
    case monitors::DrawKind::kScrollBar:
      // Visibility is updated apart from ShowScrollBar, which leaves range and position untouched
      // when one page covers everything.
      scrollBar_->setVisible(panel_.State().ScrollBarShown());
      ShowScrollBar();
      break;
    default:
      break;
  }
}

void CSumm::DrawCurves(QPainter& painter) {
  const TrendState& state = panel_.State();
  std::vector<monitors::CurvePoint>& points = points_;
  // One buffer serves all the slots in turn and keeps its size between calls, so redrawing
  // allocates only the first time.
  points.resize(TrendState::kRingSize);
  int slot0End = -1;
  for (int k = 0; k < monitors::kSlotCount; ++k) {
    const int n = state.CurvePoints(k, points);
    if (n <= 0) continue;
    const QColor colour = ToQColor(monitors::ChannelColour(k));
    // A single point has no segment to draw, so it gets one pixel; with more points, segment i
    // joins points i - 1 and i.
    if (n == 1) painter.fillRect(QRect(points[0].x, points[0].y, 1, 1), colour);
    for (int i = 1; i < n; ++i) {
      const auto a = points[static_cast<std::size_t>(i - 1)], b = points[static_cast<std::size_t>(i)];
      DrawSegment(painter, a.x, a.y, b.x, b.y, colour);
    }
    // Remembers the column of slot 0's last point, where the dotted baseline has to stop.
    if (k == 0) slot0End = points[static_cast<std::size_t>(n - 1)].x;
  }
  // The dotted baseline under slot 0, at every odd column.
  const QColor grey = ToQColor(monitors::kBaselineGrey);
  const int baseline = state.Baseline();
  // Drawn after the curves, so the dots lie on top of them. Testing the column number itself keeps
  // the dots in fixed places, such as 51, 53 and 55, however far the curve reaches.
  for (int x = TrendState::kLeft + 1; x <= slot0End; ++x) {
    if ((x & 1) != 0) painter.fillRect(QRect(x, baseline, 1, 1), grey);
  }
}

void CSumm::DrawReadings(QPainter& painter) {
  const monitors::ReadingsTexts t = panel_.State().Readings();
  painter.save();
  // The area is blacked out first, corners included, so that no earlier reading shows behind the
  // new text.
  painter.fillRect(QRect(t.x0, t.y0, t.x1 - t.x0 + 1, t.y1 - t.y0 + 1), Qt::black);
  painter.setFont(SharedQFont(graphics::SharedFont::kSemibold15));
  for (int i = 0; i < t.count; ++i) {
    const monitors::TableText& e = t.texts[static_cast<std::size_t>(i)];
    painter.setPen(ToQColor(e.colour));
    DrawTextAt(painter, e.x, e.y, ToQString(e.text.View()));
  }
  // The separate line has its own place and colour and is left out when the state gives no text
  // for it.
  if (!t.line.Empty()) {
    painter.setPen(ToQColor(t.lineColour));
    DrawTextAt(painter, t.lineX, t.lineY, ToQString(t.line.View()));
  }
  painter.restore();
}

void CSumm::DrawDayChart(QPainter& painter) {
  const monitors::DayChartPoints chart = panel_.State().DayChart();
  for (const monitors::DaySeriesPoints& s : chart.series) {
    const QColor colour = ToQColor(s.colour);
    for (int i = 0; i < s.count; ++i) {
      // The point is the middle of its square: for (50, 40) the outline runs over columns 48 to 52
      // and rows 38 to 42.
      const monitors::CurvePoint p = s.points[static_cast<std::size_t>(i)];
      // A 5 x 5 square outline.
      painter.fillRect(QRect(p.x - 2, p.y - 2, 5, 1), colour);
      painter.fillRect(QRect(p.x - 2, p.y + 2, 5, 1), colour);
      painter.fillRect(QRect(p.x - 2, p.y - 2, 1, 5), colour);
      painter.fillRect(QRect(p.x + 2, p.y - 2, 1, 5), colour);
      // From the second point on, a line joins the centres of neighbouring squares. The first
      // point of a series has no predecessor, so series are never linked to each other.
      if (i > 0) {
        const monitors::CurvePoint q = s.points[static_cast<std::size_t>(i - 1)];
        DrawSegment(painter, q.x, q.y, p.x, p.y, colour);
      }
    }
  }
}

void CSumm::mouseMoveEvent(QMouseEvent* event) {
  // The base class records the hover code, so it has to be called as well.
  MonitorView::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  UpdateReadout(p.x(), p.y());
}

void CSumm::leaveEvent(QEvent* event) {
  ClearReadout();
  MonitorView::leaveEvent(event);
}

void CSumm::UpdateReadout(int x, int y) {
  const monitors::CursorReadout r = panel_.State().Readout(x, y);
  // The state decides whether the point has a readout; leaving its area clears the old one just as
  // leaving the window does.
  if (!r.inside) {
    ClearReadout();
    return;
  }
  setCursor(Qt::CrossCursor);
  // Set before the backing is checked, so that ClearReadout also restores the cursor when no text
  // could be drawn.
  readoutShown_ = true;
  if (backing_.isNull()) return;
  QPainter painter(&backing_);
  painter.setFont(SharedQFont(graphics::SharedFont::kNormal14));
  painter.setPen(ToQColor(monitors::kReadoutGrey));
  for (const auto& [top, text] : {std::pair{r.y1, &r.line1}, std::pair{r.y2, &r.line2}}) {
    // Each line's strip, 120 x 14 pixels, is blacked out before writing, or the texts of
    // successive positions would pile up.
    painter.fillRect(QRect(r.x, top, kReadoutWidth, kReadoutHeight + 2), Qt::black);
    DrawTextAt(painter, r.x, top - 2, ToQString(text->View()));
  }
  painter.end();
  update();
}

void CSumm::ClearReadout() {
  // Moves outside the readout area end here, so they cost neither drawing nor a repaint.
  if (!readoutShown_) return;
  readoutShown_ = false;
  unsetCursor();
  if (backing_.isNull()) return;
  // Asked with a point outside the window, because only the places of the two lines are needed,
  // not their texts.
  const monitors::CursorReadout r = panel_.State().Readout(-1, -1);
  QPainter painter(&backing_);
  painter.fillRect(QRect(r.x, r.y1, kReadoutWidth, kReadoutHeight + 2), Qt::black);
  painter.fillRect(QRect(r.x, r.y2, kReadoutWidth, kReadoutHeight + 2), Qt::black);
  painter.end();
  update();
}

void CSumm::AddMenuItems(QMenu& menu) {
  QAction* exportAction = menu.addAction(QStringLiteral("Export Trends..."));
  // The entry does its work through its own signal, since the base class acts only on its own save
  // entry after the menu closes.
  connect(exportAction, &QAction::triggered, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Trends"), QString(),
                                                      QStringLiteral("CSV files (*.csv)"));
    if (!path.isEmpty()) ExportTrends(path);
  });
}

bool CSumm::ExportTrends(const QString& path) {
  // The whole text is built in memory before any file is touched.
  const std::string text = monitors::TrendCsv(panel_.State());
  const base::FileWriteResult result = base::WriteFileReplacing(path.toStdString(), text);
  if (!result.ok) Warning("Export Trends", result.message);
  return result.ok;
}

void CSumm::Closed() {
  // Records in the context that the panel is no longer visible when the user closes the window.
  sim::SetPanelVisible(context_, sim::Panel::kTrend, false);
}

}  // namespace sonavi::ui
