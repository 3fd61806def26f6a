/*
 * Shows a flow map as a palette-index picture beside a numbered scale. UpdateFlows hands the
 * perfusions to state_, RebuildImage copies the resulting indices into image_, and paintEvent
 * draws that copy with the labels and printed values. The template is read once, at the first flow
 * update or the first paint, whichever comes earlier. Create only places the window and marks it
 * as existing; Show makes it visible.
 */
#include "panels/rcbf_window.h"

#include <QCloseEvent>
#include <QPainter>

#include <cstring>

#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "graphics/window_placement.h"
#include "model/circulation_model.h"
#include "panels/model_panel_host.h"

namespace sonavi::ui {

namespace {

constexpr int kFirstLabel = 10, kLastLabel = 80, kLabelStepValue = 10;

QList<QRgb> ColourTable() {
  if (const SharedGraphics* shared = SharedGraphics::Current(); shared != nullptr && shared->PaletteLoaded())
    return shared->ColourTable();
  return SpectralColourTable();
}

}  // namespace

CCBFDlg::CCBFDlg(ModelPanelHost& host, std::optional<std::filesystem::path> imageFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), imageFolder_(std::move(imageFolder)) {
  setWindowTitle(ToQString(kRcbfCaption));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Qt no longer erases the background, so paintEvent has to cover the whole client area itself;
  // its first black fill does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (const QIcon icon = WindowIcon("cbf_image"); !icon.isNull()) setWindowIcon(icon);
  setFixedSize(kImageLeft + panels::kRcbfImageSize + kMargin, kImageTop + panels::kRcbfImageSize + kMargin);
  image_ = QImage(panels::kRcbfImageSize, panels::kRcbfImageSize, QImage::Format_Indexed8);
  image_.setColorTable(ColourTable());
  // A new QImage holds undefined pixels, so it is filled here for a paint that comes before any
  // flows.
  RebuildImage();
}

void CCBFDlg::Create(int x, int y) {
  created_ = true;
  MoveOnScreen(*this, QPoint(x, y));
}

void CCBFDlg::MoveTo(int x, int y) {
  MoveOnScreen(*this, QPoint(x, y));
}

void CCBFDlg::Show(bool show) {
  if (show) {
    ShowWithoutActivating(*this);
  } else {
    hide();
  }
}

void CCBFDlg::UpdateFlows(const model::CirculationModel& model) {
  // Needed before Update, since flows can arrive while the window has never been painted.
  ClassifyTemplateOnce();
  state_.Update(model.cerebral.perfusion);
  RebuildImage();
  update();
}

// The object, its template and its last flows survive; only Exists() turns false, until Create is
// called again.
void CCBFDlg::Destroy() {
  hide();
  created_ = false;
}

void CCBFDlg::ClassifyTemplateOnce() {
  if (templateTried_) return;
  // Set before loading, so a missing or wrong-sized picture is not read again on each paint.
  templateTried_ = true;
  QImage picture = LoadSharedPicture(kRcbfTemplatePicture, imageFolder_);
  if (picture.isNull() || picture.width() != panels::kRcbfMapSize ||
      picture.height() != panels::kRcbfMapSize) {
    state_.ClassifyTemplate({}, 0, 0);
    return;
  }
  picture = picture.convertToFormat(QImage::Format_RGB888);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(panels::kRcbfMapSize) * panels::kRcbfMapSize * 3);
  const std::size_t rowBytes = static_cast<std::size_t>(panels::kRcbfMapSize) * 3;
  // Copied row by row because QImage pads each scan line to a multiple of 4 bytes, while rgb is
  // packed: a row of 101 pixels takes 303 bytes here but 304 in the picture.
  for (int y = 0; y < panels::kRcbfMapSize; ++y) {
    std::memcpy(rgb.data() + static_cast<std::size_t>(y) * rowBytes, picture.constScanLine(y), rowBytes);
  }
  state_.ClassifyTemplate(rgb, panels::kRcbfMapSize, panels::kRcbfMapSize);
}

void CCBFDlg::RebuildImage() {
  // The state's rows are bottom first.
  const auto& indices = state_.Image();
  for (int row = 0; row < panels::kRcbfImageSize; ++row) {
    std::memcpy(image_.scanLine(panels::kRcbfImageSize - 1 - row),
                indices.data() + static_cast<std::size_t>(row) * panels::kRcbfImageSize,
                static_cast<std::size_t>(panels::kRcbfImageSize));
  }
}

void CCBFDlg::paintEvent(QPaintEvent*) {
  ClassifyTemplateOnce();
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QRect area(kImageLeft, kImageTop, panels::kRcbfImageSize, panels::kRcbfImageSize);
  // Index pixels are drawn 1:1 (2:2 at ratio 2), never blended.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(area, image_);

  // The strip and its labels.
  painter.fillRect(QRect(area.left() - kStripWidth, area.top(), kStripWidth, area.height()), Qt::black);
  painter.setFont(SharedQFont(graphics::SharedFont::kNormal12));
  painter.setPen(Qt::white);
  const QFontMetrics metrics(painter.font());
  for (int value = kFirstLabel, k = 0; value <= kLastLabel; value += kLabelStepValue, ++k) {
    // QRect::bottom() is the last row inside the area, hence the + 1. "10" is centred 16 px above
    // the area's lower edge, and "80" (k = 7) 16 + 7 * 24 = 184 px above it.
    const int centre = area.bottom() + 1 - kFirstLabelAbove - k * kLabelStep;
    const QRect box(area.left() - kLabelOffset, centre - metrics.height() / 2, kLabelOffset,
                    metrics.height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::number(value));
  }

  if (!state_.HasTemplate()) {
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, ToQString(panels::kRcbfTemplateFailureText));
    return;
  }
  // Before the first update there are no flows to print, so only the image and scale appear.
  if (state_.Updates() == 0) return;
  for (const panels::RcbfPrintedValue& v : state_.PrintedValues()) {
    // drawText at a point takes the text's baseline; adding the ascent makes v.y the top of the
    // digits.
    painter.drawText(QPoint(area.left() + v.x, area.top() + v.y + metrics.ascent()),
                     QString::number(v.value));
  }
}

void CCBFDlg::closeEvent(QCloseEvent* event) {
  host_.PanelClosed(sim::Panel::kRcbf);
  event->accept();
}

}  // namespace sonavi::ui
