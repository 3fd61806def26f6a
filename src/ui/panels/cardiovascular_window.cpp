/*
 * Ties five sliders, three "Auto" boxes and two text lines to one shared controls record. The
 * constructor builds the rows from a table, connects the sliders and ends with Refresh, which
 * copies the record into the widgets. In the other direction a slider or box writes its value
 * straight into the record. The slider number is the common key: it picks the table row, the
 * widget and, through SliderField, the record's field, so the three must keep the same order.
 */
#include "panels/cardiovascular_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "graphics/window_placement.h"
#include "panels/model_panel_host.h"

namespace sonavi::ui {

namespace {

using Controls = model::CardiovascularControls;

constexpr std::string_view kBaroreceptorGroup = " Baroreceptor  Setting";
constexpr std::string_view kAutoText = "Auto";
constexpr std::string_view kAbpPlaceholder = "ABP:";
constexpr std::string_view kCoPlaceholder = "CO:";

struct SliderRow {
  std::string_view label;  // empty: the ABP set point in its group
  int minimum, maximum, tick;
  // Refers to an array that lives as long as the static table in Rows; copying a row does not copy
  // the labels.
  std::initializer_list<std::string_view> scale;
};

// In the order of CCtrl::Slider.
const std::array<SliderRow, CCtrl::kSliderCount>& Rows() {
  static const std::array<SliderRow, CCtrl::kSliderCount> rows = {{
      {"", Controls::kAbpMin, Controls::kAbpMax, 10, {"50", "100", "150"}},
      {"Heart Rate", Controls::kHeartRateMin, Controls::kHeartRateMax, 10, {"30", "60", "90", "120"}},
      {"L.V. Contractility",
       Controls::kContractilityMin,
       Controls::kContractilityMax,
       50,
       {"0", "50", "100", "150", "200", "250"}},
      {"Syst. Resist.", Controls::kResistanceMin, Controls::kResistanceMax, 10, {"1", "2"}},
      {"Venomotors", Controls::kVenomotorMin, Controls::kVenomotorMax, 10, {"0", "1", "2"}},
  }};
  return rows;
}

// Returns a reference so that one mapping serves both directions: Refresh reads through it and the
// slider handler assigns through it. An unknown number ends up at venomotors, so callers must stay
// below kSliderCount.
int& SliderField(Controls& c, int slider) {
  switch (slider) {
    case CCtrl::kAbp:
      return c.abpSetPoint;
    case CCtrl::kHeartRate:
      return c.heartRate;
    case CCtrl::kContractility:
      return c.contractility;
    case CCtrl::kResistance:
      return c.resistance;
    case CCtrl::kVenomotors:
    default:
      return c.venomotors;
  }
}

bool& AutoField(Controls& c, int box) {
  switch (box) {
    case CCtrl::kAutoHeart:
      return c.autoHeart;
    case CCtrl::kAutoResistance:
      return c.autoResistance;
    case CCtrl::kAutoVenous:
    default:
      return c.autoVenous;
  }
}

// The "Auto" box beside each slider label: heart rate (also contractility),
// resistance, venomotors.
int AutoOfRow(int slider) {
  // The ABP and contractility rows get -1, and the constructor then makes no box for them.
  switch (slider) {
    case CCtrl::kHeartRate:
      return CCtrl::kAutoHeart;
    case CCtrl::kResistance:
      return CCtrl::kAutoResistance;
    case CCtrl::kVenomotors:
      return CCtrl::kAutoVenous;
    default:
      return -1;
  }
}

// Half the handle's length in the current style. The handle's centre stops this far from either
// end of the slider, so the outer labels have to be centred there too.
int SliderInset(const QWidget& widget) {
  return widget.style()->pixelMetric(QStyle::PM_SliderLength, nullptr, &widget) / 2;
}

}  // namespace

ScaleLabels::ScaleLabels(std::initializer_list<std::string_view> labels, QWidget* parent) : QWidget(parent) {
  for (std::string_view label : labels) labels_.push_back(ToQString(label));
  // 14 px medium Arial.
  QFont font = SharedQFont(graphics::SharedFont::kNormal14);
  font.setWeight(QFont::Medium);
  setFont(font);
  // The row widens with the slider but keeps the height of one text line given by sizeHint.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setObjectName(QStringLiteral("scaleLabels"));
}

QSize ScaleLabels::sizeHint() const {
  return {100, QFontMetrics(font()).height()};
}

// With 3 labels, a width of 220 and an inset of 10 the span is 200 and the centres are 10, 110 and
// 210. A single label goes to the middle, which also avoids dividing by zero below; when the width
// is less than two insets the span is 0 and the labels share one centre.
std::vector<int> ScaleLabels::LabelCentres(int count, int width, int inset) {
  std::vector<int> centres;
  if (count <= 0) return centres;
  if (count == 1) return {width / 2};
  const int span = std::max(width - 2 * inset, 0);
  // Multiplying before dividing keeps rounding errors from adding up: a span of 100 with 4 labels
  // gives offsets 0, 33, 66 and 100, where a rounded step of 33 would end at 99.
  for (int i = 0; i < count; ++i) centres.push_back(inset + span * i / (count - 1));
  return centres;
}

void ScaleLabels::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font());
  const std::vector<int> centres =
      LabelCentres(static_cast<int>(labels_.size()), width(), SliderInset(*this));
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const int w = metrics.horizontalAdvance(labels_[i]);
    // Keeps the outer labels inside the widget: a text 24 wide centred at 10 would start at -2 and
    // is moved to 0. The inner max is needed because std::clamp requires an upper bound not below
    // the lower one, even when the text is wider than the widget.
    const int x = std::clamp(centres[i] - w / 2, 0, std::max(width() - w, 0));
    painter.drawText(QRect(x, 0, w, height()), Qt::AlignCenter, labels_[i]);
  }
}

CCtrl::CCtrl(model::CardiovascularControls& record, ModelPanelHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), record_(record), host_(host) {
  setWindowTitle(ToQString(kCardiovascularCaption));
  setFont(SharedQFont(graphics::SharedFont::kNormal14));
  if (const QIcon icon = WindowIcon("cardiovascular_control"); !icon.isNull()) setWindowIcon(icon);

  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < kSliderCount; ++i) {
    const SliderRow& row = Rows()[static_cast<std::size_t>(i)];
    // Made without a parent: the group's layout adopts it at once, while the widgets of a grid get
    // theirs when the grid joins the window's layout.
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(row.minimum, row.maximum);
    slider->setTickInterval(row.tick);
    slider->setPageStep(row.tick);
    slider->setTickPosition(QSlider::TicksBelow);
    sliders_[static_cast<std::size_t>(i)] = slider;
    auto* scale = new ScaleLabels(row.scale, nullptr);

    if (row.label.empty()) {
      auto* group = new QGroupBox(ToQString(kBaroreceptorGroup), this);
      auto* groupLayout = new QVBoxLayout(group);
      groupLayout->addWidget(slider);
      groupLayout->addWidget(scale);
      layout->addWidget(group);
      continue;
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ToQString(row.label)), 0, 0);
    if (const int a = AutoOfRow(i); a >= 0) {
      auto* box = new QCheckBox(ToQString(kAutoText));
      autos_[static_cast<std::size_t>(a)] = box;
      grid->addWidget(box, 0, 1, Qt::AlignRight);
      // Uses clicked, which setChecked does not emit, so Refresh can set the boxes without writing
      // the record.
      connect(box, &QCheckBox::clicked, this, [this] { StoreAutoBoxes(); });
    }
    grid->addWidget(slider, 1, 0, 1, 2);
    grid->addWidget(scale, 2, 0, 1, 2);
    grid->setVerticalSpacing(0);
    layout->addLayout(grid);
  }
  abp_ = new QLabel(ToQString(kAbpPlaceholder), this);
  co_ = new QLabel(ToQString(kCoPlaceholder), this);
  layout->addWidget(abp_);
  layout->addWidget(co_);
  layout->addStretch(1);

  // Connected after the ranges are set, because setRange moves a value that lies outside the new
  // range and would otherwise write the slider's minimum into the record.
  for (int i = 0; i < kSliderCount; ++i) {
    connect(sliders_[static_cast<std::size_t>(i)], &QSlider::valueChanged, this,
            [this, i](int v) { SliderField(record_, i) = v; });
  }
  Refresh();
}

void CCtrl::Place(int x, int y, int width, int height) {
  // A negative width or height leaves the present size; the window is moved in either case.
  if (width >= 0 && height >= 0) resize(width, height);
  MoveOnScreen(*this, QPoint(x, y));
}

void CCtrl::Show(bool show) {
  if (show) {
    Refresh();
    this->show();
  } else {
    hide();
  }
}

void CCtrl::Focus() {
  raise();
  activateWindow();
}

void CCtrl::Refresh() {
  // Values beyond a slider's range (180 beats a minute under the reflex, an
  // "abp" of 160) show at its end; the record keeps them.
  for (int i = 0; i < kSliderCount; ++i) {
    QSlider* slider = sliders_[static_cast<std::size_t>(i)];
    // setValue limits the value to the range, and an unblocked valueChanged would then store the
    // limited value over the record's own.
    const QSignalBlocker blocker(slider);
    slider->setValue(SliderField(record_, i));
  }
  for (int i = 0; i < kAutoCount; ++i) {
    QCheckBox* box = autos_[static_cast<std::size_t>(i)];
    if (box->isChecked() != AutoField(record_, i)) box->setChecked(AutoField(record_, i));
  }
  // The placeholder stays until the record has a text, and a text that becomes empty later leaves
  // the last one on display.
  if (!record_.abpText.Empty()) abp_->setText(ToQString(record_.abpText.View()));
  if (!record_.coText.Empty()) co_->setText(ToQString(record_.coText.View()));
}

// Any click stores all three boxes, so the ones not clicked must already agree with the record,
// which is what Refresh sees to.
void CCtrl::StoreAutoBoxes() {
  for (int i = 0; i < kAutoCount; ++i)
    AutoField(record_, i) = autos_[static_cast<std::size_t>(i)]->isChecked();
}

void CCtrl::closeEvent(QCloseEvent* event) {
  host_.PanelClosed(sim::Panel::kCardiovascular);
  event->accept();
}

}  // namespace sonavi::ui
