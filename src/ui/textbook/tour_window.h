#pragma once

// CTour, the textbook window (Vadeum): a view over textbook::TextbookState
// and its host. The window draws the page at the state's drawn scroll
// position, forwards its buttons, scroll bar, mouse and keys to the state,
// and carries out what the state asks of a screen.
//
// The animated picture control is reached through TourAnimation, so that
// the window works with any control that can show and stop a picture file.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/textbook_panel.h"
#include "textbook/demonstration_painter.h"
#include "textbook/page_layout.h"
#include "textbook/textbook_state.h"

class QScrollBar;
class QToolButton;

namespace sonavi::sim {
class CSimContext;
struct DemonstrationFrame;
}  // namespace sonavi::sim

namespace sonavi::ui {

class MessageBoxes;

// The animated picture control as the textbook uses it: a child of the
// window placed at (x, y) in client pixels.
class TourAnimation {
 public:
  virtual ~TourAnimation() = default;
  // Loads and starts a picture file; false when it does not load. playing:
  // an animation (more than one frame) runs.
  virtual bool ShowAnimation(const std::filesystem::path& file, int x, int y, bool& playing) = 0;
  virtual void StopAnimation() = 0;
  virtual void SetPlaybackSpeed(int speed) = 0;
};

// The page fonts measured by Qt: eight sizes in three styles of one face,
// each sized so that its cell (ascent + descent) is the page font height.
class QtPageMetrics : public textbook::PageMetrics {
 public:
  QtPageMetrics();
  void SetFonts(int percent, int face);
  // The page whose text is measured and drawn, converted once.
  void SetPage(const std::string& text);
  textbook::TextExtent MeasureWord(textbook::PageFont font, std::string_view text) override;
  int MeasureButtonLabel(std::string_view label) override;
  textbook::TextExtent PictureSize(std::string_view fileName) override;

  const QFont& Font(textbook::PageFont font) const;
  int Descent(textbook::PageFont font) const;
  int Ascent(textbook::PageFont font) const;
  const QFont& ButtonFont() const { return buttonFont_; }
  // The words of the page text as Qt text, sharing the converted page.
  QString Text(std::uint32_t start, std::uint32_t length) const;
  void SetPictureFolder(std::filesystem::path folder) { pictureFolder_ = std::move(folder); }

 private:
  // Words are measured as the sum of their characters' advances: the fonts
  // are used without kerning, so this is what drawing gives, at a fraction
  // of the cost of shaping each word.
  struct Face {
    QFont font;
    int ascent = 0;
    int descent = 0;
    int cell = 0;
    std::array<std::uint16_t, 256> advance{};
  };
  Face& FaceOf(textbook::PageFont font);
  std::array<Face, textbook::kFontSizeCount * 3> faces_;
  QFont buttonFont_;
  std::unique_ptr<QFontMetrics> buttonMetrics_;
  int percent_ = 100;
  QString pageText_;
  std::filesystem::path pictureFolder_;
};

class CTour : public QWidget, private textbook::TextbookHost {
 public:
  // programFolder: Sonavi.htm, click.wav and Html/ are there.
  CTour(sim::CSimContext& context, const std::filesystem::path& programFolder, QWidget* parent = nullptr);
  ~CTour() override;

  textbook::TextbookState& State() { return state_; }
  const textbook::TextbookState& State() const { return state_; }
  sim::TextbookPanel& Panel() { return panel_; }

  void SetMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }
  void SetSoundPlayer(std::function<void(const std::filesystem::path&)> play) {
    playSound_ = std::move(play);
  }
  // The button pictures (back, next, contents, help) from this folder.
  void SetIconFolder(const std::filesystem::path& folder);

  QToolButton* Button(int id) const;
  QScrollBar* ScrollBar() const { return scrollBar_; }
  // The area picture as the view keeps it.
  // The demonstration frame painted over the picture area (null: none).
  void SetDemonstrationFrame(const sim::DemonstrationFrame* frame) { demonstrationFrame_ = frame; }
  // A new frame: the picture area is painted again.
  void DemonstrationFrameChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // ---- textbook::TextbookHost
  void ReadInt(std::string_view key, int& value) const override;
  void WriteInt(std::string_view key, int value) override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  void MoveWindow(int left, int top, int width, int height) override;
  void ShowWindow(bool show) override;
  void ActivateWindow() override;
  void SetCaption(std::string_view caption) override;
  void Repaint() override;
  void SetCursor(textbook::CursorShape shape) override;
  void ShowWarning(std::string_view caption, std::string_view text) override;
  void PlaySoundFile(const std::filesystem::path& file) override;
  void SetPageFonts(int percent, int face) override;
  textbook::PageMetrics& Metrics() override;
  bool LoadAreaPicture(const std::filesystem::path& file) override;
  bool HasAreaPicture() const override { return !areaPicture_.isNull(); }
  void CopyAreaPicture(int x, int y, int width, int height) override;
  bool ShowAnimation(const std::filesystem::path& file, int x, int y, bool& playing) override;
  void StopAnimation() override;
  void SetAnimationPlaybackSpeed(int speed) override;

  void PlaceControls();
  void SyncScrollBar();
  void OnScrollAction(int action);
  void PaintPage(QPainter& p);
  const QImage& PageImage(int index);

  sim::CSimContext& context_;
  QtPageMetrics metrics_;
  textbook::TextbookState state_;
  // The panel as the context reaches it; it notes when a queued command is
  // taken, for the link timings.
  class TimedPanel : public sim::TextbookStatePanel {
   public:
    using TextbookStatePanel::TextbookStatePanel;
    std::string TakePendingCommand() override;
  };
  TimedPanel panel_;
  MessageBoxes* boxes_ = nullptr;
  // The window's own animated picture, in use until another is set.
  std::unique_ptr<TourAnimation> ownAnimation_;
  TourAnimation* animation_ = nullptr;
  std::function<void(const std::filesystem::path&)> playSound_;
  std::array<QToolButton*, 4> buttons_{};
  QScrollBar* scrollBar_ = nullptr;
  QImage areaPicture_;
  QImage areaSurface_;
  // The page picture held in memory: one at a time, by image index.
  int heldImage_ = -1;
  const textbook::ParsedPage* heldPage_ = nullptr;
  QImage heldPicture_;
  // The words as prepared text, made when a word is first drawn after a
  // layout: a repaint then draws without shaping the text again.
  std::vector<QStaticText> staticRuns_;
  bool staticRunsStale_ = true;
  bool syncing_ = false;
  const sim::DemonstrationFrame* demonstrationFrame_ = nullptr;
  DemonstrationSprite demonstrationSprite_;  // the transducer's, from the icon folder
};

}  // namespace sonavi::ui
