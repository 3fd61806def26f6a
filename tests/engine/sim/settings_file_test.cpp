#include "sim/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonavi::sim {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    folder_ = fs::temp_directory_path() / ("sonavi-settings-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = folder_ / kSettingsFileName;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  void Put(std::string_view content) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  std::string Get() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    return names;
  }
  int Read(const SettingsFile& file, std::string_view key, int fallback = -777) const {
    int value = fallback;
    file.ReadInt(key, value);
    return value;
  }

  fs::path folder_;
  fs::path path_;
};

constexpr std::string_view kBasic =
    "; Sonavi settings\r\n"
    "exploredx=1000\r\n"
    "animadx=480\r\n"
    "[end of settings]\r\n"
    "free text after the marker\r\n";

// --- Reading ---------------------------------------------------------------

struct ReadCase {
  std::string_view content;
  std::string_view key;
  bool found;
  int value;  // expected when found
};

class ReadSettingTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettingTable, ParsesTheFirstOccurrence) {
  const ReadCase& c = GetParam();
  int value = -777;
  EXPECT_EQ(ReadSettingFromText(c.content, c.key, value), c.found);
  EXPECT_EQ(value, c.found ? c.value : -777);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadSettingTable,
    ::testing::Values(ReadCase{kBasic, "exploredx=", true, 1000}, ReadCase{kBasic, "animadx=", true, 480},
                      ReadCase{kBasic, "animady=", false, 0},
                      // The first occurrence wins, inside a comment or another key.
                      ReadCase{"; old: scroll=7\r\nscroll=1\r\n[end ]\r\n", "scroll=", true, 7},
                      ReadCase{"autoscroll=5\r\nscroll=1\r\n[end ]\r\n", "scroll=", true, 5},
                      // White space, sign, digits up to the first non-digit.
                      ReadCase{"redleft=  +12px\r\n[end ]", "redleft=", true, 12},
                      ReadCase{"redleft=\t-7\r\n[end ]", "redleft=", true, -7},
                      ReadCase{"redleft=abc\r\n[end ]", "redleft=", true, 0},
                      ReadCase{"redleft=-\r\n[end ]\r\n", "redleft=", true, 0},
                      // 32-bit values saturate.
                      ReadCase{"redleft=2147483647\r\n", "redleft=", true, INT_MAX},
                      ReadCase{"redleft=2147483648\r\n", "redleft=", true, INT_MAX},
                      ReadCase{"redleft=-2147483648\r\n", "redleft=", true, INT_MIN},
                      ReadCase{"redleft=-99999999999999999999\r\n", "redleft=", true, INT_MIN},
                      ReadCase{"redleft=99999999999999999999\r\n", "redleft=", true, INT_MAX},
                      // Last line without a line break.
                      ReadCase{"[end ]\r\nanimady=300", "animady=", true, 300},
                      // 10 bytes or less count as absent.
                      ReadCase{"scroll=1\r\n", "scroll=", false, 0},
                      ReadCase{"scroll=1\r\n ", "scroll=", true, 1}, ReadCase{kBasic, "", false, 0}));

TEST(ReadSettingLimit, OnlyTheFirstBytesAreSearched) {
  // A key ending at the limit is found, its value cut where the limit falls;
  // a key that does not fit within the limit is not found.
  std::string content(kSettingsReadLimit - 12, ' ');
  content += "exploredx=123456\r\n[end ]\r\n";
  int value = 0;
  ASSERT_TRUE(ReadSettingFromText(content, "exploredx=", value));
  EXPECT_EQ(value, 12);

  content.assign(kSettingsReadLimit - 5, ' ');
  content += "animadx=500\r\n";
  value = -1;
  EXPECT_FALSE(ReadSettingFromText(content, "animadx=", value));
  EXPECT_EQ(value, -1);
}

TEST_F(SettingsFileTest, ReadsTheFileAgainOnEveryCall) {
  SettingsFile file(path_);
  EXPECT_EQ(Read(file, "exploredx="), -777);  // no file
  Put(kBasic);
  EXPECT_EQ(Read(file, "exploredx="), 1000);
  Put("exploredx=333\r\n[end ]\r\n");
  EXPECT_EQ(Read(file, "exploredx="), 333);
  Put("exploredx=");  // 10 bytes: absent
  EXPECT_EQ(Read(file, "exploredx="), -777);
}

TEST_F(SettingsFileTest, LongFileReadsOnlyItsHead) {
  std::string content = "[end ]\r\n";
  content.resize(kSettingsReadLimit, '#');
  content += "animadx=600\r\n";
  Put(content);
  SettingsFile file(path_);
  EXPECT_EQ(Read(file, "animadx="), -777);
}

// --- Writing ---------------------------------------------------------------

struct WriteCase {
  std::string_view name;
  std::string_view before;
  std::string_view key;
  int value;
  std::string_view after;
};

class WriteSettingTable : public SettingsFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteSettingTable, RewritesTheFile) {
  const WriteCase& c = GetParam();
  Put(c.before);
  SettingsFile file(path_);
  EXPECT_EQ(file.Write(c.key, c.value), SettingsWriteResult::kWritten);
  EXPECT_EQ(Get(), c.after);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kSettingsFileName)});
  int value = 0;
  EXPECT_TRUE(ReadSettingFromText(c.after, c.key, value));
  EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteSettingTable,
    ::testing::Values(
        // One byte shorter; every other line stays as it was.
        WriteCase{"ShorterValue", kBasic, "exploredx=", 480,
                  "; Sonavi settings\r\nexploredx=480\r\nanimadx=480\r\n[end of settings]\r\n"
                  "free text after the marker\r\n"},
        WriteCase{"LongerNegativeValue", kBasic, "animadx=", -123456,
                  "; Sonavi settings\r\nexploredx=1000\r\nanimadx=-123456\r\n[end of settings]\r\n"
                  "free text after the marker\r\n"},
        // Whatever followed the key on its line gives way.
        WriteCase{"RestOfLineReplaced", "scroll=1 ; on\nredleft=0\n[end ]\n", "scroll=", 0,
                  "scroll=0\nredleft=0\n[end ]\n"},
        // The first occurrence wins, even in a comment.
        WriteCase{"FirstOccurrence", "; was scroll=7\r\nscroll=1\r\n[end ]\r\n", "scroll=", 0,
                  "; was scroll=0\r\nscroll=1\r\n[end ]\r\n"},
        WriteCase{"MissingKeyBeforeMarker", kBasic, "redleft=", 1,
                  "; Sonavi settings\r\nexploredx=1000\r\nanimadx=480\r\nredleft=1\r\n[end of settings]\r\n"
                  "free text after the marker\r\n"},
        WriteCase{"MarkerMidLine", "animadx=480 [end here", "hr_trig=", 20,
                  "animadx=480 hr_trig=20\r\n[end here"},
        WriteCase{"LastLineWithoutBreak", "[end ]\r\nexploredx=1000", "exploredx=", 5,
                  "[end ]\r\nexploredx=5"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsFileTest, LongFileKeepsEverythingBeyondTheSearchedHead) {
  std::string tail = "\r\n" + std::string(50000, 'x') + "\r\nanimadx=600\r\n[end ]\r\n";
  std::string head = "exploredx=1000\r\n[end ]\r\n";
  head.resize(kSettingsReadLimit, '#');
  Put(head + tail);
  SettingsFile file(path_);

  // Replacing a value: only its own line changes.
  ASSERT_EQ(file.Write("exploredx=", 480), SettingsWriteResult::kWritten);
  std::string expected = head;
  expected.replace(0, 16, "exploredx=480\r\n");
  EXPECT_EQ(Get(), expected + tail);

  // A key beyond the head is missing: it goes before the marker in the head.
  ASSERT_EQ(file.Write("animadx=", 500), SettingsWriteResult::kWritten);
  expected.replace(15, 0, "animadx=500\r\n");
  EXPECT_EQ(Get(), expected + tail);
  EXPECT_EQ(Read(file, "animadx="), 500);
}

TEST_F(SettingsFileTest, LineRunningPastTheHeadIsReplacedToItsEnd) {
  std::string content = "[end ]\r\n";
  content.resize(kSettingsReadLimit - 11, '#');
  content += "exploredx=1234567\r\nrest";  // the value straddles the limit
  Put(content);
  SettingsFile file(path_);
  ASSERT_EQ(file.Write("exploredx=", 9), SettingsWriteResult::kWritten);
  content.replace(kSettingsReadLimit - 1, 7, "9");
  EXPECT_EQ(Get(), content);
}

TEST_F(SettingsFileTest, WritesWithoutAPlaceChangeNothing) {
  SettingsFile file(path_);
  int beeps = 0;
  file.SetBeepHandler([&beeps] { ++beeps; });

  // No file, or one too short to count: silent, and no file is made.
  file.WriteInt("exploredx=", 500);
  EXPECT_FALSE(fs::exists(path_));
  Put("[end ]\r\n");
  EXPECT_EQ(file.Write("exploredx=", 500), SettingsWriteResult::kNoFile);
  EXPECT_EQ(Get(), "[end ]\r\n");
  EXPECT_EQ(beeps, 0);

  // Neither the key nor the end marker: a beep, nothing else.
  constexpr std::string_view kNoMarker = "exploredx=480\r\n[end]\r\n";
  Put(kNoMarker);
  EXPECT_EQ(file.Write("animadx=", 500), SettingsWriteResult::kNoPlace);
  file.WriteInt("animadx=", 500);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(Get(), kNoMarker);
}

TEST_F(SettingsFileTest, ReplacementKeepsPermissionBits) {
  Put(kBasic);
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path_, mode, fs::perm_options::replace);
  SettingsFile file(path_);
  ASSERT_EQ(file.Write("animadx=", 500), SettingsWriteResult::kWritten);
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::mask, mode);
}

TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  Put(kBasic);
  SettingsFile file(path_);
  // Given up after the temporary file is complete, before it replaces the old.
  file.SetBeforeReplaceHook([] { return false; });
  EXPECT_EQ(file.Write("exploredx=", 480), SettingsWriteResult::kFailed);
  EXPECT_EQ(Get(), kBasic);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kSettingsFileName)});

  // The temporary file cannot even be made: its name is too long for the
  // file system, while the settings file's own name still fits.
  const fs::path longPath = folder_ / std::string(250, 'n');
  {
    std::ofstream out(longPath, std::ios::binary);
    out << kBasic;
  }
  SettingsFile longName(longPath);
  EXPECT_EQ(longName.Write("exploredx=", 480), SettingsWriteResult::kFailed);
  int value = 0;
  longName.ReadInt("exploredx=", value);
  EXPECT_EQ(value, 1000);
  EXPECT_EQ(FolderNames().size(), 2u);
}

TEST_F(SettingsFileTest, CrashDuringAWriteLeavesTheOldContent) {
  Put(kBasic);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The program dies with the new content written but not yet in place.
    SettingsFile file(path_);
    file.SetBeforeReplaceHook([]() -> bool { ::_exit(3); });
    file.Write("exploredx=", 480);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 3);  // died inside the write

  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path_)));
  EXPECT_EQ(Get(), kBasic);
  // The half-done write is only the dead program's temporary file.
  for (const std::string& name : FolderNames()) {
    if (name != kSettingsFileName) {
      EXPECT_TRUE(name.ends_with(".tmp")) << name;
    }
  }

  // The next write goes through as if nothing had happened.
  SettingsFile file(path_);
  ASSERT_EQ(file.Write("exploredx=", 480), SettingsWriteResult::kWritten);
  int value = 0;
  file.ReadInt("exploredx=", value);
  EXPECT_EQ(value, 480);
}

// --- Settings files in odd states -------------------------------------------

// What stands at a path, byte for byte and inode for inode.
struct Snapshot {
  bool exists = false;
  mode_t mode = 0;  // type and permission bits, not followed through links
  ino_t inode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  std::string content;  // regular files only
  std::string linkTarget;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const fs::path& path) {
  Snapshot s;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.mode = st.st_mode;
  s.inode = st.st_ino;
  s.owner = st.st_uid;
  s.group = st.st_gid;
  if (S_ISREG(st.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    s.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (S_ISLNK(st.st_mode)) s.linkTarget = fs::read_symlink(path).string();
  return s;
}

struct OddFileCase {
  std::string_view name;
  // Makes what stands at the settings path; returns the path whose bytes the
  // writes may change (the link's target), or an empty path when nothing may.
  fs::path (*make)(const fs::path& folder, const fs::path& path);
  SettingsWriteResult writeResult;
  std::optional<SettingsProblem> problem;  // the one message, if any
  int readBack;                            // exploredx= as a reader sees it (-777: the default)
  int vistaBack;                           // ms_vista= after the writes
};

constexpr std::string_view kOddContent = "exploredx=1000\r\nms_vista=1\r\n[end of settings]\r\n";

void PutFile(const fs::path& path, std::string_view content, fs::perms mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  fs::permissions(path, mode, fs::perm_options::replace);
}

const OddFileCase kOddFiles[] = {
    {"Directory",
     [](const fs::path&, const fs::path& path) {
       fs::create_directory(path);
       PutFile(path / "inside", kOddContent, fs::perms::owner_read | fs::perms::owner_write);
       return fs::path();
     },
     SettingsWriteResult::kNotAFile, SettingsProblem::kNotAFile, -777, -777},
    {"Fifo",
     [](const fs::path&, const fs::path& path) {
       EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
       return fs::path();
     },
     SettingsWriteResult::kNotAFile, SettingsProblem::kNotAFile, -777, -777},
    {"ReadOnly",
     [](const fs::path&, const fs::path& path) {
       PutFile(path, kOddContent, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       return fs::path();
     },
     SettingsWriteResult::kReadOnly, SettingsProblem::kReadOnly, 1000, 1},
    {"Unreadable",
     [](const fs::path&, const fs::path& path) {
       PutFile(path, kOddContent, fs::perms::owner_write);
       return fs::path();
     },
     SettingsWriteResult::kUnreadable, SettingsProblem::kUnreadable, -777, -777},
    {"Symlink",
     [](const fs::path& folder, const fs::path& path) {
       const fs::path target = folder / "elsewhere" / "real.ini";
       fs::create_directories(target.parent_path());
       PutFile(target, kOddContent, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
       // Owned by somebody else where this test may give files away.
       if (::geteuid() == 0) {
         EXPECT_EQ(::chown(target.c_str(), 1234, 4321), 0);
       }
       fs::create_symlink(fs::path("elsewhere") / "real.ini", path);
       return target;
     },
     SettingsWriteResult::kWritten, std::nullopt, 1000, 0},
};

class OddSettingsFile : public SettingsFileTest, public ::testing::WithParamInterface<OddFileCase> {};

TEST_P(OddSettingsFile, IsLeftAsItIsWithOneMessage) {
  const OddFileCase& c = GetParam();
  const fs::path written = c.make(folder_, path_);
  const Snapshot before = Take(path_);
  const Snapshot targetBefore = written.empty() ? Snapshot{} : Take(written);
  const std::vector<std::string> namesBefore = FolderNames();

  // As the program uses it: the write at start, reads, writes during the run.
  SettingsFile file(path_);
  std::vector<SettingsProblem> problems;
  file.SetProblemHandler([&problems](SettingsProblem p) { problems.push_back(p); });
  EXPECT_EQ(file.Write(kMsVista.key, 0), c.writeResult);
  EXPECT_EQ(Read(file, kExploreDx.key), c.readBack);
  file.WriteInt(kRevVmax.key, 0);
  file.WriteInt(kExploreDx.key, 500);
  EXPECT_EQ(Read(file, kMsVista.key), c.vistaBack);

  if (c.problem) {
    EXPECT_EQ(problems, std::vector<SettingsProblem>{*c.problem});
  } else {
    EXPECT_TRUE(problems.empty());
  }
  // The path itself never changes: a link stays the same link.
  EXPECT_TRUE(Take(path_) == before);
  EXPECT_EQ(FolderNames(), namesBefore);
  if (!written.empty()) {
    const Snapshot after = Take(written);
    EXPECT_EQ(after.content, "exploredx=500\r\nms_vista=0\r\nrevvmax=0\r\n[end of settings]\r\n");
    EXPECT_EQ(after.mode, targetBefore.mode);
    EXPECT_EQ(after.owner, targetBefore.owner);
    EXPECT_EQ(after.group, targetBefore.group);
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(written.parent_path()))
      beside.push_back(entry.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"real.ini"});
  }
}

INSTANTIATE_TEST_SUITE_P(States, OddSettingsFile, ::testing::ValuesIn(kOddFiles),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsFileTest, FailedReplacementIsReportedOnce) {
  Put(kBasic);
  SettingsFile file(path_);
  int problems = 0;
  file.SetProblemHandler([&problems](SettingsProblem p) {
    EXPECT_EQ(p, SettingsProblem::kWriteFailed);
    ++problems;
  });
  file.SetBeforeReplaceHook([] { return false; });
  EXPECT_EQ(file.Write("exploredx=", 480), SettingsWriteResult::kFailed);
  EXPECT_EQ(file.Write("animadx=", 500), SettingsWriteResult::kFailed);
  EXPECT_EQ(problems, 1);
  EXPECT_EQ(Get(), kBasic);
}

// --- Keys and the program folder ---------------------------------------------

TEST(SettingKeys, NoKeyTextHidesInsideAnother) {
  // The first occurrence anywhere counts, so one key inside another would
  // read the wrong line.
  for (const SettingKey& a : kSettingKeys) {
    EXPECT_TRUE(a.key.ends_with('=')) << a.key;
    for (const SettingKey& b : kSettingKeys) {
      if (&a != &b) {
        EXPECT_EQ(b.key.find(a.key), std::string_view::npos) << a.key << " in " << b.key;
      }
    }
    EXPECT_EQ(LimitSetting(a, a.defaultValue), a.defaultValue) << a.key;
  }
}

TEST(SettingKeys, LimitedKeysClamp) {
  EXPECT_EQ(LimitSetting(kExploreDx, 1000), 640);
  EXPECT_EQ(LimitSetting(kExploreDx, -5), 320);
  EXPECT_EQ(LimitSetting(kAnimaDy, 100), 240);
  EXPECT_EQ(LimitSetting(kExploreFontType, 9), 9);  // out of range means: leave the font
}

TEST(ProgramFolder, IsTheFolderOfThisProgram) {
  const std::string folder = base::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::path(folder).is_absolute());
  EXPECT_TRUE(
      fs::equivalent(fs::path(folder) / program_invocation_short_name, fs::read_symlink("/proc/self/exe")));
  // Without the portable marker beside it, this program keeps its settings
  // in the user's folder.
  EXPECT_EQ(SettingsFilePath(), base::CurrentLocations().settingsFile);
  EXPECT_EQ(SettingsFilePath().filename(), "Sonavi.ini");
}

}  // namespace
}  // namespace sonavi::sim
