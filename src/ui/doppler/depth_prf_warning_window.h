#pragma once

// CNyquist: the small " Depth - PRF Warning" window the instrument opens
// beside its display when a depth or PRF change was limited. The instrument
// counts the display batches it stays up; this window only shows the text.

#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <string_view>

namespace sonavi::ui {

class CNyquist : public QWidget {
 public:
  explicit CNyquist(QWidget* parent = nullptr);

  // Sets the text (line breaks as "\r\n"), shows the window with its frame's
  // top-left corner at topLeft (screen pixels) without taking the focus,
  // and repaints it at once.
  void ShowWarning(std::string_view text, QPoint topLeft);
  QString Text() const { return label_->text(); }

 private:
  QLabel* label_;
};

}  // namespace sonavi::ui
