#include "app/about_box.h"

#include "app/message_boxes.h"

#ifndef SONAVI_VERSION_TEXT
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
  boxes.About(parent, QString::fromUtf8(kAboutCaption.data(), static_cast<qsizetype>(kAboutCaption.size())),
              AboutText());
}

}  // namespace sonavi::ui
