/*
 * Keeps the interventions window and the model's record in step in both directions. Clicks and
 * slider moves write the record; the "Force" and "VF" boxes also make the model renew its captions
 * before Refresh copies the record back into the widgets. The bolus text has to pass
 * ParseBolusText and a range check before the model gets the amount, and the two CSF buttons leave
 * just a signed request in the record. Mouse moves over the window and its children run through
 * one event filter that reports them to the host.
 */
#include "panels/interventions_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/message_boxes.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "graphics/window_placement.h"
#include "panels/model_panel_host.h"

namespace sonavi::ui {

namespace {

using Controls = model::InterventionControls;

// In the order of CInterv::Check, which indexes this table as well as checks_; a new box needs its
// text at the same position.
constexpr std::array<std::string_view, CInterv::kCheckCount> kCheckTexts = {"Left",  "Right", "Inflate",
                                                                            "Close", "Force", "VF"};
constexpr std::string_view kRespirationText = "Normal Respiration";
constexpr std::string_view kVolumeText = "Volume Balance";
constexpr std::string_view kHeartText = "Heart Stim.";
constexpr std::string_view kArmCuffGroup = "Inflate Arm Cuff";
constexpr std::string_view kLegCuffGroup = "Leg Cuffs";
constexpr std::string_view kEyesGroup = "Eyes";
constexpr std::string_view kCsfGroup = "CSF Tests";
constexpr std::string_view kBolusLabel = "Bolus";
constexpr std::string_view kMlLabel = "ml";
constexpr std::string_view kInjectText = "Inject";
constexpr std::string_view kWithdrawText = "Withdraw";
constexpr std::string_view kInitialBolus = "1";
constexpr int kMaxBolusMl = 10;
constexpr int kBolusBoxWidth = 44;  // pixels: two digits and a sign

struct SliderLayout {
  int minimum, maximum, tick;
};
// In the order of CInterv::Slider. The third number serves as both tick interval and page step.
constexpr std::array<SliderLayout, CInterv::kSliderCount> kSliders = {{
    {Controls::kVentilationMin, Controls::kVentilationMax, 5},
    {Controls::kVolumeMin, Controls::kVolumeMax, 10},
    {Controls::kAdrenergicMin, Controls::kAdrenergicMax, 2},
}};

// The reference is read by Refresh and assigned by OnSliderMoved, so both use the same pairing of
// slider and field.
int& SliderField(Controls& c, int slider) {
  switch (slider) {
    case CInterv::kVentilation:
      return c.ventilationSlider;
    case CInterv::kVolume:
      return c.volumeSlider;
    case CInterv::kAdrenergic:
    default:
      return c.adrenergicSlider;
  }
}

bool& CheckField(Controls& c, int check) {
  switch (check) {
    case CInterv::kArmLeft:
      return c.armCuffLeft;
    case CInterv::kArmRight:
      return c.armCuffRight;
    case CInterv::kLegCuffs:
      return c.legCuffs;
    case CInterv::kEyes:
      return c.eyesClosed;
    case CInterv::kForce:
      return c.forceVentilation;
    case CInterv::kFibrillation:
    default:
      return c.ventricularFibrillation;
  }
}

QSlider* MakeSlider(const SliderLayout& layout, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(layout.minimum, layout.maximum);
  slider->setTickInterval(layout.tick);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setPageStep(layout.tick);
  return slider;
}

}  // namespace

// Trims blanks, takes one sign, then reads digits from left to right. " -2.5 " becomes "-2.5": the
// sign is noted, 2 gives 2.0, the 5 after the point adds 5 * 0.1, and the result is -2.5. "5." and
// ".5" are accepted too. ml is written only on success, so after a false return the caller's value
// is unchanged.
bool ParseBolusText(std::string_view text, double& ml) {
  std::size_t i = 0, end = text.size();
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  if (i == end) return false;
  bool negative = false;
  // Steps past either sign, but only a minus sets the flag; a second sign reaches the loop and is
  // refused there.
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  double value = 0.0, scale = 0.1;
  int digits = 0;
  bool fraction = false;
  for (; i < end; ++i) {
    const char c = text[i];
    // A second point fails this test, is no digit either and so ends in the return false below:
    // "1.2.3" is refused.
    if (c == '.' && !fraction) {
      fraction = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (fraction) {
        value += (c - '0') * scale;
        scale *= 0.1;
      } else {
        value = value * 10.0 + (c - '0');  // a long run of digits grows to inf, which is > 10
      }
    } else {
      return false;
    }
  }
  // Refuses text that has a sign or a point but no digit, such as "-" or ".", which the loop lets
  // through.
  if (digits == 0) return false;
  ml = negative ? -value : value;
  return true;
}

CInterv::CInterv(model::CirculationModel& model, ModelPanelHost& host, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(model),
      record_(model.interventionsPanel),
      host_(host),
      boxes_(boxes) {
  setWindowTitle(ToQString(kInterventionsCaption));
  setFont(SharedQFont(graphics::SharedFont::kNormal14));
  if (const QIcon icon = WindowIcon("interventions"); !icon.isNull()) setWindowIcon(icon);

  for (int i = 0; i < kCheckCount; ++i) {
    checks_[static_cast<std::size_t>(i)] = new QCheckBox(ToQString(kCheckTexts[static_cast<std::size_t>(i)]));
  }
  for (int i = 0; i < kSliderCount; ++i) {
    sliders_[static_cast<std::size_t>(i)] = MakeSlider(kSliders[static_cast<std::size_t>(i)], this);
  }

  // Respiration: "Force" and, while forced, the target slider.
  groups_[kRespirationGroup] = new QGroupBox(ToQString(kRespirationText), this);
  auto* respiration = new QHBoxLayout(groups_[kRespirationGroup]);
  respiration->addWidget(checks_[kForce]);
  respiration->addWidget(sliders_[kVentilation], 1);

  groups_[kVolumeGroup] = new QGroupBox(ToQString(kVolumeText), this);
  (new QHBoxLayout(groups_[kVolumeGroup]))->addWidget(sliders_[kVolume]);

  groups_[kHeartGroup] = new QGroupBox(ToQString(kHeartText), this);
  auto* heart = new QHBoxLayout(groups_[kHeartGroup]);
  heart->addWidget(checks_[kFibrillation]);
  heart->addWidget(sliders_[kAdrenergic], 1);

  auto* arms = new QGroupBox(ToQString(kArmCuffGroup), this);
  auto* armLayout = new QHBoxLayout(arms);
  armLayout->addWidget(checks_[kArmLeft]);
  armLayout->addWidget(checks_[kArmRight]);
  auto* legs = new QGroupBox(ToQString(kLegCuffGroup), this);
  (new QHBoxLayout(legs))->addWidget(checks_[kLegCuffs]);
  auto* eyes = new QGroupBox(ToQString(kEyesGroup), this);
  (new QHBoxLayout(eyes))->addWidget(checks_[kEyes]);

  auto* csf = new QGroupBox(ToQString(kCsfGroup), this);
  auto* csfLayout = new QHBoxLayout(csf);
  bolus_ = new QLineEdit(ToQString(kInitialBolus), csf);
  bolus_->setFixedWidth(kBolusBoxWidth);
  bolus_->setAlignment(Qt::AlignRight);
  inject_ = new QPushButton(ToQString(kInjectText), csf);
  withdraw_ = new QPushButton(ToQString(kWithdrawText), csf);
  csfLayout->addWidget(new QLabel(ToQString(kBolusLabel), csf));
  csfLayout->addWidget(bolus_);
  csfLayout->addWidget(new QLabel(ToQString(kMlLabel), csf));
  csfLayout->addStretch(1);
  csfLayout->addWidget(inject_);
  csfLayout->addWidget(withdraw_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(groups_[kRespirationGroup], 0, 0, 1, 3);
  grid->addWidget(groups_[kVolumeGroup], 1, 0, 1, 3);
  grid->addWidget(groups_[kHeartGroup], 2, 0, 1, 3);
  grid->addWidget(arms, 3, 0);
  grid->addWidget(legs, 3, 1);
  grid->addWidget(eyes, 3, 2);
  grid->addWidget(csf, 4, 0, 1, 3);

  // These four boxes need no more than storing; the other two also change captions and have
  // handlers of their own.
  for (const Check check : {kArmLeft, kArmRight, kLegCuffs, kEyes}) {
    connect(checks_[check], &QCheckBox::clicked, this, [this] { StoreCheckBoxes(); });
  }
  connect(checks_[kForce], &QCheckBox::clicked, this, [this] { OnForceClicked(); });
  connect(checks_[kFibrillation], &QCheckBox::clicked, this, [this] { OnFibrillationClicked(); });
  // Connected after MakeSlider has set the ranges, since setRange can move a value and the handler
  // would write it into the record.
  for (int i = 0; i < kSliderCount; ++i) {
    connect(sliders_[static_cast<std::size_t>(i)], &QSlider::valueChanged, this,
            [this, i](int v) { OnSliderMoved(static_cast<Slider>(i), v); });
  }
  // Only the direction is stored here, 1 to inject and -1 to withdraw; the amount is held
  // separately in bolusAmount. A second click before the request is taken replaces the first and
  // does not add to it.
  connect(inject_, &QPushButton::clicked, this, [this] { record_.bolusRequest = 1; });
  connect(withdraw_, &QPushButton::clicked, this, [this] { record_.bolusRequest = -1; });
  connect(bolus_, &QLineEdit::textChanged, this, [this](const QString& text) { OnBolusEdited(text); });

  // The mouse over any part of the panel is the panel's.
  setMouseTracking(true);
  // The filter on the window itself catches moves over the gaps between the groups. Mouse tracking
  // is needed because Qt otherwise sends moves only while a button is held down.
  installEventFilter(this);
  // The search is recursive and so reaches the controls inside the groups. It must run after all
  // widgets have been made and placed in layouts; one added later needs both calls itself.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->setMouseTracking(true);
    child->installEventFilter(this);
  }

  // The captions of the current levels at once.
  model_.RefreshInterventionCaptions();
  // Puts the captions just renewed into the group titles and shows or hides the ventilation
  // slider, so adjustSize has to follow it.
  Refresh();
  adjustSize();
}

void CInterv::Place(int x, int y, int width, int height) {
  // With a negative width or height the window keeps its size and is only moved.
  if (width >= 0 && height >= 0) resize(width, height);
  MoveOnScreen(*this, QPoint(x, y));
}

void CInterv::Show(bool show) {
  if (show) {
    Refresh();
    this->show();
  } else {
    hide();
  }
}

void CInterv::Focus() {
  raise();
  activateWindow();
}

void CInterv::Refresh() {
  for (int i = 0; i < kCheckCount; ++i) {
    QCheckBox* box = checks_[static_cast<std::size_t>(i)];
    const bool on = CheckField(record_, i);
    // setChecked does not emit clicked, so this does not set off the handlers that write the
    // record.
    if (box->isChecked() != on) box->setChecked(on);
  }
  // A position outside a slider's range (a command's value) shows at its
  // end; the record keeps the command's value.
  for (int i = 0; i < kSliderCount; ++i) {
    QSlider* slider = sliders_[static_cast<std::size_t>(i)];
    // Without the blocker OnSliderMoved would replace a command's out-of-range value by the
    // slider's end position.
    const QSignalBlocker blocker(slider);
    slider->setValue(SliderField(record_, i));
  }
  sliders_[kVentilation]->setVisible(record_.forceVentilation);
  // The box shows the amount an injection takes (a reset makes it 1 ml
  // again), unless the user is typing in it.
  double shown = 0.0;
  const QByteArray typed = bolus_->text().toUtf8();
  // Compares numbers, not characters: for an amount of 1 a typed "1.0" or " 1" counts as showing
  // it and is left as it stands.
  const bool showsAmount =
      ParseBolusText(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())), shown) &&
      shown == record_.bolusAmount;
  if (!showsAmount && !bolus_->hasFocus()) {
    // Keeps OnBolusEdited from running and handing the model an amount that came from its own
    // record.
    const QSignalBlocker blocker(bolus_);
    bolus_->setText(QString::number(record_.bolusAmount));
  }
  groups_[kRespirationGroup]->setTitle(ToQString(record_.ventilationCaption.View()));
  groups_[kVolumeGroup]->setTitle(ToQString(record_.volumeCaption.View()));
  groups_[kHeartGroup]->setTitle(ToQString(record_.heartStimCaption.View()));
}

void CInterv::StoreCheckBoxes() {
  for (const Check check : {kArmLeft, kArmRight, kLegCuffs, kEyes, kForce, kFibrillation}) {
    CheckField(record_, check) = checks_[check]->isChecked();
  }
}

// The order matters. The box is stored first because the following lines read forceVentilation;
// the model then renews its captions from the changed record, and Refresh comes last to show them
// and the slider. Taking over the slider's position replaces a value beyond its range: with a
// maximum of 30 and a record of 40 the slider stands at 30, and 30 becomes the target.
void CInterv::OnForceClicked() {
  StoreCheckBoxes();
  record_.ventilationChanged = true;
  record_.ventilationSliderShown = record_.forceVentilation;
  // The slider's own position is the target from now on.
  if (record_.forceVentilation) record_.ventilationSlider = sliders_[kVentilation]->value();
  model_.RefreshInterventionCaptions();
  Refresh();
}

void CInterv::OnFibrillationClicked() {
  StoreCheckBoxes();
  model_.RefreshInterventionCaptions();
  Refresh();
}

void CInterv::OnSliderMoved(Slider slider, int value) {
  SliderField(record_, slider) = value;
  // The ventilation caption follows the slider during a drag, but only while ventilation is
  // forced. Moves of the other sliders leave their group titles until the next Refresh.
  if (slider == kVentilation && record_.forceVentilation) {
    model_.RefreshInterventionCaptions();
    groups_[kRespirationGroup]->setTitle(ToQString(record_.ventilationCaption.View()));
  }
}

// Runs at each change of the text, not when typing ends. Typing "12" first enters 1 as the amount,
// then the full text brings up the warning and the amount stays 1. A lone "-" does not parse and
// is passed over silently, so the warning about negative values waits for a digit, as in "-3".
void CInterv::OnBolusEdited(const QString& text) {
  double ml = 0.0;
  const QByteArray bytes = text.toUtf8();
  if (!ParseBolusText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), ml))
    return;
  if (ml < 0.0) {
    boxes_.Warning(this, ToQString(kNegativeBolusCaption), ToQString(kNegativeBolusText));
  } else if (ml > kMaxBolusMl) {
    boxes_.Warning(this, ToQString(kLargeBolusCaption), ToQString(kLargeBolusText));
  } else if (ml >= 1.0 && ml == std::floor(ml)) {
    // Here ml is a whole number from 1 to 10, so the cast loses nothing; "10.0" arrives as 10, and
    // an infinite value has already gone to the warning above.
    model_.EnterBolusAmount(static_cast<int>(ml));
  }
  // Other values (0, fractions) keep the previous amount.
}

void CInterv::closeEvent(QCloseEvent* event) {
  host_.PanelClosed(sim::Panel::kInterventions);
  event->accept();
}

bool CInterv::eventFilter(QObject* watched, QEvent* event) {
  // Only watches: the base class returns false, so the event still reaches the widget it was meant
  // for.
  if (event->type() == QEvent::MouseMove) host_.InterventionsHovered();
  return QWidget::eventFilter(watched, event);
}

}  // namespace sonavi::ui
