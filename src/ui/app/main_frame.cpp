/*
 * Builds the main window around its central view and keeps one action per command number, so a
 * menu item and a toolbar button for the same command share text, icon and state. The menu is
 * built first, because the toolbar looks up the actions it made. A triggered action runs
 * OnCommand, which handles exit and the two bar toggles and passes other numbers to the view.
 * UpdateCommandUi then refreshes the actions, as it also does on a timer and before a menu opens.
 * Moves, resizes and window state changes store the timer bar's reference corner in the context.
 */
#include "app/main_frame.h"
#include "base/program_folder.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <vector>

#include "app/menu_commands.h"
#include "app/sonavi_view.h"
#include "app/timer_bar_window.h"
#include "graphics/qt_conversions.h"
#include "sim/settings_file.h"
#include "sim/sim_context.h"

namespace sonavi::ui {

namespace {

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// Adds the file to the icon when it exists.
void AddIconFile(QIcon& icon, const std::filesystem::path& file) {
  // An icon for which no file exists stays null, which the callers test to skip setting it.
  const QString name = PathText(file);
  if (QFile::exists(name)) icon.addFile(name);
}

constexpr int kToolbarIconSize = 24;
constexpr int kTimerBarGap = 12;  // between the last menu title and the timer bar

}  // namespace

std::filesystem::path IconFolder() {
  return std::filesystem::path(base::ProgramFolder()) / "icons";
}

CMainFrame::CMainFrame(sim::CSimContext& context, SharedGraphics& graphics, MessageBoxes& boxes,
                       const std::filesystem::path& iconFolder, QWidget* parent)
    : QMainWindow(parent), context_(context) {
  setWindowTitle(ToQString(kFrameTitle));
  QIcon windowIcon;
  AddIconFile(windowIcon, iconFolder / "window" / "sonavi_32.png");
  AddIconFile(windowIcon, iconFolder / "window" / "sonavi_64.png");
  // For the about box's 64-pixel icon at scale factor 2.
  AddIconFile(windowIcon, iconFolder / "window" / "sonavi_128.png");
  if (!windowIcon.isNull()) setWindowIcon(windowIcon);

  // Made before the menu and the timer, since OnCommand and UpdateCommandUi use view_ without a
  // null test.
  view_ = new CSonaviView(context, graphics, boxes, this);
  setCentralWidget(view_);
  setMouseTracking(true);

  BuildMenu();
  BuildToolBar(iconFolder);
  BuildStatusBar();

  // A screen 768 high gives a frame 736 high; the lower limit of 1 takes over at 33 and below.
  setGeometry(0, 0, context.screenWidth, std::max(1, context.screenHeight - kHeightMargin));

  connect(&updateTimer_, &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);
  updateTimer_.start(kUpdateIntervalMs);
  UpdateCommandUi();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::MakeAction(int command, const QString& text) {
  // A command met again gets its first action back, and the text of the later call is dropped.
  if (const auto found = actions_.find(command); found != actions_.end()) return found->second;
  auto* action = new QAction(text, this);
  const std::string_view prompt = CommandPrompt(command);
  if (!prompt.empty()) {
    action->setStatusTip(ToQString(StatusText(prompt)));
    action->setToolTip(ToQString(TooltipText(prompt)));
  }
  connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  actions_.emplace(command, action);
  return action;
}

QAction* CMainFrame::Action(int command) const {
  const auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::BuildMenu() {
  // The stack of pop-ups not yet ended; its back receives the entries. With an empty stack a
  // pop-up becomes a title of the menu bar, and other entries are skipped.
  std::vector<QMenu*> open;
  for (const MenuEntry& entry : MainMenu()) {
    switch (entry.kind) {
      case MenuEntry::Kind::kPopup: {
        QMenu* menu = open.empty() ? menuBar()->addMenu(ToQString(entry.text))
                                   : open.back()->addMenu(ToQString(entry.text));
        // Refreshes just before the menu shows, so its items are not up to 250 ms old.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
        open.push_back(menu);
        break;
      }
      case MenuEntry::Kind::kEndPopup:
        if (!open.empty()) open.pop_back();
        break;
      case MenuEntry::Kind::kSeparator:
        if (!open.empty()) open.back()->addSeparator();
        break;
      case MenuEntry::Kind::kCommand:
        if (!open.empty()) open.back()->addAction(MakeAction(entry.command, ToQString(entry.text)));
        break;
    }
  }
}

void CMainFrame::BuildToolBar(const std::filesystem::path& iconFolder) {
  toolBar_ = addToolBar(QStringLiteral("Standard"));
  toolBar_->setObjectName(QStringLiteral("toolbar128"));
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
  toolBar_->setMouseTracking(true);
  for (const int command : ToolbarButtons()) {
    if (command == 0) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* action = Action(command);
    if (action == nullptr) action = MakeAction(command, ToQString(ToolbarLabel(command)));
    // The action is shared, so an icon set here belongs to the command's menu item too.
    if (const std::string_view name = ToolbarIconName(command); !name.empty() && action->icon().isNull()) {
      QIcon icon;
      const std::filesystem::path stem = iconFolder / "toolbar" / std::string(name);
      AddIconFile(icon, stem.string() + ".png");
      AddIconFile(icon, stem.string() + "@2x.png");
      if (!icon.isNull()) action->setIcon(icon);
    }
    if (action->icon().isNull() && action->text().isEmpty()) {
      // A button without a meaning: an empty place of a button's size.
      QPixmap blank(kToolbarIconSize, kToolbarIconSize);
      blank.fill(Qt::transparent);
      action->setIcon(QIcon(blank));
    }
    toolBar_->addAction(action);
  }
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setMouseTracking(true);
  messagePane_ = new QLabel(ToQString(kReadyText), bar);
  // Stretch 1 gives this label the spare width. Status tips cover it for a while, but not the
  // permanent indicators on the right.
  bar->addWidget(messagePane_, 1);
  for (const std::string_view indicator : {kCapsIndicator, kNumIndicator, kScrollIndicator}) {
    auto* label = new QLabel(ToQString(indicator), bar);
    label->setObjectName(ToQString(indicator));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // One width for all three panes, measured on the longest text.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
    bar->addPermanentWidget(label);
  }
}

void CMainFrame::OnCommand(int command) {
  switch (command) {
    case cmd::kExit:
      close();
      return;
    case cmd::kToggleToolbar:
      // isHidden() asks about the bar alone; isVisible() would also be false while the frame is
      // not shown.
      toolBar_->setVisible(toolBar_->isHidden());
      break;
    case cmd::kToggleStatusBar:
      statusBar()->setVisible(statusBar()->isHidden());
      break;
    default:
      view_->OnCommand(command);
      break;
  }
  UpdateCommandUi();
}

void CMainFrame::UpdateCommandUi() {
  for (const auto& [command, action] : actions_) {
    CommandState state;
    switch (command) {
      case cmd::kExit:
        break;
      case cmd::kToggleToolbar:
        state = {true, true, !toolBar_->isHidden()};
        break;
      case cmd::kToggleStatusBar:
        state = {true, true, !statusBar()->isHidden()};
        break;
      default:
        state = view_->UpdateCommand(command);
        break;
    }
    // Checkable is set before checked, since only a checkable action can be checked.
    if (action->isCheckable() != state.checkable) action->setCheckable(state.checkable);
    // setChecked() emits toggled, not triggered, so the refresh does not run OnCommand again.
    if (state.checkable && action->isChecked() != state.checked) action->setChecked(state.checked);
    if (action->isEnabled() != state.enabled) action->setEnabled(state.enabled);
  }
}

void CMainFrame::StoreFramePosition() {
  QMenuBar* menu = menuBar();
  int titlesRight = 0;
  // QRect::right() is the last pixel inside, hence the + 1: titles ending at pixel 299 give 300,
  // and the gap of 12 puts the bar at 312 from the menu's left edge.
  for (QAction* action : menu->actions())
    titlesRight = std::max(titlesRight, menu->actionGeometry(action).right() + 1);
  const QPoint origin = menu->mapToGlobal(QPoint(0, 0));
  const int barHeight = DialogUnitsToPixels(0, 0, CWatch::kWidthUnits, CWatch::kHeightUnits).height();
  const int x = origin.x() + titlesRight + kTimerBarGap;
  // Centres the bar on the menu line: heights 30 and 20 give 5. A bar taller than the menu starts
  // at its top.
  const int y = origin.y() + std::max(0, (menu->height() - barHeight) / 2);
  // The offsets are taken off here, so that adding them to the stored corner gives x and y again.
  context_.frameLeft = x - CWatch::kFrameOffsetX;
  context_.frameTop = y - CWatch::kFrameOffsetY;
}

void CMainFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // The corner is in screen coordinates, so a move alone makes it stale.
  StoreFramePosition();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  StoreFramePosition();
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) StoreFramePosition();
  // The base class must still get the event: it dispatches to moveEvent, resizeEvent and
  // closeEvent.
  return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  event->accept();
  // The panels are windows of their own: closing the main window ends the program.
  QCoreApplication::quit();
}

}  // namespace sonavi::ui
