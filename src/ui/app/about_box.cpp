/*
 * Fills the version into a rich-text message and passes it to the given MessageBoxes for display.
 */
#include "app/about_box.h"

#include "app/message_boxes.h"
#include "graphics/qt_conversions.h"

#ifndef SONAVI_VERSION_TEXT
// Taken only when the build defines no version; the box then reads "version unknown".
#define SONAVI_VERSION_TEXT "unknown"
#endif

namespace sonavi::ui {

QString AboutText() {
  return QStringLiteral(
             "<p><b>Sonavi</b> version %1</p>"
             "<p>A real-time simulator of transcranial Doppler ultrasound and the cerebral "
             "circulation, for learning TCD examinations.</p>")
      .arg(QStringLiteral(SONAVI_VERSION_TEXT));
}

void ShowAboutBox(MessageBoxes& boxes, QWidget* parent) {
  boxes.About(parent, ToQString(kAboutCaption), AboutText());
}

}  // namespace sonavi::ui
