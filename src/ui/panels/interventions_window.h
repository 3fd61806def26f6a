#pragma once

// CInterv: "Interventions and Maneuvers". Its controls are the model's
// InterventionControls record: a click or a slider movement writes the
// record (the model reads it at its next poll), and Refresh shows what the
// record holds (what the commands and the poll wrote), so the window always
// shows what the model does. It holds no state of its own.

#include <QWidget>

#include <array>
#include <string_view>

#include "model/circulation_model.h"
#include "sim/panel_interfaces.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace sonavi::ui {

class MessageBoxes;
class ModelPanelHost;

inline constexpr std::string_view kInterventionsCaption = "Interventions and Maneuvers";
inline constexpr std::string_view kNegativeBolusCaption = "Negative Values not Allowed";
inline constexpr std::string_view kNegativeBolusText = "Use Withdraw to remove CSF";
inline constexpr std::string_view kLargeBolusCaption = "Malpractice Warning";
inline constexpr std::string_view kLargeBolusText = "Values larger than 10ml not allowed";

class CInterv : public QWidget, public sim::InterventionsPanel {
 public:
  enum Check { kArmLeft, kArmRight, kLegCuffs, kEyes, kForce, kFibrillation };
  static constexpr int kCheckCount = 6;
  enum Slider { kVentilation, kVolume, kAdrenergic };
  static constexpr int kSliderCount = 3;
  enum Group { kRespirationGroup, kVolumeGroup, kHeartGroup };
  static constexpr int kGroupCount = 3;

  CInterv(model::CirculationModel& model, ModelPanelHost& host, MessageBoxes& boxes,
          QWidget* parent = nullptr);

  // ---- SimplePanel ----
  bool Exists() const override { return true; }
  void Place(int x, int y, int width, int height) override;
  void Show(bool show) override;
  void Focus() override;
  void Refresh() override;

  QCheckBox* CheckBox(Check check) const { return checks_[check]; }
  QSlider* SliderControl(Slider slider) const { return sliders_[slider]; }
  QGroupBox* GroupBox(Group group) const { return groups_[group]; }
  QLineEdit* BolusEdit() const { return bolus_; }
  QPushButton* InjectButton() const { return inject_; }
  QPushButton* WithdrawButton() const { return withdraw_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StoreCheckBoxes();
  void OnForceClicked();
  void OnFibrillationClicked();
  void OnSliderMoved(Slider slider, int value);
  void OnBolusEdited(const QString& text);

  model::CirculationModel& model_;
  model::InterventionControls& record_;
  ModelPanelHost& host_;
  MessageBoxes& boxes_;
  std::array<QCheckBox*, kCheckCount> checks_{};
  std::array<QSlider*, kSliderCount> sliders_{};
  std::array<QGroupBox*, kGroupCount> groups_{};
  QLineEdit* bolus_ = nullptr;
  QPushButton* inject_ = nullptr;
  QPushButton* withdraw_ = nullptr;
};

// The bolus box's text as a number of ml: a plain decimal number with an
// optional sign and fraction, blanks around it allowed ("12", "-3", "10.0",
// "0.5"); false for anything else (empty, words, exponents, several numbers).
bool ParseBolusText(std::string_view text, double& ml);

}  // namespace sonavi::ui
