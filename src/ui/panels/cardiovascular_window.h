#pragma once

// CCtrl: "     Central Cardiovascular Control Center". Its sliders, "Auto"
// boxes and texts are the model's CardiovascularControls record: a slider
// moved or a box clicked writes the record, which the model reads at each
// beat start and in its slow step; Refresh shows what the model wrote (the
// sliders of the groups under the reflex move by themselves, the ABP and CO
// texts change every beat). Under each slider its scale labels, in 14 px Arial.

#include <QWidget>

#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "model/model_controls.h"
#include "sim/panel_interfaces.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace sonavi::ui {

class ModelPanelHost;

inline constexpr std::string_view kCardiovascularCaption = "     Central Cardiovascular Control Center";

// A row of scale labels spread evenly over a slider's width.
class ScaleLabels : public QWidget {
 public:
  ScaleLabels(std::initializer_list<std::string_view> labels, QWidget* parent);
  QSize sizeHint() const override;
  // The labels' horizontal centres for a given width (the slider's groove
  // with a half handle kept free at each end).
  static std::vector<int> LabelCentres(int count, int width, int inset);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QString> labels_;
};

class CCtrl : public QWidget, public sim::CardiovascularControlPanel {
 public:
  enum Slider { kAbp, kHeartRate, kContractility, kResistance, kVenomotors };
  static constexpr int kSliderCount = 5;
  enum Auto { kAutoHeart, kAutoResistance, kAutoVenous };
  static constexpr int kAutoCount = 3;

  CCtrl(model::CardiovascularControls& record, ModelPanelHost& host, QWidget* parent = nullptr);

  // ---- SimplePanel ----
  bool Exists() const override { return true; }
  void Place(int x, int y, int width, int height) override;
  void Show(bool show) override;
  void Focus() override;
  void Refresh() override;

  QSlider* SliderControl(Slider slider) const { return sliders_[slider]; }
  QCheckBox* AutoBox(Auto box) const { return autos_[box]; }
  QLabel* AbpText() const { return abp_; }
  QLabel* CoText() const { return co_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void StoreAutoBoxes();

  model::CardiovascularControls& record_;
  ModelPanelHost& host_;
  std::array<QSlider*, kSliderCount> sliders_{};
  std::array<QCheckBox*, kAutoCount> autos_{};
  QLabel* abp_ = nullptr;
  QLabel* co_ = nullptr;
};

}  // namespace sonavi::ui
