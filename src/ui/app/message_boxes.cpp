/*
 * Shows each message as a modal Qt dialog that returns only after the user has closed it, so a
 * caller can act on the answer at once.
 */
#include "app/message_boxes.h"

#include <QMessageBox>

namespace sonavi::ui {

void MessageBoxes::Warning(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::warning(parent, caption, text);
}

void MessageBoxes::WarningWithDetail(QWidget* parent, const QString& caption, const QString& text,
                                     const QString& detail) {
  // Built by hand because the static QMessageBox helpers take no detail text.
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
  box.setDetailedText(detail);
  box.exec();
}

void MessageBoxes::Information(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::information(parent, caption, text);
}

bool MessageBoxes::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  // No is the default button, so pressing Enter straight away does not confirm.
  return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

Answer MessageBoxes::AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) {
  // Closing the box or pressing Escape counts as Cancel, which is also the default button.
  const auto button = QMessageBox::question(
      parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (button == QMessageBox::Yes) return Answer::kYes;
  if (button == QMessageBox::No) return Answer::kNo;
  return Answer::kCancel;
}

void MessageBoxes::About(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::about(parent, caption, text);
}

}  // namespace sonavi::ui
