#pragma once

// The anatomy and pathology display without its screen: the pathology
// option lists and their texts, the request queue, the probe position and
// sample-volume marker, the carotid compression with its warnings, the
// labelled-point picking and the marker stepping on depth steps.
// AnatomyDisplayPanel (anatomy_display_panel.h) holds it behind the panel
// interface and carries out the DisplayActions each operation returns
// through its host; the Qt window (CAnatomy) paints from this state.
//
// The operations map one to one onto the display's panel interface
// (sim::AnatomyDisplay): Create, Show -> SetShown, HasPainted,
// RefreshPicture, PostRequest, DepthStepped, RefreshInstrumentOnAnatomyChange,
// TakeAnimationRequest -> ProcessRequests (it runs once per main step and
// hands back the pending request), SetOverlayFlag, CompressCarotid,
// SetProbePosition, HighlightSegment, ResetSelections, HidePathologyPictures,
// the menu queries and toggles, and Destroy -> Close.
//
// [SECTION] Texts and option lists
// [SECTION] What the window is asked to do
// [SECTION] AnatomyDisplayState

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "anatomy/anatomy_picture_layout.h"
#include "anatomy/animation_requests.h"

namespace sonavi::model {
class CirculationModel;
}

namespace sonavi::anatomy {

// ---------------------------------------------------------------------------
// [SECTION] Texts and option lists

inline constexpr std::string_view kAnatomyCaption = "Cerebrovascular Anatomy and Pathology";
inline constexpr std::string_view kAnatomyPictureFile = "z_willis.bmp";
inline constexpr std::string_view kBitmapLoadFailText = "Bitmap Load fail";
inline constexpr std::string_view kBitmapLoadErrorText = "Bitmap Load Error";
inline constexpr std::string_view kMalpracticeCaption = "Malpractice Warning";
inline constexpr std::string_view kBothSidesQuestion = "Danger!!  Do you really want to compress both CCA's?";
inline constexpr std::string_view kVasospasmQuestion =
    "Danger, patient has vasospasm, do you really want to compress CCA?";
inline constexpr std::string_view kCompressHint = "Left-click: Compress Common Carotid";
// By probe position 0 .. 8.
inline constexpr std::array<std::string_view, kProbePositionCount> kProbeHints = {
    "Left-click: Transtemporal Left ", "Left-click: Transtemporal Right ", "Left-click: Suboccipital  ",
    "Left-click: Transorbital Left ",  "Left-click: Transorbital Right",   "Left-click: Extracranial Left ",
    "Left-click: Extracranial Right ", "Left-click: Clavicular Left",      "Left-click: Clavicular Right"};

// The picture's origin in the window's client area (window pixels).
inline constexpr int kPictureLeft = 2;
inline constexpr int kPictureTop = 14;
// Window size margins around the scaled picture.
inline constexpr int kWindowMarginWidth = 5;
inline constexpr int kWindowMarginHeight = 25;
inline constexpr int kWindowMarginHeightPicturesHidden = 30;

enum class ArteryKind {
  kMca,
  kIca,
  kAca,
  kAcoa,
  kPcoa,
  kCca,
  kBasilar,
  kSiphon,
  kSubclavian,
  kVertebral,
  kAvm
};

inline constexpr int kMaxOptions = 8;

struct OptionListTable {
  int optionCount;
  std::array<int, kMaxOptions> values;  // posted to the model
  std::array<std::string_view, kMaxOptions> labels;
  std::string_view heading;
  int rowHeight;  // picture pixels
  std::string_view hint;
};

const OptionListTable& OptionListOf(ArteryKind kind);
// The kind of a display artery code (4, 5, 8, 9, 12, 13, 20, 26, 27, 28, 29,
// 34 .. 38, 48, 49, 68, 69); empty for any other code.
std::optional<ArteryKind> ArteryKindOfCode(int code);
// The code a choice is posted with: the ICA (28, 29) posts 18 and 19.
int PathologyEventCode(int arteryCode);

// Every artery that has an option list, in the order of the class array.
inline constexpr int kDisplayArteryCount = 20;
inline constexpr std::array<int, kDisplayArteryCount> kDisplayArteryCodes = {
    4, 5, 8, 9, 12, 13, 20, 26, 27, 28, 29, 34, 35, 36, 37, 38, 48, 49, 68, 69};

// Pathology events of the carotid compression.
inline constexpr int kCompressLeftOnEvent = 2;
inline constexpr int kCompressLeftOffEvent = 240;
inline constexpr int kCompressRightOnEvent = 3;
inline constexpr int kCompressRightOffEvent = 241;

// Option list placement in picture pixels: x is 200 or 4, the top and the
// width are ours.
inline constexpr int kOptionListRightX = 200;
inline constexpr int kOptionListLeftX = 4;
inline constexpr int kOptionListTop = 20;
inline constexpr int kOptionListWidth = 96;

// Request codes.
inline constexpr int kRequestNone = 0;
inline constexpr int kRequestHide = 1;
inline constexpr int kRequestRefreshList = 2;
inline constexpr int kRequestAngle = 96;
inline constexpr int kRequestAngleReset = 97;
inline constexpr int kRequestQueueCapacity = 7;

// ---------------------------------------------------------------------------
// [SECTION] What the window is asked to do

struct DisplayActions {
  bool repaint = false;      // the whole picture
  bool redrawProbe = false;  // probe, beam and sample-volume marker
  bool redrawList = false;   // the open option list only
  bool redrawHint = false;   // the one-line hint
  bool refit = false;        // resize to WindowWidth() x WindowHeight()
  bool show = false;         // without activating
  bool hide = false;
  bool refreshControls = false;  // the compression controls follow the flags
  void Merge(const DisplayActions& o);
  bool Any() const;
};

// The UI answers the malpractice questions (Yes and No buttons); tests
// answer with a stand-in. true is Yes.
class YesNoQuestions {
 public:
  virtual ~YesNoQuestions() = default;
  virtual bool AskYesNo(std::string_view caption, std::string_view text) = 0;
};

struct ProcessResult {
  DisplayActions actions;
  AnimationText animation;  // the pending request, now taken; empty when none
};

// Messages of window creation, shown without caption.
struct CreationMessages {
  std::array<std::string_view, 2> texts{};
  int count = 0;
};

struct OptionListState {
  bool open = false;
  int arteryCode = -1;
  int optionCount = 0;
  int rowHeight = 0;
  int x = 0;
  int hovered = -1;  // -1 for the heading
  int current = 0;
};

struct PicturePixel {
  int x = 0;
  int y = 0;
};

// The insonation line of the angle demonstration, in picture pixels: the
// beam runs from `from` (the probe swung round about the sample volume to the
// drawn angle, as far from it as the probe) through the sample-volume marker
// `through` on to `to`. `axis` is the unit direction of the insonated vessel
// at the marker that makes the drawn angle with the way back to `from`.
struct InsonationBeam {
  bool shown = false;  // only while the drawn angle is not 0 degrees
  int degrees = 0;
  PicturePoint probe;
  PicturePoint from;
  PicturePoint through;
  PicturePoint to;
  PicturePoint axis;
};

// ---------------------------------------------------------------------------
// [SECTION] AnatomyDisplayState

class AnatomyDisplayState {
 public:
  // Either may be null: choices then post nothing, and a compression that
  // needs a question is refused.
  explicit AnatomyDisplayState(model::CirculationModel* model = nullptr, YesNoQuestions* questions = nullptr);
  void Attach(model::CirculationModel* model, YesNoQuestions* questions);

  // ---- window lifecycle
  // pictureLoaded: reading z_willis.bmp succeeded; pictureAvailable: the
  // display has a picture to draw.
  CreationMessages Create(bool pictureLoaded, bool pictureAvailable);
  // The window is shown or hidden. Becoming shown snaps the marker.
  DisplayActions SetShown(bool shown);
  // Closing or destroying the window.
  void Close() { shown_ = false; }
  // A repaint starts: false while another one runs (repaints do not nest).
  bool BeginRepaint();
  // The repaint has finished: from now on the main step runs.
  void EndRepaint();
  bool HasPainted() const { return painted_; }
  DisplayActions RefreshPicture(bool fullRedraw);

  // ---- requests and the main step
  // Dropped when 7 are pending.
  void PostRequest(int code, int value = 0);
  // One request per call, the pathology classes every other 8 calls, and the
  // pending animation request handed back.
  ProcessResult ProcessRequests();
  AnimationText TakeAnimationRequest();
  DisplayActions RefreshPathologyClasses();
  // The model's pathology-changed flag, taken: true asks the window to
  // refresh the instrument.
  bool RefreshInstrumentOnAnatomyChange();
  // One depth step of the instrument (+1 deeper, -1 shallower) while the 3D
  // window is hidden.
  DisplayActions DepthStepped(int direction);
  // Moves the marker onto the nearest labelled point the current window
  // reaches (the selected one included).
  DisplayActions SnapMarker();

  // ---- the anatomy words and the overlay
  DisplayActions SetOverlayFlag(int flag);
  // side 0 left, 1 right; mode 0 on, 1 off, 2 toggle.
  DisplayActions CompressCarotid(int side, int mode);
  DisplayActions SetProbePosition(int position);
  DisplayActions HighlightSegment(int code, int value);
  DisplayActions ResetSelections();
  DisplayActions HidePathologyPictures(bool hide);

  // ---- menu
  // 100, 150 or 200; 0 while hidden.
  int SizePercent() const { return shown_ ? sizePercent_ : 0; }
  // The size the window is fitted and drawn at, hidden or not.
  int SizePercentSetting() const { return sizePercent_; }
  bool PathologyPicturesShown() const { return !picturesHidden_; }
  bool PathologyListShown() const { return pathologyList_; }
  bool ArteryLabelsShown() const { return arteryLabels_; }
  // "75%" and "100%" are enabled only while the pathology pictures are shown.
  bool LargerSizesEnabled() const { return !picturesHidden_; }
  DisplayActions TogglePathologyList();
  DisplayActions ToggleArteryLabels();
  DisplayActions TogglePathologyPictures() { return HidePathologyPictures(!picturesHidden_); }

  // ---- mouse, in client-area pixels
  DisplayActions RightClick(int x, int y);
  DisplayActions MouseMove(int x, int y);
  DisplayActions LeftClick(int x, int y, bool insonationWindowShown);

  // ---- geometry
  PicturePixel ToPicture(int clientX, int clientY) const;
  int WindowWidth() const;
  int WindowHeight() const;
  // The open list's rectangle in picture pixels (heading row first).
  PictureRect OptionListRect() const;

  // ---- state
  bool Shown() const { return shown_; }
  int ProbePosition() const { return probePosition_; }
  int HighlightedArtery() const { return highlightedArtery_; }
  int HighlightValue() const { return highlightValue_; }
  bool Compressed(int side) const { return compressed_[side == 0 ? 0 : 1]; }
  int OverlayFlag() const { return overlay_; }
  // Index into the artery's option list; -1 for a code without a list.
  int PathologyClass(int arteryCode) const;
  const OptionListState& OptionList() const { return list_; }
  std::string_view Hint() const { return hint_; }
  int PendingRequestCount() const { return requestCount_; }
  const AnimationText& PendingAnimation() const { return animation_; }
  int SelectedPoint() const { return selectedPoint_; }
  PicturePoint Marker() const { return marker_; }
  void SetMarker(PicturePoint p) { marker_ = p; }
  float DrawnAngleCosine() const { return drawnAngleCosine_; }
  // The drawn angle in whole degrees (0 .. 180).
  int DrawnAngleDegrees() const;
  InsonationBeam Beam() const;
  int OrbitalExposureCount() const { return orbitalExposure_; }
  void SetOrbitalExposureCount(int n) { orbitalExposure_ = n; }
  // Filled on the first repaint from the layout's label table.
  std::span<const PicturePoint> LabelPositions() const { return labelPositions_; }

 private:
  struct Request {
    int code = 0;
    int value = 0;
  };

  DisplayActions Act(Request request);
  DisplayActions BecomeShown();
  DisplayActions ApplyCompression(int side, bool on);
  // Picks a labelled point as a click does; false when it carries no text.
  bool PickPoint(int point, DisplayActions& actions);
  bool OverOptionList(PicturePixel p) const;
  int OptionRowAt(PicturePixel p) const;
  std::string_view HintAt(PicturePixel p) const;
  int ClassIndex(int arteryCode) const;
  void Post(int code, int value);

  model::CirculationModel* model_ = nullptr;
  YesNoQuestions* questions_ = nullptr;

  int sizePercent_ = 100;
  bool shown_ = false;
  bool shownBefore_ = false;  // the first showing does not snap the marker
  bool painted_ = false;
  bool painting_ = false;
  bool labelsReady_ = false;
  bool fullRedrawPending_ = false;
  int probePosition_ = 0;
  int highlightedArtery_ = -1;
  int highlightValue_ = 0;
  std::array<bool, 2> compressed_{};
  bool picturesHidden_ = false;
  bool pathologyList_ = false;
  bool arteryLabels_ = false;
  int overlay_ = 0;
  std::array<int, kDisplayArteryCount> classes_{};
  OptionListState list_;
  std::string_view hint_;

  std::array<Request, kRequestQueueCapacity> requests_{};
  int requestCount_ = 0;
  unsigned callCounter_ = 0;

  AnimationText animation_;
  int selectedPoint_ = -1;
  PicturePoint marker_{};
  float drawnAngleCosine_ = 1.0f;
  int orbitalExposure_ = 0;
  std::array<PicturePoint, kArteryLabelCount> labelPositions_{};
};

}  // namespace sonavi::anatomy
