#pragma once

// The 3D window's engine state behind the context's panel interface, for a
// program that has no screen for it (sonavi-sim; the program shows C3D): the
// geometry still follows every depth command and reports what the
// sample volume finds, so the instrument shows the insonated arteries. What
// the screen side would draw is dropped.

#include <string>
#include <string_view>

#include "anatomy/insonation_window.h"
#include "sim/panel_interfaces.h"
#include "sim/settings_store.h"

namespace sonavi::anatomy {

class HeadlessInsonationWindow : public sim::InsonationWindowPanel {
 public:
  // showable: whether Show(true) counts as shown. Without a screen of its
  // own the program keeps the anatomy display instead (false).
  explicit HeadlessInsonationWindow(bool showable, sim::SettingsStore* settings = nullptr)
      : showable_(showable), settings_(settings) {}

  void Create() override;
  std::string TakeReport() override;
  void ClearReport() override { window.ClearReport(); }
  void ExecuteWindowCommand(std::string_view text) override;
  void RequestApproach(char selector) override;
  void InitializeOnce() override;
  bool Show(bool show) override;
  bool CanShow() const override { return showable_; }
  bool StereoOn() const override { return window.Stereo(); }
  void Destroy() override {}

  InsonationWindow window;

 private:
  bool showable_;
  sim::SettingsStore* settings_;
  bool initialized_ = false;
};

}  // namespace sonavi::anatomy
