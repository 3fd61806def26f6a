#include "graphics/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "sim/screen_placement.h"

namespace sonavi::ui {

namespace {

// Where the window's frame goes for a wished top-left corner: on the
// available area of the screen under that corner (the window's own or the
// primary screen when it lies on none).
QPoint PlacedTopLeft(const QWidget& window, QPoint topLeft) {
  QScreen* screen = QGuiApplication::screenAt(topLeft);
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return topLeft;
  // The frame's size once the window has one; before its first showing the
  // frame is not known and the window's own size stands for it.
  const QSize size = window.frameGeometry().size();
  const QRect area = screen->availableGeometry();
  const sim::ScreenRect placed = sim::KeepOnScreen({topLeft.x(), topLeft.y(), size.width(), size.height()},
                                                   {area.x(), area.y(), area.width(), area.height()});
  return {placed.x, placed.y};
}

}  // namespace

void MoveOnScreen(QWidget& window, QPoint topLeft) {
  window.move(PlacedTopLeft(window, topLeft));
}

void KeepWindowOnScreen(QWidget& window) {
  const QPoint now = window.frameGeometry().topLeft();
  const QPoint placed = PlacedTopLeft(window, now);
  if (placed != now) window.move(placed);
}

}  // namespace sonavi::ui
