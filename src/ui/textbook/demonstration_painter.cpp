#include "textbook/demonstration_painter.h"

#include <algorithm>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPen>
#include <QString>

namespace sonavi::ui {

namespace {

constexpr int kPictureX = 2, kPictureY = 38;
constexpr int kSpriteWidth = 18, kSpriteHeight = 14;
constexpr int kCaptionMargin = 3;

QColor Colour(std::uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

// The transducer: a housing with its crystal face toward the frame.
void PaintTransducer(QPainter& p, int x, int y) {
  p.setPen(QPen(QColor(40, 40, 48), 1));
  p.setBrush(QColor(150, 156, 168));
  p.drawRoundedRect(QRect(x, y, kSpriteWidth - 4, kSpriteHeight - 1), 3, 3);
  p.setBrush(QColor(0, 200, 230));
  p.drawRect(QRect(x + kSpriteWidth - 5, y + 2, 4, kSpriteHeight - 5));
}

// The sprite for the device's pixel ratio: the 2x one from a ratio of 1.5 up
// when it loaded, else the 1x one; null when neither did.
const QImage& SpriteFor(const QPainter& p, const DemonstrationSprite& sprite) {
  const qreal ratio = p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
  if (ratio >= 1.5 && !sprite.two.isNull()) return sprite.two;
  return sprite.one.isNull() ? sprite.two : sprite.one;
}

}  // namespace

DemonstrationSprite LoadDemonstrationSprite(const std::filesystem::path& iconFolder) {
  DemonstrationSprite sprite;
  if (iconFolder.empty()) return sprite;
  const std::filesystem::path base = iconFolder / "demonstration" / "transducer";
  sprite.one.load(QString::fromStdString(base.string() + ".png"));
  sprite.two.load(QString::fromStdString(base.string() + "@2x.png"));
  return sprite;
}

void PaintDemonstrationFrame(QPainter& p, const sim::DemonstrationFrame& f, const QImage& areaPicture,
                             const QBrush& background, const QRect& clip, const DemonstrationSprite& sprite) {
  using Kind = sim::DemonstrationFrame::Kind;
  if (f.kind == Kind::kNone) return;
  p.save();
  p.setClipRect(clip);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (f.wholePicture || f.picturePart) {
    const bool missing = f.pictureMissing || areaPicture.isNull();
    const QRect whole = missing ? QRect(0, 0, clip.width(), clip.height()) : areaPicture.rect();
    const QRect part = f.wholePicture ? whole : QRect(f.part.x, f.part.y, f.part.width, f.part.height);
    const QRect target = part.translated(kPictureX, kPictureY);
    p.fillRect(target, background);
    if (!missing) p.drawImage(target.topLeft(), areaPicture, part & areaPicture.rect());
  }
  p.translate(f.originX, f.originY);
  for (int i = 0; i < f.fillCount; ++i) {
    const auto& r = f.fills[static_cast<std::size_t>(i)];
    p.fillRect(QRect(r.x, r.y, r.width, r.height), Colour(r.colour));
  }
  for (int i = 0; i < f.lineCount; ++i) {
    const auto& l = f.lines[static_cast<std::size_t>(i)];
    p.setPen(QPen(Colour(l.colour), 1));
    p.drawLine(l.x0, l.y0, l.x1, l.y1);
  }
  for (int i = 0; i < f.arcCount; ++i) {
    const auto& a = f.arcs[static_cast<std::size_t>(i)];
    p.setPen(QPen(Colour(a.colour), 1));
    p.setBrush(Qt::NoBrush);
    // The half facing the transducer (to the left): 90 to 270 degrees.
    p.drawArc(QRect(a.cx - a.radius, a.cy - a.radius, 2 * a.radius, 2 * a.radius), 90 * 16, 180 * 16);
  }
  for (int i = 0; i < f.discCount; ++i) {
    const auto& d = f.discs[static_cast<std::size_t>(i)];
    p.setPen(QPen(Colour(d.pen), 1));
    p.setBrush(Colour(d.fill));
    p.drawEllipse(QRect(d.cx - d.diameter / 2, d.cy - d.diameter / 2, d.diameter, d.diameter));
  }
  for (int i = 0; i < f.dotCount; ++i) {
    const auto& d = f.dots[static_cast<std::size_t>(i)];
    p.fillRect(QRect(d.x, d.y, 1, 1), Colour(d.colour));
  }
  if (f.sprite) {
    const QImage& picture = SpriteFor(p, sprite);
    if (picture.isNull()) {
      PaintTransducer(p, f.spriteX, f.spriteY);
    } else {
      // Scaled into the sprite's 18 x 14 frame pixels: the 2x picture fills
      // them pixel for pixel at ratio 2.
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.drawImage(QRect(f.spriteX, f.spriteY, kSpriteWidth, kSpriteHeight), picture);
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
  }
  QFont font("Arial");
  font.setPixelSize(13);
  p.setFont(font);
  // Captions stay inside the visible area: in a window narrower than the
  // frame one that would run past the right edge moves left (the angle's
  // caption at the beam's end, near the picture's right side). On the angle's
  // picture of tissue and skin a dark shadow keeps the light captions
  // readable; the other frames draw theirs on dark ground.
  const int visibleLeft = clip.left() - f.originX, visibleRight = clip.right() + 1 - f.originX;
  const QColor shadow(0, 0, 0, 170);
  for (int i = 0; i < f.textCount; ++i) {
    const auto& t = f.texts[static_cast<std::size_t>(i)];
    const QString text = QString::fromLatin1(t.text.View().data(), static_cast<int>(t.text.View().size()));
    const QStringList rows = text.split(QStringLiteral("\r\n"));
    const QFontMetrics metrics = p.fontMetrics();
    for (int k = 0; k < rows.size(); ++k) {
      const int width = metrics.horizontalAdvance(rows[k]);
      int x = t.alignRight ? t.x - width : t.x;
      if (x + width + kCaptionMargin > visibleRight)
        x = std::max(visibleRight - width - kCaptionMargin, visibleLeft);
      const int y = t.y + metrics.ascent() + k * metrics.height();
      if (f.kind == Kind::kAngle) {
        p.setPen(shadow);
        p.drawText(x + 1, y + 1, rows[k]);
      }
      p.setPen(Colour(t.colour));
      p.drawText(x, y, rows[k]);
    }
  }
  p.restore();
}

}  // namespace sonavi::ui
