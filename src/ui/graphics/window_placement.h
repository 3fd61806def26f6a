#pragma once

// Moving and resizing the program's windows so that they stay on the
// screen's available area (sim::KeepOnScreen): every PlaceAt, MoveTo, Place
// and resize of a panel goes through here.

#include <QPoint>

class QWidget;

namespace sonavi::ui {

// Moves the window's frame to topLeft, or as near to it as keeps the window
// on the available area of the screen under topLeft.
void MoveOnScreen(QWidget& window, QPoint topLeft);
// After a resize: the window stays where it is unless it now runs off its
// screen's available area.
void KeepWindowOnScreen(QWidget& window);

}  // namespace sonavi::ui
