#pragma once

// C3D: the 3D insonation window. A view over the engine's InsonationWindow:
// it shows the client-area surface the engine's renderer draws (picture,
// vessels, beam, probe), forwards mouse, controls and resizes to the window
// state and carries out the requests it returns. It stands behind the
// context's panel interface in place of the headless stand-in.

#include <QCursor>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "anatomy/insonation_drawing.h"
#include "anatomy/insonation_window.h"
#include "sim/panel_interfaces.h"
#include "sim/settings_store.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace sonavi::ui {

class MessageBoxes;

// The program's own texts of the window.
inline constexpr std::string_view kInsonationCaption = "    TCD Approaches and Insonation";
inline constexpr std::string_view kInsonationWindowIcon = "icons/window/insonation";
inline constexpr std::string_view kStereoWarningCaption = "Display Setting not Optimal";
inline constexpr std::string_view kStereoWarningText =
    "Your Color Palette Setting is to low to give good 3D stereoscopic rendering\r\n\r\nYou can change the "
    "palette in Control Panel / Display / Settings\r\nSelect at least 32768 Colors or True color\r\n\r\n  -- "
    "Do "
    "you wish to continue using present palette?";

class C3D : public QWidget, public sim::InsonationWindowPanel {
 public:
  // settings may be null; owner is the main frame (the window centres on it).
  explicit C3D(sim::SettingsStore* settings, QWidget* owner = nullptr);
  ~C3D() override;
  C3D(const C3D&) = delete;
  C3D& operator=(const C3D&) = delete;

  void SetMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }
  // Where the pictures are read; nullopt: the program's image folder. Set
  // before Create.
  void SetPictureFolder(std::optional<std::filesystem::path> folder);
  // Called on every mouse move over the client area (the hover code 768).
  void SetHoverHandler(std::function<void()> handler) { onHover_ = std::move(handler); }
  // The screen's colour depth; 0: read from the screen at Create.
  void SetColourDepth(int bits) { colourBits_ = bits; }

  // ---- sim::InsonationWindowPanel
  void Create() override;
  std::string TakeReport() override;
  void ClearReport() override { window_.ClearReport(); }
  void ExecuteWindowCommand(std::string_view text) override;
  void RequestApproach(char selector) override;
  void InitializeOnce() override;
  bool Show(bool show) override;
  bool StereoOn() const override { return window_.Stereo(); }
  bool CanShow() const override { return true; }
  void Destroy() override;

  anatomy::InsonationWindow& Window() { return window_; }
  const anatomy::InsonationRenderer& Renderer() const { return renderer_; }
  // The surface as an image (device pixels, its ratio set).
  QImage SurfaceImage() const;
  // The window's close box (the window system's close, which the window
  // only reports; a close the program sends is taken).
  void CloseBoxClicked();
  // Carries out what the window state asks of the screen.
  void CarryOut(const anatomy::WindowRequests& requests);
  // Takes and carries out the pending requests.
  void Act();

  // The controls, for tests.
  QPushButton* InsonationButton() const { return insonationButton_; }
  QComboBox* ApproachCombo() const { return combo_; }
  QRadioButton* LeftRadio() const { return leftRadio_; }
  QRadioButton* RightRadio() const { return rightRadio_; }
  QCheckBox* StereoBox() const { return stereoBox_; }
  QCheckBox* RedLeftBox() const { return redLeftBox_; }
  QPushButton* DepthPlus() const { return depthPlus_; }
  QPushButton* DepthMinus() const { return depthMinus_; }
  QPushButton* HelpButton() const { return help_; }
  QPushButton* BlankButton() const { return blank_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void RefreshControls();
  void RefreshStereoControls();
  void FullRedraw();
  void RedrawProbe();
  void EndDragging();
  int Ratio() const;
  QCursor LoadCursor(std::string_view stem, Qt::CursorShape fallback) const;

  anatomy::InsonationWindow window_;
  anatomy::FilePictureSource pictures_;
  anatomy::InsonationRenderer renderer_;
  sim::SettingsStore* settings_;
  QWidget* owner_;
  MessageBoxes* boxes_ = nullptr;
  std::function<void()> onHover_;
  int colourBits_ = 0;
  bool initialized_ = false;
  bool created_ = false;
  bool stale_ = true;  // the surface needs a full redraw before it is shown
  bool saveUnderRead_ = false;

  QCursor tiltCursor_, moveCursor_;
  QPushButton* insonationButton_ = nullptr;
  QComboBox* combo_ = nullptr;
  QRadioButton* leftRadio_ = nullptr;
  QRadioButton* rightRadio_ = nullptr;
  QCheckBox* stereoBox_ = nullptr;
  QCheckBox* redLeftBox_ = nullptr;
  QPushButton* depthPlus_ = nullptr;
  QPushButton* depthMinus_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* blank_ = nullptr;
};

}  // namespace sonavi::ui
