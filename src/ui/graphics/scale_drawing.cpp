/*
 * Paints ready-made scale layouts with a QPainter: positions, tick lengths and label texts come in
 * with the scale or ruler, and only text sizes are measured here. The value scale and the time
 * ruler both start from the same framed box with black ticks in it, and place their labels through
 * the two text helpers. The pen, font and clip set here stay on the painter, so a caller must
 * restore what its later drawing needs.
 */
#include "graphics/scale_drawing.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <cstddef>

#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"

namespace sonavi::ui {

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
  const QFontMetrics metrics(painter.font());
  // The rectangle only anchors the text: with TextDontClip, a glyph reaching past the measured
  // width is still drawn.
  painter.drawText(QRect(x, y, metrics.horizontalAdvance(text) + 2, metrics.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void DrawTextRightAligned(QPainter& painter, int rightX, int y, const QString& text) {
  const QFontMetrics metrics(painter.font());
  const int width = metrics.horizontalAdvance(text) + 2;
  painter.drawText(QRect(rightX - width, y, width, metrics.height()),
                   Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, text);
}

void DrawFramedBox(QPainter& painter, const doppler::ScaleBox& box) {
  // Both corners belong to the box, hence the + 1: x0 = 10 and x1 = 19 give a width of 10, with
  // the right line on column 19.
  const int w = box.x1 - box.x0 + 1, h = box.y1 - box.y0 + 1;
  if (w <= 0 || h <= 0) return;
  painter.fillRect(QRect(box.x0, box.y0, w, h), kWhite);
  painter.fillRect(QRect(box.x0, box.y0, w, 1), kBlack);
  painter.fillRect(QRect(box.x0, box.y1, w, 1), kBlack);
  painter.fillRect(QRect(box.x0, box.y0, 1, h), kBlack);
  painter.fillRect(QRect(box.x1, box.y0, 1, h), kBlack);
}

void DrawValueScaleBox(QPainter& painter, const doppler::ValueScale& scale) {
  const doppler::ScaleBox& box = scale.box;
  DrawFramedBox(painter, box);
  // The clip leaves out the frame lines, so a tick that is too long cannot paint over them.
  painter.setClipRect(QRect(box.x0 + 1, box.y0 + 1, box.x1 - box.x0 - 1, box.y1 - box.y0 - 1));
  for (int i = 0; i < scale.tickCount; ++i) {
    const doppler::ValueTick& tick = scale.ticks[static_cast<std::size_t>(i)];
    // A tick of length 5 covers x1 - 5 to x1 - 1 and so touches the right frame line.
    painter.fillRect(QRect(box.x1 - tick.length, tick.y, tick.length, 1), kBlack);
  }
}

void DrawValueScaleLabels(QPainter& painter, const doppler::ValueScale& scale, int fontScale) {
  painter.setPen(kBlack);
  painter.setFont(SharedQFont(graphics::SharedFont::kNormal12, fontScale));
  for (int i = 0; i < scale.labelCount; ++i) {
    const doppler::ValueLabel& label = scale.labels[static_cast<std::size_t>(i)];
    DrawTextRightAligned(painter, label.rightX, label.y, ToQString(label.text.View()));
  }
}

void DrawTimeRuler(QPainter& painter, const doppler::TimeRuler& ruler) {
  DrawFramedBox(painter, ruler.frame);
  for (int i = 0; i < ruler.tickCount; ++i) {
    const doppler::RulerTick& tick = ruler.ticks[static_cast<std::size_t>(i)];
    // The tick starts on the frame's top line, and that pixel counts in its length.
    painter.fillRect(QRect(tick.x, ruler.frame.y0, 1, tick.length), kBlack);
  }
  painter.setPen(kBlack);
  painter.setFont(SharedQFont(graphics::SharedFont::kNormal12));
  for (int i = 0; i < ruler.labelCount; ++i) {
    const doppler::RulerLabel& label = ruler.labels[static_cast<std::size_t>(i)];
    DrawTextAt(painter, label.x, label.y, ToQString(label.text.View()));
  }
  DrawTextAt(painter, ruler.unit.x, ruler.unit.y, ToQString(ruler.unit.text.View()));
}

}  // namespace sonavi::ui
