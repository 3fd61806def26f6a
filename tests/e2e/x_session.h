#pragma once

// What the end-to-end test needs of the X server it runs on: child
// processes, the screen's pixels (Xvfb's framebuffer file) and input
// events and window queries through xdotool.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonavi::e2e {

// Runs argv[0] from PATH with the given arguments and waits for it; no shell
// is involved. Standard output is returned; nullopt when it could not run,
// did not exit with 0 or ran past the deadline.
std::optional<std::string> RunTool(const std::vector<std::string>& argv,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(20));

// A program started in its own folder, with extra environment variables and
// its standard error in a file.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool Start(const std::string& program, const std::string& folder,
             const std::vector<std::string>& environment, const std::string& errorFile);
  pid_t Pid() const { return pid_; }
  // True while the process runs; after it ended, ExitStatus() holds the
  // wait status.
  bool Running();
  std::optional<int> WaitForExit(std::chrono::milliseconds deadline);
  void Kill();
  int ExitStatus() const { return status_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// One copy of the whole screen, read from the XWD file Xvfb keeps in its
// -fbdir folder.
class Screenshot {
 public:
  static std::optional<Screenshot> Read(const std::string& xwdFile, std::string& error);
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb At(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;  // 0xRRGGBB
};

struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// xdotool's view of the windows. Names are regular expressions.
std::vector<std::string> VisibleWindowIds(const std::string& nameRegex);
std::string WindowName(const std::string& id);
std::optional<WindowGeometry> GetWindowGeometry(const std::string& id);
// Polls until a visible window matches or the deadline passes.
std::optional<std::string> WaitForWindow(const std::string& nameRegex, std::chrono::milliseconds deadline);
// Moves the pointer there, lets the program see the movement, then clicks.
bool ClickAt(int x, int y, int button);
bool FocusAndType(const std::string& windowId, const std::string& keys);

}  // namespace sonavi::e2e
