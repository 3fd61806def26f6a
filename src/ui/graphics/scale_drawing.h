#pragma once

// The drawing shared by the instrument's and the monitors' scales: framed
// white boxes, the value scale's ticks and labels, the time ruler, and texts
// placed by their top-left or top-right corner.

#include <QString>

#include "doppler/scale_rules.h"

class QPainter;

namespace sonavi::ui {

// Texts drawn with their top-left corner at (x, y), or their top-right
// corner at (rightX, y), in the painter's font and pen.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text);
void DrawTextRightAligned(QPainter& painter, int rightX, int y, const QString& text);

// A white box with a black frame, corners included.
void DrawFramedBox(QPainter& painter, const doppler::ScaleBox& box);

// The value scale's framed box and its ticks, which end at the box's right
// edge; the painter is left clipped to the inside of the box.
void DrawValueScaleBox(QPainter& painter, const doppler::ValueScale& scale);
// Its labels, right-aligned, in black 12-pixel type at fontScale.
void DrawValueScaleLabels(QPainter& painter, const doppler::ValueScale& scale, int fontScale);

// The time ruler: its framed box, the ticks hanging from its top and the
// labels and unit in black 12-pixel type.
void DrawTimeRuler(QPainter& painter, const doppler::TimeRuler& ruler);

}  // namespace sonavi::ui
