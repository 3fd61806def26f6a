#pragma once

// Printing the main view: Qt's print dialog, and Qt's print preview dialog
// with its toolbar (zoom, page layout, print) and a close action. Both draw the view as
// it paints itself (background picture and frozen spectrum), scaled to fit
// the page with its proportions kept.

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace sonavi::ui {

// Draws what the view shows, in the view's own pixels.
using ViewRenderer = std::function<void(QPainter&)>;

// Draws a viewWidth x viewHeight view onto the printer's page, scaled to fit
// and centred.
void RenderOnPage(QPrinter& printer, int viewWidth, int viewHeight, const ViewRenderer& render);

// Asks for a printer and prints view (landscape A4 proposed). Returns
// whether a page was printed.
bool PrintWithDialog(QWidget& view, const ViewRenderer& render);
// Opens the print preview of view; its toolbar prints (through Qt's print
// dialog) and closes it.
void ShowPrintPreview(QWidget& view, const ViewRenderer& render);

}  // namespace sonavi::ui
