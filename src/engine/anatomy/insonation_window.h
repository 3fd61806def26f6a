#pragma once

// The 3D insonation window without its screen: the insonation state, the
// report buffer the context empties once per main step, the window's command
// words, approach requests, the controls' actions, the probe drags, the idle
// work and the projection. The Qt window paints from this state, forwards
// its events here and carries out the WindowRequests it takes after each call.
//
// [SECTION] requests to the screen side
// [SECTION] InsonationWindow

#include <array>
#include <string_view>

#include "anatomy/insonation_geometry.h"
#include "anatomy/report_buffer.h"
#include "anatomy/window_layout.h"
#include "sim/settings_store.h"

namespace sonavi::anatomy {

class InsonationPictureSource;

// ---------------------------------------------------------------------------
// [SECTION] requests to the screen side

// What the screen side is asked to do. Set by the engine, taken (and so
// cleared) by the Qt window after it forwards an event or a tick.
struct WindowRequests {
  bool show = false;
  bool hide = false;
  bool bringToFront = false;
  bool centreOnOwner = false;
  // Stereo flag or Red Left changed: check the "3D" box, show or hide the
  // "Red Left" box. The picture is recomposed by the full redraw.
  bool stereoChanged = false;
  // Stereo went on at a colour depth below 16 bits: ask the user, and call
  // SetStereo(false) unless the answer is Yes.
  bool stereoWarning = false;
  bool refreshControls = false;  // combo text, side radios (none for Suboccipital)
  bool focusToWindow = false;
  bool fullRedraw = false;  // pictures, vessels, save-under, then probe and beam
  bool drawProbe = false;   // probe and beam only
  bool place = false;       // move to placeX, placeY (negative keeps) and size
  int placeX = -1, placeY = -1, placeWidth = 0, placeHeight = 0;
  int resizeWidth = 0;  // > 0: narrow the window to this width
};

enum class DragMode { kNone, kTilt, kMove };
enum class ProbeHandle { kNone, kTilt, kMove };

inline constexpr int kWindowTokenLimit = 32;
inline constexpr int kCommandWorkBufferSize = 256;
// Ticks after a resize until the approach is set up again.
inline constexpr int kResizeSettleTicks = 10;

// Window size settings and their limits.
inline constexpr int kDefaultWindowWidth = 480;
inline constexpr int kDefaultWindowHeight = 240;

// ---------------------------------------------------------------------------
// [SECTION] InsonationWindow

class InsonationWindow {
 public:
  InsonationWindow();

  // Creation. settings may be null (defaults, nothing saved); it must outlive
  // the window. colourBitsPerPixel is the screen's colour depth.
  void Start(sim::SettingsStore* settings, int colourBitsPerPixel = 32);

  // ---- what the context calls
  // Once per main step: the report text, or empty after running the idle
  // work. The view stays valid until the buffer next changes.
  std::string_view TakeReport();
  void ClearReport() { report_.Clear(); }
  void ExecuteWindowCommand(std::string_view text);
  void Show(bool show);
  void Place(int x, int y);
  // The selector character of an animation request.
  void RequestApproach(char c);

  // ---- set-up and window events
  void SetUpApproach();
  // The size of approach a's picture as loaded (default 640 x 540).
  void SetPictureSize(Approach a, int width, int height);
  // Asked by set-up to load and compose the approach's picture(s); null:
  // the sizes set above. It must outlive the window.
  void SetPictureSource(InsonationPictureSource* source) { pictureSource_ = source; }
  // The answer to the colour-depth warning: anything but Yes switches stereo
  // off again, saves it and reports it.
  void StereoWarningAnswered(bool yes);
  // The client area was resized (byUser: by the user dragging the frame).
  void OnResized(int clientWidth, int clientHeight, bool byUser);
  void SetStereo(bool on);

  // ---- controls
  void NextApproachButton();
  void SelectComboText(std::string_view text);
  void SelectSide(bool right);
  void SetStereoCheckBox(bool on);
  void SetRedLeftCheckBox(bool on);
  void DepthPlusButton();
  void DepthMinusButton();
  void HelpButton();
  void CloseBox();

  // ---- mouse, in client-area pixels
  ProbeHandle HandleNear(int x, int y) const;
  // Left button down: starts a tilt or move drag near a handle.
  DragMode BeginDrag(int x, int y);
  // A mouse move during a drag; true when it moved the probe.
  bool DragTo(int x, int y);
  void EndDrag() {
    drag_ = DragMode::kNone;
    dragPending_ = false;
  }
  // A move that waits for the permit (acted on at the next main step).
  bool DragPending() const { return dragPending_; }

  // The probe's skin point (move handle), the far end of its body (tilt
  // handle), and the beam's screen step per millimetre.
  ScreenPoint MoveHandle() const { return state_.probeScreen; }
  ScreenPoint TiltHandle() const;
  ScreenPoint BeamScreenStep() const;

  // ---- projection of model points
  ScreenPoint Project(float x, float y, float z) const;
  // Depth coordinate for the stereo shift.
  float DepthCoordinate(float x, float y, float z) const;

  WindowRequests TakeRequests();
  const WindowRequests& PendingRequests() const { return requests_; }

  // ---- state
  const InsonationState& State() const { return state_; }
  const ReportBuffer& Report() const { return report_; }
  unsigned Flags() const { return state_.flags; }
  Approach CurrentApproach() const { return DecodeApproach(state_.flags); }
  bool RightSide() const { return DecodeRightSide(state_.flags); }
  std::string_view ComboText() const { return ApproachName(CurrentApproach()); }
  bool ManualAdjustment() const { return manualAdjustment_; }
  bool Stereo() const { return stereo_; }
  int EyeCount() const { return stereo_ ? 2 : 1; }
  bool RedLeft() const { return redLeft_; }
  bool Shown() const { return shown_; }
  DragMode Drag() const { return drag_; }
  int MouseMovePermit() const { return mouseMovePermit_; }
  CropOffsets Crop() const { return crop_; }
  const ApproachLayout& Layout() const { return layout_; }
  float Parallax() const { return parallax_; }
  float DepthOffset() const { return depthOffset_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  int RememberedWidth() const { return rememberedWidth_; }
  int RememberedHeight() const { return rememberedHeight_; }

 private:
  void Reinsonate();
  void RunIdleWork();
  void SetFlagsAndSetUp(unsigned flags);
  void ApplyAim(AimResult result);
  void Save(std::string_view key, int value);
  void ActOnDrag(int x, int y);

  InsonationState state_;
  ReportBuffer report_;
  WindowRequests requests_;
  sim::SettingsStore* settings_ = nullptr;

  unsigned setUpFlags_ = 0;
  bool manualAdjustment_ = false;
  bool lastReportedManual_ = false;
  bool redrawRequested_ = false;
  bool comboChanged_ = false;
  Approach comboApproach_ = Approach::kTemporal;
  bool comboKnown_ = false;
  bool shown_ = false;
  bool resizedByUser_ = false;
  int resizeCountdown_ = 0;
  int mouseMovePermit_ = 0;

  bool stereo_ = false;
  bool redLeft_ = false;
  bool stereoWarningShown_ = false;
  int colourBits_ = 32;

  DragMode drag_ = DragMode::kNone;
  int dragStartX_ = 0, dragStartY_ = 0;
  float dragStartA_ = 0.0f, dragStartB_ = 0.0f;  // tilt, or skin position
  int lastMouseX_ = 0, lastMouseY_ = 0;
  bool dragPending_ = false;  // the last move was refused by the permit
  InsonationPictureSource* pictureSource_ = nullptr;

  int rememberedWidth_ = kDefaultWindowWidth;
  int rememberedHeight_ = kDefaultWindowHeight;
  int clientWidth_ = kDefaultWindowWidth;
  int clientHeight_ = kDefaultWindowHeight;
  CropOffsets crop_;
  ApproachLayout layout_;
  float parallax_ = 0.04f;
  float depthOffset_ = -180.0f;
  struct PictureSize {
    int width = kDefaultPictureWidth;
    int height = kDefaultPictureHeight;
  };
  std::array<PictureSize, kApproachCount> pictureSizes_{};
};

}  // namespace sonavi::anatomy
