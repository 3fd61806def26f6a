#pragma once

// Paints a demonstration's frame over the textbook's picture area: the area
// picture (whole or the part the frame names; the window background where
// the picture is missing), then the frame's fills, lines, discs, arcs, dots,
// the transducer (its sprite where it loaded, a drawn one otherwise) and
// the captions. Clipped to the clip rectangle given.

#include <filesystem>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "sim/demonstrations.h"

namespace sonavi::ui {

// The transducer's sprite, 18 x 14 frame pixels: at 1x and at 2x for a
// device pixel ratio of 2 (either may be null).
struct DemonstrationSprite {
  QImage one, two;
};

// Loads icons/demonstration/transducer.png and its @2x from the icon folder;
// missing files leave their picture null.
DemonstrationSprite LoadDemonstrationSprite(const std::filesystem::path& iconFolder);

// areaPicture: the picture loaded into the area, drawn at (2, 38); may be
// null. background: what stands in for a missing picture.
void PaintDemonstrationFrame(QPainter& p, const sim::DemonstrationFrame& frame, const QImage& areaPicture,
                             const QBrush& background, const QRect& clip,
                             const DemonstrationSprite& sprite = {});

}  // namespace sonavi::ui
