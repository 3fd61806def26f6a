#include "doppler/spectrum_view.h"

// [SECTION] Backing image and index image
// [SECTION] Batches and the full repaint
// [SECTION] Decorations: scale area, texts, digits, ruler, frame, gauge
// [SECTION] Events

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QtMath>

#include <algorithm>

#include "app/startup_timings.h"
#include "doppler/instrument_drawing.h"
#include "doppler/velocity_envelope.h"
#include "graphics/qt_conversions.h"
#include "graphics/scale_drawing.h"
#include "graphics/shared_graphics.h"

namespace sonavi::ui {
namespace {

using doppler::SpectralDisplay;

constexpr int kImageWidth = SpectralDisplay::kImageWidth;
constexpr int kImageHeight = SpectralDisplay::kImageHeight;
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// The generic style's texts at the top of the scale area: x from the
// display's left edge, the depth and frequency y from its top.
constexpr int kDepthLabelTop = 24;  // the "DEPTH" label's own top, not from the display's
// In font pixels, set on a copy of the shared font.
constexpr int kDepthLabelPixels = 10;

// The marker and arrow sit left of the scale's tick labels.
constexpr int kMarkerOffsetFromScaleRight = 42;

// 'ZaVadevud': the rounded frame around the display and the depth gauge below it.
constexpr double kFrameInset = 4.5;
constexpr double kFrameRadius = 8.0;
const QColor kFrameColour(90, 90, 90);
constexpr int kGaugeLeft = 32, kGaugeRight = 200;  // from the display's left edge
constexpr int kGaugeTop = 36, kGaugeBottom = 48;   // below the display's bottom
constexpr int kGaugeFirstCentimetre = 3, kGaugeLastCentimetre = 9;
constexpr int kGaugeLabelFirstX = 44, kGaugeLabelStep = 22;
constexpr int kGaugeLabelTop = 22;  // labels above the box
constexpr int kGaugeMarkerWidth = 9, kGaugeMarkerHeight = 8;

}  // namespace

SpectrumView::SpectrumView(doppler::InstrumentState& instrument, QWidget* parent)
    : QWidget(parent), instrument_(instrument), index_(kImageWidth, kImageHeight, QImage::Format_Indexed8) {
  index_.setColorTable(SpectralColourTable());
  index_.fill(0);
  // Move events must arrive with no button pressed, for the hover callback and the cursor
  // read-out.
  setMouseTracking(true);
  // Qt then skips erasing the background, so paintEvent has to cover the whole exposed area
  // itself; the backing is opaque because RedrawAll fills it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpectrumView::SetIconSheet(const QImage& sheet) {
  iconSheet_ = WithKeyColourTransparent(sheet);
}

bool SpectrumView::Generic() const {
  return instrument_.display->InstrumentStyle() == SpectralDisplay::kGenericStyle;
}

// [SECTION] Backing image and index image

bool SpectrumView::EnsureBacking(qreal dpr) {
  // A widget without area has no backing, and callers must give up on false.
  if (width() <= 0 || height() <= 0) return false;
  if (dpr <= 0.0) dpr = 1.0;
  const QSize pixels(qRound(width() * dpr), qRound(height() * dpr));
  // Size and ratio must both match. A 300 x 200 widget at ratio 1.5 needs 450 x 300 pixels.
  if (!backing_.isNull() && backing_.size() == pixels && backing_.devicePixelRatio() == dpr) return true;
  backing_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  if (backing_.isNull()) return false;
  // Must precede RedrawAll, which works out the expected size from the backing's own ratio and
  // would otherwise call back here again.
  backing_.setDevicePixelRatio(dpr);
  // A new QImage holds undefined pixels, so it is painted in full before anyone copies from it.
  RedrawAll();
  return true;
}

void SpectrumView::CopyColumns(int first, int count) {
  // Limits the range to the image: first = kImageWidth leaves a count of 0, and a count past the
  // right edge is cut there.
  first = std::clamp(first, 0, kImageWidth);
  count = std::clamp(count, 0, kImageWidth - first);
  if (count == 0) return;
  CopyBottomUpIndexColumns(instrument_.display->Pixels(), kImageWidth, first, count, index_);
}

void SpectrumView::DrawColumns(QPainter& painter, const doppler::ColumnCopy& copy) {
  const int first = std::clamp(copy.firstColumn, 0, kImageWidth);
  const int count = std::clamp(copy.count, 0, kImageWidth - first);
  if (count == 0 || copy.height <= 0) return;
  // Brings just these columns of the index image up to date; the others may be older than the
  // display's pixels, so drawing from index_ must go through this copy.
  CopyColumns(first, count);
  // Nearest-neighbour stretching keeps the rows sharp at any pixel ratio.
  painter.drawImage(QRect(copy.x, copy.y, count, copy.height), index_, QRect(first, 0, count, kImageHeight));
}

// [SECTION] Batches and the full repaint

QPen SpectrumView::OutlinePen(doppler::OutlinePen pen) const {
  // Colour styles from 2 up count as inverse. This matters to the wide pen alone; the other two
  // cases have a fixed colour.
  const bool inverse = instrument_.display->ColourStyleIndex() >= 2;
  switch (pen) {
    case doppler::OutlinePen::kInverse:
      return SharedQPen(graphics::SharedPen::kBlack1);
    case doppler::OutlinePen::kWide:
      // On the inverse palettes the background is light.
      return SharedQPen(inverse ? graphics::SharedPen::kBlackWide : graphics::SharedPen::kWhiteWide);
    case doppler::OutlinePen::kColour:
    default:
      return SharedQPen(graphics::SharedPen::kWhite);
  }
}

void SpectrumView::DrawStrip(QPainter& painter, const doppler::StripDraw& strip) {
  // The columns come first, since they would cover the outline.
  DrawColumns(painter, {strip.firstColumn, SpectralDisplay::kStripWidth, strip.x, strip.y, strip.height});
  QRect dirty(strip.x, strip.y, SpectralDisplay::kStripWidth, strip.height);
  if (strip.outline) {
    painter.setPen(OutlinePen(strip.pen));
    // Segment i joins points i and i + 1, so a strip of kStripWidth columns needs one point more
    // than it has columns. A negative firstSegment starts at 0.
    for (int i = std::max(strip.firstSegment, 0); i < SpectralDisplay::kStripWidth; ++i) {
      const QPoint a(strip.points[i].x, strip.points[i].y);
      const QPoint b(strip.points[i + 1].x, strip.points[i + 1].y);
      painter.drawLine(a, b);
      // The outline can leave the strip's rectangle, so each segment widens the area to update. A
      // rising segment ends above its start, hence normalized().
      dirty |= QRect(a, b).normalized();
    }
  }
  // The margin covers the pen's width and antialiased edges beyond the bare coordinates.
  update(dirty.adjusted(-2, -2, 2, 2));
  stripDrawn_ = true;
}

void SpectrumView::DrawBatch(const doppler::SpectralBatch& batch) {
  // May replace the backing and repaint it in full, so it has to run before the painter is opened;
  // the batch is then drawn on top.
  if (!EnsureBacking(devicePixelRatioF())) return;
  QPainter painter(&backing_);
  if (batch.digitsShown) {
    // Kept in both styles although only the generic one draws them, so that later repaints of the
    // scale area can show them again.
    digits_ = batch.digits;
    hasDigits_ = true;
    if (Generic()) {
      DrawScaleArea(painter);
      update(ScaleAreaRect());
    }
  }
  // The count is also held to the array's capacity.
  for (int i = 0; i < batch.stripCount && i < doppler::SpectralBatch::kStripCapacity; ++i) {
    DrawStrip(painter, batch.strips[static_cast<std::size_t>(i)]);
  }
  if (batch.legend) {
    const doppler::ColumnCopy& legend = batch.legendStrip;
    DrawColumns(painter, legend);
    update(QRect(legend.x, legend.y, legend.count, legend.height));
  }
}

void SpectrumView::RedrawAll() {
  // Compared at the backing's own ratio, not the widget's: a backing made for a grab at another
  // ratio is redrawn as it is.
  if (backing_.isNull() || backing_.size() != QSize(qRound(width() * backing_.devicePixelRatio()),
                                                    qRound(height() * backing_.devicePixelRatio()))) {
    // EnsureBacking allocates and comes back here.
    EnsureBacking(devicePixelRatioF());
    // The repaint has already been done by the nested call, or there is nothing to paint on.
    return;
  }
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  {
    // The inner scope ends this painter before RedrawDecorations opens its own; a QImage takes one
    // active painter at a time.
    QPainter painter(&backing_);
    painter.fillRect(QRect(0, 0, width(), height()), palette().color(QPalette::Window));
    // The spectrum starts one pixel right of and below the geometry's corner: left = 40 and right
    // = 340 give columns 41 to 340, 300 in all.
    painter.fillRect(QRect(g.left + 1, g.top + 1, std::max(g.right - g.left, 0), g.height), kBlack);

    // The outline as the next batch will have it ('ZaVadevud' has none), not
    // as the last batch of the previous style left it.
    instrument_.display->SetOutlineShown(Generic() && instrument_.special.showOutline);
    const doppler::FullRedraw& redraw =
        instrument_.display->RedrawSpectrum(instrument_.settings, instrument_.special);
    DrawColumns(painter, redraw.spectrum);
    if (redraw.legend) DrawColumns(painter, redraw.legendStrip);
    if (redraw.outline && redraw.pointCount > 1) {
      painter.setPen(OutlinePen(redraw.pen));
      // Stops one point early because a line needs its successor: 5 points from segment 0 give 4
      // lines.
      for (int i = std::max(redraw.firstSegment, 0); i + 1 < redraw.pointCount; ++i) {
        const doppler::OutlinePoint& a = redraw.points[static_cast<std::size_t>(i)];
        const doppler::OutlinePoint& b = redraw.points[static_cast<std::size_t>(i + 1)];
        painter.drawLine(a.x, a.y, b.x, b.y);
      }
    }
  }
  // Comes after the spectrum and the window colour, which would paint over the scales and the
  // frame.
  RedrawDecorations();
  update();
}

void SpectrumView::RedrawLegendStrip() {
  if (!Generic() || !EnsureBacking(devicePixelRatioF())) return;
  // The legend's position comes from a full RedrawSpectrum, but only its columns are painted; the
  // spectrum already in the backing stays.
  const doppler::ColumnCopy legend =
      instrument_.display->RedrawSpectrum(instrument_.settings, instrument_.special).legendStrip;
  QPainter painter(&backing_);
  DrawColumns(painter, legend);
  update(QRect(legend.x, legend.y, legend.count, legend.height));
}

// Changes the stored digits only. The old ones stay in the backing until the scale area is drawn
// again.
void SpectrumView::ClearDigits() {
  hasDigits_ = false;
  digits_ = {};
}

// [SECTION] Decorations: scale area, texts, digits, ruler, frame, gauge

void SpectrumView::RedrawDecorations() {
  // Creating the backing runs RedrawAll, which ends in this method, so nothing is left to do after
  // it.
  if (backing_.isNull()) {
    EnsureBacking(devicePixelRatioF());
    return;
  }
  QPainter painter(&backing_);
  if (Generic()) {
    DrawScaleArea(painter);
    DrawTimeRuler(painter);
  } else {
    DrawZaVadevudFrame(painter);
    DrawDepthGauge(painter);
  }
  update();
}

QRect SpectrumView::ScaleAreaRect() const {
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  // Covers x from 0 to left and y from 0 to bottom + 1: left = 60 and bottom = 200 give 61 x 202
  // pixels.
  return QRect(0, 0, g.left + 1, g.bottom + 2);
}

void SpectrumView::DrawScaleArea(QPainter& painter) {
  const int factor = instrument_.displaySizeFactor > 1.5f ? 2 : 1;
  const doppler::SpectrumScales scales = instrument_.display->Scales(instrument_.settings, factor);
  const doppler::ValueScale& scale = scales.velocity;
  const doppler::ScaleBox& box = scale.box;
  painter.save();
  DrawValueScaleBox(painter, scale);

  // The baseline marker at the baseline, and the arrow of the direction of
  // the flow shown above it (up for "Twrd") or below it (down for "Away").
  if (!iconSheet_.isNull()) {
    const int baseline = instrument_.display->BaselineY(instrument_.settings.zeroOffset);
    const int x = box.x1 - kMarkerOffsetFromScaleRight;
    const int half = kMarkerCell / 2;
    const auto cell = [](int k) { return QRect(k * kMarkerCell, 0, kMarkerCell, kMarkerCell); };
    painter.drawImage(QPoint(x, baseline - half), iconSheet_, cell(kBaselineMarkerCell));
    const bool away = instrument_.settings.direction == 1;
    painter.drawImage(QPoint(x, away ? baseline + half : baseline - half - kMarkerCell), iconSheet_,
                      cell(away ? kAwayArrowCell : kTowardArrowCell));
  }

  DrawValueScaleLabels(painter, scale, factor);

  DrawInstrumentTexts(painter);
  DrawDigits(painter);
  painter.restore();
}

void SpectrumView::DrawInstrumentTexts(QPainter& painter) {
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  const doppler::InstrumentPanel& panel = instrument_.panel;
  const int x = g.left + doppler::kDepthTextOffsetX;
  painter.setPen(kBlack);
  painter.setFont(SharedQFont(graphics::SharedFont::kSemibold16));
  DrawTextAt(painter, x, g.top + doppler::kDepthTextOffsetY, ToQString(panel.depthText.View()));
  // The label sits between the depth and the frequency: a smaller face.
  QFont label = SharedQFont(graphics::SharedFont::kNormal12);
  // label is a copy, so the shared font keeps its size.
  label.setPixelSize(kDepthLabelPixels);
  painter.setFont(label);
  DrawTextAt(painter, x, kDepthLabelTop, ToQString(doppler::kDepthLabel));
  painter.setFont(SharedQFont(graphics::SharedFont::kNormal12));
  DrawTextAt(painter, x, g.top + doppler::kFrequencyTextOffsetY, ToQString(panel.frequencyLabel.View()));
}

void SpectrumView::DrawDigits(QPainter& painter) {
  // No digits have come yet, or ClearDigits has dropped them.
  if (!hasDigits_) return;
  painter.setPen(kBlack);
  const QFont valueFont = SharedQFont(graphics::SharedFont::kNormal12);
  const QFont meanFont = SharedQFont(graphics::SharedFont::kSemibold16);
  for (int i = 0; i < digits_.textCount && i < doppler::BeatDigits::kCapacity; ++i) {
    const doppler::DigitsText& t = digits_.texts[static_cast<std::size_t>(i)];
    // The mean, when there is one, comes first and stands out.
    painter.setFont(i == 0 && digits_.hasMean ? meanFont : valueFont);
    DrawTextAt(painter, t.x, t.y, ToQString(t.text.View()));
  }
}

void SpectrumView::DrawTimeRuler(QPainter& painter) {
  const doppler::SpectrumScales scales = instrument_.display->Scales(instrument_.settings, 1);
  painter.save();
  ui::DrawTimeRuler(painter, scales.time);
  // The rule's upper rows lie on the spectrum's lowest rows, which every
  // strip paints again: the spectrum keeps them.
  const doppler::ScaleBox& rule = scales.separator;
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  const QRegion ruleRegion(QRect(rule.x0, rule.y0, rule.x1 - rule.x0 + 1, rule.y1 - rule.y0 + 1));
  painter.setClipRegion(ruleRegion.subtracted(QRegion(g.left + 1, g.top + 1, g.right - g.left, g.height)));
  painter.fillRect(ruleRegion.boundingRect(), kWhite);
  painter.restore();
}

void SpectrumView::DrawZaVadevudFrame(QPainter& painter) {
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(kFrameColour);
  pen.setWidth(3);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the edges of the 3-wide pen on whole pixels: with left = 40 the line
  // is centred on 36.5 and covers 35 to 38, clear of the spectrum's first column at 41.
  painter.drawRoundedRect(QRectF(g.left + 1 - kFrameInset, g.top + 1 - kFrameInset,
                                 g.right - g.left + 2 * kFrameInset - 1, g.height + 2 * kFrameInset - 1),
                          kFrameRadius, kFrameRadius);
  painter.restore();
}

void SpectrumView::DrawDepthGauge(QPainter& painter) {
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  painter.save();
  // The labels' band and the box, cleared of the previous marker.
  painter.fillRect(QRect(g.left + kGaugeLeft - 2, g.bottom + kGaugeLabelTop, kGaugeRight - kGaugeLeft + 24,
                         kGaugeBottom - kGaugeLabelTop + 2),
                   palette().color(QPalette::Window));
  DrawFramedBox(painter,
                {g.left + kGaugeLeft, g.bottom + kGaugeTop, g.left + kGaugeRight, g.bottom + kGaugeBottom});
  painter.setPen(kBlack);
  painter.setFont(SharedQFont(graphics::SharedFont::kNormal12));
  for (int cm = kGaugeFirstCentimetre; cm <= kGaugeLastCentimetre; ++cm) {
    // Label 3 stands 44 pixels from the display's left edge and label 9 at 44 + 6 * 22 = 176.
    DrawTextAt(painter, g.left + kGaugeLabelFirstX + (cm - kGaugeFirstCentimetre) * kGaugeLabelStep,
               g.bottom + kGaugeLabelTop, QString::number(cm));
  }
  // The marker's centre is the gauge position.
  const double cx = g.left + instrument_.panel.gaugeMarkerOffset + 0.5;
  // The box's middle is 42 below the display's bottom, and 0.5 moves to the pixel's centre. The
  // 8-high marker thus spans 38.5 to 46.5, inside the frame at 36 and 48.
  const double cy = g.bottom + (kGaugeTop + kGaugeBottom) / 2.0 + 0.5;
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kBlack);
  painter.drawEllipse(QRectF(cx - kGaugeMarkerWidth / 2.0, cy - kGaugeMarkerHeight / 2.0, kGaugeMarkerWidth,
                             kGaugeMarkerHeight));
  painter.restore();
}

// [SECTION] Events

void SpectrumView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The target's own ratio: a grab into an image of another ratio gets a
  // backing drawn at that ratio rather than a stretched one.
  if (!EnsureBacking(painter.device()->devicePixelRatioF())) return;
  const QRect area = event->rect();
  const qreal dpr = backing_.devicePixelRatio();
  // The source is in backing pixels, the target in widget units. At ratio 1.5 an area with x = 11
  // and width 5 reads from pixel 16, 8 pixels wide: the start is rounded down and the size up.
  const QRect source(qFloor(area.x() * dpr), qFloor(area.y() * dpr), qCeil(area.width() * dpr),
                     qCeil(area.height() * dpr));
  painter.drawImage(area, backing_, source);
  // Tested after the copy, so the time is noted when a strip has reached the widget and not just
  // the backing.
  if (stripDrawn_) startup_timings::NoteFirstSpectrumColumn();
}

void SpectrumView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Rebuilds and repaints at once for the new size, so the next batch or paint event finds a
  // matching backing.
  EnsureBacking(devicePixelRatioF());
}

void SpectrumView::mouseMoveEvent(QMouseEvent* event) {
  // Called on every move, live or frozen, before the read-out is worked out.
  if (hover_) hover_();
  const QPoint at = event->position().toPoint();
  const doppler::CursorReadout readout =
      instrument_.display->ReadCursor(at.x(), at.y(), instrument_.settings);
  // A live display has no cursor read-out: the cross is taken back and the read-out callback is
  // left alone.
  if (!readout.frozen) {
    if (crossCursor_) {
      unsetCursor();
      crossCursor_ = false;
    }
    return;
  }
  if (readout.inside) {
    // The flag remembers the cursor's state, so it is changed on entering or leaving the spectrum
    // and not at every move.
    if (!crossCursor_) {
      setCursor(Qt::CrossCursor);
      crossCursor_ = true;
    }
    if (readout_) readout_(ToQString(readout.text.View()));
  } else {
    if (crossCursor_) {
      unsetCursor();
      crossCursor_ = false;
    }
    // An empty text tells the receiver that the pointer is off the frozen spectrum.
    if (readout_) readout_(QString());
  }
}

void SpectrumView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (crossCursor_) {
    unsetCursor();
    crossCursor_ = false;
  }
  // The pointer can leave the widget without a last move outside the spectrum, so the read-out is
  // cleared here too, but only while frozen.
  if (instrument_.settings.frozen != 0 && readout_) readout_(QString());
}

}  // namespace sonavi::ui
