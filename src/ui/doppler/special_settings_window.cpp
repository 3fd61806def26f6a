/*
 * Builds the settings form and keeps its controls in step with a SpecialSettings record that
 * belongs to the caller. A user's change goes from the control through StoreCheckBoxes or
 * StoreSlider into the record; a change made to the record elsewhere reaches the controls when
 * Refresh is called. Both directions use the same two index-to-field mappings, so the enum order
 * in the header, the text tables and the control arrays must agree. One check box is also loaded
 * from the settings store at construction and written back at destruction, so the record and the
 * host must outlive the window.
 */
#include "doppler/special_settings_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "doppler/instrument_drawing.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "graphics/window_placement.h"
#include "sim/settings_file.h"

namespace sonavi::ui {
namespace {

using doppler::SpecialSettings;

// Indexed by CHR::Check, so the order must follow that enum.
constexpr std::array<std::string_view, CHR::kCheckCount> kCheckTexts = {
    "AutoGain", "Smoothing", "Show Outline", "Bi-directional", "Hi Accuracy", "Syst/Diast", "PI", "RI"};

struct SliderLayout {
  std::string_view label;
  int minimum;
  int maximum;
};
// Indexed by CHR::Slider. The ranges limit what the controls can show, not what the record can
// hold.
constexpr std::array<SliderLayout, CHR::kSliderCount> kSliders = {{
    {"Threshold", SpecialSettings::kThresholdMin, SpecialSettings::kThresholdMax},
    {"2nd Threshold", SpecialSettings::kThresholdMin, SpecialSettings::kThresholdMax},
    {"T", SpecialSettings::kTimeMin, SpecialSettings::kTimeMax},
    {"D", SpecialSettings::kDampingMin, SpecialSettings::kDampingMax},
}};

// Returns a reference so that one mapping serves both reading in Refresh and writing in
// StoreCheckBoxes. An index outside the enum ends at ri.
bool& CheckSetting(SpecialSettings& s, int check) {
  switch (check) {
    case CHR::kAutoGain:
      return s.autoGain;
    case CHR::kSmoothing:
      return s.smoothing;
    case CHR::kShowOutline:
      return s.showOutline;
    case CHR::kBiDirectional:
      return s.biDirectional;
    case CHR::kHiAccuracy:
      return s.hiAccuracy;
    case CHR::kSystDiast:
      return s.systDiast;
    case CHR::kPi:
      return s.pi;
    case CHR::kRi:
    default:
      return s.ri;
  }
}

int& SliderSetting(SpecialSettings& s, int slider) {
  switch (slider) {
    case CHR::kThreshold:
      return s.threshold;
    case CHR::kSecondThreshold:
      return s.secondThreshold;
    case CHR::kTime:
      return s.time;
    case CHR::kDamping:
    default:
      return s.damping;
  }
}

}  // namespace

CHR::CHR(doppler::SpecialSettings& settings, sim::SpecialSettingsHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings), host_(host) {
  setWindowTitle(ToQString(kSpecialSettingsCaption));
  setFont(SharedQFont(graphics::SharedFont::kNormal14));
  // The instrument's own settings: its icon.
  if (const QIcon icon = WindowIcon(kInstrumentWindowIcon); !icon.isNull()) setWindowIcon(icon);

  // The settings file keeps "Bi-directional"; the heart-rate trigger is read
  // and kept as a fifth of its value.
  int reverse = sim::kRevVmax.defaultValue;
  int trigger = sim::kHrTrig.defaultValue;
  // Without a settings store the two defaults above stand.
  if (sim::SettingsStore* file = host_.Settings(); file != nullptr) {
    file->ReadInt(sim::kRevVmax.key, reverse);
    file->ReadInt(sim::kHrTrig.key, trigger);
  }
  settings_.biDirectional = reverse != 0;
  // Integer division drops the remainder: 72 would be kept as 14.
  heartRateTrigger_ = sim::LimitSetting(sim::kHrTrig, trigger) / 5;

  auto* estimator = new QGroupBox(ToQString(kVelocityEstimatorGroup), this);
  auto* estimatorLayout = new QGridLayout(estimator);
  auto* digits = new QGroupBox(ToQString(kDigitsDisplayGroup), this);
  auto* digitsLayout = new QGridLayout(digits);
  for (int i = 0; i < kCheckCount; ++i) {
    const bool inEstimator = i <= kBiDirectional;
    auto* box =
        new QCheckBox(ToQString(kCheckTexts[static_cast<std::size_t>(i)]), inEstimator ? estimator : digits);
    box->setObjectName(box->text());
    // Numbers the boxes from 0 within their own group, two to a row. PI is check 6, so k is 6 - 4
    // = 2: row 1, column 0.
    const int k = inEstimator ? i : i - kHiAccuracy;
    (inEstimator ? estimatorLayout : digitsLayout)->addWidget(box, k / 2, k % 2);
    // clicked comes from the user only, not from setChecked, so Refresh can set the boxes one by
    // one without storing a half-updated set.
    connect(box, &QCheckBox::clicked, this, [this] { StoreCheckBoxes(); });
    checks_[static_cast<std::size_t>(i)] = box;
  }
  for (int i = 0; i < kSliderCount; ++i) {
    const SliderLayout& item = kSliders[static_cast<std::size_t>(i)];
    auto* label = new QLabel(ToQString(item.label), estimator);
    auto* slider = new QSlider(Qt::Horizontal, estimator);
    auto* value = new QLabel(estimator);
    slider->setObjectName(label->text());
    slider->setRange(item.minimum, item.maximum);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
    value->setMinimumWidth(QFontMetrics(value->font()).horizontalAdvance(QStringLiteral("888")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The four estimator check boxes fill rows 0 and 1, so the sliders start at row 2.
    estimatorLayout->addWidget(label, 2 + i, 0);
    estimatorLayout->addWidget(slider, 2 + i, 1);
    estimatorLayout->addWidget(value, 2 + i, 2);
    // Connected after setRange: a range that excludes the slider's initial 0 moves its value, and
    // that signal would overwrite the record before Refresh has read it.
    connect(slider, &QSlider::valueChanged, this,
            [this, i](int v) { StoreSlider(static_cast<Slider>(i), v); });
    sliders_[static_cast<std::size_t>(i)] = slider;
    values_[static_cast<std::size_t>(i)] = value;
  }
  estimatorLayout->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(estimator);
  layout->addWidget(digits);
  // Needs every check box, slider and value label in place, as it walks all three arrays.
  Refresh();
  adjustSize();
}

CHR::~CHR() {
  if (sim::SettingsStore* file = host_.Settings(); file != nullptr) {
    file->WriteInt(sim::kRevVmax.key, settings_.biDirectional ? 1 : 0);
  }
  host_.ForgetSpecialSettingsWindow(this);
}

void CHR::Place(int x, int y, int width, int height) {
  // A negative width or height keeps the present size; the move happens either way.
  if (width >= 0 && height >= 0) resize(width, height);
  MoveOnScreen(*this, QPoint(x, y));
}

void CHR::Show(bool show) {
  if (show) {
    this->show();
  } else {
    hide();
  }
}

void CHR::Focus() {
  raise();
  activateWindow();
}

void CHR::Refresh() {
  SpecialSettings& s = settings_;
  for (int i = 0; i < kCheckCount; ++i) {
    QCheckBox* box = checks_[static_cast<std::size_t>(i)];
    if (box->isChecked() != CheckSetting(s, i)) box->setChecked(CheckSetting(s, i));
  }
  for (int i = 0; i < kSliderCount; ++i) {
    QSlider* slider = sliders_[static_cast<std::size_t>(i)];
    const int value = SliderSetting(s, i);
    if (slider->value() != value) {
      // Without the blocker a record value outside the slider's range would come back limited
      // through StoreSlider and change the record.
      const QSignalBlocker blocker(slider);
      slider->setValue(value);
    }
    // Set here because the blocked signal does not update the label. It shows the slider's value,
    // which for an out-of-range setting is the nearest limit.
    values_[static_cast<std::size_t>(i)]->setText(QString::number(slider->value()));
  }
}

void CHR::StoreCheckBoxes() {
  for (int i = 0; i < kCheckCount; ++i) {
    CheckSetting(settings_, i) = checks_[static_cast<std::size_t>(i)]->isChecked();
  }
}

void CHR::StoreSlider(Slider slider, int value) {
  SliderSetting(settings_, slider) = value;
  values_[static_cast<std::size_t>(slider)]->setText(QString::number(value));
}

void CHR::closeEvent(QCloseEvent* event) {
  host_.SpecialSettingsClosed();
  event->accept();
}

}  // namespace sonavi::ui
