#pragma once

// The anatomy and pathology display as the simulation context reaches it:
// AnatomyDisplayState behind the display's panel interface, owned beside
// the context by whoever builds the program (the Qt program, sonavi-sim,
// tests). The state acts the same with or without a screen; what only a
// screen does (asking Yes or No, loading and drawing the picture, placing,
// showing and repainting the window) goes to a narrow host. The Qt window
// CAnatomy is such a host and a view over this object: it reads the state,
// forwards its mouse events here and repaints when told.
//
// Without a host nothing is drawn, a compression that needs a question is
// refused, and the display never paints (the main step's start gate stays
// shut).

#include <string>
#include <string_view>

#include "anatomy/anatomy_display.h"
#include "sim/panel_interfaces.h"

namespace sonavi::sim {
class CSimContext;
}

namespace sonavi::anatomy {

// What reading z_willis.bmp gave at window creation.
struct PictureLoad {
  bool loaded = false;     // the file was read
  bool available = false;  // the display has a picture to draw
};

class AnatomyDisplayHost {
 public:
  virtual ~AnatomyDisplayHost() = default;
  // The malpractice questions, with Yes and No buttons; true is Yes.
  virtual bool AskYesNo(std::string_view caption, std::string_view text) = 0;
  virtual PictureLoad LoadPicture() = 0;
  // A message of window creation, shown without caption.
  virtual void ShowMessage(std::string_view text) = 0;
  // What to redraw (repaint, redrawProbe, redrawList, redrawHint,
  // refreshControls) and whether to re-fit the window to the state's
  // WindowWidth() x WindowHeight() first. show and hide come separately.
  virtual void Repaint(const DisplayActions& actions) = 0;
  virtual void PlaceAt(int x, int y) = 0;
  // Shows without activating, or hides.
  virtual void ShowWindow(bool show) = 0;
};

class AnatomyDisplayPanel : public sim::AnatomyDisplay, private YesNoQuestions {
 public:
  explicit AnatomyDisplayPanel(sim::CSimContext& context, AnatomyDisplayHost* host = nullptr);
  ~AnatomyDisplayPanel() override;
  AnatomyDisplayPanel(const AnatomyDisplayPanel&) = delete;
  AnatomyDisplayPanel& operator=(const AnatomyDisplayPanel&) = delete;

  // The host may change (a window made later, or gone before the panel).
  void SetHost(AnatomyDisplayHost* host) { host_ = host; }

  // ---- sim::AnatomyDisplay
  void Create() override;
  void PlaceAt(int x, int y) override;
  void Show(bool show) override;
  bool HasPainted() const override { return state_.HasPainted(); }
  void RefreshPicture(bool fullRedraw) override;
  void PostRequest(int request, int value) override;
  void DepthStepped(int direction) override;
  void RefreshInstrumentOnAnatomyChange() override;
  // Runs the display's request processing (once per main step) and hands
  // back the pending animation request.
  std::string TakeAnimationRequest() override;
  void SetOverlayFlag(int flag) override;
  void CompressCarotid(int side, int mode) override;
  void SetProbePosition(int position) override;
  void HighlightSegment(int code, int value) override;
  void ResetSelections() override;
  void HidePathologyPictures(bool hide) override;
  int SizePercent() const override { return state_.SizePercent(); }
  bool PathologyPicturesShown() const override { return state_.PathologyPicturesShown(); }
  bool PathologyListShown() const override { return state_.PathologyListShown(); }
  bool ArteryLabelsShown() const override { return state_.ArteryLabelsShown(); }
  void TogglePathologyList() override;
  void ToggleArteryLabels() override;
  void Destroy() override;

  // ---- what the window forwards, in client-area pixels
  void RightClick(int x, int y);
  void MouseMove(int x, int y);
  void LeftClick(int x, int y);
  // The user closed the window.
  void WindowClosed();
  // A repaint starts (false: another one runs, skip this) and ends; the
  // first finished repaint opens the main step's start gate.
  bool BeginRepaint() { return state_.BeginRepaint(); }
  void EndRepaint() { state_.EndRepaint(); }

  const AnatomyDisplayState& State() const { return state_; }

 private:
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  // Carries out what a state operation asks of the window and of the panel
  // flags.
  void Act(const DisplayActions& actions);

  sim::CSimContext& context_;
  AnatomyDisplayHost* host_;
  AnatomyDisplayState state_;
};

}  // namespace sonavi::anatomy
