#pragma once

// CCBFDlg: " rCBF  ml/min/100g". The map is the engine's RcbfImageState,
// which this window owns: the template picture classified on the first
// paint, the perfusions copied in by UpdateFlows. The window draws the
// state's palette-index image through the shared colour table, the 18 px
// scale strip left of it with "10" to "80", and the six values in white.

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string_view>

#include "panels/rcbf_image.h"
#include "sim/panel_interfaces.h"

namespace sonavi::ui {

class ModelPanelHost;

inline constexpr std::string_view kRcbfCaption = " rCBF  ml/min/100g";
// The template picture (bitmap 149) in the picture folder.
inline constexpr std::string_view kRcbfTemplatePicture = "rcbf_template.bmp";

class CCBFDlg : public QWidget, public sim::RcbfImage {
 public:
  // Client geometry: the image area's corner, the strip left of it.
  static constexpr int kImageLeft = 22;
  static constexpr int kImageTop = 4;
  static constexpr int kStripWidth = 18;
  static constexpr int kMargin = 4;
  static constexpr int kLabelOffset = 14;      // each label's left edge, left of the image area
  static constexpr int kLabelStep = 24;        // pixels between "10", "20" ... "80"
  static constexpr int kFirstLabelAbove = 16;  // "10" above the image area's bottom

  // imageFolder: where the template picture is read; nullopt: the
  // program's picture folder.
  explicit CCBFDlg(ModelPanelHost& host, std::optional<std::filesystem::path> imageFolder = std::nullopt,
                   QWidget* parent = nullptr);

  // ---- RcbfImage ----
  bool Exists() const override { return created_; }
  void Create(int x, int y) override;
  void MoveTo(int x, int y) override;
  void Show(bool show) override;
  void UpdateFlows(const model::CirculationModel& model) override;
  void Destroy() override;

  const panels::RcbfImageState& State() const { return state_; }
  // Whether the template was classified (false also before the first paint).

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ClassifyTemplateOnce();
  void RebuildImage();

  ModelPanelHost& host_;
  std::optional<std::filesystem::path> imageFolder_;
  panels::RcbfImageState state_;
  QImage image_;  // Indexed8, top row first, the shared colour table
  bool created_ = false;
  bool templateTried_ = false;
};

}  // namespace sonavi::ui
