#pragma once

// CHemomsg: " Patient Alarm". It shows the model's alarm text (the model
// composes it and decides when the window opens, through AlarmChanged);
// "OK" hides it, "Warning Disabled" switches the hypoperfusion warning off
// as the menu item does. Shown only while the warning is on.

#include <QWidget>

#include <string_view>

#include "model/model_controls.h"
#include "sim/panel_interfaces.h"

class QLabel;
class QPushButton;

namespace sonavi::ui {

class ModelPanelHost;

inline constexpr std::string_view kPatientAlarmCaption = " Patient Alarm";
inline constexpr std::string_view kAlarmOkText = "OK";
inline constexpr std::string_view kWarningDisabledText = "Warning Disabled";
inline constexpr std::string_view kWarningDisabledTip = "Switches Hypoperfusion Warning on/off";

class CHemomsg : public QWidget, public sim::PatientAlarmPanel {
 public:
  CHemomsg(model::PatientAlarm& alarm, ModelPanelHost& host, QWidget* parent = nullptr);

  // ---- PatientAlarmPanel ----
  void Show(bool show) override;

  QLabel* Text() const { return text_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* DisableButton() const { return disable_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Hidden by the user: the model's record says so.
  void HideByUser();

  model::PatientAlarm& alarm_;
  ModelPanelHost& host_;
  QLabel* text_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* disable_ = nullptr;
};

}  // namespace sonavi::ui
