/*
 * Keeps the state behind a flat artery picture: the marker and its labelled point, the probe
 * position, the pathology classes, compression and an option list opened by right click. The
 * handlers change that state and mostly answer with DisplayActions, flags that tell the caller
 * what to repaint, refit, show or hide; no drawing is done here. A choice in the list goes to the
 * model as a queued event and shows up as a class once RefreshPathologyClasses reads the lesion
 * values back. Posted requests wait in a queue from which ProcessRequests takes one per call, and
 * it also hands out the animation text left by marker moves. A paint must be bracketed by
 * BeginRepaint and EndRepaint.
 */
#include "anatomy/anatomy_display.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "model/circulation_model.h"

// [SECTION] Option lists
// [SECTION] Lifecycle and painting
// [SECTION] Requests and the main step
// [SECTION] Marker stepping
// [SECTION] Anatomy words, compression, menu
// [SECTION] Mouse
// [SECTION] Geometry and helpers

namespace sonavi::anatomy {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Option lists

constexpr std::string_view kNoStenosis = "No Stenosis";
constexpr std::string_view kLightStenosis = "Light Stenosis";
constexpr std::string_view kModStenosis = "Mod. Stenosis";
constexpr std::string_view kSevereStenosis = "Severe Stenosis";
constexpr std::string_view kOcclusion = "Occlusion";
// These four names are padded with blanks to the same 12 characters.
constexpr std::string_view kMissing = "Missing     ";
constexpr std::string_view kHypoplastic = "Hypoplastic ";
constexpr std::string_view kNormal = "Normal      ";
constexpr std::string_view kHyperplastic = "Hyperplastic";

constexpr std::string_view kHeadingVariations = " Variations";
constexpr std::string_view kHeadingSpasmStenosis = " Spasm & Stenosis";
constexpr std::string_view kHeadingPercentStenosis = " %  Stenosis";
constexpr std::string_view kHeadingSize = " Size";
constexpr std::string_view kHeadingVasospasm = " Vasospasm";
constexpr std::string_view kHeadingDisease = " Disease";

// In ArteryKind order.
constexpr std::array<OptionListTable, 11> kOptionLists = {{
    // MCA: values above 100 are a focal stenosis rather than a spasm.
    {8,
     {0, 25, 35, 45, 60, 70, 135, 150},
     {"No Disease", "Light  Spasm", "Light/Mod. Spasm", "Moderate Spasm", "Sev./Mod. Spasm", "Severe Spasm",
      "Mod. Stenosis", "Severe Stenosis"},
     kHeadingSpasmStenosis,
     24,
     "Right-click: Menu MCA Disease "},
    // ICA
    {8,
     {0, 30, 50, 60, 70, 80, 90, 100},
     {kNoStenosis, "30% ", "50%  ", "60% ", "70% ", "80% ", "90%", "Occlusion "},
     kHeadingPercentStenosis,
     24,
     "Right-click: Menu ICA Stenosis "},
    // ACA
    {4,
     {0, 30, 45, 60},
     {"No Vasospasm", "Light Spasm", "Moderate Spasm", "Severe Spasm"},
     kHeadingVasospasm,
     32,
     "Right-click: Menu ACA Spasm"},
    // ACoA
    {6,
     {0, 1, 2, 3, 4, 5},
     {kMissing, kHypoplastic, kNormal, kHyperplastic, "L Hypoplastic", "R Hypoplastic"},
     kHeadingVariations,
     32,
     "Right-click: Menu ACoA Anatomy "},
    // PCoA
    {4,
     {0, 1, 2, 3},
     {kMissing, kHypoplastic, kNormal, kHyperplastic},
     kHeadingVariations,
     32,
     "Right-click: Menu PCoA Anatomy "},
    // CCA
    {5,
     {0, 30, 60, 80, 100},
     {kNoStenosis, kLightStenosis, kModStenosis, kSevereStenosis, kOcclusion},
     kHeadingDisease,
     32,
     "Right-click: Menu CCA Stenosis"},
    // basilar
    {5,
     {0, 30, 60, 75, 100},
     {kNoStenosis, kLightStenosis, kModStenosis, kSevereStenosis, kOcclusion},
     kHeadingDisease,
     40,
     "Right-click: Menu Verteb. Bas. Disease"},
    // siphon
    {5,
     {0, 35, 50, 70, 100},
     {kNoStenosis, kLightStenosis, kModStenosis, kSevereStenosis, kOcclusion},
     kHeadingDisease,
     24,
     "Right-click: Menu Siphon Disease"},
    // subclavian
    {4,
     {0, 50, 75, 100},
     {kNoStenosis, kLightStenosis, kModStenosis, kSevereStenosis},
     kHeadingDisease,
     36,
     "Right-click: Menu Subclavian Disease"},
    // vertebral: disease types
    {5,
     {0, 1, 2, 3, 4},
     {"Normal", "Distal Stenosis", "Hypoplastic", "Prox. Stenosis", kOcclusion},
     kHeadingDisease,
     32,
     "Right-click: Menu Vertebral Disease"},
    // AVM: sizes
    {4,
     {0, 1, 2, 3},
     {"No AVM", "Small AVM", "Medium AVM", "Large AVM"},
     kHeadingSize,
     34,
     "Right-click: Menu AVM's"},
}};

// The ICA grade as the model stores it folds 71 .. 98 (g - trunc((g - 70) / 2));
// unfolding it lets a chosen 80 % or 90 % show as chosen.
int UnfoldIcaGrade(int stored) {
  // A grade of 80 is stored as 80 - 5 = 75 and comes back as 2 * 75 - 70 = 80; 90 is stored as 80
  // and comes back as 90. Odd grades lose their half in the folding and return one higher: 81 is
  // stored as 76 and unfolds to 82. The range ends below 85 because 98, the last folded grade, is
  // stored as 84.
  return stored > 70 && stored < 85 ? 2 * stored - 70 : stored;
}

PicturePoint ToPoint(PicturePixel p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// The right and bottom limits are exclusive, so valid pixels run from 0 to width - 1 and height -
// 1.
bool InsidePicture(PicturePixel p) {
  return p.x >= 0 && p.x < kPictureWidth && p.y >= 0 && p.y < kPictureHeight;
}

// Rounds towards minus infinity, where the built-in division rounds towards zero. For -100 / 150
// the quotient is 0 with a remainder, and the signs differ, so the result is -1. ToPicture needs
// this: a position just left of or above the picture would otherwise land on pixel 0 and pass
// InsidePicture.
int FloorDiv(int a, int b) {
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

constexpr double kRadiansPerDegree = 3.14159265358979 / 180.0;

// The marker keeps this far inside the picture (picture pixels).
constexpr float kMarkerInset = 6.0f;
// DepthStepped tries this many positions along the ray before it gives up.
constexpr int kMaxMarkerMoves = 7;
// Minimum text length of a usable animation request.
constexpr int kMinRequestChars = 3;
// The drawn beam is at least this long up to the marker, and reaches on past
// it by this share of that length, at most kBeamOvershootMax (picture pixels).
constexpr float kMinBeamLength = 24.0f;
// The share governs until the length from probe to marker reaches about 89 pixels (40 / 0.45);
// from there on the cap does.
constexpr float kBeamOvershoot = 0.45f;
constexpr float kBeamOvershootMax = 40.0f;

// The unit direction of the segment of line nearest to p; best holds the
// distance of the nearest segment so far and is lowered when this one is
// nearer.
void NearestDirection(const VesselCentreLine& line, PicturePoint p, float& best, PicturePoint& direction) {
  for (std::size_t i = 1; i < line.points.size(); ++i) {
    const PicturePoint a{line.points[i - 1].x, line.points[i - 1].y};
    const PicturePoint b{line.points[i].x, line.points[i].y};
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    // Two equal neighbouring points give no direction, and the division below would be by zero.
    if (length2 <= 0.0f) continue;
    // t is the foot of the perpendicular from p as a share of the segment; clamping it to 0 .. 1
    // makes the nearer end point count when the foot lies beyond the segment.
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0f, 1.0f);
    const float d = Distance(p, {a.x + t * dx, a.y + t * dy});
    // Since best is carried from call to call, a caller can run several lines through here and end
    // up with the direction of the nearest of them all. On a tie the earlier segment stays.
    if (d < best) {
      best = d;
      const float length = std::sqrt(length2);
      direction = {dx / length, dy / length};
    }
  }
}

// How far from p along the unit direction d the picture (less the marker's
// inset) reaches.
float ReachInsidePicture(PicturePoint p, PicturePoint d) {
  float reach = std::numeric_limits<float>::max();
  // Lowers reach to the distance at which one coordinate meets its border. From x = 10 with a step
  // of -1 the left border at 6 allows (6 - 10) / -1 = 4. A step near zero sets no limit, as that
  // coordinate hardly changes; a unit direction has at least one step large enough to set one.
  const auto limit = [&reach](float at, float step, float low, float high) {
    if (step > 1e-6f) reach = std::min(reach, (high - at) / step);
    if (step < -1e-6f) reach = std::min(reach, (low - at) / step);
  };
  limit(p.x, d.x, kMarkerInset, kPictureWidth - kMarkerInset);
  limit(p.y, d.y, kMarkerInset, kPictureHeight - kMarkerInset);
  // A point already beyond the inset and heading outwards gives a negative distance, which counts
  // as no reach.
  return std::max(0.0f, reach);
}

}  // namespace

// The kind is used directly as the index, so a new ArteryKind needs its table at the same place in
// kOptionLists. For graded arteries the values must ascend, because RefreshPathologyClasses takes
// the first one that is not smaller than the model's. For ACoA, PCoA and vertebral arteries they
// must equal the row index.
const OptionListTable& OptionListOf(ArteryKind kind) {
  return kOptionLists[static_cast<std::size_t>(kind)];
}

// Paired codes share one kind and so one option table; the code itself keeps the two arteries
// apart. An unknown code gives no value, which RightClick and HintAt take as nothing to offer.
// RefreshPathologyClasses dereferences the result unchecked, so each entry of kDisplayArteryCodes
// needs a case here.
std::optional<ArteryKind> ArteryKindOfCode(int code) {
  switch (code) {
    case 34:
    case 35:
      return ArteryKind::kMca;
    case 28:
    case 29:
      return ArteryKind::kIca;
    case 36:
    case 37:
      return ArteryKind::kAca;
    case 38:
      return ArteryKind::kAcoa;
    case 26:
    case 27:
      return ArteryKind::kPcoa;
    case 4:
    case 5:
      return ArteryKind::kCca;
    case 20:
      return ArteryKind::kBasilar;
    case 48:
    case 49:
      return ArteryKind::kSiphon;
    case 8:
    case 9:
      return ArteryKind::kSubclavian;
    case 12:
    case 13:
      return ArteryKind::kVertebral;
    case 68:
    case 69:
      return ArteryKind::kAvm;
    default:
      return std::nullopt;
  }
}

// The ICA codes 28 and 29 are known to the model as 18 and 19. Reading a lesion value and posting
// a new one both have to go through this mapping, or the class shown would belong to another code
// than the one changed.
int PathologyEventCode(int arteryCode) {
  return arteryCode == 28 || arteryCode == 29 ? arteryCode - 10 : arteryCode;
}

// Flags are only ever added, so the steps of one call can be gathered in any order and none
// cancels what an earlier one asked for.
void DisplayActions::Merge(const DisplayActions& o) {
  repaint |= o.repaint;
  redrawProbe |= o.redrawProbe;
  redrawList |= o.redrawList;
  redrawHint |= o.redrawHint;
  refit |= o.refit;
  show |= o.show;
  hide |= o.hide;
  refreshControls |= o.refreshControls;
}

bool DisplayActions::Any() const {
  return repaint || redrawProbe || redrawList || redrawHint || refit || show || hide || refreshControls;
}

// ---------------------------------------------------------------------------
// [SECTION] Lifecycle and painting

AnatomyDisplayState::AnatomyDisplayState(model::CirculationModel* model, YesNoQuestions* questions)
    : model_(model), questions_(questions) {
  // The marker starts on the point the 3D window's start probe insonates.
  selectedPoint_ = ProbePositionVesselPoint(0);
  marker_ = LabelledPointPosition(selectedPoint_);
}

// Only the pointers change; the classes keep the former model's values until the next
// RefreshPathologyClasses. Both may be null: events are then dropped, classes stay as they are,
// and each question counts as answered with No.
void AnatomyDisplayState::Attach(model::CirculationModel* model, YesNoQuestions* questions) {
  model_ = model;
  questions_ = questions;
}

CreationMessages AnatomyDisplayState::Create(bool pictureLoaded, bool pictureAvailable) {
  CreationMessages messages;
  if (!pictureLoaded) messages.texts[static_cast<std::size_t>(messages.count++)] = kBitmapLoadFailText;
  if (!pictureAvailable) messages.texts[static_cast<std::size_t>(messages.count++)] = kBitmapLoadErrorText;
  // Marker, selected point, request queue and window size are not touched by this reset. Clearing
  // labelsReady_ makes the next BeginRepaint fetch the label positions again.
  list_ = OptionListState{};
  probePosition_ = 0;
  highlightedArtery_ = -1;
  highlightValue_ = 0;
  compressed_ = {};
  hint_ = {};
  labelsReady_ = false;
  // Start with the model's classes rather than "Missing" communicating
  // arteries until the first periodic refresh.
  RefreshPathologyClasses();
  return messages;
}

DisplayActions AnatomyDisplayState::SetShown(bool shown) {
  if (!shown) {
    shown_ = false;
    return {};
  }
  return BecomeShown();
}

// Only the change from hidden to shown can move the marker; a call while already shown does
// nothing. SnapMarker may also leave an animation text for the next ProcessRequests.
DisplayActions AnatomyDisplayState::BecomeShown() {
  const bool wasShown = shown_;
  shown_ = true;
  if (wasShown) return {};
  // The first showing keeps the probe where the program starts it; coming
  // back later (from the 3D window) snaps the marker to its nearest point.
  if (!shownBefore_) {
    shownBefore_ = true;
    return {};
  }
  return SnapMarker();
}

// Refuses a paint that starts while another is under way. The caller must call EndRepaint after a
// true result, or every later paint is refused, and must not call it after a false one, as that
// would end the outer paint.
bool AnatomyDisplayState::BeginRepaint() {
  if (painting_) return false;
  painting_ = true;
  if (!labelsReady_) {
    const auto labels = ArteryLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) labelPositions_[i] = labels[i].position;
    labelsReady_ = true;
  }
  return true;
}

void AnatomyDisplayState::EndRepaint() {
  painting_ = false;
  painted_ = true;
}

// A full redraw also needs the window refitted; that part is only noted here and is delivered by
// the next ProcessRequests.
DisplayActions AnatomyDisplayState::RefreshPicture(bool fullRedraw) {
  if (fullRedraw) fullRedrawPending_ = true;
  DisplayActions a;
  a.repaint = true;
  return a;
}

// ---------------------------------------------------------------------------
// [SECTION] Requests and the main step

void AnatomyDisplayState::PostRequest(int code, int value) {
  // A full queue drops the new request without notice; those already waiting keep their places.
  if (requestCount_ >= kRequestQueueCapacity) return;
  requests_[static_cast<std::size_t>(requestCount_++)] = {code, value};
}

ProcessResult AnatomyDisplayState::ProcessRequests() {
  ProcessResult result;
  std::optional<Request> request;
  if (requestCount_ > 0) {
    request = requests_[0];
    // Moves the waiting requests one place forward so that they are served in the order posted.
    // std::copy allows this overlap because the destination starts before the source.
    std::copy(requests_.begin() + 1, requests_.begin() + requestCount_, requests_.begin());
    --requestCount_;
  }
  // 8 calls out of every 16.
  if ((callCounter_ & 8u) != 0) result.actions.Merge(RefreshPathologyClasses());
  ++callCounter_;
  if (fullRedrawPending_) {
    fullRedrawPending_ = false;
    result.actions.refit = true;
    result.actions.repaint = true;
  }
  if (request) result.actions.Merge(Act(*request));
  // Taken last, so that a text set by the request just handled, for instance when showing the
  // window snaps the marker, goes out with the same result.
  result.animation = TakeAnimationRequest();
  return result;
}

DisplayActions AnatomyDisplayState::Act(Request request) {
  DisplayActions a;
  switch (request.code) {
    case kRequestHide:
      shown_ = false;
      a.hide = true;
      break;
    case kRequestRefreshList:
      // Brings the real window in line with shown_: a hidden one is told to hide again rather than
      // being brought up by a refresh.
      a.refit = true;
      if (shown_) {
        a.repaint = true;
        a.show = true;
      } else {
        a.hide = true;
      }
      break;
    case kRequestAngle:
    case kRequestAngleReset: {
      // The angle is kept as its cosine, so its sign is lost: 30 and -30 degrees compare equal and
      // cause no redraw. The reset stands for an angle of 0, for which Beam draws nothing.
      const float cosine = request.code == kRequestAngleReset
                               ? 1.0f
                               : static_cast<float>(std::cos(request.value * kRadiansPerDegree));
      a.redrawProbe = cosine != drawnAngleCosine_;
      drawnAngleCosine_ = cosine;
      break;
    }
    // The request code is itself the new size in percent. Choosing a size also brings the window
    // up, with the same marker snapping as any other return.
    case 100:
    case 150:
    case 200:
      a.Merge(BecomeShown());
      sizePercent_ = request.code;
      a.refit = true;
      a.repaint = true;
      a.show = true;
      break;
    default:
      break;
  }
  return a;
}

// Hands the text out once; a second call before the next marker move gets an empty one.
AnimationText AnatomyDisplayState::TakeAnimationRequest() {
  AnimationText out = animation_;
  animation_ = AnimationText{};
  return out;
}

// Translates each artery's lesion value into the row of its option list and asks for a repaint
// only if a row changed. Without a model the old classes stay.
DisplayActions AnatomyDisplayState::RefreshPathologyClasses() {
  DisplayActions a;
  if (model_ == nullptr) return a;
  for (std::size_t i = 0; i < kDisplayArteryCodes.size(); ++i) {
    const int code = kDisplayArteryCodes[i];
    const ArteryKind kind = *ArteryKindOfCode(code);
    const OptionListTable& table = OptionListOf(kind);
    int value = model_->GetLesionValue(PathologyEventCode(code));
    int index = 0;
    switch (kind) {
      case ArteryKind::kAcoa:
      case ArteryKind::kPcoa:
      case ArteryKind::kVertebral:
        // The model value is the option's index.
        index = std::clamp(value, 0, table.optionCount - 1);
        break;
      default: {
        // The unfolding has to come before the search: a chosen 80 % is stored as 75, and the
        // grades in the table are the unfolded ones.
        if (kind == ArteryKind::kIca) value = UnfoldIcaGrade(value);
        // The first option whose value is not smaller; the last beyond them.
        index = table.optionCount - 1;
        for (int k = 0; k < table.optionCount; ++k) {
          if (table.values[static_cast<std::size_t>(k)] >= value) {
            index = k;
            break;
          }
        }
        break;
      }
    }
    if (classes_[i] != index) {
      classes_[i] = index;
      a.repaint = true;
    }
  }
  return a;
}

// Passes on the model's answer, and false without a model; refreshing the instrument is left to
// the caller.
bool AnatomyDisplayState::RefreshInstrumentOnAnatomyChange() {
  return model_ != nullptr && model_->TakePathologyChanged();
}

// The cosine is held as a float, so the angle computed back can lie a hair off the whole number;
// rounding restores it. The result is between 0 and 180, and a request of -30 reads as 30.
int AnatomyDisplayState::DrawnAngleDegrees() const {
  const double radians = std::acos(std::clamp(static_cast<double>(drawnAngleCosine_), -1.0, 1.0));
  return static_cast<int>(std::lround(radians / kRadiansPerDegree));
}

// Builds the line drawn from the probe's side through the marker so that it meets the vessel at
// the drawn angle. The probe's own place is not moved; it serves to choose the most fitting of the
// possible lines. With an angle of 0 only the degrees, probe and through fields are set here.
InsonationBeam AnatomyDisplayState::Beam() const {
  InsonationBeam beam;
  beam.degrees = DrawnAngleDegrees();
  beam.shown = beam.degrees != 0;
  beam.probe = ProbePositionPoint(probePosition_);
  beam.through = marker_;
  if (!beam.shown) return beam;

  // The vessel at the marker: the picked point's own vessel, else the nearest.
  float best = std::numeric_limits<float>::max();
  // A horizontal axis stands in if no centre line has a segment of any length.
  PicturePoint v{1.0f, 0.0f};
  // Taking the point's own vessel matters where vessels run close together or cross, as the
  // nearest segment could then belong to another one. After ResetSelections there is no point, and
  // all lines are searched.
  if (selectedPoint_ >= 0) {
    NearestDirection(CentreLine(PlacementOfLabelledPoint(selectedPoint_).vessel), marker_, best, v);
  } else {
    for (const VesselCentreLine& line : CentreLines()) NearestDirection(line, marker_, best, v);
  }

  // Of the four ways back from the marker at the drawn angle to the vessel's
  // axis, the one that swings the probe least.
  const PicturePoint m = marker_;
  const float length = std::max(kMinBeamLength, Distance(beam.probe, m));
  const double theta = beam.degrees * kRadiansPerDegree;
  float nearest = std::numeric_limits<float>::max();
  PicturePoint back{};
  // With the vessel along (1, 0), an angle of 60, the marker at (100, 100) and the probe at (130,
  // 60), the length is 50. The four ends are about (125, 143), (125, 57), (75, 57) and (75, 143).
  // The second lies some 6 pixels from the probe and wins.
  for (const float axisSign : {1.0f, -1.0f}) {
    const PicturePoint d{v.x * axisSign, v.y * axisSign};
    for (const double turn : {theta, -theta}) {
      const float c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
      const PicturePoint t{d.x * c - d.y * s, d.x * s + d.y * c};
      const PicturePoint from{m.x + t.x * length, m.y + t.y * length};
      const float swing = Distance(from, beam.probe);
      if (swing < nearest) {
        nearest = swing;
        back = t;
        // The axis is stored with the sign used for the winning line, so that the angle between it
        // and the way back is the drawn angle and not its supplement.
        beam.axis = d;
      }
    }
  }
  // Both ends are shortened along the line instead of being clamped by coordinate, which would
  // bend the beam and change its angle.
  const float reachBack = std::min(length, ReachInsidePicture(m, back));
  const PicturePoint on{-back.x, -back.y};
  const float reachOn = std::min({kBeamOvershoot * length, kBeamOvershootMax, ReachInsidePicture(m, on)});
  beam.from = {m.x + back.x * reachBack, m.y + back.y * reachBack};
  beam.to = {m.x + on.x * reachOn, m.y + on.y * reachOn};
  return beam;
}

// ---------------------------------------------------------------------------
// [SECTION] Marker stepping

DisplayActions AnatomyDisplayState::DepthStepped(int direction) {
  DisplayActions a;
  const float s = direction > 0 ? 1.0f : -1.0f;
  const PicturePoint probe = ProbePositionPoint(probePosition_);
  const PicturePoint start = marker_;
  // Scaled by 6 so that 10/6 of a pixel becomes 10. From a distance of 50 this is 300, and the
  // outward factor is 310 / 300, which leads to 51.67. The same factor is used for each move, so
  // later moves are slightly longer. At 10 or less an inward step would reach or pass the probe,
  // so the factor stays 1.
  const float d6 = 6.0f * Distance(probe, start);
  // The distance from the probe changes by 10/6 picture pixels a step.
  const float factor = d6 > 10.0f ? (d6 + 10.0f * s) / d6 : 1.0f;
  PicturePoint m = start;
  for (int move = 0; move < kMaxMarkerMoves; ++move) {
    m.x = std::clamp(probe.x + (m.x - probe.x) * factor, kMarkerInset, kPictureWidth - kMarkerInset);
    m.y = std::clamp(probe.y + (m.y - probe.y) * factor, kMarkerInset, kPictureHeight - kMarkerInset);
    const int point = NearestLabelledPoint(m);
    // A step that still ends nearest to the current point, or at one without a usable text, does
    // not end the walk; the next move starts from the position reached.
    if (point < 0 || point == selectedPoint_) continue;
    const AnimationText text = LookUpAnimation(point, AnimationLookUp::kCurrentWindow, probePosition_);
    if (text.length < kMinRequestChars) continue;
    selectedPoint_ = point;
    marker_ = LabelledPointPosition(point);
    animation_ = text;
    a.redrawProbe = true;
    return a;
  }
  marker_ = start;
  return a;
}

// Unlike DepthStepped this accepts the point already selected, so coming back to the picture
// issues its animation again. If the nearest point has no usable text for the current probe
// position, the marker stays where it is.
DisplayActions AnatomyDisplayState::SnapMarker() {
  DisplayActions a;
  const int point = NearestLabelledPoint(marker_);
  if (point < 0) return a;
  const AnimationText text = LookUpAnimation(point, AnimationLookUp::kCurrentWindow, probePosition_);
  if (text.length < kMinRequestChars) return a;
  selectedPoint_ = point;
  marker_ = LabelledPointPosition(point);
  animation_ = text;
  a.redrawProbe = true;
  return a;
}

// ---------------------------------------------------------------------------
// [SECTION] Anatomy words, compression, menu

DisplayActions AnatomyDisplayState::SetOverlayFlag(int flag) {
  DisplayActions a;
  const int f = flag != 0 ? 1 : 0;
  if (f != overlay_) {
    overlay_ = f;
    a.repaint = true;
  }
  return a;
}

// Mode 0 compresses, 1 releases and 2 toggles. Any other mode keeps the state, yet its event is
// still posted. A side other than 0 counts as side 1.
DisplayActions AnatomyDisplayState::CompressCarotid(int side, int mode) {
  const int s = side == 0 ? 0 : 1;
  bool on = compressed_[static_cast<std::size_t>(s)];
  if (mode == 0) on = true;
  if (mode == 1) on = false;
  if (mode == 2) on = !on;
  return ApplyCompression(s, on);
}

// The questions come up only when a free side is to be compressed; releasing never asks. The side
// must be 0 or 1, since 1 - s indexes the other one.
DisplayActions AnatomyDisplayState::ApplyCompression(int side, bool on) {
  const std::size_t s = static_cast<std::size_t>(side);
  if (on && !compressed_[s]) {
    const auto ask = [this](std::string_view text) {
      return questions_ != nullptr && questions_->AskYesNo(kMalpracticeCaption, text);
    };
    // A No here turns the wish off, and the condition below then skips the second question. That
    // one is asked if either MCA shows anything but its first option, whichever side is
    // compressed.
    if (compressed_[1 - s] && !ask(kBothSidesQuestion)) on = false;
    if (on && (PathologyClass(34) > 0 || PathologyClass(35) > 0) && !ask(kVasospasmQuestion)) on = false;
  }
  // A refused compression runs through here as well: it posts the off event and asks for the
  // controls to be refreshed, so that they can show the state held here.
  compressed_[s] = on;
  if (side == 0) {
    Post(on ? kCompressLeftOnEvent : kCompressLeftOffEvent, 0);
  } else {
    Post(on ? kCompressRightOnEvent : kCompressRightOffEvent, 0);
  }
  DisplayActions a;
  a.refreshControls = true;
  a.repaint = true;
  return a;
}

// A position outside the table becomes 0. The marker keeps its place; choosing the matching point
// is up to the caller.
DisplayActions AnatomyDisplayState::SetProbePosition(int position) {
  DisplayActions a;
  const int p = position >= 0 && position < kProbePositionCount ? position : 0;
  if (p != probePosition_) {
    probePosition_ = p;
    a.redrawProbe = true;
  }
  return a;
}

DisplayActions AnatomyDisplayState::HighlightSegment(int code, int value) {
  highlightedArtery_ = code;
  highlightValue_ = value;
  DisplayActions a;
  a.repaint = true;
  return a;
}

// The marker stays where it is but no longer belongs to a point: Beam then looks for the nearest
// vessel, and the next DepthStepped may take any point with a usable text.
DisplayActions AnatomyDisplayState::ResetSelections() {
  highlightedArtery_ = -1;
  highlightValue_ = 0;
  list_.open = false;
  list_.hovered = -1;
  selectedPoint_ = -1;
  DisplayActions a;
  a.repaint = true;
  return a;
}

DisplayActions AnatomyDisplayState::HidePathologyPictures(bool hide) {
  picturesHidden_ = hide;
  // The larger sizes are offered only with the pathology pictures.
  if (hide && sizePercent_ != 100) sizePercent_ = 100;
  DisplayActions a;
  if (hide && !hint_.empty()) {
    // HintAt gives no hints while the pictures are hidden, so one still on display is cleared at
    // once and not only at the next mouse move.
    hint_ = {};
    a.redrawHint = true;
  }
  // The height margin differs between hidden and shown pictures, so the window needs refitting
  // even if the size in percent stays the same.
  a.refit = true;
  a.repaint = true;
  return a;
}

DisplayActions AnatomyDisplayState::TogglePathologyList() {
  pathologyList_ = !pathologyList_;
  DisplayActions a;
  a.repaint = true;
  return a;
}

DisplayActions AnatomyDisplayState::ToggleArteryLabels() {
  arteryLabels_ = !arteryLabels_;
  DisplayActions a;
  a.repaint = true;
  return a;
}

// ---------------------------------------------------------------------------
// [SECTION] Mouse

DisplayActions AnatomyDisplayState::RightClick(int x, int y) {
  DisplayActions a;
  const PicturePixel p = ToPicture(x, y);
  if (!InsidePicture(p)) return a;
  const int spot = NearestHotSpot(p.x, p.y);
  if (spot < 0) return a;
  const int code = HotSpots()[static_cast<std::size_t>(spot)].code;
  const std::optional<ArteryKind> kind = ArteryKindOfCode(code);
  if (!kind) return a;
  const OptionListTable& table = OptionListOf(*kind);
  highlightedArtery_ = code;
  list_.open = true;
  list_.arteryCode = code;
  list_.optionCount = table.optionCount;
  list_.rowHeight = table.rowHeight;
  // The list opens in the half opposite the click, so that it does not cover the artery it belongs
  // to.
  list_.x = p.x <= kPictureWidth / 2 ? kOptionListRightX : kOptionListLeftX;
  list_.hovered = -1;
  // An artery without a class gives -1, which is shown as the first option.
  list_.current = std::max(0, PathologyClass(code));
  a.repaint = true;
  return a;
}

DisplayActions AnatomyDisplayState::MouseMove(int x, int y) {
  DisplayActions a;
  const PicturePixel p = ToPicture(x, y);
  // The open list lies over the picture: while the pointer is on it, the hint for what is
  // underneath is not looked up.
  if (list_.open && OverOptionList(p)) {
    const int row = OptionRowAt(p);
    if (row != list_.hovered) {
      list_.hovered = row;
      a.redrawList = true;
    }
    return a;
  }
  const std::string_view hint = HintAt(p);
  if (hint != hint_) {
    hint_ = hint;
    a.redrawHint = true;
  }
  return a;
}

// Tests the targets in a fixed order, and the first one hit takes the click: the open list, a
// probe position, a labelled point, a compression button. A click beside the list leaves it open.
DisplayActions AnatomyDisplayState::LeftClick(int x, int y, bool insonationWindowShown) {
  DisplayActions a;
  const PicturePixel p = ToPicture(x, y);

  if (list_.open && OverOptionList(p)) {
    list_.hovered = OptionRowAt(p);
    // The kind has a value here because RightClick opens the list only for codes that have one.
    const OptionListTable& table = OptionListOf(*ArteryKindOfCode(list_.arteryCode));
    // The heading and rows past the list count as the first option.
    const int option = list_.hovered >= 0 && list_.hovered < table.optionCount ? list_.hovered : 0;
    // The event carries the option's value, not its row: row 5 of the ICA list for code 28 is
    // posted as code 18 with value 80. The class shown follows only when a later refresh reads it
    // back from the model.
    Post(PathologyEventCode(list_.arteryCode), table.values[static_cast<std::size_t>(option)]);
    list_.open = false;
    a.repaint = true;
    return a;
  }

  bool picked = false;
  // Tested ahead of InsidePicture, so a probe position can be hit wherever NearestProbePosition
  // accepts the pixel.
  if (const int position = NearestProbePosition(p.x, p.y); position >= 0) {
    a.Merge(SetProbePosition(position));
    // The result is ignored on purpose of the flow: the probe has been chosen even when its point
    // has no usable text.
    PickPoint(ProbePositionVesselPoint(position), a);
    picked = true;
  } else if (InsidePicture(p)) {
    if (const int point = NearestLabelledPoint(ToPoint(p)); point >= 0) {
      // A point without a request does nothing.
      if (!PickPoint(point, a)) return a;
      picked = true;
    } else if (const int side = CompressionButtonAt(p.x, p.y); side >= 0) {
      return ApplyCompression(side, !compressed_[static_cast<std::size_t>(side)]);
    }
  }
  if (picked && !insonationWindowShown) a.Merge(SetOverlayFlag(1));
  return a;
}

// Selects a point through the window that suits it and may therefore change the probe position,
// whereas DepthStepped and SnapMarker look the text up for the current one. On false neither the
// state nor the actions have been touched.
bool AnatomyDisplayState::PickPoint(int point, DisplayActions& actions) {
  const AnimationText text = LookUpAnimation(point, AnimationLookUp::kOwnWindow, probePosition_);
  if (text.length < kMinRequestChars) return false;
  selectedPoint_ = point;
  marker_ = LabelledPointPosition(point);
  animation_ = text;
  // " _ani" then the selector.
  const int position = ProbePositionOfSelector(text.text[5]);
  if (position >= 0) actions.Merge(SetProbePosition(position));
  actions.redrawProbe = true;
  return true;
}

// Asks for the probe first, then the compression buttons, then the artery spots, so the smaller
// targets are not hidden by a spot nearby. An empty hint means there is nothing to tell.
std::string_view AnatomyDisplayState::HintAt(PicturePixel p) const {
  if (picturesHidden_ || !InsidePicture(p)) return {};
  if (const int position = NearestProbePosition(p.x, p.y); position >= 0) {
    return kProbeHints[static_cast<std::size_t>(position)];
  }
  if (CompressionButtonAt(p.x, p.y) >= 0) return kCompressHint;
  if (const int spot = NearestHotSpot(p.x, p.y); spot >= 0) {
    const std::optional<ArteryKind> kind = ArteryKindOfCode(HotSpots()[static_cast<std::size_t>(spot)].code);
    if (kind) return OptionListOf(*kind).hint;
  }
  return {};
}

// ---------------------------------------------------------------------------
// [SECTION] Geometry and helpers

PicturePixel AnatomyDisplayState::ToPicture(int clientX, int clientY) const {
  return {FloorDiv((clientX - kPictureLeft) * 100, sizePercent_),
          FloorDiv((clientY - kPictureTop) * 100, sizePercent_)};
}

// Only the picture grows with the size; the margin is added unscaled.
int AnatomyDisplayState::WindowWidth() const {
  return kPictureWidth * sizePercent_ / 100 + kWindowMarginWidth;
}

int AnatomyDisplayState::WindowHeight() const {
  return kPictureHeight * sizePercent_ / 100 +
         (picturesHidden_ ? kWindowMarginHeightPicturesHidden : kWindowMarginHeight);
}

// Right and bottom are the last pixels inside, hence the - 1. The extra row is the heading: the
// MCA's 8 options at 24 pixels take 9 * 24 = 216, so the list ends 215 below its top.
PictureRect AnatomyDisplayState::OptionListRect() const {
  return {list_.x, kOptionListTop, list_.x + kOptionListWidth - 1,
          kOptionListTop + (list_.optionCount + 1) * list_.rowHeight - 1};
}

bool AnatomyDisplayState::OverOptionList(PicturePixel p) const {
  return list_.rowHeight > 0 && OptionListRect().Contains(p.x, p.y);
}

// The heading is row -1 and the first option row 0. With rows of 24 pixels, 0 to 23 below the top
// give -1, 24 to 47 give 0, and 215 gives 7. The lower bound of 1 avoids a division by zero while
// no list has set a row height.
int AnatomyDisplayState::OptionRowAt(PicturePixel p) const {
  return (p.y - kOptionListTop) / std::max(1, list_.rowHeight) - 1;
}

// The index found here is also the artery's place in classes_, as RefreshPathologyClasses fills
// that in the same order.
int AnatomyDisplayState::ClassIndex(int arteryCode) const {
  for (std::size_t i = 0; i < kDisplayArteryCodes.size(); ++i) {
    if (kDisplayArteryCodes[i] == arteryCode) return static_cast<int>(i);
  }
  return -1;
}

// Gives -1 for a code that is not displayed, so callers have to tell it from row 0, the first
// option.
int AnatomyDisplayState::PathologyClass(int arteryCode) const {
  const int i = ClassIndex(arteryCode);
  return i < 0 ? -1 : classes_[static_cast<std::size_t>(i)];
}

void AnatomyDisplayState::Post(int code, int value) {
  if (model_ != nullptr) model_->QueuePathology(code, value);
}

}  // namespace sonavi::anatomy
