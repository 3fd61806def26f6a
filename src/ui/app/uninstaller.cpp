/*
 * Turns the program's current locations into removal instructions and shows them once the user has
 * confirmed; the text builder works only from the locations passed to it, so it needs no window.
 */
#include "app/uninstaller.h"

#include "app/menu_commands.h"
#include "app/message_boxes.h"
#include "base/program_folder.h"
#include "graphics/qt_conversions.h"

namespace sonavi::ui {

namespace {

// Keeps only the directory part: "/home/u/sonavi/a.ini" gives "/home/u/sonavi", and a bare file
// name gives an empty string.
QString FolderOf(const std::filesystem::path& file) {
  return QString::fromStdString(file.parent_path().string());
}

}  // namespace

QString UninstallText(const base::ProgramLocations& where) {
  QString text = QStringLiteral("Sonavi does not remove itself, and nothing has been deleted.\n\n");
  if (where.mode == base::RunMode::kPortable) {
    const QString folder = QString::fromStdString(where.dataFolder);
    text += QStringLiteral(
                "This copy of Sonavi lives in its own folder, with its settings. To remove it, "
                "delete that folder:\n") +
            (folder.isEmpty() ? QStringLiteral("(the folder of the sonavi program)") : folder);
    // Returning here keeps the package manager's instructions out of the portable text.
    return text;
  }
  text += QStringLiteral(
      "Sonavi is installed as the package \"sonavi\". Remove it with your system's package manager, "
      "for example:\n\n    sudo apt remove sonavi\n\n"
      "Removing the package leaves each user's own files. To remove yours as well, delete:");
  // Each path is tested on its own, so an unset one adds no blank entry to the list.
  if (!where.settingsFile.empty()) text += QStringLiteral("\n    ") + FolderOf(where.settingsFile);
  if (!where.contentsFile.empty()) text += QStringLiteral("\n    ") + FolderOf(where.contentsFile);
  return text;
}

void RunUninstaller(MessageBoxes& boxes, QWidget* parent) {
  // No and Cancel both end here, before the locations are looked up.
  if (boxes.AskYesNoCancel(parent, ToQString(kUninstallCaption), ToQString(kUninstallQuestion)) !=
      Answer::kYes)
    return;
  boxes.Information(parent, ToQString(kUninstallCaption), UninstallText(base::CurrentLocations()));
}

}  // namespace sonavi::ui
