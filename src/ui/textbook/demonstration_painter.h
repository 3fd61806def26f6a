#pragma once

// Paints a demonstration's frame over the textbook's picture area: the area
// picture (whole or the part the frame names; the window background where
// the picture is missing), then the frame's fills, lines, discs, arcs, dots,
// the transducer and the captions. Clipped to the clip rectangle given.

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "sim/demonstrations.h"

namespace sonavi::ui {

// areaPicture: the picture loaded into the area, drawn at (2, 38); may be
// null. background: what stands in for a missing picture.
void PaintDemonstrationFrame(QPainter& p, const sim::DemonstrationFrame& frame, const QImage& areaPicture,
                             const QBrush& background, const QRect& clip);

}  // namespace sonavi::ui
