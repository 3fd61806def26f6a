#pragma once

// The File menu's "Uninstall Program": asks, and on Yes explains how to
// remove the program. The program deletes nothing itself: removal belongs
// to the package manager, or to deleting a built copy's program folder.

class QWidget;

namespace sonavi::ui {

class MessageBoxes;

void RunUninstaller(MessageBoxes& boxes, QWidget* parent);

}  // namespace sonavi::ui
