/*
 * Runs short-lived tools and one longer-lived child process, decodes an XWD dump into RGB pixels,
 * and queries and drives windows through xdotool's text output. Window queries and input events
 * all pass through RunTool, so a tool that can't start, fails or times out reaches the caller as
 * an empty list, an empty name, nullopt or false. ChildProcess keeps its own pid and records the
 * wait status once, whichever of its methods reaps the process. Waiting is done by polling against
 * a steady clock, so a change of the wall clock does not move a deadline.
 */
#include "e2e/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace sonavi::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers borrow the strings' own storage, so args must outlive the result and stay
// unchanged. The null at the end is how the spawn functions find the end of the list.
std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint32_t ReadBigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The channel selected by mask, scaled to 0..255.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
  // Without this check a zero mask would leave the loop below with no set bit to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // With the mask 0xF800 the shift is 11 and max is 31, so a field of 31 scales to 31 * 255 / 31 =
  // 255.
  const std::uint32_t max = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255u / max);
}

}  // namespace

std::optional<std::string> RunTool(const std::vector<std::string>& args, std::chrono::milliseconds deadline) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child in the order added: the write end has to become standard output
  // before the original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> argv = ArgvOf(args);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its copy of the write end. While it stayed open, read could never return 0
  // and the loop would run until the deadline.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  // A blocking read on a silent tool would keep the loop from reaching the exit and deadline
  // checks.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string text;
  const auto end = Clock::now() + deadline;
  int status = 0;
  bool exited = false;
  for (;;) {
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
    // Both conditions are needed: the exit supplies the status, and end of file shows that output
    // written just before the exit has been collected. An open but empty pipe gives -1, not 0.
    if (exited && n == 0) break;
    if (Clock::now() > end) {
      if (!exited) {
        // The wait after the kill reaps the tool, so a timeout leaves no zombie behind.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      close(out[0]);
      return std::nullopt;
    }
    Pause(5);
  }
  close(out[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

ChildProcess::~ChildProcess() {
  // A test that returns early still ends its program here. Kill does nothing when the process
  // never started or has already been reaped.
  Kill();
}

bool ChildProcess::Start(const std::string& program, const std::string& folder,
                         const std::vector<std::string>& environment, const std::string& errorFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The key keeps its '=', so an extra "HOME=/x" replaces HOME but leaves HOMEDIR alone.
    // Dropping the inherited entry avoids two definitions of one variable.
    const std::string key = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& extra : environment) replaced |= extra.rfind(key, 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), environment.begin(), environment.end());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The error file is opened before the change of folder below, so a relative path is taken from
  // the test's own working folder.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The program finds its folder from its own path; the working folder is
  // set too so that nothing lands in the test's.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const std::vector<std::string> args = {program};
  std::vector<char*> argv = ArgvOf(args);
  std::vector<char*> envp = ArgvOf(env);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The pid is not meaningful after a failed spawn; -1 makes the other methods treat the process
  // as never started.
  if (spawned != 0) pid_ = -1;
  return spawned == 0;
}

bool ChildProcess::Running() {
  if (pid_ < 0 || ended_) return false;
  // A successful waitpid consumes the process, and its number may then be reused. Setting ended_
  // keeps later calls from waiting for or signalling that number.
  if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

// Returns the raw wait status, which needs WIFEXITED and WEXITSTATUS to decode. Nullopt means
// either never started or still running at the deadline; a late process is not killed here.
std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (Running()) {
    if (Clock::now() > end) return std::nullopt;
    Pause(20);
  }
  if (pid_ < 0) return std::nullopt;
  return status_;
}

void ChildProcess::Kill() {
  if (!Running()) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
  ended_ = true;
}

std::optional<Screenshot> Screenshot::Read(const std::string& xwdFile, std::string& error) {
  std::ifstream in(xwdFile, std::ios::binary);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  constexpr std::size_t kHeaderWords = 25;
  // A file that can't be opened yields no bytes and so ends up here as well.
  if (data.size() < kHeaderWords * 4) {
    error = "no framebuffer file at " + xwdFile;
    return std::nullopt;
  }
  std::uint32_t h[kHeaderWords];
  for (std::size_t i = 0; i < kHeaderWords; ++i) h[i] = ReadBigEndian32(data.data() + 4 * i);
  const std::uint32_t headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7];
  const std::uint32_t bitsPerPixel = h[11], bytesPerLine = h[12];
  const std::uint32_t redMask = h[14], greenMask = h[15], blueMask = h[16], colours = h[19];
  constexpr std::uint32_t kZPixmap = 2;
  if (format != kZPixmap || bitsPerPixel != 32 || width == 0 || height == 0 || width > 16384 ||
      height > 16384) {
    error = "framebuffer is not a 32-bit ZPixmap";
    return std::nullopt;
  }
  // Pixels follow the header and a colour table of 12 bytes an entry: a header of 160 bytes with
  // 256 colours puts them at 160 + 3072 = 3232.
  const std::size_t offset = std::size_t{headerSize} + std::size_t{colours} * 12;
  // Rows may be padded beyond width * 4 bytes, so size and row starts are worked out from
  // bytesPerLine.
  if (data.size() < offset + std::size_t{bytesPerLine} * height || bytesPerLine < width * 4) {
    error = "framebuffer file is short";
    return std::nullopt;
  }
  Screenshot shot;
  shot.width_ = static_cast<int>(width);
  shot.height_ = static_cast<int>(height);
  shot.pixels_.resize(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = data.data() + offset + std::size_t{y} * bytesPerLine;
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + 4 * x;
      // Byte order 0 means least significant first: 11 22 33 00 in the file becomes 0x00332211.
      // The header words are read big-endian either way.
      const std::uint32_t v = byteOrder == 0 ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                                                   (std::uint32_t{p[1]} << 8) | p[0]
                                             : ReadBigEndian32(p);
      shot.pixels_[std::size_t{y} * width + x] = (static_cast<std::uint32_t>(Channel(v, redMask)) << 16) |
                                                 (static_cast<std::uint32_t>(Channel(v, greenMask)) << 8) |
                                                 static_cast<std::uint32_t>(Channel(v, blueMask));
    }
  }
  return shot;
}

Rgb Screenshot::At(int x, int y) const {
  // Outside the screen the result is black, which a caller can't tell from a black pixel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint32_t v =
      pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

std::vector<std::string> VisibleWindowIds(const std::string& nameRegex) {
  // xdotool exits with 1 when nothing matches.
  std::vector<std::string> ids;
  if (auto out = RunTool({"xdotool", "search", "--onlyvisible", "--name", nameRegex})) {
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) ids.push_back(line);
    }
  }
  return ids;
}

std::string WindowName(const std::string& id) {
  std::string name = RunTool({"xdotool", "getwindowname", id}).value_or("");
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::optional<WindowGeometry> GetWindowGeometry(const std::string& id) {
  const auto out = RunTool({"xdotool", "getwindowgeometry", "--shell", id});
  if (!out) return std::nullopt;
  WindowGeometry g;
  int found = 0;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    int* field = key == "X"        ? &g.x
                 : key == "Y"      ? &g.y
                 : key == "WIDTH"  ? &g.width
                 : key == "HEIGHT" ? &g.height
                                   : nullptr;
    if (field != nullptr) {
      *field = value;
      ++found;
    }
  }
  // Each of the four keys has to turn up; partial output would otherwise pass as zeros.
  if (found != 4) return std::nullopt;
  return g;
}

std::optional<std::string> WaitForWindow(const std::string& nameRegex, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  // The query comes before the first look at the clock, so even a zero deadline makes one attempt.
  do {
    const std::vector<std::string> ids = VisibleWindowIds(nameRegex);
    if (!ids.empty()) return ids.front();
    Pause(100);
  } while (Clock::now() < end);
  return std::nullopt;
}

bool ClickAt(int x, int y, int button) {
  if (!RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)})) return false;
  Pause(150);
  return RunTool({"xdotool", "click", std::to_string(button)}).has_value();
}

bool FocusAndType(const std::string& windowId, const std::string& keys) {
  // With --sync xdotool returns only once the window has the focus, so the keys don't go to the
  // previous one.
  if (!RunTool({"xdotool", "windowfocus", "--sync", windowId})) return false;
  Pause(100);
  return RunTool({"xdotool", "key", keys}).has_value();
}

}  // namespace sonavi::e2e
