#pragma once

// The program's windows as a test sees them: the application object with
// the manual-clock sound system, message boxes that only record, a
// settings file and a picture folder of the test's own, and an anatomy
// display stand-in that has painted (it opens the main step's start gate).

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/message_boxes.h"
#include "app/sonavi_app.h"
#include "doppler/manual_sound_buffer.h"
#include "engine/sim/fake_panels.h"
#include "sim/sim_context.h"

namespace sonavi::ui::testing {

class RecordingBoxes : public MessageBoxes {
 public:
  struct Box {
    std::string kind;
    std::string caption;
    std::string text;
    std::string detail;
  };
  void Warning(QWidget*, const QString& caption, const QString& text) override {
    Add("warning", caption, text);
  }
  void WarningWithDetail(QWidget*, const QString& caption, const QString& text,
                         const QString& detail) override {
    Add("warning", caption, text, detail);
  }
  void Information(QWidget*, const QString& caption, const QString& text) override {
    Add("information", caption, text);
  }
  bool AskYesNo(QWidget*, const QString& caption, const QString& text) override {
    Add("yesno", caption, text);
    return yes;
  }
  Answer AskYesNoCancel(QWidget*, const QString& caption, const QString& text) override {
    Add("yesnocancel", caption, text);
    return answer;
  }
  void About(QWidget*, const QString& caption, const QString& text) override { Add("about", caption, text); }

  std::vector<Box> boxes;
  bool yes = false;
  Answer answer = Answer::kNo;

 private:
  void Add(const char* kind, const QString& caption, const QString& text, const QString& detail = {}) {
    boxes.push_back({kind, caption.toStdString(), text.toStdString(), detail.toStdString()});
  }
};

// The anatomy display as the menu reads it: shown at 100 % with its
// pathology pictures.
class MenuAnatomy : public sim::testing::FakeAnatomy {
 public:
  explicit MenuAnatomy(sim::testing::CallLog& log) : FakeAnatomy(log) {
    size = 100;
    pictures = true;
  }
};

// A folder of the test's own, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("sonavi_ui_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A BMP picture filled with one colour.
inline void WritePicture(const std::filesystem::path& file, int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

class AppTest : public ::testing::Test {
 public:
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;

  AppTest() {
    std::filesystem::create_directories(ImageFolder());
    std::ofstream(SettingsPath()) << "exploredx=480\r\nms_vista=1\r\n[end of settings]\r\n";
    MakeApp();
  }

  // A program just made (the old one goes first).
  void MakeApp() {
    app.reset();
    AppOptions options;
    options.soundDevices = &sound;
    options.boxes = &boxes;
    options.screenSize = QSize(kScreenWidth, kScreenHeight);
    options.settingsFile = SettingsPath();
    options.imageFolder = ImageFolder();
    options.iconFolder = folder.Path() / "icons";
    app = std::make_unique<CSonaviApp>(options);
  }

  sim::CSimContext& Context() { return app->Context(); }
  std::filesystem::path ImageFolder() const { return folder.Path() / "Images"; }
  std::filesystem::path SettingsPath() const { return folder.Path() / "Sonavi.ini"; }

  // The anatomy display that has painted, then the first tick (start-up).
  void Start() {
    Context().panels.anatomy = &anatomy;
    Context().OnTimerTick();
  }

  TempFolder folder;
  doppler::ManualSoundDeviceFactory sound;
  RecordingBoxes boxes;
  sim::testing::CallLog log;
  MenuAnatomy anatomy{log};
  std::unique_ptr<CSonaviApp> app;
};

// A window drawn at a device pixel ratio over red, so that what it leaves
// unpainted shows, and the colour at the centre of its client pixel (x, y).
inline QImage RenderOverRed(QWidget& window, qreal ratio) {
  QImage image(window.size() * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::red);
  window.render(&image);
  return image;
}
inline QColor ClientColour(const QImage& image, qreal ratio, int x, int y) {
  return image.pixelColor(static_cast<int>((x + 0.5) * ratio), static_cast<int>((y + 0.5) * ratio));
}

}  // namespace sonavi::ui::testing
