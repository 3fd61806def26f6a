#include "graphics/window_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "sim/screen_placement.h"

namespace sonavi::ui {

namespace {

// The size of the window with its frame. Before its first showing the frame
// is not known yet (the window manager adds it when it maps the window), so
// a framed window counts the frame that another shown window of the program has.
QSize FramedSize(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  if (frame.size() != window.size() || window.windowFlags().testFlag(Qt::FramelessWindowHint))
    return frame.size();
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &window || !other->isVisible() || other->windowFlags().testFlag(Qt::FramelessWindowHint))
      continue;
    const QSize extra = other->frameGeometry().size() - other->size();
    if (extra.width() > 0 || extra.height() > 0) return window.size() + extra;
  }
  return frame.size();
}

// Where the window's frame goes for a wished top-left corner: on the
// available area of the screen under that corner (the window's own or the
// primary screen when it lies on none).
QPoint PlacedTopLeft(const QWidget& window, QPoint topLeft) {
  QScreen* screen = QGuiApplication::screenAt(topLeft);
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return topLeft;
  const QSize size = FramedSize(window);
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
