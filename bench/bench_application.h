#pragma once

// The one offscreen QApplication of the benchmark program, made by the first
// benchmark that needs widgets or fonts (another may have made it already).

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>

namespace sonavi::bench {

inline QApplication& BenchApplication() {
  static int argc = 1;
  static char name[] = "sonavi_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace sonavi::bench
