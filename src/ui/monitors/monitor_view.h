#pragma once

// MonitorView: what the two monitor windows share. A top-level window that
// keeps a backing image at the device pixel ratio, draws into it what the
// engine state returned (lines, pixels, fills, the value scale, the time
// ruler, the value panel) and then asks for one update; it is the state's
// host for beeps and warning boxes, and offers "Save Picture..." on a right
// click.

#include <QImage>
#include <QWidget>

#include <array>
#include <string_view>

#include "doppler/scale_rules.h"
#include "monitors/monitor_channels.h"
#include "monitors/monitor_panels.h"

class QMenu;
class QPainter;
class QPushButton;
class QLabel;

namespace sonavi::sim {
class CSimContext;
}

namespace sonavi::ui {

class MessageBoxes;

class MonitorView : public QWidget, public monitors::MonitorWindow {
 public:
  MonitorView(sim::CSimContext& context, int hoverCode, QWidget* parent = nullptr);
  ~MonitorView() override;
  MonitorView(const MonitorView&) = delete;
  MonitorView& operator=(const MonitorView&) = delete;

  // Null: QMessageBox dialogs.
  void SetMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }
  // The picture as the window shows it, at the device pixel ratio.
  const QImage& Backing() const { return backing_; }
  // Writes the picture as PNG through a temporary file; false with a box
  // when it cannot be written.
  bool SavePicture(const QString& path);
  // Draws at this device pixel ratio from now on, everything again; 0: the
  // screen's ratio.
  void SetPixelRatio(qreal ratio);
  qreal PixelRatio() const { return ratio_ > 0 ? ratio_ : devicePixelRatioF(); }
  // One of the six SCALE, ZERO and SWEEP buttons ("--", "+" each).
  QPushButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }

  // ---- MonitorWindow ----
  void PlaceWindow(int x, int y, int width, int height) override;
  void ShowWindow(bool show) override;
  void ActivateWindow() override;
  void DestroyWindow() override;
  void Draw(const monitors::MonitorDrawing& drawing) override;
  void Beep() override;
  void Warning(std::string_view caption, std::string_view text) override;

 protected:
  // The state's answers the shared drawing needs.
  virtual monitors::MonitorDrawing StatePaint() = 0;
  virtual void StateResized(int width, int height) = 0;
  virtual doppler::ValueScale StateValueScale() const = 0;
  // The state's answer to a click on a button (its control id).
  virtual const monitors::MonitorDrawing& StateButton(int id) = 0;
  virtual doppler::TimeRuler StateTimeRuler() const = 0;
  virtual monitors::PanelTexts StatePanel() const = 0;
  // The monitor's own kinds of drawing (curves, table, day chart, controls).
  virtual void DrawOwn(QPainter& painter, const monitors::DrawOp& op) = 0;
  virtual void AddMenuItems(QMenu& menu) { (void)menu; }
  // The panel manager learns that the window was closed.
  virtual void Closed() = 0;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  // The six buttons under their three captions, which both monitors have;
  // made by the monitor's constructor, placed where the state's controls say.
  void MakeButtons();
  void PlaceButtons(const std::array<monitors::ControlRect, 6>& buttons,
                    const std::array<monitors::ControlRect, 3>& captions);
  // The state learns the client size; the monitor's controls follow, and the
  // window draws the state's layout (before its first, its picture).
  template <class State>
  void ResizeState(State& state, int width, int height) {
    state.SetClientSize(width, height);
    PlaceControls();
    Draw(state.LayoutEnabled() ? state.Layout() : state.Paint());
  }
  virtual void PlaceControls() = 0;

  static void DrawSegment(QPainter& painter, int x0, int y0, int x1, int y1, const QColor& colour);
  void DrawPanel(QPainter& painter);
  // A backing of the window's size and ratio; RebuildBacking also paints it whole.
  void MakeBacking();
  void RebuildBacking();

  sim::CSimContext& context_;
  MessageBoxes* boxes_ = nullptr;
  QImage backing_;
  int hoverCode_ = 0;
  qreal ratio_ = 0;
  std::array<QPushButton*, 6> buttons_{};
  std::array<QLabel*, 3> captions_{};

 private:
  void DrawScale(QPainter& painter);
  void DrawRuler(QPainter& painter);
};

}  // namespace sonavi::ui
