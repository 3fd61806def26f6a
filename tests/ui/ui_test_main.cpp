// The window tests run offscreen with one application object for the whole
// program, at a fixed font and device pixel ratio unless a test sets another.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // One 1920 x 1080 screen, the size the window tests' placements assume
  // (windows are kept on the screen's area).
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SONAVI_SOURCE_DIR "/tests/ui/offscreen_screen.json");
  qputenv("QT_FONT_DPI", "96");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
