#pragma once

// The File menu's "Uninstall Program": asks, and on Yes explains how to
// remove the program. The program deletes nothing itself: an installed copy
// belongs to the package manager, a portable copy is removed with its
// folder.

#include <QString>

class QWidget;

namespace sonavi::base {
struct ProgramLocations;
}

namespace sonavi::ui {

class MessageBoxes;

// How to remove the copy at these locations.
QString UninstallText(const base::ProgramLocations& where);

void RunUninstaller(MessageBoxes& boxes, QWidget* parent);

}  // namespace sonavi::ui
