#pragma once

// What the program's top-level windows share: showing a panel without taking
// the focus from the window the user works in, and the window icons.

#include <QIcon>

#include <string_view>

class QWidget;

namespace sonavi::ui {

// Shows the window without activating it: the panels open beside the
// window that has the keyboard and leave it there.
void ShowWithoutActivating(QWidget& window);

// The window icon of the program folder's icon files, program folder + stem
// + "_32.png" / "_64.png"; a null icon when neither is there.
QIcon WindowIcon(std::string_view stem);

}  // namespace sonavi::ui
