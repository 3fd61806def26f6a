/*
 * Shows windows without taking the focus and gathers their icons from the program folder.
 */
#include "graphics/window_helpers.h"
#include "base/program_folder.h"

#include <QPixmap>
#include <QWidget>

#include "graphics/qt_conversions.h"
#include "sim/settings_file.h"

namespace sonavi::ui {

void ShowWithoutActivating(QWidget& window) {
  // Has to precede show(), which reads the attribute.
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  window.show();
}

QIcon WindowIcon(std::string_view stem) {
  QIcon icon;
  for (const char* size : {"_32.png", "_64.png"}) {
    // No separator is added, so ProgramFolder() has to end with one.
    const QString file = ToQString(base::ProgramFolder()) + ToQString(stem) + QString::fromLatin1(size);
    if (const QPixmap pixmap(file); !pixmap.isNull()) icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace sonavi::ui
