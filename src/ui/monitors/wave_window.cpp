/*
 * Wraps the waveform panel in a window: the panel's state supplies the drawing, and the window
 * sets the size limits and places the buttons. A layout operation met while drawing places them
 * again.
 */
#include "monitors/wave_window.h"

#include <QLabel>
#include <QPushButton>

#include "graphics/window_helpers.h"
#include "sim/panel_manager.h"
#include "sim/sim_context.h"

namespace sonavi::ui {

CWave::CWave(monitors::WaveformMonitorPanel& panel, sim::CSimContext& context, QWidget* parent)
    : MonitorView(context, sim::hover::kWaveformMonitor, parent), panel_(panel) {
  setWindowTitle(QStringLiteral("Hemodynamic Analysis"));
  setWindowIcon(WindowIcon("waveform_monitor"));
  setMinimumSize(monitors::WaveformMonitorState::kMinWidth, monitors::WaveformMonitorState::kMinHeight);
  setMaximumSize(monitors::WaveformMonitorState::kMaxWidth, monitors::WaveformMonitorState::kMaxHeight);
  MakeButtons();
  panel_.SetWindow(this);
  PlaceControls();
}

CWave::~CWave() {
  // Takes back the pointer handed over in the constructor, so the panel does not keep the address
  // of a destroyed window.
  panel_.SetWindow(nullptr);
}

void CWave::PlaceControls() {
  const monitors::WaveControls c = panel_.State().Controls();
  PlaceButtons(c.buttons, c.captions);
}

void CWave::DrawOwn(QPainter&, const monitors::DrawOp& op) {
  if (op.kind == monitors::DrawKind::kLayout) PlaceControls();
}

void CWave::Closed() {
  sim::SetPanelVisible(context_, sim::Panel::kWaveform, false);
}

}  // namespace sonavi::ui
