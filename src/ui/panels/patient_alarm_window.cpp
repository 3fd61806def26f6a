/*
 * Shows the model's alarm text with one button to dismiss it and one to switch the warning off.
 * Dismissing by button or by closing the window ends in HideByUser, which records it in the alarm,
 * whereas Show(false) hides the window and leaves the alarm as it is.
 */
#include "panels/patient_alarm_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "panels/model_panel_host.h"

namespace sonavi::ui {

namespace {

// The model's lines end with carriage return and line feed.
QString AlarmText(std::string_view text) {
  QString s = ToQString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s.trimmed();
}

constexpr int kMinimumTextWidth = 260;  // pixels

}  // namespace

CHemomsg::CHemomsg(model::PatientAlarm& alarm, ModelPanelHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), alarm_(alarm), host_(host) {
  setWindowTitle(ToQString(kPatientAlarmCaption));
  setFont(SharedQFont(graphics::SharedFont::kNormal14));
  text_ = new QLabel(this);
  text_->setMinimumWidth(kMinimumTextWidth);
  text_->setWordWrap(true);
  ok_ = new QPushButton(ToQString(kAlarmOkText), this);
  disable_ = new QPushButton(ToQString(kWarningDisabledText), this);
  disable_->setToolTip(ToQString(kWarningDisabledTip));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addStretch(1);
  buttons->addWidget(disable_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, [this] { HideByUser(); });
  // The switch hides the window itself (the model reports the change).
  connect(disable_, &QPushButton::clicked, this, [this] {
    host_.SetHypoperfusionWarning(false);
    // Skipped when the switch has already hidden the window.
    if (isVisible()) HideByUser();
  });
}

void CHemomsg::Show(bool show) {
  // With the warning disabled, a request to show hides the window instead.
  if (show && alarm_.warningEnabled) {
    text_->setText(AlarmText(alarm_.text.View()));
    adjustSize();
    this->show();
  } else {
    hide();
  }
}

void CHemomsg::HideByUser() {
  hide();
  // The revision goes up only when shown changes from true to false, so dismissing twice counts as
  // one change.
  if (alarm_.shown) {
    alarm_.shown = false;
    ++alarm_.revision;
  }
}

void CHemomsg::closeEvent(QCloseEvent* event) {
  HideByUser();
  event->accept();
}

}  // namespace sonavi::ui
