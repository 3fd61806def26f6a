// The program starts whatever stands where its settings file should be, and
// leaves it as it found it, with one message when it cannot use it.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "sim/settings_file.h"
#include "ui/app/app_fixture.h"

namespace sonavi::ui::testing {
namespace {

namespace fs = std::filesystem;

// The values differ from what the run leaves behind: 480 becomes 500, and both ones become 0. An
// untouched file and a rewritten one can thus be told apart.
constexpr std::string_view kContent = "exploredx=480\r\nms_vista=1\r\nrevvmax=1\r\n[end of settings]\r\n";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes first and sets the mode afterwards, because a mode without write permission would stop
// the writing. Replacing the mode makes it independent of the umask.
void Put(const fs::path& path, fs::perms mode) {
  std::ofstream(path, std::ios::binary) << kContent;
  fs::permissions(path, mode, fs::perm_options::replace);
}

struct StateCase {
  std::string_view name;
  // Makes the settings path; returns the regular file the program may
  // rewrite, or an empty path when it must write nothing.
  fs::path (*make)(const fs::path& folder, const fs::path& path);
  // True when the program must report that it cannot use the file.
  bool message;
};

const StateCase kStates[] = {
    {"Directory",
     [](const fs::path&, const fs::path& p) {
       fs::create_directory(p);
       return fs::path();
     },
     true},
    {"Fifo",
     [](const fs::path&, const fs::path& p) {
       // An ordinary open for reading on a FIFO waits for a writer, and none comes here, so the
       // program must not hang on it. EXPECT is used because a lambda with a result cannot hold an
       // ASSERT.
       EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
       return fs::path();
     },
     true},
    {"ReadOnly",
     [](const fs::path&, const fs::path& p) {
       Put(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       return fs::path();
     },
     true},
    {"Unreadable",
     [](const fs::path&, const fs::path& p) {
       Put(p, fs::perms::none);
       return fs::path();
     },
     true},
    {"Symlink",
     [](const fs::path& folder, const fs::path& p) {
       const fs::path target = folder / "kept.ini";
       // The link's target is an ordinary writable file, so changes must go through the link to it
       // and the link itself must remain.
       Put(target, fs::perms::owner_read | fs::perms::owner_write);
       fs::create_symlink(target, p);
       return target;
     },
     false},
};

class SettingsFileState : public ::testing::TestWithParam<StateCase> {};

TEST_P(SettingsFileState, ProgramStartsAndLeavesTheFile) {
  const StateCase& c = GetParam();
  TempFolder folder;
  const fs::path path = folder.Path() / "Sonavi.ini";
  const fs::path writable = c.make(folder.Path(), path);
  struct stat before {};
  // lstat looks at the link itself; stat would describe its target and miss a link replaced by a
  // file.
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);
  // Reads regular files alone, which also keeps the test from blocking on the FIFO.
  const std::string bytesBefore = fs::is_regular_file(path) ? Bytes(path) : std::string();

  doppler::ManualSoundDeviceFactory sound;
  RecordingBoxes boxes;
  AppOptions options;
  // The options hold pointers to locals declared before the program, so these are destroyed after
  // it.
  options.soundDevices = &sound;
  options.boxes = &boxes;
  options.screenSize = QSize(1024, 768);
  options.settingsFile = path;
  options.imageFolder = folder.Path() / "Images";
  options.iconFolder = folder.Path() / "icons";
  auto app = std::make_unique<CSonaviApp>(options);
  app->Context().OnTimerTick();
  // A setting changed during the run, twice.
  app->Context().settings->WriteInt(sim::kRevVmax.key, 0);
  // The second write shows that a file which cannot be used is not reported again for each change.
  app->Context().settings->WriteInt(sim::kExploreDx.key, 500);
  QCoreApplication::processEvents();

  int messages = 0;
  for (const auto& box : boxes.boxes) {
    // Boxes about other matters do not name the path and are not counted.
    if (box.text.find(path.string()) != std::string::npos) {
      ++messages;
      EXPECT_EQ(box.kind, "warning");
    }
  }
  EXPECT_EQ(messages, c.message ? 1 : 0);

  struct stat after {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  // The same inode means the entry was not replaced by a new file, as writing a copy and renaming
  // it would do.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  if (writable.empty()) {
    // A directory and a FIFO have no bytes to compare; for them the inode and the mode are the
    // whole check.
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(Bytes(path), bytesBefore);
    }
  } else {
    // The textbook writes its font face back when it starts.
    EXPECT_EQ(Bytes(writable),
              "exploredx=500\r\nms_vista=0\r\nrevvmax=0\r\nexplorefonttype=1\r\n[end of settings]\r\n");
    // Rewriting through the link must also keep the target's mode of 0600.
    EXPECT_EQ(fs::status(writable).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
}

// The case names become part of the test names, where GoogleTest takes letters, digits and
// underscores, so they have no blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(States, SettingsFileState, ::testing::ValuesIn(kStates),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace sonavi::ui::testing
