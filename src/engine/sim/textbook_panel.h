/*
 * Forwards each panel call to one of two objects: showing and activating the window go to the
 * host, everything else goes to the textbook state. Nothing is cached in between, so a getter
 * returns what the state reports at that moment, and any required order of calls comes from the
 * state or the host.
 */
#pragma once

// The textbook as the simulation context reaches it: the panel interface
// over a TextbookState and its host. The Qt program and sonavi-sim each own
// one beside the context.

#include <string>
#include <string_view>

#include "sim/panel_interfaces.h"
#include "textbook/textbook_state.h"

namespace sonavi::sim {

class TextbookStatePanel : public TextbookPanel {
 public:
  // Both arguments are kept as references and not owned, so they must outlive this panel.
  TextbookStatePanel(textbook::TextbookState& state, textbook::TextbookHost& host)
      : state_(state), host_(host) {}

  // Builds no object: the state exists before the panel does, and this only starts it.
  void Create() override { state_.Start(); }
  void Show(bool show) override { host_.ShowWindow(show); }
  void Activate() override { host_.ActivateWindow(); }
  void PlaceTextbook() override { state_.PlaceTextbook(); }
  void SetTextbookWidth(int width, int height) override { state_.SetTextbookWidth(width, height); }
  void BuildContents() override { state_.BuildContents(); }
  void OpenPage(std::string_view link) override { state_.OpenPage(link); }
  void IdleWork() override { state_.IdleWork(); }
  void ExtraButton(int button) override { state_.ExtraButton(button); }
  void ScrollPage(int pixels) override { state_.ScrollPage(pixels); }
  std::string TakePendingCommand() override { return state_.TakePendingCommand(); }
  int Left() const override { return state_.WindowLeft(); }
  int Top() const override { return state_.WindowTop(); }
  int Width() const override { return state_.WindowWidth(); }
  // Right edge of the state's page area, not Left() + Width(), which describe the window.
  int PageRight() const override { return state_.Area().right; }
  int PictureHeight() const override { return state_.PictureHeight(); }
  void ShowPicture(std::string_view pictureName, int height) override {
    state_.ShowPicture(pictureName, height);
  }
  void StopAnimation() override { state_.StopAnimation(); }
  void ShowAnimation(std::string_view animationName) override { state_.ShowAnimation(animationName); }
  void SetAnimationSpeed(int speed) override { state_.SetAnimationSpeed(speed); }
  void PlaySound(std::string_view soundName) override { state_.PlayPageSound(soundName); }
  // Only stops the animation; the state and host belong to the caller and remain usable
  // afterwards.
  void Destroy() override { state_.StopAnimation(); }
  void SetPictureHeight(int height) override { state_.SetPictureHeight(height); }
  bool LoadAreaPicture(std::string_view pictureName) override { return state_.LoadAreaPicture(pictureName); }
  void DrawAreaPicture() override { state_.DrawAreaPicture(); }
  void DrawAreaPicturePart(int x, int y, int width, int height) override {
    state_.DrawAreaPicturePart(x, y, width, height);
  }
  void LayoutPage() override { state_.LayoutPage(); }
  int PageTop() const override { return state_.Area().top; }
  // The state's pending repaint is what callers see as a pending layout.
  bool LayoutPending() const override { return state_.RepaintPending(); }

 private:
  textbook::TextbookState& state_;
  textbook::TextbookHost& host_;
};

}  // namespace sonavi::sim
