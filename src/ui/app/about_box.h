#pragma once

// The About box of the Help menu: the program's name, version and purpose.

#include <QString>
#include <string_view>

class QWidget;

namespace sonavi::ui {

class MessageBoxes;

inline constexpr std::string_view kAboutCaption = "About Sonavi";

// The box's rich text, with the build's version.
QString AboutText();
void ShowAboutBox(MessageBoxes& boxes, QWidget* parent);

}  // namespace sonavi::ui
