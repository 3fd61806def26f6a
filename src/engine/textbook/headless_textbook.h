#pragma once

// A textbook host with nobody at the screen, for sonavi-sim and the tests:
// fixed text metrics, settings in memory unless a store is given, and a
// record of what a screen would have done (repaints, the caption, boxes,
// sounds, the area picture, animations, the window's rectangle).

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "textbook/page_layout.h"
#include "textbook/textbook_state.h"

namespace sonavi::textbook {

class HeadlessTextbookHost : public TextbookHost {
 public:
  HeadlessTextbookHost(int screenWidth = 1920, int screenHeight = 1080)
      : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

  // Settings: the given functions when set, else the map below.
  void ReadInt(std::string_view key, int& value) const override;
  void WriteInt(std::string_view key, int value) override;
  int ScreenWidth() const override { return screenWidth_; }
  int ScreenHeight() const override { return screenHeight_; }
  void MoveWindow(int left, int top, int width, int height) override;
  void ShowWindow(bool show) override { shown = show; }
  void ActivateWindow() override {}
  void SetCaption(std::string_view text) override { caption = std::string(text); }
  void Repaint() override { ++repaints; }
  void SetCursor(CursorShape shape) override { cursor = shape; }
  void ShowWarning(std::string_view boxCaption, std::string_view text) override;
  void PlaySoundFile(const std::filesystem::path& file) override;
  void SetPageFonts(int percent, int face) override;
  PageMetrics& Metrics() override { return metrics_; }
  bool LoadAreaPicture(const std::filesystem::path& file) override;
  bool HasAreaPicture() const override { return !areaPicture.empty(); }
  void CopyAreaPicture(int x, int y, int width, int height) override;
  bool ShowAnimation(const std::filesystem::path& file, int x, int y, bool& playing) override;
  void StopAnimation() override { animation += "stop;"; }
  void SetAnimationPlaybackSpeed(int speed) override { playbackSpeed = speed; }

  std::map<std::string, int, std::less<>> settings;
  // When set, settings go through these instead of the map.
  struct Store {
    virtual ~Store() = default;
    virtual void Read(std::string_view key, int& value) const = 0;
    virtual void Write(std::string_view key, int value) = 0;
  };
  Store* store = nullptr;

  int repaints = 0;
  bool shown = false;
  std::string caption;
  CursorShape cursor = CursorShape::kNone;
  std::vector<std::string> boxes;   // "caption|text"
  std::vector<std::string> sounds;  // file names played
  std::string areaPicture;          // the file name of the loaded picture
  std::vector<std::string> areaCopies;
  std::string animation;  // "show NAME at X,Y;" and "stop;" in order
  int playbackSpeed = 10;
  int left = 0, top = 0, width = 0, height = 0;
  int fontPercent = 100, fontFace = 4;

 private:
  int screenWidth_, screenHeight_;
  FixedPageMetrics metrics_;
};

}  // namespace sonavi::textbook
