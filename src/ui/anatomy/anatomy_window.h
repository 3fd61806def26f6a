#pragma once

// CAnatomy: the anatomy and pathology display. It paints the Circle of
// Willis picture and, over it, what the engine's AnatomyDisplayState holds
// (pathology drawings, the pathology list, artery labels, probe and
// sample-volume markers, the compression buttons, the open option list and
// the hint line), forwards the mouse to the state and carries out the
// DisplayActions each state operation returns.

#include <QImage>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

#include "anatomy/anatomy_display.h"
#include "sim/panel_interfaces.h"

namespace sonavi::sim {
class CSimContext;
}

namespace sonavi::ui {

class MessageBoxes;

class CAnatomy : public QWidget, public sim::AnatomyDisplay, private anatomy::YesNoQuestions {
 public:
  explicit CAnatomy(sim::CSimContext& context, QWidget* parent = nullptr);
  ~CAnatomy() override;
  CAnatomy(const CAnatomy&) = delete;
  CAnatomy& operator=(const CAnatomy&) = delete;

  // The message boxes (the malpractice questions, the picture failures);
  // null: QMessageBox dialogs.
  void SetMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }
  // Where Create looks for the picture; nullopt: the program's image folder.
  void SetPictureFolder(std::optional<std::filesystem::path> folder) { pictureFolder_ = std::move(folder); }

  // ---- AnatomyDisplay ----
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

  const anatomy::AnatomyDisplayState& State() const { return state_; }
  bool HasPicture() const { return !picture_.isNull(); }
  // Window pixels: the open option list with its border (what a hover
  // inside it redraws), and the hint line above the picture.
  QRect OptionListArea() const;
  QRect HintArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  void Act(const anatomy::DisplayActions& actions);
  // Window pixels per picture pixel.
  double Scale() const;
  // A warning without caption; a non-empty detail goes into the box's detail.
  void Warn(std::string_view text, const QString& detail = QString());

  sim::CSimContext& context_;
  anatomy::AnatomyDisplayState state_;
  MessageBoxes* boxes_ = nullptr;
  std::optional<std::filesystem::path> pictureFolder_;
  QImage picture_;  // z_willis.bmp, 600 x 720
};

}  // namespace sonavi::ui
