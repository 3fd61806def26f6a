/*
 * Asks the user to confirm, then shows removal instructions in a second box that names the program
 * folder.
 */
#include "app/uninstaller.h"
#include "base/program_folder.h"

#include <QString>

#include "app/menu_commands.h"
#include "app/message_boxes.h"
#include "graphics/qt_conversions.h"
#include "sim/settings_file.h"

namespace sonavi::ui {

void RunUninstaller(MessageBoxes& boxes, QWidget* parent) {
  // Every answer but Yes ends here, without the second box.
  if (boxes.AskYesNoCancel(parent, ToQString(kUninstallCaption), ToQString(kUninstallQuestion)) !=
      Answer::kYes)
    return;
  const QString folder = QString::fromStdString(base::ProgramFolder());
  // An empty folder path is replaced by a phrase in brackets, so the last line is not left blank.
  const QString text =
      QStringLiteral(
          "Sonavi does not remove itself, and nothing has been deleted.\n\n"
          "If Sonavi was installed as a package, remove it with your system's package manager "
          "(for example: sudo apt remove sonavi).\n\n"
          "A copy built from source is removed by deleting its program folder:\n") +
      (folder.isEmpty() ? QStringLiteral("(the folder of the sonavi program)") : folder);
  boxes.Information(parent, ToQString(kUninstallCaption), text);
}

}  // namespace sonavi::ui
