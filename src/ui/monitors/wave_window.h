#pragma once

// CWave: the waveform monitor's window ("Hemodynamic Analysis"), a view over
// the engine's WaveformMonitorPanel: the sweep, the value scale and the time
// ruler, the per-beat value panel, and the SCALE, ZERO and SWEEP buttons.

#include <array>

#include "monitors/monitor_panels.h"
#include "monitors/monitor_view.h"

class QLabel;
class QPushButton;

namespace sonavi::ui {

class CWave : public MonitorView {
 public:
  // Becomes the panel's window.
  CWave(monitors::WaveformMonitorPanel& panel, sim::CSimContext& context, QWidget* parent = nullptr);
  ~CWave() override;

  monitors::WaveformMonitorPanel& Panel() const { return panel_; }
  const monitors::WaveformMonitorState& State() const { return panel_.State(); }

 protected:
  monitors::MonitorDrawing StatePaint() override { return panel_.State().Paint(); }
  void StateResized(int width, int height) override { ResizeState(panel_.State(), width, height); }
  doppler::ValueScale StateValueScale() const override { return panel_.State().ValueScale(); }
  doppler::TimeRuler StateTimeRuler() const override { return panel_.State().TimeRuler(); }
  const monitors::MonitorDrawing& StateButton(int id) override { return panel_.State().Button(id); }
  monitors::PanelTexts StatePanel() const override { return panel_.State().Panel(); }
  void DrawOwn(QPainter& painter, const monitors::DrawOp& op) override;
  void Closed() override;

 private:
  void PlaceControls() override;

  monitors::WaveformMonitorPanel& panel_;
};

}  // namespace sonavi::ui
