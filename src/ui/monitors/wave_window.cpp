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
  using State = monitors::WaveformMonitorState;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i] = MakeButton(State::kButtonTexts[i]);
    const int id = State::kButtonIds[i];
    connect(buttons_[i], &QPushButton::clicked, this, [this, id] { Draw(panel_.State().Button(id)); });
  }
  for (std::size_t i = 0; i < captions_.size(); ++i) captions_[i] = MakeCaption(State::kCaptionTexts[i]);
  panel_.SetWindow(this);
  PlaceControls();
}

CWave::~CWave() {
  panel_.SetWindow(nullptr);
}

void CWave::StateResized(int width, int height) {
  monitors::WaveformMonitorState& state = panel_.State();
  state.SetClientSize(width, height);
  PlaceControls();
  if (state.LayoutEnabled()) {
    Draw(state.Layout());
  } else {
    Draw(state.Paint());
  }
}

void CWave::PlaceControls() {
  const monitors::WaveControls c = panel_.State().Controls();
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const monitors::ControlRect& r = c.buttons[i];
    buttons_[i]->setGeometry(r.x, r.y, r.width, r.height);
  }
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    const monitors::ControlRect& r = c.captions[i];
    captions_[i]->setGeometry(r.x, r.y, r.width, r.height);
  }
}

void CWave::DrawOwn(QPainter&, const monitors::DrawOp& op) {
  if (op.kind == monitors::DrawKind::kLayout) PlaceControls();
}

void CWave::Closed() {
  sim::SetPanelVisible(context_, sim::Panel::kWaveform, false);
}

}  // namespace sonavi::ui
