#pragma once

// CSonaviView: the main view. A black area with at most one background
// picture, the frozen spectrum while the instrument is frozen, and the
// simulation timer that drives the context's tick. Menu and toolbar commands
// are looked up in the engine's menu table (sim/menu_table.h); the view is
// its host for what only a screen can do. It holds no model state.

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "sim/menu_table.h"
#include "sim/panel_interfaces.h"

class QPainter;

namespace sonavi::sim {
class CSimContext;
}

namespace sonavi::ui {

class MessageBoxes;
class SharedGraphics;

using CommandState = sim::CommandState;

class CSonaviView : public QWidget, public sim::ViewHost, public sim::MenuHost {
  Q_OBJECT

 public:
  // The spectrum of a frozen instrument is shown at (300, 300), twice its size.
  static constexpr int kFrozenX = 300, kFrozenY = 300, kFrozenZoomPercent = 200;
  static constexpr int kRandomSeed = 3222;

  CSonaviView(sim::CSimContext& context, SharedGraphics& graphics, MessageBoxes& boxes,
              QWidget* parent = nullptr);
  ~CSonaviView() override;
  CSonaviView(const CSonaviView&) = delete;
  CSonaviView& operator=(const CSonaviView&) = delete;

  // ---- Commands (the engine's menu table) ----
  void OnCommand(int command);
  CommandState UpdateCommand(int command) const;
  // Repaints the instrument's display after a change of its colours.
  void SetInstrumentRedraw(std::function<void()> redraw) { redrawInstrument_ = std::move(redraw); }

  // ---- Background picture ----
  struct Background {
    QImage image;  // null: none
    std::string name;
    int x = 0;
    int y = 0;
    int zoom = 1000;  // per mille
  };
  // The zoom that keeps a picture of width x height at (x, y) on the screen:
  // reduced so that it ends at the right edge, then at the bottom edge
  // (pictures of 10 pixels or less in a direction are not reduced for it).
  static int FitZoom(int x, int y, int width, int height, int zoom, int screenWidth, int screenHeight);
  // Loads the picture as the background; a picture that cannot be loaded
  // keeps the old one. Returns whether it was loaded.
  bool LoadBackground(std::string_view name, int x, int y, int zoom);
  const Background& BackgroundPicture() const { return background_; }

  // Draws what the view shows into painter (also the print-out).
  void Render(QPainter& painter);

  // ---- The simulation timer ----
  bool TimerActive() const { return timer_.isActive(); }
  int TimerInterval() const { return timer_.interval(); }
  // Stops the simulation: later ticks do nothing, the timer stops and the
  // panels' windows go. Runs once; the destructor calls it too.
  void ShutDown();

  // ---- ViewHost ----
  bool SetTimerInterval(int milliseconds) override;
  void ShowBackground(std::string_view pictureName, int x, int y, int zoomPerMille) override;
  void CreateSharedObjects() override;
  void Beep() override;
  void ShowWarning(std::string_view caption, std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view text) override;

  // ---- MenuHost ----
  void PrintView(bool preview) override;
  void ShowAbout() override;
  void RunUninstaller() override;
  void ShowNotImplemented(std::string_view caption) override;
  void ShowPicture(std::string_view pictureName, int x, int y, int zoomPerMille) override;
  void RedrawInstrument() override;
  void RepaintView() override;
  void ShowStatus(std::string_view text) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void OnTick();
  void DrawFrozenSpectrum(QPainter& painter) const;

  sim::CSimContext& context_;
  SharedGraphics& graphics_;
  MessageBoxes& boxes_;
  QTimer timer_;
  Background background_;
  std::function<void()> redrawInstrument_;
  bool shutDown_ = false;
  bool frozenShown_ = false;
  // SONAVI_START_COMMAND, run once the model runs after start-up (for
  // measurements).
  bool startCommandRun_ = false;
};

}  // namespace sonavi::ui
