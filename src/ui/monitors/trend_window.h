#pragma once

// CSumm: the trend monitor's window ("Trend Monitor"), a view over the
// engine's TrendMonitorPanel: the trend curves, the value panel, the readings
// table, the day chart, the SCALE, ZERO and SWEEP buttons, the three editable
// channel selectors, the Stop box, the scroll bar and, while stopped, the
// cursor readout. A right click also offers "Export Trends..." (CSV).

#include <array>
#include <vector>

#include "monitors/monitor_panels.h"
#include "monitors/monitor_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace sonavi::ui {

class CSumm : public MonitorView {
 public:
  // Becomes the panel's window.
  CSumm(monitors::TrendMonitorPanel& panel, sim::CSimContext& context, QWidget* parent = nullptr);
  ~CSumm() override;

  monitors::TrendMonitorPanel& Panel() const { return panel_; }
  const monitors::TrendMonitorState& State() const { return panel_.State(); }
  QComboBox* Selector(int index) const { return selectors_[static_cast<std::size_t>(index)]; }
  QCheckBox* StopBox() const { return stop_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  // Writes the stored columns as CSV through a temporary file; false with a
  // box when it cannot be written.
  bool ExportTrends(const QString& path);

  bool CreateWindow() override;

 protected:
  monitors::MonitorDrawing StatePaint() override { return panel_.State().Paint(); }
  void StateResized(int width, int height) override { ResizeState(panel_.State(), width, height); }
  doppler::ValueScale StateValueScale() const override { return panel_.State().ValueScale(); }
  doppler::TimeRuler StateTimeRuler() const override { return panel_.State().TimeRuler(); }
  const monitors::MonitorDrawing& StateButton(int id) override { return panel_.State().Button(id); }
  monitors::PanelTexts StatePanel() const override { return panel_.State().Panel(); }
  void DrawOwn(QPainter& painter, const monitors::DrawOp& op) override;
  void AddMenuItems(QMenu& menu) override;
  void Closed() override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void PlaceControls() override;
  void ShowSelectorTexts();
  void ShowScrollBar();
  void DrawCurves(QPainter& painter);
  void DrawReadings(QPainter& painter);
  void DrawDayChart(QPainter& painter);
  void UpdateReadout(int x, int y);
  void ClearReadout();

  monitors::TrendMonitorPanel& panel_;
  std::array<QComboBox*, 3> selectors_{};
  QCheckBox* stop_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  std::vector<monitors::CurvePoint> points_;  // of one curve, made once
  bool readoutShown_ = false;
  bool updatingControls_ = false;
};

}  // namespace sonavi::ui
