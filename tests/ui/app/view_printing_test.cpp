// Printing the main view: the preview is Qt's print preview dialog with its
// toolbar (print and close among its actions) and shows the view as it
// paints itself; the page drawing keeps the view's proportions.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

#include "app/menu_commands.h"
#include "app/sonavi_view.h"
#include "app/view_printing.h"
#include "app_fixture.h"

namespace sonavi::ui {
namespace {

using testing::AppTest;
using testing::WritePicture;

class PrintingTest : public AppTest {};

// What the open preview dialog offers, read while it runs.
struct PreviewSeen {
  bool opened = false;
  int pages = 0;
  bool printAction = false;
  bool closeAction = false;
  int darkPixels = 0;   // of the view's black background on the page
  int greenPixels = 0;  // of its background picture
};

TEST_F(PrintingTest, PreviewIsQtsDialogWithItsToolbarAndShowsTheView) {
  WritePicture(ImageFolder() / "z_doppler.bmp", 200, 200, qRgb(0, 200, 0));
  app->View().resize(kScreenWidth, kScreenHeight - 100);
  app->View().OnCommand(cmd::kPicture);
  Context().instrument.settings.frozen = 1;  // printing needs the waveform monitor or a frozen spectrum
  ASSERT_TRUE(app->View().UpdateCommand(cmd::kFilePrintPreview).enabled);

  PreviewSeen seen;
  QTimer::singleShot(0, [&seen] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    seen.opened = true;
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    if (preview != nullptr) {
      preview->updatePreview();
      seen.pages = preview->pageCount();
      const QImage page = preview->grab().toImage();
      for (int y = 0; y < page.height(); y += 2) {
        for (int x = 0; x < page.width(); x += 2) {
          const QRgb p = page.pixel(x, y);
          if (qRed(p) < 30 && qGreen(p) < 30 && qBlue(p) < 30) ++seen.darkPixels;
          if (qGreen(p) > 150 && qRed(p) < 60 && qBlue(p) < 60) ++seen.greenPixels;
        }
      }
    }
    for (const QToolBar* bar : dialog->findChildren<QToolBar*>()) {
      for (const QAction* action : bar->actions()) {
        const QString text = action->text().remove(QLatin1Char('&')).toLower();
        if (text.contains(QStringLiteral("print"))) seen.printAction = true;
        if (text.contains(QStringLiteral("close"))) seen.closeAction = true;
      }
    }
    dialog->reject();
  });
  app->View().OnCommand(cmd::kFilePrintPreview);

  EXPECT_TRUE(seen.opened);
  EXPECT_EQ(seen.pages, 1);
  EXPECT_TRUE(seen.printAction);
  EXPECT_TRUE(seen.closeAction);
  EXPECT_GT(seen.darkPixels, 1000);
  EXPECT_GT(seen.greenPixels, 10);
}

TEST(RenderOnPage, ScalesTheViewToThePageKeepingItsProportions) {
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString file = QDir::temp().filePath(QStringLiteral("sonavi_render_on_page_test.pdf"));
  printer.setOutputFileName(file);
  printer.setPageOrientation(QPageLayout::Landscape);
  QRectF drawn;
  RenderOnPage(printer, 400, 100,
               [&drawn](QPainter& painter) { drawn = painter.transform().mapRect(QRectF(0, 0, 400, 100)); });
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // The wide view fills the page's width, is 4:1 and sits in the middle.
  EXPECT_NEAR(drawn.width(), page.width(), 1.0);
  EXPECT_NEAR(drawn.width() / drawn.height(), 4.0, 0.01);
  EXPECT_NEAR(drawn.center().y(), page.height() / 2.0, 1.0);
  QFile::remove(file);
}

}  // namespace
}  // namespace sonavi::ui
