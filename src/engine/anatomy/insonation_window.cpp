/*
 * Runs the window that shows the probe, from its controls to its mouse drags. Button, combo box,
 * mouse and command-word input changes the one InsonationState; the change is then set up or
 * re-insonated, which redoes the hit test and adds to report_. Nothing is drawn here: drawing and
 * window work is left as flags in requests_, which TakeRequests hands over and clears. TakeReport
 * is the regular step that drives deferred work: held-back drags, pending aims and, while no
 * report is waiting, the idle work. Start must come before the settings or colour depth matter,
 * and Show or Place before the view origin is laid out.
 */
#include "anatomy/insonation_window.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "anatomy/insonation_drawing.h"
#include "base/tokeniser.h"

// [SECTION] start
// [SECTION] context operations
// [SECTION] command words
// [SECTION] approach set-up and requests
// [SECTION] controls
// [SECTION] idle work and resizing
// [SECTION] mouse drags
// [SECTION] projection

namespace sonavi::anatomy {

namespace {

constexpr std::string_view kReportClose = "close";
constexpr std::string_view kReportHelpPage = "h_tour_1.htm";
constexpr std::string_view kReportDepthPlus = "depth+";
constexpr std::string_view kReportDepthMinus = "depth-";
constexpr std::string_view kReportDirtOn = "dirt+";
constexpr std::string_view kReportDirtOff = "dirt-";
constexpr std::string_view kReportStereoOn = "3don";
constexpr std::string_view kReportStereoOff = "3doff";

// The '=' belongs to the key. The same constants serve reading in Start and writing through Save,
// so a changed key loses the value stored under the old one.
constexpr std::string_view kKeyRedLeft = "redleft=";
constexpr std::string_view kKeyAnaglyph = "anaglyph=";
constexpr std::string_view kKeyWidth = "animadx=";
constexpr std::string_view kKeyHeight = "animady=";

// Matches anywhere in the text, not whole words, so a keyword may carry other characters around
// the word looked for.
bool Contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] start

InsonationWindow::InsonationWindow() {
  // Gives the state a valid vessel set and beam axis before Start has run.
  BuildVesselSet(VesselSetKind::kTranstemporal, state_.vessels);
  UpdateProbeAxis(state_);
}

// settings may be null, in which case the defaults hold and nothing is saved. The pointer is kept
// for later saves, so the store must outlive its use by the window.
void InsonationWindow::Start(sim::SettingsStore* settings, int colourBitsPerPixel) {
  settings_ = settings;
  ResetHitRecords(state_);

  int redLeft = 0, anaglyph = 0;
  int width = kDefaultWindowWidth, height = kDefaultWindowHeight;
  if (settings_ != nullptr) {
    settings_->ReadInt(kKeyRedLeft, redLeft);
    settings_->ReadInt(kKeyAnaglyph, anaglyph);
    settings_->ReadInt(kKeyWidth, width);
    settings_->ReadInt(kKeyHeight, height);
  }
  redLeft_ = redLeft > 0;
  colourBits_ = colourBitsPerPixel;
  // Below 15 bits the anaglyph colours cannot be shown at all.
  stereo_ = colourBitsPerPixel >= 15 && anaglyph >= 1;
  requests_.stereoChanged = true;
  // Limits what was stored before it becomes the window size: a stored width of 300 opens as 400,
  // a height of 700 as 640.
  rememberedWidth_ = std::clamp(width, 400, 640);
  rememberedHeight_ = std::clamp(height, 240, 640);
  clientWidth_ = rememberedWidth_;
  clientHeight_ = rememberedHeight_;

  // Flags, approach, side and group must describe the same view, since later code reads them
  // separately. A zero flag word is the left temporal approach, which belongs to group 0.
  state_.flags = 0;
  state_.approach = Approach::kTemporal;
  state_.right = false;
  state_.group = 0;
  state_.probe = ProbeState{};
  UpdateProbeAxis(state_);
  BuildVesselSet(VesselSetKind::kTranstemporal, state_.vessels);
}

// ---------------------------------------------------------------------------
// [SECTION] context operations

std::string_view InsonationWindow::TakeReport() {
  // Each call grants one acted-on mouse move. The cap only keeps the counter from growing without
  // end while no drag uses it up.
  if (mouseMovePermit_ < 1000000) ++mouseMovePermit_;
  // A move the permit refused is acted on now, so the probe ends where the
  // mouse did.
  if (dragPending_ && drag_ != DragMode::kNone) {
    mouseMovePermit_ = 0;
    dragPending_ = false;
    ActOnDrag(lastMouseX_, lastMouseY_);
  }
  // Aiming comes before the test for an empty report, so a report made by the aim goes out in this
  // same call.
  ApplyAim(AdvanceTargetRequest(state_, report_));
  // The view points into report_, which is not cleared here. As long as it holds text, the idle
  // work below waits.
  if (!report_.Empty()) return report_.View();
  RunIdleWork();
  return {};
}

// Hiding leaves probe, approach and report as they are. Showing sets everything up again, because
// the size or flags may have changed meanwhile.
void InsonationWindow::Show(bool show) {
  if (!show) {
    requests_.hide = true;
    shown_ = false;
    return;
  }
  requests_.show = true;
  SetUpApproach();
  Reinsonate();
  shown_ = true;
}

void InsonationWindow::Place(int x, int y) {
  requests_.place = true;
  requests_.placeX = x;
  requests_.placeY = y;
  requests_.placeWidth = rememberedWidth_;
  requests_.placeHeight = rememberedHeight_;
  // The request carries the remembered width, but the layout uses no more than kMaxClientWidth.
  clientWidth_ = std::min(rememberedWidth_, kMaxClientWidth);
  clientHeight_ = rememberedHeight_;
  SetUpApproach();
}

// The probe moved or the depth changed: draw it and report anew.
void InsonationWindow::Reinsonate() {
  // The axis comes first, because the hit test follows the beam direction derived from tilt and
  // skin position. The pending redraw is dropped since drawProbe already covers it.
  UpdateProbeAxis(state_);
  requests_.drawProbe = true;
  redrawRequested_ = false;
  ReportInsonation(state_, FindInsonatedVessels(state_), report_);
}

// Success and failure both ask for a redraw, which RunIdleWork carries out. Only success clears
// the manual mark, so a failed aim leaves the probe counted as adjusted by hand.
void InsonationWindow::ApplyAim(AimResult result) {
  if (result == AimResult::kNotAimed) return;
  redrawRequested_ = true;
  if (result == AimResult::kSucceeded) manualAdjustment_ = false;
}

// ---------------------------------------------------------------------------
// [SECTION] command words

void InsonationWindow::ExecuteWindowCommand(std::string_view text) {
  // Works on a bounded copy: text beyond kCommandWorkBufferSize - 1 characters is cut off. The
  // tests below are not exclusive, so one keyword can trigger several of them, and tokens take
  // effect in order.
  std::array<char, kCommandWorkBufferSize> work{};
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kCommandWorkBufferSize - 1));
  std::copy_n(text.data(), n, work.data());
  const std::string_view list(work.data(), n);

  for (int k = 0; k < kWindowTokenLimit; ++k) {
    const base::Token token = base::Tokenise(k, list);
    const std::string_view word = token.keyword;
    const int value = token.value;
    // Ends the whole command. Tokens after it are ignored, while changes made by earlier tokens
    // stay and only their report text goes.
    if (Contains(word, "flush")) {
      report_.Clear();
      return;
    }
    // The value is in tenths of a millimetre, so 500 means 50 mm. The rest of the command is not
    // read.
    if (Contains(word, "dep")) {
      state_.probe.depth = value;
      Reinsonate();
      return;
    }
    if (Contains(word, "threed")) {
      requests_.bringToFront = true;
      SetStereo(value != 0);
    }
    if (Contains(word, "beep")) requests_.centreOnOwner = true;
    if (Contains(word, "initt") && value == 1) {
      requests_.bringToFront = true;
      SetFlagsAndSetUp(WithApproach(WithSide(state_.flags, false), Approach::kTemporal));
    }
    if (Contains(word, "view") && value >= 1 && value <= 4) {
      requests_.bringToFront = true;
      unsigned flags = state_.flags;
      switch (value) {
        case 1:
          flags = WithApproach(WithSide(flags, false), Approach::kTempPariet);
          break;
        // Keeps the side bit, unlike the other views, because Suboccipital has no side of its own;
        // the side chosen before is still there on leaving it.
        case 2:
          flags = WithApproach(flags, Approach::kSuboccipital);
          break;
        case 3:
          flags = WithApproach(WithSide(flags, false), Approach::kOrbital);
          break;
        default:
          flags = WithApproach(WithSide(flags, false), Approach::kExtracranial);
          break;
      }
      SetFlagsAndSetUp(flags);
    }
    // 1 means right and any other value left. This also leaves any other approach for the temporal
    // family, as Temporal or Temp-Pariet depending on its last use.
    if (Contains(word, "side")) {
      requests_.bringToFront = true;
      SetFlagsAndSetUp(WithTemporalFamily(WithSide(state_.flags, value == 1)));
    }
    // Puts the probe at a horizontal skin position in model units on the line py = 0; values
    // outside -100 .. 50 are ignored. Tilt and depth stay.
    if (Contains(word, "wtemp") && value >= -100 && value <= 50) {
      state_.probe.px = static_cast<float>(value);
      state_.probe.py = 0.0f;
      Reinsonate();
    }
    // Only records the target; the aim itself follows from TakeReport when the countdown runs out.
    if (Contains(word, "*")) RequestTarget(state_, word, value, report_);
    if (!token.more) break;
  }
}

// ---------------------------------------------------------------------------
// [SECTION] approach set-up and requests

void InsonationWindow::SetFlagsAndSetUp(unsigned flags) {
  state_.flags = flags;
  SetUpApproach();
  requests_.refreshControls = true;
}

// Rebuilds all that depends on approach, side, stereo or client size, then reports. Callers change
// flags or sizes first and call this afterwards. The order matters: crop and picture size feed the
// layout, the layout gives the origin, and probe and view must be in place before the axis and the
// hit test.
void InsonationWindow::SetUpApproach() {
  InsonationState& s = state_;
  const Approach a = DecodeApproach(s.flags);
  s.approach = a;
  s.right = DecodeRightSide(s.flags);
  const int group = ApproachGroup(a);

  crop_ = ComputeCropOffsets(a, clientWidth_, clientHeight_);
  parallax_ = 0.04f;
  depthOffset_ = -180.0f;
  BuildVesselSet(VesselSetOf(a), s.vessels);

  s.view = ApproachViewAngles(a);
  // Loading may change the picture's size, so it precedes the layout. Without a source, the size
  // last given to SetPictureSize is used.
  if (pictureSource_ != nullptr) {
    const PictureSizeResult loaded = pictureSource_->LoadPicture(a, s.right, stereo_, redLeft_);
    SetPictureSize(a, loaded.width, loaded.height);
  }
  const PictureSize& picture = pictureSizes_[static_cast<std::size_t>(a)];
  layout_ = LayOutApproach(a, s.right, picture.width, picture.height, crop_, clientWidth_, clientHeight_);
  parallax_ = ParallaxFactor(a);
  s.x0 = layout_.x0;
  s.y0 = layout_.y0;
  s.probeY = layout_.probeY;

  // Each approach group keeps its own probe; the loaded depth goes out with
  // the next report so that the instrument follows.
  if (group != s.group) {
    // The outgoing probe is stored before the other is loaded: going from Temporal to Orbital
    // writes slot 0 and reads slot 1. Temporal and Temp-Pariet share slot 0, so switching between
    // them leaves the probe where it is.
    s.memory[static_cast<std::size_t>(s.group)] = s.probe;
    s.probe = s.memory[static_cast<std::size_t>(group)];
    s.depthToReport = s.probe.depth;
    s.group = group;
  }

  // Remembers which flags the present set-up belongs to, so that callers can skip a costly set-up
  // when the flag word has not changed.
  setUpFlags_ = s.flags;
  UpdateProbeAxis(s);
  requests_.fullRedraw = true;
  redrawRequested_ = false;
  ReportInsonation(s, FindInsonatedVessels(s), report_);
  requests_.refreshControls = true;
}

void InsonationWindow::SetPictureSize(Approach a, int width, int height) {
  PictureSize& picture = pictureSizes_[static_cast<std::size_t>(a)];
  // Negative sizes become zero, so the layout never sees them.
  picture.width = std::max(width, 0);
  picture.height = std::max(height, 0);
}

void InsonationWindow::RequestApproach(char c) {
  // The lowest bit of the character gives the side and the rest the approach. '3' is 0x33: the low
  // bit means right, and 0x32 is '2', the temporal family. Likewise '5' is Orbital right and 'C'
  // Extracranial right. Other characters keep the approach and can change the side only.
  const unsigned code = static_cast<unsigned char>(c);
  const bool right = (code & 1u) != 0;
  const Approach current = DecodeApproach(state_.flags);
  // Suboccipital shows no side, so any side counts as a change.
  const bool sideChanged = current == Approach::kSuboccipital || right != DecodeRightSide(state_.flags);

  unsigned flags = state_.flags;
  switch (code & 0xFEu) {
    case '2':
      flags = WithTemporalFamily(flags);
      break;
    case '4':
      flags = WithApproach(flags, Approach::kOrbital);
      break;
    case '6':
    case 'B':
      flags = WithApproach(flags, Approach::kExtracranial);
      break;
    case '8':
      flags = WithApproach(flags, Approach::kSuboccipital);
      break;
    default:
      break;
  }
  // A request for what is already shown does nothing, so it does not restart the aiming countdown
  // either.
  if (DecodeApproach(flags) == current && !sideChanged) return;

  state_.flags = WithSide(flags, right);
  if (shown_) requests_.bringToFront = true;
  if (state_.flags != setUpFlags_) SetUpApproach();
  requests_.refreshControls = true;
  // Let the new approach be drawn before the probe aims.
  state_.target.countdown = 5;
}

// Always sets up again, since the picture is loaded according to the stereo flag. The colour
// warning is raised at most once, and only when stereo is switched on below 16 bits.
void InsonationWindow::SetStereo(bool on) {
  stereo_ = on;
  if (on && !stereoWarningShown_ && colourBits_ < 16) {
    requests_.stereoWarning = true;
    stereoWarningShown_ = true;
  }
  requests_.stereoChanged = true;
  SetUpApproach();
}

// ---------------------------------------------------------------------------
// [SECTION] controls

void InsonationWindow::NextApproachButton() {
  // Unlike the combo box, the button takes effect at once.
  state_.flags = WithApproach(state_.flags, NextApproach(CurrentApproach()));
  SetUpApproach();
  manualAdjustment_ = true;
}

void InsonationWindow::SelectComboText(std::string_view text) {
  // Only notes the choice; RunIdleWork applies it, so of several choices made before then the last
  // one counts. An unknown text clears comboKnown_, and the approach then stays as it is.
  comboChanged_ = true;
  manualAdjustment_ = true;
  comboKnown_ = true;
  if (text == "Orbital") {
    comboApproach_ = Approach::kOrbital;
  } else if (Contains(text, "Temporal")) {
    comboApproach_ = Approach::kTemporal;
  } else if (Contains(text, "Temp-Pariet")) {
    comboApproach_ = Approach::kTempPariet;
  } else if (Contains(text, "Extracranial")) {
    comboApproach_ = Approach::kExtracranial;
  } else if (Contains(text, "Suboccipital")) {
    comboApproach_ = Approach::kSuboccipital;
  } else {
    comboKnown_ = false;
  }
}

// With no side to choose under Suboccipital, the click changes no state; the controls are just
// refreshed to match it.
void InsonationWindow::SelectSide(bool right) {
  if (CurrentApproach() == Approach::kSuboccipital) {
    requests_.refreshControls = true;
    return;
  }
  state_.flags = WithSide(state_.flags, right);
  manualAdjustment_ = true;
  SetUpApproach();
  requests_.focusToWindow = true;
}

// Yes keeps stereo as it was switched on. No turns it off, stores that, and reports it to the
// instrument.
void InsonationWindow::StereoWarningAnswered(bool yes) {
  if (yes) return;
  SetStereo(false);
  Save(kKeyAnaglyph, 0);
  report_.Assign(kReportStereoOff);
}

void InsonationWindow::SetStereoCheckBox(bool on) {
  // The word is written before SetStereo, whose set-up appends its insonation report behind it.
  report_.Assign(on ? kReportStereoOn : kReportStereoOff);
  SetStereo(on);
  Save(kKeyAnaglyph, on ? 1 : 0);
}

void InsonationWindow::SetRedLeftCheckBox(bool on) {
  redLeft_ = on;
  requests_.stereoChanged = true;
  if (!stereo_) return;
  SetUpApproach();
  Save(kKeyRedLeft, on ? 1 : 0);
}

void InsonationWindow::DepthPlusButton() {
  // Sends the key word only. The depth here does not change until a "dep" command brings a new
  // value.
  report_.Append(kReportDepthPlus);
  manualAdjustment_ = true;
}

void InsonationWindow::DepthMinusButton() {
  report_.Append(kReportDepthMinus);
  manualAdjustment_ = true;
}

void InsonationWindow::HelpButton() {
  report_.Assign(kReportHelpPage);
}

void InsonationWindow::CloseBox() {
  report_.Assign(kReportClose);
}

void InsonationWindow::Save(std::string_view key, int value) {
  if (settings_ != nullptr) settings_->WriteInt(key, value);
}

// ---------------------------------------------------------------------------
// [SECTION] idle work and resizing

void InsonationWindow::RunIdleWork() {
  // Reached only through TakeReport with an empty report, so each of these steps can wait several
  // calls while reports go out.
  if (redrawRequested_) {
    requests_.drawProbe = true;
    redrawRequested_ = false;
  }
  // Reports the manual mark once per change. It stands before the combo box step, because a set-up
  // there could fill the report and hold the word back.
  if (manualAdjustment_ != lastReportedManual_ && report_.Length() < 4) {
    report_.Assign(manualAdjustment_ ? kReportDirtOn : kReportDirtOff);
    lastReportedManual_ = manualAdjustment_;
  }
  if (comboChanged_) {
    comboChanged_ = false;
    if (comboKnown_) {
      state_.flags = WithApproach(state_.flags, comboApproach_);
      if (state_.flags != setUpFlags_) SetUpApproach();
    }
  }
  // Counts idle passes since the last resize. OnResized restarts it, so a stream of size changes
  // leads to a single set-up and save once the size has settled.
  if (resizeCountdown_ > 0) {
    if (resizeCountdown_ == 1) {
      SetUpApproach();
      if (shown_ && resizedByUser_) {
        // The limits apply to the remembered size only; the client area in use keeps its real
        // size. A change not made by the user is never saved.
        rememberedWidth_ = std::clamp(clientWidth_, 128, 640);
        rememberedHeight_ = std::clamp(clientHeight_, 160, 600);
        Save(kKeyWidth, rememberedWidth_);
        Save(kKeyHeight, rememberedHeight_);
        resizedByUser_ = false;
      }
    }
    --resizeCountdown_;
  }
}

void InsonationWindow::OnResized(int clientWidth, int clientHeight, bool byUser) {
  // Asks for the window to be brought back to the greatest width and already works with that
  // width.
  if (clientWidth > kMaxClientWidth) {
    requests_.resizeWidth = kMaxClientWidth;
    clientWidth = kMaxClientWidth;
  }
  clientWidth_ = std::max(clientWidth, 0);
  clientHeight_ = std::max(clientHeight, 0);
  crop_ = ComputeCropOffsets(CurrentApproach(), clientWidth_, clientHeight_);
  // The origin moves with the crop at once, so the picture never slides under
  // the vessels; the countdown still sets up and saves the size.
  const PictureSize& picture = pictureSizes_[static_cast<std::size_t>(CurrentApproach())];
  layout_ = LayOutApproach(CurrentApproach(), state_.right, picture.width, picture.height, crop_,
                           clientWidth_, clientHeight_);
  state_.x0 = layout_.x0;
  state_.y0 = layout_.y0;
  state_.probeY = layout_.probeY;
  UpdateProbeAxis(state_);
  requests_.fullRedraw = true;
  resizeCountdown_ = kResizeSettleTicks;
  if (byUser) resizedByUser_ = true;
}

// ---------------------------------------------------------------------------
// [SECTION] mouse drags

ScreenPoint InsonationWindow::BeamScreenStep() const {
  // The same rotation and mirroring as in Project, without the origin: how far the beam moves on
  // the screen, in pixels, per millimetre of depth.
  const InsonationState& s = state_;
  float bx = s.beamX * std::cos(s.view.alpha) + s.beamZ * std::sin(s.view.alpha);
  const float by = s.beamY * std::cos(s.view.beta) + s.beamZ * std::sin(s.view.beta);
  if (s.right) bx = -bx;
  return {bx, by};
}

ScreenPoint InsonationWindow::TiltHandle() const {
  // The centre of the probe's last section, 31 beam steps out from the skin.
  const ScreenPoint step = BeamScreenStep();
  return {state_.probeScreen.x + 31.0f * step.x, state_.probeScreen.y + 31.0f * step.y};
}

ProbeHandle InsonationWindow::HandleNear(int x, int y) const {
  // The tilt handle is tested first and wins where the two overlap. It reaches 20 pixels (400 is
  // 20 squared), the move handle 40. An offset of 12 across and 16 down gives 144 + 256 = 400 and
  // still hits the tilt handle.
  const ScreenPoint tilt = TiltHandle();
  float dx = static_cast<float>(x) - tilt.x;
  float dy = static_cast<float>(y) - tilt.y;
  if (std::fabs(dx) <= 20.0f && std::fabs(dy) <= 20.0f && dx * dx + dy * dy <= 400.0f)
    return ProbeHandle::kTilt;
  const ScreenPoint move = MoveHandle();
  dx = static_cast<float>(x) - move.x;
  dy = static_cast<float>(y) - move.y;
  if (dx * dx + dy * dy <= 1600.0f) return ProbeHandle::kMove;
  return ProbeHandle::kNone;
}

DragMode InsonationWindow::BeginDrag(int x, int y) {
  lastMouseX_ = x;
  lastMouseY_ = y;
  switch (HandleNear(x, y)) {
    case ProbeHandle::kTilt:
      drag_ = DragMode::kTilt;
      dragStartA_ = state_.probe.tx;
      dragStartB_ = state_.probe.ty;
      break;
    case ProbeHandle::kMove:
      drag_ = DragMode::kMove;
      // A move starts from whole model units: a px of -15.7 starts as -15. Drags are measured from
      // these start values, not from the previous mouse point, so skipped moves lose nothing.
      dragStartA_ = static_cast<float>(TruncToInt(state_.probe.px));
      dragStartB_ = static_cast<float>(TruncToInt(state_.probe.py));
      break;
    case ProbeHandle::kNone:
      drag_ = DragMode::kNone;
      break;
  }
  dragStartX_ = x;
  dragStartY_ = y;
  return drag_;
}

bool InsonationWindow::DragTo(int x, int y) {
  if (drag_ == DragMode::kNone) return false;
  manualAdjustment_ = true;
  // Repeated events at the same point must not use up the permit. A refused move still updates the
  // last mouse point, which TakeReport uses to catch up.
  const bool moved = x != lastMouseX_ || y != lastMouseY_;
  lastMouseX_ = x;
  lastMouseY_ = y;
  // At most one acted-on move per main step.
  if (!moved) return false;
  if (mouseMovePermit_ <= 0) {
    dragPending_ = true;
    return false;
  }
  mouseMovePermit_ = 0;
  dragPending_ = false;
  ActOnDrag(x, y);
  return true;
}

void InsonationWindow::ActOnDrag(int x, int y) {
  ProbeState& p = state_.probe;
  // Mouse offsets in double: the ints may be anywhere a platform puts them.
  const double mx = static_cast<double>(x) - dragStartX_;
  const double my = static_cast<double>(y) - dragStartY_;
  if (drag_ == DragMode::kTilt) {
    // Two pixels make one unit of tilt. On the right side the picture is mirrored, so the
    // horizontal offset is subtracted. UpdateProbeAxis clamps the result.
    p.tx = static_cast<float>(state_.right ? dragStartA_ - 0.5 * mx : dragStartA_ + 0.5 * mx);
    p.ty = static_cast<float>(dragStartB_ + 0.5 * my);
  } else {
    const ProbeLimits limits = ApproachGroupLimits(state_.group);
    const float px =
        static_cast<float>(std::clamp(state_.right ? dragStartA_ - mx : dragStartA_ + mx,
                                      static_cast<double>(limits.pxMin), static_cast<double>(limits.pxMax)));
    const float py = static_cast<float>(
        std::clamp(dragStartB_ + my, static_cast<double>(limits.pyMin), static_cast<double>(limits.pyMax)));
    // The tilt follows so that the beam keeps pointing at about the same place.
    const float m = p.depth <= 400 ? 0.42f : 250.0f / static_cast<float>(p.depth);
    // The tilt must be changed before px and py are overwritten, as it needs the distance moved.
    // At depth 500 the factor is 0.5, so 10 units of movement add 5 of tilt; at 1000 it is 0.25.
    // The constant for 400 and below also avoids dividing by a zero depth. The clamped position is
    // used, so dragging on past a limit adds no tilt.
    p.tx += m * (px - p.px);
    p.ty += m * (py - p.py);
    p.px = px;
    p.py = py;
  }
  Reinsonate();
}

// ---------------------------------------------------------------------------
// [SECTION] projection

ScreenPoint InsonationWindow::Project(float x, float y, float z) const {
  // Turns a model point by the view angles and adds the origin; the right side is mirrored about
  // x0. With both angles zero and x0 at 200, x = 10 lands at 210 on the left and 190 on the right.
  const InsonationState& s = state_;
  const float sx = x * std::cos(s.view.alpha) + z * std::sin(s.view.alpha);
  const float ty = y * std::cos(s.view.beta) + z * std::sin(s.view.beta);
  return {s.right ? s.x0 - sx : s.x0 + sx, s.y0 + ty};
}

float InsonationWindow::DepthCoordinate(float x, float y, float z) const {
  // Distance along the view direction, larger being nearer to the viewer, shifted by depthOffset_.
  // With zero angles and an offset of -180, z = 200 gives 20. Side plays no part, since mirroring
  // changes only the screen x.
  const InsonationState& s = state_;
  return z * std::cos(s.view.beta) - y * std::sin(s.view.beta) - x * std::sin(s.view.alpha) + depthOffset_;
}

WindowRequests InsonationWindow::TakeRequests() {
  // Handing over resets everything, so each request is delivered once. Requests raised between two
  // calls are merged, and for values such as the placement the latest counts.
  const WindowRequests taken = requests_;
  requests_ = WindowRequests{};
  return taken;
}

}  // namespace sonavi::anatomy
