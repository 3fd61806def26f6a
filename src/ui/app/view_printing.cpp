/*
 * Draws a view through a caller's render function onto a printer page, either after a print dialog
 * or inside a preview. Both routes set up a high-resolution printer and end in RenderOnPage, which
 * does the scaling, so the renderer can keep working in view pixels.
 */
#include "app/view_printing.h"

#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace sonavi::ui {

namespace {

void ProposeLandscapeA4(QPrinter& printer) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Landscape);
}

}  // namespace

void RenderOnPage(QPrinter& printer, int viewWidth, int viewHeight, const ViewRenderer& render) {
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // At least 1, so that an empty view does not cause a division by zero below.
  const double width = std::max(viewWidth, 1), height = std::max(viewHeight, 1);
  // The tighter direction decides: a 1000 x 500 view on a 3000 x 2000 page gets min(3, 4) = 3,
  // fills the width and leaves 250 pixels above and below.
  const double scale = std::min(page.width() / width, page.height() / height);
  // Centred on the printable area (the painter's origin is its top-left).
  painter.translate((page.width() - width * scale) / 2, (page.height() - height * scale) / 2);
  painter.scale(scale, scale);
  painter.setClipRect(QRectF(0, 0, width, height));
  render(painter);
}

bool PrintWithDialog(QWidget& view, const ViewRenderer& render) {
  QPrinter printer(QPrinter::HighResolution);
  // Set before the dialog opens, so the user can still change it there.
  ProposeLandscapeA4(printer);
  QPrintDialog dialog(&printer, &view);
  if (dialog.exec() != QDialog::Accepted) return false;
  RenderOnPage(printer, view.width(), view.height(), render);
  return true;
}

void ShowPrintPreview(QWidget& view, const ViewRenderer& render) {
  QPrinter printer(QPrinter::HighResolution);
  ProposeLandscapeA4(printer);
  QPrintPreviewDialog dialog(&printer, &view);
  QObject::connect(
      &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
      [&view, &render](QPrinter* target) { RenderOnPage(*target, view.width(), view.height(), render); });
  // Qt's toolbar prints but has no close button of its own (only the window
  // frame and Escape close the dialog): one more action at its end.
  if (auto* toolBar = dialog.findChild<QToolBar*>(); toolBar != nullptr) {
    toolBar->addSeparator();
    QAction* close = toolBar->addAction(dialog.style()->standardIcon(QStyle::SP_DialogCloseButton),
                                        QStringLiteral("Close"), &dialog, &QDialog::reject);
    close->setToolTip(QStringLiteral("Close the preview"));
  }
  // exec blocks until the dialog closes, so the references captured by the paint handler stay
  // valid while it can be called.
  dialog.exec();
}

}  // namespace sonavi::ui
