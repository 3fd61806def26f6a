#include "anatomy/anatomy_window.h"

// [SECTION] Construction and the display's host
// [SECTION] Painting
// [SECTION] Events

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "app/message_boxes.h"
#include "graphics/bitmap_file.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "graphics/window_placement.h"

namespace sonavi::ui {
namespace {

using anatomy::ArteryKind;
using anatomy::DisplayActions;
using anatomy::PicturePoint;

constexpr std::string_view kAnatomyWindowIcon = "icons/window/anatomy";

// Bright against both the red vessels and the dark tissue of the picture.
const QColor kLesionColour(0, 235, 255);
const QColor kPlugColour(15, 15, 20);
const QColor kPictureBackground(255, 255, 255);
const QColor kWindowBackground(212, 208, 200);
// Dark enough to read on the option list's pale rows.
const QColor kCurrentOptionColour(0, 70, 160);

// Where a pathology drawing goes: the point of the artery's centre line
// nearest its hot spot, the line's direction there and the vessel radius
// (picture pixels).
struct ArterySpot {
  QPointF at;
  QPointF along{1.0, 0.0};
  double radius = 2.0;
};

ArterySpot SpotOf(int code) {
  ArterySpot best;
  QPointF hot;
  for (const anatomy::HotSpot& h : anatomy::HotSpots()) {
    if (h.code == code) hot = QPointF(h.x, h.y);
  }
  best.at = hot;
  double bestDistance = 1e9;
  for (const anatomy::VesselCentreLine& line : anatomy::CentreLines()) {
    if (line.arteryCode != code) continue;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const QPointF a(line.points[i - 1].x, line.points[i - 1].y);
      const QPointF b(line.points[i].x, line.points[i].y);
      const QPointF d = b - a;
      const double length2 = QPointF::dotProduct(d, d);
      if (length2 <= 0.0) continue;
      const double t = std::clamp(QPointF::dotProduct(hot - a, d) / length2, 0.0, 1.0);
      const QPointF p = a + t * d;
      const QPointF off = hot - p;
      const double distance = std::hypot(off.x(), off.y());
      if (distance < bestDistance) {
        bestDistance = distance;
        best.at = p;
        best.along = d / std::sqrt(length2);
        best.radius = std::max(
            1.5, static_cast<double>(line.points[i - 1].r + (line.points[i].r - line.points[i - 1].r) * t));
      }
    }
  }
  return best;
}

QPointF Normal(const QPointF& along) {
  return {-along.y(), along.x()};
}

// The tissue colour just outside the vessel wall (white without a picture):
// what a narrowing carves the vessel down to.
QColor SurroundingColour(const QImage& picture, const ArterySpot& s) {
  if (picture.isNull()) return kPictureBackground;
  // The least red of a few samples either side: the vessels are red, and a
  // neighbouring one may lie close on one of them.
  QColor tissue = kPictureBackground;
  int tissueRedness = 1 << 20;
  for (const double side : {1.0, -1.0}) {
    for (const double gap : {3.0, 5.0, 8.0}) {
      const QPointF outside = s.at + Normal(s.along) * side * (s.radius + gap);
      const int x =
          std::clamp(static_cast<int>(outside.x() * anatomy::kPictureBitmapScale), 0, picture.width() - 1);
      const int y =
          std::clamp(static_cast<int>(outside.y() * anatomy::kPictureBitmapScale), 0, picture.height() - 1);
      const QColor c = picture.pixelColor(x, y);
      const int redness = c.red() - (c.green() + c.blue()) / 2;
      if (redness < tissueRedness) {
        tissueRedness = redness;
        tissue = c;
      }
    }
  }
  return tissue;
}

// A waist on the vessel: both walls carved in towards the centre line;
// fraction 0..1 of the lumen taken.
void DrawStenosis(QPainter& p, const ArterySpot& s, double fraction, const QColor& surrounding) {
  const QPointF n = Normal(s.along);
  const double wall = s.radius + 0.8;
  const double outer = s.radius + 2.0;
  // The quadratic's control point lies twice as deep as the curve reaches.
  const double depth = 2.0 * s.radius * std::clamp(fraction, 0.2, 0.95);
  const double length = std::max(5.0, 2.5 * s.radius);
  for (const double side : {1.0, -1.0}) {
    QPainterPath carve;
    carve.moveTo(s.at - s.along * length + n * side * wall);
    carve.quadTo(s.at + n * side * (wall - depth), s.at + s.along * length + n * side * wall);
    carve.lineTo(s.at + s.along * length + n * side * outer);
    carve.lineTo(s.at - s.along * length + n * side * outer);
    carve.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(surrounding);
    p.drawPath(carve);
    QPainterPath edge;
    edge.moveTo(s.at - s.along * length + n * side * wall);
    edge.quadTo(s.at + n * side * (wall - depth), s.at + s.along * length + n * side * wall);
    p.setPen(QPen(kLesionColour, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);
  }
}

// A dark plug filling the lumen.
void DrawOcclusion(QPainter& p, const ArterySpot& s) {
  const QPointF n = Normal(s.along);
  const double half = s.radius + 1.5;
  const double length = std::max(5.0, 2.5 * s.radius);
  QPolygonF plug;
  plug << s.at - s.along * length + n * half << s.at + s.along * length + n * half
       << s.at + s.along * length - n * half << s.at - s.along * length - n * half;
  p.setPen(QPen(kLesionColour, 1.0));
  p.setBrush(kPlugColour);
  p.drawPolygon(plug);
}

// A beaded, corrugated segment: beads along both walls, more and deeper
// with the grade (1 .. 5).
void DrawSpasm(QPainter& p, const ArterySpot& s, int grade) {
  const QPointF n = Normal(s.along);
  const int beads = 3 + grade;
  const double step = 2.2;
  const double bead = 0.8 + 0.25 * grade;
  p.setPen(Qt::NoPen);
  p.setBrush(kLesionColour);
  for (int k = 0; k < beads; ++k) {
    const QPointF c = s.at + s.along * ((k - (beads - 1) / 2.0) * step);
    for (const double side : {1.0, -1.0}) p.drawEllipse(c + n * side * (s.radius + 0.5), bead, bead);
  }
}

// A communicating artery: type 0 missing, 1 hypoplastic, 2 normal,
// 3 hyperplastic (4 and 5 of the ACoA: one side hypoplastic).
void DrawCommunicating(QPainter& p, int code, int type, const QImage& picture) {
  if (type == 2) return;
  const ArterySpot s = SpotOf(code);
  for (const anatomy::VesselCentreLine& line : anatomy::CentreLines()) {
    if (line.arteryCode != code) continue;
    QPainterPath path;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      const QPointF q(line.points[i].x, line.points[i].y);
      if (i == 0)
        path.moveTo(q);
      else
        path.lineTo(q);
    }
    p.setBrush(Qt::NoBrush);
    if (type == 3) {
      p.setPen(QPen(kLesionColour, 2.5 * s.radius + 1.0, Qt::SolidLine, Qt::RoundCap));
      p.drawPath(path);
      continue;
    }
    // Cover the drawn vessel, then draw what is left of it.
    p.setPen(QPen(SurroundingColour(picture, s), 2.0 * s.radius + 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(path);
    if (type == 0) {
      p.setPen(QPen(kLesionColour, 0.8, Qt::DotLine));
    } else {
      p.setPen(QPen(kLesionColour, 0.7, Qt::SolidLine, Qt::RoundCap));
    }
    p.drawPath(path);
  }
  if (type == 0) {
    const double r = 3.0;
    p.setPen(QPen(kLesionColour, 1.2));
    p.drawLine(s.at + QPointF(-r, -r), s.at + QPointF(r, r));
    p.drawLine(s.at + QPointF(-r, r), s.at + QPointF(r, -r));
  }
}

// A tangle of small loops at the AVM site, sized by the class (1 .. 3).
void DrawAvm(QPainter& p, int code, int size) {
  for (const anatomy::AvmSite& site : anatomy::AvmSites()) {
    if (site.code != code) continue;
    const double r = site.radius * (0.4 + 0.2 * size);
    const QPointF c(site.centre.x, site.centre.y);
    p.setBrush(Qt::NoBrush);
    const int loops = 4 + 3 * size;
    for (int k = 0; k < loops; ++k) {
      const double angle = k * 2.39996;  // golden angle: spread without a pattern
      const double d = r * std::sqrt((k + 0.5) / loops);
      const QPointF at = c + QPointF(std::cos(angle) * d, std::sin(angle) * d);
      p.setPen(QPen(k % 2 == 0 ? kLesionColour : QColor(255, 90, 210), 0.9));
      p.drawEllipse(at, r * 0.28, r * 0.18);
    }
  }
}

// What the drawings of an artery (pathology, highlight) may cover, in
// picture pixels: its vessel pieces with their walls, its AVM site and its
// hot spot, with room for the drawings that stand out of the vessel.
QRectF ArteryBounds(int code) {
  QRectF bounds;
  const auto add = [&bounds](QPointF at, double radius) {
    const QRectF r(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius);
    bounds = bounds.isNull() ? r : bounds.united(r);
  };
  for (const anatomy::VesselCentreLine& line : anatomy::CentreLines()) {
    if (line.arteryCode != code) continue;
    for (const anatomy::CentreLinePoint& q : line.points) add(QPointF(q.x, q.y), q.r);
  }
  for (const anatomy::AvmSite& site : anatomy::AvmSites()) {
    if (site.code == code) add(QPointF(site.centre.x, site.centre.y), site.radius + 4);
  }
  for (const anatomy::HotSpot& h : anatomy::HotSpots()) {
    if (h.code == code) add(QPointF(h.x, h.y), 1);
  }
  return bounds.adjusted(-10, -10, 10, 10);
}

// The normal option of an artery's list (its "no disease" row).
int NormalClass(ArteryKind kind) {
  return kind == ArteryKind::kAcoa || kind == ArteryKind::kPcoa ? 2 : 0;
}

// Only the arteries whose drawings reach into dirty (picture pixels).
void DrawPathology(QPainter& p, const anatomy::AnatomyDisplayState& state, const QImage& picture,
                   const QRectF& dirty) {
  for (const int code : anatomy::kDisplayArteryCodes) {
    const ArteryKind kind = *anatomy::ArteryKindOfCode(code);
    const int cls = state.PathologyClass(code);
    if (cls == NormalClass(kind) || cls < 0) continue;
    if (!ArteryBounds(code).intersects(dirty)) continue;
    const anatomy::OptionListTable& table = anatomy::OptionListOf(kind);
    const int value = table.values[static_cast<std::size_t>(cls)];
    switch (kind) {
      case ArteryKind::kMca:
        if (value > 100) {
          {
            const ArterySpot spot = SpotOf(code);
            DrawStenosis(p, spot, value >= 150 ? 0.85 : 0.55, SurroundingColour(picture, spot));
          }
        } else {
          DrawSpasm(p, SpotOf(code), cls);
        }
        break;
      case ArteryKind::kAca:
        DrawSpasm(p, SpotOf(code), cls);
        break;
      case ArteryKind::kAcoa:
        if (cls >= 4) {
          // One side thin: the ACoA is drawn hypoplastic.
          DrawCommunicating(p, code, 1, picture);
        } else {
          DrawCommunicating(p, code, cls, picture);
        }
        break;
      case ArteryKind::kPcoa:
        DrawCommunicating(p, code, cls, picture);
        break;
      case ArteryKind::kVertebral:
        if (cls == 4) {
          DrawOcclusion(p, SpotOf(code));
        } else if (cls == 2) {
          DrawCommunicating(p, code, 1, picture);
        } else {
          const ArterySpot spot = SpotOf(code);
          DrawStenosis(p, spot, 0.6, SurroundingColour(picture, spot));
        }
        break;
      case ArteryKind::kAvm:
        DrawAvm(p, code, cls);
        break;
      default:
        if (value >= 100) {
          DrawOcclusion(p, SpotOf(code));
        } else {
          const ArterySpot spot = SpotOf(code);
          DrawStenosis(p, spot, value / 100.0, SurroundingColour(picture, spot));
        }
        break;
    }
  }
}

std::string_view ArteryName(int code) {
  switch (code) {
    case 4:
      return "CCA L";
    case 5:
      return "CCA R";
    case 8:
      return "Subcl. L";
    case 9:
      return "Subcl. R";
    case 12:
      return "Vert. L";
    case 13:
      return "Vert. R";
    case 20:
      return "Basilar";
    case 26:
      return "PCoA L";
    case 27:
      return "PCoA R";
    case 28:
      return "ICA L";
    case 29:
      return "ICA R";
    case 34:
      return "MCA L";
    case 35:
      return "MCA R";
    case 36:
      return "ACA L";
    case 37:
      return "ACA R";
    case 38:
      return "ACoA";
    case 48:
      return "Siphon L";
    case 49:
      return "Siphon R";
    case 68:
      return "AVM L";
    case 69:
      return "AVM R";
    default:
      return "";
  }
}

QFont PictureFont(double pixelSize, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setBold(bold);
  return font;
}

// The selected artery (a right click, or the textbook's highlight words):
// an outline around its vessel pieces, or a ring round its AVM site.
void DrawHighlight(QPainter& p, int code) {
  if (code < 0) return;
  const QColor outline(150, 255, 170);
  p.setBrush(QColor(150, 255, 170, 45));
  p.setPen(QPen(outline, 1.1));
  for (const anatomy::AvmSite& site : anatomy::AvmSites()) {
    if (site.code == code)
      p.drawEllipse(QPointF(site.centre.x, site.centre.y), site.radius + 3, site.radius + 3);
  }
  QPainterPath tubes;
  for (const anatomy::VesselCentreLine& line : anatomy::CentreLines()) {
    if (line.arteryCode != code || line.points.size() < 2) continue;
    QPainterPath path(QPointF(line.points[0].x, line.points[0].y));
    double radius = 0.0;
    for (const anatomy::CentreLinePoint& q : line.points) {
      path.lineTo(q.x, q.y);
      radius = std::max(radius, static_cast<double>(q.r));
    }
    QPainterPathStroker stroker;
    stroker.setWidth(2.0 * radius + 3.0);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    tubes = tubes.united(stroker.createStroke(path));
  }
  if (!tubes.isEmpty()) p.drawPath(tubes.simplified());
}

QPointF ToQPoint(PicturePoint q) {
  return {q.x, q.y};
}

// Qt's angle of a direction (degrees, counter-clockwise, y down on screen).
double QtAngle(const QPointF& d) {
  return -std::atan2(d.y(), d.x()) * 180.0 / 3.14159265358979;
}

QPointF Unit(const QPointF& d) {
  const double length = std::hypot(d.x(), d.y());
  return length > 1e-9 ? d / length : QPointF(1.0, 0.0);
}

// The angle demonstration's insonation line: the probe's swing about the
// sample volume to the drawn angle (dotted), the beam with the transducer at
// its start, the vessel's axis at the sample volume, the angle between them
// and its value in degrees.
void DrawBeam(QPainter& p, const anatomy::InsonationBeam& beam) {
  const QColor beamColour(255, 236, 110);
  const QPointF probe = ToQPoint(beam.probe);
  const QPointF from = ToQPoint(beam.from);
  const QPointF m = ToQPoint(beam.through);
  const QPointF to = ToQPoint(beam.to);
  const QPointF back = Unit(from - m);
  const QPointF axis = Unit(ToQPoint(beam.axis));

  const double radius = std::hypot(probe.x() - m.x(), probe.y() - m.y());
  if (std::hypot(probe.x() - from.x(), probe.y() - from.y()) > 3.0 && radius > 1.0) {
    const double start = QtAngle(probe - m);
    double sweep = QtAngle(back) - start;
    while (sweep > 180.0) sweep -= 360.0;
    while (sweep < -180.0) sweep += 360.0;
    QPainterPath swing;
    swing.arcMoveTo(QRectF(m.x() - radius, m.y() - radius, 2 * radius, 2 * radius), start);
    swing.arcTo(QRectF(m.x() - radius, m.y() - radius, 2 * radius, 2 * radius), start, sweep);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 236, 110, 200), 0.8, Qt::DotLine, Qt::RoundCap));
    p.drawPath(swing);
  }

  // The beam: a faint wide band, a dark edge and a bright core, readable over
  // the red vessels and the dark tissue alike.
  p.setPen(QPen(QColor(255, 236, 110, 70), 6.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(from, to);
  p.setPen(QPen(QColor(0, 0, 0, 170), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  p.setPen(QPen(beamColour, 1.3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);

  // The transducer's face across the beam's start.
  const QPointF across(-back.y(), back.x());
  QPolygonF face;
  face << from + across * 4.5 << from + across * 4.5 + back * 3.0 << from - across * 4.5 + back * 3.0
       << from - across * 4.5;
  p.setPen(QPen(Qt::black, 0.8));
  p.setBrush(QColor(255, 210, 0));
  p.drawPolygon(face);

  // The vessel's axis through the sample volume.
  p.setPen(QPen(Qt::white, 0.9, Qt::DashLine, Qt::FlatCap));
  p.drawLine(m - axis * 16.0, m + axis * 16.0);

  // The angle between the way back to the transducer and the axis.
  const double arcRadius = 10.0;
  const double a0 = QtAngle(axis);
  double span = QtAngle(back) - a0;
  while (span > 180.0) span -= 360.0;
  while (span < -180.0) span += 360.0;
  p.setPen(QPen(beamColour, 1.0, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(m.x() - arcRadius, m.y() - arcRadius, 2 * arcRadius, 2 * arcRadius),
            static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));

  // Its value beside the beam on the side away from the probe's swing, on a
  // dark plate, kept inside the picture.
  const QString text = QString::number(beam.degrees) + QChar(0x00B0);
  const QFont font = PictureFont(10, true);
  p.setFont(font);
  const QFontMetricsF metrics(font);
  const QSizeF box(metrics.horizontalAdvance(text) + 6.0, metrics.height() + 2.0);
  const QPointF away = QPointF::dotProduct(across, probe - m) > 0.0 ? -across : across;
  const double clear = 0.5 * std::hypot(box.width(), box.height()) + 3.0;
  QPointF centre = m + back * (arcRadius + 6.0) + away * clear;
  centre.setX(std::clamp(centre.x(), box.width() / 2 + 1, anatomy::kPictureWidth - box.width() / 2 - 1));
  centre.setY(std::clamp(centre.y(), box.height() / 2 + 1, anatomy::kPictureHeight - box.height() / 2 - 1));
  const QRectF plate(centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(), box.height());
  p.setPen(QPen(beamColour, 0.7));
  p.setBrush(QColor(0, 0, 0, 190));
  p.drawRoundedRect(plate, 2.5, 2.5);
  p.setPen(beamColour);
  p.drawText(plate, Qt::AlignCenter, text);
}

}  // namespace

// [SECTION] Construction and the display's host

CAnatomy::CAnatomy(anatomy::AnatomyDisplayPanel& panel, QWidget* parent)
    : QWidget(parent, Qt::Window), panel_(panel) {
  setWindowTitle(ToQString(anatomy::kAnatomyCaption));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(State().WindowWidth(), State().WindowHeight());
  panel_.SetHost(this);
}

CAnatomy::~CAnatomy() {
  panel_.SetHost(nullptr);
}

anatomy::PictureLoad CAnatomy::LoadPicture() {
  if (const QIcon icon = WindowIcon(kAnatomyWindowIcon); !icon.isNull()) setWindowIcon(icon);
  graphics::PictureSlot slot;
  std::optional<std::filesystem::path> folder = pictureFolder_;
  if (!folder && SharedGraphics::Current() != nullptr) folder = SharedGraphics::Current()->ImageFolder();
  anatomy::PictureLoad load;
  load.loaded = graphics::LoadBitmapFile(folder, anatomy::kAnatomyPictureFile, slot) != 0;
  if (load.loaded) {
    QImage image = ToQImage(slot.image);
    if (!image.isNull()) picture_ = std::move(image);
  }
  // A failed load names its file in the box's detail.
  pictureFile_ = (folder ? *folder : graphics::ImageFolder()) / std::string(anatomy::kAnatomyPictureFile);
  load.available = !picture_.isNull();
  return load;
}

void CAnatomy::PlaceAt(int x, int y) {
  MoveOnScreen(*this, QPoint(x, y));
}

void CAnatomy::ShowWindow(bool show) {
  if (show) {
    ShowWithoutActivating(*this);
  } else {
    hide();
  }
}

bool CAnatomy::AskYesNo(std::string_view caption, std::string_view text) {
  if (boxes_ != nullptr) return boxes_->AskYesNo(this, ToQString(caption), ToQString(text));
  return QMessageBox::question(this, ToQString(caption), ToQString(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void CAnatomy::ShowMessage(std::string_view text) {
  const QString detail =
      text == anatomy::kBitmapLoadFailText ? QString::fromStdString(pictureFile_.string()) : QString();
  MessageBoxes fallback;
  MessageBoxes& boxes = boxes_ != nullptr ? *boxes_ : fallback;
  if (detail.isEmpty()) {
    boxes.Warning(this, QString(), ToQString(text));
  } else {
    boxes.WarningWithDetail(this, QString(), ToQString(text), detail);
  }
}

void CAnatomy::Repaint(const DisplayActions& actions) {
  if (actions.refit) {
    resize(State().WindowWidth(), State().WindowHeight());
    KeepWindowOnScreen(*this);
  }
  if (actions.repaint || actions.redrawProbe || actions.refreshControls) {
    update();
  } else {
    // A hover inside the open list or a new hint touches nothing else.
    if (actions.redrawList) update(OptionListArea());
    if (actions.redrawHint) update(HintArea());
  }
}

double CAnatomy::Scale() const {
  return State().SizePercentSetting() / 100.0;
}

QRect CAnatomy::OptionListArea() const {
  const anatomy::OptionListState& list = State().OptionList();
  if (!list.open) return {};
  const anatomy::PictureRect r = State().OptionListRect();
  const double s = Scale();
  // The border's pen reaches a pixel past the rectangle.
  const double margin = std::ceil(s);
  return QRectF(anatomy::kPictureLeft + r.left * s - margin, anatomy::kPictureTop + r.top * s - margin,
                (r.right - r.left + 1) * s + 2 * margin, (r.bottom - r.top + 1) * s + 2 * margin)
      .toAlignedRect()
      .intersected(rect());
}

QRect CAnatomy::HintArea() const {
  return {0, 0, width(), anatomy::kPictureTop};
}

// [SECTION] Painting

void CAnatomy::paintEvent(QPaintEvent* event) {
  if (!panel_.BeginRepaint()) return;
  const anatomy::AnatomyDisplayState& state = State();
  QPainter p(this);
  const double scale = Scale();
  const QRectF pictureRect(anatomy::kPictureLeft, anatomy::kPictureTop, anatomy::kPictureWidth * scale,
                           anatomy::kPictureHeight * scale);
  DrawPicture(p, pictureRect);
  if (event->rect().intersects(HintArea())) DrawHint(p);

  // What this paint has to cover, in picture pixels: a hover in the option
  // list, for one, redraws only the list and what lies beneath it.
  const QRectF dirty = QRectF((event->rect().x() - anatomy::kPictureLeft) / scale,
                              (event->rect().y() - anatomy::kPictureTop) / scale,
                              event->rect().width() / scale, event->rect().height() / scale)
                           .adjusted(-1, -1, 1, 1);

  p.save();
  p.setClipRect(pictureRect);
  p.translate(anatomy::kPictureLeft, anatomy::kPictureTop);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (state.HighlightedArtery() >= 0 && ArteryBounds(state.HighlightedArtery()).intersects(dirty)) {
    DrawHighlight(p, state.HighlightedArtery());
  }
  if (state.PathologyPicturesShown()) DrawPathology(p, state, picture_, dirty);
  DrawCompressionButtons(p, dirty);
  DrawArteryLabels(p, dirty);
  DrawPathologyList(p, dirty);
  DrawProbe(p, dirty);
  DrawOptionList(p);
  p.restore();
  panel_.EndRepaint();
}

// The window's margins and the picture over the rest, in window pixels.
void CAnatomy::DrawPicture(QPainter& p, const QRectF& pictureRect) {
  const QRect inner = pictureRect.toAlignedRect();
  for (const QRect& margin : QRegion(rect()).subtracted(inner)) p.fillRect(margin, kWindowBackground);
  if (picture_.isNull()) {
    p.fillRect(pictureRect, kPictureBackground);
  } else {
    // The bitmap is at twice the grid: 1:1 at 200 % (or at 100 % on a
    // DPR 2 screen), smoothly scaled otherwise.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect, picture_);
  }
}

// The hint line above the picture, in window pixels.
void CAnatomy::DrawHint(QPainter& p) {
  if (State().Hint().empty()) return;
  p.setPen(Qt::black);
  p.setFont(PictureFont(11));
  p.drawText(QRectF(4, 0, width() - 8, anatomy::kPictureTop), Qt::AlignLeft | Qt::AlignVCenter,
             ToQString(State().Hint()));
}

// Compression buttons, each joined to the place it presses.
void CAnatomy::DrawCompressionButtons(QPainter& p, const QRectF& dirty) {
  for (int side = 0; side < 2; ++side) {
    const anatomy::PictureRect b = anatomy::CompressionButton(side);
    const QRectF r(b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1);
    const bool pressed = State().Compressed(side);
    const PicturePoint site = anatomy::CompressionSite(side);
    if (!r.united(QRectF(site.x, site.y, 1, 1)).adjusted(-2, -2, 2, 2).intersects(dirty)) continue;
    p.setPen(QPen(QColor(90, 90, 90), 0.8, Qt::DashLine));
    p.drawLine(r.center(), QPointF(site.x, site.y));
    p.setPen(QPen(pressed ? QColor(60, 60, 60) : QColor(255, 255, 255), 1.0));
    p.setBrush(pressed ? QColor(150, 150, 150) : QColor(220, 220, 220));
    p.drawRoundedRect(r, 2, 2);
    // The shaded edge: bottom right when raised, top left when pressed.
    p.setPen(QPen(pressed ? QColor(255, 255, 255) : QColor(60, 60, 60), 1.0));
    p.drawLine(r.bottomLeft() + QPointF(1, 0), r.bottomRight());
    p.drawLine(r.topRight() + QPointF(0, 1), r.bottomRight());
    p.setPen(pressed ? QColor(170, 0, 0) : Qt::black);
    p.setFont(PictureFont(8, true));
    p.drawText(r.translated(pressed ? 1 : 0, pressed ? 1 : 0), Qt::AlignCenter,
               side == 0 ? QStringLiteral("CCA\nL") : QStringLiteral("CCA\nR"));
  }
}

void CAnatomy::DrawArteryLabels(QPainter& p, const QRectF& dirty) {
  if (!State().ArteryLabelsShown()) return;
  p.setFont(PictureFont(7, true));
  const auto labels = anatomy::ArteryLabels();
  const auto positions = State().LabelPositions();
  for (std::size_t i = 0; i < labels.size() && i < positions.size(); ++i) {
    const QString text = ToQString(labels[i].text);
    const QRectF box(positions[i].x - 20, positions[i].y - 5, 40, 10);
    if (!box.intersects(dirty)) continue;
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
  }
}

// The list names the pathology: hidden with the pathology pictures. Its box
// is as tall as its rows, at most one per artery.
void CAnatomy::DrawPathologyList(QPainter& p, const QRectF& dirty) {
  const anatomy::AnatomyDisplayState& state = State();
  const double listLine = 8.0;
  const double listHeight = anatomy::kDisplayArteryCount * listLine + 4;
  if (!state.PathologyListShown() || !state.PathologyPicturesShown() ||
      !QRectF(2, anatomy::kPictureHeight - 8 - listHeight, 92, listHeight).intersects(dirty)) {
    return;
  }
  QStringList rows;
  for (const int code : anatomy::kDisplayArteryCodes) {
    const ArteryKind kind = *anatomy::ArteryKindOfCode(code);
    const int cls = state.PathologyClass(code);
    if (cls < 0 || cls == NormalClass(kind)) continue;
    rows << ToQString(ArteryName(code)) + QStringLiteral(": ") +
                ToQString(anatomy::OptionListOf(kind).labels[static_cast<std::size_t>(cls)]).trimmed();
  }
  if (rows.isEmpty()) rows << QStringLiteral("No Pathology");
  // In the bottom left corner, over a pale box so that it reads over the arteries.
  const double line = listLine;
  const QRectF box(2, anatomy::kPictureHeight - 4 - rows.size() * line - 4, 92, rows.size() * line + 4);
  p.setPen(QPen(QColor(120, 120, 120), 0.5));
  p.setBrush(QColor(255, 255, 240, 225));
  p.drawRect(box);
  p.setFont(PictureFont(7));
  p.setPen(Qt::black);
  for (int k = 0; k < rows.size(); ++k) {
    p.drawText(QRectF(box.left() + 2, box.top() + 2 + k * line, box.width() - 4, line),
               Qt::AlignLeft | Qt::AlignVCenter, rows[k]);
  }
}

// Probe, the beam (the angle demonstration's, or a plain line to the picked
// point), then the sample-volume marker.
void CAnatomy::DrawProbe(QPainter& p, const QRectF& dirty) {
  const anatomy::AnatomyDisplayState& state = State();
  const PicturePoint probe = anatomy::ProbePositionPoint(state.ProbePosition());
  const anatomy::InsonationBeam beam = state.Beam();
  const PicturePoint m = state.Marker();
  // The beam's angle plate stays within this of the sample volume.
  constexpr double kBeamReach = 45.0;
  QRectF probeArea = QRectF(QPointF(probe.x, probe.y), QPointF(m.x, m.y)).normalized();
  if (beam.shown) {
    // The probe's swing is an arc about the sample volume.
    const double r = std::hypot(probe.x - m.x, probe.y - m.y);
    probeArea = probeArea.united(QRectF(ToQPoint(beam.from), ToQPoint(beam.to)).normalized())
                    .united(QRectF(m.x - r, m.y - r, 2 * r, 2 * r));
  }
  probeArea.adjust(-kBeamReach, -kBeamReach, kBeamReach, kBeamReach);
  if (!probeArea.intersects(dirty)) return;
  if (beam.shown) {
    DrawBeam(p, beam);
  } else if (state.SelectedPoint() >= 0) {
    p.setPen(QPen(QColor(255, 210, 0), 0.8, Qt::DashLine));
    p.drawLine(QPointF(probe.x, probe.y), QPointF(m.x, m.y));
  }
  p.setPen(QPen(Qt::black, 1.0));
  p.setBrush(QColor(255, 210, 0));
  p.drawEllipse(QPointF(probe.x, probe.y), 4.5, 4.5);
  if (beam.shown || state.SelectedPoint() >= 0) {
    p.setPen(QPen(QColor(0, 140, 0), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(m.x - 2.5, m.y - 2.5, 5, 5));
  }
}

// The open option list: heading, rows, hover and the current option.
void CAnatomy::DrawOptionList(QPainter& p) {
  const anatomy::OptionListState& list = State().OptionList();
  if (!list.open) return;
  const anatomy::OptionListTable& table = anatomy::OptionListOf(*anatomy::ArteryKindOfCode(list.arteryCode));
  const anatomy::PictureRect r = State().OptionListRect();
  const double w = r.right - r.left + 1;
  const double h = list.rowHeight;
  p.setPen(QPen(Qt::black, 1.0));
  p.setBrush(QColor(255, 255, 225));
  p.drawRect(QRectF(r.left, r.top, w, r.bottom - r.top + 1));
  p.fillRect(QRectF(r.left, r.top, w, h), QColor(0, 0, 128));
  p.setFont(PictureFont(std::min(10.0, h * 0.45), true));
  p.setPen(Qt::white);
  p.drawText(QRectF(r.left + 2, r.top, w - 4, h), Qt::AlignLeft | Qt::AlignVCenter, ToQString(table.heading));
  p.setFont(PictureFont(std::min(10.0, h * 0.42)));
  for (int k = 0; k < list.optionCount; ++k) {
    const QRectF row(r.left, r.top + (k + 1) * h, w, h);
    if (k == list.hovered) p.fillRect(row.adjusted(1, 0, -1, 0), QColor(170, 200, 255));
    const bool current = k == list.current;
    p.setPen(current ? kCurrentOptionColour : Qt::black);
    QFont f = p.font();
    f.setBold(current);
    p.setFont(f);
    p.drawText(row.adjusted(10, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
               ToQString(table.labels[static_cast<std::size_t>(k)]));
    if (current) {
      p.setBrush(kCurrentOptionColour);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(r.left + 5, row.center().y()), 2, 2);
    }
    p.setPen(QPen(QColor(180, 180, 160), 0.5));
    p.drawLine(row.topLeft(), row.topRight());
  }
}

// [SECTION] Events

void CAnatomy::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    panel_.RightClick(at.x(), at.y());
  } else if (event->button() == Qt::LeftButton) {
    panel_.LeftClick(at.x(), at.y());
  }
}

void CAnatomy::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  panel_.MouseMove(at.x(), at.y());
}

void CAnatomy::closeEvent(QCloseEvent* event) {
  panel_.WindowClosed();
  event->accept();
}

}  // namespace sonavi::ui
