#pragma once

// CMainFrame: the main window. The main menu, the toolbar and the status bar with
// its prompts and the CAP, NUM and SCRL indicators around the main view.
// Menu and toolbar share one action per command; the engine's menu table,
// through the view, decides what a command does and how its item looks.

#include <QMainWindow>
#include <QTimer>

#include <filesystem>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace sonavi::sim {
class CSimContext;
}

namespace sonavi::ui {

class CSonaviView;
class MessageBoxes;
class SharedGraphics;

// The folder of the toolbar and window icons (program folder + "icons/").
std::filesystem::path IconFolder();

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // How often the toolbar's buttons follow their update rules.
  static constexpr int kUpdateIntervalMs = 250;
  static constexpr int kHeightMargin = 32;  // the frame is the screen's height less this

  CMainFrame(sim::CSimContext& context, SharedGraphics& graphics, MessageBoxes& boxes,
             const std::filesystem::path& iconFolder, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CSonaviView& View() const { return *view_; }
  QToolBar& ToolBar() const { return *toolBar_; }
  QLabel& MessagePane() const { return *messagePane_; }
  // The action of a command of the menu or the toolbar, or null.
  QAction* Action(int command) const;

  // Every item and button follows its update rule.
  void UpdateCommandUi();
  // The corner the timer bar's offsets count from: the strip then sits on
  // the menu line right of the menu's titles, whatever the window frame.
  void StoreFramePosition();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildMenu();
  void BuildToolBar(const std::filesystem::path& iconFolder);
  void BuildStatusBar();
  QAction* MakeAction(int command, const QString& text);
  void OnCommand(int command);

  sim::CSimContext& context_;
  CSonaviView* view_;
  QToolBar* toolBar_ = nullptr;
  QLabel* messagePane_ = nullptr;
  std::map<int, QAction*> actions_;
  QTimer updateTimer_;
};

}  // namespace sonavi::ui
