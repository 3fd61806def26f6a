#pragma once

// CAnatomy: the anatomy and pathology display's window. A view over the
// engine's AnatomyDisplayPanel: it paints the Circle of Willis picture and,
// over it, what the panel's AnatomyDisplayState holds (pathology drawings,
// the pathology list, artery labels, probe and sample-volume markers, the
// compression buttons, the open option list and the hint line), forwards the
// mouse to the panel, and is the panel's host: it asks the malpractice
// questions, loads the picture, places, shows and repaints the window when
// told.

#include <QImage>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

#include "anatomy/anatomy_display.h"
#include "anatomy/anatomy_display_panel.h"

class QPainter;

namespace sonavi::ui {

class MessageBoxes;

class CAnatomy : public QWidget, private anatomy::AnatomyDisplayHost {
 public:
  // Becomes the panel's host until it is destroyed.
  explicit CAnatomy(anatomy::AnatomyDisplayPanel& panel, QWidget* parent = nullptr);
  ~CAnatomy() override;
  CAnatomy(const CAnatomy&) = delete;
  CAnatomy& operator=(const CAnatomy&) = delete;

  // The message boxes (the malpractice questions, the picture failures);
  // null: QMessageBox dialogs.
  void SetMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }
  // Where the panel's Create looks for the picture; nullopt: the program's
  // image folder.
  void SetPictureFolder(std::optional<std::filesystem::path> folder) { pictureFolder_ = std::move(folder); }

  anatomy::AnatomyDisplayPanel& Panel() const { return panel_; }
  const anatomy::AnatomyDisplayState& State() const { return panel_.State(); }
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
  // ---- AnatomyDisplayHost
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  anatomy::PictureLoad LoadPicture() override;
  void ShowMessage(std::string_view text) override;
  void Repaint(const anatomy::DisplayActions& actions) override;
  void PlaceAt(int x, int y) override;
  void ShowWindow(bool show) override;

  // Window pixels per picture pixel.
  double Scale() const;

  // ---- the pieces of a repaint, in the order they are drawn. Those after
  // DrawPicture draw in picture pixels and skip what lies outside dirty.
  void DrawPicture(QPainter& p, const QRectF& pictureRect);
  void DrawHint(QPainter& p);
  void DrawCompressionButtons(QPainter& p, const QRectF& dirty);
  void DrawArteryLabels(QPainter& p, const QRectF& dirty);
  void DrawPathologyList(QPainter& p, const QRectF& dirty);
  void DrawProbe(QPainter& p, const QRectF& dirty);
  void DrawOptionList(QPainter& p);

  anatomy::AnatomyDisplayPanel& panel_;
  MessageBoxes* boxes_ = nullptr;
  std::optional<std::filesystem::path> pictureFolder_;
  std::filesystem::path pictureFile_;  // the picture the last load looked for
  QImage picture_;                     // z_willis.bmp, 600 x 720
};

}  // namespace sonavi::ui
