#pragma once

// The textbook window (Vadeum) without its screen: the shown page and its
// layout, the history, the pending command queue, the exit and Next buffers,
// the options and their settings keys, the page area's geometry, the scroll
// position, the picture area and the animated picture's bookkeeping.
//
// Everything a screen does (moving and showing the window, painting, the
// caption, cursors, the message box, sounds, the area picture and the
// animated picture control) goes to a narrow host; the Qt window CTour is
// such a host and a view over this object, the headless textbook another.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "textbook/page_layout.h"
#include "textbook/parsed_page.h"

namespace sonavi::textbook {

inline constexpr int kHistorySize = 16;
inline constexpr int kMaxHistoryNameChars = 127;
inline constexpr int kQueueSize = 8;
inline constexpr int kMaxExitCommandChars = 127;
inline constexpr int kMaxNextBufferChars = 255;
inline constexpr int kMaxPictureHeight = 399;
inline constexpr int kMaxTextbookWidth = 640;
inline constexpr int kToolbarHeight = 36;
inline constexpr int kScrollBarWidth = 18;
inline constexpr int kAreaPictureX = 2, kAreaPictureY = 38;
inline constexpr int kAnimationX = 4, kAnimationY = kToolbarHeight + 4;
inline constexpr std::string_view kHelpPage = "h_intro_exp.htm";
inline constexpr std::string_view kClickSound = "click.wav";
inline constexpr std::string_view kDefaultCaption = "Vadeum";

// Settings keys.
inline constexpr std::string_view kFontSizeKey = "explorefontsize=";
inline constexpr std::string_view kFontTypeKey = "explorefonttype=";
inline constexpr std::string_view kSoundKey = "exploresound=";
inline constexpr std::string_view kScrollKey = "scroll=";
inline constexpr std::string_view kExpandedChapterKey = "explorepage=";
inline constexpr std::string_view kWidthKey = "exploredx=";

// 1 "Arial", 2 "MS Sans Serif", 3 "Times", 4 "Georgia".
std::string_view FontFaceName(int face);

enum class CursorShape : std::uint8_t { kNone, kArrow, kText, kHand };

class TextbookHost {
 public:
  virtual ~TextbookHost() = default;
  // Settings: a read leaves value as it is when the key is missing.
  virtual void ReadInt(std::string_view key, int& value) const = 0;
  virtual void WriteInt(std::string_view key, int value) = 0;
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // The window's outer rectangle in screen pixels; its client is 6 pixels
  // narrower and 28 lower.
  virtual void MoveWindow(int left, int top, int width, int height) = 0;
  virtual void ShowWindow(bool show) = 0;
  virtual void ActivateWindow() = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  // Draw the page at DrawnScroll(), the toolbar, the scroll bar (its range
  // and position from the state) and the picture area.
  virtual void Repaint() = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  // The warning box (" Internet Connection Wizard").
  virtual void ShowWarning(std::string_view caption, std::string_view text) = 0;
  // Plays a wave file asynchronously; a missing file stays silent.
  virtual void PlaySoundFile(const std::filesystem::path& file) = 0;
  // The page fonts at a size percentage and face; the metrics follow them.
  virtual void SetPageFonts(int percent, int face) = 0;
  virtual PageMetrics& Metrics() = 0;
  // The picture area: reads a bitmap as its picture (false leaves the old
  // one), and copies a part of the picture into the area at the same place
  // (clipped to the area; the view keeps what was copied).
  virtual bool LoadAreaPicture(const std::filesystem::path& file) = 0;
  virtual bool HasAreaPicture() const = 0;
  virtual void CopyAreaPicture(int x, int y, int width, int height) = 0;
  // The animated picture control at client (x, y): loads and starts a
  // picture file; false when it does not load. playing: an animation runs.
  virtual bool ShowAnimation(const std::filesystem::path& file, int x, int y, bool& playing) = 0;
  virtual void StopAnimation() = 0;
  virtual void SetAnimationPlaybackSpeed(int speed) = 0;
};

struct HistoryEntry {
  std::string name;  // anchor included
  int scroll = 0;
};

class TextbookState {
 public:
  // programFolder: where Sonavi.htm and click.wav are; pages in its Html/.
  TextbookState(TextbookHost& host, std::filesystem::path programFolder);

  // ---- what the simulator calls
  // Creation: options, fonts, the contents page built and probed.
  void Start();
  void PlaceTextbook();
  // Returns the previous outer width.
  int SetTextbookWidth(int width, int height);
  int BuildContents();
  void OpenPage(std::string_view name);
  void IdleWork();
  void ExtraButton(int button);
  void ScrollPage(int delta);
  std::string TakePendingCommand();
  void SetPictureHeight(int height);
  bool LoadAreaPicture(std::string_view name);
  void DrawAreaPicture();
  void DrawAreaPicturePart(int x, int y, int width, int height);
  // The command language's picture: loaded, the area's height set, drawn.
  void ShowPicture(std::string_view name, int height);
  void ShowAnimation(std::string_view name);
  void StopAnimation();
  void SetAnimationSpeed(int speed) { targetSpeed_ = speed; }
  void PlayPageSound(std::string_view name);
  // Lays the page out again and repaints.
  void LayoutPage();

  // ---- what the window forwards (client pixels)
  void Back();
  void Next();
  void Contents();
  void Help();
  void MouseDown(int x, int y);
  void MouseUp();
  void MouseMove(int x, int y);
  void ScrollLine(int direction);
  void ScrollPageStep(int direction);
  void ScrollThumb(int position);
  void ScrollHome() { ScrollThumb(0); }
  void ScrollEnd() { ScrollThumb(MaxScroll()); }
  void CloseBox();
  // The client area was resized.
  void Resize(int clientWidth, int clientHeight);
  // Follows link k of the shown page as a click on it would.
  void FollowLink(int link);

  // ---- reading the state
  const ParsedPage& Page() const { return page_; }
  const PageLayoutResult& Layout() const { return layout_; }
  bool IsContentsPage() const { return isContents_; }
  bool HasPage() const { return hasPage_; }
  const std::string& LastPageName() const { return lastPageName_; }
  int Scroll() const { return scroll_; }
  int DrawnScroll() const { return drawnScroll_; }
  int ContentHeight() const { return layout_.contentHeight; }
  bool NeedsScrolling() const { return needsScroll_; }
  // The scroll bar: 0 ... ScrollBarMaximum(), page ScrollBarPage().
  int ScrollBarMaximum() const;
  int ScrollBarPage() const { return std::max(0, area_.Height()); }
  int MaxScroll() const;
  const PageArea& Area() const { return area_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowWidth() const { return width_; }
  int WindowHeight() const { return height_; }
  int PictureHeight() const { return pictureHeight_; }
  int CurrentLink() const { return currentLink_; }
  int PressedButton() const { return pressedButton_; }
  bool ButtonTicked(int button) const;
  int HistoryIndex() const { return historyIndex_; }
  const HistoryEntry& History(int k) const { return history_[static_cast<std::size_t>(k)]; }
  int QueueTop() const { return queueTop_; }
  int ExpandedChapter() const { return expandedChapter_; }
  int FontPercent() const { return fontPercent_; }
  int FontFace() const { return fontFace_; }
  bool SoundOn() const { return soundOn_; }
  bool ImmediateScroll() const { return immediateScroll_; }
  bool AnimationShown() const { return animationShown_; }
  int AnimationSpeed() const { return speed_; }
  bool RepaintPending() const { return repaintPending_; }
  // Page and picture files by name, refused when they could leave the folder.
  std::optional<std::filesystem::path> PageFile(std::string_view fileName) const;
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  // Where the generated contents page is written and read: beside the
  // program unless told otherwise (an installed copy keeps it in the user's
  // data folder; empty: there is none).
  void SetContentsFile(std::filesystem::path file) { contentsFile_ = std::move(file); }
  const std::filesystem::path& ContentsFile() const { return contentsFile_; }

  void PushCommand(std::string_view command);

 private:
  enum class LoadMode { kNormal, kProbe };
  bool LoadPage(std::string_view name, LoadMode mode, int probe = 0);
  void ApplyDirectives(std::string_view raw);
  void Geometry();
  void RelayoutWindow();
  void Relayout();
  void Draw();
  void ScrollTo(int position, bool pageOrThumb);
  void Click();
  void SetFonts();
  void SetFace(int face);
  void ExpandChapter(int chapter);
  void MoveExitToWaiting();
  bool FindAnchor(std::string_view text);

  TextbookHost& host_;
  std::filesystem::path programFolder_;
  std::filesystem::path pageFolder_;
  std::filesystem::path contentsFile_;

  ParsedPage page_;
  ParsedPage scratch_;  // probes of the contents page
  std::string raw_;
  PageLayoutResult layout_;
  bool hasPage_ = false;
  bool isContents_ = false;
  std::string lastPageName_;
  std::string caption_{kDefaultCaption};
  int scroll_ = 0;
  int contentsScroll_ = 0;
  bool needsScroll_ = false;
  int drawnScroll_ = 0;
  int delay_ = 0;
  bool repaintPending_ = false;
  bool lastScrollPageOrThumb_ = false;

  std::array<HistoryEntry, kHistorySize> history_{};
  int historyIndex_ = -1;
  int historyTop_ = -1;

  std::array<std::string, kQueueSize> queue_{};
  int queueTop_ = -1;

  std::string exitCommand_;
  std::string exitWaiting_;
  std::string nextBuffer_;
  int contentsPosition_ = 1;
  int forcedWidth_ = 0;

  int fontPercent_ = 100;
  int fontFace_ = 4;
  bool soundOn_ = true;
  bool immediateScroll_ = false;
  int expandedChapter_ = 1;

  // Geometry: the outer window in screen pixels and the client.
  int left_ = 0, top_ = 0, width_ = 468, height_ = 446;
  int clientWidth_ = 462, clientHeight_ = 418;
  bool placed_ = false;
  PageArea area_;
  int pictureHeight_ = 0;
  bool pictureFlag_ = false;

  int currentLink_ = -1;
  int hoveredLink_ = -1;
  int hoveredButton_ = -1;
  int pressedButton_ = -1;
  std::array<bool, kMaxButtons> ticked_{};
  CursorShape cursor_ = CursorShape::kNone;

  bool animationShown_ = false;
  bool animationRunning_ = false;
  int speed_ = 10;
  int targetSpeed_ = 10;
};

}  // namespace sonavi::textbook
