#pragma once

// CHR: the "Special Settings" window. Its check boxes and sliders are the
// velocity estimator's and the digits panel's settings, kept in the
// instrument's SpecialSettings record, which the spectral display reads at
// every batch. "Bi-directional" persists in the settings file as revvmax=.
// The window sees that record and its narrow host, nothing else.

#include <QWidget>

#include <array>

#include "doppler/velocity_envelope.h"
#include "sim/panel_interfaces.h"
#include "sim/window_hosts.h"

class QCheckBox;
class QSlider;
class QLabel;

namespace sonavi::ui {

inline constexpr std::string_view kSpecialSettingsCaption = "Special Settings";
inline constexpr std::string_view kVelocityEstimatorGroup = "Velocity Estimator";
inline constexpr std::string_view kDigitsDisplayGroup = "Digits Display";

class CHR : public QWidget, public sim::SpecialSettingsPanel {
 public:
  // The check boxes, in the order their settings are stored.
  enum Check { kAutoGain, kSmoothing, kShowOutline, kBiDirectional, kHiAccuracy, kSystDiast, kPi, kRi };
  static constexpr int kCheckCount = 8;
  enum Slider { kThreshold, kSecondThreshold, kTime, kDamping };
  static constexpr int kSliderCount = 4;

  // Reads revvmax= and hr_trig= from the host's settings (when there are any).
  CHR(doppler::SpecialSettings& settings, sim::SpecialSettingsHost& host, QWidget* parent = nullptr);
  // Writes revvmax= back.
  ~CHR() override;
  CHR(const CHR&) = delete;
  CHR& operator=(const CHR&) = delete;

  // ---- SimplePanel ----
  bool Exists() const override { return true; }
  void Place(int x, int y, int width, int height) override;
  void Show(bool show) override;
  void Focus() override;
  // The controls follow the settings record (the threshold moved by
  // AutoGain, PI switched by a command).
  void Refresh() override;

  // Repaints the window.
  void RedrawAll() { update(); }

  QCheckBox* CheckBox(Check check) const { return checks_[check]; }
  QSlider* SliderControl(Slider slider) const { return sliders_[slider]; }
  // hr_trig= as read, divided by 5 (kept; nothing uses it).
  int HeartRateTrigger() const { return heartRateTrigger_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Every click stores all check boxes at once.
  void StoreCheckBoxes();
  void StoreSlider(Slider slider, int value);

  doppler::SpecialSettings& settings_;
  sim::SpecialSettingsHost& host_;
  std::array<QCheckBox*, kCheckCount> checks_{};
  std::array<QSlider*, kSliderCount> sliders_{};
  std::array<QLabel*, kSliderCount> values_{};
  int heartRateTrigger_ = 0;
};

}  // namespace sonavi::ui
