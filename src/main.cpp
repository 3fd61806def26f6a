// sonavi: the transcranial Doppler and cerebral circulation simulator.
#include <QApplication>

#include "app/sonavi_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonavi"));
  QApplication::setOrganizationName(QStringLiteral("Sonavi"));
  // The desktop entry the window belongs to (its icon and name on Wayland).
  QGuiApplication::setDesktopFileName(QStringLiteral("org.sonavi.sonavi"));

  sonavi::ui::CSonaviApp sonavi;
  sonavi.EndOnTerminationSignals();
  sonavi.Show();
  return QApplication::exec();
}
