#pragma once

// The message boxes of the main window, behind one seam: the program shows
// QMessageBox dialogs (their nested event loop keeps the simulation timer
// ticking), tests put a recorder in their place.

#include <QString>

class QWidget;

namespace sonavi::ui {

enum class Answer { kYes, kNo, kCancel };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A warning with an OK button.
  virtual void Warning(QWidget* parent, const QString& caption, const QString& text);
  // A warning with an OK button and detail text the user can unfold.
  virtual void WarningWithDetail(QWidget* parent, const QString& caption, const QString& text,
                                 const QString& detail);
  // An information box with an OK button.
  virtual void Information(QWidget* parent, const QString& caption, const QString& text);
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text);
  // A question with Yes, No and Cancel.
  virtual Answer AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text);
  // The About box (rich text).
  virtual void About(QWidget* parent, const QString& caption, const QString& text);
};

}  // namespace sonavi::ui
